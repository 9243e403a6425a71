#include "app/presentation/mushaf/widgets/mushaf_page_frame.painter.h"

#include "app/data/models/mushaf/lru_map.h"
#include "app/data/services/mushaf_font.service.h"
#include "app/presentation/mushaf/widgets/mushaf_sprite_cache.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/app_utils.h"
#include "platform/registry/rx.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace app {

namespace {

// The paper's gradient stops: darker edges to 5% of the width from each side, flat between.
constexpr double kPaperStop = 0.05;

QColor mixToBlack(const QColor& c, double t) {
    return QColor::fromRgbF(c.redF() * (1 - t), c.greenF() * (1 - t), c.blueF() * (1 - t), c.alphaF());
}

QFont labelFont(double px, QFont::Weight weight) {
    AppTheme::loadFonts();
    QFont f(QStringLiteral("Cairo"));
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(px))));
    f.setWeight(weight);
    return f;
}

// One glyph of a shared font, scaled into the box and centred, never enlarged beyond `maxSize`.
bool paintSingleGlyphs(QPainter& painter, const QRawFont& font, const QString& text, const QRectF& box,
                       const QColor& color, double maxSize) {
    if (!font.isValid() || text.isEmpty()) return false;
    const QList<quint32> glyphs = font.glyphIndexesForString(text);
    if (glyphs.isEmpty() || glyphs.contains(0)) return false;
    const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
    QRectF bounds;
    double x = 0;
    QList<QPointF> positions;
    // Right to left: the first glyph at the right.
    double total = 0;
    for (const QPointF& a : advances) total += a.x();
    x = total;
    for (int i = 0; i < glyphs.size(); ++i) {
        x -= advances[i].x();
        positions.append(QPointF(x, 0));
        QPainterPath path = font.pathForGlyph(glyphs[i]);
        bounds = bounds.united(path.boundingRect().translated(x, 0));
    }
    if (bounds.isEmpty()) return false;
    const double ref = MushafFontService::kReferenceSize;
    const double scale = std::min({box.width() / bounds.width(), box.height() / bounds.height(), maxSize / ref});
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    painter.save();
    painter.translate(box.center());
    painter.scale(scale, scale);
    painter.translate(-bounds.center());
    painter.setPen(color);
    painter.drawGlyphRun(QPointF(0, 0), run);
    painter.restore();
    return true;
}

// Where an ornament drawn into `z` may leave ink: strokes, marks and a shrunk label's line reach
// a little past its box.
QRectF inkReach(QSizeF z) {
    const double m = std::max(8.0, z.height() / 2);
    return QRectF(-m, -m, z.width() + 2 * m, z.height() + 2 * m);
}

void drawShapedText(QPainter& painter, const QString& text, const QFont& font, const QColor& color,
                    const QRectF& box, Qt::Alignment align, bool shrinkToFit) {
    QFontMetricsF m(font);
    const double w = m.horizontalAdvance(text);
    const double h = m.height();
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.setLayoutDirection(Qt::RightToLeft);
    if (shrinkToFit && w > 0 && h > 0) {
        const double s = std::min({1.0, box.width() / w, box.height() / h});
        painter.translate(box.center());
        painter.scale(s, s);
        painter.drawText(QRectF(-w / 2, -h / 2, w, h), Qt::AlignCenter | Qt::TextSingleLine, text);
    } else {
        const QString elided = m.elidedText(text, Qt::ElideRight, box.width());
        painter.drawText(box, align | Qt::TextSingleLine, elided);
    }
    painter.restore();
}

// A label is shaped and drawn once for its box and copied on later paints.
void paintShapedText(QPainter& painter, const QString& text, const QFont& font, const QColor& color,
                     const QRectF& box, Qt::Alignment align, bool shrinkToFit) {
    if (text.isEmpty() || box.isEmpty()) return;
    MushafSpriteKey key(QLatin1StringView("text"));
    key.add(font.family()).add(font.pixelSize()).add(font.pointSizeF()).add(font.weight()).add(static_cast<int>(font.style()));
    key.add(color).add(box.size()).add(static_cast<int>(align)).add(shrinkToFit ? 1 : 0).add(text);
    painter.save();
    painter.translate(box.topLeft());
    MushafSpriteCache::paint(painter, key, inkReach(box.size()), [&](QPainter& p) {
        drawShapedText(p, text, font, color, QRectF(QPointF(0, 0), box.size()), align, shrinkToFit);
    });
    painter.restore();
}

}  // namespace

