#pragma once
// The navigation sheet "انتقال": a quick input (a page number or part of a surah's name, taken
// 320 ms after the last keystroke) and four linked wheels for juz, surah, page and verse over
// one selection band, confirmed by "انتقل", the only control that moves the reader. The wheels
// show the navigation controller's positions and hand it the user's turns; its own moves of a
// wheel are not handed back.

#include "app/presentation/shared/glass/mushaf_glass_controls.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace platform {
class WheelPicker;
}

namespace app {

class MushafAccentButton;
class MushafNavigationController;
class MushafSheetShell;
class MushafWheelController;

// One wheel of the sheet over its controller's position.
class MushafNavigationWheel : public QWidget, public MushafGlassElement {
    Q_OBJECT
public:
    static constexpr int kItemExtent = 45;
    static constexpr double kDiameterRatio = 2;
    static constexpr double kPerspective = 0.005;
    static constexpr double kOffCenterOpacity = 0.72;
    static constexpr double kSelectedSize = 15.5;
    static constexpr int kSelectedWeight = 800;
    static constexpr double kItemSize = 14.5;
    static constexpr int kItemWeight = 500;

    // Items are numbers (index + 1) unless names are given.
    MushafNavigationWheel(GlassPalette spec, MushafWheelController* wheel, int count, QStringList names,
                          std::function<void(int)> onChanged, QWidget* parent = nullptr);
    ~MushafNavigationWheel() override;
    platform::WheelPicker* picker() const { return picker_; }
    int selectedIndex() const;
    int count() const;
    // New numbered items (the verse wheel, for another surah).
    void setCount(int count);
    // The style of an item (selected or not).
    TextStyle itemStyle(bool selected) const;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    QPointer<MushafWheelController> wheel_;
    platform::WheelPicker* picker_;
    bool names_;
    bool programmatic_ = false;
};

// The band behind the wheels that frames the selected item of each.
class MushafSelectionBand : public QWidget, public MushafGlassElement {
    Q_OBJECT
public:
    static constexpr int kHeight = 45;
    static constexpr int kInset = 2;
    static constexpr double kRadius = 14;
    static constexpr double kFillAlpha = 0.1;
    static constexpr double kBorderAlpha = 0.28;
    explicit MushafSelectionBand(GlassPalette spec, QWidget* parent = nullptr);
    QRectF bandRect() const;

protected:
    void paintEvent(QPaintEvent*) override;
};

class MushafNavigationSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kQuickInputMs = 320;
    static constexpr int kWheelsHeight = 225;
    static constexpr int kSheetPadH = 20;
    static constexpr int kTopMin = 12;
    // The wheels' shares of the width: juz, surah, page, verse.
    static constexpr int kShares[4] = {2, 4, 2, 2};

    MushafNavigationSheet(MushafNavigationController* controller, bool asBottomSheet, QWidget* parent = nullptr);
    ~MushafNavigationSheet() override;

    // Prepares the wheels at the reader's page, then presents the sheet; completes when it closes.
    static QCoro::Task<> present();

    MushafSheetShell* shell() const { return shell_; }
    MushafSearchField* quickInput() const { return quick_; }
    MushafNavigationWheel* juzWheel() const { return wheels_[0]; }
    MushafNavigationWheel* surahWheel() const { return wheels_[1]; }
    MushafNavigationWheel* pageWheel() const { return wheels_[2]; }
    MushafNavigationWheel* ayahWheel() const { return wheels_[3]; }
    QWidget* wheelsArea() const { return wheelsArea_; }
    QWidget* labelsRow() const { return labels_; }
    MushafSelectionBand* band() const { return band_; }
    MushafAccentButton* goButton() const { return go_; }
    QAbstractButton* closeButton() const { return close_; }
    bool hasGrabber() const { return grabber_ != nullptr; }
    bool quickInputPending() const { return quickTimer_.has_value(); }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void scheduleQuickSearch(const QString& text);
    void cancelQuickSearch();
    void layoutWheels();
    int maxHeight() const;

    MushafNavigationController* controller_;
    MushafSheetShell* shell_ = nullptr;
    QWidget* grabber_ = nullptr;
    QAbstractButton* close_ = nullptr;
    MushafSearchField* quick_ = nullptr;
    QWidget* labels_ = nullptr;
    QWidget* wheelsArea_ = nullptr;
    MushafSelectionBand* band_ = nullptr;
    MushafNavigationWheel* wheels_[4] = {};
    MushafAccentButton* go_ = nullptr;
    std::optional<quint64> quickTimer_;
};

}  // namespace app
