// The root page's study surfaces and its keyboard layer. In two panes a surface covers one pane
// (the verse and the facets the meaning pane, the comparison the verse region); the covered
// pane's place and the control that had the focus are kept from the first opening and given
// back on close. Every way out closes a surface before it leaves anything else: the close
// button, Escape, the pushed page's back step, the roots tab's back step, a new root and a
// layout that is no longer two panes.
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/roots/controllers/roots.controller.h"
#include "app/presentation/roots/screens/search_details.screen.h"
#include "app/presentation/roots/screens/search_details/meaning_tab.widget.h"
#include "app/presentation/roots/screens/search_details/quiet_load.widget.h"
#include "app/presentation/roots/screens/search_details/root_ayah_surface.widget.h"
#include "app/presentation/roots/screens/search_details/root_compare_surface.widget.h"
#include "app/presentation/roots/screens/search_details/root_facets_surface.widget.h"
#include "app/presentation/roots/screens/search_details/surah_nav.widget.h"
#include "app/presentation/roots/screens/search_details/verse_stream.widget.h"
#include "app/presentation/roots/widgets/root_group_list.widget.h"
#include "platform/async/frame.h"
#include "platform/navigation/nav.h"
#include "platform/views/curves.h"
#include "platform/views/ticker.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace app {

namespace {
// The keyboard's page scroll
constexpr double kPageFraction = 0.9;
constexpr int kPageScrollMs = 180;

// An empty optional gives false, the same answer as for the comparison, so a caller that needs to
// know whether anything is open has to test the optional itself.
bool coversMeaning(std::optional<RootDetailsSurface> s) {
    return s == RootDetailsSurface::ayah || s == RootDetailsSurface::facets;
}
bool skippedByTab(const QWidget* w) { return !(w->focusPolicy() & Qt::TabFocus); }
}  // namespace

// These three casts give null when the current view is of another kind or already gone, so callers
// use the result both as the type test and as the pointer.
RootAyahSurface* SearchDetailsScreen::ayahSurface() const { return qobject_cast<RootAyahSurface*>(surfaceView_.data()); }
RootFacetsSurface* SearchDetailsScreen::facetsSurface() const { return qobject_cast<RootFacetsSurface*>(surfaceView_.data()); }
RootCompareSurface* SearchDetailsScreen::compareSurface() const {
    return qobject_cast<RootCompareSurface*>(surfaceView_.data());
}

int SearchDetailsScreen::surfaceInset() const { return int(chrome_.dockClearance + chrome_.safeBottom); }

// The return focus is recorded only when no surface is open, so going from the verse to the facets
// or the comparison still leads back to the control that started it. Places are read before
// refreshSurface() covers a pane.
void SearchDetailsScreen::openStudySurface(RootDetailsSurface surface, std::optional<RootFacetsSegment> segment) {
    if (!layout_.isTwoPane()) return;
    recordOpenNow();
    QWidget* focused = QApplication::focusWidget();
    if (!surface_) {
        // A control that Tab skips, such as the shortcut layer's own node, is not remembered;
        // closing then leaves the focus where it is.
        surfaceReturnFocus_ = focused && !skippedByTab(focused) ? focused : nullptr;
        surfaceReturnOffset_ = offsetOf(surface == RootDetailsSurface::compare ? ayahScroll_ : mainScroll_);
    } else if (coversMeaning(surface_) != coversMeaning(surface)) {
        // The switch uncovers the other pane: it gets its place back, and the newly covered
        // pane's place is the one to give back on close.
        QScrollArea* uncovered = coversMeaning(surface_) ? mainScroll_ : ayahScroll_;
        // Example: the verse surface is open with 300 saved for the meaning pane, and the verse
        // region stands at 120. Opening the comparison sends the meaning pane back to 300 and
        // saves 120 instead.
        QScrollArea* covered = coversMeaning(surface) ? mainScroll_ : ayahScroll_;
        const double back = surfaceReturnOffset_.value_or(0);
        surfaceReturnOffset_ = offsetOf(covered);
        QPointer<SearchDetailsScreen> self(this);
        // jumpTo() ignores a scroller that is not visible, and the uncovered one is shown again
        // only by refreshSurface() below, so the jump waits a frame.
        platform::afterNextFrame(this, [self, uncovered, back] {
            if (self) self->jumpTo(uncovered, back);
        });
    }
    surface_ = surface;
    // Without a segment the last one used stays selected.
    if (segment) facetsSegment_ = *segment;
    refreshSurface();
    publishSurfaceCloser();
}

