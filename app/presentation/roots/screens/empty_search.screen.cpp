/*
 * Builds the roots home as one scrolled page and swaps in a fresh page when its inputs change. The
 * constructor connects those inputs to a deferred rebuild(), which asks isReady() whether to build
 * the content or the skeleton and hands the result to crossFade(). The tree widget is shared
 * state: buildContent() moves it out of the old page into the new one, so it has to run before
 * crossFade() deletes the old page. Signed-in users get a membership card and a progress card,
 * side by side or in HomeBoardCarousel, and other users get a guest card.
 */
#include "app/presentation/membership/membership.open.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/presentation/roots/screens/empty_search.screen.h"

#include "app/data/models/learning_days.model.h"
#include "app/data/services/achievements.service.h"
#include "app/data/services/auth.service.h"
#include "app/data/services/learning.service.h"
#include "app/data/services/learning_path.service.h"
#include "app/infrastructure/layout/shell_insets.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/roots/controllers/roots.controller.h"
#include "app/presentation/roots/screens/roots_tree.screen.h"
#include "app/presentation/roots/widgets/home/daily_harvest.sheet.h"
#include "app/presentation/roots/widgets/home/home_cards.widget.h"
#include "app/presentation/roots/widgets/home/home_shortcuts.widget.h"
#include "app/presentation/roots/widgets/home/roots_home_logic.h"
#include "app/presentation/main/shell.open.h"
#include "app/presentation/roots/widgets/tree/roots_tree.widget.h"
#include "platform/async/detach.h"
#include "platform/registry/registry.h"
#include "platform/registry/rx.h"
#include "platform/time/clock.h"
#include "platform/views/page_view.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

