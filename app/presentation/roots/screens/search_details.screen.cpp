/*
 * Builds and lays out the details page of the current root: either one scrolling column with tabs,
 * or a meaning pane beside a verse pane. The widgets are made once in build; observers on the
 * controller's values then call the refresh methods, and a resize runs relayout, which resolves
 * the layout, lets applyMode move the shared verse stream to the box of that layout, and sets the
 * geometry by hand. The focused surah, the selected tab and the recorded root id are kept here and
 * reset or compared when another root arrives. build must run before any observer, as the
 * callbacks use its widgets.
 */
#include "app/presentation/roots/screens/search_details.screen.h"

#include "app/data/services/learning.service.h"
#include "app/data/services/settings.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/main/shell.open.h"
#include "app/presentation/roots/controllers/roots.controller.h"
#include "app/presentation/roots/screens/search_details/capped_box.h"
#include "app/presentation/shared/roots/details.style.h"
#include "app/presentation/roots/screens/search_details/level_capsule.widget.h"
#include "app/presentation/roots/screens/search_details/meaning_tab.widget.h"
#include "app/presentation/roots/screens/search_details/quiet_load.widget.h"
#include "app/presentation/roots/widgets/root_group_list.widget.h"
#include "app/presentation/roots/screens/search_details/surah_nav.widget.h"
#include "app/presentation/roots/screens/search_details/tabs_row.widget.h"
#include "app/presentation/roots/widgets/root_header.widget.h"
#include "app/presentation/roots/screens/search_details/verse_stream.widget.h"
#include "app/presentation/roots/widgets/lemmas_sheet.widget.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"
#include "platform/views/curves.h"
#include "platform/views/ticker.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace app {

namespace {
// The single column
constexpr int kSideInset = 24;
constexpr double kColumnMax = 800;
constexpr int kTabsTop = 20;
constexpr double kMediumCap = 560;
constexpr int kRootBottom = 78, kOtherBottom = 16;
// The two panes
constexpr int kPaneTop = 8;
constexpr int kPaneGutter = 24;
constexpr double kGutterLineOpacity = 0.6;
constexpr int kIndexGap = 16;
constexpr int kStreamEndGap = 16;  // under the last verse and the last index row, above the dock
constexpr double kIndexHeader = 48;
// The level capsule
constexpr double kCapsuleAwayHeights = 3;
constexpr int kCapsuleSlideMs = 250;
// The sticky tabs
constexpr int kStickyTop = 8, kStickyBottom = 10;
// The meaning tab and the list elements
constexpr int kMeaningBleed = 24;
constexpr double kStepperCap = 560;
constexpr int kPinnedBarHeight = 60;
constexpr int kListGutter = 24;

QScrollArea* makeScroller(const char* name) {
    auto* s = plainScrollArea();
    s->setObjectName(QString::fromLatin1(name));
    return s;
}

QWidget* spacer(int height) {
    auto* w = new QWidget;
    w->setFixedHeight(height);
    return w;
}
}  // namespace