void SearchDetailsScreen::openAyahSurface(const QuranAyah& ayah) {
    // Must be set before opening, because refreshSurface() builds a verse surface only when a
    // verse is stored.
    surfaceAyah_ = ayah;
    if (surface_ == RootDetailsSurface::ayah) refreshSurface();
    openStudySurface(RootDetailsSurface::ayah);
}

void SearchDetailsScreen::closeStudySurface() {
    if (!surface_) return;
    // The values to give back are copied first: the members are cleared before refreshSurface() so
    // that it finds no surface and drops the view, while the frame callback still needs them.
    const bool compare = surface_ == RootDetailsSurface::compare;
    const double offset = surfaceReturnOffset_.value_or(0);
    const QPointer<QWidget> focus = surfaceReturnFocus_;
    surface_.reset();
    surfaceReturnOffset_.reset();
    surfaceReturnFocus_.clear();
    refreshSurface();
    publishSurfaceCloser();
    QPointer<SearchDetailsScreen> self(this);
    platform::afterNextFrame(this, [self, compare, offset, focus] {
        if (!self) return;
        self->jumpTo(compare ? self->ayahScroll_ : self->mainScroll_, offset);
        // The control may have been deleted or hidden in the meantime; then the focus is left
        // alone.
        if (focus && focus->isVisible()) focus->setFocus(Qt::OtherFocusReason);
    });
}

// The result tells the keyboard layer whether Escape was used; false lets the key travel on.
bool SearchDetailsScreen::escapeSurface() {
    if (!surface_) return false;
    closeStudySurface();
    return true;
}

// Keeps the controller's back handler in step with surface_ and writes it only on a change. The
// deferred form reads surface_ one frame later, so it publishes the state of that moment and not
// of the call.
void SearchDetailsScreen::publishSurfaceCloser(bool deferred) {
    // A standalone page closes its surface through the guard set in installPopGuard() instead.
    if (standalone_) return;
    if (deferred) {
        QPointer<SearchDetailsScreen> self(this);
        platform::afterNextFrame(this, [self] {
            if (self) self->publishSurfaceCloser();
        });
        return;
    }
    const bool want = surface_.has_value();
    if (want == closerPublished_) return;
    closerPublished_ = want;
    if (want) {
        QPointer<SearchDetailsScreen> self(this);
        controller_->backHandler = std::function<void()>([self] {
            if (self) self->closeStudySurface();
        });
    } else {
        controller_->backHandler = std::function<void()>();
    }
}

// closeStudySurface() leaves compareSource_ and surfaceAyah_ set, so they are tested here along
// with surface_. Unlike a close, this gives back neither place nor focus, since both belong to the
// previous root.
void SearchDetailsScreen::clearSurfacesForNewRoot() {
    // The facets segment stays for the next opening.
    const bool any = surface_ || compareSource_ || surfaceAyah_;
    surfaceReturnOffset_.reset();
    if (!any) return;
    surface_.reset();
    compareSource_.reset();
    surfaceAyah_.reset();
    surfaceReturnFocus_.clear();
    refreshSurface();
    publishSurfaceCloser();
}

void SearchDetailsScreen::dropSurfaceForLayout() {
    if (!surface_) return;
    // No rebuild of its own: the layout that follows shows the panes; the closer goes after it.
    surface_.reset();
    surfaceReturnOffset_.reset();
    surfaceReturnFocus_.clear();
    // compareSource_ and facetsSegment_ are kept, so a later opening in two panes starts from
    // them.
    surfaceAyah_.reset();
    publishSurfaceCloser(true);
}

