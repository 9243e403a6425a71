#pragma once
// Painting a whole page from its render model (the line grid and the frame), and the page raster
// cache that records pages into bitmaps, one page per step, within a memory budget.

#include "app/data/models/mushaf/lru_map.h"
#include "app/data/models/mushaf/mushaf_page.model.h"
#include "app/data/models/quran/quran_surah.model.h"
#include "app/presentation/mushaf/layout/mushaf_line.layout.h"
#include "app/presentation/mushaf/widgets/mushaf_line.painter.h"
#include "app/presentation/mushaf/widgets/mushaf_page_frame.painter.h"
#include "platform/registry/rx.h"

#include <QImage>
#include <QList>
#include <QSet>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace app {

using NotedVerses = std::shared_ptr<const QSet<QString>>;

// The surah's name from the list (index surah - 1), or none.
const QuranSurah* mushafChapterFor(const QList<QuranSurah>* chapters, std::optional<int> surah);

// Each line of a page in its slot, the painter moved to the slot's top left: the ayah lines by
// `ayah` (given the line's index), the basmala and surah-name lines here; a slot `wanted` turns
// down is left out. The one line loop of every whole-page painter.
void paintMushafLines(QPainter& painter, const PageRenderModel& model, const QList<QRectF>& lineRects,
                      const QList<QuranSurah>* chapters, const std::function<void(QPainter&, int)>& ayah,
                      const std::function<bool(const QRectF&)>& wanted = {});

void paintMushafGrid(QPainter& painter, const QList<QuranSurah>* chapters, const MushafDigitStyle& digitStyle,
                     const LineLayouts& layouts, const PageRenderModel& model, const NotedVerses& noted,
                     const MushafOverlayPalette& palette, QSizeF size);

struct MushafPageFrameLayout {
    QRectF header;
    QRectF grid;
    QRectF footer;
};
// The header, grid and footer inside the page's content margin.
MushafPageFrameLayout mushafPageFrameLayout(QSizeF size, QMarginsF margin = mushafPageContentMargin());
// The whole fitted page: paper, header, lines and footer.
void paintMushafPage(QPainter& painter, QSizeF size, const PageRenderModel& model, const LineLayouts& layouts,
                     const QList<QuranSurah>* chapters, const MushafDigitStyle& digitStyle,
                     const MushafOverlayPalette& palette, const NotedVerses& noted = {});

struct MushafRasterEnvironment {
    QSizeF size;
    double devicePixelRatio = 1;
    MushafOverlayPalette palette;
    MushafDigitStyle digitStyle;
    const platform::Rx<NotedVerses>* notedVerses = nullptr;
    bool sameMetricsAs(const MushafRasterEnvironment& o) const {
        return size == o.size && devicePixelRatio == o.devicePixelRatio;
    }
};

struct MushafPageRaster {
    QImage image;
    PageRenderModelPtr model;
    QSizeF size;
    double devicePixelRatio = 1;
    MushafDigitStyle digitStyle;
    NotedVerses notedVerses;
    QColor notedColour;
    bool matches(const MushafDigitStyle& style, const PageRenderModelPtr& m, const QColor& noted,
                 const NotedVerses& set, QSizeF s, double dpr) const;
};

enum class MushafRasterStep { recorded, deferred, settled };

QList<int> mushafRasterTargets(bool forward, int page, bool spread);

class MushafPageRasterCache {
public:
    static constexpr qint64 kCeiling = 167'772'160;
    static constexpr qint64 kFloor = 35'651'584;

    using ModelLookup = std::function<PageRenderModelPtr(int)>;
    using ChaptersLookup = std::function<const QList<QuranSurah>*()>;
    MushafPageRasterCache(ModelLookup models, ChaptersLookup chapters);
    ~MushafPageRasterCache();

    MushafRasterStep step(const QList<int>& targets);
    const MushafPageRaster* lookup(int page);
    void observeEnvironment(const MushafRasterEnvironment& environment);
    void standDown();
    void evictAll();
    void dispose();

    qint64 maxBytes() const { return budgetFor(kCeiling, environment_, pages_ == 0 ? 4 : pages_); }
    static qint64 budgetFor(qint64 ceiling, const std::optional<MushafRasterEnvironment>& env, int pages);
    static qint64 ceilingFor() { return kCeiling; }
    static qint64 bytesPerPage(const std::optional<MushafRasterEnvironment>& env);
    int capacity() const;
    qint64 heldBytes() const;
    std::size_t size() const { return rasters_.size(); }
    const std::optional<MushafRasterEnvironment>& environment() const { return environment_; }

    platform::Rx<int> generation = 0;

private:
    std::optional<MushafPageRaster> record(int page, const PageRenderModelPtr& model, const NotedVerses& noted);
    void store(int page, MushafPageRaster raster);

    ModelLookup models_;
    ChaptersLookup chapters_;
    int pages_ = 0;
    std::optional<MushafRasterEnvironment> environment_;
    LruMap<int, MushafPageRaster> rasters_;
    bool disposed_ = false;
};

}  // namespace app
