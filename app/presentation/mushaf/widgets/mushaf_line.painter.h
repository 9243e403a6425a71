#pragma once
// Draws one shaped ayah line into its slot: ayah discs, verse bands, the text in each word's
// colour, word tints as source-atop layers and the occurrence numbers on their plates.

#include "app/data/models/mushaf/mushaf_theme.model.h"
#include "app/presentation/mushaf/layout/mushaf_line.layout.h"
#include "app/presentation/mushaf/widgets/mushaf_sprite_cache.h"
#include "platform/registry/rx.h"

#include <QColor>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QPainterPath>
#include <QRawFont>
#include <QSet>
#include <QString>
#include <QWidget>

#include <atomic>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

class QPainter;

namespace app {

struct LineOverlay {
    QHash<QString, double> verseIntensities;
    QHash<QString, double> wordIntensities;
    QHash<QString, double> audioWordIntensities;
    QSet<QString> notedVerses;

    bool operator==(const LineOverlay&) const = default;
    bool isEmpty() const {
        return verseIntensities.isEmpty() && wordIntensities.isEmpty() && audioWordIntensities.isEmpty() &&
               notedVerses.isEmpty();
    }
    static std::optional<QString> verseOfWordKey(const std::optional<QString>& wordKey);
};
size_t qHash(const LineOverlay& overlay, size_t seed = 0);

struct MushafOverlayPalette {
    QColor verseBand;
    QColor wordTint;
    QColor audioWordTint;
    QColor notedBand;
    bool operator==(const MushafOverlayPalette&) const = default;
};
// From the app theme's colour scheme.
MushafOverlayPalette mushafOverlayPalette();

inline constexpr double kMushafMinIntensity = 1.0 / 255.0;
QColor mushafHighlightAt(const QColor& color, double intensity);

// Laid-out occurrence numbers shared by every line.
class DigitPainterCache {
public:
    struct Digits {
        QPainterPath path;  // top-left at the origin
        double width = 0;
        double height = 0;
    };
    static const Digits& of(int count, const QColor& color, double size);
    static std::size_t size();
};

// A line's text bitmap still to be drawn: what any thread needs to draw it, with a font of its own
// made from the page's file (glyph runs share their font, which belongs to the UI thread).
struct LineTextJob {
    std::tuple<int, int, int> key;
    double scale = 1;
    QPointF shift;
    QSize size;
    QList<QList<quint32>> glyphs;
    QList<QList<QPointF>> positions;
    QList<QColor> colors;
    // The line's ornament sprites (its ayah coins) the paint would draw, drawn with the text by
    // whichever thread takes the line in a paint's batch.
    std::vector<MushafSpriteJob> ornaments;
};

class MushafLinePainter {
public:
    MushafLinePainter(QColor discColor, MushafDigitStyle digitStyle, LineFit fit, LineLayoutPtr layout,
                      const platform::Rx<LineOverlay>* overlay, QColor plateColor, MushafOverlayPalette palette);

    void paint(QPainter& painter);
    // Paints with an explicit overlay (page pictures pass one with noted verses only).
    void paint(QPainter& painter, const LineOverlay& overlay);
    // Makes the sprites a paint placed like this one would copy (the ayah coins), drawing nothing
    // the painter keeps: a first paint's UI thread does it while the line threads draw the text.
    void prepareOrnaments(QPainter& painter);
    // The same sprites as jobs for any thread, placed as the paint would place them; none for a
    // sprite kept already.
    std::vector<MushafSpriteJob> ornamentJobs(QPainter& painter);
    bool shouldRepaint(const MushafLinePainter& old) const;
    // Keeps the line's glyphs as a bitmap at the drawn size, for views that repaint often. The
    // bitmaps are shared by every painter of the same shaped line, the most recent within a budget.
    void setCachesText(bool caches) { cachesText_ = caches; }
    // The same, only for lines whose glyphs Qt draws from its own glyph cache (below its size
    // limit) and from a line's second paint on: one blit a line instead of one a glyph; larger
    // glyphs come from the mask cache, and a line drawn once only is cheaper drawn straight.
    void setCachesSmallText(bool caches) { cachesSmallText_ = caches; }
    static constexpr qint64 kTextBitmapBudget = 24ll << 20;
    static qint64 textBitmapBytes();
    // Lets every kept line bitmap go (painters that hold one keep theirs).
    static void dropTextBitmaps();
    // The text bitmap a paint with this painter (placed as the line's paint would be) would have to
    // draw, or none when it has one. drawTextJob may run on any thread; adoptText on the UI thread
    // keeps the result as if the paint had drawn it. A line the UI thread drew before is left to
    // it (its glyphs are at hand there), unless `evenIfDrawnHere`.
    std::optional<LineTextJob> textJob(QPainter& painter, bool evenIfDrawnHere = false) const;
    // `font` is the thread's own, made from the file only when a glyph needs Qt (none at sizes
    // FreeType fills from the file); no bitmap when the file is no font.
    static QImage drawTextJob(const LineTextJob& job, std::optional<QRawFont>& font, const QByteArray& fontBytes);
    void adoptText(const LineTextJob& job, const QImage& image);
    // Keeps a bitmap drawn for a job of this shaped line, for whichever painter of it paints next.
    static void keepText(const LineLayoutPtr& layout, const LineTextJob& job, const QImage& image);

