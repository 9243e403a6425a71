/*
 * Shows mushaf pages in one of two containers, a horizontal pager or a vertical list, and tells
 * the host which page the reader has reached. Layout and size changes both end in
 * buildArrangement(), which creates, swaps or hides the containers. Both take their page slots
 * from makeSlot(), so all slots share one scroll gate and one picture cache. Jumps travel the
 * other way: they move the container, or set the host's page directly while no container is laid
 * out.
 */
#include "app/presentation/mushaf/modes/page_mode.view.h"

#include "app/data/models/quran/quran_facts.h"
#include "app/data/services/mushaf_color_config.service.h"
#include "app/data/services/mushaf_font.service.h"
#include "app/data/services/mushaf_page.service.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/mushaf/modes/mushaf_list_motion.h"
#include "app/presentation/mushaf/modes/mushaf_page_slot.widget.h"
#include "app/presentation/mushaf/widgets/mushaf_frame_views.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"
#include "platform/views/page_view.h"
#include "platform/views/scrolling.h"
#include "platform/views/ticker.h"

#include <QCoro/QCoroSignal>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// The vertical list: a page is as tall as its width at the page's proportions plus the page
// header (30) and footer (52), and never shorter than the view; dividers are 30 high.
constexpr double kPageAspect = 1.32;
constexpr double kHeaderFooter = 30 + 52;
constexpr int kPageModeViewDividerHeight = 30;
// Rows this far outside the list's view are built ahead, as a list's cache extent.
constexpr int kPageModeViewCacheExtent = 250;

// A row of the vertical list: a page slot above a divider, built only near the view.
class VerticalRow : public QWidget {
public:
    VerticalRow(int page, QWidget* parent = nullptr) : QWidget(parent), page_(page) {}
    int page() const { return page_; }
    MushafPageSlot* slot() const { return slot_; }
    bool built() const { return slot_ != nullptr; }
    // Takes the slot over as a child, so release() may delete it. The last page gets no divider,
    // which matches the shorter row height set in syncListRows().
    void build(MushafPageSlot* slot, MushafColorConfigService* config, int pageHeight) {
        slot_ = slot;
        slot_->setParent(this);
        slot_->setGeometry(0, 0, width(), pageHeight);
        slot_->show();
        if (page_ < quran::kPageCount) {
            divider_ = new MushafPageSeam(config, this);
            divider_->setGeometry(0, pageHeight, width(), kPageModeViewDividerHeight);
            divider_->show();
        }
        pageHeight_ = pageHeight;
    }
    // Only the contents go; the row keeps its fixed height, so scroll offsets stay put while pages
    // come and go. Clearing the pointers makes built() false and a second call harmless.
    void release() {
        delete slot_;
        delete divider_;
        slot_ = nullptr;
        divider_ = nullptr;
    }

protected:
    // The children are placed by hand, without a layout. The slot uses the stored page height,
    // since the row's own height also includes the divider.
    void resizeEvent(QResizeEvent*) override {
        if (slot_) slot_->setGeometry(0, 0, width(), pageHeight_);
        if (divider_) divider_->setGeometry(0, pageHeight_, width(), kPageModeViewDividerHeight);
    }

private:
    int page_;
    int pageHeight_ = 0;
    MushafPageSlot* slot_ = nullptr;
    QWidget* divider_ = nullptr;
};

}  // namespace

PageModeView::PageModeView(MushafModeHost* host, MushafOverlayInputs* inputs, Options options, QWidget* parent)
    : QWidget(parent), host_(host), inputs_(inputs), options_(std::move(options)) {
    auto& registry = platform::Registry::instance();
    pages_ = registry.tryFind<MushafPageService>();
    fonts_ = registry.tryFind<MushafFontService>();
    config_ = registry.tryFind<MushafColorConfigService>();
    gate_ = new MushafScrollGate([this] { warmAtIdle(); }, [this] { beginStepWarm(); }, this);
    rasters_ = std::make_unique<MushafPageRasterCache>(
        [this](int page) { return pages_ ? pages_->notifier(page).peek() : PageRenderModelPtr(); },
        [this]() -> const QList<QuranSurah>* {
            return pages_ && pages_->cachedChapters() ? &*pages_->cachedChapters() : nullptr;
        });
    // The option wins, then the primary screen's height, then 800, which gives the pull a
    // reference of 0.45 * 800 = 360.
    const double screen = options_.screenHeight > 0 ? options_.screenHeight
                          : QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size().height()
                                                             : 800;
    if (options_.search) pull_ = std::make_unique<MushafPullSearchHost>(options_.search, screen);
    if (config_) connect(&config_->configVersion, &platform::RxBase::changed, this, [this] { dropRasters(); });
    // Set before connecting, so the first move is compared with the real starting page and not
    // with the default of 1.
    lastPage_ = host_->currentPage().peek();
    connect(&host_->currentPage(), &platform::RxBase::changed, this,
            [this] { onPageMoved(host_->currentPage().peek()); });
    host_->attachView(this);
    // Waits a frame, so that a layout given in the meantime can set pagerSpread_, which
    // warmAtIdle() reads.
    afterFrame([this] { warmAtIdle(); });
}