namespace {

// The background, light then dark, at stops 0, 0.42 and 1.
constexpr QRgb kLight[3] = {0xFFEAF3FF, 0xFFF2F9F4, 0xFFF6F9F7};
constexpr QRgb kDark[3] = {0xFF1B2430, 0xFF1F2724, 0xFF212322};
// Shared by HomeHost and EmptySearchScreen::paintEvent(), which paint the same gradient and would
// show a seam if their stops differed.
constexpr double kMidStop = 0.42;
// The scroll insets when the page is not inside the shell.
constexpr int kTopOutside = 48, kTopExtra = 40 + 16, kBottomOutside = 84;
// The column.
constexpr int kLegendGap = 4, kBoardGap = 20, kBottomGap = 20, kSide = 16;
// The height of the skeleton's board bones as well as of the carousel, which adds the shadow room
// below it.
constexpr int kBoardHeight = 158;
// Swapping the skeleton and the content.
constexpr qint64 kSwapMs = 320;
// A new star count on the membership card.
constexpr qint64 kCardFadeMs = 420;
// The skeleton.
constexpr double kPulseLow = 0.35, kPulseHigh = 0.8;
constexpr int kPulseMs = 950;
// The bare tree's line.
const QString kBareTreeText = QStringLiteral("شجرتك بلا أوراق بعد: كل جذر تتعلّمه ينبت ورقة عليها");
constexpr double kBareTreeSize = 12;

// A registered service, or none (also when a lazy one cannot be made here).
template <typename T>
std::shared_ptr<T> registered() {
    // An unregistered service and one whose lookup throws both come back as null, so callers have
    // a single case to test.
    auto& r = platform::Registry::instance();
    if (!r.isRegistered<T>()) return nullptr;
    try {
        return r.findShared<T>();
    } catch (const std::exception&) {
        return nullptr;
    }
}

// The tree block: one button labelled with the tree's size, tappable once it has roots. A bare
// tree takes no taps and says how it grows.
class TreeBlock : public QWidget {
public:
    // The roots are moved into roots_ before the body runs, so the body has to read roots_ and not
    // the emptied parameter.
    TreeBlock(RootsTree* tree, QList<TreeRoot> roots, QStringList buds, QWidget* parent)
        : QWidget(parent), roots_(std::move(roots)), buds_(std::move(buds)) {
        auto* col = cardColumn(this, {0, 0, 0, 0}, kLegendGap);
        col->addWidget(tree);
        tree->setParent(this);
        setAccessibleName(QStringLiteral("شجرتي، ") + arabicCount(roots_.size(), nouns::root()));
        // With roots the block is finished here. What follows is the wording for a tree that has
        // none.
        if (!roots_.isEmpty()) {
            setCursor(Qt::PointingHandCursor);
            return;
        }
        auto* bare = textLabel(kBareTreeText, AppTheme::of(this).textTheme.labelSmall.withSize(kBareTreeSize),
                               TextTone::onSurfaceVariant, Qt::AlignCenter);
        bare->setObjectName(QStringLiteral("bareTreeText"));
        bare->setWordWrap(true);
        bare->setContentsMargins(kSide, 0, kSide, 0);
        col->addWidget(bare);
        // The description repeats the visible line, so that a screen reader gives the reason the
        // block does nothing when pressed.
        setAccessibleDescription(kBareTreeText);
    }

protected:
    // The press is the block's (not the scrolling page's), so that the release opens the tree.
    void mousePressEvent(QMouseEvent* e) override {
        // QWidget's own handler ignores the event, so a press on a bare tree or with another
        // button goes on to the parent.
        if (roots_.isEmpty() || e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
        e->accept();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // A finger or pointer that leaves the block before the release cancels the tap.
        if (roots_.isEmpty() || e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint())) return;
        // The handler cannot wait for a coroutine, so the opening runs on by itself.
        platform::detach(RootsTreeScreen::open(roots_, buds_));
    }

private:
    QList<TreeRoot> roots_;
    QStringList buds_;
};

// A column capped to a width and centred.
QWidget* capped(QWidget* child, double maxWidth, QWidget* parent) {
    // A null parent is allowed, as buildSkeleton() passes one; the caller then has to give the
    // returned box a place.
    auto* box = new QWidget(parent);
    child->setParent(box);
    box->setLayout(cappedColumn(child, int(maxWidth)));
    return box;
}

QWidget* padded(QWidget* child, int side, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(side, 0, side, 0);
    child->setParent(box);
    row->addWidget(child);
    return box;
}

// The scrolled host paints the page's background itself, in the page's coordinates, so that the
// scroll area's own look never shows through.
class HomeHost : public QWidget {
public:
    // The page is the screen and not the direct parent, which is the scroll area. It has to stay
    // an ancestor of this widget, because paintEvent() maps points from it.
    explicit HomeHost(QWidget* page, QWidget* parent) : QWidget(parent), page_(page) { onThemeChanged(this); }

protected:
    void paintEvent(QPaintEvent*) override {
        const bool dark = AppTheme::of(this).isDark();
        QPainter p(this);
        // Finds where the page's top edge lies in this widget. Scrolled down by 100, the host sits
        // at -100, so the result is y = 100 and the gradient runs from 100 to 100 plus the page's
        // height. The background therefore stands still while the content moves over it.
        const QPoint top = mapFrom(page_, QPoint(0, 0));
        QLinearGradient g(0, top.y(), 0, top.y() + page_->height());
        const QRgb* c = dark ? kDark : kLight;
        g.setColorAt(0, QColor::fromRgba(c[0]));
        g.setColorAt(kMidStop, QColor::fromRgba(c[1]));
        g.setColorAt(1, QColor::fromRgba(c[2]));
        p.fillRect(rect(), g);
    }

private:
    QWidget* page_;
};

}  // namespace

HomeBoardCarousel::HomeBoardCarousel(std::function<QWidget*()> first, std::function<QWidget*()> second, QWidget* parent)
    : QWidget(parent) {
    auto* view = new platform::PageView(this);
    view->setAnimationMs(int(kSlideMs));
    // The builder covers pages 0 to 20000 and starts in the middle, at 10000, which leaves 10000
    // pages to turn in either direction. Even pages call first() and odd ones second(), so the
    // start page shows the first card. Both functions are copied into the builder because it runs
    // long after this constructor.
    view->setItemBuilder(2 * kFirstPage + 1, [first, second](int i) { return i % 2 == 0 ? first() : second(); }, kFirstPage);
    // Slides started by tick() come through the same signal, so the flag takes the signal's
    // argument instead of being set to true.
    connect(view, &platform::PageView::scrollStarted, this, [this](bool byDrag) { dragging_ = byDrag; });
    connect(view, &platform::PageView::scrollEnded, this, [this] { dragging_ = false; });
    view_ = view;
    setFixedHeight(kBoardHeight + int(kMembershipCardShadowRoom));
    arm();
    // Reduced motion switched off later lets the carousel turn; once made, the timer stays.
    connect(&AppTheme::instance().reduceMotion, &platform::RxBase::changed, this, [this] { arm(); });
}

