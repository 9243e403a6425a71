#include "app/presentation/mushaf/widgets/mushaf_line.painter.h"

#include "app/data/models/quran/word_keys.h"
#include "app/data/services/mushaf_font.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/data/models/mushaf/lru_map.h"
#include "app/presentation/mushaf/widgets/mushaf_glyph_cache.h"
#include "app/presentation/mushaf/widgets/mushaf_line_bitmap_pool.h"
#include "app/presentation/mushaf/widgets/mushaf_ornaments.painter.h"
#include "app/presentation/mushaf/widgets/mushaf_sprite_cache.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <list>
#include <tuple>
#include <unordered_map>

namespace app {

std::optional<QString> LineOverlay::verseOfWordKey(const std::optional<QString>& wordKey) {
    if (!wordKey) return std::nullopt;
    return app::verseOfWordKey(*wordKey);
}

size_t qHash(const LineOverlay& o, size_t seed) {
    auto mapHash = [](const QHash<QString, double>& m) {
        size_t h = 0;
        for (auto it = m.begin(); it != m.end(); ++it) h += ::qHash(it.key()) ^ ::qHash(it.value());
        return h;
    };
    size_t set = 0;
    for (const QString& k : o.notedVerses) set += ::qHash(k);
    return seed ^ mapHash(o.verseIntensities) ^ (mapHash(o.wordIntensities) * 3) ^
           (mapHash(o.audioWordIntensities) * 7) ^ (set * 11);
}

MushafOverlayPalette mushafOverlayPalette() {
    const auto& scheme = AppTheme::of(nullptr).colorScheme;
    QColor secondary = scheme.secondary;
    QColor band = secondary;
    band.setAlphaF(0.2);
    QColor noted = scheme.tertiary.isValid() ? scheme.tertiary : secondary;
    noted.setAlphaF(0.16);
    return {band, secondary, secondary, noted};
}

QColor mushafHighlightAt(const QColor& color, double intensity) {
    if (intensity >= 1) return color;
    QColor c = color;
    c.setAlphaF(color.alphaF() * std::max(intensity, 0.0));
    return c;
}

namespace {

QFont digitFont(double size) {
    AppTheme::loadFonts();
    QFont font(QStringLiteral("Montserrat"));
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    font.setPointSizeF(-1);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    font.setWeight(QFont::DemiBold);
    return font;
}

using DigitKey = std::tuple<int, quint32, int>;
struct DigitKeyHash {
    size_t operator()(const DigitKey& k) const {
        return ::qHash(std::get<0>(k)) ^ (::qHash(std::get<1>(k)) << 1) ^ (::qHash(std::get<2>(k)) << 2);
    }
};
LruMap<DigitKey, DigitPainterCache::Digits, DigitKeyHash>& digitCache() {
    static LruMap<DigitKey, DigitPainterCache::Digits, DigitKeyHash> cache;
    return cache;
}

// Counted for mushafLineTextsDrawnInPaints (UI thread only).
qint64 linesDrawnInPaints = 0;

// Line text bitmaps outlive their painters, so that a turn back to a recent page blits its
// lines instead of filling the glyph outlines again. Keyed by the shaped line and the device
// placement; the weak handle tells a reused address from the line that made the bitmap.
using LineBitmapKey = std::tuple<const LineLayout*, int, int, int>;
struct LineBitmapKeyHash {
    size_t operator()(const LineBitmapKey& k) const {
        return ::qHash(quintptr(std::get<0>(k))) ^ (::qHash(std::get<1>(k)) << 1) ^ (::qHash(std::get<2>(k)) << 2) ^
               (::qHash(std::get<3>(k)) << 3);
    }
};
struct LineBitmap {
    std::weak_ptr<const LineLayout> layout;
    QImage image;
};
struct LineBitmapStore {
    LruMap<LineBitmapKey, LineBitmap, LineBitmapKeyHash> entries;
    qint64 bytes = 0;
};
LineBitmapStore& lineBitmaps() {
    static LineBitmapStore store;
    return store;
}

std::optional<QImage> findLineBitmap(const LineBitmapKey& key, const LineLayoutPtr& layout) {
    auto& store = lineBitmaps();
    LineBitmap* hit = store.entries.find(key);
    if (!hit) return std::nullopt;
    if (hit->layout.lock() != layout) {
        store.bytes -= hit->image.sizeInBytes();
        store.entries.remove(key);
        return std::nullopt;
    }
    store.entries.promote(key);
    return hit->image;
}

void keepLineBitmap(const LineBitmapKey& key, const LineLayoutPtr& layout, const QImage& image) {
    auto& store = lineBitmaps();
    if (const LineBitmap* old = store.entries.find(key)) store.bytes -= old->image.sizeInBytes();
    store.entries.touch(key, LineBitmap{layout, image});
    store.bytes += image.sizeInBytes();
    while (store.bytes > MushafLinePainter::kTextBitmapBudget && store.entries.size() > 1) {
        store.bytes -= store.entries.oldest().second.image.sizeInBytes();
        store.entries.remove(store.entries.oldest().first);
    }
}

// Pushes out now the bitmaps that keeping `bytes` more would push out, their memory given to the
// bitmaps about to be drawn (UI thread).
void makeRoomForLineBitmaps(qint64 bytes) {
    auto& store = lineBitmaps();
    MushafLineBitmapPool::setCollecting(true);
    while (store.bytes + bytes > MushafLinePainter::kTextBitmapBudget && store.entries.size() > 0) {
        store.bytes -= store.entries.oldest().second.image.sizeInBytes();
        store.entries.remove(store.entries.oldest().first);
    }
    MushafLineBitmapPool::setCollecting(false);
}

qint64 lineTextJobBytes(const std::vector<std::pair<MushafLinePainter*, LineTextJob>>& jobs) {
    qint64 bytes = 0;
    for (const auto& [painter, job] : jobs) bytes += qint64(job.size.width()) * job.size.height() * 4;
    return bytes;
}

}  // namespace

qint64 MushafLinePainter::textBitmapBytes() { return lineBitmaps().bytes; }

void MushafLinePainter::dropTextBitmaps() {
    lineBitmaps().entries.clear();
    lineBitmaps().bytes = 0;
}

const DigitPainterCache::Digits& DigitPainterCache::of(int count, const QColor& color, double size) {
    const int sizeKey = static_cast<int>(std::lround(size * 10));
    const DigitKey key{count, color.rgba(), sizeKey};
    auto& cache = digitCache();
    if (cache.promote(key)) return *cache.find(key);
    // Fonts snap to whole pixels: lay the digits out at 100 px and scale the outline.
    const double px = sizeKey / 10.0;
    const QFont font = digitFont(100);
    const QFontMetricsF metrics(font);
    const QString text = QString::number(count);
    QPainterPath path;
    path.addText(0, metrics.ascent(), font, text);
    const double k = px / 100.0;
    Digits d;
    d.path = QTransform::fromScale(k, k).map(path);
    d.width = metrics.horizontalAdvance(text) * k;
    d.height = metrics.height() * k;
    cache.touch(key, d);
    cache.trim(256, key);
    return *cache.find(key);
}

std::size_t DigitPainterCache::size() { return digitCache().size(); }

MushafLinePainter::MushafLinePainter(QColor discColor, MushafDigitStyle digitStyle, LineFit fit, LineLayoutPtr layout,
                                     const platform::Rx<LineOverlay>* overlay, QColor plateColor,
                                     MushafOverlayPalette palette)
    : discColor_(discColor), digitStyle_(digitStyle), fit_(fit), layout_(std::move(layout)), overlay_(overlay),
      plateColor_(plateColor), palette_(palette) {}

bool MushafLinePainter::shouldRepaint(const MushafLinePainter& old) const {
    return old.overlay_ != overlay_ || old.layout_ != layout_ || !(old.fit_ == fit_) || !(old.palette_ == palette_) ||
           !(old.digitStyle_ == digitStyle_) || old.plateColor_ != plateColor_ || old.discColor_ != discColor_;
}

void MushafLinePainter::build() {
    if (built_) return;
    built_ = true;
    digitSize_ = 9.0 / fit_.scale;
    const auto& runs = layout_->line().runs;
    for (int i = 0; i < runs.size(); ++i) {
        const QRectF box = layout_->boxFor(i);
        if (runs[i].type == WordType::end && box.width() > 0) {
            const double w = box.width();
            discs_.push_back({QPointF(box.left() + 0.566 * w, layout_->baseline() - 0.155 * w), 0.74 * w});
        }
        if (runs[i].showOccurrence && runs[i].occurrences) {
            const auto& d = DigitPainterCache::of(*runs[i].occurrences, digitStyle_.color, digitSize_);
            const double pad = 3 / fit_.scale;
            DigitPlate plate;
            plate.count = *runs[i].occurrences;
            plate.offset = QPointF(box.left() + pad, box.bottom() - 0.8 * d.height);
            plate.plate = QRectF(QPointF(box.left(), box.bottom() - 0.8 * d.height),
                                 QPointF(box.left() + d.width + 2 * pad, box.bottom() + 0.2 * d.height));
            plates_.push_back(plate);
        }
    }
}

int MushafLinePainter::discCount() {
    build();
    return static_cast<int>(discs_.size());
}

int MushafLinePainter::plateCount() {
    build();
    return static_cast<int>(plates_.size());
}

std::optional<QRectF> MushafLinePainter::bandFor(const QString& verseKey) {
    if (auto it = bands_.find(verseKey); it != bands_.end()) return it->second;
    std::optional<QRectF> u;
    const auto& runs = layout_->line().runs;
    for (int i = 0; i < runs.size(); ++i) {
        if (runs[i].verseKey != verseKey) continue;
        const QRectF b = layout_->boxFor(i);
        if (b.isNull()) continue;
        u = u ? u->united(b) : b;
    }
    std::optional<QRectF> band;
    if (u) band = QRectF(QPointF(u->left() - 4, 0), QPointF(u->right() + 4, layout_->intrinsicHeight()));
    bands_[verseKey] = band;
    return band;
}

const QList<QRectF>& MushafLinePainter::tintBoxesFor(const QString& wordKey) {
    if (auto it = tintBoxes_.find(wordKey); it != tintBoxes_.end()) return it->second;
    QList<QRectF> boxes;
    const auto& runs = layout_->line().runs;
    for (int i = 0; i < runs.size(); ++i) {
        if (runs[i].wordKey != wordKey) continue;
        const QRectF b = layout_->boxFor(i);
        if (!b.isNull()) boxes.append(b.adjusted(-2, -2, 2, 2));
    }
    return tintBoxes_[wordKey] = boxes;
}

namespace {

// Where a line's text bitmap sits for a device transform: its key (scale and sub-pixel offset),
// the whole device pixel of the line's origin and the bitmap's size.
struct TextPlacement {
    std::tuple<int, int, int> key;
    double scale = 1;
    double ix = 0, iy = 0;
    // The bitmap's top-left from the whole device pixel of the line's origin (whole pixels).
    double ox = -2, oy = -2;
    QPointF shift;  // the line's origin inside the bitmap
    QSize size;
};

TextPlacement placementFor(const QTransform& t, const LineLayout& layout) {
    TextPlacement pl;
    pl.scale = t.m11();
    const QPointF origin = t.map(QPointF(0, 0));
    // The origin to the nearest eighth of a pixel first: a line a hair below a whole pixel on one
    // path and on it on another (the same place reached through other offsets) keys alike.
    const double ex = std::round(origin.x() * 8), ey = std::round(origin.y() * 8);
    pl.ix = std::floor(ex / 8);
    pl.iy = std::floor(ey / 8);
    pl.key = {static_cast<int>(std::lround(pl.scale * 4096)), static_cast<int>(ex - pl.ix * 8),
              static_cast<int>(ey - pl.iy * 8)};
    // The bitmap holds the glyphs' whole ink, two pixels round: cut to the line's box, it lost the
    // tops of tall letters and the ends of glyphs that run past it.
    const QRectF ink = layout.inkBox();
    pl.ox = std::floor(ink.left() * pl.scale) - 2;
    pl.oy = std::floor(ink.top() * pl.scale) - 2;
    pl.shift = QPointF(origin.x() - pl.ix - pl.ox, origin.y() - pl.iy - pl.oy);
    pl.size = QSize(static_cast<int>(std::ceil(ink.right() * pl.scale - pl.ox)) + 3,
                    static_cast<int>(std::ceil(ink.bottom() * pl.scale - pl.oy)) + 3);
    return pl;
}

// The line's glyphs into a fresh bitmap; `draw` draws one coloured glyph run.
template <typename Draw>
QImage drawTextBitmap(QSize size, QPointF shift, double scale, int runs, Draw draw) {
    QImage image = MushafLineBitmapPool::make(size);
    if (image.isNull()) return image;
    QPainter ip(&image);
    ip.setRenderHint(QPainter::Antialiasing);
    ip.translate(shift);
    ip.scale(scale, scale);
    for (int i = 0; i < runs; ++i) draw(ip, i);
    ip.end();
    return image;
}

}  // namespace

std::optional<LineTextJob> MushafLinePainter::textJob(QPainter& painter, bool evenIfDrawnHere) const {
    if (!cachesText_) return std::nullopt;
    painter.save();
    painter.translate(fit_.dx, fit_.dy);
    painter.scale(fit_.scale, fit_.scale);
    const QTransform t = painter.deviceTransform();
    painter.restore();
    if (!mushafPlainDeviceScale(t)) return std::nullopt;
    const TextPlacement pl = placementFor(t, *layout_);
    if (pl.key == textKey_ && !textImage_.isNull()) return std::nullopt;
    const LineBitmapKey shared{layout_.get(), std::get<0>(pl.key), std::get<1>(pl.key), std::get<2>(pl.key)};
    if (std::optional<QImage> kept = findLineBitmap(shared, layout_)) {
        textImage_ = *kept;
        textKey_ = pl.key;
        return std::nullopt;
    }
    // A line the UI thread has drawn (for the page's recorded picture, say) finds its glyphs in
    // the font's own cache there, or in the mask cache, faster than a thread's fresh font can
    // draw them; not when the masks were let go since (the warm-up records more pages than the
    // masks' budget holds).
    if (!evenIfDrawnHere && layout_->drawnOnUiThread()) {
        const QTransform inBitmap =
            QTransform::fromScale(pl.scale, pl.scale) * QTransform::fromTranslate(pl.shift.x(), pl.shift.y());
        bool held = true;
        const auto& runs = layout_->glyphRuns();
        const auto& colors = layout_->groupColors();
        for (qsizetype i = 0; i < runs.size() && held; ++i)
            held = MushafGlyphCache::holdsRun(inBitmap, runs[i], colors.value(i));
        if (held) return std::nullopt;
    }
    LineTextJob job;
    job.key = pl.key;
    job.scale = pl.scale;
    job.shift = pl.shift;
    job.size = pl.size;
    for (const QGlyphRun& run : layout_->glyphRuns()) {
        job.glyphs.append(run.glyphIndexes());
        job.positions.append(run.positions());
    }
    job.colors = layout_->groupColors();
    return job;
}

QImage MushafLinePainter::drawTextJob(const LineTextJob& job, std::optional<QRawFont>& font, const QByteArray& fontBytes) {
    const auto fontNow = [&]() -> const QRawFont* {
        if (!font) font.emplace(fontBytes, MushafFontService::kReferenceSize);
        return font->isValid() ? &*font : nullptr;
    };
    // The painter drawTextBitmap would set up, as a transform: large glyphs are filled from the file
    // straight onto the bitmap, without a painter or a font of Qt's.
    QTransform placement;
    placement.translate(job.shift.x(), job.shift.y());
    placement.scale(job.scale, job.scale);
    if (MushafGlyphCache::drawsRunFromFile(placement, MushafFontService::kReferenceSize, fontBytes)) {
        // Cleared a strip of columns at a time just before glyphs are drawn there, so that the
        // blend finds the strip in the cache: the glyphs run right to left, and the columns from
        // `clearFrom` on are clear.
        QImage image = MushafLineBitmapPool::make(job.size, false);
        if (image.isNull()) return image;
        int clearFrom = image.width();
        const auto clearFromColumn = [&](int x) {
            x = std::max(0, x);
            if (x >= clearFrom) return;
            uchar* bits = image.bits();
            for (int y = 0; y < image.height(); ++y) {
                auto* line = reinterpret_cast<quint32*>(bits + y * image.bytesPerLine());
                std::fill(line + x, line + clearFrom, 0u);
            }
            clearFrom = x;
        };
        const auto touching = [&](const QRect& r) { clearFromColumn(r.left()); };
        for (qsizetype i = 0; i < job.glyphs.size(); ++i)
            if (!MushafGlyphCache::drawRunFromFile(image, placement, job.glyphs[i], job.positions.value(i),
                                                   MushafFontService::kReferenceSize, job.colors.value(i), fontBytes,
                                                   fontNow, touching))
                return {};
        clearFromColumn(0);
        return image;
    }
    if (!fontNow()) return {};
    return drawTextBitmap(job.size, job.shift, job.scale, static_cast<int>(job.glyphs.size()), [&](QPainter& ip, int i) {
        QGlyphRun run;
        run.setRawFont(*font);
        run.setGlyphIndexes(job.glyphs[i]);
        run.setPositions(job.positions[i]);
        MushafGlyphCache::drawGlyphRunUnkept(ip, QPointF(0, 0), run, job.colors.value(i), fontBytes);
    });
}

void MushafLinePainter::adoptText(const LineTextJob& job, const QImage& image) {
    if (image.isNull() || image.size() != job.size) return;
    textImage_ = image;
    textKey_ = job.key;
    keepText(layout_, job, image);
}

void MushafLinePainter::keepText(const LineLayoutPtr& layout, const LineTextJob& job, const QImage& image) {
    if (!layout || image.isNull() || image.size() != job.size) return;
    keepLineBitmap({layout.get(), std::get<0>(job.key), std::get<1>(job.key), std::get<2>(job.key)}, layout, image);
}

void MushafLinePainter::paintText(QPainter& painter, bool useCache) const {
    const auto& runs = layout_->glyphRuns();
    const auto& colors = layout_->groupColors();
    const QTransform t = painter.deviceTransform();
    const bool smallText = cachesSmallText_ && layout_->drawnOnUiThread() && !runs.isEmpty() &&
                           runs.front().rawFont().pixelSize() * t.m11() < MushafGlyphCache::kQtCachedGlyphLimit;
    if (useCache && (cachesText_ || smallText) && mushafPlainDeviceScale(t)) {
        // Large word glyphs are filled from their outlines on every paint; a bitmap of the
        // line at its device size makes repaints cheap. Keyed by scale and sub-pixel offset.
        const TextPlacement pl = placementFor(t, *layout_);
        if (pl.key != textKey_ || textImage_.isNull()) {
            const LineBitmapKey shared{layout_.get(), std::get<0>(pl.key), std::get<1>(pl.key), std::get<2>(pl.key)};
            if (std::optional<QImage> kept = findLineBitmap(shared, layout_)) {
                textImage_ = *kept;
                textKey_ = pl.key;
            }
        }
        if (pl.key != textKey_ || textImage_.isNull()) {
            ++linesDrawnInPaints;
            layout_->markDrawnOnUiThread();
            textImage_ = drawTextBitmap(pl.size, pl.shift, pl.scale, static_cast<int>(runs.size()), [&](QPainter& ip, int i) {
                MushafGlyphCache::drawGlyphRun(ip, QPointF(0, 0), runs[i], colors[i], layout_->fontBytes());
            });
            textKey_ = pl.key;
            keepLineBitmap({layout_.get(), std::get<0>(pl.key), std::get<1>(pl.key), std::get<2>(pl.key)}, layout_,
                           textImage_);
        }
        // One bitmap pixel on one device pixel, whatever scaling the device adds.
        painter.save();
        painter.resetTransform();
        const QTransform base = painter.deviceTransform();
        painter.setWorldTransform(QTransform::fromTranslate(pl.ix + pl.ox, pl.iy + pl.oy) * base.inverted());
        painter.drawImage(QPointF(0, 0), textImage_);
        painter.restore();
        return;
    }
    layout_->markDrawnOnUiThread();
    for (int i = 0; i < runs.size(); ++i)
        MushafGlyphCache::drawGlyphRun(painter, QPointF(0, 0), runs[i], colors[i], layout_->fontBytes());
}

void MushafLinePainter::paintWordTint(QPainter& painter, const QString& word, const QColor& color, double intensity) {
    if (intensity <= kMushafMinIntensity) return;
    for (const QRectF& box : tintBoxesFor(word)) {
        // A layer of the word's glyphs; the tint lands only where they have ink (source-atop).
        const QTransform device = painter.combinedTransform();
        const QRect deviceRect = device.mapRect(box).toAlignedRect();
        if (deviceRect.isEmpty()) continue;
        QImage layer(deviceRect.size(), QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        {
            QPainter lp(&layer);
            lp.setRenderHint(QPainter::Antialiasing);
            lp.setTransform(device * QTransform::fromTranslate(-deviceRect.left(), -deviceRect.top()));
            lp.setClipRect(box);
            paintText(lp, false);
            lp.setCompositionMode(QPainter::CompositionMode_SourceAtop);
            lp.fillRect(box, mushafHighlightAt(color, intensity));
        }
        painter.save();
        painter.resetTransform();
        painter.drawImage(deviceRect.topLeft(), layer);
        painter.restore();
    }
}

void MushafLinePainter::paint(QPainter& painter) { paint(painter, overlay_ ? overlay_->peek() : LineOverlay{}); }

template <typename F>
void MushafLinePainter::forDiscs(QPainter& painter, F f) {
    static const QRectF coinBounds = buildMushafAyahCoinUnitPath().boundingRect();
    for (const Disc& disc : discs_) {
        painter.save();
        painter.translate(disc.origin);
        MushafSpriteKey key(QLatin1StringView("coin"));
        key.add(discColor_).add(disc.size);
        const QRectF reach(coinBounds.topLeft() * disc.size, coinBounds.size() * disc.size);
        f(painter, key, reach, disc.size);
        painter.restore();
    }
}

// Coins come from sprites: a page's dozen antialiased fills cost more than its glyphs' blits.
void MushafLinePainter::paintDiscs(QPainter& painter) {
    const QPainterPath& coin = buildMushafAyahCoinUnitPath();
    forDiscs(painter, [&](QPainter& p, const MushafSpriteKey& key, const QRectF& reach, double size) {
        MushafSpriteCache::paint(p, key, reach, [&](QPainter& q) {
            q.scale(size, size);
            q.fillPath(coin, discColor_);
        });
    });
}

void MushafLinePainter::prepareOrnaments(QPainter& painter) {
    build();
    painter.save();
    painter.translate(fit_.dx, fit_.dy);
    painter.scale(fit_.scale, fit_.scale);
    paintDiscs(painter);
    painter.restore();
}

std::vector<MushafSpriteJob> MushafLinePainter::ornamentJobs(QPainter& painter) {
    build();
    std::vector<MushafSpriteJob> jobs;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(fit_.dx, fit_.dy);
    painter.scale(fit_.scale, fit_.scale);
    forDiscs(painter, [&](QPainter& p, const MushafSpriteKey& key, const QRectF& reach, double size) {
        // A path of the job's own: a path keeps its fill's conversion cached inside, written on
        // first use, so two threads must not fill one.
        QPainterPath coin = buildMushafAyahCoinUnitPath();
        if (coin.elementCount() > 0) coin.setElementPositionAt(0, coin.elementAt(0).x, coin.elementAt(0).y);
        auto draw = [coin, size, color = discColor_](QPainter& q) {
            q.scale(size, size);
            q.fillPath(coin, color);
        };
        if (auto job = MushafSpriteCache::job(p, key, reach, draw)) jobs.push_back(std::move(*job));
    });
    painter.restore();
    return jobs;
}

void MushafLinePainter::paint(QPainter& painter, const LineOverlay& overlay) {
    build();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(fit_.dx, fit_.dy);
    painter.scale(fit_.scale, fit_.scale);
    paintDiscs(painter);
    for (const QString& verse : overlay.notedVerses)
        if (auto band = bandFor(verse)) {
            QPainterPath p;
            p.addRoundedRect(*band, 12, 12);
            painter.fillPath(p, palette_.notedBand);
        }
    for (auto it = overlay.verseIntensities.begin(); it != overlay.verseIntensities.end(); ++it) {
        if (it.value() <= kMushafMinIntensity) continue;
        if (auto band = bandFor(it.key())) {
            QPainterPath p;
            p.addRoundedRect(*band, 12, 12);
            painter.fillPath(p, mushafHighlightAt(palette_.verseBand, it.value()));
        }
    }
    paintText(painter);
    for (auto it = overlay.wordIntensities.begin(); it != overlay.wordIntensities.end(); ++it) {
        if (overlay.audioWordIntensities.value(it.key(), 0) > kMushafMinIntensity) continue;
        paintWordTint(painter, it.key(), palette_.wordTint, it.value());
    }
    for (auto it = overlay.audioWordIntensities.begin(); it != overlay.audioWordIntensities.end(); ++it)
        paintWordTint(painter, it.key(), palette_.audioWordTint, it.value());
    QColor plate = plateColor_;
    plate.setAlphaF(plate.alphaF() * 0.72);
    for (const DigitPlate& d : plates_) {
        QPainterPath p;
        p.addRoundedRect(d.plate, 6 / fit_.scale, 6 / fit_.scale);
        painter.fillPath(p, plate);
        const auto& digits = DigitPainterCache::of(d.count, digitStyle_.color, digitSize_);
        painter.fillPath(digits.path.translated(d.offset), digitStyle_.color);
    }
    painter.restore();
}

MushafLineWidget::MushafLineWidget(LineLayoutPtr layout, LineFit fit, const platform::Rx<LineOverlay>* overlay,
                                   MushafOverlayPalette palette, MushafDigitStyle digitStyle, QColor plateColor,
                                   QColor discColor, QWidget* parent)
    : QWidget(parent), painter_(discColor, digitStyle, fit, std::move(layout), overlay, plateColor, palette) {
    setAttribute(Qt::WA_TranslucentBackground);
    if (overlay) connect(overlay, &platform::RxBase::changed, this, qOverload<>(&QWidget::update));
}

void MushafLineWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    painter_.paint(p);
}

namespace {

// At most this many threads beside the UI thread.
constexpr int kLineTextThreads = 3;

// Its own pool: a database read waiting on the shared one must not hold a paint up.
QThreadPool* lineTextPool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool(QCoreApplication::instance());
        p->setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, kLineTextThreads));
        return p;
    }();
    return pool;
}

