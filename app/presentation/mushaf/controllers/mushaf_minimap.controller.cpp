/*
 * Keeps the strip's offset in step with the reader's page and turns drags, steps and scrubs into
 * page jumps. MinimapPitch converts between pixels and items, itemOfPage and pageOfItem between
 * items and pages. A drag goes through beginDrag and updateDrag and reaches the reader in
 * commitSettle; a scrub goes through enterScrub and updateScrubFraction and reaches it in endDrag.
 * While mode is not idle or settling_ is set, the reader's page changes do not move the strip.
 */
#include "app/presentation/mushaf/controllers/mushaf_minimap.controller.h"

#include "app/data/models/quran/quran_facts.h"
#include "app/infrastructure/analytics/analytics.service.h"
#include "app/presentation/mushaf/controllers/mushaf.controller.h"
#include "platform/async/detach.h"
#include "platform/registry/registry.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

constexpr double kFlickSeconds = 0.16;
constexpr int kFlickLimitPages = 10;
constexpr int kFlickLimitSpreads = 6;
constexpr int kScrubClickEvery = 20;

using platform::detach;

int nearest(double x) { return int(std::lround(x)); }

}  // namespace

// A width that is not finite or not above 1 counts as 1, so the divisions in itemAt never meet
// zero.
double MinimapPitch::in() const { return std::isfinite(in_) && in_ > 1 ? in_ : 1; }
double MinimapPitch::out() const { return std::isfinite(out_) && out_ > 1 ? out_ : 1; }

// Adds up whole pairs, then an odd item, then the fraction. With widths 60 and 40, x = 3.5 gives
// 100 + 60 + 0.5 * 40 = 180. Below zero every item has the in width.
double MinimapPitch::pxOf(double x) const {
    if (!std::isfinite(x)) return 0;
    if (x <= 0) return x * in();
    const double k = std::floor(x);
    const qint64 whole = qint64(k);
    const bool odd = whole % 2 == 1;
    return double(whole / 2) * pair() + (odd ? in() : 0) + (x - k) * (odd ? out() : in());
}

// The inverse of pxOf: with widths 60 and 40, p = 180 leaves r = 80 after one pair, which is past
// the first 60, so the item is 2 + 1 + 20 / 40 = 3.5.
double MinimapPitch::itemAt(double p) const {
    if (!std::isfinite(p)) return 0;
    if (p <= 0) return p / in();
    const double q = std::trunc(p / pair());
    const double r = p - q * pair();
    if (r < in()) return 2 * q + r / in();
    return 2 * q + 1 + (r - in()) / out();
}

// Pages 1 and 2 form spread 0, pages 3 and 4 spread 1.
int spreadOfPage(int page) { return (quran::clampPage(page) - 1) / 2; }
int rightPageOfSpread(int spread) { return std::clamp(spread, 0, quran::kSpreadCount - 1) * 2 + 1; }
int leftPageOfSpread(int spread) { return rightPageOfSpread(spread) + 1; }

// With 60-pixel items, offset 10 and a strip 600 wide, x = 180 lies 120 pixels left of the centre
// and gives item 12. The result is not clamped to the strip's ends.
int minimapItemAtStripX(const MinimapPitch& pitch, double offset, double stripWidth, double x) {
    return nearest(pitch.itemAt(pitch.pxOf(offset) + (stripWidth / 2 - x)));
}

MushafMinimapController::MushafMinimapController(MushafController* reader, QObject* parent)
    : platform::Controller(parent), reader_(reader) {}

MushafMinimapController::~MushafMinimapController() = default;

void MushafMinimapController::onInit() {
    followPage(reader_->currentPage().peek());
    pageObserver_ = new QObject(this);
    platform::ever(reader_->currentPage(), pageObserver_, [this] { onExternalPage(); });
}

void MushafMinimapController::onClose() {
    delete pageObserver_;
    pageObserver_ = nullptr;
}

void MushafMinimapController::feel(MinimapHaptic kind) const {
    if (haptic) haptic(kind);
}

void MushafMinimapController::followPage(int page) {
    sideFrom(page);
    previewPage = page;
    offset = double(itemOfPage(page));
}

void MushafMinimapController::onExternalPage() {
    if (mode.peek() != MinimapMode::idle || settling_) return;
    followPage(reader_->currentPage().peek());
}

int MushafMinimapController::itemOfPage(int page) const {
    page = quran::clampPage(page);
    return paired_ ? spreadOfPage(page) : page - 1;
}

// In a spread, side_ picks the page: 0 the right, odd one, 1 the left, even one.
int MushafMinimapController::pageOfItem(int item) const {
    item = std::clamp(item, 0, maxOffset());
    const int page = paired_ ? rightPageOfSpread(item) + side_ : item + 1;
    return quran::clampPage(page);
}

// Item numbers change meaning here (page 7 is item 6 alone but item 3 in spreads), so the offset
// is rebuilt from the previewed page. The drag origin restarts there too, which lets a running
// drag go on without a leap.
void MushafMinimapController::setPaired(bool paired) {
    if (paired == paired_) return;
    paired_ = paired;
    sideFrom(previewPage.peek());
    lastItem_ = itemOfPage(previewPage.peek());
    offset = double(lastItem_);
    dragOriginPx_ = pitch.pxOf(offset.peek());
    dragDeltaPx_ = 0;
}