QWidget* HomeBoardCarousel::pages() const { return view_; }
// The cast holds because view_ is set once, in the constructor, to a PageView.
int HomeBoardCarousel::currentPage() const { return static_cast<platform::PageView*>(view_)->currentPage(); }

void HomeBoardCarousel::arm() {
    // Calling this again while a timer is pending changes nothing, so repeated changes of the
    // motion setting cannot start a second chain of ticks.
    if (timer_ || AppTheme::instance().reduceMotion.peek()) return;
    timer_ = platform::Clock::current().singleShot(kTickMs, this, [this] { tick(); });
}

void HomeBoardCarousel::tick() {
    timer_ = 0;
    // The timer fires once, so the next one is set before the checks below. If it came after them,
    // one skipped turn would end the carousel for good.
    timer_ = platform::Clock::current().singleShot(kTickMs, this, [this] { tick(); });
    auto* view = static_cast<platform::PageView*>(view_);
    // A turn that falls during a drag or while the carousel is hidden is dropped, and the next
    // chance comes a full kTickMs later.
    if (dragging_ || !isVisible()) return;
    // Rounding gives the nearest page when the view rests between two: from 10000.0 it goes to
    // 10001, from 10000.6 to 10002.
    view->animateToPage(int(std::round(view->position())) + 1);
}

// The view is in no layout, so its size has to be set by hand here.
void HomeBoardCarousel::resizeEvent(QResizeEvent*) { view_->setGeometry(rect()); }

EmptySearchScreen::EmptySearchScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("roots-home"));
    setLayoutDirection(Qt::RightToLeft);
    scroll_ = plainScrollArea(this);
    scroll_->setAutoFillBackground(false);
    // The host gets the screen as its page for the gradient, and the scroll area as its parent.
    host_ = new HomeHost(this, scroll_);
    host_->setAutoFillBackground(false);
    // crossFade() casts the host's layout to QStackedLayout, so this has to remain the host's
    // layout.
    new QStackedLayout(host_);
    scroll_->setWidget(host_);
    // The lambda holds a shared pointer, so the controller lives at least as long as this
    // connection.
    if (auto controller = registered<RootsController>())
        connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, controller](int v) {
            // Scrolling may move pixels already painted. A full repaint keeps the gradient fixed
            // to the page instead of letting it travel with the content.
            host_->update();
            // The offset is stored just while the home is what the user sees. A scroll bar that
            // changes behind the index or a root page leaves the stored value alone.
            if (!controller->isIndexOpen.peek() && !controller->root.peek()) controller->homeScrollOffset = double(v);
        });

    // Every input of the home: a change of any rebuilds it, once per turn of the event loop.
    watch_ = new QObject(this);
    // A sign-in can change several of the values below at once; the flag folds such changes into
    // one rebuild. The lambda is copied into the connections, but it works on the screen's own
    // pendingRebuild_, so the copies share one flag.
    auto later = [this] {
        if (pendingRebuild_) return;
        pendingRebuild_ = true;
        QTimer::singleShot(0, this, [this] {
            // Cleared before the rebuild, so that a change raised while rebuilding can schedule
            // another one instead of being lost.
            pendingRebuild_ = false;
            rebuild();
        });
    };
    if (auto controller = registered<RootsController>()) connect(&controller->homeReadyFallback, &platform::RxBase::changed, watch_, later);
    // A service missing when the screen is made is not watched later; the connections are made
    // once, here.
    if (auto auth = registered<AuthService>()) {
        connect(&auth->isLoggedIn, &platform::RxBase::changed, watch_, later);
        connect(&auth->user, &platform::RxBase::changed, watch_, later);
        connect(&auth->authStateChecked, &platform::RxBase::changed, watch_, later);
    }
    if (auto sources = registered<AchievementSourcesService>()) connect(&sources->revision, &platform::RxBase::changed, watch_, later);
    if (auto achievements = registered<AchievementsService>())
        connect(&achievements->revision, &platform::RxBase::changed, watch_, later);
    if (auto paths = registered<LearningPathService>()) connect(&paths->goalRevision, &platform::RxBase::changed, watch_, later);
    if (auto learning = registered<LearningService>()) {
        connect(&learning->progress, &platform::RxBase::changed, watch_, later);
        connect(&learning->history, &platform::RxBase::changed, watch_, later);
        connect(&learning->groupsRevision, &platform::RxBase::changed, watch_, later);
    }
    onThemeChanged(this);
    // The room above and below the board follows the shell it sits in; read again once it is
    // placed there.
    insetsEffect_ = platform::observe(this, [this] { applyInsets(); });
}

