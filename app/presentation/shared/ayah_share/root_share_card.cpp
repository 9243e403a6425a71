/*
 * Paints the poster of a root in one of several styles. paintPoster lays the background, then the
 * band of content, then the brand or link at the foot. For the band, planOf turns the data into
 * blocks with a height and a drawing function, resolveBand gives the meaning text the room the
 * blocks leave, and drawBand stacks all of it centred in the style's area. bandLayout runs the
 * same planning without painting, so its figures match the picture. Many sizes are written as
 * pixels of the exported image divided by 3, the poster's own unit.
 */
#include "app/presentation/shared/ayah_share/root_share_card.h"

#include "app/presentation/shared/ayah_share/ayah_share_card.h"

#include <QLinearGradient>

#include <functional>

namespace app {

namespace {

// Meaning
constexpr double kMeaningMin = 28.0 / 3, kHeadingLine = 12.6, kHeadingGap = 14.0 / 3;
// The heading's share of the meaning, 12.6 + 4.67 = 17.27, is taken off the room before the text
// is fitted, and build() starts the text this far down. Both must use the same value.
constexpr double kMeaningHead = kHeadingLine + kHeadingGap;
constexpr double kMeaningLineHeight = 1.7, kHeadingDot = 4, kHeadingDotGap = 4, kHeadingSize = 9;
const char* const kHeadingText = "المعنى المحوري";
// Stones, tiles, forms, witness
constexpr double kStoneDesign = 232.0 / 3, kStoneGap = 40.0 / 3;
constexpr double kTileGap = 16.0 / 3, kTileRadius = 38.0 / 3, kTileBorder = 2.0 / 3, kTileInnerGap = 2.0 / 3;
constexpr double kFormsGap = 16.0 / 3, kFormsRow = 44.0 / 3;
constexpr double kWitnessDesign = 58.0 / 3, kWitnessRule = 2.0 / 3, kWitnessPad = 10.0 / 3, kWitnessGap = 10.0 / 3;
constexpr double kRootShareCardTightGap = 0.35;
// Glass panel
constexpr double kGlassSide = 30, kGlassPadH = 20, kGlassPadV = 24, kGlassGap = 52.0 / 3;
constexpr double kGlassMin = 1100.0 / 3, kGlassMax = 440;
const char* const kSemanticJoin = "  ·  ";

struct TileLook {
    QColor fill, border, value, label;
};
TileLook frosted() { return {shareColor(0xFFFFFFFF, 0.55), shareColor(0xFFFFFFFF, 0.85), shareColor(0xFF2C43A8), shareColor(0xFF2F4857)}; }
TileLook blueTint() { return {shareColor(0xFF4363D8, 0.08), shareColor(0xFF4363D8, 0.1), shareColor(0xFF4363D8), shareColor(0xFF2F4857)}; }
TileLook nightLook() { return {shareColor(0xFFFFFFFF, 0.1), shareColor(0xFFFFFFFF, 0.18), Qt::white, shareColor(0xFFFFFFFF, 0.72)}; }

using Draw = std::function<void(PosterCanvas&, const QRectF&)>;
// A piece of the band. Height 0 means the data has nothing for it: such a block is neither drawn
// nor given a gap, so its draw function may be empty. The functions run after their maker has
// returned and therefore hold copies of what they draw.
struct Block {
    double height = 0;
    Draw draw;
};

// The central meaning, the one part of the band whose size gives way. resolve() finds the font
// size and text height for a given room, and build() later draws with them; both go through
// span(), so what was measured is what gets painted.
struct MeaningSpec {
    QString text;
    QColor heading, body;
    double maxSize = 0;
    AyahSpan span(double size) const {
        TextStyle style;
        style.families = {QStringLiteral("Kitab")};
        style.size = size;
        style.height = kMeaningLineHeight;
        style.color = body;
        return AyahSpan{text, style, {}, false};
    }
    // Returns the font size and the height the text really takes at it. The height can exceed the
    // room when even the smallest size is too large, and resolveBand reads that as the sign to
    // tighten the gaps. The room can come in negative when the blocks fill the area, so it is
    // raised to 0 first.
    std::pair<double, double> resolve(double width, double available) const {
        available = std::max(0.0, available);
        const SpansBuilder b = [this](double size) { return QList<AyahSpan>{span(size)}; };
        const double size = fitAyahShareFontSize(b, available, maxSize, width, kMeaningMin);
        return {size, measureSpans({span(size)}, width).height()};
    }
    void build(PosterCanvas& c, const QRectF& slot, double bodyHeight, double size) const {
        QPainter& p = c.p();
        const PosterFont label{QStringLiteral("Montserrat"), kHeadingSize, 600, 1.4};
        const double w = kHeadingDot + kHeadingDotGap + textWidth(QString::fromUtf8(kHeadingText), label);
        // With a centre at 180 and a heading 60 wide, w is 68 and x is 214: the dot covers 210 to
        // 214 and the text 146 to 206, with the gap of 4 between them.
        const double x = slot.center().x() + w / 2;  // right to left: the dot first, on the right
        p.fillRect(QRectF(x - kHeadingDot, slot.top() + (kHeadingLine - kHeadingDot) / 2, kHeadingDot, kHeadingDot), heading);
        drawText(p, QString::fromUtf8(kHeadingText), label, heading,
                 QRectF(x - w, slot.top(), w - kHeadingDot - kHeadingDotGap, kHeadingLine), Qt::AlignRight | Qt::AlignVCenter);
        const QRectF cell(slot.left(), slot.top() + kMeaningHead, slot.width(), bodyHeight);
        const QList<AyahSpan> spans{span(size)};
        const double m = measureSpans(spans, slot.width()).height();
        // Centred while it fits; longer even at its smallest, it starts in its cell and runs past
        // its end, where the poster frame clips it, instead of spilling up over the blocks above.
        const double top = m > cell.height() ? cell.top() : cell.center().y() - m / 2;
        drawSpans(p, spans, slot.width(), QPointF(cell.left(), top));
    }
};

// px is the largest font size in export pixels, so 38 becomes 12.67. An empty meaning gives
// nullopt, which leaves the heading out as well.
std::optional<MeaningSpec> meaningOf(const RootShareData& d, quint32 heading, quint32 body, double bodyAlpha, double px) {
    if (d.meaning.isEmpty()) return std::nullopt;
    return MeaningSpec{d.meaning, shareColor(heading), shareColor(body, bodyAlpha), px / 3};
}

// Height of one line of drawSmall text: 26 px gives 12.13. The 1.4 is the line height that
// drawSmall passes to its font, and callers reserve room with it, so the two must change together.
double smallHeight(double px) { return px / 3 * 1.4; }

void drawSmall(PosterCanvas& c, const QString& text, const QColor& color, double px, int weight, const QString& family,
               const QRectF& slot, Qt::Alignment align = Qt::AlignCenter) {
    drawText(c.p(), text, PosterFont{family, px / 3, weight, 1.4}, color, slot, align);
}

QString semanticText(const QStringList& meanings, int max) { return meanings.mid(0, max).join(QString::fromUtf8(kSemanticJoin)); }
PosterFont semanticFont(double size) { return PosterFont{QStringLiteral("Kitab"), size, 400, 1.5}; }
// Measures at most two lines, the same limit the drawing calls pass; with different limits the
// text would not match its reserved room. Without meanings it returns 0, and callers then drop the
// gap above it too.
double semanticHeight(const QStringList& meanings, double size, double width, int max) {
    const QString t = semanticText(meanings, max);
    return t.isEmpty() ? 0 : measureText(t, semanticFont(size), width, 2);
}

// The letters side by side, the first on the right, shrunk (never grown) to the room.
void drawLetters(PosterCanvas& c, const QStringList& letters, double size, const QColor& color, const QRectF& slot) {
    const PosterFont f{QStringLiteral("Cairo"), size, 900, 1.1};
    const double spacing = 0.22 * size;
    QList<double> widths;
    double total = 0;
    for (const QString& l : letters) {
        widths << textWidth(l, f);
        total += widths.last();
    }
    // An empty list must count 0 spaces and not -1; the total is then 0, and the next line returns
    // before it is used as a divisor.
    total += spacing * std::max<qsizetype>(0, letters.size() - 1);
    if (total <= 0) return;
    // Letters 40, 50 and 30 wide at size 50 have two spaces of 11, so the total is 142; in a slot
    // of 100 they are scaled by 0.70. Scaling the painter keeps the proportions of letters and
    // spaces and needs no second measurement.
    const double scale = std::min(1.0, slot.width() / total);
    QPainter& p = c.p();
    p.save();
    p.translate(slot.center().x(), slot.top() + size * 1.1 / 2);
    p.scale(scale, scale);
    double x = total / 2;
    for (int i = 0; i < letters.size(); ++i) {
        // The box is 2 wider on both sides, which leaves its centre where it was, so x can still
        // step by the letter's own width.
        drawText(p, letters[i], f, color, QRectF(x - widths[i] - 2, -size * 1.1 / 2, widths[i] + 4, size * 1.1));
        x -= widths[i] + spacing;
    }
    p.restore();
}

// Letters with the short meanings below them. Sizes come in export pixels: 230 gives letters of
// 76.67 and a line of 84.33. The gap and the meanings add height only when there is text, so a
// root without meanings takes no spare room.
Block headBlock(const RootShareData& d, QColor letters, QColor semantic, double gap, double semPx, double lettersPx, double width,
                int semanticMax = 4) {
    const double L = lettersPx / 3, s = semPx / 3;
    const double e = semanticHeight(d.meanings, s, width, semanticMax);
    const double height = 1.1 * L + (e > 0 ? gap + e : 0);
    const QStringList parts = d.letterParts();
    const QStringList meanings = d.meanings;
    return {height, [=](PosterCanvas& c, const QRectF& slot) {
                const double top = slot.center().y() - height / 2;
                drawLetters(c, parts, L, letters, QRectF(slot.left(), top, slot.width(), 1.1 * L));
                if (e > 0)
                    drawText(c.p(), semanticText(meanings, semanticMax), semanticFont(s), semantic,
                             QRectF(slot.left(), top + 1.1 * L + gap, slot.width(), e), Qt::AlignCenter, 2);
            }};
}

// Text shrunk (never grown) to the width.
void drawFitted(PosterCanvas& c, const QString& text, const PosterFont& f, const QColor& color, const QRectF& slot) {
    const double w = textWidth(text, f);
    // A text 120 wide in a slot of 80 is scaled by 0.67; the test on w also keeps an empty text
    // from being a divisor.
    const double scale = w > slot.width() && w > 0 ? slot.width() / w : 1.0;
    QPainter& p = c.p();
    p.save();
    p.translate(slot.center());
    p.scale(scale, scale);
    // Measured before scaling, so the box must hold the full text width and not the slot's;
    // otherwise a long text would be cut or wrapped before it is shrunk.
    const double width = std::max(slot.width(), w) + 4;
    drawText(p, text, f, color, QRectF(-width / 2, -slot.height() / 2, width, slot.height()));
    p.restore();
}

Block tilesBlock(const RootShareData& d, const TileLook& look, double heightPx, double labelPx, double valuePx) {
    // Returning here also guarantees n is at least 1 in the drawing function, which divides by it.
    if (d.stats.isEmpty()) return {0, {}};
    const QList<RootShareStat> stats = d.stats;
    const double height = heightPx / 3, label = labelPx / 3, value = valuePx / 3;
    return {height, [=](PosterCanvas& c, const QRectF& slot) {
                QPainter& p = c.p();
                const int n = int(stats.size());
                // For three tiles in 296, two gaps of 5.33 leave 95.11 each. Tiles are placed from
                // the right edge, so the first statistic is the rightmost.
                const double w = (slot.width() - kTileGap * (n - 1)) / n;
                const double top = slot.center().y() - height / 2;
                for (int i = 0; i < n; ++i) {
                    const QRectF tile(slot.right() - (i + 1) * w - i * kTileGap, top, w, height);
                    p.save();
                    // Applies to the whole tile, fill, border and both texts; the restore at the
                    // end of the loop brings back the earlier opacity for the next one.
                    p.setOpacity(stats[i].muted ? 0.55 : 1.0);
                    QPainterPath shape;
                    // Drawn in by half the border, because a stroke runs along the middle of its
                    // path and would otherwise stick out of the tile.
                    shape.addRoundedRect(tile.adjusted(kTileBorder / 2, kTileBorder / 2, -kTileBorder / 2, -kTileBorder / 2), kTileRadius, kTileRadius);
                    p.fillPath(shape, look.fill);
                    p.setPen(QPen(look.border, kTileBorder));
                    p.drawPath(shape);
                    // The factors 1.15 and 1.3 repeat the line heights in the two fonts below. The
                    // number and its label are centred in the tile as one group.
                    const double vh = 1.15 * value, lh = 1.3 * label;
                    const double y = tile.center().y() - (vh + kTileInnerGap + lh) / 2;
                    drawFitted(c, QString::number(stats[i].value), PosterFont{QStringLiteral("Montserrat"), value, 700, 1.15, 0, true},
                               look.value, QRectF(tile.left() + 4, y, tile.width() - 8, vh));
                    drawFitted(c, stats[i].label, PosterFont{QStringLiteral("Montserrat"), label, 400, 1.3}, look.label,
                               QRectF(tile.left() + 4, y + vh + kTileInnerGap, tile.width() - 8, lh));
                    p.restore();
                }
            }};
}

struct StonePalette {
    quint32 from, to, glow;
};
constexpr StonePalette kStones[] = {{0xFF22AFFF, 0xFF4363D8, 0x6622AFFF},
                                    {0xFFF47B78, 0xFFF25D5A, 0x66F25D5A},
                                    {0xFF52C761, 0xFF3CB44B, 0x663CB44B},
                                    {0xFF7A5AF8, 0xFF4A2FA8, 0x667A5AF8}};

void drawStones(PosterCanvas& c, const QStringList& letters, double z, const QRectF& slot) {
    const int n = int(letters.size());
    // With no letters this is negative, but the loop does not run and nothing is painted.
    const double total = n * z + (n - 1) * kStoneGap;
    double x = slot.center().x() + total / 2;  // the first letter on the right
    for (int i = 0; i < n; ++i) {
        const QRectF box(x - z, slot.top(), z, z);
        // A fifth letter starts again with the first colours.
        const StonePalette& pal = kStones[i % 4];
        QPainterPath shape;
        shape.addRoundedRect(box, 0.27 * z, 0.27 * z);
        // The glow goes down before the fill, so the stone covers its inner part and only the rim
        // shows.
        ShareChrome::shapeShadow(c, shape, QColor::fromRgba(pal.glow), 0.3 * z, QPointF(0, 0.14 * z));
        // The gradient runs through the centre at 60 degrees, since 0.5 and 0.866 are the cosine
        // and sine, and reaches z / 2 to either side. For a stone of 77.33 the ends lie 19.33
        // across and 33.48 down from the centre.
        QLinearGradient g(box.center().x() - 0.5 * z / 2, box.center().y() - 0.866 * z / 2, box.center().x() + 0.5 * z / 2,
                          box.center().y() + 0.866 * z / 2);
        g.setColorAt(0, shareColor(pal.from));
        g.setColorAt(1, shareColor(pal.to));
        c.p().fillPath(shape, g);
        // The text box is lifted slightly and widened by a full stone on both sides, so a broad
        // letter keeps its room while staying centred on the stone.
        drawText(c.p(), letters[i], PosterFont{QStringLiteral("Cairo"), 0.56 * z, 900, 1.0}, Qt::white,
                 box.translated(0, -0.028 * z).adjusted(-z, 0, z, 0));
        x -= z + kStoneGap;
    }
}

void drawFormsChart(PosterCanvas& c, const QList<RootShareForm>& forms, const QRectF& slot) {
    QPainter& p = c.p();
    // Starts at 1 and not 0, so counts that are all zero give empty bars and not a division by
    // zero.
    qint64 m = 1;
    for (const RootShareForm& f : forms) m = std::max(m, f.count);
    drawSmall(c, QStringLiteral("أكثر التصريفات ورودًا"), shareColor(0xFF4363D8), 27, 600, QStringLiteral("Montserrat"),
              QRectF(slot.left(), slot.top(), slot.width(), smallHeight(27)), Qt::AlignRight | Qt::AlignVCenter);
    double y = slot.top() + smallHeight(27);
    // Each row takes a gap of 5.33 and a height of 14.67, so 20 in all. formsChartHeight reserves
    // room by the same sum and must follow any change here.
    for (const RootShareForm& f : forms) {
        y += kFormsGap;
        const QRectF row(slot.left(), y, slot.width(), kFormsRow);
        const QRectF text(row.right() - 50, row.top(), 50, row.height());
        const QRectF count(row.left(), row.top(), 70.0 / 3, row.height());
        // The bar gets what the columns leave: in a width of 296, the count takes 23.33 on the
        // left and the word 50 on the right, and with 6 of air on both sides the track is 210.67
        // wide.
        const QRectF track(count.right() + 6, row.center().y() - 5, text.left() - 6 - count.right() - 6, 10);
        const PosterFont formFont{QStringLiteral("Kitab"), 34.0 / 3, 400, 1.3};
        const double tw = textWidth(f.text, formFont);
        p.save();
        const double s = tw > text.width() ? text.width() / tw : 1.0;
        // The origin is the right edge of the word's column, so a word that must shrink stays
        // flush right with the others.
        p.translate(text.right(), text.center().y());
        p.scale(s, s);
        drawText(p, f.text, formFont, shareColor(0xFF0F1728), QRectF(-std::max(tw, text.width()) - 2, -text.height() / 2, std::max(tw, text.width()) + 2, text.height()),
                 Qt::AlignRight | Qt::AlignVCenter);
        p.restore();
        QPainterPath bar;
        bar.addRoundedRect(track, 5, 5);
        p.fillPath(bar, shareColor(0xFF4363D8, 0.08));
        const double frac = std::clamp(double(f.count) / double(m), 0.0, 1.0);
        // Grows from the right. With a largest count of 120, a form with 30 fills a quarter, 52.67
        // of a track of 210.67.
        const QRectF filled(track.right() - track.width() * frac, track.top(), track.width() * frac, track.height());
        QPainterPath fill;
        fill.addRoundedRect(filled, 5, 5);
        QLinearGradient g(filled.right(), 0, filled.left(), 0);
        g.setColorAt(0, shareColor(0xFF22AFFF));
        g.setColorAt(1, shareColor(0xFF4363D8));
        p.fillPath(fill, g);
        // AlignAbsolute keeps left as the real left, where a right-to-left layout would mirror it.
        drawText(p, QString::number(f.count), PosterFont{QStringLiteral("Montserrat"), 28.0 / 3, 700, 1.3}, shareColor(0xFF4363D8), count,
                 Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
        y += kFormsRow;
    }
}

// Used for fitting, for measuring and for painting alike. The ornament and number sizes follow f,
// so the verse keeps its proportions at any size the fitting tries.
QList<AyahSpan> witnessSpans(const QuranAyah& verse, double f, const QWidget* context) {
    AyahSpansOptions o;
    o.context = context;
    o.height = 1.9;
    o.textColor = shareColor(0xFF0F1728);
    o.highlightColor = shareColor(0xFF4363D8);
    o.numberColor = shareColor(0xFF4363D8);
    o.ornamentColor = QColor::fromRgba(0x660F1728);
    o.ornamentFontSize = 0.9 * f;
    o.numberFontSize = 0.95 * f;
    o.keepEndTogether = true;
    return buildAyahSpans(verse, f, o);
}

// The available height limits the verse text alone; the rule, the paddings and the reference line
// add 19.47 on top. The context pointer is kept in the drawing function, so the widget must
// outlive the block.
Block witnessBlock(const RootShareData& d, double width, double available, const QWidget* context) {
    if (!d.witness) return {0, {}};
    const QuranAyah verse = *d.witness;
    available = std::max(0.0, available);
    const SpansBuilder b = [verse, context](double size) { return witnessSpans(verse, size, context); };
    const double f = fitAyahShareFontSize(b, available, kWitnessDesign, width);
    const double V = measureSpans(witnessSpans(verse, f, context), width).height();
    // The surah record's name wins when there is one; otherwise the name stored with the verse is
    // used, which may be empty.
    const QString name = d.witnessSurah ? d.witnessSurah->name.trimmed() : verse.surahName.value_or(QString()).trimmed();
    const QString reference = ayahShareReference(name, verse.ayah);
    const double height = kWitnessRule + kWitnessPad + V + kWitnessGap + smallHeight(26);
    return {height, [=](PosterCanvas& c, const QRectF& slot) {
                const double top = slot.center().y() - height / 2;
                c.p().fillRect(QRectF(slot.left(), top, slot.width(), kWitnessRule), shareColor(0xFF4363D8, 0.14));
                const double vTop = top + kWitnessRule + kWitnessPad;
                drawSpans(c.p(), witnessSpans(verse, f, context), slot.width(), QPointF(slot.left(), vTop));
                drawSmall(c, reference, shareColor(0xFF7A8A94), 26, 600, QStringLiteral("Montserrat"),
                          QRectF(slot.left(), vTop + V + kWitnessGap, slot.width(), smallHeight(26)));
            }};
}

// The content of one poster in drawing order: the blocks before, the meaning, the blocks after.
// The gap is the wished one; resolveBand may reduce it.
struct BandPlan {
    QList<Block> before, after;
    std::optional<MeaningSpec> meaning;
    double gap = 0;
};

// The blocks' layout in the area: the meaning takes what the blocks leave.
struct BandResult {
    // body is the height granted to the meaning's text below its heading. size and body stay 0
    // when there is no meaning.
    double gap, size = 0, body = 0;
};

// The blocks keep their heights and the meaning adapts. It is first fitted with the normal gap;
// only if it is too tall even at its smallest size are the gaps tightened and the fitting
// repeated. Without a meaning nothing can adapt, so the plan's gap is returned as it is.
BandResult resolveBand(const BandPlan& plan, const QRectF& area) {
    double S = 0;
    int kept = 0;
    for (const Block& b : plan.before) if (b.height > 0) { S += b.height; ++kept; }
    for (const Block& b : plan.after) if (b.height > 0) { S += b.height; ++kept; }
    BandResult r{plan.gap};
    if (!plan.meaning) return r;
    // The kept blocks and the meaning make kept + 1 items, with one gap fewer than items. Blocks
    // of height 0 were not counted, so they cost no gap.
    const int gaps = std::max(0, kept + 1 - 1);
    double A = area.height() - S - r.gap * gaps - kMeaningHead;
    auto [size, measured] = plan.meaning->resolve(area.width(), A);
    // In an area of 450, blocks of 300 with three gaps of 15.33 and the heading leave 86.73. A
    // text needing 100 does not fit, so the gaps shrink to 5.37 and the room becomes 116.63. The
    // size is then sought anew and may come out above the minimum.
    if (measured > A) {
        r.gap = kRootShareCardTightGap * plan.gap;
        A = area.height() - S - r.gap * gaps - kMeaningHead;
        std::tie(size, measured) = plan.meaning->resolve(area.width(), A);
    }
    r.size = size;
    // Never more than the room and never negative. A text shorter than the room takes only its own
    // height, so drawBand centres a compact group and does not spread it out.
    r.body = std::max(0.0, std::min(measured, A));
    return r;
}

// Resolves the plan, gathers the present parts as items, and stacks them with equal gaps around
// the middle of the area. The items refer to the canvas and the plan, which is sound because they
// do not leave this function.
void drawBand(PosterCanvas& c, const BandPlan& plan, const QRectF& area) {
    const BandResult r = resolveBand(plan, area);
    struct Item {
        double h;
        std::function<void(const QRectF&)> draw;
    };
    QList<Item> items;
    for (const Block& b : plan.before)
        if (b.height > 0) items.append({b.height, [&c, b](const QRectF& s) { b.draw(c, s); }});
    if (plan.meaning)
        items.append({kMeaningHead + r.body, [&c, &plan, r](const QRectF& s) { plan.meaning->build(c, s, r.body, r.size); }});
    for (const Block& b : plan.after)
        if (b.height > 0) items.append({b.height, [&c, b](const QRectF& s) { b.draw(c, s); }});
    double total = 0;
    for (const Item& i : items) total += i.h;
    total += r.gap * std::max<qsizetype>(0, items.size() - 1);
    double y = area.top() + (area.height() - total) / 2;
    for (int i = 0; i < items.size(); ++i) {
        if (i > 0) y += r.gap;
        items[i].draw(QRectF(area.left(), y, area.width(), items[i].h));
        y += items[i].h;
    }
}

// Depth look geometry
constexpr double kRootShareCardDepthMarkWidth = 76.565088, kRootShareCardDepthMarkLeft = 141.717456, kRootShareCardDepthMarkTop = 250.0 / 3;
// The band begins 24 below the top of the tagline, so moving one means moving the other. The mark
// above is placed by its left edge: 141.72 plus half its width gives a centre at 180.
constexpr double kRootShareCardDepthTaglineTop = 185.46505493333333, kDepthBandTop = 209.46505493333333;

}  // namespace

// In a width of 296, three letters would allow 89.78 each and are capped at 77.33, while four get
// (296 - 40) / 4 = 64. Zero letters return the cap, which avoids dividing by zero.
double RootShareCard::stoneSize(int n, double width) {
    if (n <= 0) return kStoneDesign;
    return std::min(kStoneDesign, (width - kStoneGap * (n - 1)) / n);
}

// The 12.6 is the title line, smallHeight(27). Five forms give 112.6; an empty list still reserves
// the title and one gap, 17.93.
double RootShareCard::formsChartHeight(int n) { return 12.6 + kFormsGap + n * kFormsRow + std::max(0, n - 1) * kFormsGap; }

// The number style is the one with a dark background, and the base class must know that from the
// start.
RootShareCard::RootShareCard(RootShareData data, RootShareStyle style, QWidget* parent)
    : SharePosterFrame(style == RootShareStyle::number, parent), data_(std::move(data)), style_(style) {}

void RootShareCard::setData(RootShareData data) {
    data_ = std::move(data);
    invalidate();
}

// The dark flag belongs to the base class and has to be renewed with the style before the repaint.
// Setting the present style again does nothing.
void RootShareCard::setStyle(RootShareStyle style) {
    if (style == style_) return;
    style_ = style;
    setDark(style == RootShareStyle::number);
    invalidate();
}

namespace {

// Picks blocks, colours and sizes for a style. Only the area's width matters, except for the
// witness style, which also takes a share of its height; glassPanelRect relies on this when it
// plans before the panel's height is known.
BandPlan planOf(const RootShareData& d, RootShareStyle style, const QRectF& area, const QWidget* context) {
    BandPlan plan;
    const double W = area.width();
    switch (style) {
        case RootShareStyle::glass:
            plan.gap = kGlassGap;
            plan.before = {headBlock(d, shareColor(0xFF1E1851), shareColor(0xFF2F4857), 10, 36, 230, W),
                           tilesBlock(d, frosted(), 140, 24, 54)};
            plan.meaning = meaningOf(d, 0xFF2C43A8, 0xFF0F1728, -1, 38);
            break;
        case RootShareStyle::depth:
            plan.gap = 50.0 / 3;
            // The trailing 3 limits the short meanings to three, where the default is four.
            plan.before = {headBlock(d, shareColor(0xFF0F1728), shareColor(0xFF2F4857), 10, 36, 230, W, 3),
                           tilesBlock(d, blueTint(), 150, 26, 60)};
            plan.meaning = meaningOf(d, 0xFF4363D8, 0xFF0F1728, -1, 38);
            break;
        case RootShareStyle::stones: {
            plan.gap = 56.0 / 3;
            const QStringList letters = d.letterParts();
            // Computed once here and captured, so the stones painted later have the size the
            // block's height was based on.
            const double z = RootShareCard::stoneSize(int(letters.size()), W);
            const double cH = semanticHeight(d.meanings, 34.0 / 3, W, 4);
            const QStringList meanings = d.meanings;
            const double h = z + (cH > 0 ? 12 + cH : 0);
            plan.before = {Block{h, [=](PosterCanvas& c, const QRectF& slot) {
                                     const double top = slot.center().y() - h / 2;
                                     drawStones(c, letters, z, QRectF(slot.left(), top, slot.width(), z));
                                     if (cH > 0)
                                         drawText(c.p(), semanticText(meanings, 4), semanticFont(34.0 / 3), shareColor(0xFF2F4857),
                                                  QRectF(slot.left(), top + z + 12, slot.width(), cH), Qt::AlignCenter, 2);
                                 }},
                           tilesBlock(d, blueTint(), 150, 26, 60)};
            plan.meaning = meaningOf(d, 0xFF4363D8, 0xFF0F1728, -1, 40);
            // The topic line exists only in this style and goes below the meaning; without one,
            // the after list stays empty.
            if (d.topicLine) {
                const QString line = *d.topicLine;
                plan.after = {Block{smallHeight(26), [line](PosterCanvas& c, const QRectF& slot) {
                                        drawSmall(c, line, shareColor(0xFF7A8A94), 26, 500, QStringLiteral("Montserrat"), slot);
                                    }}};
            }
            break;
        }
        case RootShareStyle::number: {
            plan.gap = 40.0 / 3;
            // A missing count is shown as 0.
            const QString number = QString::number(d.occurrences.value_or(0));
            const double h = 140 + smallHeight(42);
            plan.before = {headBlock(d, Qt::white, shareColor(0xFFFFFFFF, 0.62), 26.0 / 3, 32, 150, W, 3),
                           Block{h,
                                 [=](PosterCanvas& c, const QRectF& slot) {
                                     const double top = slot.center().y() - h / 2;
                                     const PosterFont f{QStringLiteral("Cairo"), 140, 900, 1.0, -4};
                                     const QRectF numberSlot(slot.left(), top, slot.width(), 140);
                                     // The two blue glows under the digits.
                                     const double w = std::min(textWidth(number, f), slot.width());
                                     QPainterPath under;
                                     under.addRoundedRect(QRectF(numberSlot.center().x() - w / 2, numberSlot.top() + 20, w, 100), 30, 30);
                                     ShareChrome::shapeShadow(c, under, shareColor(0xFF22AFFF, 0.35), 30, QPointF(0, 10));
                                     ShareChrome::shapeShadow(c, under, shareColor(0xFF22AFFF, 0.25), 20, QPointF());
                                     drawFitted(c, number, f, Qt::white, numberSlot);
                                     drawSmall(c, QStringLiteral("موضعًا في القرآن الكريم"), shareColor(0xFFFFC53D), 42, 700,
                                               QStringLiteral("Cairo"), QRectF(slot.left(), top + 140, slot.width(), smallHeight(42)));
                                 }},
                           tilesBlock(d, nightLook(), 130, 24, 52)};
            plan.meaning = meaningOf(d, 0xFFFFC53D, 0xFFFFFFFF, 0.9, 36);
            // Present whatever the data holds, so the meaning has a block to share the room with
            // on both sides.
            plan.after = {Block{ShareChrome::kJewelDotsHeight,
                                [](PosterCanvas& c, const QRectF& slot) { ShareChrome::jewelDots(c, slot.center()); }}};
            break;
        }
        case RootShareStyle::forms: {
            plan.gap = 46.0 / 3;
            const QList<RootShareForm> forms = d.topForms;
            plan.before = {headBlock(d, shareColor(0xFF4363D8), shareColor(0xFF2F4857), 10, 34, 210, W, 3),
                           tilesBlock(d, blueTint(), 136, 24, 54),
                           Block{RootShareCard::formsChartHeight(int(forms.size())),
                                 [forms](PosterCanvas& c, const QRectF& slot) { drawFormsChart(c, forms, slot); }}};
            plan.meaning = meaningOf(d, 0xFF4363D8, 0xFF0F1728, -1, 34);
            break;
        }
        case RootShareStyle::witness:
            plan.gap = 44.0 / 3;
            plan.before = {headBlock(d, shareColor(0xFF4363D8), shareColor(0xFF2F4857), 10, 34, 220, W, 3),
                           tilesBlock(d, blueTint(), 136, 24, 54)};
            plan.meaning = meaningOf(d, 0xFF4363D8, 0xFF0F1728, -1, 36);
            // The verse text may take at most 42 percent of the area, 189 of 450, so that a long
            // verse leaves room for the meaning. The limit does not include the rule and the
            // reference.
            if (d.witness) plan.after = {witnessBlock(d, W, 0.42 * area.height(), context)};
            break;
    }
    return plan;
}

// Where the band may go, between the style's header and footer. The panel argument matters to the
// glass style alone; other callers may pass an empty rectangle.
QRectF bandArea(RootShareStyle style, const QRectF& glassPanel) {
    switch (style) {
        case RootShareStyle::glass: return glassPanel.adjusted(kGlassPadH, kGlassPadV, -kGlassPadH, -kGlassPadV);
        case RootShareStyle::depth: return QRectF(32, kDepthBandTop, 296, kPosterHeight - 260.0 / 3 - kDepthBandTop);
        case RootShareStyle::stones: return ShareChrome::band();
        case RootShareStyle::number: return QRectF(32, 280.0 / 3, 296, kPosterHeight - 100 - 280.0 / 3);
        case RootShareStyle::forms:
        case RootShareStyle::witness: return QRectF(32, 280.0 / 3, 296, kPosterHeight - 2 * 280.0 / 3);
    }
    return ShareChrome::band();
}

}  // namespace

// The panel's height depends on the content and the content's area on the panel. The circle is
// broken by measuring at the fixed inner width with the meaning at its largest size, then adding
// the padding and clamping. Content of 300 gives 348 and is raised to 366.67; 350 gives 398; 420
// gives 468 and is held at 440, after which resolveBand shrinks the meaning to fit.
QRectF RootShareCard::glassPanelRect() const {
    const double w = kPosterWidth - 2 * kGlassSide - 2 * kGlassPadH;
    const BandPlan plan = planOf(data_, RootShareStyle::glass, QRectF(0, 0, w, kGlassMax), this);
    double E = 0;
    int blocks = 0;
    for (const Block& b : plan.before)
        if (b.height > 0) { E += b.height; ++blocks; }
    E += kGlassGap * std::max(0, blocks - 1);
    if (plan.meaning) {
        // The gap between the last block and the meaning, needed only if a block precedes it.
        if (blocks > 0) E += kGlassGap;
        E += kMeaningHead + measureSpans({plan.meaning->span(plan.meaning->maxSize)}, w).height();
    }
    const double P = std::clamp(E + 2 * kGlassPadV, kGlassMin, kGlassMax);
    return QRectF(kGlassSide, (kPosterHeight - P) / 2, kPosterWidth - 2 * kGlassSide, P);
}

// Goes through bandArea, planOf and resolveBand with the same inputs as paintPoster. Block heights
// are listed in drawing order without the absent blocks and without the meaning, whose size and
// text height are reported separately.
RootBandLayout RootShareCard::bandLayout() const {
    RootBandLayout out;
    out.area = bandArea(style_, style_ == RootShareStyle::glass ? glassPanelRect() : QRectF());
    const BandPlan plan = planOf(data_, style_, out.area, this);
    const BandResult r = resolveBand(plan, out.area);
    out.gap = r.gap;
    out.meaningSize = plan.meaning ? r.size : 0;
    out.meaningHeight = r.body;
    for (const Block& b : plan.before) if (b.height > 0) out.blockHeights << b.height;
    for (const Block& b : plan.after) if (b.height > 0) out.blockHeights << b.height;
    return out;
}

void RootShareCard::paintPoster(PosterCanvas& c) const {
    QPainter& p = c.p();
    const QRectF all(0, 0, kPosterWidth, kPosterHeight);
    // Filled by the glass style only. The panel is computed once, so the painted glass and the
    // band inside it agree.
    QRectF panel;
    switch (style_) {
        case RootShareStyle::glass:
            p.fillRect(all, shareColor(0xFFEEF1FB));
            ShareChrome::glassBlobs(c);
            panel = glassPanelRect();
            ShareChrome::glassPanel(c, panel);
            break;
        case RootShareStyle::depth:
            p.fillRect(all, Qt::white);
            ShareChrome::watermark(c, shareColor(0xFF2F4857, 0.06));
            ShareChrome::markLogo(c, QPointF(kRootShareCardDepthMarkLeft, kRootShareCardDepthMarkTop), kRootShareCardDepthMarkWidth, false);
            ShareChrome::tagline(c, kRootShareCardDepthTaglineTop, shareColor(0xFF0F1728, 0.7), 26.0 / 3);
            break;
        case RootShareStyle::stones:
            p.fillRect(all, shareColor(0xFFF7F8FA));
            ShareChrome::glow(c, QRectF(-72, -256, 504, 512), shareColor(0xFF4363D8, 0.1));
            break;
        case RootShareStyle::number: {
            QLinearGradient g(0, 0, 0, kPosterHeight);
            g.setColorAt(0, shareColor(0xFF17123F));
            g.setColorAt(0.4, shareColor(0xFF1E1851));
            g.setColorAt(1, shareColor(0xFF2D2480));
            p.fillRect(all, g);
            ShareChrome::blobs(c, {{QRectF(520.0 / 3, -80.0 / 3, 760.0 / 3, 620.0 / 3), shareColor(0xFF22AFFF), 140.0 / 3, 0.45},
                                   {QRectF(-80, 1300.0 / 3, 820.0 / 3, 640.0 / 3), shareColor(0xFF7A5AF8), 140.0 / 3, 0.7},
                                   {QRectF(640.0 / 3, 520, 560.0 / 3, 460.0 / 3), shareColor(0xFFF25D5A), 140.0 / 3, 0.35}});
            break;
        }
        case RootShareStyle::forms:
            p.fillRect(all, Qt::white);
            ShareChrome::glow(c, QRectF(-260.0 / 3, -460.0 / 3, 1600.0 / 3, 1040.0 / 3), shareColor(0xFF4363D8, 0.13));
            ShareChrome::glow(c, QRectF(-460.0 / 3, 1360.0 / 3, 1160.0 / 3, 860.0 / 3), shareColor(0xFF3CB44B, 0.11));
            ShareChrome::glow(c, QRectF(520.0 / 3, 1480.0 / 3, 320, 760.0 / 3), shareColor(0xFF22AFFF, 0.1));
            p.save();
            // Applies to the backdrop letters alone; the restore after them returns the painter to
            // full strength for the band.
            p.setOpacity(0.06);
            {
                // The backdrop letters at their natural width, their right edge past the poster's.
                const double L = 520.0 / 3;
                const QStringList parts = data_.letterParts();
                double w = 0;
                const PosterFont f{QStringLiteral("Cairo"), L, 900, 1.1};
                // Adds up the widths with the same font and spacing factor as drawLetters. The
                // slot is then exactly as wide as the letters, so they are not scaled down.
                for (const QString& l : parts) w += textWidth(l, f);
                w += 0.22 * L * std::max<qsizetype>(0, parts.size() - 1);
                drawLetters(c, parts, L, shareColor(0xFF4363D8), QRectF(kPosterWidth + 20.0 / 3 - w, 300, w, 1.1 * L));
            }
            p.restore();
            break;
        case RootShareStyle::witness: {
            p.fillRect(all, shareColor(0xFFF7F8FA));
            QLinearGradient g(0, 0, 0, 700.0 / 3);
            g.setColorAt(0, shareColor(0xFF4363D8, 0.12));
            g.setColorAt(1, shareColor(0xFF4363D8, 0));
            p.fillRect(QRectF(0, 0, kPosterWidth, 700.0 / 3), g);
            break;
        }
    }
    const QRectF area = bandArea(style_, panel);
    // After the background and before the brand, so the content lies on top of the glass and
    // glows.
    drawBand(c, planOf(data_, style_, area, this), area);

    switch (style_) {
        case RootShareStyle::glass:
        case RootShareStyle::forms:
        case RootShareStyle::witness: ShareChrome::brand(c, 50, false, 140.0 / 3); break;
        case RootShareStyle::number: ShareChrome::brand(c, 160.0 / 3, true, 50); break;
        case RootShareStyle::stones: {
            const auto label = data_.linkLabel();
            // A link line adds 4.67 of air and 10.27 of text. The brand is given that much more
            // distance, so it makes way for the link, whose box ends 43.33 above the poster's
            // lower edge.
            const double linkH = label ? 14.0 / 3 + smallHeight(22) : 0;
            ShareChrome::brand(c, 50, false, 130.0 / 3 + linkH);
            if (label)
                drawSmall(c, *label, shareColor(0xFF7A8A94), 22, 500, QStringLiteral("Montserrat"),
                          QRectF(0, kPosterHeight - 130.0 / 3 - smallHeight(22), kPosterWidth, smallHeight(22)));
            break;
        }
        // This style has no brand at the foot, since its mark and tagline were drawn at the top
        // with the background.
        case RootShareStyle::depth: break;
    }
}

}  // namespace app
