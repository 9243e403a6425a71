#pragma once
// The one name the games know the player by: a local name kept on the device while nobody is
// signed in, the server name (shown on the leaderboards, changed at most once a year) while
// someone is. It follows the session and the challenges service and tells which of the two is
// shown and whether it can be edited now.

#include "app/data/models/challenge.model.h"
#include "app/data/services/game_preferences.service.h"
#include "platform/registry/lifecycle.h"
#include "platform/registry/rx.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace app {

class AuthService;
class ChallengesService;

enum class PlayerNameMode { local, pending, editable, locked };

class GamePlayerProfile : public QObject, public platform::Lifecycle {
    Q_OBJECT
public:
    explicit GamePlayerProfile(GamePreferencesService prefs, QObject* parent = nullptr);
    ~GamePlayerProfile() override;
    // The registered profile, or null.
    static GamePlayerProfile* to();

    platform::Rx<QString> localName;
    platform::Rx<std::optional<GamePlayerName>> serverName;
    platform::Rx<bool> nameLoading{false};
    platform::Rx<std::optional<ChallengesError>> nameError;
    platform::Rx<bool> saving{false};

    void onInit() override;
    void onClose() override;

    bool isSignedIn() const;
    // Read inside an Effect, both follow every value they depend on.
    PlayerNameMode mode() const;
    QString display() const;

    void setLocalName(const QString& text);
    QCoro::Task<> refreshServerName();
    QCoro::Task<PlayerNameChangeResult> changeServerName(QString text);

private:
    void adoptRecord(const std::optional<GamePlayerName>& record);
    void forgetServerName();
    std::optional<GamePlayerName> readCache() const;
    void writeCache(const GamePlayerName& record);
    std::optional<qint64> currentUserId() const;
    static ChallengesService* challenges();
    static AuthService* session();

    GamePreferencesService prefs_;
    // Ends every subscription at once.
    std::unique_ptr<QObject> watch_;
};

}  // namespace app
