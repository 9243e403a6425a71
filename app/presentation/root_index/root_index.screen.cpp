/*
 * Arranges the search field, the lens deck and the body of the root index in one, two or three
 * columns, in the roots tab or on its own page. The width picks an arrangement; a change of
 * arrangement rebuilds the frame, where a self-rebuilding box calls buildBody() again when a
 * controller value it read changes. A panel change goes through switchMiddle() before the new
 * panel is built and placeMiddle() after, so that a picture of the old one can fade over the new.
 * Search and drill state live in the controller and survive these rebuilds.
 */
#include "app/presentation/root_index/root_index.screen.h"

#include "app/data/services/learning.service.h"
#include "app/infrastructure/layout/shell_insets.h"
#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/simple_app_bar.widget.h"
#include "app/presentation/root_index/controllers/root_index.controller.h"
#include "app/presentation/root_index/widgets/global_search_results.h"
#include "app/presentation/root_index/widgets/index_deck.h"
#include "app/presentation/root_index/widgets/index_desk_pane.h"
#include "app/presentation/root_index/widgets/index_groups_list.h"
#include "app/presentation/root_index/widgets/index_lens.h"
#include "app/presentation/root_index/widgets/index_motion.h"
#include "app/presentation/root_index/widgets/index_rows.widget.h"
#include "app/presentation/root_index/widgets/index.style.h"
#include "app/presentation/root_index/widgets/index_table_column.h"
#include "app/presentation/root_index/widgets/index_toolbar.h"
#include "app/presentation/roots/roots.open.h"
#include "platform/async/frame.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/widgets/rebuild_box.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace app {

namespace {
// The composition
constexpr int kToolbarHeight = 56, kOverlayGap = 4;
constexpr int kSearchSideRoom = 16;
constexpr double kSearchMaxWidth = 600;
// Collapsing the deck on scroll
constexpr double kTopZone = 30, kStep = 5, kEndZone = 60;
// The collapsing deck card
constexpr qint64 kDeckShowMs = 340, kDeckHideMs = 260;
constexpr double kDeckLift = 16;
// Switching the middle region: the table's cross-fade, and the drill view's with its slide
constexpr qint64 kTableFadeMs = 120, kDrillFadeMs = 240;
constexpr double kDrillSlide = 0.06;

const QString kSearchHint = QStringLiteral("ابحث عن جذر في كل الفهارس");
const QString kToolbarHint = QStringLiteral("ابحث عن جذر في كل الفهارس (Ctrl+F)");

// The full deck card under the search field, sliding away while a list below is scrolled down:
// clipped to v of its height from the top, faded to v and lifted by (1 - v) × 16.
class CollapsingDeck : public QWidget {
public:
    // Starts at the resting position for the current deck state, without a tween; later changes go
    // through follow().
    CollapsingDeck(std::shared_ptr<RootIndexController> controller, QWidget* parent)
        : QWidget(parent), controller_(std::move(controller)) {
        setObjectName(QStringLiteral("collapsing_deck"));
        card_ = new WidthLimiter(new IndexDeckCard(controller_, false), kSearchMaxWidth, this);
        fade_ = new QGraphicsOpacityEffect(card_);
        card_->setGraphicsEffect(fade_);
        raw_ = controller_->deckCollapsed.peek() ? 0 : 1;
        apply();
        platform::ever(controller_->deckCollapsed, this, [this] { follow(); });
    }
    // raw_ moves linearly and the easing is applied here, with one curve for opening and another
    // for closing.
    double value() const { return forward_ ? platform::Curves::easeOutCubic.transform(raw_) : platform::Curves::easeInCubic.transform(raw_); }
    bool isAnimating() const { return runner_.isRunning(); }

protected:
    // The card's geometry depends on the width, so it is laid out again on a resize; the fixed
    // height set there depends on the progress alone.
    void resizeEvent(QResizeEvent*) override { apply(); }

private:
    void follow() {
        const double target = controller_->deckCollapsed.peek() ? 0 : 1;
        forward_ = target > raw_;
        // The time shrinks with the distance left: from raw_ = 0.5, opening takes 340 × 0.5 = 170
        // ms and closing 260 × 0.5 = 130 ms. A distance of 0 is raised to 1 ms below.
        const qint64 ms = qint64((forward_ ? kDeckShowMs : kDeckHideMs) * std::abs(target - raw_));
        indexTween(runner_, raw_, target, std::max<qint64>(ms, 1), platform::Curves::linear, [this] { apply(); });
    }
    void apply() {
        const double v = std::clamp(value(), 0.0, 1.0);
        setFixedHeight(int(std::lround(v * IndexDeckCard::kFullHeight)));
        // Once hidden, the widget gives up its place in the column and the body below takes the
        // room.
        setVisible(v > 0);
        // The card keeps its full height and this widget cuts off what goes beyond v of it. At v =
        // 0.5 the card's top sits at -8. The width is held at 0 when the widget is narrower than
        // its two side margins of 16.
        card_->setGeometry(kSearchSideRoom, -int(std::lround((1 - v) * kDeckLift)), std::max(0, width() - 2 * kSearchSideRoom), IndexDeckCard::kFullHeight);
        fade_->setOpacity(v);
    }
    std::shared_ptr<RootIndexController> controller_;
    WidthLimiter* card_;
    QGraphicsOpacityEffect* fade_;
    double raw_ = 1;
    bool forward_ = true;
    platform::TweenRunner runner_{this};
};

QWidget* progressIndicator() {
    auto* box = new QWidget;
    auto* l = new QVBoxLayout(box);
    l->addStretch(1);
    auto* bar = new QProgressBar(box);
    bar->setObjectName(QStringLiteral("index_loading"));
    // Equal bounds of 0 put a Qt progress bar in its busy state, as no share of the work is known
    // here.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(160, 4);
    l->addWidget(bar, 0, Qt::AlignCenter);
    l->addStretch(1);
    return box;
}
}  // namespace

