#pragma once
// Short sound effects of the games and their two stored settings (on or off, and the theme).
// This platform has no short-effect audio backend, so warming up and playing do nothing; the
// settings are still kept and read back, so they hold wherever sound is played.

#include "app/infrastructure/helpers/setting.h"
#include "platform/registry/lifecycle.h"
#include "platform/registry/rx.h"

#include <QObject>
#include <QString>

#include <memory>

namespace app {

class StorageProvider;

enum class GameSound { tick, correct, wrong, hint, roundEnd };

enum class GameSoundTheme { classic, soft, playful };
QString gameSoundThemeName(GameSoundTheme theme);
QString gameSoundThemeLabel(GameSoundTheme theme);
// The theme of that name; classic for anything else.
GameSoundTheme gameSoundThemeByName(const QString& name);

namespace GameSoundSettings {
inline const Setting<bool> enabled{"games_sound_enabled", true};
// The theme's name (gameSoundThemeName).
inline const Setting<QString> theme{"games_sound_theme", QString()};
}  // namespace GameSoundSettings

class GameSoundService : public QObject, public platform::Lifecycle {
    Q_OBJECT
public:
    // No short-effect backend on this platform.
    static constexpr bool isSupported = false;

    explicit GameSoundService(std::shared_ptr<StorageProvider> storage, QObject* parent = nullptr);

    platform::Rx<bool> enabled{true};
    platform::Rx<GameSoundTheme> theme{GameSoundTheme::classic};

    void onInit() override;
    void onClose() override { closed_ = true; }

    void warmUp();
    void play(GameSound sound);
    void correct() { play(GameSound::correct); }
    void setEnabled(bool on);
    void setTheme(GameSoundTheme value);
    // What play was asked to sound while enabled (whether or not a backend could play it).
    int playedCount() const { return played_; }

private:
    std::shared_ptr<StorageProvider> storage_;
    bool closed_ = false;
    int played_ = 0;
};

}  // namespace app
