/*
 * Shapes each verse line into glyph runs, word boxes and ink extents at a reference size, fits
 * those lines into a page's slots, and caches the result by page. LineLayout does the measuring
 * and placing, and MushafGridGeometry::resolve finds one scale for the page and an offset for each
 * line. The cache shapes a page line by line from a cursor, either to the end when its layouts are
 * asked for or in short timer slices when it is warmed ahead. Retained pages are not evicted until
 * their last release.
 */
#include "app/presentation/mushaf/layout/mushaf_line.layout.h"

#include "app/data/services/mushaf_font.service.h"
#include "app/presentation/mushaf/layout/mushaf_font_faces.h"
#include "platform/registry/registry.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QTimer>
#include <QtEndian>

#include <ft2build.h>
#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>
#include <limits>

namespace app {

namespace {

// Qt loads each glyph of a raw font for its advance or its box, a few microseconds a glyph: most
// of shaping a new page, every glyph of which is new. The font's file holds both without loading
// a glyph: its advances through FreeType's metrics table (unhinted and linearly scaled, cut to
// 1/64 pixel: the values Qt gives), and each glyph's box in its outline table's header.
bool readableFromFile(const QByteArray& bytes, double pixelSize) {
    // Fractional sizes are left to Qt, and so are lines whose font bytes are not at hand.
    return !bytes.isEmpty() && pixelSize > 0 && pixelSize == std::round(pixelSize);
}

// The face of the font's file at this size, or none when the line is shaped by Qt alone.
FT_Face sizedFace(const QByteArray& bytes, double pixelSize) {
    return readableFromFile(bytes, pixelSize) ? MushafFontFaces::forThread().sizedFaceFor(bytes, pixelSize) : nullptr;
}

// Qt's advances of these glyphs; none when FreeType cannot tell them.
std::optional<QList<QPointF>> advancesFromFile(FT_Face face, const QList<quint32>& glyphs) {
    if (glyphs.isEmpty()) return QList<QPointF>();
    if (!face) return std::nullopt;
    QList<QPointF> out;
    out.reserve(glyphs.size());
    for (quint32 g : glyphs) {
        FT_Fixed advance = 0;
        // One glyph that fails drops the whole list, so a word's advances come either all from the
        // file or all from Qt.
        if (g >= quint32(face->num_glyphs) || FT_Get_Advance(face, g, FT_LOAD_NO_HINTING, &advance)) return std::nullopt;
        // The advance is in 1/65536 pixel; the shift cuts it to 1/64. 20.3 pixels arrive as
        // 1330380, become 1299 and give 20.296875.
        out.append(QPointF((advance >> 10) / 64.0, 0));
    }
    return out;
}

// The glyphs' boxes in the font's outline table, read in place (the bytes outlive it).
class GlyphBoxes {
public:
    GlyphBoxes(const QByteArray& bytes, double pixelSize) : pixelSize_(pixelSize) {
        if (readableFromFile(bytes, pixelSize)) readTables(bytes);
    }
    // A box, whole pixels, that holds the glyph's ink as Qt bounds it; none when the file has no
    // such table (or the glyph's entry is out of it).
    std::optional<QRectF> box(quint32 g) const {
        // glyf_ is set only once all tables have been accepted, so this one test covers the other
        // fields too.
        if (!glyf_ || g >= quint32(glyphCount_)) return std::nullopt;
        qsizetype from, to;
        if (longOffsets_) {
            // A glyph's data runs from its own offset to the next glyph's, so entry g + 1 must be
            // inside the table as well: glyph 3 needs 20 bytes here.
            if (qsizetype(g + 2) * 4 > locaSize_) return std::nullopt;
            from = qFromBigEndian<quint32>(loca_ + g * 4);
            to = qFromBigEndian<quint32>(loca_ + g * 4 + 4);
        } else {
            if (qsizetype(g + 2) * 2 > locaSize_) return std::nullopt;
            // The short format stores half the offset: 50 means byte 100.
            from = 2 * qsizetype(qFromBigEndian<quint16>(loca_ + g * 2));
            to = 2 * qsizetype(qFromBigEndian<quint16>(loca_ + g * 2 + 2));
        }
        // Equal offsets mean a glyph without an outline. The empty box is a real answer, unlike
        // none, and saves inkBox from asking Qt.
        if (to == from) return QRectF();
        // The header read below takes 10 bytes, the contour count and four bounds.
        if (to < from + 10 || to > glyfSize_) return std::nullopt;
        const uchar* header = glyf_ + from;
        const double k = pixelSize_ / unitsPerEm_;
        const auto at = [&](int offset) { return qFromBigEndian<qint16>(header + offset) * k; };
        // Qt bounds the outline at whole pixels; the header bounds it within one more.
        const double left = std::floor(at(2)) - 1, bottom = std::floor(at(4)) - 1;
        const double right = std::ceil(at(6)) + 1, top = std::ceil(at(8)) + 1;
        // Font y grows upwards and Qt's downwards, so the top is negated. At 64 pixels and 1024
        // units per em, x 24 to 820 and y -328 to 1000 give left 0, top -64, width 53 and height
        // 86.
        return QRectF(left, -top, right - left, top - bottom);
    }

private:
    void readTables(const QByteArray& bytes) {
        const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
        const qsizetype size = bytes.size();
        if (size < 12) return;
        const uchar *head = nullptr, *maxp = nullptr, *glyf = nullptr, *loca = nullptr;
        qsizetype headSize = 0, maxpSize = 0, glyfSize = 0, locaSize = 0;
        const int tables = qFromBigEndian<quint16>(data + 4);
        for (int i = 0; i < tables; ++i) {
            const uchar* record = data + 12 + 16 * i;
            // Nothing is stored in the members before the loop ends, so a cut-off directory leaves
            // the object answering none for each glyph.
            if (record + 16 > data + size) return;
            const quint32 tag = qFromBigEndian<quint32>(record);
            const qsizetype offset = qFromBigEndian<quint32>(record + 8), length = qFromBigEndian<quint32>(record + 12);
            // A table reaching past the end of the bytes counts as absent.
            if (offset + length > size) continue;
            if (tag == 0x68656164) head = data + offset, headSize = length;       // head
            else if (tag == 0x6d617870) maxp = data + offset, maxpSize = length;  // maxp
            else if (tag == 0x676c7966) glyf = data + offset, glyfSize = length;  // glyf
            else if (tag == 0x6c6f6361) loca = data + offset, locaSize = length;  // loca
        }
        // The sizes cover the furthest fields read below. A font whose outlines are not in a glyf
        // table ends here, and inkBox falls back to Qt.
        if (!head || headSize < 54 || !maxp || maxpSize < 6 || !glyf || !loca) return;
        unitsPerEm_ = qFromBigEndian<quint16>(head + 18);
        if (unitsPerEm_ == 0) return;
        longOffsets_ = qFromBigEndian<qint16>(head + 50) != 0;
        glyphCount_ = qFromBigEndian<quint16>(maxp + 4);
        // Set last: a non-null glyf_ tells box() that the units, glyph count and offset format are
        // valid.
        glyf_ = glyf, glyfSize_ = glyfSize, loca_ = loca, locaSize_ = locaSize;
    }