// The controller must be registered by now; hostRootIndexIn() and RootIndexPage check that before
// they make a screen. The shortcuts start without a search field and get theirs in rebuildFrame().
RootIndexScreen::RootIndexScreen(bool standalone, QWidget* parent) : QWidget(parent), standalone_(standalone) {
    setObjectName(QStringLiteral("root_index_screen"));
    setLayoutDirection(Qt::RightToLeft);
    controller_ = platform::Registry::instance().findShared<RootIndexController>();
    shortcuts_ = new IndexShortcuts(controller_, nullptr, nullptr, this);
    // Panels inside look this scope up to register themselves in columns_, which buildBody() later
    // asks for the column that holds the keyboard.
    IndexCursorScope::install(shortcuts_, &columns_);
    auto* l = cardColumn(this, {});
    // The arrangement follows the width it is given; no column may hold the screen wider.
    l->setSizeConstraint(QLayout::SetNoConstraint);
    shortcuts_->layout()->setSizeConstraint(QLayout::SetNoConstraint);
    l->addWidget(shortcuts_);
    overlay_ = new IndexDeckOverlay(controller_, standalone_, this);
    overlay_->hide();
    veil_ = new IndexSwitchVeil(this);
    onThemeChanged(this);
    // rebuildFrame() reads layout_, so it is resolved first, from 1280 when there is no width yet.
    // If the real width calls for another arrangement, resizeEvent() builds the frame again.
    layout_ = IndexLayout::resolve(width() > 0 ? width() : 1280);
    rebuildFrame();
    // In the roots tab, Back closes the deck, then an open group, before it leaves the index.
    if (!standalone_) {
        // The step is stored outside the screen, so it holds the controller weakly and does not
        // prolong its life. It returns true when it closed something, and false when there was
        // nothing for it to close.
        std::weak_ptr<RootIndexController> weak = controller_;
        setRootsIndexBackStep([weak] {
            auto c = weak.lock();
            if (!c) return false;
            if (c->deckOpen.peek()) {
                c->deckOpen = false;
                return true;
            }
            // reportBackRule() keeps this flag: with the groups and the table side by side and no
            // search running, the open group is not a level to go back from.
            if (c->backClosesDrillGroup && c->openDrillGroupKey.peek()) {
                c->openDrillGroupKey = std::nullopt;
                return true;
            }
            return false;
        });
    }
}

RootIndexScreen::~RootIndexScreen() {
    // A standalone screen installed no step, so its end must leave the tab's step in place.
    if (!standalone_) setRootsIndexBackStep(std::function<bool()>());
}

