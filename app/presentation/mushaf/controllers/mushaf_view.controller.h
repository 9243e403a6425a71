#pragma once
// The reader's display options: how pages are shown, which way they move, two pages in
// landscape, the continuous text scale, the chrome's style, what the menu button opens and how
// page numbers are drawn (stored under the "mushaf_" keys); whether the chrome shows (one
// opening of the reader) and whether the docked index panel is open (the rest of the run).

#include "app/data/services/mushaf_view_settings.service.h"
#include "app/presentation/mushaf/layout/mushaf_reading.layout.h"  // MushafAxis
#include "app/presentation/mushaf/widgets/mushaf_page_frame.painter.h"  // MushafPageNumberStyle
#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QString>

#include <optional>

namespace app {


enum class MushafViewMode { page, continuous, wordByWord };
enum class MushafChromeLayout { floating, flat };
enum class MushafMenuButtonTarget { drawer, indexSheet };
// What the system bars do: shown around the content, or hidden until an edge swipe.
enum class MushafSystemUiMode { edgeToEdge, immersiveSticky };

QString mushafOptionName(MushafViewMode v);
QString mushafOptionName(MushafAxis v);
QString mushafOptionName(MushafChromeLayout v);
QString mushafOptionName(MushafMenuButtonTarget v);
QString mushafOptionName(MushafPageNumberStyle v);

class MushafViewController : public platform::Controller {
    Q_OBJECT
public:
    static constexpr double kMinFontScale = 0.5;
    static constexpr double kMaxFontScale = 3.0;

    explicit MushafViewController(MushafViewSettingsService settings, QObject* parent = nullptr);
    ~MushafViewController() override;

    platform::Rx<MushafViewMode> viewMode = MushafViewMode::page;
    platform::Rx<MushafAxis> axis = MushafAxis::horizontal;
    platform::Rx<bool> twoPageLandscape = true;
    platform::Rx<double> continuousFontScale = 1.0;
    platform::Rx<MushafChromeLayout> chromeLayout = MushafChromeLayout::floating;
    platform::Rx<MushafMenuButtonTarget> menuButtonTarget = MushafMenuButtonTarget::drawer;
    platform::Rx<MushafPageNumberStyle> pageNumberStyle = MushafPageNumberStyle::text;
    platform::Rx<bool> chromeVisible = true;
    // None: the user has not chosen in this run (the screen opens it on wide windows).
    platform::Rx<std::optional<bool>> indexPanelOpen;

    void onInit() override;
    void onClose() override;

    void setContinuousFontScale(double scale);
    void persistContinuousFontScale();
    void toggleChrome();
    void setIndexPanelOpen(bool open);
    void setViewMode(MushafViewMode mode);
    void setAxis(MushafAxis value);
    void setTwoPageLandscape(bool value);
    void setChromeLayout(MushafChromeLayout value);
    void setMenuButtonTarget(MushafMenuButtonTarget value);
    void setPageNumberStyle(MushafPageNumberStyle value);
    void syncSystemUiMode();
    void restoreSystemChrome();
    // The last mode asked of the platform (a desktop has no system bars to change).
    MushafSystemUiMode systemUiMode() const { return systemUiMode_; }

    // The process-wide index panel choice (tests start a fresh run with it).
    static void resetIndexPanelChoiceForTests();

private:
    MushafViewSettingsService settings_;
    QObject* chromeObserver_ = nullptr;
    MushafSystemUiMode systemUiMode_ = MushafSystemUiMode::edgeToEdge;
};

}  // namespace app