// The pager and the list are deleted here by hand because their slots hold a raw pointer to the
// picture cache. Left to QWidget's destructor, they would go only after the rasters_ member was
// already destroyed.
PageModeView::~PageModeView() {
    disposed_ = true;
    cancelRasterTimer();
    rasters_->dispose();
    host_->detachView(this);
    gate_->dispose();
    delete pager_;
    delete list_;
}

void PageModeView::afterFrame(std::function<void()> fn) {
    platform::Clock::current().singleShot(platform::Ticker::kFrameMs, this, std::move(fn));
}

// An unchanged layout is skipped only once a pager or list exists, so the first call builds even
// when it equals the default. From then on resizeEvent() no longer overwrites the layout's size
// with the widget's own.
void PageModeView::setReadingLayout(const MushafReadingLayout& layout) {
    layoutGiven_ = true;
    if (layout == layout_ && (pager_ || list_)) return;
    layout_ = layout;
    buildArrangement();
}

void PageModeView::resizeEvent(QResizeEvent*) {
    // A window's new metrics invalidate every picture.
    if (lastSize_) dropRasters();
    if (!layoutGiven_) layout_.size = size();
    buildArrangement();
}

void PageModeView::buildArrangement() {
    const QSizeF size = layout_.size;
    // The first size has nothing to replace, so it starts no round here; the constructor's warm-up
    // covers it.
    if (lastSize_ && *lastSize_ != size)
        afterFrame([this] {
            if (!disposed_) beginRasterRound();
        });
    lastSize_ = size;
    if (layout_.arrangement == MushafPageArrangement::vertical) {
        // The pager goes but pagerSpread_ keeps its value, so code asking about the visible
        // arrangement must use spread(), which also checks for the vertical list.
        releasePager();
        ensureList();
        list_->setGeometry(rect());
        list_->show();
        syncListRows();
        return;
    }
    // The list is hidden before the sync because syncListRows() releases every built row of a list
    // that is not visible. The list and its empty rows stay for the next switch back.
    if (list_ && list_->isVisible()) {
        list_->hide();
        syncListRows();
    }
    platform::PageView* pager = ensurePager(layout_.arrangement == MushafPageArrangement::spread,
                                            layout_.arrangement == MushafPageArrangement::widthFit);
    pager->setGeometry(rect());
    pager->show();
}

// Reuses the pager while both flags match, otherwise replaces it with one opened at the host's
// current page. In a spread, pages 7 and 8 both give index (7 - 1) / 2 = (8 - 1) / 2 = 3.
platform::PageView* PageModeView::ensurePager(bool spread, bool widthFit) {
    if (pager_ && pagerSpread_ == spread && pagerWidthFit_ == widthFit) return pager_;
    if (pager_) {
        pager_->hide();
        pager_->deleteLater();
    }
    // Both flags must be set before the item builder is installed, because buildPagerItem() reads
    // them to choose the kind of page.
    pagerSpread_ = spread;
    pagerWidthFit_ = widthFit;
    const int current = quran::clampPage(host_->currentPage().peek());
    auto* pager = new platform::PageView(this);
    pager_ = pager;
    pager->setObjectName(QStringLiteral("pager-%1-%2").arg(spread ? "true" : "false", widthFit ? "true" : "false"));
    pager->setGeometry(rect());
    // Made before the pages, which hand it their own scroll views.
    wheel_ = new MushafWheelPageTurner(pager, [this](bool forward) { host_->turnPage(forward); });
    pager->setItemBuilder(spread ? quran::kSpreadCount : quran::kPageCount, [this](int i) { return buildPagerItem(i); },
                          spread ? (current - 1) / 2 : current - 1);
    // A spread reports its odd page: index 3 becomes 2 * 3 + 1 = 7, while in a single-page pager
    // it becomes page 4.
    connect(pager, &platform::PageView::pageChanged, this,
            [this](int i) { host_->onPageChanged(pagerSpread_ ? 2 * i + 1 : i + 1, MushafNavSource::user); });
    gate_->watch(pager, [pager] { return double(pager->width()); });
    // The pager is also the context of these connections, so they end with it and each new pager
    // is wired again.
    if (pull_ && !spread && !widthFit) pull_->watch(pager, pager);
    return pager;
}

