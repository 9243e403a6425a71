// The root page's tabs placement and the carrying of the reader's place: per-tab offsets, the
// sticky copy of the tabs, the places kept when the window crosses 840, and jumps that never
// touch a scroller that is not ready.
#include "app/presentation/roots/screens/search_details.screen.h"

#include "app/presentation/roots/screens/search_details/tabs_row.widget.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace app {

namespace {
constexpr double kTabsTop = 20;  // the space above the tabs row inside the measured box
}  // namespace

std::optional<double> SearchDetailsScreen::stickLine() const {
    if (!tabsOffset_) return std::nullopt;
    return *tabsOffset_ + kTabsTop - chrome_.topGap;
}

void SearchDetailsScreen::scheduleTabsMeasure() {
    if (tabsMeasureQueued_) return;
    tabsMeasureQueued_ = true;
    QTimer::singleShot(0, this, [this] { measureTabs(); });
}

void SearchDetailsScreen::measureTabs() {
    tabsMeasureQueued_ = false;
    if (layout_.isTwoPane() || !layout_.roomy || !tabsBox_->isVisible()) return;
    // The box's top in the scroll content is the offset at which it meets the viewport's top.
    const double top = tabsBox_->y();
    tabsOffset_ = top;
    tabsBottom_ = top + tabsBox_->height();
    updateTabsStuck();
}

void SearchDetailsScreen::updateTabsStuck() {
    const std::optional<double> line = stickLine();
    const bool stuck = !layout_.isTwoPane() && layout_.roomy && line && offsetOf(mainScroll_) > *line;
    if (stuck == tabsStuck_) return;
    tabsStuck_ = stuck;
    sticky_->setVisible(stuck);
    if (stuck) sticky_->raise();
    // Only the visible copy can be reached by focus and assistive technology.
    tabs_->setFocusPolicy(stuck ? Qt::NoFocus : Qt::StrongFocus);
    for (int i = 0; i < 2; ++i) tabs_->tab(i)->setFocusPolicy(stuck ? Qt::NoFocus : Qt::StrongFocus);
    // Out of the accessibility tree while covered: hidden, its room kept in the column.
    tabs_->setVisible(!stuck);
}

void SearchDetailsScreen::changeTab(int index, bool stuck, double landAt) {
    tabOffsets_.insert(tab_, offsetOf(mainScroll_));
    if (index == tab_) return;
    tab_ = index;
    tabs_->setSelected(index);
    stickyRow_->setSelected(index);
    updateTabVisibility();
    if (!stuck) return;
    const double to = tabOffsets_.value(index, landAt);
    QTimer::singleShot(0, this, [this, to] { jumpTo(mainScroll_, to); });
}

double SearchDetailsScreen::paneOffsetOf(int pane) const {
    // A covered pane's place is the one it had when the surface opened.
    const bool covered = surface_ && ((pane == 1) == (*surface_ == RootDetailsSurface::compare));
    if (covered) return surfaceReturnOffset_.value_or(0);
    return offsetOf(pane == 1 ? ayahScroll_ : mainScroll_);
}

void SearchDetailsScreen::carryPlaceAcross(const RootDetailsLayout& layout) {
    if (lastMode_ == layout.mode) return;
    const std::optional<RootDetailsMode> before = lastMode_;
    lastMode_ = layout.mode;
    if (!before) return;
    const double meaningPlace = paneOffsetOf(0);
    if (*before == RootDetailsMode::twoPane) {
        const int tab = activePane_;
        tabOffsets_.insert(0, meaningPlace);
        tabOffsets_.insert(1, paneOffsetOf(1) + tabsBottom_);
        if (tab != tab_) {
            tab_ = tab;
            tabs_->setSelected(tab);
            stickyRow_->setSelected(tab);
        }
        restorePlace(tabOffsets_.value(tab_, 0), std::nullopt);
    } else {
        tabOffsets_.insert(tab_, meaningPlace);
        const double ayahs = tabOffsets_.contains(1) ? std::max(0.0, tabOffsets_.value(1) - tabsBottom_) : 0;
        activePane_ = tab_;
        restorePlace(tabOffsets_.value(0, 0), ayahs);
    }
}

void SearchDetailsScreen::restorePlace(double offset, std::optional<double> ayahs) {
    // After the new layout has been laid out and the scroll ranges are known.
    QTimer::singleShot(0, this, [this, offset, ayahs] {
        jumpTo(mainScroll_, offset);
        if (ayahs) jumpTo(ayahScroll_, *ayahs);
    });
}

double SearchDetailsScreen::offsetOf(const QScrollArea* scroller) {
    return scroller && scroller->widget() ? scroller->verticalScrollBar()->value() : 0;
}

void SearchDetailsScreen::jumpTo(QScrollArea* scroller, double offset) {
    // A scroller that is not shown or has no content yet has no known range.
    if (!scroller || !scroller->widget() || !scroller->isVisible()) return;
    QScrollBar* bar = scroller->verticalScrollBar();
    jumping_ = true;
    bar->setValue(std::clamp(int(std::lround(offset)), bar->minimum(), bar->maximum()));
    jumping_ = false;
}

}  // namespace app