MushafSurahHeaderSpec mushafSurahHeaderSpecFor(MushafSurahHeaderStyle style) {
    switch (style) {
        case MushafSurahHeaderStyle::doubleRule:
            return {&kMushafHeaderChevronOps(), kMushafHeaderChevronViewBox, 0.22, 0.78, 0.04, 0.96, 0.03};
        case MushafSurahHeaderStyle::minimalFlourish:
            return {&kMushafHeaderRuledOps(), kMushafHeaderRuledViewBox, 0.225, 0.775, 0.1, 0.9, 0.03};
        case MushafSurahHeaderStyle::ornateBand:
        default: return {&kMushafHeaderOrnateOps(), kMushafHeaderOrnateViewBox, 0.285, 0.715, 0.1, 0.9, 0.05};
    }
}

QRectF mushafSurahNameBox(const MushafSurahHeaderSpec& s, QSizeF z) {
    const QRectF f = mushafSvgFitRect(s.viewBox, z);
    const double left = f.left() + f.width() * s.nameLeft;
    const double top = f.top() + f.height() * s.nameTop - s.nameLift * f.height();
    return QRectF(left, top, f.width() * (s.nameRight - s.nameLeft), f.height() * (s.nameBottom - s.nameTop));
}

void paintMushafSurahBandArt(QPainter& painter, QSizeF size, const MushafPageTheme& theme,
                             const MushafSurahHeaderSpec& spec) {
    if (size.height() < 8 || size.width() < 40) return;
    const QRectF rect = mushafSvgFitRect(spec.viewBox, size);
    QColor accent = theme.preset.surahBandBorder();
    accent.setAlphaF(0.32);
    paintMushafSvgOps(painter, *spec.ops, spec.viewBox, rect, accent, theme.preset.surahBandFill(),
                      theme.preset.surahBandBorder());
}

void paintMushafSurahHeader(QPainter& painter, QSizeF size, const QString& ligature, const QString& name,
                            const MushafPageTheme& theme) {
    const MushafSurahHeaderSpec spec = mushafSurahHeaderSpecFor(theme.headerStyle());
    const QString lig = ligature.trimmed();
    // The band is the same on every header of a size and style, and most of the header's cost:
    // one sprite serves them all, and only the name is drawn for a surah not shown before.
    MushafSpriteKey band(QLatin1StringView("surah-band"));
    band.add(static_cast<int>(theme.headerStyle()))
        .add(size)
        .add(theme.preset.surahBandBorder())
        .add(theme.preset.surahBandFill());
    MushafSpriteCache::paint(painter, band, inkReach(size),
                             [&](QPainter& p) { paintMushafSurahBandArt(p, size, theme, spec); });
    const QRectF box = mushafSurahNameBox(spec, size);
    if (box.width() <= 0 || box.height() <= 0) return;
    MushafSpriteKey label(QLatin1StringView("surah-name"));
    label.add(static_cast<int>(theme.headerStyle())).add(size).add(theme.preset.surahBandText()).add(lig).add(name);
    MushafSpriteCache::paint(painter, label, inkReach(size), [&](QPainter& p) {
        if (!lig.isEmpty() && paintSingleGlyphs(p, MushafFontService::surahNamesFont(), lig, box,
                                                theme.preset.surahBandText(), box.height()))
            return;
        paintShapedText(p, QString::fromUtf8("سورة ") + name, labelFont(0.62 * box.height(), QFont::Bold),
                        theme.preset.surahBandText(), box, Qt::AlignCenter, true);
    });
}

