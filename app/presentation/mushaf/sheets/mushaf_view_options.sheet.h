#pragma once
// Every reading option of the reader in one glass sheet: the app's appearance and the page
// themes of it, the reading mode with its direction, two-page spreads and the continuous text
// size, word colouring and occurrence numbers, the reader's bars, top button and page number,
// the tour again, and a reset. It keeps no state: each control shows a value of the reader's
// view settings, the app settings or the colour configuration, writes through them at once, and
// follows them when they change. A bottom sheet (75 %, 50..95 %) below 840 wide, an end panel
// with a close button from there.

#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/mushaf/player/mushaf_player_sheet_host.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

class QAbstractButton;
class QLabel;

namespace app {

class MushafColorConfigService;
class MushafColorDot;
class MushafMiniLabel;
class MushafNavRow;
class MushafScaleSlider;
class MushafSegmented;
class MushafSheetShell;
class MushafSwitchRow;
class MushafThemePresetsRow;
class MushafValueBadge;
class MushafViewController;
class SettingsService;

class MushafViewOptionsSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr MushafPlayerSheetHeight kHeight{0.75, 0.5, 0.95};
    static constexpr qint64 kTourDelayMs = 350;
    static constexpr double kPanelWidth = 420;
    static constexpr const char* kRouteName = "/mushaf-view-options";

    explicit MushafViewOptionsSheet(bool inBottomSheet, QWidget* parent = nullptr);
    ~MushafViewOptionsSheet() override;

    // Opens the sheet for the window's width; completes when it closes.
    static QCoro::Task<> show();
    // Two decimals, then one trailing "0" dropped: 1 → "1.0", 1.25 → "1.25".
    static QString formatScale(double scale);
    // The appearance control: nothing when unchanged; else stores it and moves the page theme to
    // the new brightness (the platform's for the system mode).
    static QCoro::Task<> setAppThemeMode(ThemeMode mode);

    // "إعادة تعيين خيارات العرض": the reading options back to their defaults, one after the
    // other; appearance, themes and colouring stay.
    QCoro::Task<> reset();
    // "الدليل الإرشادي": closes the sheet, then replays the tour 350 ms later.
    void replayTour();

    bool inBottomSheet() const { return bottom_; }
    QWidget* grabber() const { return grabber_; }
    QAbstractButton* closeButton() const { return close_; }
    MushafSegmented* appearanceControl() const { return appearance_; }
    MushafThemePresetsRow* presetsRow() const { return presets_; }
    MushafSegmented* modeControl() const { return mode_; }
    MushafSegmented* axisControl() const { return axis_; }
    QWidget* axisLabel() const { return axisLabel_; }
    QWidget* quickSearchHint() const { return quickHint_; }
    MushafSwitchRow* twoPageSwitch() const { return twoPage_; }
    QWidget* fontRow() const { return fontRow_; }
    MushafValueBadge* fontBadge() const { return fontBadge_; }
    MushafScaleSlider* fontSlider() const { return slider_; }
    QWidget* fontNote() const { return fontNote_; }
    MushafNavRow* coloringRow() const { return coloring_; }
    MushafSwitchRow* occurrenceSwitch() const { return occurrences_; }
    MushafSwitchRow* functionalSwitch() const { return functional_; }
    MushafSwitchRow* functionalDigitsSwitch() const { return functionalDigits_; }
    MushafColorDot* functionalDot() const { return functionalDot_; }
    MushafColorDot* digitDot() const { return digitDot_; }
    MushafSegmented* chromeControl() const { return chrome_; }
    MushafSegmented* menuControl() const { return menu_; }
    MushafSegmented* pageNumberControl() const { return pageNumber_; }
    MushafNavRow* tourRow() const { return tour_; }
    MushafNavRow* resetRow() const { return reset_; }
    QWidget* scrollBody() const { return inner_; }

    QSize sizeHint() const override;

private:
    void build();
    void refresh();
    void refreshScale();
    void pickFunctionalColor();
    void pickDigitColor();

    bool bottom_;
    MushafViewController* view_;
    SettingsService* settings_;
    MushafColorConfigService* colors_;
    MushafSheetShell* shell_ = nullptr;
    QWidget* inner_ = nullptr;
    QWidget* grabber_ = nullptr;
    QAbstractButton* close_ = nullptr;
    MushafSegmented* appearance_ = nullptr;
    MushafThemePresetsRow* presets_ = nullptr;
    MushafSegmented* mode_ = nullptr;
    QWidget* pageRows_ = nullptr;
    QWidget* axisLabel_ = nullptr;
    MushafSegmented* axis_ = nullptr;
    QWidget* quickHint_ = nullptr;
    MushafSwitchRow* twoPage_ = nullptr;
    QWidget* continuousRows_ = nullptr;
    QWidget* fontRow_ = nullptr;
    MushafValueBadge* fontBadge_ = nullptr;
    MushafScaleSlider* slider_ = nullptr;
    QWidget* fontNote_ = nullptr;
    MushafNavRow* coloring_ = nullptr;
    MushafSwitchRow* occurrences_ = nullptr;
    MushafSwitchRow* functional_ = nullptr;
    MushafSwitchRow* functionalDigits_ = nullptr;
    MushafColorDot* functionalDot_ = nullptr;
    MushafColorDot* digitDot_ = nullptr;
    MushafSegmented* chrome_ = nullptr;
    MushafSegmented* menu_ = nullptr;
    MushafSegmented* pageNumber_ = nullptr;
    MushafNavRow* tour_ = nullptr;
    MushafNavRow* reset_ = nullptr;
    bool refreshQueued_ = false;
};

}  // namespace app
