#pragma once
// What the games remember on this device: the player's own name, the name the server last gave
// (with the account it belongs to), and each game's last setup. Declared settings in the app's
// main key-value container; without a container nothing is read and nothing kept.

#include "app/data/repositories/settings_declarations.h"

#include <QList>
#include <QStringList>

#include <utility>

#include <memory>

namespace app {

namespace GameSettings {
inline const Setting<QString> localPlayerName{"games_player_name", {}};
// {"user_id": <id or null>, "name": <the server's name record>}
inline const Setting<QString> serverPlayerName{"games_server_player_name_v1", {}};
// A game's setup, by "<game id>_<field>": "difficulty", "players", "meaning", "opt_<option>".
inline const KeyedSetting<QString> setupText{"games_setup_", {}};
inline const KeyedSetting<qint64> setupNumber{"games_setup_", 1};
inline const KeyedSetting<bool> setupFlag{"games_setup_", false};
}  // namespace GameSettings

// One game's stored setup; a field that is not stored (or unreadable) is none.
struct StoredGameSetup {
    std::optional<QString> difficulty;
    std::optional<qint64> players;
    std::optional<bool> askMeaning;
    QList<std::pair<QString, QString>> options;  // in the order given
};

class GamePreferencesService {
public:
    explicit GamePreferencesService(std::shared_ptr<StorageProvider> storage) : storage_(std::move(storage)) {}
    // Over the registered main container, or none.
    static GamePreferencesService app();
    bool isOpen() const { return storage_ != nullptr; }

    QString localPlayerName() const { return settings().get(GameSettings::localPlayerName); }
    void setLocalPlayerName(const QString& name) { settings().set(GameSettings::localPlayerName, name); }
    std::optional<QString> serverPlayerNameRecord() const { return settings().stored(GameSettings::serverPlayerName); }
    void setServerPlayerNameRecord(const QString& text) { settings().set(GameSettings::serverPlayerName, text); }
    void forgetServerPlayerName() { settings().clear(GameSettings::serverPlayerName); }

    // The options read are those named; the store's failures are raised.
    StoredGameSetup setup(const QString& gameId, const QStringList& optionKeys) const;
    // Writes field by field (the fields that are set); a failing write raises and ends it.
    void storeSetup(const QString& gameId, const StoredGameSetup& setup);

private:
    SettingStore settings() const { return SettingStore(storage_.get()); }

    std::shared_ptr<StorageProvider> storage_;
};

}  // namespace app