// Each line thread's fonts of the page files it drew lately: making one costs the platform's font
// matching, as much as a few lines, so a thread makes a page's font once.
class ThreadFonts {
public:
    std::optional<QRawFont> find(const QByteArray& bytes) const {
        for (const auto& [b, font] : fonts_)
            if (b.constData() == bytes.constData() && b.size() == bytes.size()) return font;
        return std::nullopt;
    }
    void keep(const QByteArray& bytes, const QRawFont& font) {
        if (bytes.isEmpty() || find(bytes)) return;
        if (fonts_.size() >= kFonts) fonts_.erase(fonts_.begin());
        fonts_.emplace_back(bytes, font);
    }

private:
    static constexpr std::size_t kFonts = 2;
    std::vector<std::pair<QByteArray, QRawFont>> fonts_;
};

ThreadFonts& threadFonts() {
    thread_local ThreadFonts fonts;
    return fonts;
}

// Draws with this thread's font of the file, keeping the one made meanwhile.
template <typename Draw>
void withThreadFont(const QByteArray& fontBytes, Draw draw) {
    std::optional<QRawFont> font = threadFonts().find(fontBytes);
    draw(font);
    if (font && font->isValid()) threadFonts().keep(fontBytes, *font);
}

}  // namespace

qint64 mushafLineTextsDrawnInPaints() { return linesDrawnInPaints; }