void PageModeView::releasePager() {
    if (!pager_) return;
    pager_->hide();
    pager_->deleteLater();
    pager_ = nullptr;
}

// neighbourStep is how many pages one turn moves, 1 for single pages and 2 for spreads; 0 turns
// the preparation off. The wheel turner is held weakly because the slot may report its page view
// after the pager has been replaced.
MushafPageSlot* PageModeView::makeSlot(int page, bool scrollable, double sideInset, QWidget* parent, int neighbourStep) {
    MushafPageSlot::Setup setup{gate_, rasters_.get(), inputs_, options_.onLabelTap, {},
                                options_.prepareNeighbours ? neighbourStep : 0};
    if (scrollable)
        setup.onPageView = [wheel = QPointer<MushafWheelPageTurner>(wheel_)](MushafPageWidget* view) {
            if (wheel) wheel->watchNested(view->scrollArea());
        };
    return new MushafPageSlot(page, scrollable, sideInset, std::move(setup), parent);
}

QWidget* PageModeView::buildPagerItem(int index) {
    if (!pagerSpread_)
        return makeSlot(index + 1, pagerWidthFit_, pagerWidthFit_ ? layout_.inset : 0, nullptr, 1);
    // The row runs right to left: the odd page is the right half.
    auto* row = new QWidget;
    row->setLayoutDirection(Qt::RightToLeft);
    auto* h = cardRow(row, {0, 0, 0, 0}, 0);
    h->addWidget(makeSlot(2 * index + 1, false, 0, row, 2), 1);
    h->addWidget(makeSlot(2 * index + 2, false, 0, row, 2), 1);
    return row;
}

// With a box 800 wide and 700 high and an inset of 10, the page is 780 * 1.32 + 82 = 1111.6 high.
// At a width of 400 it would be only 583.6, so the box height of 700 is used instead.
double PageModeView::verticalPageHeight() const {
    const QSizeF box = layout_.size.isEmpty() ? QSizeF(size()) : layout_.size;
    return std::max(box.height(), (box.width() - 2 * layout_.inset) * kPageAspect + kHeaderFooter);
}

void PageModeView::ensureList() {
    if (list_) return;
    auto* list = new platform::IndexedList(this);
    list_ = list;
    list->setDragToScroll(true);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int current = quran::clampPage(host_->currentPage().peek());
    listInitialIndex_ = current - 1;
    // Counts the opening page as already reported, so placing the list there does not send it back
    // to the host as a user move.
    lastReported_ = current;
    // Every page gets an empty row at once, which gives the list its full length; syncListRows()
    // fills the rows near the view.
    for (int page = 1; page <= quran::kPageCount; ++page) list->addItem(new VerticalRow(page));
    gate_->watch(list, [list] { return double(list->viewport()->height()); });
    connect(list, &platform::IndexedList::positionsChanged, this, [this] {
        syncListRows();
        onListPositions();
    });
}