// The room above the search field or toolbar. In the tab without shell insets it is 48 + 16 = 64.
int RootIndexScreen::topGap() const {
    if (standalone_) return kStandaloneGap;
    const auto shell = ShellInsets::maybeOf(this);
    return int(shell ? shell->top : 48) + kTabGapExtra;
}

bool RootIndexScreen::globalInStart() const {
    const bool active = !controller_->searchQuery.peek().isEmpty() && !controller_->alphabetOnly.peek();
    return active && layout_.arrangement != IndexArrangement::single;
}

// No value means that the deck stays as it is, which also covers positions outside the range, as
// in an overscroll. With m = 1000: p = 200, d = 12 hides the deck; p = 200, d = -12 shows it; p =
// 970, d = -12 changes nothing.
std::optional<bool> RootIndexScreen::collapseFor(double p, double m, double d) {
    if (p < 0 || p > m) return std::nullopt;
    // Tested before the direction, so near the top the deck shows even on a downward step.
    if (p <= kTopZone) return false;
    if (d > kStep) return true;
    // Hiding the deck makes the body taller, which can itself pull a list near its end back; an
    // upward step in the last 60 therefore does not bring the deck out.
    if (d < -kStep && p < m - kEndZone) return false;
    return std::nullopt;
}

void RootIndexScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const IndexLayout next = IndexLayout::resolve(width());
    const bool arrangementChanged = next.arrangement != layout_.arrangement;
    const bool widthsChanged = !(next == layout_);
    // Both comparisons above need the old layout, and rebuildFrame() below needs the new one, so
    // the assignment sits between them.
    layout_ = next;
    // A single column stretches by itself, while the side-by-side columns have fixed widths taken
    // from layout_ and must be rebuilt when these change.
    if (arrangementChanged || (widthsChanged && layout_.arrangement != IndexArrangement::single)) rebuildFrame();
    overlay_->setGeometry(rect());
    // The second value is the offset just below the toolbar: on a standalone page without view
    // padding, 8 + 56 + 4 = 68.
    overlay_->setLayoutValues(layout_, int(WindowInsets::viewPadding().peek().top()) + topGap() + kToolbarHeight + kOverlayGap);
    overlay_->raise();
}

void RootIndexScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), AppTheme::of(this).scaffoldBackground);
}

void RootIndexScreen::rebuildFrame() {
    // Asked before the old field goes with its frame, so that typing can go on in the new field at
    // the end.
    const bool hadFocus = search_ && search_->field()->hasFocus();
    if (frame_) {
        shortcuts_->layout()->removeWidget(frame_);
        frame_->hide();
        // The old frame leaves the layout at once but is destroyed later from the event loop,
        // since a call from one of its own widgets may have led here.
        frame_->deleteLater();
    }
    frame_ = new QWidget;
    // With its width hint ignored, wide content in the frame cannot hold the screen wider than the
    // width it is given.
    frame_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A new arrangement starts its middle region afresh: nothing to cross-fade from.
    middle_ = nullptr;
    middleKey_.clear();
    // Each arrangement has its own field; the text lives in the controller.
    search_ = indexSearchField(controller_, layout_.arrangement == IndexArrangement::single ? kSearchHint : kToolbarHint);
    // The shortcuts still point at the previous field, which is going away with the old frame.
    shortcuts_->setSearchField(search_->field());
    auto* col = cardColumn(frame_, {}, 0);
    col->addSpacing(topGap());
    const bool single = layout_.arrangement == IndexArrangement::single;
    if (single) {
        auto* searchRow = new QWidget(frame_);
        auto* sr = cardRow(searchRow, QMargins(kSearchSideRoom, 0, kSearchSideRoom, 8));
        sr->addWidget(new WidthLimiter(search_, kSearchMaxWidth));
        // The extra 8 matches the bottom margin of the row.
        searchRow->setFixedHeight(search_->height() + 8);
        col->addWidget(searchRow);
        // The deck card, hidden while a list below has been scrolled down.
        col->addWidget(new CollapsingDeck(controller_, frame_));
        // backToResultsChip() only peeks at these three values, which does not subscribe; without
        // the reads here the chip would not follow the search.
        col->addWidget(new platform::RebuildBox([this] {
            controller_->searchQuery.get();
            controller_->searchScope.get();
            controller_->alphabetOnly.get();
            return backToResultsChip(controller_);
        }, frame_));
    } else {
        col->addWidget(new IndexToolbar(controller_, layout_, search_, frame_));
    }
    auto* body = new platform::RebuildBox([this] { return buildBody(); }, frame_);
    body->setObjectName(QStringLiteral("index_body"));
    // The second half of a panel change: switchMiddle() has pictured the old panel during the
    // build, and by now middle_ is the new one. Clearing the flag keeps later rebuilds of the same
    // panel from fading again.
    connect(body, &platform::RebuildBox::rebuilt, this, [this] {
        if (!veilPending_) return;
        veilPending_ = false;
        veil_->play(middle_, IndexSwitchVeil::Motion{qint64(veilMs_), veilOut_, veilIn_});
        overlay_->raise();
    });
    if (single) {
        // A rebuilt body brings new lists, which have to be connected too; the direct call below
        // covers lists that already exist.
        connect(body, &platform::RebuildBox::rebuilt, this, [this, body] { followScrolling(body); });
        followScrolling(body);
    }
    col->addWidget(body, 1);
    auto* l = static_cast<QVBoxLayout*>(shortcuts_->layout());
    l->addWidget(frame_);
    shortcuts_->setDesk(layout_.arrangement == IndexArrangement::desk);
    if (hadFocus) search_->field()->setFocus(Qt::OtherFocusReason);
    overlay_->raise();
}