void prepareMushafLineThreads(const QByteArray& fontBytes) {
    if (fontBytes.isEmpty()) return;
    lineTextPool()->start([fontBytes] {
        if (!threadFonts().find(fontBytes)) threadFonts().keep(fontBytes, QRawFont(fontBytes, MushafFontService::kReferenceSize));
    });
}

void drawMushafLineTextsLater(std::vector<std::pair<LineLayoutPtr, LineTextJob>> jobs, const QByteArray& fontBytes,
                              QObject* context, std::function<void()> done,
                              std::shared_ptr<const std::atomic<bool>> cancelled) {
    if (jobs.empty() || fontBytes.isEmpty() || !context) {
        if (done) done();
        return;
    }
    struct Work {
        std::vector<std::pair<LineLayoutPtr, LineTextJob>> jobs;
        std::vector<QImage> images;
        std::vector<int> chunks;
        QByteArray fontBytes;
        std::shared_ptr<const std::atomic<bool>> cancelled;
        bool dropped() const { return cancelled && cancelled->load(); }
    };
    auto work = std::make_shared<Work>();
    work->jobs = std::move(jobs);
    work->images.resize(work->jobs.size());
    work->fontBytes = fontBytes;
    work->cancelled = std::move(cancelled);
    const int chunks = std::max(1, std::min(lineTextPool()->maxThreadCount(), static_cast<int>(work->jobs.size()) / 2));
    for (int c = 0; c < chunks; ++c) work->chunks.push_back(c);
    // The work is shared with the threads: it outlives the context when that goes first.
    QFuture<void> future = QtConcurrent::map(lineTextPool(), work->chunks, [work, chunks](int chunk) {
        try {
            withThreadFont(work->fontBytes, [&](std::optional<QRawFont>& font) {
                for (std::size_t k = chunk; k < work->jobs.size() && !work->dropped(); k += chunks)
                    work->images[k] = MushafLinePainter::drawTextJob(work->jobs[k].second, font, work->fontBytes);
            });
        } catch (...) {
            // The lines left undrawn are drawn by their paint.
        }
    });
    auto* watcher = new QFutureWatcher<void>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, work, done = std::move(done)] {
        for (std::size_t k = 0; k < work->jobs.size() && !work->dropped(); ++k)
            MushafLinePainter::keepText(work->jobs[k].first, work->jobs[k].second, work->images[k]);
        watcher->deleteLater();
        if (done) done();
    });
    watcher->setFuture(future);
}