void paintMushafBasmallah(QPainter& painter, QSizeF slot, const MushafPageTheme& theme) {
    MushafSpriteKey key(QLatin1StringView("basmala"));
    key.add(slot).add(theme.preset.foreground());
    MushafSpriteCache::paint(painter, key, inkReach(slot), [&](QPainter& p) {
        const double h = slot.height();
        // The glyph at 0.6 of the slot height, centred; its tall strokes are kept inside the slot
        // and its long middle stroke within a part of the line's width.
        const QRectF box(slot.width() * 0.19, h * 0.1, slot.width() * 0.62, h * 0.8);
        if (!paintSingleGlyphs(p, MushafFontService::quranCommonFont(), QString(QChar(0xFDFD)), box,
                               theme.preset.foreground(), 0.6 * h))
            paintShapedText(p, QString(QChar(0xFDFD)), labelFont(0.6 * h, QFont::Normal), theme.preset.foreground(),
                            QRectF(QPointF(0, 0), slot), Qt::AlignCenter, true);
    });
}

QBrush mushafPageDecoration(int page, const MushafPageTheme& theme, double width) {
    const QColor base = theme.preset.background();
    const QColor spine = mixToBlack(base, 0.06);
    const QColor edge = mixToBlack(base, 0.02);
    QLinearGradient g(0, 0, width, 0);
    const bool odd = page % 2 == 1;
    g.setColorAt(0.0, odd ? spine : edge);
    g.setColorAt(kPaperStop, base);
    g.setColorAt(1 - kPaperStop, base);
    g.setColorAt(1.0, odd ? edge : spine);
    return QBrush(g);
}

namespace {

// The paper of one page width in device pixels, a few rows of it: the gradient depends on x
// alone, so a page's paper is these rows repeated down the page.
struct PaperRows {
    bool odd = false;  // the page's parity decides the dark side
    QRgb base = 0;
    double width = 0;
    double scale = 0;
    QImage rows;
    // The columns between the two shaded edges, where every row is one colour: those are filled
    // with it, which costs less than copying them.
    int flatFrom = 0, flatTo = 0;
    QRgb flat = 0;
};
constexpr int kPaperRows = 32;
constexpr std::size_t kPaperRowsKept = 4;

bool whole(double v) { return std::abs(v - std::round(v)) < 1e-6; }

// The widest run of columns around the middle whose pixels all equal the middle one.
void findFlatColumns(PaperRows& r) {
    const QImage& img = r.rows;
    const int mid = img.width() / 2;
    r.flat = img.pixel(mid, 0);
    auto flatColumn = [&](int x) {
        for (int y = 0; y < img.height(); ++y)
            if (reinterpret_cast<const QRgb*>(img.constScanLine(y))[x] != r.flat) return false;
        return true;
    };
    if (!flatColumn(mid)) return;
    r.flatFrom = mid;
    while (r.flatFrom > 0 && flatColumn(r.flatFrom - 1)) --r.flatFrom;
    r.flatTo = mid + 1;
    while (r.flatTo < img.width() && flatColumn(r.flatTo)) ++r.flatTo;
}

const PaperRows& paperRows(double scale, int page, const MushafPageTheme& theme, double width, int deviceWidth) {
    static std::vector<PaperRows> kept;
    const bool odd = page % 2 == 1;
    const QRgb base = theme.preset.background().rgba();
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const PaperRows& r = kept[i];
        if (r.odd == odd && r.base == base && r.width == width && r.scale == scale && r.rows.width() == deviceWidth) {
            std::rotate(kept.begin(), kept.begin() + i, kept.begin() + i + 1);
            return kept.front();
        }
    }
    // Filled as the page itself is: one span per row from the page's left edge.
    QImage rows(deviceWidth, kPaperRows, QImage::Format_RGB32);
    {
        QPainter p(&rows);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        p.fillRect(QRectF(0, 0, width, kPaperRows / scale), mushafPageDecoration(page, theme, width));
    }
    PaperRows made{odd, base, width, scale, rows};
    findFlatColumns(made);
    kept.insert(kept.begin(), made);
    if (kept.size() > kPaperRowsKept) kept.pop_back();
    return kept.front();
}

}  // namespace