// Order matters: controller, widgets, observers, then one explicit round of refreshes, which fills
// the page from a result the controller may already hold.
SearchDetailsScreen::SearchDetailsScreen(bool inShell, bool standalone, QWidget* parent)
    : QWidget(parent), inShell_(inShell), standalone_(standalone) {
    setObjectName(QStringLiteral("searchDetailsScreen"));
    setLayoutDirection(Qt::RightToLeft);
    controller_ = platform::Registry::instance().findShared<RootsController>();
    // The definition size and the stored reading size are one value.
    if (auto* settings = platform::tryFind<SettingsService>()) {
        // Copied before the observer below is attached, so taking over the stored size is not
        // itself a change to save.
        controller_->definitionFontSize = settings->readingFontSize.peek();
        platform::ever(controller_->definitionFontSize, this, [this] {
            if (auto* s = platform::tryFind<SettingsService>()) s->saveReadingFontSize(controller_->definitionFontSize.peek());
        });
    }
    build();
    shortcuts_ = new DetailsShortcuts(this, {});
    paneScroll_ = new platform::TweenRunner(this);
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { followActivePane(now); });
    // onRootChanged goes first: it resets the tab, the scroll offsets and the meaning body for a
    // new root before the other parts are refreshed around them.
    platform::ever(controller_->root, this, [this] {
        onRootChanged();
        refreshHeader();
        refreshCapsule();
        refreshPinnedBar();
        refreshStepper();
        refreshListColumn();
    });
    platform::ever(controller_->listContext, this, [this] {
        relayout();
        refreshStepper();
        refreshListColumn();
        refreshShortcuts();
    });
    // The shell may have no navigation bar to watch, in which case the pointer is null and
    // slideCapsule treats the bar as not hidden.
    if (const platform::Rx<bool>* bar = shellNavBarVisible()) platform::ever(*bar, this, [this] { slideCapsule(); });
    if (auto* learning = platform::tryFind<LearningService>())
        platform::ever(learning->progress, this, [this] { refreshCapsule(); });
    platform::ever(controller_->ayahsBySurah, this, [this] { refreshTabsCount(); });
    connect(mainScroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        onReaderScrolled();
        updateTabsStuck();
        placePinnedBar();
    });
    // The verse pane has neither sticky tabs nor a pinned bar to move, so its scrolling counts
    // only as a sign of reading.
    connect(ayahScroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { onReaderScrolled(); });
    // The lemmas sheet is this page's; the controller opens it through this hook.
    controller_->setLemmasSheetOpener([](Lemmas lemmas, QStringList initial) {
        // Captures nothing of the screen, so the hook holds no pointer to this page.
        return showLemmasBottomSheet(std::move(lemmas), std::move(initial));
    });
    onThemeChanged(this);
    onRootChanged();
    // Without a result onRootChanged returns before it makes a body, so one is made here; with a
    // result the body already exists and is not built twice.
    if (!meaningBody_) rebuildMeaning();
    refreshHeader();
    refreshCapsule();
    refreshPinnedBar();
    refreshStepper();
    refreshListColumn();
}

SearchDetailsScreen::~SearchDetailsScreen() {
    // No stale back handler or pop guard stays behind, and nothing reaches a screen going away.
    disconnect(focusWatch_);
    if (shortcuts_) shortcuts_->setActions({});
    // The surface is emptied before the closer is published again, so that publishing works from
    // the state with nothing open.
    surface_.reset();
    publishSurfaceCloser();
    if (popGuardRoute_ && popGuardNav_) popGuardNav_->clearPopGuard(popGuardRoute_);
    // A delayed record that is still waiting is dropped, not sent: a root left before the delay
    // ran out, and without a scroll, does not count as opened.
    if (openRecordTimer_) platform::Clock::current().cancel(openRecordTimer_);
    if (listRowTimer_) platform::Clock::current().cancel(listRowTimer_);
}

DetailsChrome SearchDetailsScreen::chrome() const { return DetailsChrome::of(this, inShell_); }

// The room under the last content of the single column. With a dock clearance of 60 and no safe
// inset, a root gets 78 + 60 = 138 and other results 16 + 60 = 76; the larger base matches the
// level capsule, which is shown for roots only.
int SearchDetailsScreen::bottomSpace() const {
    const auto& r = controller_->root.peek();
    const bool root = r && r->category == WordCategory::root;
    return int((root ? kRootBottom : kOtherBottom) + chrome_.dockClearance + chrome_.safeBottom);
}