EmptySearchScreen::~EmptySearchScreen() = default;

QMargins EmptySearchScreen::insets() const {
    const std::optional<ShellInsetsData> shell = ShellInsets::maybeOf(this);
    const double top = WindowInsets::viewPadding().get().top() + (shell ? shell->top : kTopOutside) + kTopExtra;
    // Above the bottom dock where there is one; beside a rail the board may reach the edge.
    const double bottom = shell ? shell->navTop() : kBottomOutside;
    // Outside the shell and with no view padding this gives 48 + 56 = 104 above and 84 below.
    // Inside it the shell's own top replaces the 48.
    return QMargins(0, int(std::round(top)), 0, int(std::round(bottom)));
}

void EmptySearchScreen::applyInsets() {
    // Kept in a member as well, because pages built later take their margins from it. The page on
    // show is adjusted in place, without a rebuild.
    insets_ = insets();
    if (content_ && content_->layout()) content_->layout()->setContentsMargins(insets_);
}

void EmptySearchScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Runs the effect again by hand, as being put into the shell may change none of the values it
    // observes.
    insetsEffect_->run();
}

bool EmptySearchScreen::isReady() const {
    auto controller = registered<RootsController>();
    auto auth = registered<AuthService>();
    auto learning = registered<LearningService>();
    // Every input is read before deciding.
    const bool grace = controller ? controller->homeReadyFallback.peek() : true;
    // Without the auth service nothing is being restored and nobody is signed in, so the home does
    // not wait for a session.
    const bool restoring = auth && auth->isRestoringSession();
    const bool signedIn = auth && auth->isLoggedIn.peek();
    const bool progress = learning && learning->progress.peek().has_value();
    const bool badges = learning && learning->groupBadgesReady();
    return homeDataReady(grace, restoring, signedIn, progress, badges);
}

// Picks between the live star total and the count stored for the user. Although const, it writes
// to the store when the live total differs.
std::optional<int> EmptySearchScreen::shownStars() const {
    auto auth = registered<AuthService>();
    auto learning = registered<LearningService>();
    auto sources = registered<AchievementSourcesService>();
    auto achievements = registered<AchievementsService>();
    std::optional<qint64> id;
    if (auth && auth->user.peek()) id = auth->user.peek()->id;
    // Without a user the id stays empty, and the lookup is made with that empty id.
    const std::optional<qint64> stored = AchievementsService::shownStars(id);
    // The live total only once every source of stars is in: progress, history, the three group
    // badges and every catalogue badge; until then the count cached for this user.
    const bool ready = learning && learning->progress.peek() && learning->history.peek() &&
                       learning->readyGroupBadgeIds().size() == kGroupBadgeIds.size() && sources &&
                       sources->readyBadgeIds().size() == kCatalogBadgeIds.size() && achievements;
    // With some source still missing the live total would be too low, so the stored count stands
    // in, or none if nothing was stored.
    if (!ready) return stored ? std::optional<int>(int(*stored)) : std::nullopt;
    const int live = achievements->summaryFor(*learning->progress.peek()).stars();
    // An empty stored value also compares unequal, so the first live total gets written too; an
    // unchanged total causes no write.
    if (stored != live) AchievementsService::keepShownStars(id, live);
    return live;
}

