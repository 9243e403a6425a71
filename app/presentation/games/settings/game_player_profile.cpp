/*
 * Merges two sources of the player's name into reactive values: device preferences and the
 * challenges service. The constructor loads both stored names, so there is something to show
 * before any request; onInit() then subscribes to the service and the session. Server records
 * enter through adoptRecord(), which also refreshes the stored copy, and leave through
 * forgetServerName() on sign-out. Storage failures are swallowed throughout, so the name in memory
 * stays usable, whereas a failed name change reaches the caller.
 */
#include "app/presentation/games/settings/game_player_profile.h"

#include "app/data/services/auth.service.h"
#include "app/data/services/challenges.service.h"
#include "app/infrastructure/helpers/json_values.h"
#include "platform/registry/registry.h"

#include <QJsonDocument>

namespace app {

namespace {

const QString kDefaultName = QStringLiteral("لاعب Tavrel");

}  // namespace

GamePlayerProfile::GamePlayerProfile(GamePreferencesService prefs, QObject* parent)
    : QObject(parent), prefs_(std::move(prefs)) {
    try {
        localName = prefs_.localPlayerName();
    } catch (...) {
    }
    // Needs prefs_ in place, and a stored record found here lets display() show the server name
    // while the session is still being restored.
    serverName = readCache();
}

GamePlayerProfile::~GamePlayerProfile() = default;

GamePlayerProfile* GamePlayerProfile::to() { return platform::Registry::instance().tryFind<GamePlayerProfile>(); }

// A lookup that throws is treated like a missing service, so callers have a single null case to
// handle.
ChallengesService* GamePlayerProfile::challenges() {
    try {
        return platform::Registry::instance().tryFind<ChallengesService>();
    } catch (...) {
        return nullptr;
    }
}

AuthService* GamePlayerProfile::session() {
    try {
        return platform::Registry::instance().tryFind<AuthService>();
    } catch (...) {
        return nullptr;
    }
}

void GamePlayerProfile::onInit() {
    // Every subscription below is tied to this object. A second onInit() replaces it and so drops
    // the earlier subscriptions instead of doubling them.
    watch_ = std::make_unique<QObject>();
    if (ChallengesService* service = challenges()) {
        // Takes over what the service already holds, since it may have loaded a name before this
        // profile started listening.
        adoptRecord(service->playerName.peek());
        nameLoading = service->isLoadingPlayerName.peek();
        nameError = service->playerNameError.peek();
        platform::ever(service->playerName, watch_.get(), [this, service] { adoptRecord(service->playerName.peek()); });
        platform::ever(service->isLoadingPlayerName, watch_.get(), [this, service] { nameLoading = service->isLoadingPlayerName.peek(); });
        platform::ever(service->playerNameError, watch_.get(), [this, service] { nameError = service->playerNameError.peek(); });
    }
    if (AuthService* auth = session()) {
        platform::ever(auth->isLoggedIn, watch_.get(), [this, auth] {
            // QCoro tasks begin running when called, so the load proceeds although the returned
            // task is dropped.
            if (auth->isLoggedIn.peek()) refreshServerName();
            else forgetServerName();
        });
    }
    if (isSignedIn()) refreshServerName();
}

void GamePlayerProfile::onClose() { watch_.reset(); }

// Uses the tracked get(), so mode() and anything else built on it reacts to sign-in;
// currentUserId() peeks and does not.
bool GamePlayerProfile::isSignedIn() const {
    AuthService* auth = session();
    return auth && auth->isLoggedIn.get();
}

std::optional<qint64> GamePlayerProfile::currentUserId() const {
    AuthService* auth = session();
    if (!auth || !auth->user.peek()) return std::nullopt;
    return auth->user.peek()->id;
}

PlayerNameMode GamePlayerProfile::mode() const {
    AuthService* auth = session();
    if (!auth) return PlayerNameMode::local;
    if (auth->isLoggedIn.get()) {
        // Signed in but without a record means the name is still on its way, so editing is neither
        // offered nor ruled out yet.
        const std::optional<GamePlayerName>& record = serverName.get();
        if (!record) return PlayerNameMode::pending;
        return record->canChangeNow() ? PlayerNameMode::editable : PlayerNameMode::locked;
    }
    (void)auth->authStateChecked.get();  // the restore ends when the check does
    return auth->isRestoringSession() ? PlayerNameMode::pending : PlayerNameMode::local;
}

QString GamePlayerProfile::display() const {
    QString name;
    // The pending mode also takes the server branch, so a cached name shows while a session is
    // restored. If the chosen name is blank after trimming, the default steps in.
    if (mode() == PlayerNameMode::local) name = localName.get().trimmed();
    else if (serverName.get()) name = serverName.get()->name.trimmed();
    return name.isEmpty() ? kDefaultName : name;
}

void GamePlayerProfile::setLocalName(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed == localName.peek()) return;
    // Memory is updated before storage, so a failed write costs only persistence and the new name
    // still shows.
    localName = trimmed;
    try {
        prefs_.setLocalPlayerName(trimmed);
    } catch (...) {
    }
}