// The property marks a list as connected, so that calling this again for the same body does not
// connect it twice.
void RootIndexScreen::followScrolling(QWidget* body) {
    for (IndexRows* rows : body->findChildren<IndexRows*>()) {
        if (rows->property("followedByScreen").toBool()) continue;
        rows->setProperty("followedByScreen", true);
        connect(rows, &IndexRows::scrolled, this, [this](int p, int m, int d) {
            if (const auto collapse = collapseFor(p, m, d)) controller_->deckCollapsed = *collapse;
        });
    }
}

// Picks the body in order of precedence: global results when there is a single column, then the
// view of the sort mode, with a loading or error view until its data is there. Values are read
// into locals up front, so the box is subscribed to them whichever branch returns.
QWidget* RootIndexScreen::buildBody() {
    // What the body shows follows these values; reading them subscribes the box.
    const bool active = !controller_->searchQuery.get().isEmpty() && !controller_->alphabetOnly.get();
    const SearchScope scope = controller_->searchScope.get();
    const SortMode mode = controller_->sortMode.get();
    const bool loading = controller_->topicIndexDataLoading.get();
    const bool failed = controller_->topicIndexDataFailed.get();
    const bool loaded = controller_->topicIndexDataLoaded.get();
    const bool hasData = controller_->topicIndexData.get().has_value();
    const bool groupsLoaded = controller_->userGroupsLoaded.get();
    const bool single = layout_.arrangement == IndexArrangement::single;
    // Remembered before the rebuild replaces the panels, so that the keyboard stays in its column.
    std::optional<IndexCursorColumn> focused;
    for (IndexCursorColumn c : {IndexCursorColumn::start, IndexCursorColumn::middle, IndexCursorColumn::end}) {
        QWidget* n = columns_.nodeAt(c);
        if (n && n->hasFocus()) focused = c;
    }
    if (focused) {
        QPointer<RootIndexScreen> self(this);
        const IndexCursorColumn column = *focused;
        // The new panels are not in place yet, and the global results register their column only
        // at the end of the turn, so the focus is set a frame later, on whatever then stands in
        // that column.
        platform::afterNextFrame(this, [self, column] {
            if (!self) return;
            if (QWidget* n = self->columns_.nodeAt(column)) n->setFocus(Qt::OtherFocusReason);
        });
    }
    // Comes down to single || active: Back closes an open group in one column, and in wider
    // arrangements only while a search runs.
    reportBackRule(single || (active && !single));
    if (active && single && scope == SearchScope::global) {
        // The empty key drops a waiting veil, and the panel that follows the results appears
        // without a fade.
        switchMiddle(QString(), false);
        return new GlobalSearchResultsView(controller_, standalone_, layout_, IndexCursorColumn::middle);
    }
    if (mode == SortMode::topic) {
        if (loading) return progressIndicator();
        // A failed load shows the error only when there is no data to fall back on.
        if (failed && !hasData) return topicIndexLoadError([c = controller_] { c->retryTopicIndexData(); });
        if (!loaded || !hasData) return progressIndicator();
        return buildDrill();
    }
    if (mode == SortMode::userGroup) return groupsLoaded ? buildDrill() : progressIndicator();
    return new QWidget;
}

