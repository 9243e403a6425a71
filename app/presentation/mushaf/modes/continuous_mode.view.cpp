#include "app/presentation/mushaf/modes/continuous_mode.view.h"

#include "app/data/models/quran/quran_facts.h"
#include "app/data/services/mushaf_color_config.service.h"
#include "app/data/services/mushaf_page.service.h"
#include "app/presentation/mushaf/widgets/mushaf_page_frame.painter.h"
#include "platform/registry/registry.h"

#include "app/presentation/mushaf/modes/mushaf_list_motion.h"

#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// Rows this far outside the view are built ahead, as a list's cache extent.
constexpr int kCacheExtent = 250;

}  // namespace

ContinuousModeView::ContinuousModeView(MushafModeHost* host, MushafOverlayInputs* inputs, double fontScale,
                                       QWidget* parent)
    : QWidget(parent), host_(host), inputs_(inputs), fontScale_(std::clamp(fontScale, 0.5, 3.0)) {
    pages_ = platform::Registry::instance().tryFind<MushafPageService>();
    gate_ = new MushafScrollGate(
        [this] {
            if (pages_) pages_->onPageSettled(quran::clampPage(host_->currentPage().peek()));
        },
        {}, this);
    budget_ = new ContinuousResolveBudget(this);
    list_ = new platform::IndexedList(this);
    list_->setDragToScroll(true);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The chrome's room is kept outside the list (see resizeEvent): its ends take the page's own margin.
    const QMarginsF margin = mushafPageContentMargin(false, 0, MushafWindowPadding{});
    list_->setEndSpacing(int(margin.top()), int(margin.bottom()));
    const int current = quran::clampPage(host_->currentPage().peek());
    initialIndex_ = current - 1;
    lastReported_ = 0;
    ContinuousSlot::Setup setup;
    setup.gate = gate_;
    setup.budget = budget_;
    setup.inputs = inputs_;
    setup.setHeight = [this](ContinuousSlot* slot, int h) {
        list_->setRowHeight(slot->page() - 1, h);
        // Rows that shrink bring the next into view without a scroll: those come near are built,
        // once the slot that shrank is done.
        if (syncQueued_) return;
        syncQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                syncQueued_ = false;
                syncBuilt();
            },
            Qt::QueuedConnection);
    };
    for (int page = 1; page <= quran::kPageCount; ++page) {
        auto* slot = new ContinuousSlot(page, fontScale_, setup);
        slot->setFixedHeight(slot->wantedHeight());
        list_->addItem(slot);
    }
    gate_->watch(list_, [this] { return double(list_->viewport()->height()); });
    connect(list_, &platform::IndexedList::positionsChanged, this, [this] {
        syncBuilt();
        onPositions();
    });
    host_->attachView(this);
}

ContinuousModeView::~ContinuousModeView() {
    gate_->dispose();
    host_->detachView(this);
    delete list_;
    list_ = nullptr;
}

ContinuousSlot* ContinuousModeView::slotAt(int page) const {
    return list_ ? static_cast<ContinuousSlot*>(list_->item(page - 1)) : nullptr;
}

void ContinuousModeView::setFontScale(double scale) {
    scale = std::clamp(scale, 0.5, 3.0);
    if (scale == fontScale_) return;
    fontScale_ = scale;
    // Nothing is rebuilt or resized here: the shown pages resolve again one per frame, those in
    // view first, and the rest take their new height when they are built again.
    for (int page = 1; page <= quran::kPageCount; ++page) slotAt(page)->setFontScale(scale);
    syncBuilt();
    if (!placed_) return;
    const int first = std::max(list_->firstVisibleIndex(), 0);
    for (int i = first; i < quran::kPageCount; ++i) {
        auto* slot = slotAt(i + 1);
        if (!slot->built()) break;
        slot->retryResolve();
    }
    for (int i = first - 1; i >= 0; --i) {
        auto* slot = slotAt(i + 1);
        if (!slot->built()) break;
        slot->retryResolve();
    }
}

void ContinuousModeView::resizeEvent(QResizeEvent*) {
    // The text scrolls between the chrome's top and bottom rows, never under them.
    const MushafWindowPadding room = mushafWindowPadding();
    list_->setGeometry(rect().adjusted(0, int(std::ceil(room.top)), 0, -int(std::ceil(room.bottom))));
    place();
    syncBuilt();
}

void ContinuousModeView::paintEvent(QPaintEvent*) {
    // The paper under the chrome, around the list.
    QPainter p(this);
    auto* config = platform::Registry::instance().tryFind<MushafColorConfigService>();
    p.fillRect(rect(), config ? config->pageTheme().preset.background() : palette().window().color());
}

void ContinuousModeView::showEvent(QShowEvent*) {
    place();
    syncBuilt();
}

void ContinuousModeView::place() {
    if (placed_ || list_->viewport()->height() <= 0 || !isVisible()) return;
    placed_ = true;
    list_->scrollToIndex(initialIndex_);
}

// Slots near the view are built (and may resolve); the rest stay placeholders.
void ContinuousModeView::syncBuilt() {
    if (!list_ || !placed_) return;
    const int value = list_->verticalScrollBar()->value();
    const int first = list_->indexAtOffset(std::max(0, value - kCacheExtent));
    const int last = list_->indexAtOffset(value + list_->viewport()->height() + kCacheExtent);
    for (int i = 0; i < quran::kPageCount; ++i) {
        auto* slot = static_cast<ContinuousSlot*>(list_->item(i));
        slot->setBuilt(i >= first && i <= last);
    }
}

void ContinuousModeView::onPositions() {
    if (!placed_) return;
    const int index = list_->firstVisibleIndex();
    if (index < 0) return;
    const int page = index + 1;
    if (page == lastReported_) return;
    lastReported_ = page;
    host_->onPageChanged(page, MushafNavSource::user);
}

QCoro::Task<> ContinuousModeView::jumpToPage(int page, bool animate) {
    page = quran::clampPage(page);
    if (!placed_) {
        host_->currentPage() = page;
        initialIndex_ = page - 1;
        co_return;
    }
    auto jumping = mushafListJump(list_, page - 1, animate);
    co_await std::move(jumping);
}

std::optional<QCoro::Task<>> ContinuousModeView::scrollScreenful(bool forward) {
    if (!placed_ || height() <= 0) return std::nullopt;
    return mushafListScreenful(list_, forward, height());
}

}  // namespace app
