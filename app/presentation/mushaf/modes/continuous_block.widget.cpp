/*
 * Wraps a run of words into centred lines, paints them and finds the word under a point. The
 * constructor measures the words once at the reference size; layoutFor then wraps them for a width
 * and rebuilds the line model, fits, painters and repaint connections together. These share one
 * index per wrapped line, which painting, hit testing and text jobs all rely on. Height queries,
 * hits, jobs and paints each go through layoutFor first, and it returns at once when the width is
 * unchanged.
 */
#include "app/presentation/mushaf/modes/continuous_block.widget.h"

#include "app/data/services/mushaf_font.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "platform/registry/registry.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace app {

namespace {

// One line of the given words: their texts joined by single spaces, the runs moved onto it.
LineRenderModel lineOf(const ContinuousBlock::Content& c, const QList<int>& words) {
    // Run offsets are rewritten to index this line's own text: words of 3 and 4 characters get 0
    // to 3 and 4 to 8, the space between belonging to neither. A run's place in the line is its
    // position in the words list, not its index in the content.
    LineRenderModel line;
    line.type = MushafLineType::ayah;
    for (int k = 0; k < words.size(); ++k) {
        if (k > 0) line.text += QLatin1Char(' ');
        WordRun run = c.runs[words[k]];
        run.start = line.text.size();
        line.text += c.texts.value(words[k]);
        run.end = line.text.size();
        line.runs.append(run);
    }
    return line;
}

}  // namespace

ContinuousBlock::ContinuousBlock(Content content, MushafOverlayInputs* inputs, QWidget* parent)
    : QWidget(parent), content_(std::move(content)), inputs_(inputs) {
    clock_ = new MushafFadeClock(this);
    animate_ = !AppTheme::instance().reduceMotion.peek();
    QList<int> all;
    for (int i = 0; i < content_.runs.size(); ++i) all.append(i);
    // Shaping all words as one line lets later widths wrap by adding stored numbers instead of
    // shaping again. Run i here is word i of the content, so the boxes map straight to words.
    const LineLayout whole(lineOf(content_, all), content_.font, mushafSeparatorCorrection(content_.page));
    wordWidths_.resize(all.size());
    for (int i = 0; i < all.size(); ++i) wordWidths_[i] = whole.boxFor(i).width();
    double used = 0;
    for (double w : wordWidths_) used += w;
    // The average gap is what the word boxes leave of the whole width: a line of 520 with boxes
    // totalling 480 and three words gives 20. A single word has no gap, and overlapping boxes
    // cannot make it negative.
    separator_ = all.size() > 1 ? std::max(0.0, (whole.width() - used) / (all.size() - 1)) : 0;
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    connect(&AppTheme::instance().reduceMotion, &platform::RxBase::changed, this,
            [this] { setAnimate(!AppTheme::instance().reduceMotion.peek()); });
}

ContinuousBlock::~ContinuousBlock() {
    // The connections and painters refer to notifiers obtained from the overlay, so both go before
    // it.
    for (auto& c : lineConnections_) disconnect(c);
    painters_.clear();
    overlay_.reset();
}

void ContinuousBlock::setAnimate(bool animate) {
    // The flag is stored even without an overlay, because the first layout passes it to the one it
    // creates.
    animate_ = animate;
    if (overlay_) overlay_->setAnimate(animate);
}

int ContinuousBlock::heightForWidth(int width) const {
    // This really rewraps the block, so asking about another width replaces the current lines
    // until the next paint or hit lays them out again. Three lines at font size 24 take 136.8,
    // rounded up to 137.
    layoutFor(width);
    return int(std::ceil(lines_.size() * lineHeight()));
}

