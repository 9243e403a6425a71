/*
 * Keeps the games' sound switch and theme and counts accepted play requests. The constructor loads
 * both settings, and the setters change the live value and then save it. Themes are stored by
 * name, and the name lookup reverses the naming function.
 */
#include "app/infrastructure/services/game_sound.service.h"

#include "app/infrastructure/helpers/storage_provider.h"

namespace app {

// These names are what storage holds: renaming one would make a saved choice read back as classic.
QString gameSoundThemeName(GameSoundTheme theme) {
    switch (theme) {
    case GameSoundTheme::soft: return QStringLiteral("soft");
    case GameSoundTheme::playful: return QStringLiteral("playful");
    case GameSoundTheme::classic: break;
    }
    return QStringLiteral("classic");
}

QString gameSoundThemeLabel(GameSoundTheme theme) {
    switch (theme) {
    case GameSoundTheme::soft: return QStringLiteral("ناعم");
    case GameSoundTheme::playful: return QStringLiteral("مرح");
    case GameSoundTheme::classic: break;
    }
    return QStringLiteral("كلاسيكي");
}

GameSoundTheme gameSoundThemeByName(const QString& name) {
    for (GameSoundTheme t : {GameSoundTheme::classic, GameSoundTheme::soft, GameSoundTheme::playful})
        if (gameSoundThemeName(t) == name) return t;
    // An unknown or empty name falls back to classic.
    return GameSoundTheme::classic;
}

GameSoundService::GameSoundService(std::shared_ptr<StorageProvider> storage, QObject* parent)
    : QObject(parent), storage_(std::move(storage)) {
    if (!storage_) return;
    try {
        // Read one after the other: if the theme read throws, the switch already loaded stays.
        enabled = SettingStore(storage_.get()).get(GameSoundSettings::enabled);
        theme = gameSoundThemeByName(SettingStore(storage_.get()).get(GameSoundSettings::theme));
    } catch (...) {
        // Storage never reaches the player: the defaults stand.
    }
}

void GameSoundService::onInit() {
    if (enabled.peek()) warmUp();
}

void GameSoundService::warmUp() {
    if (closed_ || !isSupported) return;
}

void GameSoundService::play(GameSound) {
    // Requests made while the switch is off or after closing are dropped and not counted.
    if (closed_ || !enabled.peek()) return;
    ++played_;
}

void GameSoundService::setEnabled(bool on) {
    // Setting the same value again writes nothing to storage.
    if (enabled.peek() == on) return;
    enabled = on;
    if (!storage_) return;
    try {
        SettingStore(storage_.get()).set(GameSoundSettings::enabled, on);
    } catch (...) {
    }
    if (on) warmUp();
}

void GameSoundService::setTheme(GameSoundTheme value) {
    if (theme.peek() == value) return;
    // The live value changes first, so a failed save loses the choice only for the next run.
    theme = value;
    if (enabled.peek()) warmUp();
    if (!storage_) return;
    try {
        SettingStore(storage_.get()).set(GameSoundSettings::theme, gameSoundThemeName(value));
    } catch (...) {
    }
}

}  // namespace app
