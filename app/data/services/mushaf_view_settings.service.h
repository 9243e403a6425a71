#pragma once
// How the reader lays its pages out and the range its player last recited, as the user last
// chose: declared settings in the app's main key-value container. The options are kept by name
// ("page", "horizontal", …) and read back as stored; telling a known name from an unknown one,
// and reading the range, is the reader's.

#include "app/data/repositories/settings_declarations.h"

namespace app {

namespace MushafViewSettings {
inline const Setting<QString> viewMode{"mushaf_view_mode", {}};
inline const Setting<QString> axis{"mushaf_axis", {}};
inline const Setting<bool> twoPageLandscape{"mushaf_two_page_landscape", true};
// Decimal text, as QString::number writes it.
inline const Setting<QString> continuousFontScale{"mushaf_continuous_font_scale", {}};
inline const Setting<QString> chromeLayout{"mushaf_chrome_layout", {}};
inline const Setting<QString> menuButtonTarget{"mushaf_menu_button_target", {}};
inline const Setting<QString> pageNumberStyle{"mushaf_page_number_style", {}};
// The player's last range: compact JSON.
inline const Setting<QString> lastPlayerRange{"mushaf_last_range_config", {}};
}  // namespace MushafViewSettings

class MushafViewSettingsService {
public:
    explicit MushafViewSettingsService(StorageProvider* storage) : settings_(storage) {}
    // Over the registered main container, or none (nothing read, nothing kept).
    static MushafViewSettingsService app();
    bool isOpen() const { return settings_.isOpen(); }

    // One of the text settings above, as stored.
    std::optional<QString> option(const Setting<QString>& which) const { return settings_.stored(which); }
    void setOption(const Setting<QString>& which, const QString& value) { settings_.set(which, value); }
    bool twoPageLandscape() const { return settings_.get(MushafViewSettings::twoPageLandscape); }
    void setTwoPageLandscape(bool value) { settings_.set(MushafViewSettings::twoPageLandscape, value); }

private:
    SettingStore settings_;
};

}  // namespace app
