#pragma once
// The current learning competition for every screen that shows it. Loads are numbered: only the
// newest answer applies. It is loaded when the session is followed, again at each sign-in, and
// forgotten at each sign-out, answers still on their way included.

#include "app/data/models/competition.model.h"
#include "app/infrastructure/errors/failures.h"
#include "platform/registry/rx.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QObject;

namespace app {

class AuthService;
class RootIndexService;

class CompetitionService {
public:
    // Without the root index service nothing is loaded.
    explicit CompetitionService(std::shared_ptr<RootIndexService> rootIndex);
    ~CompetitionService();

    // Present only while the competition has at least one topic.
    platform::Rx<std::optional<CompetitionModel>> competition;
    // Why the newest load failed (none once one answers): where the competition is shown, a retry
    // stands in its place.
    platform::Rx<std::optional<Failure>> competitionFailure;

    // Loads at once and at each sign-in; forgets at each sign-out.
    void followSession(std::shared_ptr<AuthService> auth);
    QCoro::Task<> loadCompetition();
    void forgetUser();

private:
    std::shared_ptr<RootIndexService> rootIndex_;
    std::shared_ptr<AuthService> auth_;
    std::unique_ptr<QObject> sessionWatch_;  // the context of the session observer
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    quint64 request_ = 0;
};

}  // namespace app