// Paints the same gradient as HomeHost, over the screen's own height, so the areas match wherever
// the host leaves the screen uncovered.
void EmptySearchScreen::paintEvent(QPaintEvent*) {
    const bool dark = AppTheme::of(this).isDark();
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    const QRgb* c = dark ? kDark : kLight;
    g.setColorAt(0, QColor::fromRgba(c[0]));
    g.setColorAt(kMidStop, QColor::fromRgba(c[1]));
    g.setColorAt(1, QColor::fromRgba(c[2]));
    p.fillRect(rect(), g);
}

void EmptySearchScreen::resizeEvent(QResizeEvent*) {
    scroll_->setGeometry(rect());
    // The layout depends on the width alone, so a change of height moves the scroll area and
    // rebuilds nothing.
    const HomeLayout layout = HomeLayout::resolve(width());
    // layout_ is empty until the first rebuild, and an empty optional differs from any layout, so
    // the first resize builds the first page.
    if (layout_ != layout) rebuild();
}

void EmptySearchScreen::rebuild() {
    // The width is raised to at least 1, so a rebuild asked for before the screen has a size still
    // resolves a layout.
    const HomeLayout layout = HomeLayout::resolve(std::max(1, width()));
    layout_ = layout;
    const bool ready = isReady();
    // Both builders return a page without a parent; crossFade() hands it to the host's stack.
    QWidget* next = ready ? buildContent(layout) : buildSkeleton(layout);
    showingContent_ = ready;
    crossFade(next);
}

void EmptySearchScreen::crossFade(QWidget* next) {
    // The tree moved into the new content already; the old content goes without it.
    auto* stack = static_cast<QStackedLayout*>(host_->layout());
    QWidget* old = content_;
    content_ = next;
    stack->addWidget(next);
    stack->setCurrentWidget(next);
    // The first page has nothing to replace and appears at once.
    if (!old) return;
    if (AppTheme::instance().reduceMotion.peek()) {
        // Deleting the page also takes it out of the stack.
        delete old;
        return;
    }
    // The fade starts from zero opacity before the next paint, so the new page does not flash up
    // at full strength first.
    auto* effect = new QGraphicsOpacityEffect(next);
    effect->setOpacity(0);
    next->setGraphicsEffect(effect);
    auto* runner = new platform::TweenRunner(next);
    // The old page belongs to the host and could be deleted before the fade ends; the guarded
    // pointer is null then, and deleting null does nothing.
    QPointer<QWidget> gone(old);
    // The old page goes at once: what shows through the new one during the fade is the background.
    old->hide();
    runner->run(platform::Tween{0, 1, kSwapMs, platform::Curves::easeOut}, [effect](double v) { effect->setOpacity(v); },
                [next, runner, gone] {
                    // Removing the effect deletes it, so the fade must not touch it afterwards.
                    // The page then paints directly again.
                    next->setGraphicsEffect(nullptr);
                    // This runs inside the runner's own callback, so its deletion waits for the
                    // event loop.
                    runner->deleteLater();
                    delete gone.data();
                });
}

