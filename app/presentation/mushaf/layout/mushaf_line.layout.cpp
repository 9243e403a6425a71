#include "app/presentation/mushaf/layout/mushaf_line.layout.h"

#include "app/data/services/mushaf_font.service.h"
#include "app/presentation/mushaf/layout/mushaf_font_face.h"
#include "platform/registry/registry.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QTimer>

#include FT_ADVANCES_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace app {

double mushafSeparatorCorrection(int page) {
    switch (page) {
        case 14: case 18: case 19: case 23: case 30: case 41: return 4.0 - 40.0;
        case 61: return 4.0 - 0.0;
        default: return 0.0;
    }
}

namespace {

// Glyph advances and boxes read from the font's file. Qt gives a font of a file its design
// advances at its size (the file's advance widths scaled as FreeType scales them), loading each
// glyph's outline scaled to get them and its box: most of a page's shaping and of its lines' first
// placement. The same numbers come from the file's metrics and the unscaled outline's box. A
// platform that hints them gives other numbers, so each line checks a few of Qt's first.
class FileAdvances {
public:
    ~FileAdvances() {
        if (face_) FT_Done_Face(face_);
        if (library_) FT_Done_FreeType(library_);
    }
    // This thread's reader of the file at the pixel size, or none.
    static FileAdvances* of(const QByteArray& bytes, double pixelSize) {
        thread_local FileAdvances reader;
        return reader.open(bytes, pixelSize) ? &reader : nullptr;
    }
    QList<QPointF> advances(const QList<quint32>& glyphs) const {
        QList<QPointF> out;
        out.reserve(glyphs.size());
        for (quint32 g : glyphs) {
            FT_Fixed units = 0;
            if (FT_Get_Advance(face_, g, FT_LOAD_NO_SCALE, &units)) units = 0;
            // As FreeType scales a glyph's linear advance (16.16), then Qt keeps it to 1/64.
            const FT_Long linear = FT_MulDiv(units, face_->size->metrics.x_scale, 64);
            out.append(QPointF((linear >> 10) / 64.0, 0));
        }
        return out;
    }

    // The glyph's box as Qt's font gives it, from the file once the file's boxes have agreed with
    // Qt's for a few glyphs of this file (hinting moves a box's edges by less than a pixel).
    QRectF box(const QRawFont& font, quint32 glyph) {
        if (boxesAgreed_ >= kBoxesToAgree)
            if (const std::optional<QRectF> b = fileBox(glyph)) return *b;
        const QRectF qt = font.boundingRect(glyph);
        if (boxesAgreed_ >= 0 && boxesAgreed_ < kBoxesToAgree) {
            const std::optional<QRectF> b = fileBox(glyph);
            boxesAgreed_ = b && *b == qt ? boxesAgreed_ + 1 : -1;
        }
        return qt;
    }

private:
    static constexpr int kBoxesToAgree = 12;
    // The outline's control box scaled, out to whole pixels, as Qt keeps a glyph's metrics.
    std::optional<QRectF> fileBox(quint32 glyph) const {
        if (FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING)) return std::nullopt;
        if (face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return std::nullopt;
        if (face_->glyph->outline.n_points == 0) return QRectF();
        FT_BBox b;
        FT_Outline_Get_CBox(&face_->glyph->outline, &b);
        const FT_Fixed xs = face_->size->metrics.x_scale, ys = face_->size->metrics.y_scale;
        const FT_Pos left = FT_MulFix(b.xMin, xs) & -64, right = (FT_MulFix(b.xMax, xs) + 63) & -64;
        const FT_Pos bottom = FT_MulFix(b.yMin, ys) & -64, top = (FT_MulFix(b.yMax, ys) + 63) & -64;
        return QRectF(left / 64, -(top / 64), (right - left) / 64, (top - bottom) / 64);
    }
    bool open(const QByteArray& bytes, double pixelSize) {
        if (pixelSize <= 0) return false;
        if (face_ && bytes_.constData() == bytes.constData() && bytes_.size() == bytes.size() && size_ == pixelSize)
            return true;
        if (face_) FT_Done_Face(face_);
        face_ = nullptr;
        bytes_.clear();
        FT_Face face = openMushafFontFace(library_, bytes);
        if (!face) return false;
        const FT_F26Dot6 size = FT_F26Dot6(std::lround(pixelSize * 64));
        if (FT_Set_Char_Size(face, size, size, 0, 0)) {
            FT_Done_Face(face);
            return false;
        }
        // The bytes are held: the face reads them.
        face_ = face;
        bytes_ = bytes;
        size_ = pixelSize;
        boxesAgreed_ = 0;
        return true;
    }
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    QByteArray bytes_;
    double size_ = 0;
    int boxesAgreed_ = 0;  // -1 once a box differed
};

}  // namespace