// Makes the widgets of both layouts up front, so that a change of layout only shows, hides and
// moves them. Heights and widths that depend on the window start at 0 or a default and get their
// values from relayout.
void SearchDetailsScreen::build() {
    mainScroll_ = makeScroller("rootDetails.mainScroll");
    mainScroll_->setParent(this);
    auto* mainContent = new QWidget;
    mainContent->setObjectName(QStringLiteral("rootDetails.mainContent"));
    mainColumn_ = cardColumn(mainContent, {0, 0, 0, 0}, 0);
    topGapBox_ = spacer(0);
    mainColumn_->addWidget(topGapBox_);

    stepperBox_ = new CappedBox(nullptr, kStepperCap, kSideInset);
    stepperBox_->setObjectName(QStringLiteral("rootDetails.stepperBox"));
    stepperBox_->hide();
    mainColumn_->addWidget(stepperBox_);

    header_ = new RootDetailsHeader;
    headerBox_ = new CappedBox(header_, kColumnMax, kSideInset);
    mainColumn_->addWidget(headerBox_);
    pinnedSlot_ = spacer(kPinnedBarHeight);
    pinnedSlot_->setObjectName(QStringLiteral("rootDetails.pinnedSlot"));
    pinnedSlot_->hide();
    mainColumn_->addWidget(pinnedSlot_);

    tabsBox_ = new QWidget;
    tabsBox_->setObjectName(QStringLiteral("rootDetails.tabsBox"));
    auto* tabsColumn = new QVBoxLayout(tabsBox_);
    tabsColumn->setContentsMargins(0, kTabsTop, 0, 0);
    tabs_ = new TabsRow(0, std::nullopt, [this](int i) { changeTab(i); });
    // The hidden row keeps its height in the column, so the content below does not jump up when
    // the sticky copy takes over.
    QSizePolicy tabsPolicy = tabs_->sizePolicy();
    tabsPolicy.setRetainSizeWhenHidden(true);  // the sticky copy covers it while stuck
    tabs_->setSizePolicy(tabsPolicy);
    auto* tabsCap = new CappedBox(tabs_, kColumnMax, kSideInset);
    tabsCap->setObjectName(QStringLiteral("rootDetails.tabsCap"));
    tabsColumn->addWidget(tabsCap);
    mainColumn_->addWidget(tabsBox_);

    // The meaning body is made per root and per mode (rebuildMeaning).
    meaningBox_ = new CappedBox(nullptr, kColumnMax + 2 * kMeaningBleed, 0);
    meaningBox_->setObjectName(QStringLiteral("rootDetails.meaningBox"));
    mainColumn_->addWidget(meaningBox_);

    VerseStream::Options so;
    so.standalone = standalone_;
    so.onFocusSurah = [this](std::optional<QString> s) { focusSurah(std::move(s)); };
    so.onShowAll = [this] {
        if (layout_.isTwoPane()) return openStudySurface(RootDetailsSurface::facets, RootFacetsSegment::conjugations);
        // The controller is passed as an argument rather than captured: arguments are copied into
        // the coroutine's frame and keep it alive until the end, while the captures of this
        // temporary lambda would be gone after the first suspension.
        platform::detach([](std::shared_ptr<RootsController> c) -> QCoro::Task<> {
            QCoro::Task<> showing = c->showAllLemmas();
            co_await std::move(showing);
        }(controller_));
    };
    // In two panes the facets surface, in one column the filters sheet and the lemmas sheet.
    so.onFilter = [this] {
        if (layout_.isTwoPane()) return openStudySurface(RootDetailsSurface::facets, RootFacetsSegment::classification);
        platform::detach([](std::shared_ptr<RootsController> c) -> QCoro::Task<> {
            QCoro::Task<> showing = c->showFilters();
            co_await std::move(showing);
        }(controller_));
    };
    so.onStudy = [this](const QuranAyah& ayah) { openAyahSurface(ayah); };
    // The only verse stream of the page. It starts in the single column's box, and applyMode moves
    // it between that box and paneStreamBox_, so both layouts show the same object.
    stream_ = new VerseStream(controller_.get(), so);
    singleStreamBox_ = new CappedBox(stream_, kColumnMax, kSideInset);
    singleStreamBox_->setObjectName(QStringLiteral("rootDetails.singleStream"));
    mainColumn_->addWidget(singleStreamBox_);
    // Its height comes from refreshCapsule, since the room needed depends on the category of the
    // result.
    mainBottom_ = spacer(0);
    mainColumn_->addWidget(mainBottom_);
    mainColumn_->addStretch(1);
    mainScroll_->setWidget(mainContent);
    // Has to come after setWidget, which switches auto fill on for the widget it is given.
    mainContent->setAutoFillBackground(false);  // the page's pane surface shows through

    ayahScroll_ = makeScroller("ayah-stream");
    ayahScroll_->setParent(this);
    auto* ayahContent = new QWidget;
    auto* ayahColumn = cardColumn(ayahContent, {0, 0, 0, 0}, 0);
    // Stays empty until applyMode puts the stream into it.
    paneStreamBox_ = new CappedBox(nullptr, 760, 0);
    paneStreamBox_->setObjectName(QStringLiteral("rootDetails.paneStream"));
    ayahColumn->addWidget(paneStreamBox_);
    ayahBottom_ = spacer(0);
    ayahColumn->addWidget(ayahBottom_);
    ayahColumn->addStretch(1);
    ayahScroll_->setWidget(ayahContent);
    ayahContent->setAutoFillBackground(false);

    toolbar_ = new AyahStreamToolbar(controller_.get(), true, [this](std::optional<QString> s) { focusSurah(std::move(s)); },
                                     so.onFilter, this);
    SurahIndexColumn::Options io;
    io.onFocusSurah = [this](std::optional<QString> s) { focusSurah(std::move(s)); };
    io.headerHeight = kIndexHeader;
    index_ = new SurahIndexColumn(io, this);
    // Tied to the index rather than to the screen, so the callback ends with the widget it
    // refreshes.
    platform::ever(controller_->ayahsBySurah, index_, [this] { refreshIndex(); });

    sticky_ = new QWidget(this);
    sticky_->setObjectName(QStringLiteral("rootDetails.sticky"));
    sticky_->setAutoFillBackground(false);
    // The strip is a plain widget without a paint method of its own; eventFilter paints its
    // background.
    sticky_->installEventFilter(this);
    auto* stickyColumn = new QVBoxLayout(sticky_);
    stickyColumn->setContentsMargins(kSideInset, kStickyTop, kSideInset, kStickyBottom);
    // The sticky row hands changeTab the line at which it sticks, or 0 when there is none; the row
    // inside the column passes no line.
    stickyRow_ = new TabsRow(0, std::nullopt, [this](int i) {
        const std::optional<double> line = stickLine();
        changeTab(i, true, line.value_or(0));
    });
    stickyColumn->addWidget(stickyRow_, 0, Qt::AlignHCenter);
    sticky_->hide();

    capsuleSlide_ = new platform::TweenRunner(this);
    capsule_ = new LevelCapsule(std::nullopt, [this](int level) { pickLevel(level); }, this);
    // Placed on the next turn of the event loop, when the capsule has finished the size change it
    // is reporting.
    connect(capsule_, &LevelCapsule::sizeChanged, this, [this] { QTimer::singleShot(0, this, [this] { placeCapsule(); }); });
    capsule_->hide();

    // Over the content (never the capsule) while a list step searches without the overlay.
    quiet_ = new QuietLoadVeil(this);
    platform::ever(controller_->isSearching, quiet_, [this] { quiet_->setLoading(controller_->isSearching.peek()); });
}