void fillMushafPageDecoration(QPainter& painter, const QRectF& rect, int page, const MushafPageTheme& theme,
                              double width) {
    const QTransform t = painter.deviceTransform();
    const QRectF device = t.mapRect(QRectF(0, rect.top(), width, rect.height()));
    const bool plain = mushafPlainDeviceScale(t);
    // Only an opaque paper on whole device pixels is copied; anything else is filled as it is.
    if (!plain || theme.preset.background().alpha() != 255 || rect.left() != 0 || rect.width() != width ||
        !whole(device.left()) || !whole(device.right()) || !whole(device.top()) || !whole(device.bottom()) ||
        device.width() < 1) {
        painter.fillRect(rect, mushafPageDecoration(page, theme, width));
        return;
    }
    // A gradient fill costs about ten plain fills: the page copies kept rows of its paper instead.
    const PaperRows& paper = paperRows(t.m11(), page, theme, width, int(std::round(device.width())));
    const QImage& rows = paper.rows;
    painter.save();
    painter.resetTransform();
    painter.setWorldTransform(painter.deviceTransform().inverted());
    const int x = int(std::round(device.left()));
    const int top = int(std::round(device.top())), bottom = int(std::round(device.bottom()));
    // The shaded edges are copied, the flat middle filled: the same pixels as copying it too.
    const int flatWidth = paper.flatTo - paper.flatFrom;
    if (flatWidth > 0) painter.fillRect(QRect(x + paper.flatFrom, top, flatWidth, bottom - top), QColor::fromRgba(paper.flat));
    for (int y = top; y < bottom; y += rows.height()) {
        const int h = std::min(rows.height(), bottom - y);
        if (flatWidth <= 0) {
            painter.drawImage(QPoint(x, y), rows, QRect(0, 0, rows.width(), h));
            continue;
        }
        if (paper.flatFrom > 0) painter.drawImage(QPoint(x, y), rows, QRect(0, 0, paper.flatFrom, h));
        if (paper.flatTo < rows.width())
            painter.drawImage(QPoint(x + paper.flatTo, y), rows, QRect(paper.flatTo, 0, rows.width() - paper.flatTo, h));
    }
    painter.restore();
}

namespace {
MushafWindowPadding& windowPadding() {
    static MushafWindowPadding padding;
    return padding;
}
}  // namespace

MushafWindowPadding mushafWindowPadding() { return windowPadding(); }

void setMushafWindowPadding(MushafWindowPadding padding) { windowPadding() = padding; }

platform::Rx<double>& mushafChromeShown() {
    // Never destroyed: page views may still disconnect from it while the app winds down.
    static auto* shown = new platform::Rx<double>(1.0);
    return *shown;
}

QMarginsF mushafPageContentMargin(bool scrollable, double sideInset, MushafWindowPadding padding) {
    if (scrollable) return QMarginsF(sideInset + 32, 0, sideInset + 32, 0);
    const double top = padding.top > 30 ? padding.top : 8;
    return QMarginsF(sideInset + 6, top, sideInset + 6, padding.bottom + 8);
}

void paintMushafPagePlaceholder(QPainter& painter, const QRectF& rect, const MushafPageTheme& theme) {
    const QRectF inner = rect.adjusted(28, 42, -28, -42);
    if (inner.width() <= 0 || inner.height() <= 0) return;
    QColor bar = theme.preset.foreground();
    bar.setAlphaF(0.08);
    const double share = inner.height() / 15;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 15; ++i) {
        const double cy = inner.top() + share * (i + 0.5);
        QPainterPath p;
        p.addRoundedRect(QRectF(inner.left(), cy - 5, inner.width(), 10), 5, 5);
        painter.fillPath(p, bar);
    }
    painter.restore();
}