    double pixelSize_ = 0;
    // Both point into the font bytes given to the constructor and own nothing.
    const uchar* glyf_ = nullptr;
    const uchar* loca_ = nullptr;
    qsizetype glyfSize_ = 0, locaSize_ = 0;
    int unitsPerEm_ = 0, glyphCount_ = 0;
    bool longOffsets_ = false;
};

}  // namespace

// The amount added to each gap between words on a page, at the reference size: page 14 gets -36
// and page 61 gets 4.
double mushafSeparatorCorrection(int page) {
    switch (page) {
        case 14: case 18: case 19: case 23: case 30: case 41: return 4.0 - 40.0;
        case 61: return 4.0 - 0.0;
        default: return 0.0;
    }
}

// Works in two passes, since the right edge is known only after each word is measured: first the
// advances and the total width, then the positions from that edge leftwards.
LineLayout::LineLayout(const LineRenderModel& line, const QRawFont& font, double spacing, QByteArray fontBytes)
    : line_(line), font_(font), fontBytes_(std::move(fontBytes)) {
    // An ascent of 60 and a descent of 40 put the baseline at 0.6 of the height. An invalid font
    // reports zero for both and takes the fixed 0.7.
    const double ascent = font.ascent();
    const double descent = font.descent();
    height_ = MushafFontService::kReferenceSize * kLineHeightFactor;
    // The extra leading is shared above and below in proportion to ascent and descent.
    baseline_ = ascent + descent > 0 ? ascent * height_ / (ascent + descent) : height_ * 0.7;

    const int n = line.runs.size();
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i) order[i] = i;
    // order maps reading position to the run's index in the model. Boxes are stored under the
    // model's index, so boxFor and runIndexAt speak in the caller's numbering.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return line.runs[a].start < line.runs[b].start; });

