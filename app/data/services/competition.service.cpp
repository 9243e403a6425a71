/*
 * Loads the competition and publishes either it or the reason it failed, discarding answers
 * overtaken by a newer load, a sign-out or the end of the service.
 */
#include "app/data/services/competition.service.h"

#include "app/data/services/auth.service.h"
#include "app/data/services/root_index.service.h"
#include "app/data/services/session_changes.h"
#include "app/infrastructure/utils/safe_call.h"

#include <QObject>

namespace app {

CompetitionService::CompetitionService(std::shared_ptr<RootIndexService> rootIndex) : rootIndex_(std::move(rootIndex)) {}

// Suspended loads share this flag and read it before they touch a member again.
CompetitionService::~CompetitionService() { *alive_ = false; }

void CompetitionService::followSession(std::shared_ptr<AuthService> auth) {
    sessionWatch_ = std::make_unique<QObject>();
    auth_ = std::move(auth);
    if (auth_)
        onSessionChange(*auth_, sessionWatch_.get(), [this](bool signedIn) {
            if (signedIn) loadCompetition();
            else forgetUser();
        });
    loadCompetition();
}

void CompetitionService::forgetUser() {
    // Outdates a load still under way, so it cannot bring the competition back after the sign-out.
    ++request_;
    competition = std::nullopt;
    competitionFailure = std::nullopt;
}

QCoro::Task<> CompetitionService::loadCompetition() {
    std::shared_ptr<RootIndexService> service = rootIndex_;
    if (!service) co_return;
    const std::shared_ptr<bool> alive = alive_;
    const quint64 request = ++request_;
    std::optional<CompetitionModel> loaded;
    auto call = [service] { return service->fetchCompetitions(); };
    auto fetching = safeCall(call);
    Result<CompetitionModel> answer = co_await std::move(fetching);
    // An answer without topics clears the competition but is not a failure.
    if (answer && answer->hasTopics()) loaded = std::move(*answer);
    // The flag is tested first, because request_ is gone once the service is.
    if (!*alive || request != request_) co_return;
    // Kept: a failed load is not "no competition". A 404 is the service's answer that none runs.
    const bool none = !answer && answer.error().statusCode() == 404;
    if (answer || none) competitionFailure = std::nullopt;
    else competitionFailure = answer.error();
    competition = std::move(loaded);
}

}  // namespace app