namespace {

// The header row's labels are measured on every paint; shaping them each time was a tenth of a
// page's paint.
double labelAdvance(const QFont& font, const QString& text) {
    static LruMap<QString, double> widths;
    const QString key = font.key() + QLatin1Char('|') + text;
    if (widths.promote(key)) return *widths.find(key);
    const double w = QFontMetricsF(font).horizontalAdvance(text);
    widths.touch(key, w);
    widths.trim(64, key);
    return w;
}

struct HeaderBoxes {
    QRectF label;
    QRectF juz;
    QFont font;
    QString juzText;
};

HeaderBoxes headerBoxes(const QRectF& rect, int juz, double reserve) {
    HeaderBoxes b;
    const QRectF row = rect.adjusted(16, 3, -16, 0);
    b.font = labelFont(12.5, QFont::DemiBold);
    b.juzText = QString::fromUtf8("الجزء ") + AppUtils::toArabicNumbers(juz);
    const double juzWidth = std::min(labelAdvance(b.font, b.juzText) + 2, row.width());
    b.juz = QRectF(row.left(), row.top(), juzWidth, row.height());
    const double left = row.left() + juzWidth + 12;
    b.label = QRectF(left, row.top(), std::max(0.0, row.right() - left), row.height());
    return b;
}

}  // namespace

double mushafPageHeaderLabelEnd(const QRectF& rect, const QString& surahLabel, int juz, double reserve) {
    const HeaderBoxes b = headerBoxes(rect, juz, reserve);
    const double room = std::max(0.0, b.label.width() - reserve);
    const double w = std::min(labelAdvance(b.font, surahLabel), room);
    return b.label.right() - w;
}

void paintMushafPageHeader(QPainter& painter, const QRectF& rect, const QString& surahLabel, int juz,
                           const MushafPageTheme& theme, double reserve) {
    const HeaderBoxes b = headerBoxes(rect, juz, reserve);
    const QColor color = theme.preset.headerText();
    // The label takes what the juz label and the button leave, cut with an ellipsis.
    const QRectF labelBox(b.label.left() + reserve, b.label.top(), std::max(0.0, b.label.width() - reserve),
                          b.label.height());
    paintShapedText(painter, surahLabel, b.font, color, labelBox, Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter,
                    false);
    paintShapedText(painter, b.juzText, b.font, color, b.juz, Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter,
                    false);
}

QRectF mushafPageNumberBox(const QRectF& footer, int page) {
    const QRectF area = footer.adjusted(20, 0, -20, -24);
    const double top = area.top() + (area.height() - 28) / 2;
    const bool start = page % 2 == 1;  // the start edge is the right one
    return QRectF(start ? area.right() - 74 : area.left(), top, 74, 28);
}

void paintMushafPageFooter(QPainter& painter, const QRectF& rect, int page, const MushafPageTheme& theme,
                           MushafPageNumberStyle style) {
    const QRectF box = mushafPageNumberBox(rect, page);
    const QString number = AppUtils::toArabicNumbers(page);
    if (style == MushafPageNumberStyle::text) {
        paintShapedText(painter, number, labelFont(12.5, QFont::DemiBold), theme.preset.headerText(), box,
                        (page % 2 == 1 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter, false);
        return;
    }
    const QRectF fit = mushafSvgFitRect(kMushafPageNumberViewBox, box.size());
    MushafSpriteKey key(QLatin1StringView("cartouche"));
    key.add(fit.size()).add(theme.preset.cartouche()).add(theme.preset.surahBandFill());
    painter.save();
    painter.translate(box.topLeft() + fit.topLeft());
    MushafSpriteCache::paint(painter, key, inkReach(fit.size()), [&](QPainter& p) {
        paintMushafSvgOps(p, kMushafPageNumberOps(), kMushafPageNumberViewBox, QRectF(QPointF(0, 0), fit.size()),
                          theme.preset.cartouche(), theme.preset.surahBandFill(), theme.preset.cartouche());
    });
    painter.restore();
    paintShapedText(painter, number, labelFont(13, QFont::Bold), theme.preset.surahBandText(), box, Qt::AlignCenter,
                    true);
}

}  // namespace app
