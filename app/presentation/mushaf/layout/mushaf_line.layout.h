#pragma once
// Shaped mushaf lines: each ayah line is shaped once at the reference size 100 with the page's own
// font (QRawFont + QGlyphRun) and scaled when painted. The process-wide cache keeps the shaped
// lines of a few pages, held pages longer, and warms pages in idle time.

#include "app/data/models/mushaf/lru_map.h"
#include "app/data/models/mushaf/mushaf_page.model.h"

#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QSizeF>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace app {

// Word spacing added to every separator of a page's lines at the reference size.
double mushafSeparatorCorrection(int page);

class LineLayout {
public:
    static constexpr double kLineHeightFactor = 1.95;

    LineLayout(const LineRenderModel& line, const QRawFont& font, double spacing, QByteArray fontBytes = {});

    const LineRenderModel& line() const { return line_; }
    // The shaped width and height at the reference size.
    double width() const { return width_; }
    // Where the ink of the line's outer words begins and ends: the first word's glyphs stand a
    // little inside the advance it is given, so this is the width the line really covers.
    double inkLeft() const { return inkLeft_; }
    double inkRight() const { return inkRight_; }
    double inkWidth() const { return std::max(inkRight_ - inkLeft_, 0.0); }
    double intrinsicHeight() const { return height_; }
    // The line's box (its width by its height) grown to hold the ink of every glyph: tall letters
    // and marks rise above the box and a few glyphs run past its ends. Computed on first use
    // (UI thread).
    QRectF inkBox() const;
    double baseline() const { return baseline_; }
    // One glyph run per colour group, positioned in line coordinates; groupColors() in step.
    const QList<QGlyphRun>& glyphRuns() const { return glyphRuns_; }
    const QList<QColor>& groupColors() const { return groupColors_; }
    // The file of the font the runs use, when known: large glyphs are filled from it.
    const QByteArray& fontBytes() const { return fontBytes_; }
    QRectF boxFor(int runIndex) const;
    std::optional<int> runIndexAt(QPointF point, double slop) const;
    // Glyph indexes that the page font lacks (0), counted while shaping.
    int missingGlyphs() const { return missing_; }
    // Whether the UI thread has drawn the line's glyphs (its font then holds them rasterised).
    bool drawnOnUiThread() const { return drawn_; }
    void markDrawnOnUiThread() const { drawn_ = true; }

private:
    LineRenderModel line_;
    QRawFont font_;
    QByteArray fontBytes_;
    double width_ = 0;
    double inkLeft_ = 0, inkRight_ = 0;
    double height_ = 0;
    double baseline_ = 0;
    QList<QGlyphRun> glyphRuns_;
    QList<QColor> groupColors_;
    std::vector<QRectF> boxes_;
    int missing_ = 0;
    mutable bool drawn_ = false;
    mutable std::optional<QRectF> inkBox_;
};

using LineLayoutPtr = std::shared_ptr<const LineLayout>;
using LineLayouts = std::map<int, LineLayoutPtr>;

struct LineFit {
    double scale = 1;
    double dx = 0;
    double dy = 0;
    QPointF toLayout(QPointF p) const { return {(p.x() - dx) / scale, (p.y() - dy) / scale}; }
    bool operator==(const LineFit&) const = default;
};

// Every ayah line of a page takes one scale, as the print sets a page in one size: the page's
// widest line (by its ink) decides it, never above a line of kMeasure units across the inner
// width. Each line is centred by its ink.
struct MushafGridGeometry {
    static constexpr double kMeasure = 1676;  // reference units across the inner width

    double width = 0;
    double lineHeight = 0;
    QList<QRectF> lineRects;
    QList<std::optional<LineFit>> fits;

    static MushafGridGeometry resolve(QSizeF maxSize, const LineLayouts& layouts, int lineCount, bool widthFit);
};

struct MushafWordHit {
    WordRun run;
};

class MushafLayoutCache {
public:
    static MushafLayoutCache& instance();

    struct PageLayouts {
        PageRenderModelPtr model;
        LineLayouts lines;
        int retainCount = 0;
        bool evictOnRelease = false;
        int cursor = 0;
        bool fullyShaped() const { return cursor >= model->lines.size(); }
        bool shapeNext();
        void shapeAll();
        void dispose() { lines.clear(); }
    };
    using Key = std::tuple<int, int, QString>;

    // Every ayah line of the model, shaped before it returns.
    const LineLayouts& layoutsFor(const PageRenderModelPtr& model);
    int retain(const PageRenderModelPtr& model);
    void release(const PageRenderModelPtr& model);
    void warmPage(const PageRenderModelPtr& model);
    bool warmStep(const PageRenderModelPtr& model);
    void evictAll();

    // Looks up without changing the order.
    const PageLayouts* peek(const PageRenderModelPtr& model) const;
    std::size_t size() const { return entries_.size(); }
    std::size_t warmQueueSize() const { return warmQueue_.size(); }
    // Runs one idle slice now (tests drive the queue without an event loop).
    void runWarmSlice();

    static Key keyOf(const PageRenderModel& model) { return {model.page, model.generation, model.fontFamily}; }

private:
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return ::qHash(std::get<0>(k)) ^ (::qHash(std::get<1>(k)) << 1) ^ (::qHash(std::get<2>(k)) << 2);
        }
    };
    PageLayouts& entryFor(const PageRenderModelPtr& model);
    void trim(const Key& keep);
    bool fontReady(const PageRenderModel& model) const;
    void scheduleWarm();

    LruMap<Key, PageLayouts, KeyHash> entries_;
    std::vector<PageRenderModelPtr> warmQueue_;
    bool warmScheduled_ = false;
};

}  // namespace app
