#include "app/presentation/mushaf/widgets/mushaf_sprite_cache.h"

#include "app/data/models/mushaf/lru_map.h"

#include <QCoreApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QThread>

#include <bit>
#include <cmath>
#include <optional>
#include <tuple>
#include <vector>

namespace app {

namespace {

// The sub-pixel offset is kept to 1/64 of a device pixel: finer than any edge can show.
constexpr double kOffsetSteps = 64;
constexpr double kScaleSteps = 4096;

using SpriteKey = std::tuple<QString, qint64, int, int, int>;
struct SpriteKeyHash {
    size_t operator()(const SpriteKey& k) const {
        return ::qHash(std::get<0>(k)) ^ (::qHash(std::get<1>(k)) << 1) ^ (::qHash(std::get<2>(k)) << 2) ^
               (::qHash(std::get<3>(k)) << 3) ^ (::qHash(std::get<4>(k)) << 4);
    }
};

using Sprite = MushafSprite;

struct SpriteStore {
    LruMap<SpriteKey, Sprite, SpriteKeyHash> entries;
    qint64 bytes = 0;
    bool enabled = true;
    // A sprite being drawn: what it draws inside goes straight into it.
    bool drawing = false;
    qint64 keptJobs = 0;
};

SpriteStore& store() {
    static SpriteStore s;
    return s;
}

// The smallest rectangle holding every pixel with any alpha. Each row is read from both ends up to
// its first ink, so that a band's wide margins cost little.
QRect inkBounds(const QImage& image) {
    int top = image.height(), bottom = -1, left = image.width(), right = -1;
    const int w = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int first = 0;
        while (first < w && !qAlpha(row[first])) ++first;
        if (first == w) continue;
        int last = w - 1;
        while (!qAlpha(row[last])) --last;
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (bottom < 0) return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// A bitmap to draw a sprite in before its ink is cut out, in memory kept from one sprite to the
// next (UI thread): a label's or a band's bitmap at 2x is above the allocator's bound for blocks
// mapped on their own, so each was mapped, faulted in page by page as it was cleared, and
// unmapped, costing more than drawing it. Larger than this, a bitmap of its own. Each thread
// has its own.
constexpr qsizetype kScratchBytes = 4 << 20;

QImage scratchImage(QSize size) {
    thread_local std::vector<uchar> memory;
    const qsizetype bytes = qsizetype(size.width()) * size.height() * 4;
    if (bytes > kScratchBytes || size.isEmpty()) return QImage(size, QImage::Format_ARGB32_Premultiplied);
    if (qsizetype(memory.size()) < bytes) memory.resize(std::size_t(bytes));
    return QImage(memory.data(), size.width(), size.height(), qsizetype(size.width()) * 4,
                  QImage::Format_ARGB32_Premultiplied);
}

// The painter state a sprite is drawn with.
struct SpriteSetup {
    QPainter::RenderHints hints;
    QPen pen;
    QBrush brush;
    std::optional<QFont> font;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    // On the UI thread: what the drawing paints through the cache goes straight into it.
    bool marksDrawing = true;
};

Sprite drawSprite(const SpriteSetup& setup, const QRectF& reach, double scale, QPointF fraction,
                  const std::function<void(QPainter&)>& draw) {
    const QRectF device(fraction.x() + reach.left() * scale, fraction.y() + reach.top() * scale,
                        reach.width() * scale, reach.height() * scale);
    const QRect box = device.toAlignedRect().adjusted(-1, -1, 1, 1);
    QImage image = scratchImage(box.size());
    image.fill(Qt::transparent);
    {
        QPainter q(&image);
        q.setRenderHints(setup.hints);
        q.setPen(setup.pen);
        q.setBrush(setup.brush);
        if (setup.font) q.setFont(*setup.font);
        q.setLayoutDirection(setup.direction);
        q.translate(fraction.x() - box.left(), fraction.y() - box.top());
        q.scale(scale, scale);
        struct Drawing {
            explicit Drawing(bool on) : on(on) {
                if (on) store().drawing = true;
            }
            ~Drawing() {
                if (on) store().drawing = false;
            }
            bool on;
        } drawing(setup.marksDrawing);
        draw(q);
    }
    const QRect ink = inkBounds(image);
    if (ink.isEmpty()) return {};
    // Always a copy: an image that was painted on keeps its paint engine (tens of kilobytes)
    // for as long as it lives.
    return Sprite{image.copy(ink), box.topLeft() + ink.topLeft()};
}

// Where a sprite drawn with this painter goes: its store key, the device scale and the whole pixel
// and fraction of the painter's origin; none when it is drawn directly.
struct Placement {
    SpriteKey key;
    double scale = 1;
    QPointF whole;
    QPointF fraction;
};

std::optional<Placement> placementOf(const QPainter& painter, const MushafSpriteKey& key, const QRectF& reach) {
    const QTransform t = painter.deviceTransform();
    // The store belongs to the UI thread; anything it cannot copy pixel for pixel draws as it is.
    const bool direct = !store().enabled || store().drawing || reach.isEmpty() || !mushafPlainDeviceScale(t) || painter.opacity() != 1 ||
                        painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
                        QThread::currentThread() != QCoreApplication::instance()->thread();
    if (direct) return std::nullopt;
    Placement pl;
    pl.scale = t.m11();
    const QPointF origin = t.map(QPointF(0, 0));
    pl.whole = QPointF(std::floor(origin.x()), std::floor(origin.y()));
    pl.fraction = origin - pl.whole;
    MushafSpriteKey placed = key;
    placed.add(reach.left()).add(reach.top()).add(reach.size());
    pl.key = SpriteKey{placed.text(), std::llround(pl.scale * kScaleSteps),
                       static_cast<int>(std::lround(pl.fraction.x() * kOffsetSteps)),
                       static_cast<int>(std::lround(pl.fraction.y() * kOffsetSteps)), static_cast<int>(painter.renderHints())};
    return pl;
}

void keep(const SpriteKey& key, const Sprite& sprite) {
    SpriteStore& s = store();
    if (const Sprite* old = s.entries.find(key)) s.bytes -= old->image.sizeInBytes();
    s.entries.touch(key, sprite);
    s.bytes += sprite.image.sizeInBytes();
    while (s.bytes > MushafSpriteCache::kBudget && s.entries.size() > 1) {
        s.bytes -= s.entries.oldest().second.image.sizeInBytes();
        s.entries.remove(s.entries.oldest().first);
    }
}

}  // namespace

MushafSpriteKey& MushafSpriteKey::add(qint64 v) {
    const auto bits = static_cast<quint64>(v);
    const char16_t units[4] = {static_cast<char16_t>(bits), static_cast<char16_t>(bits >> 16),
                               static_cast<char16_t>(bits >> 32), static_cast<char16_t>(bits >> 48)};
    key_.append(QStringView(units, 4));
    return *this;
}

MushafSpriteKey& MushafSpriteKey::add(double v) { return add(std::bit_cast<qint64>(v == 0 ? 0.0 : v)); }

MushafSpriteKey& MushafSpriteKey::add(const QColor& c) { return add(static_cast<qint64>(c.rgba64())); }

MushafSpriteKey& MushafSpriteKey::add(const QString& text) {
    add(static_cast<qint64>(text.size()));
    key_.append(text);
    return *this;
}

bool mushafPlainDeviceScale(const QTransform& t) {
    return t.type() <= QTransform::TxScale && t.m11() > 0 && std::abs(t.m11() - t.m22()) < 1e-9;
}

void MushafSpriteCache::paint(QPainter& painter, const MushafSpriteKey& key, const QRectF& reach,
                              const std::function<void(QPainter&)>& draw) {
    const std::optional<Placement> pl = placementOf(painter, key, reach);
    if (!pl) {
        draw(painter);
        return;
    }
    SpriteStore& s = store();
    const Sprite* sprite = s.entries.find(pl->key);
    if (sprite) {
        s.entries.promote(pl->key);
    } else {
        const SpriteSetup setup{painter.renderHints(), painter.pen(), painter.brush(), painter.font(),
                                painter.layoutDirection()};
        keep(pl->key, drawSprite(setup, reach, pl->scale, pl->fraction, draw));
        sprite = s.entries.find(pl->key);
    }
    if (sprite->image.isNull()) return;
    painter.save();
    painter.resetTransform();
    const QTransform base = painter.deviceTransform();
    painter.setWorldTransform(QTransform::fromTranslate(pl->whole.x() + sprite->offset.x(), pl->whole.y() + sprite->offset.y()) *
                              base.inverted());
    painter.drawImage(QPointF(0, 0), sprite->image);
    painter.restore();
}

std::optional<MushafSpriteJob> MushafSpriteCache::job(const QPainter& painter, const MushafSpriteKey& key,
                                                      const QRectF& reach, std::function<void(QPainter&)> draw) {
    const std::optional<Placement> pl = placementOf(painter, key, reach);
    if (!pl || store().entries.find(pl->key)) return std::nullopt;
    MushafSpriteJob job;
    std::tie(job.key, job.scaleKey, job.fractionX, job.fractionY, job.hints) = pl->key;
    job.reach = reach;
    job.scale = pl->scale;
    job.fraction = pl->fraction;
    job.pen = painter.pen();
    job.brush = painter.brush();
    job.direction = painter.layoutDirection();
    job.draw = std::move(draw);
    return job;
}

MushafSprite MushafSpriteCache::drawJob(const MushafSpriteJob& job) {
    const SpriteSetup setup{QPainter::RenderHints(job.hints), job.pen, job.brush, std::nullopt, job.direction, false};
    return drawSprite(setup, job.reach, job.scale, job.fraction, job.draw);
}

void MushafSpriteCache::keepJob(const MushafSpriteJob& job, const MushafSprite& sprite) {
    if (!store().enabled) return;
    const SpriteKey key{job.key, job.scaleKey, job.fractionX, job.fractionY, job.hints};
    if (store().entries.find(key)) return;
    keep(key, sprite);
    ++store().keptJobs;
}

qint64 MushafSpriteCache::keptJobs() { return store().keptJobs; }

qint64 MushafSpriteCache::bytes() { return store().bytes; }

std::size_t MushafSpriteCache::size() { return store().entries.size(); }

void MushafSpriteCache::clear() {
    store().entries.clear();
    store().bytes = 0;
}

void MushafSpriteCache::setEnabled(bool enabled) {
    store().enabled = enabled;
    if (!enabled) clear();
}

bool MushafSpriteCache::enabled() { return store().enabled; }

}  // namespace app