    const LineLayoutPtr& layout() const { return layout_; }
    const LineFit& fit() const { return fit_; }
    std::optional<QRectF> bandFor(const QString& verseKey);
    const QList<QRectF>& tintBoxesFor(const QString& wordKey);
    int discCount();
    int plateCount();

private:
    // An ayah coin: the unit coin scaled to `size` at `origin`, in the line's layout units.
    struct Disc {
        QPointF origin;
        double size = 0;
    };
    struct DigitPlate {
        int count = 0;
        QPointF offset;
        QRectF plate;
    };
    void build();
    void paintDiscs(QPainter& painter);
    // Each coin's sprite key and reach, the painter at the coin's origin.
    template <typename F>
    void forDiscs(QPainter& painter, F f);
    void paintText(QPainter& painter, bool useCache = true) const;
    void paintWordTint(QPainter& painter, const QString& word, const QColor& color, double intensity);

    QColor discColor_;
    MushafDigitStyle digitStyle_;
    LineFit fit_;
    LineLayoutPtr layout_;
    const platform::Rx<LineOverlay>* overlay_;
    QColor plateColor_;
    MushafOverlayPalette palette_;
    bool built_ = false;
    std::vector<Disc> discs_;
    std::vector<DigitPlate> plates_;
    double digitSize_ = 9;
    std::map<QString, std::optional<QRectF>> bands_;
    std::map<QString, QList<QRectF>> tintBoxes_;
    bool cachesText_ = false;
    bool cachesSmallText_ = false;
    mutable QImage textImage_;
    mutable std::tuple<int, int, int> textKey_{-1, -1, -1};
};

// Draws on a few threads the text bitmaps that these painters still lack (each job as its
// painter's textJob gave it for the paint under way), each thread with a font of its own made
// from the page's file, and hands each result to its painter. From `minLines` jobs only; a line a
// thread could not draw is drawn by its paint as before.
void drawMushafLineTexts(const std::vector<std::pair<MushafLinePainter*, LineTextJob>>& jobs, const QByteArray& fontBytes,
                         int minLines = 4);

// The same, begun now and finished by join(): the line threads draw while the UI thread does the
// rest of its paint, then join() draws whatever lines are left on the calling thread too, waits
// for the threads and hands each bitmap to its painter (awaitLine hands one over earlier). The painters must outlive the join; the
// destructor joins.
class MushafLineTextBatch {
public:
    MushafLineTextBatch(std::vector<std::pair<MushafLinePainter*, LineTextJob>> jobs, const QByteArray& fontBytes,
                        int minLines = 4);
    ~MushafLineTextBatch();
    MushafLineTextBatch(const MushafLineTextBatch&) = delete;
    MushafLineTextBatch& operator=(const MushafLineTextBatch&) = delete;
    // Hands this painter its bitmap once drawn (nothing for a painter without a job), the calling
    // thread drawing the lines nobody has taken meanwhile: a paint that copies its lines in order
    // as they come keeps the threads drawing while it copies.
    void awaitLine(const MushafLinePainter* painter);
    void join();
    // Whether this painter's line is in the batch (its bitmap and sprites come from it).
    bool takes(const MushafLinePainter* painter) const;

private:
    struct Work;
    std::shared_ptr<Work> work_;
    std::vector<QFuture<void>> running_;
    std::optional<QRawFont> font_;  // the calling thread's own
};

// Draws these lines' text bitmaps on the line threads without waiting for them, keeps each (as
// adoptText would) on the UI thread once all are drawn, then calls `done` there; nothing of it
// once `context` is gone. Each job as textJob gave it for a paint to come. Once `cancelled` is
// set, the threads draw no more of the jobs and nothing drawn is kept (`done` is still called).
void drawMushafLineTextsLater(std::vector<std::pair<LineLayoutPtr, LineTextJob>> jobs, const QByteArray& fontBytes,
                              QObject* context, std::function<void()> done,
                              std::shared_ptr<const std::atomic<bool>> cancelled = {});
// Has the line threads make their fonts of this page file now (where its glyphs are small enough
// for Qt to draw), ahead of a paint that will draw its lines: a turn calls it before it shapes.
void prepareMushafLineThreads(const QByteArray& fontBytes);
// Line text bitmaps drawn inside paints so far (on the UI thread or on threads the paint waited
// for), for tests that count a frame's work.
qint64 mushafLineTextsDrawnInPaints();

// One ayah line as a view: repaints only when its overlay changes.
class MushafLineWidget : public QWidget {
    Q_OBJECT
public:
    MushafLineWidget(LineLayoutPtr layout, LineFit fit, const platform::Rx<LineOverlay>* overlay,
                     MushafOverlayPalette palette, MushafDigitStyle digitStyle, QColor plateColor, QColor discColor,
                     QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MushafLinePainter painter_;
};

}  // namespace app
