/*
 * Builds the reader's workspace once in the constructor, then keeps it in step with the
 * controllers through observers and event filters. Changes to the search, the index panel, the
 * study pane or the workspace size go through relayout, which resolves the column layout, creates
 * or deletes the side columns, publishes the result and places everything. Changes to the view
 * mode go through buildMode, and those to the page area's size or the reading axis through
 * layoutArea. An application-wide event filter gives pages their gesture hosts and handles taps on
 * the empty parts, the back button and the word keys. Code run later holds its targets in
 * QPointers, as the screen may be gone by then.
 */
#include "app/presentation/mushaf/screen/mushaf.screen.h"

#include "app/data/services/mushaf_color_config.service.h"
#include "app/data/services/mushaf_page.service.h"
#include "app/infrastructure/navigation/route_names.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/presentation/ayah_actions/ayah_actions.open.h"
#include "app/presentation/mushaf/controllers/mushaf.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_audio_highlight.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_gesture_host.h"
#include "app/presentation/mushaf/controllers/mushaf_search.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_selection.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_shortcuts_host.h"
#include "app/presentation/mushaf/layout/mushaf_reading.layout.h"
#include "app/presentation/mushaf/modes/continuous_block.widget.h"
#include "app/presentation/mushaf/player/mushaf_player_pill.widget.h"
#include "app/presentation/mushaf/sheets/mushaf_index.sheet.h"
#include "app/presentation/mushaf/sheets/mushaf_navigation.sheet.h"
#include "app/presentation/mushaf/sheets/mushaf_sheet_common.h"
#include "app/presentation/mushaf/sheets/mushaf_search.overlay.h"
#include "app/presentation/mushaf/screen/mushaf_lifecycle.h"
#include "app/presentation/mushaf/screen/mushaf_scaffold.widget.h"
#include "app/presentation/shared/glass/mushaf_glass_views.h"
#include "app/presentation/shared/glass/mushaf_sheet_shell.h"
#include "app/presentation/mushaf/widgets/mushaf_chrome.overlay.h"
#include "app/presentation/mushaf/widgets/mushaf_drawer.widget.h"
#include "app/presentation/mushaf/widgets/mushaf_page.widget.h"
#include "app/presentation/mushaf/widgets/mushaf_page_frame.painter.h"
#include "platform/async/detach.h"
#include "platform/async/frame.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <cmath>

namespace app {

namespace {

using platform::detach;

// A QPointer turns null by itself when the screen is destroyed, so mounted() gives either a living
// screen or null. If a second screen is constructed, it takes the place of the first here.
QPointer<MushafScreen>& mountedScreen() {
    static QPointer<MushafScreen> screen;
    return screen;
}

}  // namespace

// Returned by reference so that other code can assign a builder. While it is empty,
// syncIndexColumn makes a MushafIndexPanel instead. It is read only when the column is created, so
// assigning one later doesn't change a panel already open.
MushafScreen::IndexPanelBuilder& MushafScreen::indexPanelBuilder() {
    static IndexPanelBuilder builder;
    return builder;
}

MushafScreen* MushafScreen::mounted() { return mountedScreen(); }

MushafScreen::MushafScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mushaf.screen"));
    setLayoutDirection(Qt::RightToLeft);
    mountedScreen() = this;
    // These three are used below without null checks, so they must be registered before the screen
    // is constructed. The search controller comes from tryFind and may be null, which is why each
    // use of search_ is guarded.
    reader_ = platform::find<MushafController>();
    view_ = platform::find<MushafViewController>();
    selection_ = platform::find<MushafSelectionController>();
    search_ = platform::tryFind<MushafSearchController>();
    // Found so that the recited verse and word are marked while the reader is open.
    platform::tryFind<MushafAudioHighlightController>();
    workspaceScope_ = new MushafWorkspaceScope(this);
    // Awake screen, the tour and the page theme's brightness for as long as the reader is open.
    new MushafLifecycle(this, view_, platform::tryFind<MushafColorConfigService>());

    workspace_ = new QWidget;
    workspace_->setObjectName(QStringLiteral("mushaf-workspace"));
    workspace_->installEventFilter(this);
    area_ = new QWidget(workspace_);
    area_->setObjectName(QStringLiteral("mushaf-page-area"));
    area_->installEventFilter(this);
    readingScope_ = new MushafReadingLayoutScope(area_);