    // Advances of every word and of the separators, at the reference size.
    struct Word {
        QList<quint32> glyphs;
        QList<QPointF> advances;
        double width = 0;
        double inkShift = 0;
    };
    std::vector<Word> words(n);
    // Borrowed from the thread's face cache, where a later lookup may close it, so it is not kept
    // beyond this constructor.
    const FT_Face face = sizedFace(fontBytes_, font.pixelSize());
    for (int k = 0; k < n; ++k) {
        const WordRun& run = line.runs[order[k]];
        Word& w = words[k];
        w.glyphs = font.glyphIndexesForString(line.text.mid(run.start, run.end - run.start));
        // Glyph 0 is the font's missing glyph.
        for (quint32 g : w.glyphs) missing_ += g == 0;
        const std::optional<QList<QPointF>> fromFile = advancesFromFile(face, w.glyphs);
        w.advances = fromFile ? *fromFile : font.advancesForGlyphIndexes(w.glyphs);
        // A few word glyphs carry no advance; their ink decides their room so that they
        // neither overlap the next word nor escape hit tests.
        double total = 0;
        for (const QPointF& a : w.advances) total += a.x();
        if (total <= 0 && w.glyphs.size() == 1 && w.glyphs.front() != 0) {
            const QRectF ink = font.boundingRect(w.glyphs.front());
            if (ink.width() > 0) {
                // Ink from -3 to 17 gets an advance of 20 and a shift of 3, so it fills 0 to 20.
                // Ink from 4 to 17 gets 17 and no shift.
                w.advances[0].setX(std::max(ink.right(), ink.width()));
                w.inkShift = ink.left() < 0 ? -ink.left() : 0;
            }
        }
        for (const QPointF& a : w.advances) w.width += a.x();
    }
    const QList<quint32> space = font.glyphIndexesForString(QStringLiteral(" "));
    double separator = spacing;
    // A font without a space glyph gets a quarter of the reference size instead.
    if (!space.isEmpty() && space.front() != 0) separator += font.advancesForGlyphIndexes(space).front().x();
    else separator += MushafFontService::kReferenceSize * 0.25;

    width_ = 0;
    for (int k = 0; k < n; ++k) width_ += words[k].width + (k > 0 ? separator : 0);
    // A negative spacing can outweigh narrow words, and the width must not go below zero.
    width_ = std::max(width_, 0.0);