// Brings the rows in line with the layout, the visibility and the scroll position. It runs on
// every position change, so it must stay cheap when nothing differs: heights are reset only on a
// new page height or inset, and slots are made or deleted only at the edges of the built range.
void PageModeView::syncListRows() {
    if (!list_) return;
    const bool visible = list_->isVisible();
    const double pageHeight = std::round(verticalPageHeight());
    if (pageHeight != listPageHeight_ || layout_.inset != listInset_) {
        // New page heights: every row is laid out again and the current page comes back.
        listPageHeight_ = pageHeight;
        listInset_ = layout_.inset;
        for (int i = 0; i < quran::kPageCount; ++i) {
            auto* row = static_cast<VerticalRow*>(list_->item(i));
            row->release();
            row->setFixedHeight(int(pageHeight) + (i + 1 < quran::kPageCount ? kPageModeViewDividerHeight : 0));
        }
        // A list already placed returns to the host's current page; one not yet placed keeps the
        // index chosen in ensureList().
        if (listPlaced_) listInitialIndex_ = quran::clampPage(host_->currentPage().peek()) - 1, listPlaced_ = false;
    }
    if (visible && !listPlaced_ && list_->viewport()->height() > 0) {
        // Set before scrolling, so a position change raised by the scroll itself does not place
        // the list again.
        listPlaced_ = true;
        // Applies the new row heights now; otherwise the scroll would aim at offsets from the old
        // layout.
        list_->widget()->layout()->activate();
        list_->scrollToIndex(listInitialIndex_);
    }
    const int top = list_->verticalScrollBar()->value() - kPageModeViewCacheExtent;
    const int bottom = list_->verticalScrollBar()->value() + list_->viewport()->height() + kPageModeViewCacheExtent;
    // A hidden or unplaced list gets an empty range, first past the end and last at -1, so no row
    // is wanted and all built ones are released. At offset 1000 with a view 700 high, the range
    // runs from 750 to 1950.
    const int first = visible && listPlaced_ ? list_->indexAtOffset(std::max(0, top)) : quran::kPageCount;
    const int last = visible && listPlaced_ ? list_->indexAtOffset(bottom) : -1;
    for (int i = 0; i < quran::kPageCount; ++i) {
        auto* row = static_cast<VerticalRow*>(list_->item(i));
        const bool wanted = i >= first && i <= last;
        if (wanted && !row->built())
            row->build(makeSlot(i + 1, false, layout_.inset, nullptr), config_, int(listPageHeight_));
        else if (!wanted && row->built())
            row->release();
    }
}

// Positions are fractions of the view, 0 at its top and 1 at its bottom. The first row covering at
// least half of the view becomes the current page: with one row ending at 0.45 and the next
// filling the rest, the second wins with 0.55. If none covers half, the first position listed is
// taken.
void PageModeView::onListPositions() {
    if (!list_ || !listPlaced_ || !list_->isVisible()) return;
    const auto positions = list_->positions();
    if (positions.isEmpty()) return;
    std::optional<int> index;
    for (const auto& p : positions) {
        if (!(p.trailing > 0 && p.leading < 1)) continue;
        if (std::min(p.trailing, 1.0) - std::max(p.leading, 0.0) >= 0.5) {
            index = p.index;
            break;
        }
    }
    if (!index) index = positions.front().index;
    const int page = *index + 1;
    if (page == lastReported_) return;
    lastReported_ = page;
    host_->onPageChanged(page, MushafNavSource::user);
}

// The direction steers which pages are warmed and recorded first. A notification with the same
// page leaves it as it was.
void PageModeView::onPageMoved(int page) {
    if (page != lastPage_) forward_ = page > lastPage_;
    lastPage_ = page;
}

// The visibility test skips slots in a hidden pager that still waits for its deletion, which may
// hold the same page.
MushafPageSlot* PageModeView::slotFor(int page) const {
    for (MushafPageSlot* slot : findChildren<MushafPageSlot*>())
        if (slot->page() == page && slot->isVisibleTo(this)) return slot;
    return nullptr;
}

QCoro::Task<> PageModeView::jumpToPage(int page, bool animate) {
    page = quran::clampPage(page);
    QPointer<PageModeView> self(this);
    if (layout_.arrangement == MushafPageArrangement::vertical) {
        // Without a placed list there is nothing to scroll, so only the host's page changes.
        if (!list_ || !listPlaced_) {
            host_->currentPage() = page;
            co_return;
        }
        auto jumping = mushafListJump(list_, page - 1, animate);
        co_await std::move(jumping);
        co_return;
    }
    const int index = pagerSpread_ ? (page - 1) / 2 : page - 1;
    if (!pager_ || pager_->width() <= 0) {
        host_->currentPage() = page;
        co_return;
    }
    if (!animate) {
        pager_->jumpToPage(index);
        co_return;
    }
    QPointer<platform::PageView> pager = pager_;
    pager->animateToPage(index);
    // If the pager is not moving after the call, no scrollEnded would follow and the await would
    // never finish.
    if (!pager->scrolling()) co_return;
    auto ended = qCoro(pager.data(), &platform::PageView::scrollEnded);
    co_await std::move(ended);
}

// An empty result means no scroll was started: only a placed vertical list can move by a
// screenful, here the view's height.
std::optional<QCoro::Task<>> PageModeView::scrollScreenful(bool forward) {
    if (layout_.arrangement != MushafPageArrangement::vertical || !list_ || !listPlaced_ || height() <= 0)
        return std::nullopt;
    return mushafListScreenful(list_, forward, height());
}

}  // namespace app