LineLayout::LineLayout(const LineRenderModel& line, const QRawFont& font, double spacing, QByteArray fontBytes)
    : line_(line), font_(font), fontBytes_(std::move(fontBytes)) {
    const double ascent = font.ascent();
    const double descent = font.descent();
    height_ = MushafFontService::kReferenceSize * kLineHeightFactor;
    // The extra leading is shared above and below in proportion to ascent and descent.
    baseline_ = ascent + descent > 0 ? ascent * height_ / (ascent + descent) : height_ * 0.7;

    const int n = line.runs.size();
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return line.runs[a].start < line.runs[b].start; });

    // Advances of every word and of the separators, at the reference size.
    struct Word {
        QList<quint32> glyphs;
        QList<QPointF> advances;
        double width = 0;
        double inkShift = 0;
    };
    std::vector<Word> words(n);
    const QList<quint32> space = font.glyphIndexesForString(QStringLiteral(" "));
    const QList<QPointF> spaceAdvance = font.advancesForGlyphIndexes(space);
    // The file's advances once they agree with Qt's for the space and the first word.
    FileAdvances* file = FileAdvances::of(fontBytes_, font.pixelSize());
    if (file && file->advances(space) != spaceAdvance) file = nullptr;
    for (int k = 0; k < n; ++k) {
        const WordRun& run = line.runs[order[k]];
        Word& w = words[k];
        w.glyphs = font.glyphIndexesForString(line.text.mid(run.start, run.end - run.start));
        for (quint32 g : w.glyphs) missing_ += g == 0;
        if (file && k > 0) {
            w.advances = file->advances(w.glyphs);
        } else {
            w.advances = font.advancesForGlyphIndexes(w.glyphs);
            if (file && file->advances(w.glyphs) != w.advances) file = nullptr;
        }
        // A few word glyphs carry no advance; their ink decides their room so that they
        // neither overlap the next word nor escape hit tests.
        double total = 0;
        for (const QPointF& a : w.advances) total += a.x();
        if (total <= 0 && w.glyphs.size() == 1 && w.glyphs.front() != 0) {
            const QRectF ink = file ? file->box(font, w.glyphs.front()) : font.boundingRect(w.glyphs.front());
            if (ink.width() > 0) {
                w.advances[0].setX(std::max(ink.right(), ink.width()));
                w.inkShift = ink.left() < 0 ? -ink.left() : 0;
            }
        }
        for (const QPointF& a : w.advances) w.width += a.x();
    }
    advancesFromFile_ = file && n > 1;
    double separator = spacing;
    if (!space.isEmpty() && space.front() != 0 && !spaceAdvance.isEmpty()) separator += spaceAdvance.front().x();
    else separator += MushafFontService::kReferenceSize * 0.25;

    width_ = 0;
    for (int k = 0; k < n; ++k) width_ += words[k].width + (k > 0 ? separator : 0);
    width_ = std::max(width_, 0.0);

    // Right to left: the first word starts at the right edge.
    boxes_.assign(n, QRectF());
    double x = width_;
    QList<quint32> groupGlyphs;
    QList<QPointF> groupPositions;
    QColor groupColor;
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
            gx -= w.advances[g].x();
            groupGlyphs.append(w.glyphs[g]);
            groupPositions.append(QPointF(gx + w.inkShift, baseline_));
            // The line's two ends are the outer words' ink.
            if (k != 0 && k != n - 1) continue;
            const QRectF ink = file ? file->box(font, w.glyphs[g]) : font.boundingRect(w.glyphs[g]);
            if (ink.width() <= 0) continue;
            inkLeft_ = std::min(inkLeft_, gx + w.inkShift + ink.left());
            inkRight_ = std::max(inkRight_, gx + w.inkShift + ink.right());
            inked = true;
        }
        x -= w.width;
        if (!w.glyphs.isEmpty()) boxes_[order[k]] = QRectF(QPointF(x, 0), QPointF(right, height_));
    }
    flush();
    if (!inked) {
        inkLeft_ = 0;
        inkRight_ = width_;
    }
}