void SearchDetailsScreen::refreshHeader() {
    header_->setResult(controller_->root.peek());
}

// Besides the capsule this sets both bottom spacers, so it has to run whenever the result's
// category or the chrome changes.
void SearchDetailsScreen::refreshCapsule() {
    const auto& r = controller_->root.peek();
    const bool root = r && r->category == WordCategory::root;
    // Over the meaning pane only while no surface covers it.
    const bool covered = layout_.isTwoPane() && surfaceView_ && surface_ != RootDetailsSurface::compare;
    // Shown for roots only. In two panes an open surface hides it, except the compare surface; in
    // one column a surface makes no difference.
    capsule_->setVisible(root && !covered);
    if (root) capsule_->setLevel(capsuleLevel());
    mainBottom_->setFixedHeight(bottomSpace());
    ayahBottom_->setFixedHeight(int(chrome_.dockClearance + kStreamEndGap + chrome_.safeBottom));
    placeCapsule();
}

void SearchDetailsScreen::refreshTabsCount() {
    const std::optional<int> total = totalAyahs();
    tabs_->setAyahCount(total);
    stickyRow_->setAyahCount(total);
}

// The count carried by the result wins. Without it the verses of the surahs are added up, so three
// surahs with 2, 5 and 1 verses give 8; with neither a count nor a map the total is none, which is
// different from 0.
std::optional<int> SearchDetailsScreen::totalAyahs() {
    const AyahsBySurah map = controller_->ayahsBySurah.peek();
    const auto& r = controller_->root.peek();
    const void* key[2] = {map.get(), r ? static_cast<const void*>(&*r) : nullptr};
    // A null map is never answered from the cache, so the total is worked out anew on each call
    // until the verses are there.
    if (key[0] == totalFor_[0] && key[1] == totalFor_[1] && totalFor_[0]) return total_;
    totalFor_[0] = key[0];
    totalFor_[1] = key[1];
    if (r && r->uniqueAyahsCount) total_ = int(*r->uniqueAyahsCount);
    else if (!map) total_.reset();
    else {
        int n = 0;
        for (const auto& [name, verses] : *map) n += int(verses.size());
        total_ = n;
    }
    return total_;
}