void drawMushafLineTexts(const std::vector<std::pair<MushafLinePainter*, LineTextJob>>& jobs, const QByteArray& fontBytes,
                         int minLines) {
    MushafLineTextBatch batch(jobs, fontBytes, minLines);
    batch.join();
}

// Each participant takes the next line not yet taken, so that long and short lines even out.
struct MushafLineTextBatch::Work {
    std::vector<std::pair<MushafLinePainter*, LineTextJob>> jobs;
    std::vector<QImage> images;
    std::vector<std::vector<MushafSprite>> sprites;  // of each job's ornaments, in step
    std::unique_ptr<std::atomic<bool>[]> done;  // images[k] and sprites[k] are final
    std::vector<bool> adopted;  // UI thread only
    QByteArray fontBytes;
    std::atomic<std::size_t> next = 0;
    // Draws the next line nobody took with `font` (made on first use); false when none is left.
    bool drawNext(std::optional<QRawFont>& font) {
        const std::size_t k = next++;
        if (k >= jobs.size()) return false;
        try {
            images[k] = MushafLinePainter::drawTextJob(jobs[k].second, font, fontBytes);
            for (const MushafSpriteJob& ornament : jobs[k].second.ornaments)
                sprites[k].push_back(MushafSpriteCache::drawJob(ornament));
        } catch (...) {
            // A line left undrawn is drawn by the paint itself.
        }
        done[k].store(true, std::memory_order_release);
        done[k].notify_all();
        return true;
    }
    void drawSome() {
        withThreadFont(fontBytes, [&](std::optional<QRawFont>& font) {
            while (drawNext(font)) {
            }
        });
    }
    void adopt(std::size_t k) {
        if (adopted[k]) return;
        adopted[k] = true;
        jobs[k].first->adoptText(jobs[k].second, images[k]);
        const auto& ornaments = jobs[k].second.ornaments;
        for (std::size_t i = 0; i < ornaments.size() && i < sprites[k].size(); ++i)
            MushafSpriteCache::keepJob(ornaments[i], sprites[k][i]);
    }
};