    // Right to left: the first word starts at the right edge.
    boxes_.assign(n, QRectF());
    // Words 100, 80 and 60 wide with gaps of 10 make 260: their boxes are 160 to 260, 70 to 150
    // and 0 to 60.
    double x = width_;
    QList<quint32> groupGlyphs;
    QList<QPointF> groupPositions;
    QColor groupColor;
    // Neighbouring words of one colour share a glyph run. Each flush appends one run and one
    // colour, which keeps the two lists in step.
    auto flush = [&] {
        if (groupGlyphs.isEmpty()) return;
        QGlyphRun run;
        run.setRawFont(font);
        run.setGlyphIndexes(groupGlyphs);
        run.setPositions(groupPositions);
        glyphRuns_.append(run);
        groupColors_.append(groupColor);
        groupGlyphs.clear();
        groupPositions.clear();
    };
    // The extents start inside out so that the first ink replaces both; inked tells whether any
    // did.
    inkLeft_ = width_;
    inkRight_ = 0;
    bool inked = false;
    for (int k = 0; k < n; ++k) {
        const WordRun& run = line.runs[order[k]];
        if (k > 0) x -= separator;
        if (k == 0 || run.color != groupColor) {
            flush();
            groupColor = run.color;
        }
        const Word& w = words[k];
        const double right = x;
        double gx = right;
        for (int g = 0; g < w.glyphs.size(); ++g) {
            // A glyph is drawn from the left end of its advance, so the advance is taken off
            // before the position is recorded.
            gx -= w.advances[g].x();
            groupGlyphs.append(w.glyphs[g]);
            groupPositions.append(QPointF(gx + w.inkShift, baseline_));
            // The line's two ends are the outer words' ink.
            if (k != 0 && k != n - 1) continue;
            const QRectF ink = font.boundingRect(w.glyphs[g]);
            if (ink.width() <= 0) continue;
            inkLeft_ = std::min(inkLeft_, gx + w.inkShift + ink.left());
            inkRight_ = std::max(inkRight_, gx + w.inkShift + ink.right());
            inked = true;
        }
        x -= w.width;
        // A word without glyphs keeps a null box, which runIndexAt skips.
        if (!w.glyphs.isEmpty()) boxes_[order[k]] = QRectF(QPointF(x, 0), QPointF(right, height_));
    }
    flush();
    // With no ink at the ends the extents would stay inside out, so the full width stands in.
    if (!inked) {
        inkLeft_ = 0;
        inkRight_ = width_;
    }
}

QRectF LineLayout::inkBox() const {
    // Worked out on first use and kept, as the glyph runs do not change after construction.
    if (inkBox_) return *inkBox_;
    QRectF box(0, 0, width_, height_);
    const GlyphBoxes file(fontBytes_, font_.pixelSize());
    for (const QGlyphRun& run : glyphRuns_) {
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        // The bitmaps drawn by this box are placed by whole pixels: a larger box moves no glyph.
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            std::optional<QRectF> held = file.box(glyphs[i]);
            const QRectF ink = held ? *held : font_.boundingRect(glyphs[i]);
            if (!ink.isEmpty()) box = box.united(ink.translated(positions[i]));
        }
    }
    inkBox_ = box;
    return box;
}

QRectF LineLayout::boxFor(int runIndex) const {
    if (runIndex < 0 || runIndex >= static_cast<int>(boxes_.size())) return {};
    return boxes_[runIndex];
}

// The slop widens each box on all sides, and the lowest run index wins where two overlap. With
// boxes 70 to 150 and 160 to 260 and a slop of 6, x = 155 is in both.
std::optional<int> LineLayout::runIndexAt(QPointF p, double slop) const {
    for (int i = 0; i < static_cast<int>(boxes_.size()); ++i) {
        const QRectF& b = boxes_[i];
        if (b.isNull()) continue;
        if (b.left() - slop <= p.x() && p.x() < b.right() + slop && b.top() - slop <= p.y() &&
            p.y() < b.bottom() + slop)
            return i;
    }
    return std::nullopt;
}

MushafGridGeometry MushafGridGeometry::resolve(QSizeF maxSize, const LineLayouts& layouts, int lineCount,
                                               bool widthFit) {
    MushafGridGeometry g;
    const double w = maxSize.width();
    // The floor of 1 keeps the scale above zero in a very narrow space.
    const double inner = std::max(w - 8, 1.0);
    const double unit = inner / kMeasure;
    g.width = w;
    // Fitting by width takes the line height from the width and ignores the available height.
    // Otherwise a short page gets five spare slots: 8 lines in a height of 1300 are 100 tall each
    // and start at 250.
    double lh;
    if (widthFit) lh = 195 * unit * 1.06;
    else lh = maxSize.height() / (lineCount < 15 ? lineCount + 5 : 15);
    g.lineHeight = lh;
    double top = 0;
    if (!widthFit) top = std::max((maxSize.height() - lineCount * lh) / 2, 0.0);
    // One scale for the page: its widest line fits the inner width, none is taller than its slot.
    double scale = unit;
    for (const auto& [index, layout] : layouts) {
        if (index < 0 || index >= lineCount || !layout) continue;
        if (layout->inkWidth() > 0) scale = std::min(scale, inner / layout->inkWidth());
        if (layout->intrinsicHeight() > 0) scale = std::min(scale, lh / layout->intrinsicHeight());
    }
    for (int i = 0; i < lineCount; ++i) {
        g.lineRects.append(QRectF(QPointF(0, top + i * lh), QPointF(w, top + (i + 1) * lh)));
        auto it = layouts.find(i);
        if (it == layouts.end() || !it->second) {
            // The empty entry keeps fits and lineRects on the same index.
            g.fits.append(std::nullopt);
            continue;
        }
        const LineLayout& line = *it->second;
        const double inkCentre = (line.inkLeft() + line.inkRight()) / 2;
        // Centres the ink rather than the advances. Ink from 10 to 710 at scale 0.5 in a width of
        // 400 gets offset 20 and lands on 25 to 375.
        g.fits.append(LineFit{scale, w / 2 - inkCentre * scale, (lh - line.intrinsicHeight() * scale) / 2});
    }
    return g;
}