QWidget* RootIndexScreen::buildDrill() {
    // The drill state follows the lens, the search, the open group and type, the order and levels.
    controller_->openDrillGroupKey.get();
    controller_->openDrillTypeId.get();
    controller_->sectionOrderReversed.get();
    controller_->topicSections.get();
    controller_->filteredTopicSections.get();
    controller_->userGroups.get();
    controller_->filteredUserGroups.get();
    controller_->pinnedRoot.get();
    controller_->sortColumn.get();
    controller_->sortDirection.get();
    if (auto* learning = platform::Registry::instance().tryFind<LearningService>()) learning->progress.get();
    // The values above are read for the subscription alone; what is shown comes from this one
    // resolution, so the panels below agree with each other.
    const DrillResolution drill = controller_->resolveDrill();
    const bool inStart = globalInStart();
    if (!drill.type && !inStart) {
        switchMiddle(QString(), false);
        return indexNoGroupsView(controller_, drill.searching);
    }
    // globalInStart() is false for a single column, so the check above has already ruled out a
    // missing drill.type here.
    if (layout_.arrangement == IndexArrangement::single) {
        switchMiddle(drill.openGroup ? QStringLiteral("table_") + drill.openGroup->key
                                     : QStringLiteral("groups_") + QString::number(drill.type->id),
                     true);
        QWidget* view = drillView(drill);
        placeMiddle(view);
        return view;
    }
    auto* row = new QWidget;
    auto* h = cardRow(row, {}, 0);
    QWidget* start = nullptr;
    if (inStart) start = new GlobalSearchResultsView(controller_, standalone_, layout_, IndexCursorColumn::start);
    else if (drill.type) start = new IndexGroupsColumn(controller_, drill, layout_, standalone_);
    else start = new QWidget;
    start->setFixedWidth(int(layout_.groupsWidth));
    start->setProperty("regionKey", QStringLiteral("index_groups_region"));
    h->addWidget(start);
    h->addWidget(indexDivider());
    QWidget* middle = nullptr;
    // A different group fades the table, for instance from "table_none" to "table_" and its key.
    // Moves into or out of "filtered" or the empty key do not fade.
    if (inStart) switchMiddle(QStringLiteral("filtered"), false);
    else if (drill.type) switchMiddle(drill.openGroup ? QStringLiteral("table_") + drill.openGroup->key : QStringLiteral("table_none"), false);
    else switchMiddle(QString(), false);
    // The results have taken the place of the groups column, so the middle region shows the groups
    // or the open table, one level at a time, under the chip that lifts the pin.
    if (inStart) {
        middle = new QWidget;
        middle->setObjectName(QStringLiteral("index_filtered_drill_region"));
        auto* mc = cardColumn(middle, {});
        mc->addWidget(showAllMatchesChip(controller_));
        mc->addWidget(drill.type ? drillView(drill) : indexNoGroupsView(controller_, drill.searching), 1);
    } else if (!drill.type) {
        middle = new QWidget;
    } else if (!drill.openGroup) {
        middle = new IndexTablePlaceholder(controller_, *drill.type, currentLensColor(*controller_));
    } else {
        middle = new IndexTableColumn(controller_, *drill.openGroup, drill.siblings, drill.searching, standalone_, layout_, false);
    }
    middle->setProperty("regionKey", QStringLiteral("index_middle_region"));
    placeMiddle(middle);
    // With a desk the table has a fixed width and the desk takes the rest; without one the table
    // takes the rest itself.
    if (layout_.arrangement == IndexArrangement::desk) {
        middle->setFixedWidth(int(layout_.tableWidth));
        h->addWidget(middle);
        h->addWidget(indexDivider());
        auto* desk = new IndexDeskPane(controller_, drill.openGroup, layout_, standalone_);
        desk->setProperty("regionKey", QStringLiteral("index_desk_region"));
        h->addWidget(desk, 1);
    } else {
        h->addWidget(middle, 1);
    }
    return row;
}