// Builds the page from top to bottom: tree, legend, board or guest card, shortcuts. It reads the
// values held now and waits for nothing.
QWidget* EmptySearchScreen::buildContent(const HomeLayout& layout) {
    auto auth = registered<AuthService>();
    auto learning = registered<LearningService>();
    const bool signedIn = auth && auth->isLoggedIn.peek();
    const std::optional<QList<ProgressLevel>> progress = learning ? learning->progress.peek() : std::nullopt;
    if (learning) (void)learning->learnedGroupCounts();
    const QList<TreeRoot> roots = homeTreeRoots(progress);

    auto* page = new QWidget;
    auto* col = cardColumn(page, insets_, 0);
    auto* inner = new QWidget(page);
    auto* c = cardColumn(inner, {0, 0, 0, 0}, 0);

    // The tree outlives the rebuilds of the content, so that it grows once.
    if (tree_ && tree_->height() == int(layout.treeHeight)) {
        // Taken out of the old page first, otherwise the tree would be deleted along with it at
        // the end of the cross-fade.
        tree_->setParent(nullptr);
        tree_->setRoots(roots);
    } else {
        // Reached on the first build, when the pointer is null, and when the layout asks for
        // another tree height. The new tree then starts its growth over.
        delete tree_.data();
        tree_ = new RootsTree(roots, int(layout.treeHeight));
    }
    auto* block = new TreeBlock(tree_, roots, homeTreeBuds(progress), inner);
    // A tree width of zero means the layout sets none, and the page's maximum width applies.
    c->addWidget(capped(block, layout.treeWidth > 0 ? layout.treeWidth : layout.maxWidth, inner));
    if (!roots.isEmpty()) {
        c->addSpacing(kLegendGap);
        c->addWidget(new HomeLevelLegend(inner));
    }
    c->addSpacing(kBoardGap);

    // The old carousel goes with the old page. Without this reset carousel() would return a dead
    // pointer after a change to the guest card or to cards side by side.
    carousel_ = nullptr;
    if (signedIn) {
        // The board asks for its data once it shows; both calls cost nothing once held.
        if (auto sources = registered<AchievementSourcesService>()) {
            // Not awaited: the board below is built from what is already held.
            platform::detach(sources->ensureLoaded());
        }
        if (learning) {
            platform::detach(learning->ensureHistoryLoaded());
        }
        const QList<ProgressLevel> list = progress.value_or(QList<ProgressLevel>{});
        const int today = countProgressLearnedToday(progress);
        const int goal = effectiveDailyGoal();
        const std::optional<int> stars = shownStars();
        std::optional<QString> name;
        if (auth && auth->user.peek()) {
            // A name made of spaces counts as no name.
            const QString n = auth->user.peek()->name().trimmed();
            if (!n.isEmpty()) name = n;
        }
        const int count = int(roots.size());
        // The membership card paints its shadows into the room its box keeps around it.
        // A new star count fades its card in (the card is keyed by the count).
        const bool fadeIn = shownStarsKnown_ && shownStarsBefore_ != stars;
        // Both are updated after fadeIn is worked out from the old values. A first board with 12
        // stars does not fade, a rebuild at 12 does not either, and one at 13 does.
        shownStarsKnown_ = true;
        shownStarsBefore_ = stars;
        // Captured by value, because the carousel keeps the function and calls it after
        // buildContent() has returned.
        auto membership = [stars, name, fadeIn](QMargins margins) {
            const std::optional<qint64> fade = fadeIn ? std::optional<qint64>(kCardFadeMs) : std::nullopt;
            return makeHomeMembershipCard(membershipLevelForStars(stars), stars, name, fade, margins);
        };
        // Makes a new widget per call, as a carousel page cannot share one with its neighbours.
        // The box has no parent until the caller places it.
        auto card = [count, list, today, goal](QMargins margins) {
            auto* box = new QWidget;
            auto* b = new QHBoxLayout(box);
            b->setContentsMargins(margins);
            b->addWidget(new ProgressCard(count, list, today, goal), 1, Qt::AlignTop);
            return box;
        };
        const int room = int(kMembershipCardShadowRoom);
        if (layout.sideBySide) {
            auto* row = new QWidget(inner);
            auto* r = cardRow(row, {0, 0, 0, 0}, 0);
            // The gap is split between the inner margins of the two cards. For a gap of 15 the
            // halves are 7 and 8, so the rounding loses no pixel.
            const int half = int(layout.gap / 2);
            // Right to left: the membership card at the start (right).
            r->addWidget(membership(QMargins(half, 0, kSide, room)), 1);
            r->addWidget(card(QMargins(kSide, 0, int(layout.gap) - half, room)), 1);
            c->addWidget(row);
        } else {
            // Here the cards have equal side margins, since each stands alone on its page.
            carousel_ = new HomeBoardCarousel([membership] { return membership(QMargins(kSide, 0, kSide, room)); },
                                              [card] { return card(QMargins(kSide, 0, kSide, room)); }, inner);
            c->addWidget(carousel_);
        }
    } else {
        c->addWidget(padded(new HomeGuestCard, kSide, inner));
    }
    // The board's shadow room already stands between it and the shortcuts.
    c->addSpacing(signedIn ? std::max(0, int(layout.gap) - int(kMembershipCardShadowRoom)) : int(layout.gap));
    // The shortcut row keeps the bottom gap itself, under its cards' shadows.
    c->addWidget(new HomeShortcutColumns(int(roots.size()), layout.columns, layout.gap, inner));
    col->addWidget(capped(inner, layout.maxWidth, page));
    // Takes up spare height, so a short page keeps its parts at the top.
    col->addStretch(1);
    return page;
}