// Does two separate jobs: resets the page when the root is a different one, and decides whether
// and when its opening is recorded.
void SearchDetailsScreen::onRootChanged() {
    const auto& r = controller_->root.peek();
    if (!r) return;
    // The identity of a result is its id and trimmed text: id 12 with " كتب " gives "12|كتب", and
    // without an id "|كتب". A new result with the same key keeps the scroll offset, tab and
    // surface.
    const QString key = (r->id ? QString::number(*r->id) : QString()) + "|" + r->root.value_or(QString()).trimmed();
    if (key != rootKey_) {
        rootKey_ = key;
        clearSurfacesForNewRoot();
        jumpTo(mainScroll_, 0);
        jumpTo(ayahScroll_, 0);
        tabOffsets_.clear();
        activePane_ = 0;
        pendingListRow_.reset();
        pickedSource_.reset();
        rebuildMeaning();
        // The tab state is set directly instead of through changeTab, since the offsets of the old
        // root were just cleared and there is no place to carry over. Every widget that holds its
        // own copy of the state has to be told.
        if (tab_ != 0 || focusedSurah_) {
            tab_ = 0;
            focusedSurah_.reset();
            stream_->setFocusedSurah(std::nullopt);
            toolbar_->setFocusedSurah(std::nullopt);
            tabs_->setSelected(0);
            stickyRow_->setSelected(0);
            updateTabVisibility();
        }
    }
    refreshTabsCount();
    // Taken and cleared before the early return below, so a list step that lands on a result
    // without a record cannot delay the record of a later root.
    const bool fromList = nextFromList_;
    nextFromList_ = false;
    // Only the last recorded id is kept: a repeated notification for the same root records nothing
    // more, while going from A to B and back to A records A again.
    if (r->category != WordCategory::root || !r->id || r->id == recordedRootId_) return;
    recordedRootId_ = r->id;
    // The wait for the previous root is given up here. Stepping from A through B to C within the
    // delay, without scrolling, therefore records only C.
    if (openRecordTimer_) platform::Clock::current().cancel(openRecordTimer_);
    openRecordTimer_ = 0;
    openRecordPending_ = false;
    if (fromList) {
        openRecordPending_ = true;
        openRecordTimer_ = platform::Clock::current().singleShot(kOpenRecordDelayMs, this, [this] {
            // The timer has fired, so its id is cleared first; otherwise recordOpenNow would
            // cancel an id that is already spent.
            openRecordTimer_ = 0;
            recordOpenNow();
        });
    } else {
        recordRootOpened();
    }
}

// Reached from the delay timer or from the first scroll, whichever comes first. The pending flag
// lets one of them through and turns the other into a no-op.
void SearchDetailsScreen::recordOpenNow() {
    if (!openRecordPending_) return;
    openRecordPending_ = false;
    if (openRecordTimer_) platform::Clock::current().cancel(openRecordTimer_);
    openRecordTimer_ = 0;
    recordRootOpened();
}

void SearchDetailsScreen::recordRootOpened() {
    // Counts the records started, not those that have completed.
    ++openRecords_;
    platform::detach([](std::shared_ptr<RootsController> c) -> QCoro::Task<> {
        QCoro::Task<> recording = c->recordRootOpened();
        co_await std::move(recording);
    }(controller_));
}

std::optional<int> SearchDetailsScreen::capsuleLevel() const { return controller_->normalizedProgressLevel(); }

// Only starts the saving. The capsule is not touched here; it is refreshed by the observer on the
// learning progress.
void SearchDetailsScreen::pickLevel(int level) {
    platform::detach([](std::shared_ptr<RootsController> c, double level) -> QCoro::Task<> {
        QCoro::Task<bool> saving = c->saveLearningProgress(level);
        co_await std::move(saving);
    }(controller_, level));
}

// Scrolling by the reader shows interest in the root, so a waiting record is sent at once. Moves
// made while jumping_ is set do not count.
void SearchDetailsScreen::onReaderScrolled() {
    if (jumping_) return;
    recordOpenNow();
}

// The single entry for a change of focus, used by the stream, the toolbar and the index; none
// means all surahs. The early return keeps a repeated choice from scrolling the pane back to its
// top.
void SearchDetailsScreen::focusSurah(std::optional<QString> surah) {
    if (surah == focusedSurah_) return;
    focusedSurah_ = std::move(surah);
    stream_->setFocusedSurah(focusedSurah_);
    toolbar_->setFocusedSurah(focusedSurah_);
    // After the stream has the new focus, because the index marks the surah the stream reports as
    // shown.
    refreshIndex();
    // In two panes the narrowed stream starts at its top; the single column keeps its offset.
    if (lastMode_ == RootDetailsMode::twoPane)
        QTimer::singleShot(0, this, [this] { jumpTo(ayahScroll_, 0); });
}