// Shapes one verse line and moves the cursor past it, stepping over lines of other types. True
// means a line was shaped, not that more remain.
bool MushafLayoutCache::PageLayouts::shapeNext() {
    const auto& lines = model->lines;
    while (cursor < lines.size() && lines[cursor].type != MushafLineType::ayah) ++cursor;
    if (cursor >= lines.size()) return false;
    QRawFont font;
    QByteArray bytes;
    if (auto* fonts = platform::Registry::instance().tryFind<MushafFontService>()) {
        font = fonts->rawFontOfFamily(model->fontFamily);
        // The font may not be loaded yet, so the service is asked to load it and the family is
        // looked up once more.
        if (!font.isValid() && fonts->loadNow(model->page)) font = fonts->rawFontOfFamily(model->fontFamily);
        if (font.isValid()) bytes = fonts->fontBytesOfFamily(model->fontFamily);
    }
    this->lines[cursor] =
        std::make_shared<LineLayout>(lines[cursor], font, mushafSeparatorCorrection(model->page), std::move(bytes));
    ++cursor;
    return true;
}

void MushafLayoutCache::PageLayouts::shapeAll() {
    while (shapeNext()) {
    }
}

MushafLayoutCache& MushafLayoutCache::instance() {
    static MushafLayoutCache cache;
    return cache;
}

MushafLayoutCache::PageLayouts& MushafLayoutCache::entryFor(const PageRenderModelPtr& model) {
    // A known page is promoted in the cache's order. A new one starts unshaped, and trim must
    // spare it because it is returned just below.
    const Key key = keyOf(*model);
    if (entries_.promote(key)) return *entries_.find(key);
    PageLayouts entry;
    entry.model = model;
    entries_.touch(key, std::move(entry));
    trim(key);
    return *entries_.find(key);
}

void MushafLayoutCache::trim(const Key& keep) {
    if (entries_.size() <= 8) return;
    std::vector<Key> keys;
    // The keys are copied first because entries are removed during the walk.
    for (auto& [k, e] : entries_) keys.push_back(k);
    for (const Key& k : keys) {
        if (entries_.size() <= 8) return;
        if (k == keep) continue;
        PageLayouts* e = entries_.find(k);
        // Retained pages stay, so the cache can hold more than eight while many are in use.
        if (e->retainCount >= 1) continue;
        e->dispose();
        entries_.remove(k);
    }
}

// Finishes whatever warming left undone before returning. The lines belong to the cache entry, so
// a caller that holds on to them should retain the page.
const LineLayouts& MushafLayoutCache::layoutsFor(const PageRenderModelPtr& model) {
    PageLayouts& e = entryFor(model);
    e.shapeAll();
    return e.lines;
}

int MushafLayoutCache::retain(const PageRenderModelPtr& model) {
    PageLayouts& e = entryFor(model);
    // Returns the count before this call, so the first holder gets 0. Each retain needs a release
    // with a model of the same key.
    return e.retainCount++;
}