QCoro::Task<> GamePlayerProfile::refreshServerName() {
    ChallengesService* service = challenges();
    // A load already under way is left to finish rather than doubled. Nothing is stored here: a
    // new record comes in through the playerName subscription.
    if (!isSignedIn() || !service || service->isLoadingPlayerName.peek()) co_return;
    auto load = service->loadPlayerName();
    co_await std::move(load);
}

// The text is taken by value because a coroutine can outlive its caller's string. Refusals are
// checked in order: signed out, no service, then another change in progress.
QCoro::Task<PlayerNameChangeResult> GamePlayerProfile::changeServerName(QString text) {
    if (!isSignedIn()) co_return PlayerNameRefused{PlayerNameRefusal::signedOut, std::nullopt};
    ChallengesService* service = challenges();
    if (!service) co_return PlayerNameRefused{PlayerNameRefusal::server, std::nullopt};
    if (saving.peek()) co_return PlayerNameRefused{PlayerNameRefusal::busy, std::nullopt};
    saving = true;
    // The exception is held back so that saving is cleared on both paths before the caller sees
    // the failure; otherwise later changes would all be refused as busy. Without a failure, result
    // is set, so reading it at the end is valid.
    std::exception_ptr failure;
    std::optional<PlayerNameChangeResult> result;
    try {
        auto change = service->changePlayerName(text);
        result = co_await std::move(change);
    } catch (...) {
        failure = std::current_exception();
    }
    saving = false;
    if (failure) std::rethrow_exception(failure);
    co_return *result;
}

void GamePlayerProfile::adoptRecord(const std::optional<GamePlayerName>& record) {
    // An empty record is ignored, so a service that has nothing yet does not wipe the cached name;
    // clearing is left to forgetServerName().
    if (!record || !isSignedIn()) return;
    serverName = record;
    writeCache(*record);
}

void GamePlayerProfile::forgetServerName() {
    serverName = std::nullopt;
    nameError = std::nullopt;
    try {
        prefs_.forgetServerPlayerName();
    } catch (...) {
    }
}

std::optional<GamePlayerName> GamePlayerProfile::readCache() const {
    try {
        const std::optional<QString> text = prefs_.serverPlayerNameRecord();
        if (!text || text->isEmpty()) return std::nullopt;
        const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
        if (!doc.isObject()) return std::nullopt;
        const QJsonObject object = doc.object();
        const QJsonValue owner = object.value(QStringLiteral("user_id"));
        const std::optional<qint64> user = currentUserId();
        // Another account's name is not this one's.
        if (owner.isDouble() && user && (!json::isInteger(owner) || qint64(owner.toDouble()) != *user)) return std::nullopt;
        const QJsonValue name = object.value(QStringLiteral("name"));
        if (!name.isObject()) return std::nullopt;
        return GamePlayerName::fromJson(name.toObject());
    } catch (...) {
        return std::nullopt;
    }
}

void GamePlayerProfile::writeCache(const GamePlayerName& record) {
    // The stored shape is {"user_id":7,"name":{...}}, with null when the user is unknown.
    // readCache() expects the same two keys and an object under name, so both methods must change
    // together.
    if (!prefs_.isOpen()) return;
    const std::optional<qint64> user = currentUserId();
    const QString text = QStringLiteral("{\"user_id\":") + (user ? QString::number(*user) : QStringLiteral("null")) +
                         QStringLiteral(",\"name\":") + record.toJsonText() + QLatin1Char('}');
    try {
        prefs_.setServerPlayerNameRecord(text);
    } catch (...) {
    }
}

}  // namespace app