QWidget* RootIndexScreen::drillView(const DrillResolution& drill) {
    // One level at a time: the groups of the chosen type, or the open group's table.
    if (drill.openGroup)
        return new IndexTableColumn(controller_, *drill.openGroup, drill.siblings, drill.searching, standalone_, layout_, true);
    auto* column = new IndexGroupsColumn(controller_, drill, layout_, standalone_, true);
    column->setObjectName(QStringLiteral("index_drill_groups"));
    return column;
}

// Records the new key and, when a known panel gives way to another, prepares the veil. It must run
// before placeMiddle(), while middle_ is still the old panel.
void RootIndexScreen::switchMiddle(const QString& key, bool drillView) {
    // Called while the old body still stands: its middle region is pictured before it goes.
    const bool changed = key != middleKey_;
    const QString was = middleKey_;
    middleKey_ = key;
    if (!changed || key.isEmpty() || was.isEmpty() || !middle_ || was == QStringLiteral("filtered") || key == QStringLiteral("filtered")) {
        // An unchanged key leaves a waiting veil alone, so a second build before the signal does
        // not lose the fade.
        if (changed) veilPending_ = false;
        return;
    }
    veil_->capture(middle_);
    veilPending_ = true;
    if (drillView) {
        // The open group's table enters from the left, everything else from the right; the old
        // panel leaves toward its own side.
        const auto& open = controller_->openDrillGroupKey.peek();
        // Opening group "a" from "groups_7" gives veilIn_ = -0.06 for "table_a" and veilOut_ =
        // 0.06 for the groups.
        const auto sideOf = [&open](const QString& k) {
            return open && k == QStringLiteral("table_") + *open ? -kDrillSlide : kDrillSlide;
        };
        veilMs_ = kDrillFadeMs;
        veilIn_ = sideOf(key);
        veilOut_ = sideOf(was);
    } else {
        veilMs_ = kTableFadeMs;
        veilIn_ = veilOut_ = 0;
    }
}

// Held through a QPointer, so a panel destroyed in the meantime reads as null and is not pictured.
void RootIndexScreen::placeMiddle(QWidget* middle) { middle_ = middle; }

// Called in the middle of a build, so the controller is written a frame later. The rule serves the
// tab's Back step, hence a standalone screen leaves it alone.
void RootIndexScreen::reportBackRule(bool value) {
    if (standalone_ || controller_->backClosesDrillGroup == value) return;
    QPointer<RootIndexScreen> self(this);
    platform::afterNextFrame(this, [self, value] {
        if (self) self->controller_->backClosesDrillGroup = value;
    });
}

void registerRootIndexPorts() {
    // A host that is already set is kept, so a repeated call changes nothing.
    if (!rootsTabIndexHost()) rootsTabIndexHost() = [](QWidget* slot) { hostRootIndexIn(slot); };
}

// Returns the screen already in the slot, or makes one. Without a registered controller it returns
// null and leaves the slot empty, so a later call can still fill it.
RootIndexScreen* hostRootIndexIn(QWidget* slot) {
    if (!slot) return nullptr;
    if (auto* existing = slot->findChild<RootIndexScreen*>(QString(), Qt::FindDirectChildrenOnly)) return existing;
    if (!platform::Registry::instance().isRegistered<RootIndexController>()) return nullptr;
    auto* l = slot->layout() ? slot->layout() : new QVBoxLayout(slot);
    l->setContentsMargins(0, 0, 0, 0);
    auto* screen = new RootIndexScreen(false, slot);
    l->addWidget(screen);
    screen->show();
    return screen;
}

// ---------------------------------------------------------------------------------------------

RootIndexPage::RootIndexPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("screen:/root-index-page"));
    setLayoutDirection(Qt::RightToLeft);
    auto* l = cardColumn(this, {}, 0);
    // RootIndexScreen cannot do without the controller; in this case the page stays empty and
    // screen() returns null.
    if (!platform::Registry::instance().isRegistered<RootIndexController>()) return;
    l->addWidget(new SimpleAppBar(QString(), [this] { back(); }, this));
    screen_ = new RootIndexScreen(true, this);
    l->addWidget(screen_, 1);
}

void RootIndexPage::back() {
    auto* controller = platform::Registry::instance().tryFind<RootIndexController>();
    if (controller && controller->deckOpen.peek()) {
        controller->deckOpen = false;
        return;
    }
    if (auto* nav = platform::Nav::tryInstance()) nav->pop();
}

}  // namespace app
