#pragma once
// The page of "/mushaf": the page area with the page or continuous view chosen by the view mode,
// given the reading layout resolved for the area's size, under the reader chrome, all inside the
// reader's keyboard host. A tap on the page (a press released within the slop) shows or hides
// the chrome. The controllers come from the route's binding; the screen holds no reading state.

#include "app/presentation/mushaf/controllers/mushaf_view.controller.h"
#include "app/presentation/mushaf/modes/continuous_mode.view.h"
#include "app/presentation/mushaf/modes/page_mode.view.h"

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace app {

class MushafController;
class MushafSelectionController;
class MushafShortcuts;
class MushafChromeOverlay;

class MushafScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr double kTapSlop = 18;

    explicit MushafScreen(QWidget* parent = nullptr);
    ~MushafScreen() override;

    QWidget* pageArea() const { return area_; }
    // The mode view on screen (one of the two is set).
    PageModeView* pageMode() const { return pageMode_; }
    ContinuousModeView* continuousMode() const { return continuous_; }
    MushafChromeOverlay* chrome() const { return chrome_; }
    MushafShortcuts* shortcuts() const { return shortcuts_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMode(MushafViewMode mode);
    void layoutArea();
    bool onPage(QObject* receiver) const;

    MushafController* reader_ = nullptr;
    MushafViewController* view_ = nullptr;
    MushafSelectionController* selection_ = nullptr;
    MushafShortcuts* shortcuts_ = nullptr;
    QWidget* area_ = nullptr;
    QPointer<QWidget> mode_;
    QPointer<PageModeView> pageMode_;
    QPointer<ContinuousModeView> continuous_;
    MushafChromeOverlay* chrome_ = nullptr;
    std::optional<MushafViewMode> builtMode_;
    std::optional<QPointF> pressAt_;
};

}  // namespace app