// Brings the view in line with the stored state: a fitting view is updated and kept, any other is
// replaced. If the verse or the root that a surface needs is absent, keep stays null and the old
// view goes.
void SearchDetailsScreen::refreshSurface() {
    // Outside two panes this is empty even while surface_ is set, which removes the view.
    const std::optional<RootDetailsSurface> s = layout_.isTwoPane() ? surface_ : std::nullopt;
    const auto close = [this] { closeStudySurface(); };
    QWidget* keep = nullptr;
    const auto& root = controller_->root.peek();
    if (s == RootDetailsSurface::ayah && surfaceAyah_) {
        // Another verse gets a fresh surface; the same verse keeps what it loaded.
        RootAyahSurface* current = ayahSurface();
        if (current && current->ayah().verseKey == surfaceAyah_->verseKey) {
            current->setAyah(*surfaceAyah_);
            current->setBottomInset(surfaceInset());
            keep = current;
        } else {
            keep = new RootAyahSurface(*surfaceAyah_, close, surfaceInset(), this);
        }
    } else if (s == RootDetailsSurface::facets && root) {
        // The root is handed over only at construction; a reused surface gets just the segment and
        // the inset.
        if (RootFacetsSurface* current = facetsSurface()) {
            current->setSegment(facetsSegment_);
            current->setBottomInset(surfaceInset());
            keep = current;
        } else {
            keep = new RootFacetsSurface(
                controller_.get(), *root, close, facetsSegment_,
                [this](RootFacetsSegment segment) {
                    // The pick is stored first and comes back to the same surface through
                    // setSegment(), so the surface that made the call is kept and not replaced.
                    facetsSegment_ = segment;
                    refreshSurface();
                },
                surfaceInset(), this);
        }
    } else if (s == RootDetailsSurface::compare) {
        const std::optional<RootDefinitionModel> shown = shownDefinition(*controller_, pickedSource_);
        const std::optional<QString> shownSlug = shown ? std::optional<QString>(shown->source.slug) : std::nullopt;
        if (RootCompareSurface* current = compareSurface()) {
            current->setSources(compareSource_, shownSlug);
            current->setBottomInset(surfaceInset());
            keep = current;
        } else {
            keep = new RootCompareSurface(
                controller_.get(), compareSource_,
                [this](QString slug) {
                    compareSource_ = slug;
                    refreshSurface();
                },
                close, shownSlug, surfaceInset(), this);
        }
    }
    if (surfaceView_ && surfaceView_ != keep) {
        QWidget* old = surfaceView_;
        // A surface that goes with the focus leaves it to the page's own node, never to
        // whichever control comes next (Space would press it).
        QWidget* focused = QApplication::focusWidget();
        // This has to come before hide(), because Qt moves the focus on by itself when the focused
        // widget is hidden.
        if (shortcuts_ && focused && old->isAncestorOf(focused)) shortcuts_->setFocus(Qt::OtherFocusReason);
        old->hide();
        // Deleted later, not at once, because this can run inside the old surface's own close
        // callback.
        old->deleteLater();
    }
    // coverPanes() reads surfaceView_, so it is assigned before that call.
    surfaceView_ = keep;
    coverPanes();
    refreshCapsule();
}

void SearchDetailsScreen::coverPanes() {
    const bool two = layout_.isTwoPane();
    // A surface without a view covers nothing: facets asked for while there is no root leave the
    // panes visible.
    const std::optional<RootDetailsSurface> s = two && surfaceView_ ? surface_ : std::nullopt;
    const bool meaning = coversMeaning(s);
    const bool ayahs = s == RootDetailsSurface::compare;
    mainScroll_->setVisible(!meaning);
    // In a single pane the visibility of the verse region's parts is left untouched here.
    if (two) {
        toolbar_->setVisible(!ayahs);
        ayahScroll_->setVisible(!ayahs);
        index_->setVisible(!ayahs && layout_.indexWidth > 0);
    }
    if (!surfaceView_) return;
    QRect slot = mainScroll_->geometry();
    if (ayahs) {
        // Hidden widgets keep their geometry, so the slot can be read after the panes were hidden
        // above. A toolbar of 600 x 48 over a scroller of 600 x 700 gives a slot of 600 x 748.
        slot = toolbar_->geometry().united(ayahScroll_->geometry());
        if (layout_.indexWidth > 0) slot = slot.united(index_->geometry());
    }
    surfaceView_->setGeometry(slot);
    surfaceView_->show();
    surfaceView_->stackUnder(quiet_);
}

// Takes the values of DetailsShortcuts::zoomStepOf(), where 0 means reset and not "no change".
void SearchDetailsScreen::zoomDefinition(int step) {
    if (step >= 1) controller_->increaseDefinitionFontSize();
    else if (step < 0) controller_->decreaseDefinitionFontSize();
    else controller_->resetDefinitionFontSize();
}