MushafLineTextBatch::MushafLineTextBatch(std::vector<std::pair<MushafLinePainter*, LineTextJob>> jobs,
                                         const QByteArray& fontBytes, int minLines) {
    if (static_cast<int>(jobs.size()) < minLines || fontBytes.isEmpty()) return;
    linesDrawnInPaints += static_cast<qint64>(jobs.size());
    makeRoomForLineBitmaps(lineTextJobBytes(jobs));
    work_ = std::make_shared<Work>();
    work_->jobs = std::move(jobs);
    work_->images.resize(work_->jobs.size());
    work_->sprites.resize(work_->jobs.size());
    work_->done = std::make_unique<std::atomic<bool>[]>(work_->jobs.size());
    work_->adopted.assign(work_->jobs.size(), false);
    work_->fontBytes = fontBytes;
    // This thread draws with the page's own font when the lines share it: making another from
    // the file costs as much as a few lines (the platform's font matching, per font made).
    const LineLayoutPtr& first = work_->jobs.front().first->layout();
    if (first && first->fontBytes().constData() == fontBytes.constData() && !first->glyphRuns().isEmpty())
        if (const QRawFont own = first->glyphRuns().front().rawFont();
            own.isValid() && own.pixelSize() == MushafFontService::kReferenceSize)
            font_ = own;
    QThreadPool* pool = lineTextPool();
    const int threads = std::min(pool->maxThreadCount(), static_cast<int>(work_->jobs.size()) / 2);
    for (int t = 0; t < threads; ++t) running_.push_back(QtConcurrent::run(pool, [work = work_] { work->drawSome(); }));
}