// Hands the index a complete new set of options, so the focus callback must be included each time.
// A null map means still loading; an empty one means loaded without verses.
void SearchDetailsScreen::refreshIndex() {
    SurahIndexColumn::Options o;
    o.entries = surahNavEntries(controller_->ayahsBySurah.peek());
    o.focusedSurah = stream_->shownSurah();
    o.onFocusSurah = [this](std::optional<QString> s) { focusSurah(std::move(s)); };
    o.loading = !controller_->ayahsBySurah.peek();
    o.headerHeight = kIndexHeader;
    o.bottomInset = chrome_.dockClearance + kStreamEndGap + chrome_.safeBottom;
    index_->update(o);
}

// Position -1 stands for all surahs, one place before the first. With three surahs, +1 from "all"
// gives the first and -1 from the first gives "all" again; +1 from the last (2 + 1 = 3) and -1
// from "all" (-2) do nothing, so the steps do not wrap round.
void SearchDetailsScreen::stepSurahFocus(int delta) {
    const AyahsBySurah map = controller_->ayahsBySurah.peek();
    if (!map || map->empty()) return;
    int position = -1;
    if (const std::optional<QString> shown = stream_->shownSurah())
        for (int i = 0; i < int(map->size()); ++i)
            if ((*map)[size_t(i)].first == *shown) position = i;
    const int next = position + delta;
    if (next < -1 || next >= int(map->size())) return;
    focusSurah(next == -1 ? std::nullopt : std::optional<QString>((*map)[size_t(next)].first));
}

void SearchDetailsScreen::resizeEvent(QResizeEvent*) { relayout(); }

// The order is fixed: resolve the new layout, carry the reader's place across while layout_ still
// holds the old one, apply the mode, and only then set geometry, which reads the new widths. The
// safe insets are taken off first, so the layout is chosen by the usable width.
void SearchDetailsScreen::relayout() {
    const QMarginsF safe = WindowInsets::viewPadding().peek();
    const double width = std::max(0.0, this->width() - safe.left() - safe.right());
    const RootDetailsLayout next = RootDetailsLayout::resolve(hasList(), listHidden_, width);
    chrome_ = chrome();
    carryPlaceAcross(next);
    // Also true while the stream has no parent or hangs directly on the screen, that is, sits in
    // neither of its boxes.
    const bool modeChanged = !(next == layout_) || !stream_->parentWidget() || stream_->parentWidget() == this;
    // The list can change width without a change of mode, and the stepper and list column depend
    // on it.
    const bool listChanged = next.listWidth != layout_.listWidth || next.roomy != layout_.roomy;
    layout_ = next;
    if (!layout_.isTwoPane()) dropSurfaceForLayout();
    if (modeChanged) applyMode();
    if (modeChanged || listChanged) {
        refreshStepper();
        refreshListColumn();
    }
    if (meaningBody_) meaningBody_->setOpenTopic(openTopicAction());
    placeWidgets();
    refreshSurface();
    refreshShortcuts();
    slideCapsule();
    if (!layout_.isTwoPane() && layout_.roomy) scheduleTabsMeasure();
}

