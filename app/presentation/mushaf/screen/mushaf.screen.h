#pragma once
// The page of "/mushaf": a workspace of up to three columns by the window size (the docked
// index panel, the page area, the docked study pane of the chosen word), inside the reader's
// scaffold with its drawer, inside the reader's keyboard host. The page area holds the page or
// continuous view for the view mode, with the reading layout resolved for its size, under the
// reader chrome and any overlay laid over it (the reader search). The controllers come from the
// route's binding; the screen keeps no reading state of its own.

#include "app/presentation/mushaf/controllers/mushaf_selection.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_shortcuts_host.h"
#include "app/presentation/mushaf/controllers/mushaf_view.controller.h"
#include "app/presentation/mushaf/modes/continuous_mode.view.h"
#include "app/presentation/mushaf/modes/page_mode.view.h"
#include "app/presentation/mushaf/screen/mushaf_workspace.layout.h"

#include <QCoro/QCoroTask>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace app {

class MushafController;
class MushafSearchController;
class MushafSelectionController;
class MushafChromeOverlay;
class MushafScaffold;

class MushafScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr double kTapSlop = 18;

    // What fills the docked index column (given its close action); a quiet placeholder without.
    using IndexPanelBuilder = std::function<QWidget*(std::function<void()> close)>;
    static IndexPanelBuilder& indexPanelBuilder();

    explicit MushafScreen(QWidget* parent = nullptr);
    ~MushafScreen() override;

    QWidget* pageArea() const { return area_; }
    // The mode view on screen (one of the two is set).
    PageModeView* pageMode() const { return pageMode_; }
    ContinuousModeView* continuousMode() const { return continuous_; }
    MushafChromeOverlay* chrome() const { return chrome_; }
    MushafShortcuts* shortcuts() const { return shortcuts_; }
    MushafScaffold* scaffold() const { return scaffold_; }
    QWidget* indexColumn() const { return indexColumn_; }
    QWidget* studyColumn() const { return studyColumn_; }
    const MushafWorkspaceLayout& workspace() const { return workspaceScope_->layout.peek(); }
    const MushafReadingLayout& readingLayout() const { return readingScope_->layout.peek(); }

    // A layer over the page area, above the chrome (the reader search); it follows the area's size.
    void addPageOverlay(QWidget* overlay);
    // A back request: closes the search, else the study pane; false when the reader may be left.
    bool handleBack();

    // The reader now mounted, if any.
    static MushafScreen* mounted();
    // Leaves the reader unless the back request closed something first.
    static void requestLeave();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMode(MushafViewMode mode);
    void relayout();
    void layoutArea();
    void placeColumns();
    void syncIndexColumn(bool show);
    void syncStudyColumn(const std::optional<MushafStudyPaneEntry>& entry, bool show);
    bool onPage(QObject* receiver) const;
    void attachGestures(QWidget* w);
    QCoro::Task<> openWordFromKeyboard();

    MushafController* reader_ = nullptr;
    MushafViewController* view_ = nullptr;
    MushafSelectionController* selection_ = nullptr;
    MushafSearchController* search_ = nullptr;
    MushafWorkspaceScope* workspaceScope_ = nullptr;
    MushafReadingLayoutScope* readingScope_ = nullptr;
    MushafShortcuts* shortcuts_ = nullptr;
    MushafScaffold* scaffold_ = nullptr;
    QWidget* workspace_ = nullptr;
    QWidget* area_ = nullptr;
    QPointer<MushafPanel> indexColumn_;
    QPointer<MushafPanel> studyColumn_;
    int studySeq_ = -1;
    QPointer<QWidget> mode_;
    QPointer<PageModeView> pageMode_;
    QPointer<ContinuousModeView> continuous_;
    MushafChromeOverlay* chrome_ = nullptr;
    QList<QPointer<QWidget>> overlays_;
    std::optional<MushafViewMode> builtMode_;
    std::optional<QPointF> pressAt_;
};

}  // namespace app