MushafLineTextBatch::~MushafLineTextBatch() { join(); }

bool MushafLineTextBatch::takes(const MushafLinePainter* painter) const {
    if (!work_) return false;
    return std::any_of(work_->jobs.begin(), work_->jobs.end(), [&](const auto& job) { return job.first == painter; });
}

void MushafLineTextBatch::awaitLine(const MushafLinePainter* painter) {
    if (!work_) return;
    const auto& jobs = work_->jobs;
    const auto it = std::find_if(jobs.begin(), jobs.end(), [&](const auto& job) { return job.first == painter; });
    if (it == jobs.end()) return;
    const std::size_t k = std::size_t(it - jobs.begin());
    while (!work_->done[k].load(std::memory_order_acquire))
        if (!work_->drawNext(font_)) work_->done[k].wait(false, std::memory_order_acquire);
    work_->adopt(k);
}

void MushafLineTextBatch::join() {
    if (!work_) return;
    while (work_->drawNext(font_)) {
    }
    for (QFuture<void>& f : running_) f.waitForFinished();
    running_.clear();
    for (std::size_t k = 0; k < work_->jobs.size(); ++k) work_->adopt(k);
    work_.reset();
    font_.reset();
    MushafLineBitmapPool::freeSpare();
}

}  // namespace app