// Switches the widgets to layout_, which must already hold the new layout. Geometry is left to
// placeWidgets.
void SearchDetailsScreen::applyMode() {
    const bool two = layout_.isTwoPane();
    VerseStream::Options so = stream_->options();
    so.twoPane = two;
    so.roomy = layout_.roomy;
    stream_->setOptions(so);
    if (two) {
        // The old box lets go of the stream before the new one takes it, so it never belongs to
        // both.
        singleStreamBox_->setChild(nullptr);
        paneStreamBox_->setChild(stream_);
        // The width left over beside a 760 wide stream and the index: a verse region of 1100 with
        // an index of 260 leaves 1100 - 260 - 16 - 760 = 64. A narrower region gives 0, and so
        // does a layout without an index.
        const int endInset =
            layout_.indexWidth > 0 ? int(std::max(0.0, layout_.ayahsWidth - layout_.indexWidth - kIndexGap - 760)) : 0;
        paneStreamBox_->setMetrics(layout_.streamMaxWidth, 0, endInset);
        headerBox_->setMetrics(layout_.meaningWidth, 0, 0);
        header_->setInPane(true);
        header_->setStatsCapped(false);
        meaningBox_->setMetrics(layout_.meaningWidth, 0, 0);
        stepperBox_->setMetrics(layout_.meaningWidth, 0, 0);
        topGapBox_->setFixedHeight(kPaneTop);
        // The toolbar carries the menu only when there is no index column beside the stream.
        toolbar_->setWithMenu(layout_.indexWidth <= 0);
    } else {
        paneStreamBox_->setChild(nullptr);
        singleStreamBox_->setChild(stream_);
        headerBox_->setMetrics(kColumnMax, kSideInset, 0);
        header_->setInPane(false);
        header_->setStatsCapped(layout_.roomy);
        // The body keeps its text margins itself: its topic chips run through them.
        meaningBox_->setMetrics(layout_.meaningMaxWidth + 2 * kMeaningBleed, 0, 0);
        stepperBox_->setMetrics(kStepperCap, kSideInset, 0);
        topGapBox_->setFixedHeight(int(chrome_.topGap));
        // A medium window caps the tabs at 560.
        if (auto* cap = tabsBox_->findChild<CappedBox*>(QStringLiteral("rootDetails.tabsCap")))
            cap->setMetrics(layout_.roomy ? kMediumCap : kColumnMax, kSideInset, 0);
    }
    tabsBox_->setVisible(!two);
    ayahScroll_->setVisible(two);
    toolbar_->setVisible(two);
    index_->setVisible(two && layout_.indexWidth > 0);
    if (two) sticky_->hide();
    updateTabVisibility();
    refreshCapsule();
    // A body is made for one mode, so it is replaced when the mode differs; a relayout within the
    // same mode keeps it.
    if (!meaningBody_ || meaningBody_->twoPane() != two) rebuildMeaning();
    refreshPinnedBar();
}

// In two panes the tab has no effect: the meaning is always shown and the stream sits in its own
// pane. In one column tab 0 shows the meaning and tab 1 the verses.
void SearchDetailsScreen::updateTabVisibility() {
    const bool two = layout_.isTwoPane();
    meaningBox_->setVisible(two || tab_ == 0);
    singleStreamBox_->setVisible(!two && tab_ == 1);
}

// Places the panes by hand from right to left, because setGeometry is not mirrored for the layout
// direction: list, meaning, index, then verses at the left edge.
void SearchDetailsScreen::placeWidgets() {
    const QMarginsF safe = WindowInsets::viewPadding().peek();
    const QRect r = rect().adjusted(int(safe.left()), 0, -int(safe.right()), 0);
    if (!layout_.isTwoPane()) {
        mainScroll_->setGeometry(r);
        if (listColumn_) listColumn_->hide();
    } else {
        const int top = int(chrome_.topGap);
        QRect area = r.adjusted(kSideInset, top, -kSideInset, 0);
        if (listColumn_) {
            const int lw = int(layout_.listWidth);
            listColumn_->setVisible(lw > 0);
            if (lw > 0) {
                // QRect::right() is the last pixel inside, hence the + 1. For a window 1400 wide,
                // area runs from 24 to 1375; a list of 300 starts at 1076 and leaves area ending
                // at 1051. A meaning pane of 420 then starts at 632, and the verse region takes 24
                // to 607, with the 24 wide gutter between.
                listColumn_->setGeometry(area.right() + 1 - lw, area.top(), lw, area.height());
                area.setRight(area.right() - lw - kListGutter);
            }
        }
        const int mw = int(layout_.meaningWidth);
        mainScroll_->setGeometry(area.right() + 1 - mw, area.top(), mw, area.height());
        const QRect region(area.left(), area.top(), area.width() - mw - kPaneGutter, area.height());
        int streamRight = region.right() + 1;
        if (layout_.indexWidth > 0) {
            index_->setGeometry(streamRight - int(layout_.indexWidth), region.top(), int(layout_.indexWidth), region.height());
            // The index takes its width and a gap from the right of the region, so the toolbar and
            // the verses share what remains.
            streamRight -= int(layout_.indexWidth) + kIndexGap;
        }
        const QRect stream(region.left(), region.top(), streamRight - region.left(), region.height());
        toolbar_->setGeometry(stream.left(), stream.top(), stream.width(), AyahStreamToolbar::kHeight);
        ayahScroll_->setGeometry(stream.adjusted(0, AyahStreamToolbar::kHeight, 0, 0));
    }
    // The veil covers the scroll view, or both panes.
    QRect veiled = mainScroll_->geometry();
    // The list column stays outside the union, so it remains uncovered while a step loads.
    if (layout_.isTwoPane()) veiled = veiled.united(ayahScroll_->geometry()).united(toolbar_->geometry());
    if (layout_.isTwoPane() && layout_.indexWidth > 0) veiled = veiled.united(index_->geometry());
    quiet_->setGeometry(veiled);
    quiet_->setEnabledForLayout(layout_.roomy);
    coverPanes();
    sticky_->setGeometry(0, int(chrome_.topGap), width(), kStickyTop + TabsRow::kHeight + kStickyBottom);
    // The same caps as the tabs in the column, so both rows line up: a roomy window of 700 gives
    // min(560, 652) = 560, a narrow one of 400 gives 352.
    stickyRow_->setFixedWidth(std::min(int(layout_.roomy ? kMediumCap : kColumnMax), width() - 2 * kSideInset));
    placeCapsule();
    placePinnedBar();
    // The gutter line is painted by the screen itself and has to follow the panes.
    update();
}