void SearchDetailsScreen::scrollActivePane(DetailsScroll request) {
    QScrollArea* scroller = activePane_ == 1 ? ayahScroll_ : mainScroll_;
    if (!scroller->widget() || !scroller->isVisible()) return;
    QScrollBar* bar = scroller->verticalScrollBar();
    // A held key keeps going from where the running scroll is heading.
    const double from = paneScroll_->isRunning() && paneScrollTarget_ ? *paneScrollTarget_ : bar->value();
    // With a viewport 800 high a page is 720, so 80 of the old view stays in sight. From 100 the
    // target is 820, and a second press during that run aims at 1540.
    const double page = kPageFraction * scroller->viewport()->height();
    double to = from;
    switch (request) {
    case DetailsScroll::pageUp: to = from - page; break;
    case DetailsScroll::pageDown: to = from + page; break;
    case DetailsScroll::top: to = bar->minimum(); break;
    case DetailsScroll::bottom: to = bar->maximum(); break;
    }
    // Clamped before it is stored as the target, so a key held at the end builds up no overshoot
    // that the opposite key would first have to undo.
    to = std::clamp(to, double(bar->minimum()), double(bar->maximum()));
    // The running scroll is stopped only after its target was read into from above; earlier,
    // isRunning() would already be false and the steps would not add up.
    paneScroll_->stop();
    if (AppTheme::instance().reduceMotion.peek()) {
        paneScrollTarget_.reset();
        bar->setValue(int(std::lround(to)));
        return;
    }
    paneScrollTarget_ = to;
    QPointer<QScrollBar> target(bar);
    paneScroll_->run(platform::Tween{double(bar->value()), to, kPageScrollMs, platform::Curves::easeOutCubic},
                     [target](double v) {
                         if (target) target->setValue(int(std::lround(v)));
                     });
}

// Pane 0 is the meaning, pane 1 the verse region, and a surface counts as the pane it covers. A
// press elsewhere, as in the list column, changes nothing. carryPlaceAcross() later uses the value
// to pick the tab.
void SearchDetailsScreen::followActivePane(QWidget* target) {
    if (!target || !layout_.isTwoPane()) return;
    const auto inside = [target](const QWidget* pane) { return pane && (pane == target || pane->isAncestorOf(target)); };
    if (inside(mainScroll_) || (coversMeaning(surface_) && inside(surfaceView_))) activePane_ = 0;
    else if (inside(ayahScroll_) || inside(toolbar_) || inside(index_) ||
             (surface_ == RootDetailsSurface::compare && inside(surfaceView_)))
        activePane_ = 1;
}

// Builds the whole set anew, and an action left empty makes the keyboard layer pass its key on.
// The conditions are read at this moment, so a change of layout, list context or list column takes
// effect only with another call.
void SearchDetailsScreen::refreshShortcuts() {
    if (!shortcuts_) return;
    DetailsShortcuts::Actions a;
    a.zoom = [this](int step) { zoomDefinition(step); };
    if (layout_.isTwoPane()) a.pageScroll = [this](DetailsScroll r) { scrollActivePane(r); };
    if (layout_.roomy) a.surahStep = [this](int delta) { stepSurahFocus(delta); };
    if (controller_->listContext.peek().isNotEmpty()) a.listStep = [this](int delta) { stepList(delta); };
    // isHidden() does not depend on the ancestors being shown, so the list column is found even
    // before the page itself is on screen.
    if (listColumn_ && !listColumn_->isHidden() && layout_.isTwoPane() && layout_.listWidth > 0) a.listFocus = listColumn_->focusWidget();
    a.escape = [this] { return escapeSurface(); };
    a.onPointerDown = [this](QWidget* w) { followActivePane(w); };
    shortcuts_->setActions(std::move(a));
}

// Tried on every show, because the page may not stand in a route before that; once popGuardRoute_
// is set, further calls do nothing.
void SearchDetailsScreen::installPopGuard() {
    if (!standalone_ || popGuardRoute_) return;
    auto* nav = platform::Nav::tryInstance();
    if (!nav) return;
    const platform::Route route = nav->routeOf(this);
    if (!route.isValid()) return;
    popGuardRoute_ = route.id;
    popGuardNav_ = nav;
    // The page leaves only while no surface is open; a blocked back step closes the surface.
    QPointer<SearchDetailsScreen> self(this);
    nav->setPopGuard(route.id, [self] {
        if (!self || !self->surface_) return true;
        self->closeStudySurface();
        return false;
    });
}

void SearchDetailsScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    installPopGuard();
}

void SearchDetailsScreen::hideEvent(QHideEvent* e) { QWidget::hideEvent(e); }

}  // namespace app