    scaffold_ = new MushafScaffold(workspace_, [] { return new MushafDrawer; });
    // The index's menu button opens this reader's drawer.
    setMushafDrawerOpener([] { openMushafDrawer(); });
    platform::ever(workspaceScope_->layout, scaffold_, [s = scaffold_] { s->refreshDrawer(); });
    MushafShortcutsScaffold keys;
    // Without a navigator the reader counts as the current route, so the keys also work when the
    // screen is hosted on its own.
    keys.routeIsCurrent = [] {
        auto* nav = platform::Nav::tryInstance();
        return !nav || nav->current().name == QLatin1String(Routes::kMushaf);
    };
    // The callbacks below are handed to the shortcuts host and may be called after the scaffold is
    // gone; the drawer then counts as closed and closing it does nothing.
    QPointer<MushafScaffold> scaffold(scaffold_);
    keys.drawerOpen = [scaffold] { return scaffold && scaffold->isDrawerOpen(); };
    keys.closeDrawer = [scaffold] {
        if (scaffold) scaffold->closeDrawer();
    };
    shortcuts_ = new MushafShortcuts(scaffold_, std::move(keys), this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(shortcuts_);

    chrome_ = new MushafChromeOverlay(area_, [this] {
        if (search_) search_->open();
    }, this);
    MushafPlayerPill::mountOver(chrome_);
    // The pages keep their text, header and footer out of the chrome's rows.
    setMushafWindowPadding(chrome_->coveredEdges(MushafPlayerPill::restingHeight()));
    if (auto* search = platform::tryFind<MushafSearchController>()) new MushafSearchOverlay(area_, search);
    // buildMode reads the font scale with peek, so only the view mode is followed here. A new
    // scale goes to the living continuous view through the next observer, without rebuilding the
    // view and losing its place.
    platform::observe(this, [this] { buildMode(view_->viewMode()); });
    platform::observe(this, [this] {
        const double scale = view_->continuousFontScale();
        if (continuous_) continuous_->setFontScale(scale);
    });
    // The two bare reads tie this observer to the axis and the two-page setting, because
    // layoutArea only peeks at them. Removing them as unused would leave the pages in the old
    // layout until the next resize.
    platform::observe(this, [this] {
        view_->axis();
        view_->twoPageLandscape();
        layoutArea();
    });
    // As above, the reads are there for the observer; relayout itself peeks. A new value that
    // relayout comes to depend on must be read here too.
    platform::observe(this, [this] {
        if (search_) search_->isOpen();
        view_->indexPanelOpen();
        selection_->studyPane();
        relayout();
    });
    // Taps, word presses and the back button reach the pages before this screen sees them.
    qApp->installEventFilter(this);
}

// The event filter, the window padding and the shown state of the chrome live outside the screen,
// so they are put back by hand. Otherwise the padding and a hidden chrome would carry over to
// whatever uses them next.
MushafScreen::~MushafScreen() {
    qApp->removeEventFilter(this);
    setMushafWindowPadding({});
    mushafChromeShown() = 1.0;
}

// Resolves the columns for the present size and state, then applies them in order: the side
// columns are created or deleted first, as placeColumns takes their widths from whether they
// exist. Everything is read with peek, so it can be called from an observer or a resize alike.
void MushafScreen::relayout() {
    const auto entry = selection_->studyPane.peek();
    const MushafWorkspaceLayout layout =
        MushafWorkspaceLayout::resolve(view_->indexPanelOpen.peek(), entry.has_value(), QSizeF(workspace_->size()));
    selection_->studyPaneAvailable = layout.canDockStudyPane;
    // The entry is copied because studyPane may hold another one by the next frame; closeStudyPane
    // is told which one was meant. Waiting a frame also lets this pass finish with the entry it
    // started from.
    if (entry && !layout.canDockStudyPane) {
        // The window became narrow or portrait: the pane closes, the next actions open as a sheet.
        QPointer<MushafSelectionController> selection(selection_);
        const MushafStudyPaneEntry shown = *entry;
        platform::afterNextFrame(this, [selection, shown] {
            if (selection) selection->closeStudyPane(shown);
        });
    }
    syncIndexColumn(layout.showIndexPanel);
    syncStudyColumn(entry, layout.showStudyPane);
    workspaceScope_->layout = layout;
    placeColumns();
}

// Deleting the panel clears the QPointer, so placeColumns then counts the index width as zero.
// Deleting when there is no panel is harmless, and a panel already open is kept, along with its
// state.
void MushafScreen::syncIndexColumn(bool show) {
    if (!show) {
        delete indexColumn_.data();
        return;
    }
    if (indexColumn_) return;
    QPointer<MushafViewController> view(view_);
    // Closing only changes the controller's state. The panel itself is deleted by syncIndexColumn
    // in a later relayout, which keeps the button and the state from disagreeing.
    auto close = [view] {
        if (view) view->setIndexPanelOpen(false);
    };
    QWidget* content = indexPanelBuilder() ? indexPanelBuilder()(close) : new MushafIndexPanel(close);
    indexColumn_ = new MushafPanel(content, workspace_);
    indexColumn_->setObjectName(QStringLiteral("mushaf-index-panel"));
    // A child added to a parent that is already visible stays hidden until it is shown.
    indexColumn_->show();
}

// Keeps, replaces or removes the pane by the entry's sequence number. With entry 4 docked, a
// resize brings 4 again and the pane stays as it is; choosing another word brings, say, 5, and the
// pane is deleted and built anew. No entry, an entry without a sheet or no room removes it and
// resets the number to -1.
void MushafScreen::syncStudyColumn(const std::optional<MushafStudyPaneEntry>& entry, bool show) {
    if (!show || !entry || !entry->sheet) {
        delete studyColumn_.data();
        studySeq_ = -1;
        return;
    }
    // A new entry always starts a fresh sheet.
    if (studyColumn_ && studySeq_ == entry->seq) return;
    delete studyColumn_.data();
    QWidget* pane = makeAyahActionsPane(entry->sheet);
    AppSheetScope::set(pane, AppSheetPresentation::endPanel);
    studyColumn_ = new MushafPanel(pane, workspace_);
    studyColumn_->setObjectName(QStringLiteral("mushaf-study-pane"));
    studySeq_ = entry->seq;
    studyColumn_->show();
}

// Splits the width between the columns, a missing one counting as zero. Offsets are measured from
// the reading start and mirrored for right to left. For example, with a workspace of 1400, an
// index of 300 and a pane of 400, the area is 700 wide; the index lands at x 1100, the area at 400
// and the pane at 0.
void MushafScreen::placeColumns() {
    const int w = workspace_->width();
    const int h = workspace_->height();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int indexW = indexColumn_ ? int(MushafWorkspaceLayout::kIndexPanelWidth) : 0;
    const int studyW = studyColumn_ ? int(MushafWorkspaceLayout::kStudyPaneWidth) : 0;
    // Keeps the width from going negative when the side columns together are wider than the
    // workspace.
    const int areaW = std::max(0, w - indexW - studyW);
    // In reading order: the index first (the right in right to left), the study pane last.
    const auto at = [&](int start, int width) { return rtl ? w - start - width : start; };
    if (indexColumn_) indexColumn_->setGeometry(at(0, indexW), 0, indexW, h);
    area_->setGeometry(at(indexW, areaW), 0, areaW, h);
    if (studyColumn_) studyColumn_->setGeometry(at(indexW + areaW, studyW), 0, studyW, h);
}

void MushafScreen::buildMode(MushafViewMode mode) {
    // Word by word has no view of its own: pages stand in for it.
    if (mode == MushafViewMode::wordByWord) mode = MushafViewMode::page;
    // The mode is compared after word by word has become page, so switching between those two
    // keeps the same view. The check on mode_ lets a view destroyed elsewhere be built again.
    if (builtMode_ == mode && mode_) return;
    builtMode_ = mode;
    // pageMode_ and continuous_ are QPointers to this same object, so deleting it clears whichever
    // was set. This is what keeps at most one of them non-null.
    delete mode_.data();
    if (mode == MushafViewMode::continuous) {
        continuous_ = new ContinuousModeView(reader_, selection_->overlayInputs(), view_->continuousFontScale.peek(), area_);
        mode_ = continuous_;
    } else {
        PageModeView::Options options;
        options.search = platform::tryFind<MushafSearchController>();
        options.onLabelTap = [] {
            detach(MushafNavigationSheet::present());
        };
        pageMode_ = new PageModeView(reader_, selection_->overlayInputs(), options, area_);
        mode_ = pageMode_;
    }
    mode_->setObjectName(QStringLiteral("mushaf.mode"));
    // The chrome and overlays are siblings in the page area, and a new child starts on top of
    // them; lowering puts the view beneath. It is then laid out before it is shown, so it first
    // appears at its final size.
    mode_->lower();
    layoutArea();
    mode_->show();
}

// Gives the mode view, the chrome and the overlays the page area's present size. The order matters
// at the end: overlays are raised after the chrome is placed, so they stay above it. Does nothing
// until a mode view exists.
void MushafScreen::layoutArea() {
    if (!mode_) return;
    mode_->setGeometry(area_->rect());
    // An empty area, as before the first real layout, keeps the last reading layout instead of
    // resolving one for no space.
    if (!area_->size().isEmpty()) {
        const MushafReadingLayout layout = resolveMushafReadingLayout(
            view_->axis.peek(), view_->twoPageLandscape.peek(), QSizeF(area_->size()), mushafVerticalFurniture());
        readingScope_->layout = layout;
        if (pageMode_) pageMode_->setReadingLayout(layout);
    }
    if (chrome_) chrome_->place();
    for (const auto& overlay : overlays_)
        if (overlay) {
            overlay->setGeometry(area_->rect());
            overlay->raise();
        }
}

// Setting a new parent hides a widget, so it must be shown again here. Only the first overlay
// added becomes the chrome's ceiling. The list holds QPointers, so an overlay may be deleted by
// its owner and layoutArea skips it.
void MushafScreen::addPageOverlay(QWidget* overlay) {
    overlay->setParent(area_);
    overlays_.append(overlay);
    overlay->setGeometry(area_->rect());
    overlay->show();
    overlay->raise();
    if (chrome_ && overlays_.size() == 1) chrome_->setCeiling(overlay);
}

// Closes one layer for each request. With both the search and the study pane open, the first call
// closes the search, the second the pane, and the third returns false.
bool MushafScreen::handleBack() {
    if (search_ && search_->isOpen.peek()) {
        search_->close();
        return true;
    }
    if (const auto entry = selection_->studyPane.peek()) {
        selection_->closeStudyPane(entry);
        return true;
    }
    return false;
}

// With no reader mounted, or nothing left to close in it, this pops the current route. It is
// static so that callers need no pointer to the screen.
void MushafScreen::requestLeave() {
    if (auto* screen = mounted(); screen && screen->handleBack()) return;
    if (auto* nav = platform::Nav::tryInstance()) nav->pop();
}

void MushafScreen::attachGestures(QWidget* w) {
    // Both Show and Polish lead here, and a page may be shown many times; the property keeps it
    // from getting a second host, which would toggle the chrome twice for one tap.
    if (w->property("mushafGestures").toBool()) return;
    MushafGestureHost::Actions actions;
    QPointer<MushafSelectionController> selection(selection_);
    QPointer<MushafViewController> view(view_);
    actions.onPress = [selection](const std::optional<MushafWordHit>& hit) {
        if (selection) selection->setPressed(hit);
    };
    actions.onTap = [view] {
        if (view) view->toggleChrome();
    };
    if (auto* page = qobject_cast<MushafPageWidget*>(w)) {
        QPointer<MushafPageWidget> p(page);
        actions.hitTest = [p](QPointF at) { return p ? p->hitTestWord(at) : std::nullopt; };
        // The page number opens the navigation without also showing or hiding the chrome.
        actions.ownsPoint = [p](QPointF at) { return p && p->labelAt(at); };
        actions.onWord = [p, selection](const MushafWordHit& hit) {
            if (p && selection) detach(selection->openActions(hit.run, p->page()));
        };
    } else if (auto* block = qobject_cast<ContinuousBlock*>(w)) {
        QPointer<ContinuousBlock> b(block);
        actions.hitTest = [b](QPointF at) { return b ? b->hitTest(at) : std::nullopt; };
        actions.onWord = [b, selection](const MushafWordHit& hit) {
            if (b && selection) detach(selection->openActions(hit.run, b->page()));
        };
    } else {
        return;
    }
    // Set only once the widget is known to be a page or a text block. onPage reads the same
    // property to leave these widgets' taps to their own host.
    w->setProperty("mushafGestures", true);
    new MushafGestureHost(w, std::move(actions));
}

// Opens the actions of the first run on the current page that is not a verse end and has a word
// key. The page number is taken before waiting, so the word and its page still match if the reader
// turns the page meanwhile. The screen may be destroyed during the wait, hence the check on self
// before any member is used.
QCoro::Task<> MushafScreen::openWordFromKeyboard() {
    auto* pages = platform::tryFind<MushafPageService>();
    if (!pages) co_return;
    const int page = reader_->currentPage().peek();
    QPointer<MushafScreen> self(this);
    auto fetching = pages->getPage(page);
    const PageRenderModelPtr model = co_await fetching;
    if (!self || !model) co_return;
    for (const auto& line : model->lines)
        for (const auto& run : line.runs)
            if (run.type != WordType::end && !run.wordKey.isEmpty()) {
                auto opening = selection_->openActions(run, page);
                co_await std::move(opening);
                co_return;
            }
}

// True for the mode view and what lies inside it, except buttons and anything at or under a widget
// with its own gesture host. Without that exception a tap on a page would be answered both by its
// host and by this screen.
bool MushafScreen::onPage(QObject* receiver) const {
    auto* w = qobject_cast<QWidget*>(receiver);
    if (!w || !mode_ || qobject_cast<QAbstractButton*>(w)) return false;
    // A page or text block answers its own taps through its gesture host.
    for (QWidget* at = w; at && at != mode_; at = at->parentWidget())
        if (at->property("mushafGestures").toBool()) return false;
    return w == mode_ || mode_->isAncestorOf(w);
}

// Installed on the application, this sees the events of every widget, so each case must check whom
// the event is for. It returns true only for a back request or a word key it has handled; all else
// goes on to its receiver.
bool MushafScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == area_ && event->type() == QEvent::Resize) {
        layoutArea();
        return false;
    }
    if (watched == workspace_ && event->type() == QEvent::Resize) {
        relayout();
        return false;
    }
    switch (event->type()) {
        // Pages and blocks can be created at any time by the mode view, so they get their gestures
        // as they are first polished or shown inside it.
        case QEvent::Show:
        case QEvent::Polish: {
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && mode_ && mode_->isAncestorOf(w) &&
                (qobject_cast<MushafPageWidget*>(w) || qobject_cast<ContinuousBlock*>(w)))
                attachGestures(w);
            break;
        }
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && onPage(watched)) pressAt_ = mouse->globalPosition();
            break;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Going past the slop cancels the tap for good, even if the pointer comes back. From a
            // press at (100, 100), moving to (110, 110) is about 14 away and still a tap; (112,
            // 116) is 20 away, over 18, and ends it. Global positions are used because the events
            // may reach different widgets.
            if (pressAt_ && QLineF(*pressAt_, mouse->globalPosition()).length() > kTapSlop) pressAt_.reset();
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            auto* w = qobject_cast<QWidget*>(watched);
            if (mouse->button() == Qt::BackButton && w && isAncestorOf(w)) {
                requestLeave();
                return true;
            }
            if (!pressAt_ || mouse->button() != Qt::LeftButton) break;
            const bool tap = QLineF(*pressAt_, mouse->globalPosition()).length() <= kTapSlop;
            // A mouse event its receiver ignores is offered to the parent next and passes through
            // this filter again. Clearing the press first makes one release toggle the chrome only
            // once.
            pressAt_.reset();
            if (tap && onPage(watched)) view_->toggleChrome();
            break;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // Keys travel from the focused widget up through its parents. Acting only when they
            // reach the shortcuts host lets a focused field or button use Enter first, and keeps
            // one press from being handled at each level.
            if (watched != shortcuts_) break;
            if (key->key() == Qt::Key_Back) {
                requestLeave();
                return true;
            }
            // The keyboard's way to a word: the actions of the current page's first word, from
            // which the sheet steps through the page's words.
            const bool menuKey = key->key() == Qt::Key_Menu ||
                                 (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) ||
                                 ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                                  key->modifiers() == Qt::NoModifier);
            if (menuKey && shortcuts_->canNavigate()) {
                detach(openWordFromKeyboard());
                return true;
            }
            break;
        }
        default: break;
    }
    return false;
}

}  // namespace app