void SearchDetailsScreen::placeCapsule() {
    // Hidden only when it is hidden itself: a screen laid out before it is shown places it too.
    if (capsule_->isHidden()) return;
    const QSize s = capsule_->sizeHint();
    int centre = width() / 2;
    if (layout_.isTwoPane()) centre = mainScroll_->geometry().center().x();
    // Slid away by three of its heights while the phone dock is hidden.
    const int away = int(std::lround(capsuleAway_ * kCapsuleAwayHeights * s.height()));
    // capsuleAway_ runs from 0 in place to 1 slid away. For a capsule 40 high, 1 moves it down by
    // 120 and 0.5 by 60.
    capsule_->setGeometry(centre - s.width() / 2, height() - int(chrome_.capsuleBottom) - s.height() + away, s.width(),
                          s.height());
    // The veil is raised first and the capsule second, which leaves the capsule on top and usable
    // while the veil shows.
    if (quiet_) quiet_->raise();
    capsule_->raise();
}

// Slides the capsule away only on a phone dock whose bar is hidden; in every other case the target
// is its normal place.
void SearchDetailsScreen::slideCapsule() {
    const platform::Rx<bool>* bar = shellNavBarVisible();
    const double target = chrome_.phoneDock && bar && !bar->peek() ? 1 : 0;
    // Being at the target is not enough to stop: a slide the other way may just have begun from
    // this very value and has to be turned round.
    if (target == capsuleAway_ && !capsuleSlide_->isRunning()) return;
    if (AppTheme::instance().reduceMotion.peek()) {
        // A running slide is stopped first, as its next step would overwrite the value set here.
        capsuleSlide_->stop();
        capsuleAway_ = target;
        placeCapsule();
        return;
    }
    // Starts from the current value, so a slide reversed halfway turns back without a jump.
    capsuleSlide_->run(platform::Tween{capsuleAway_, target, kCapsuleSlideMs, platform::Curves::easeInOut}, [this](double v) {
        capsuleAway_ = v;
        placeCapsule();
    });
}

void SearchDetailsScreen::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.fillRect(rect(), details_style::paneSurface(t));
    if (!layout_.isTwoPane()) return;
    // The gutter between the panes: a thin centred line.
    const QRect m = mainScroll_->geometry();
    // The verse region lies to the left of the meaning pane, so the middle of the gutter is 12
    // pixels left of that pane's edge.
    const int x = m.left() - kPaneGutter / 2;
    p.fillRect(QRect(x, m.top(), 1, m.height()), details_style::withAlpha(t.colorScheme.outlineVariant, kGutterLineOpacity));
}

// Watches other widgets for two purposes: to place the pinned bar again when the scrolled content
// changes its size, and to paint the sticky strip.
bool SearchDetailsScreen::eventFilter(QObject* watched, QEvent* event) {
    if (pinnedBar_ && (watched == mainScroll_->widget() || watched == mainScroll_->viewport()) &&
        (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        QTimer::singleShot(0, this, [this] { placePinnedBar(); });
    if (watched == sticky_ && event->type() == QEvent::Paint) {
        // An opaque fill keeps the content scrolling underneath from showing through. Returning
        // false lets the strip's normal paint handling go on.
        QPainter(sticky_).fillRect(sticky_->rect(), details_style::paneSurface(AppTheme::of(this)));
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace app