void ContinuousBlock::layoutFor(int width) const {
    if (width == laidOutWidth_ || width <= 0) return;
    laidOutWidth_ = width;
    // Greedy wrapping at the width in reference units: a word that does not fit starts a line.
    const double measure = width / scale();
    lines_.clear();
    QList<int> current;
    double used = 0;
    for (int i = 0; i < int(wordWidths_.size()); ++i) {
        const double add = (current.isEmpty() ? 0 : separator_) + wordWidths_[i];
        // With measure 1000, separator 20 and words of 400, 500 and 300, the second brings the
        // line to 920 and the third would make 1240, so it starts a new line. A word wider than
        // the measure still gets a line, since an empty line never breaks.
        if (!current.isEmpty() && used + add > measure) {
            lines_.push_back(current);
            current.clear();
            used = 0;
        }
        // After a break, add still includes a separator, so the first word of a line counts its
        // bare width.
        used += current.isEmpty() ? wordWidths_[i] : add;
        current.append(i);
    }
    if (!current.isEmpty()) lines_.push_back(current);

    auto model = std::make_shared<PageRenderModel>();
    model->page = content_.page;
    model->fontFamily = content_.fontFamily;
    model->theme = content_.theme;
    for (const QList<int>& words : lines_) model->lines.append(lineOf(content_, words));
    layouts_.clear();
    fits_.clear();
    const double k = scale();
    for (int i = 0; i < model->lines.size(); ++i) {
        auto layout = std::make_shared<const LineLayout>(model->lines[i], content_.font,
                                                         mushafSeparatorCorrection(content_.page));
        // Centring uses the width of the newly shaped line, not the wrapping sum: 2300 units at
        // scale 0.24 are 552 pixels, leaving 24 each side in a 600 wide block.
        fits_.push_back(LineFit{k, (width - layout->width() * k) / 2,
                                (lineHeight() - layout->intrinsicHeight() * k) / 2});
        layouts_.push_back(std::move(layout));
    }
    model_ = model;
    auto* self = const_cast<ContinuousBlock*>(this);
    if (!overlay_) overlay_ = std::make_unique<MushafPageOverlayState>(animate_, clock_, inputs_, model_);
    else overlay_->rebindModel(model_);
    // The overlay outlives a relayout, so connections from the previous wrapping are dropped here;
    // otherwise they could go on repainting by old line numbers.
    for (auto& c : lineConnections_) disconnect(c);
    lineConnections_.clear();
    painters_.clear();
    const MushafOverlayPalette palette = mushafOverlayPalette();
    for (int i = 0; i < int(layouts_.size()); ++i) {
        auto& notifier = overlay_->lineListenable(i);
        painters_.push_back(std::make_unique<MushafLinePainter>(content_.theme.preset.ayahMarkFill(), content_.digitStyle,
                                                                fits_[i], layouts_[i], &notifier,
                                                                content_.theme.preset.background(), palette));
        // Each line keeps its text as a bitmap at the size drawn, made on threads at its first paint.
        painters_.back()->setCachesText(true);
        // A highlight repaints its own line only.
        lineConnections_.push_back(connect(&notifier, &platform::RxBase::changed, self, [self, i] {
            self->update(QRectF(0, i * self->lineHeight(), self->width(), self->lineHeight()).toAlignedRect());
        }));
    }
}

std::optional<MushafWordHit> ContinuousBlock::hitTest(QPointF point) const {
    if (laidOutWidth_ != width()) layoutFor(width());
    if (!model_ || point.y() < 0) return std::nullopt;
    const int i = int(point.y() / lineHeight());
    if (i < 0 || i >= int(layouts_.size())) return std::nullopt;
    const QPointF q = fits_[i].toLayout(point - QPointF(0, i * lineHeight()));
    // The slop is given in pixels and divided by the scale to match the point: 6 becomes 25 units
    // at font size 24.
    const auto run = layouts_[i]->runIndexAt(q, kHitSlop / scale());
    if (!run) return std::nullopt;
    // The run returned has offsets into its wrapped line's text, not into the block's whole text.
    return MushafWordHit{model_->lines[i].runs[*run]};
}

std::vector<std::pair<LineLayoutPtr, LineTextJob>> ContinuousBlock::textJobs(double top, double bottom,
                                                                            double pixelRatio) const {
    layoutFor(width());
    std::vector<std::pair<LineLayoutPtr, LineTextJob>> out;
    // A painter placed as the paint's would be: whole pixels of the window between them, so the
    // same scale and the same fraction of a pixel make the same bitmap.
    QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    device.setDevicePixelRatio(pixelRatio);
    QPainter p(&device);
    for (int i = 0; i < int(painters_.size()); ++i) {
        const double y = i * lineHeight();
        // Lines that only touch the range at its top or bottom edge are left out.
        if (y + lineHeight() <= top || y >= bottom) continue;
        p.save();
        p.translate(0, y);
        if (std::optional<LineTextJob> job = painters_[i]->textJob(p)) out.emplace_back(layouts_[i], std::move(*job));
        p.restore();
    }
    return out;
}

void ContinuousBlock::paintEvent(QPaintEvent* event) {
    layoutFor(width());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A new text size has every line in view to fill from its glyphs: they are drawn on a few
    // threads first, so that a step of the size slider costs a fraction of a frame.
    std::vector<std::pair<MushafLinePainter*, LineTextJob>> jobs;
    // Jobs are gathered under the same translation as the painting pass below, and the drawing
    // between the passes finishes its share before any line is painted. The raw painter pointers
    // stay valid because the layout was settled at the start of the event.
    for (int i = 0; i < int(painters_.size()); ++i) {
        const QRectF slot(0, i * lineHeight(), width(), lineHeight());
        if (!event->rect().intersects(slot.toAlignedRect())) continue;
        p.save();
        p.translate(slot.topLeft());
        if (std::optional<LineTextJob> job = painters_[i]->textJob(p)) jobs.emplace_back(painters_[i].get(), std::move(*job));
        p.restore();
    }
    if (auto* fonts = platform::Registry::instance().tryFind<MushafFontService>(); fonts && !jobs.empty())
        drawMushafLineTexts(jobs, fonts->fontBytesOfFamily(content_.fontFamily), 2);
    for (int i = 0; i < int(painters_.size()); ++i) {
        const QRectF slot(0, i * lineHeight(), width(), lineHeight());
        if (!event->rect().intersects(slot.toAlignedRect())) continue;
        p.save();
        p.translate(slot.topLeft());
        painters_[i]->paint(p);
        p.restore();
    }
}

}  // namespace app