void MushafMinimapController::beginDrag(double at) {
    if (isScrubbing()) return;
    // A drag that begins during a settle takes over from it.
    settling_ = false;
    mode = MinimapMode::stepping;
    offset = std::clamp(at, 0.0, double(maxOffset()));
    dragOriginPx_ = pitch.pxOf(offset.peek());
    dragDeltaPx_ = 0;
    lastItem_ = nearest(offset.peek());
    sideFrom(reader_->currentPage().peek());
    previewPage = pageOfItem(lastItem_);
}

void MushafMinimapController::updateDrag(double dx) {
    if (mode.peek() != MinimapMode::stepping) return;
    dragDeltaPx_ += dx;
    const double item = pitch.itemAt(dragOriginPx_ + dragDeltaPx_);
    const double clamped = std::clamp(item, 0.0, double(maxOffset()));
    // Dragging past an end builds up no slack.
    if (clamped != item) dragDeltaPx_ = pitch.pxOf(clamped) - dragOriginPx_;
    offset = clamped;
    // The preview and the click follow the nearest item, so moves within one item change only the
    // offset.
    if (nearest(clamped) != lastItem_) {
        lastItem_ = nearest(clamped);
        previewPage = pageOfItem(lastItem_);
        feel(MinimapHaptic::selectionClick);
    }
}

// A flick adds the distance covered in kFlickSeconds: at 60 pixels per item, a velocity of 1500
// adds 1500 * 0.16 / 60 = 4 items, and 6000 would add 16 but is held to 10 pages (6 spreads when
// paired). A velocity that is not finite adds nothing.
int MushafMinimapController::settleTarget(double velocity) const {
    const double limit = paired_ ? kFlickLimitSpreads : kFlickLimitPages;
    const double delta = std::isfinite(velocity) ? std::clamp(velocity * kFlickSeconds / pitch.average(), -limit, limit) : 0;
    return std::clamp(nearest(offset.peek() + delta), 0, maxOffset());
}

void MushafMinimapController::beginSettle() {
    // Set before mode turns idle, so that onExternalPage never finds both clear in between.
    settling_ = true;
    mode = MinimapMode::idle;
}

void MushafMinimapController::commitSettle(int item) {
    settling_ = false;
    item = std::clamp(item, 0, maxOffset());
    offset = double(item);
    previewPage = pageOfItem(item);
    // A strip that settles back on the reader's own page causes no jump.
    if (previewPage.peek() != reader_->currentPage().peek())
        detach(reader_->jumpTo(PageTarget{previewPage.peek()}, {.source = MushafNavSource::user}));
}

void MushafMinimapController::abortSettle() {
    if (!settling_) return;
    settling_ = false;
    followPage(reader_->currentPage().peek());
}

// Leaves offset alone; commitSettle sets it. During a drag or scrub nothing but the clamped item
// comes back.
int MushafMinimapController::beginStepTo(int item) {
    item = std::clamp(item, 0, maxOffset());
    if (mode.peek() != MinimapMode::idle) return item;
    settling_ = true;
    sideFrom(reader_->currentPage().peek());
    previewPage = pageOfItem(item);
    return item;
}

void MushafMinimapController::enterScrub() {
    if (isScrubbing()) return;
    mode = MinimapMode::scrubbing;
    settling_ = false;
    previewPage = reader_->currentPage().peek();
    sideFrom(previewPage.peek());
    feel(MinimapHaptic::mediumImpact);
    if (auto* analytics = platform::tryFind<AnalyticsService>()) analytics->capture(QStringLiteral("mushaf_minimap_scrub"));
}

void MushafMinimapController::updateScrubFraction(double fraction) {
    if (!isScrubbing()) return;
    const double f = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    offset = maxOffset() * f;
    // The page comes from the fraction and not from the offset, so a paired strip can still reach
    // both pages of a spread.
    const int page = quran::clampPage(nearest(f * (quran::kPageCount - 1) + 1));
    if (page == previewPage.peek()) return;
    previewPage = page;
    // Only a page actually landed on clicks: a scrub from 19 straight to 21 passes 20 in silence.
    if (page == 1 || page == quran::kPageCount || page % kScrubClickEvery == 0) feel(MinimapHaptic::selectionClick);
}

// Mode and page are read before the reset because only a scrub jumps the reader from here; after
// stepping, the offset stays where the drag left it.
void MushafMinimapController::endDrag() {
    const MinimapMode was = mode.peek();
    const int page = previewPage.peek();
    mode = MinimapMode::idle;
    settling_ = false;
    if (was != MinimapMode::scrubbing) return;
    sideFrom(page);
    offset = double(itemOfPage(page));
    detach(reader_->jumpTo(PageTarget{page}, {.source = MushafNavSource::user}));
}

void MushafMinimapController::cancel() {
    // A step drag or a settle is left to finish; otherwise the strip returns to the reader's page.
    if (mode.peek() == MinimapMode::stepping || settling_) return;
    mode = MinimapMode::idle;
    settling_ = false;
    followPage(reader_->currentPage().peek());
}

}  // namespace app