void MushafLayoutCache::release(const PageRenderModelPtr& model) {
    if (!model) return;
    const Key key = keyOf(*model);
    PageLayouts* e = entries_.find(key);
    if (!e || e->retainCount == 0) return;
    e->retainCount -= 1;
    // evictAll marked this entry while it was in use, so its last holder removes it.
    if (e->retainCount == 0 && e->evictOnRelease) {
        e->dispose();
        entries_.remove(key);
    }
}

const MushafLayoutCache::PageLayouts* MushafLayoutCache::peek(const PageRenderModelPtr& model) const {
    return model ? entries_.find(keyOf(*model)) : nullptr;
}

// A cached line is not shaped again while its entry lives, so warming waits until the page's font
// is loaded under the family the model names. With no font service there is nothing to wait for.
bool MushafLayoutCache::fontReady(const PageRenderModel& model) const {
    auto* fonts = platform::Registry::instance().tryFind<MushafFontService>();
    if (!fonts) return true;
    if (!fonts->isReady(model.page)) return false;
    return MushafFontService::familyFor(model.page) == model.fontFamily;
}

void MushafLayoutCache::warmPage(const PageRenderModelPtr& model) {
    if (!model) return;
    const PageLayouts* e = peek(model);
    if (e && e->fullyShaped()) return;
    if (!fontReady(*model)) return;
    const Key key = keyOf(*model);
    for (const auto& q : warmQueue_)
        if (keyOf(*q) == key) return;
    // The queue holds three pages, and a fourth pushes out the oldest request. Lines already
    // shaped for that page stay in the cache.
    warmQueue_.push_back(model);
    while (warmQueue_.size() > 3) warmQueue_.erase(warmQueue_.begin());
    scheduleWarm();
}

void MushafLayoutCache::scheduleWarm() {
    // At most one timer is pending at a time.
    if (warmScheduled_ || warmQueue_.empty()) return;
    warmScheduled_ = true;
    // A zero timer runs after the pending frame and input work.
    QTimer::singleShot(0, [this] { runWarmSlice(); });
}

void MushafLayoutCache::runWarmSlice() {
    // Cleared first, or the scheduleWarm call at the end could not set the next timer.
    warmScheduled_ = false;
    if (warmQueue_.empty()) return;
    // A copy, so the model is still there for the log after its queue entry is erased.
    PageRenderModelPtr model = warmQueue_.front();
    try {
        if (fontReady(*model)) {
            PageLayouts& e = entryFor(model);
            QElapsedTimer timer;
            timer.start();
            // The 2.5 ms limit is tested after each line, so a slice shapes at least one. Lines of
            // 1 ms each stop it after the third, and the next slice goes on from the cursor.
            while (e.shapeNext() && timer.nsecsElapsed() < 2'500'000) {
            }
            if (e.fullyShaped()) warmQueue_.erase(warmQueue_.begin());
        } else {
            // A page whose font is not ready is dropped rather than retried, which would keep the
            // timer spinning.
            warmQueue_.erase(warmQueue_.begin());
        }
    } catch (const std::exception& ex) {
        qDebug().noquote() << "MushafLayoutCache: layout warm failed for page " + QString::number(model->page)
                           << ex.what();
        // Dropping the failed page lets the rest of the queue go on instead of failing on it in
        // each slice.
        if (!warmQueue_.empty()) warmQueue_.erase(warmQueue_.begin());
    }
    scheduleWarm();
}

// Lets a caller pace the warming itself, one line a call, until it returns false. The model must
// not be null here, unlike in warmPage.
bool MushafLayoutCache::warmStep(const PageRenderModelPtr& model) {
    const PageLayouts* e = peek(model);
    if ((e && e->fullyShaped()) || !fontReady(*model)) return false;
    return entryFor(model).shapeNext();
}

void MushafLayoutCache::evictAll() {
    warmQueue_.clear();
    std::vector<Key> keys;
    for (auto& [k, e] : entries_) keys.push_back(k);
    for (const Key& k : keys) {
        PageLayouts* e = entries_.find(k);
        if (e->retainCount >= 1) {
            // A holder may still be using these lines, so removal waits for release.
            e->evictOnRelease = true;
        } else {
            e->dispose();
            entries_.remove(k);
        }
    }
}

}  // namespace app