QRectF LineLayout::inkBox() const {
    if (inkBox_) return *inkBox_;
    QRectF box(0, 0, width_, height_);
    FileAdvances* file = advancesFromFile_ ? FileAdvances::of(fontBytes_, font_.pixelSize()) : nullptr;
    for (const QGlyphRun& run : glyphRuns_) {
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            const QRectF ink = file ? file->box(font_, glyphs[i]) : font_.boundingRect(glyphs[i]);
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
    const double inner = std::max(w - 8, 1.0);
    const double unit = inner / kMeasure;
    g.width = w;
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
            g.fits.append(std::nullopt);
            continue;
        }
        const LineLayout& line = *it->second;
        const double inkCentre = (line.inkLeft() + line.inkRight()) / 2;
        g.fits.append(LineFit{scale, w / 2 - inkCentre * scale, (lh - line.intrinsicHeight() * scale) / 2});
    }
    return g;
}

bool MushafLayoutCache::PageLayouts::shapeNext() {
    const auto& lines = model->lines;
    while (cursor < lines.size() && lines[cursor].type != MushafLineType::ayah) ++cursor;
    if (cursor >= lines.size()) return false;
    QRawFont font;
    QByteArray bytes;
    if (auto* fonts = platform::Registry::instance().tryFind<MushafFontService>()) {
        font = fonts->rawFontOfFamily(model->fontFamily);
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
    for (auto& [k, e] : entries_) keys.push_back(k);
    for (const Key& k : keys) {
        if (entries_.size() <= 8) return;
        if (k == keep) continue;
        PageLayouts* e = entries_.find(k);
        if (e->retainCount >= 1) continue;
        e->dispose();
        entries_.remove(k);
    }
}

const LineLayouts& MushafLayoutCache::layoutsFor(const PageRenderModelPtr& model) {
    PageLayouts& e = entryFor(model);
    e.shapeAll();
    return e.lines;
}

int MushafLayoutCache::retain(const PageRenderModelPtr& model) {
    PageLayouts& e = entryFor(model);
    return e.retainCount++;
}

void MushafLayoutCache::release(const PageRenderModelPtr& model) {
    if (!model) return;
    const Key key = keyOf(*model);
    PageLayouts* e = entries_.find(key);
    if (!e || e->retainCount == 0) return;
    e->retainCount -= 1;
    if (e->retainCount == 0 && e->evictOnRelease) {
        e->dispose();
        entries_.remove(key);
    }
}

const MushafLayoutCache::PageLayouts* MushafLayoutCache::peek(const PageRenderModelPtr& model) const {
    return model ? entries_.find(keyOf(*model)) : nullptr;
}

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
    warmQueue_.push_back(model);
    while (warmQueue_.size() > 3) warmQueue_.erase(warmQueue_.begin());
    scheduleWarm();
}

void MushafLayoutCache::scheduleWarm() {
    if (warmScheduled_ || warmQueue_.empty()) return;
    warmScheduled_ = true;
    // A zero timer runs after the pending frame and input work.
    QTimer::singleShot(0, [this] { runWarmSlice(); });
}

void MushafLayoutCache::runWarmSlice() {
    warmScheduled_ = false;
    if (warmQueue_.empty()) return;
    PageRenderModelPtr model = warmQueue_.front();
    try {
        if (fontReady(*model)) {
            PageLayouts& e = entryFor(model);
            QElapsedTimer timer;
            timer.start();
            while (e.shapeNext() && timer.nsecsElapsed() < 2'500'000) {
            }
            if (e.fullyShaped()) warmQueue_.erase(warmQueue_.begin());
        } else {
            warmQueue_.erase(warmQueue_.begin());
        }
    } catch (const std::exception& ex) {
        qDebug().noquote() << "MushafLayoutCache: layout warm failed for page " + QString::number(model->page)
                           << ex.what();
        if (!warmQueue_.empty()) warmQueue_.erase(warmQueue_.begin());
    }
    scheduleWarm();
}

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
            e->evictOnRelease = true;
        } else {
            e->dispose();
            entries_.remove(k);
        }
    }
}

}  // namespace app