// Mirrors the order of the real page with grey shapes, using the same layout values, so that
// little jumps when the content replaces it.
QWidget* EmptySearchScreen::buildSkeleton(const HomeLayout& layout) {
    carousel_ = nullptr;
    auto* column = new QWidget;
    auto* c = cardColumn(column, {0, 0, 0, 0}, 0);
    // The tree's shapes are drawn for a height of 232 and scaled from there. At a tree height of
    // 290 the factor is 1.25, and the crown becomes 187.5 by 135.
    const double s = layout.treeHeight / 232.0;
    auto* treePlace = new QWidget(column);
    treePlace->setFixedHeight(int(layout.treeHeight));
    auto* tp = cardColumn(treePlace, {0, 0, 0, 10}, 6);
    // Pushes crown and trunk to the bottom of the tree's place.
    tp->addStretch(1);
    tp->addWidget(new SkeletonBone(150 * s, 108 * s, 54, std::nullopt, treePlace), 0, Qt::AlignHCenter);
    tp->addWidget(new SkeletonBone(14, 64 * s, 7, std::nullopt, treePlace), 0, Qt::AlignHCenter);
    c->addWidget(treePlace);
    c->addSpacing(24);
    auto* board = new QWidget(column);
    auto* br = cardRow(board, {kSide, 0, kSide, 0}, int(layout.gap));
    br->addWidget(new SkeletonBone(std::nullopt, kBoardHeight, 22, std::nullopt, board));
    // A second bone stands for the second card where the cards sit side by side; the carousel
    // shows one at a time.
    if (layout.sideBySide) br->addWidget(new SkeletonBone(std::nullopt, kBoardHeight, 22, std::nullopt, board));
    c->addWidget(board);
    c->addSpacing(int(layout.gap));
    auto* shortcuts = new QWidget(column);
    auto* sr = cardRow(shortcuts, {kSide, 0, kSide, 0}, 10);
    for (int k = 0; k < 2; ++k) {
        auto* section = new QWidget(shortcuts);
        auto* sc = cardColumn(section, {0, 0, 0, 0}, 10);
        sc->addWidget(new SkeletonBone(std::nullopt, 92, 16, std::nullopt, section));
        auto* tiles = new QWidget(section);
        // The cast gives both branches of the conditional one common type, which two unrelated
        // layout pointers would lack.
        QBoxLayout* tl = layout.columns == 2 ? static_cast<QBoxLayout*>(new QHBoxLayout(tiles)) : new QVBoxLayout(tiles);
        tl->setContentsMargins(0, 0, 0, 0);
        tl->setSpacing(10);
        tl->addWidget(new SkeletonBone(std::nullopt, 52, 14, std::nullopt, tiles));
        tl->addWidget(new SkeletonBone(std::nullopt, 52, 14, std::nullopt, tiles));
        sc->addWidget(tiles);
        sr->addWidget(section, 1);
    }
    c->addWidget(shortcuts);
    c->addSpacing(kBottomGap);

    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    // Same insets as the content page, which applyInsets() can also change later through the
    // page's layout.
    col->setContentsMargins(insets_);
    auto* pulse = new SkeletonPulse(capped(column, layout.maxWidth, nullptr), kPulseLow, kPulseHigh, kPulseMs, page);
    col->addWidget(pulse);
    col->addStretch(1);
    return page;
}

}  // namespace app
