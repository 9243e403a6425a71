/*
 * Replaces estimated placeholders with real pages, one costly step per frame when the slots share
 * a budget. A built slot asks for the frame's grant and creates a page item, which follows its
 * page's model and font and lays out segments once both are in. The item's contentChanged leads to
 * syncHeight, which hands the row its new height. A new text size takes two grants: one creates a
 * hidden replacement, the other swaps it in after its text is drawn.
 */
#include "app/presentation/mushaf/modes/continuous_slot.widget.h"

#include "app/data/models/quran/quran_facts.h"
#include "app/data/services/mushaf_color_config.service.h"
#include "app/data/services/mushaf_font.service.h"
#include "app/data/services/mushaf_page.service.h"
#include "app/presentation/mushaf/modes/continuous_block.widget.h"
#include "app/presentation/mushaf/modes/mushaf_scroll_gate.h"
#include "app/presentation/mushaf/widgets/mushaf_frame_views.h"
#include "app/presentation/mushaf/widgets/mushaf_page_frame.painter.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"
#include "platform/views/ticker.h"

#include <QMetaObject>
#include <QPainter>
#include <QResizeEvent>

#include <cmath>
#include <iterator>
#include <limits>

namespace app {

namespace {

// The text column: 600 + 80 per unit of scale, between 680 and 760, and 12 from each edge at
// least; the placeholder's estimate is a page's area of text over the column.
constexpr double kMeasureBase = 600, kMeasurePerScale = 80, kMeasureMin = 680, kMeasureMax = 760;
constexpr double kEdge = 12;
constexpr double kDefaultColumn = 456;
constexpr double kPageTextArea = 307'000;
constexpr double kMinPlaceholder = 120;
// Segments: text at 24 per unit of scale, the basmala at 30 with 6 above and below, surah
// headers in a box 64 high, dividers 30 high.
constexpr double kTextSize = 24;
constexpr double kBasmalaSize = 30;
constexpr double kBasmalaGap = 6;
constexpr int kHeaderHeight = 64;
constexpr int kDividerHeight = 30;
// The busy placeholder's spinner.
constexpr double kSpinner = 20, kSpinnerStroke = 2, kSpinnerAlpha = 0.3;

MushafPageTheme defaultTheme(MushafColorConfigService* config) {
    return config ? config->pageTheme() : MushafPageTheme{mushafDefaultPreset(MushafBrightness::light)};
}

// The basmala line between blocks.
class BasmalaSegment : public QWidget {
public:
    BasmalaSegment(MushafPageTheme theme, QWidget* parent) : QWidget(parent), theme_(std::move(theme)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // At scale 1 the segment is 62 high: the gaps take 12 and leave 50, and 0.6 of that is the
        // 30 of kBasmalaSize.
        p.translate(0, kBasmalaGap);
        // The basmala painter draws its glyph at 0.6 of the slot's height.
        paintMushafBasmallah(p, QSizeF(width(), height() - 2 * kBasmalaGap), theme_);
    }

private:
    MushafPageTheme theme_;
};

}  // namespace

// The clamp lets the width move only between scales 1 and 2: 1 gives 680, 1.5 gives 720 and 2
// gives 760, while 0.5 would give 640 and is held at 680.
double mushafContinuousMaxMeasure(double scale) {
    return std::clamp(kMeasureBase + kMeasurePerScale * scale, kMeasureMin, kMeasureMax);
}

double mushafContinuousMeasure(double width, double scale) {
    return std::min(mushafContinuousMaxMeasure(scale), width - 2 * kEdge);
}

double mushafContinuousPlaceholderHeight(double width, double scale) {
    double column = std::isfinite(width) ? mushafContinuousMeasure(width, scale) : kDefaultColumn;
    column = std::max(column, 1.0);
    // Text grows in both directions, hence the square of the scale. At width 800 and scale 1 the
    // column is 680 and the estimate about 451; at scale 0.5 it would be about 113 and is raised
    // to 120.
    return std::max(kPageTextArea * scale * scale / column, kMinPlaceholder);
}

// A refused slot is queued once, however often it asks, and is called back through retryResolve. A
// grant lasts until the timer of arm() fires, even if the slot finishes its work at once.
bool ContinuousResolveBudget::tryAcquire(ContinuousSlot* slot) {
    if (granted_) {
        if (!waiting_.contains(slot)) waiting_.append(slot);
        return false;
    }
    granted_ = true;
    waiting_.removeAll(slot);
    arm();
    return true;
}

void ContinuousResolveBudget::forget(ContinuousSlot* slot) { waiting_.removeAll(slot); }

void ContinuousResolveBudget::arm() {
    if (armed_) return;
    armed_ = true;
    platform::Clock::current().singleShot(platform::Ticker::kFrameMs, this, [this] {
        armed_ = false;
        granted_ = false;
        if (waiting_.isEmpty()) return;
        // Emptied before the loop because retryResolve leads back into tryAcquire, which appends
        // to waiting_. With A, B and C waiting, A takes the grant and B and C queue again in that
        // order.
        const auto queue = std::exchange(waiting_, {});
        // The first to rebuild takes the next grant; the others queue again.
        for (const QPointer<ContinuousSlot>& slot : queue)
            if (slot) slot->retryResolve();
    });
}

ContinuousPageItem::ContinuousPageItem(int page, double fontScale, MushafOverlayInputs* inputs, QWidget* parent)
    : QWidget(parent), page_(page), fontScale_(fontScale), inputs_(inputs) {
    auto& registry = platform::Registry::instance();
    pages_ = registry.tryFind<MushafPageService>();
    fonts_ = registry.tryFind<MushafFontService>();
    config_ = registry.tryFind<MushafColorConfigService>();
    if (pages_) {
        // Connected before watch(), so a change raised during that call still reaches sync(). The
        // destructor's unwatch() pairs with this watch.
        connect(&pages_->notifier(page_), &platform::RxBase::changed, this, &ContinuousPageItem::sync);
        pages_->watch(page_);
    }
    if (fonts_) {
        connect(&fonts_->readiness(page_), &platform::RxBase::changed, this, &ContinuousPageItem::sync);
        if (!fonts_->isReady(page_)) fonts_->ensureLoaded(page_);
    }
    // Page and font may already be in, and then no change signal would follow. A contentChanged
    // emitted from here has no listener yet, so the slot checks the item itself after
    // construction.
    sync();
}

ContinuousPageItem::~ContinuousPageItem() {
    if (pages_) pages_->unwatch(page_);
}

// Runs on a change of the model or of the font's readiness, in either order. An item once ready
// stays ready: if either goes away later, the old segments remain.
void ContinuousPageItem::sync() {
    const PageRenderModelPtr model = pages_ ? pages_->notifier(page_).peek() : nullptr;
    const bool fontReady = !fonts_ || fonts_->isReady(page_);
    background_ = (model ? model->theme : defaultTheme(config_)).preset.background();
    if (!model || !fontReady) {
        if (fonts_ && !fontReady) fonts_->ensureLoaded(page_);
        update();
        return;
    }
    const void* chapters = pages_ && pages_->cachedChapters() ? &*pages_->cachedChapters() : nullptr;
    // The chapter list counts too, because surah headers take their ligatures from it. Its address
    // is kept just for this comparison and is not read through.
    if (ready_ && model == builtModel_ && chapters == builtChapters_) return;
    builtModel_ = model;
    builtChapters_ = chapters;
    buildSegments(model);
    ready_ = true;
    place();
    update();
    emit contentChanged();
}

// Consecutive ayah lines gather in one block, and a line of another type closes that block first.
// segments_ and fixedHeights_ must stay in step, as the layout reads both by the same index.
void ContinuousPageItem::buildSegments(const PageRenderModelPtr& model) {
    qDeleteAll(segments_);
    segments_.clear();
    fixedHeights_.clear();
    delete divider_;
    divider_ = nullptr;
    const MushafPageTheme& theme = model->theme;
    QList<WordRun> runs;
    QStringList texts;
    auto flush = [&] {
        if (runs.isEmpty()) return;
        ContinuousBlock::Content c;
        c.page = page_;
        c.runs = std::exchange(runs, {});
        c.texts = std::exchange(texts, {});
        c.fontFamily = model->fontFamily;
        c.fontSize = kTextSize * fontScale_;
        c.theme = theme;
        c.digitStyle = config_ ? config_->digitStyle() : MushafDigitStyle{};
        c.font = fonts_ ? fonts_->rawFont(page_) : QRawFont();
        segments_.append(new ContinuousBlock(std::move(c), inputs_, this));
        fixedHeights_.append(-1);
    };
    const auto& chapters = pages_ ? pages_->cachedChapters() : std::nullopt;
    for (const LineRenderModel& line : model->lines) {
        if (line.type == MushafLineType::ayah) {
            for (const WordRun& run : line.runs) {
                runs.append(run);
                texts.append(line.text.mid(run.start, run.end - run.start));
            }
            continue;
        }
        flush();
        if (line.type == MushafLineType::basmallah) {
            segments_.append(new BasmalaSegment(theme, this));
            fixedHeights_.append(int(std::ceil(kBasmalaSize * fontScale_ / 0.6 + 2 * kBasmalaGap)));
        } else {
            // Surah numbers count from 1, so surah 1 reads entry 0. A missing number, or one
            // outside the list, gives a header without a ligature.
            const int n = line.surahNumber.value_or(0);
            const QString ligature =
                chapters && n >= 1 && n <= chapters->size() ? (*chapters)[n - 1].ligature.trimmed() : QString();
            segments_.append(new MushafSurahHeader(ligature, n ? QString::number(n) : QString(), theme, this));
            fixedHeights_.append(kHeaderHeight);
        }
    }
    flush();
    if (page_ < quran::kPageCount) divider_ = new MushafPageSeam(config_, this);
    for (QWidget* s : segments_) s->show();
    if (divider_) divider_->show();
}

// At scale 1 the column may reach 680: a width of 800 leaves 60 on each side, while 700 cannot
// hold 680 plus both edges and gets 12, for a column of 676.
double ContinuousPageItem::side(int width) const {
    const double max = mushafContinuousMaxMeasure(fontScale_);
    return max < width - 2 * kEdge ? (width - max) / 2 : kEdge;
}

// Adds up the same heights that place() stacks, so the two must change together or the row would
// no longer fit its segments. Callers check ready() first, since 0 is no real height.
int ContinuousPageItem::heightForWidth(int width) const {
    if (!ready_) return 0;
    const int column = int(std::floor(width - 2 * side(width)));
    int h = 0;
    for (int i = 0; i < segments_.size(); ++i)
        h += fixedHeights_[i] >= 0 ? fixedHeights_[i] : segments_[i]->heightForWidth(column);
    return h + (divider_ ? kDividerHeight : 0);
}

void ContinuousPageItem::place() {
    if (!ready_) return;
    const double s = side(width());
    const int column = int(std::floor(width() - 2 * s));
    int y = 0;
    for (int i = 0; i < segments_.size(); ++i) {
        const int h = fixedHeights_[i] >= 0 ? fixedHeights_[i] : segments_[i]->heightForWidth(column);
        segments_[i]->setGeometry(int(std::round(s)), y, column, h);
        y += h;
    }
    if (divider_) divider_->setGeometry(0, y, width(), kDividerHeight);
}

void ContinuousPageItem::resizeEvent(QResizeEvent*) { place(); }

void ContinuousPageItem::paintEvent(QPaintEvent*) {
    // Until the page is in, the slot's placeholder shows through.
    if (!ready_) return;
    QPainter p(this);
    p.fillRect(rect(), background_);
}

void ContinuousPageItem::prepareText(int top, int bottom, double pixelRatio, std::function<void()> done) {
    std::vector<std::pair<LineLayoutPtr, LineTextJob>> jobs;
    if (ready_ && bottom > top) {
        // Out of sight the item has had no resize event yet: its segments are placed here.
        place();
        for (ContinuousBlock* block : blocks()) {
            const QRect g = block->geometry();
            if (g.bottom() < top || g.top() >= bottom) continue;
            // The band is passed in the block's own coordinates: a block at y 126, asked for 0 to
            // 900, gets -126 to 774.
            auto more = block->textJobs(top - g.top(), bottom - g.top(), pixelRatio);
            std::move(more.begin(), more.end(), std::back_inserter(jobs));
        }
    }
    const QByteArray bytes = fonts_ && builtModel_ ? fonts_->fontBytesOfFamily(builtModel_->fontFamily) : QByteArray();
    drawMushafLineTextsLater(std::move(jobs), bytes, this, std::move(done));
}

QList<ContinuousBlock*> ContinuousPageItem::blocks() const {
    QList<ContinuousBlock*> out;
    for (QWidget* s : segments_)
        if (auto* b = qobject_cast<ContinuousBlock*>(s)) out.append(b);
    return out;
}

ContinuousSlot::ContinuousSlot(int page, double fontScale, Setup setup, QWidget* parent)
    : QWidget(parent), page_(page), fontScale_(fontScale), setup_(std::move(setup)) {
    config_ = platform::Registry::instance().tryFind<MushafColorConfigService>();
    // A slot turned away by a fast drag does not join the budget's queue, so the end of the fast
    // phase is what wakes it.
    if (setup_.gate)
        connect(&setup_.gate->fast, &platform::RxBase::changed, this, [this] {
            if (built_ && (!item_ || stale_) && !setup_.gate->fast.peek()) tryResolve();
        });
}

ContinuousSlot::~ContinuousSlot() {
    if (setup_.budget) setup_.budget->forget(this);
}

void ContinuousSlot::setBuilt(bool built) {
    if (built == built_) return;
    built_ = built;
    if (built) {
        tryResolve();
        return;
    }
    if (setup_.budget) setup_.budget->forget(this);
    delete item_;
    item_ = nullptr;
    // A text preparation still running for next_ cannot call back once its item is gone, so
    // resetting the flags is enough for the next build.
    delete next_;
    next_ = nullptr;
    nextPreparing_ = false;
    nextReady_ = false;
    stale_ = false;
    update();
}

void ContinuousSlot::setFontScale(double scale) {
    if (scale == fontScale_) return;
    fontScale_ = scale;
    // The page shown stays, at its height, until the budget lets it resolve again at the new
    // size; a slot away from the view takes its new height when it is built again.
    if (item_) stale_ = true;
}

void ContinuousSlot::retryResolve() {
    if (built_ && (!item_ || stale_) && !(setup_.gate && setup_.gate->fast.peek())) tryResolve();
}

void ContinuousSlot::tryResolve() {
    if ((item_ && !stale_) || !built_) return;
    // The page at a newer size is on its way: it comes first, in a frame of the budget's once
    // its text is drawn.
    if (next_ && !nextReady_) return;
    if (setup_.gate && setup_.gate->fast.peek()) return;
    // Asked last, since a grant uses up the frame for the other slots even if this one then did
    // nothing with it.
    if (setup_.budget && !setup_.budget->tryAcquire(this)) return;
    if (next_) {
        takeNext();
        return;
    }
    if (item_ && item_->ready()) {
        // The page shown stays, its text as drawn, until the one at the new size has its text.
        next_ = new ContinuousPageItem(page_, fontScale_, setup_.inputs, this);
        // The item may have become ready inside its constructor, before this connection, so
        // prepareNext() is also called directly. With no text to draw it can re-enter tryResolve()
        // at once; the grant is already spent there, so the slot queues and swaps in a later
        // frame.
        connect(next_, &ContinuousPageItem::contentChanged, this, &ContinuousSlot::prepareNext);
        prepareNext();
        return;
    }
    delete item_;
    stale_ = false;
    setItem(new ContinuousPageItem(page_, fontScale_, setup_.inputs, this));
}

void ContinuousSlot::setItem(ContinuousPageItem* item) {
    item_ = item;
    connect(item_, &ContinuousPageItem::contentChanged, this, &ContinuousSlot::syncHeight);
    item_->setGeometry(rect());
    item_->show();
    // The item's first contentChanged may have come before the connection above, so the height is
    // read directly.
    syncHeight();
}

void ContinuousSlot::prepareNext() {
    if (!next_ || !next_->ready() || nextPreparing_) return;
    nextPreparing_ = true;
    // The hidden item is sized first because prepareText() places its segments at the item's own
    // width. A slot out of sight gives an empty band and so no text jobs.
    next_->setGeometry(0, 0, width(), next_->heightForWidth(width()));
    // What will show of it: from the top of what shows of the slot now, a window's height down.
    const QRect shown = isVisible() ? visibleRegion().boundingRect() : QRect();
    const int top = shown.isEmpty() ? 0 : shown.top();
    const int bottom = shown.isEmpty() ? 0 : top + window()->height();
    next_->prepareText(top, bottom, devicePixelRatioF(), [this] {
        nextReady_ = true;
        tryResolve();
    });
}

void ContinuousSlot::takeNext() {
    if (!next_) return;
    disconnect(next_, nullptr, this, nullptr);
    delete item_;
    item_ = nullptr;
    ContinuousPageItem* item = std::exchange(next_, nullptr);
    nextPreparing_ = false;
    nextReady_ = false;
    // Cleared before setItem(), whose height measurement would otherwise answer with the row's old
    // height.
    stale_ = false;
    setItem(item);
    // The slider moved on meanwhile: once more, when the budget gives a frame.
    if (item->fontScale() != fontScale_) {
        stale_ = true;
        // The swap has spent this frame's grant, so with a budget the slot joins the queue.
        retryResolve();
    }
}

// The order matters: a stale page holds its row still, a ready page is measured, then comes a
// height remembered for exactly this width and scale, and last the estimate. Without a width the
// default column applies: at scale 1, 307000 / 456 gives 673.
int ContinuousSlot::wantedHeight() const {
    const int w = width();
    if (stale_) return height();
    if (item_ && item_->ready()) return item_->heightForWidth(w);
    if (measured_ && std::get<0>(*measured_) == w && std::get<1>(*measured_) == fontScale_) return std::get<2>(*measured_);
    return int(std::round(mushafContinuousPlaceholderHeight(w > 0 ? w : std::numeric_limits<double>::infinity(), fontScale_)));
}

void ContinuousSlot::syncHeight() {
    if (item_ && item_->ready() && !stale_)
        measured_ = std::make_tuple(width(), item_->fontScale(), item_->heightForWidth(width()));
    const int h = wantedHeight();
    if (setup_.setHeight) setup_.setHeight(this, h);
    else setFixedHeight(h);
    update();
}

// A change of height alone is not measured again, because syncHeight() causes such changes itself
// and would queue a needless second round.
void ContinuousSlot::resizeEvent(QResizeEvent* e) {
    if (item_) item_->setGeometry(rect());
    // A new width measures again, once the list has finished laying its rows out.
    if (e->oldSize().width() != width())
        QMetaObject::invokeMethod(this, &ContinuousSlot::syncHeight, Qt::QueuedConnection);
}

void ContinuousSlot::paintEvent(QPaintEvent*) {
    if (item_ && item_->ready()) return;
    QPainter p(this);
    const MushafPageTheme theme = defaultTheme(config_);
    p.fillRect(rect(), theme.preset.background());
    if (!busy()) return;
    p.setRenderHint(QPainter::Antialiasing);
    QColor c = theme.preset.foreground();
    c.setAlphaF(kSpinnerAlpha);
    p.setPen(QPen(c, kSpinnerStroke, Qt::SolidLine, Qt::RoundCap));
    const QRectF box(width() / 2.0 - kSpinner / 2, height() / 2.0 - kSpinner / 2, kSpinner, kSpinner);
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock: this one starts
    // at the top and runs 270 degrees clockwise to nine o'clock. The inset of 1 is half the
    // stroke, keeping the line inside the box.
    p.drawArc(box.adjusted(1, 1, -1, -1), 90 * 16, -270 * 16);
}

}  // namespace app
