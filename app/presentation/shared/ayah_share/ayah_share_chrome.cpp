/*
 * Draws and measures the pieces that posters are made of, in design units, and shows a finished
 * poster in a widget. A paint goes from SharePosterFrame::paintEvent through render to a
 * PosterCanvas, on which the subclass's paintPoster calls the text functions and the ShareChrome
 * decorations. Text is measured and drawn from documents built alike, so a size that fitted in
 * measuring also fits on the poster. Blurred parts are made in small images and drawn up, as their
 * detail is lost anyway. Drawing order matters for the glass panel, which blurs whatever is
 * already on the canvas.
 */
#include "app/presentation/shared/ayah_share/ayah_share_chrome.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/asset_path.h"
#include "app/infrastructure/widgets/tavrel_mark.painter.h"
#include "platform/views/blur.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPaintEvent>
#include <QRadialGradient>
#include <QStyle>
#include <QSvgRenderer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace app {

namespace {

// Text is laid out this many times larger than its design size and drawn scaled back, so that
// font sizes keep quarter units (fonts only take whole pixel sizes).
constexpr double kTextScale = 4;

// Glow and blob
constexpr double kGlowSquare = 200;
constexpr double kBlobImageScale = 0.125;  // of the pixel ratio: a blur this wide hides it
// Diamond
constexpr double kDiamondCornerFactor = 0.12;
// Logo mark
constexpr quint32 kMarkBlueDark = 0xFF22AFFF, kMarkBlueLight = 0xFF4363D8, kMarkRed = 0xFFF25D5A, kMarkGreen = 0xFF3CB44B;
// Watermark
constexpr double kWatermarkSide = 680.832, kWatermarkLeft = -114.696, kWatermarkTop = -173.056;
// Tagline
const char* const kTaglineText = "من الجذور إلى المعنى";
// Band
constexpr double kBandSide = 32, kBandTopBottom = 100;
// Jewel dots
constexpr double kDotSize = 14.0 / 3, kDotMargin = 3, kDotGlowAlpha = 0.6, kDotGlowBlur = 6;
constexpr quint32 kDotColours[] = {0xFF22AFFF, 0xFFF25D5A, 0xFF3CB44B};
// Glass panel
constexpr double kPanelRadius = 56.0 / 3;
constexpr quint32 kPanelShadow = 0xFF1E1851;
constexpr double kPanelShadowAlpha = 0.16, kPanelShadowDy = 50.0 / 3, kPanelShadowBlur = 100.0 / 3;
constexpr double kPanelBlurSigma = 16, kPanelSaturation = 1.7;
// The frosted backdrop is blurred at this many pixels a design unit: under a blur of 16 units
// nothing finer shows.
constexpr double kFrostDensity = 0.5;
// Soft shadows at least this wide (sigma, design units) are drawn at a quarter of the pixel
// ratio, the narrower at half.
constexpr double kWideShadowSigma = 12;
constexpr double kPanelFillAlpha = 0.62, kPanelBorderAlpha = 0.85, kPanelBorderWidth = 1.5;
// Seam
constexpr double kSeamRight = 740.0 / 3, kSeamLeft = 860.0 / 3;

// Turns a shadow's blur radius into the standard deviation the blur takes: 6 gives about 3.96 and
// 100/3 about 19.75. A radius of 0 means no blur, without the added half.
double sigmaOfRadius(double radius) { return radius > 0 ? radius * 0.57735 + 0.5 : 0; }

QFont scaledFont(const PosterFont& f, double scale = kTextScale) {
    QFont font;
    // Latin families fall back to Cairo for Arabic letters (and the other way round for digits).
    if (!f.family.isEmpty()) font.setFamilies(withSubstitutes(f.family == QLatin1String("Cairo") ? QStringList{f.family, QStringLiteral("Montserrat")}
                                                                                                 : QStringList{f.family, QStringLiteral("Cairo")}));
    // Rounds to a quarter of a unit: a size of 28/3 becomes 37 pixels, or 9.25 units. At least 1,
    // since Qt rejects a pixel size of 0.
    font.setPixelSize(std::max(1, int(std::lround(f.size * scale))));
    font.setWeight(QFont::Weight(std::clamp(f.weight, 100, 900)));
    if (f.letterSpacing != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, f.letterSpacing * scale);
    // Hinting would fit glyphs to the pixels of the enlarged layout, which are not the pixels of
    // the poster.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// Verse spans into a document, sizes times kTextScale, every line exactly size × line height
// of the verse words.
void fillPosterDocument(QTextDocument& doc, const QList<AyahSpan>& spans, int shadowIndex) {
    // Expects an empty document. A shadowIndex of -1 gives the words in their own colours, and 0
    // or more gives only that shadow of each span.
    ensureAyahFontsLoaded();
    doc.setDocumentMargin(0);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    option.setAlignment(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc.setDefaultTextOption(option);
    QTextCursor cursor(&doc);
    double line = 0;
    // The tallest span sets every line, so a smaller ornament or number does not change the
    // spacing. A span of size 26 and height 1.95 gives 50.7 units, 202.8 in the document.
    for (const AyahSpan& s : spans) line = std::max(line, s.style.size * s.style.height.value_or(1.2));
    QTextBlockFormat block;
    block.setLayoutDirection(Qt::RightToLeft);
    block.setAlignment(Qt::AlignHCenter);
    block.setLineHeight(line * kTextScale, QTextBlockFormat::FixedHeight);
    // One edit: each insertion alone would lay the whole verse out again.
    cursor.beginEditBlock();
    cursor.setBlockFormat(block);
    for (const AyahSpan& s : spans) {
        QTextCharFormat format;
        QFont font = s.style.font();
        font.setPixelSize(std::max(1, int(std::lround(s.style.size * kTextScale))));
        if (s.style.wordSpacing != 0) font.setWordSpacing(s.style.wordSpacing * kTextScale);
        format.setFont(font);
        QColor color = s.style.color.value_or(Qt::black);
        // Spans without this shadow are made transparent instead of left out, so every word stays
        // where it is in the normal layout and the glow falls beneath its own word.
        if (shadowIndex >= 0) color = shadowIndex < s.shadows.size() ? s.shadows[shadowIndex].color : QColor(Qt::transparent);
        format.setForeground(color);
        cursor.insertText(s.text, format);
    }
    cursor.endEditBlock();
}

// Fixed line heights put the text at the top of each line; this centres it as its leading would.
double halfLeading(const QList<AyahSpan>& spans) {
    // With a line of 50.7 units and glyphs 40 high the text moves down 5.35. Glyphs taller than
    // the line give 0, so the text is not pushed upwards.
    double line = 0, natural = 0;
    for (const AyahSpan& s : spans) {
        line = std::max(line, s.style.size * s.style.height.value_or(1.2));
        QFont f = s.style.font();
        f.setPixelSize(std::max(1, int(std::lround(s.style.size * kTextScale))));
        const QFontMetricsF m(f);
        natural = std::max(natural, (m.ascent() + m.descent()) / kTextScale);
    }
    return std::max(0.0, (line - natural) / 2);
}

// Fills the document it is given and returns its address; the caller keeps ownership. Text is
// added to what is there, so a document used before has to be cleared first.
QTextDocument* textDocument(QTextDocument& doc, const QString& text, const PosterFont& font, const QColor& color, double width,
                            Qt::Alignment align) {
    doc.setDocumentMargin(0);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    option.setAlignment(align & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc.setDefaultTextOption(option);
    QTextCursor cursor(&doc);
    QTextBlockFormat block;
    block.setLayoutDirection(Qt::RightToLeft);
    block.setAlignment(align & Qt::AlignHorizontal_Mask);
    block.setLineHeight(font.size * font.lineHeight * kTextScale, QTextBlockFormat::FixedHeight);
    cursor.setBlockFormat(block);
    QTextCharFormat format;
    format.setFont(scaledFont(font));
    format.setForeground(color);
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (int i = 0; i < paragraphs.size(); ++i) {
        // Passing the format on gives each paragraph the same fixed line height and direction. An
        // empty paragraph still takes one line.
        if (i > 0) cursor.insertBlock(block);
        cursor.insertText(paragraphs[i], format);
    }
    doc.setTextWidth(width * kTextScale);
    return &doc;
}

// Counts wrapped lines over all paragraphs, not the paragraphs themselves.
int lineCount(QTextDocument& doc) {
    doc.size();  // lays the document out
    int n = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) n += b.layout()->lineCount();
    return n;
}

// The image covers the shape and three sigmas on each side, where a Gaussian has almost faded out.
// Origin receives its top left corner in design units; callers divide the image's size by scale to
// get the size to draw.
QImage blurredShape(const QPainterPath& shape, const QColor& color, double sigma, double scale, QPointF& origin) {
    const double pad = 3 * sigma;
    const QRectF box = shape.boundingRect().adjusted(-pad, -pad, pad, pad);
    origin = box.topLeft();
    QImage img(std::max(1, int(std::ceil(box.width() * scale))), std::max(1, int(std::ceil(box.height() * scale))),
               QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        p.translate(-box.topLeft());
        // Coverage only: the blur then moves one channel instead of four, and the colour is
        // laid over what it left.
        p.fillPath(shape, sigma > 0 ? QColor(Qt::black) : color);
    }
    if (sigma > 0) {
        platform::blurImage(img, sigma * scale);
        QPainter p(&img);
        // SourceIn keeps the blurred alpha, multiplies it by the colour's own and replaces the
        // black.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(img.rect(), color);
    }
    return img;
}

// The premultiplied pixels of `rect` in `image`, each square of factor × factor averaged into one
// (the last row and column of squares cut by the rect's edge average what they hold).
QImage shrunk(const QImage& image, const QRect& rect, int factor) {
    // Rounds up, so no edge pixels are lost: a width of 10 with a factor of 4 gives three columns,
    // the last averaging two pixels. The rectangle must lie within the image, which has to be 32
    // bits a pixel.
    const int w = (rect.width() + factor - 1) / factor, h = (rect.height() + factor - 1) / factor;
    QImage out(std::max(1, w), std::max(1, h), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    if (rect.isEmpty()) return out;
    // One row of running totals, four channels to a square. 32 bits hold factor × factor × 255 up
    // to a factor of 4096.
    std::vector<quint32> sums(size_t(w) * 4);
    for (int oy = 0; oy < h; ++oy) {
        std::fill(sums.begin(), sums.end(), 0u);
        const int y0 = rect.top() + oy * factor, y1 = std::min(rect.top() + rect.height(), y0 + factor);
        for (int y = y0; y < y1; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y)) + rect.left();
            for (int ox = 0; ox < w; ++ox) {
                quint32* sum = &sums[size_t(ox) * 4];
                for (int x = ox * factor, end = std::min(rect.width(), x + factor); x < end; ++x) {
                    const QRgb px = row[x];
                    sum[0] += qAlpha(px);
                    sum[1] += qRed(px);
                    sum[2] += qGreen(px);
                    sum[3] += qBlue(px);
                }
            }
        }
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(oy));
        for (int ox = 0; ox < w; ++ox) {
            const int cw = std::min(factor, rect.width() - ox * factor);
            // Divides by the pixels the square really holds, so cut squares do not darken. Adding
            // half rounds to nearest: a sum of 10 over 4 pixels gives 3.
            const quint32 n = quint32(cw * (y1 - y0)), half = n / 2;
            const quint32* sum = &sums[size_t(ox) * 4];
            // qRgba only packs the four numbers, so the values stay premultiplied.
            o[ox] = qRgba(int((sum[1] + half) / n), int((sum[2] + half) / n), int((sum[3] + half) / n), int((sum[0] + half) / n));
        }
    }
    return out;
}

}  // namespace

QColor shareColor(quint32 argb, double alpha) {
    QColor c = QColor::fromRgba(argb);
    // A negative alpha means that the alpha in argb is kept; otherwise that one is replaced, not
    // multiplied.
    if (alpha >= 0) c.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return c;
}

// ---- text ----

std::unique_ptr<QTextDocument> layoutSpans(const QList<AyahSpan>& spans, double width, bool shadowPass) {
    auto doc = std::make_unique<QTextDocument>();
    // A shadow pass uses the first shadow only. The document comes back in enlarged units, so
    // callers divide its sizes, or scale the painter, by kTextScale.
    fillPosterDocument(*doc, spans, shadowPass ? 0 : -1);
    doc->setTextWidth(std::max(1.0, width) * kTextScale);
    return doc;
}

QSizeF measureSpans(const QList<AyahSpan>& spans, double width) {
    const auto doc = layoutSpans(spans, width);
    // idealWidth is the width the lines really take, which can be less than the width they were
    // given.
    return QSizeF(doc->idealWidth() / kTextScale, doc->size().height() / kTextScale);
}

void drawSpans(QPainter& p, const QList<AyahSpan>& spans, double width, QPointF topLeft) {
    // The same shift goes to the glow and to the words; with different ones they would drift
    // apart.
    const double lead = halfLeading(spans);
    int shadowCount = 0;
    for (const AyahSpan& s : spans) shadowCount = std::max<int>(shadowCount, int(s.shadows.size()));
    // The glow of highlighted words: each shadow is the words in its colour, blurred, beneath.
    for (int i = shadowCount - 1; i >= 0; --i) {
        // Shadows are drawn from the last to the first, so the first in the list ends up on top,
        // just under the words.
        QTextDocument doc;
        fillPosterDocument(doc, spans, i);
        doc.setTextWidth(std::max(1.0, width) * kTextScale);
        double blur = 0;
        QPointF offset;
        // Blur and offset come from the first span that has this shadow and hold for the whole
        // pass. Spans may differ in shadow colour, but not in these two.
        for (const AyahSpan& s : spans)
            if (i < s.shadows.size()) { blur = s.shadows[i].blurRadius; offset = s.shadows[i].offset; break; }
        // Half the painter's pixels per unit: at 3 pixels a unit the glow is drawn at 1.5. The
        // lower bound keeps a very small poster from shrinking the image to nothing. Only the
        // horizontal scale is read, which assumes an even scale without rotation.
        const double ratio = std::max(0.25, p.transform().m11()) * 0.5;
        const double sigma = sigmaOfRadius(blur);
        const double pad = 3 * sigma;
        const QSizeF size(doc.size().width() / kTextScale + 2 * pad, doc.size().height() / kTextScale + 2 * pad);
        QImage img(std::max(1, int(size.width() * ratio)), std::max(1, int(size.height() * ratio)), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            QPainter ip(&img);
            ip.setRenderHint(QPainter::Antialiasing);
            ip.scale(ratio / kTextScale, ratio / kTextScale);
            // The painter is already scaled down to document units here, so pad and lead have to
            // be multiplied by kTextScale.
            ip.translate(pad * kTextScale, (pad + lead) * kTextScale);
            doc.drawContents(&ip);
        }
        platform::blurImage(img, sigma * ratio);
        p.drawImage(QRectF(topLeft + offset - QPointF(pad, pad), size), img);
    }
    const auto doc = layoutSpans(spans, width);
    p.save();
    // Moved before scaling, so the offset is in design units.
    p.translate(topLeft + QPointF(0, lead));
    p.scale(1 / kTextScale, 1 / kTextScale);
    doc->drawContents(&p);
    p.restore();
}

namespace {
// Keeps a reference to spans, so the returned function must not outlive the builder; the callers
// here use it within one statement.
SpansMeasure measuring(const SpansBuilder& spans, double width) {
    // The layout is released on return.
    return [&spans, width](double fontSize) { return measureSpans(spans(fontSize), width); };
}
}  // namespace

bool ayahShareOverflows(const SpansBuilder& spans, double fontSize, double availableHeight, double availableWidth) {
    return ayahShareOverflows(measuring(spans, availableWidth), fontSize, availableHeight, availableWidth);
}

double fitAyahShareFontSize(const SpansBuilder& spans, double availableHeight, double startSize, double availableWidth,
                            double minFontSize) {
    return fitAyahShareFontSize(measuring(spans, availableWidth), availableHeight, startSize, availableWidth, minFontSize);
}

bool ayahShareOverflows(const SpansMeasure& measure, double fontSize, double availableHeight, double availableWidth) {
    const QSizeF size = measure(fontSize);
    if (size.height() > availableHeight) return true;
    // Half a unit of width is forgiven. fitAyahShareFontSize allows the same, and the two must
    // stay equal, or a size it accepted could be reported here as overflowing.
    return size.width() > availableWidth + 0.5;
}

namespace {

// Halves [minFontSize, startSize] down to a quarter point, each half chosen by `fits`.
double bisectFontSize(const std::function<bool(double)>& fits, double startSize, double minFontSize) {
    // The low end is a size that fitted, or minFontSize untested; the high end is one that did not
    // fit, or startSize. From 10 to 26 it takes six halvings to come down to 0.25. The low end is
    // returned, so startSize itself is not a possible answer.
    double low = minFontSize, high = startSize;
    while (high - low > 0.25) {
        const double mid = (low + high) / 2;
        if (fits(mid)) low = mid;
        else high = mid;
    }
    return low;
}

// The size the bisection would stop at if every size up to `target` fitted: its answer is always
// one of these sizes, so an estimate taken there may be the answer itself, already laid out.
double bisectionSizeAtOrBelow(double target, double startSize, double minFontSize) {
    // Between 10 and 26 a target of 19.9 gives 19.75, the largest size on the bisection's grid
    // that is not above it.
    return bisectFontSize([target](double size) { return size <= target; }, startSize, minFontSize);
}

}  // namespace

// The bisection's answer, found with a few layouts instead of one a halving. A wrapped text
// grows with its size, so a size at or below one that fitted fits, and one at or above one that
// overflowed overflows: the bisection is walked with those answers, laying out only the sizes
// between the largest that fitted and the smallest that overflowed. Two estimates narrow that
// gap first: as if the height grew with the square of the size, then a secant in logarithms
// through the two measures, taken a little to the far side of the first estimate; each is moved
// down to a size the bisection stops at, so that the last one is often the answer's layout.
double fitAyahShareFontSize(const SpansMeasure& measure, double availableHeight, double startSize, double availableWidth,
                            double minFontSize) {
    // No size has fitted yet, hence -1. startSize can stand as overflowing because the function
    // returns early when it fits.
    double largestFit = -1, smallestOverflow = startSize;
    // Lays out one size and narrows the known range by the answer, whoever asked for it.
    const auto measured = [&](double size) {
        const QSizeF at = measure(size);
        const bool ok = at.height() <= availableHeight && at.width() <= availableWidth + 0.5;
        if (ok) largestFit = std::max(largestFit, size);
        else smallestOverflow = std::min(smallestOverflow, size);
        return std::pair{ok, at.height()};
    };
    const QSizeF atStart = measure(startSize);
    // Tested on its own, as the bisection cannot return its upper end.
    if (atStart.height() <= availableHeight && atStart.width() <= availableWidth + 0.5) return startSize;
    // Answers from the known range where it can; only a size strictly between the two bounds costs
    // a layout.
    const auto fits = [&](double size) {
        if (size <= largestFit) return true;
        if (size >= smallestOverflow) return false;
        return measured(size).first;
    };
    // With a range of 0.25 or less the bisection returns at once, and heights of 0 would spoil the
    // root and the logarithms below.
    if (startSize - minFontSize > 0.25 && atStart.height() > 0 && availableHeight > 0) {
        // A height of 400 at size 26 with 225 available gives 26 × √(225/400), or 19.5.
        const double first = bisectionSizeAtOrBelow(
            std::clamp(startSize * std::sqrt(availableHeight / atStart.height()), minFontSize, startSize), startSize, minFontSize);
        const auto [firstFits, firstHeight] = measured(first);
        // The exponent with which the height grew between the two sizes. Going on with a height of
        // 240 at 19.5: ln(400/240) / ln(26/19.5) is about 1.78.
        const double rise = std::log(atStart.height() / std::max(1e-9, firstHeight)) / std::log(startSize / first);
        // An exponent far from 2 says little about the sizes between, for example when the number
        // of lines jumped; the bisection then goes on from the first measure alone.
        if (firstHeight > 0 && std::isfinite(rise) && rise > 0.5 && rise < 4) {
            // 19.5 × (225/240)^(1/1.78) is about 18.8. The first size overflowed, so 0.1 is taken
            // off, and between 10 and 26 the grid size at or below 18.7 is 18.5.
            const double second = bisectionSizeAtOrBelow(first * std::pow(availableHeight / firstHeight, 1 / rise) + (firstFits ? 0.1 : -0.1),
                                                         startSize, minFontSize);
            // A size whose answer is already known, or the minimum, which is returned in any case
            // when nothing fits, is not worth a layout.
            if (second > largestFit && second < smallestOverflow && second > minFontSize) measured(second);
        }
    }
    // Can return minFontSize without it fitting, so callers that care ask ayahShareOverflows
    // afterwards.
    return bisectFontSize(fits, startSize, minFontSize);
}

double measureText(const QString& text, const PosterFont& font, double width, int maxLines) {
    if (text.isEmpty()) return 0;
    QTextDocument doc;
    textDocument(doc, text, font, Qt::black, width, Qt::AlignHCenter);
    int lines = lineCount(doc);
    if (maxLines > 0) lines = std::min(lines, maxLines);
    // Lines times line height, the same sum drawText centres by: two lines of size 10 and line
    // height 1.4 make 28. A maxLines of 0 or less sets no limit.
    return lines * font.size * font.lineHeight;
}

// The width on one line, without wrapping; a line break in the text is not treated as one.
double textWidth(const QString& text, const PosterFont& font) {
    return QFontMetricsF(scaledFont(font)).horizontalAdvance(text) / kTextScale;
}

// One line is drawn straight with the painter; more go through a document that can wrap. Both are
// centred vertically in rect unless AlignTop is given, and neither is clipped to it.
void drawText(QPainter& p, const QString& text, const PosterFont& font, const QColor& color, const QRectF& rect,
              Qt::Alignment align, int maxLines) {
    if (text.isEmpty()) return;
    const double lineH = font.size * font.lineHeight;
    if (maxLines == 1) {
        const QFont f = scaledFont(font);
        const QFontMetricsF m(f);
        // The metrics are those of the enlarged font, so the room is enlarged too.
        QString shown = m.elidedText(text, Qt::ElideRight, rect.width() * kTextScale);
        const double w = m.horizontalAdvance(shown) / kTextScale;
        double x = rect.left() + (rect.width() - w) / 2;
        // Alignment is meant for right-to-left text: AlignLeft comes out as the right edge unless
        // AlignAbsolute is set as well.
        const Qt::Alignment h = QStyle::visualAlignment(Qt::RightToLeft, align) & Qt::AlignHorizontal_Mask;
        if (h & Qt::AlignRight) x = rect.right() - w;
        else if (h & Qt::AlignLeft) x = rect.left();
        double top = rect.top() + (rect.height() - lineH) / 2;
        if (align & Qt::AlignTop) top = rect.top();
        // Centres the glyphs' height in the line, then goes down to the baseline: a line of 14
        // with an ascent of 9 and a descent of 3 puts it 10 below the top.
        const double baseline = top + (lineH - (m.ascent() + m.descent()) / kTextScale) / 2 + m.ascent() / kTextScale;
        p.save();
        p.setFont(f);
        p.setPen(color);
        p.translate(x, baseline);
        p.scale(1 / kTextScale, 1 / kTextScale);
        p.setLayoutDirection(Qt::RightToLeft);
        p.drawText(QPointF(0, 0), shown);
        p.restore();
        return;
    }
    QTextDocument doc;
    textDocument(doc, text, font, color, rect.width(), align);
    if (maxLines > 0 && lineCount(doc) > maxLines) {
        // Searches for the longest beginning that, with the ellipsis, stays within maxLines. lo is
        // the longest known to fit; if not even one letter does, it stays 0 and only the ellipsis
        // is drawn.
        int lo = 0, hi = int(text.size());
        while (lo < hi) {
            // Rounded up, so that lo = mid always moves on; rounded down, the loop would not end
            // once hi is lo + 1.
            const int mid = (lo + hi + 1) / 2;
            QTextDocument probe;
            textDocument(probe, text.left(mid).trimmed() + QStringLiteral("…"), font, color, rect.width(), align);
            if (lineCount(probe) <= maxLines) lo = mid;
            else hi = mid - 1;
        }
        // textDocument adds to what the document holds, so the full text has to go first.
        doc.clear();
        textDocument(doc, text.left(lo).trimmed() + QStringLiteral("…"), font, color, rect.width(), align);
    }
    const double h = lineCount(doc) * lineH;
    double top = rect.top() + (rect.height() - h) / 2;
    if (align & Qt::AlignTop) top = rect.top();
    QFontMetricsF m(scaledFont(font));
    // Fixed line heights put the glyphs at the top of the line, so they are moved down by half of
    // what is left over.
    const double lead = std::max(0.0, (lineH - (m.ascent() + m.descent()) / kTextScale) / 2);
    p.save();
    p.translate(rect.left(), top + lead);
    p.scale(1 / kTextScale, 1 / kTextScale);
    doc.drawContents(&p);
    p.restore();
}

// ---- canvas ----

PosterCanvas::PosterCanvas(QImage& image, double ratio) : image_(image), ratio_(ratio) { begin(); }

// Ends painting on the image, which the canvas only refers to; the image must outlive the canvas.
PosterCanvas::~PosterCanvas() {
    if (painter_) painter_->end();
}

void PosterCanvas::begin() {
    // The same painter object throughout, so that references to it stay good across frost().
    if (!painter_) painter_ = std::make_unique<QPainter>();
    // begin() resets a painter to its defaults, so hints, scale, clip and direction are all set
    // again below, also after each frost.
    painter_->begin(&image_);
    painter_->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter_->scale(ratio_, ratio_);
    painter_->setClipRect(QRectF(0, 0, kPosterWidth, kPosterHeight));
    painter_->setLayoutDirection(Qt::RightToLeft);
}

void PosterCanvas::frost(const QPainterPath& shape, double sigma, double saturation) {
    // The pixels are read directly next, so painting has to be finished first. This also drops the
    // painter's saved states: a caller must not be between save() and restore() here.
    painter_->end();
    const QRectF design = shape.boundingRect().intersected(QRectF(0, 0, kPosterWidth, kPosterHeight));
    // The blur draws on pixels up to three sigmas outside the shape; without them its edge would
    // be blurred from too little.
    const double pad = 3 * sigma;
    const QRect device = QRectF(design.left() * ratio_ - pad * ratio_, design.top() * ratio_ - pad * ratio_,
                                design.width() * ratio_ + 2 * pad * ratio_, design.height() * ratio_ + 2 * pad * ratio_)
                             .toAlignedRect()
                             .intersected(image_.rect());
    // Blurred at a few pixels a unit, shrunk by a whole factor (the mean of each square).
    const int factor = std::max(1, int(std::lround(ratio_ / kFrostDensity)));
    QImage part = shrunk(image_, device, factor);
    // Sigma in pixels of the shrunk image: at a ratio of 3 the factor is 6, so a sigma of 16 units
    // becomes 16 × 3 / 6 = 8.
    platform::blurImage(part, sigma * ratio_ / factor);
    platform::applyColorMatrix(part, platform::saturationMatrix(saturation));
    begin();
    painter_->save();
    painter_->setClipPath(shape, Qt::IntersectClip);
    // The width drawn is counted in whole squares, not taken from device, because the last column
    // may stand for a cut square yet is drawn full size. The clip hides what goes over the shape.
    painter_->drawImage(QRectF(device.left() / ratio_, device.top() / ratio_, part.width() * factor / ratio_, part.height() * factor / ratio_),
                        part);
    painter_->restore();
}

// ---- decorations ----

namespace ShareChrome {

// Bottom is the distance from the poster's lower edge to the lower edge of the mark, and the
// height follows from the picture's own proportions. One renderer is kept for each of the two
// versions.
void brand(PosterCanvas& c, double width, bool dark, double bottom) {
    static QHash<bool, std::shared_ptr<QSvgRenderer>> renderers;
    auto& r = renderers[dark];
    // One that could not be read is tried again: the data folder may have come since.
    if (!r || !r->isValid()) r = std::make_shared<QSvgRenderer>(assetPath(QStringLiteral("assets/images/logo_word_colored") +
                                                         (dark ? QStringLiteral("_dark") : QString()) + QStringLiteral(".svg")));
    if (!r->isValid()) return;
    const QSizeF natural = r->defaultSize();
    const double height = natural.width() > 0 ? width * natural.height() / natural.width() : 0;
    r->render(&c.p(), QRectF((kPosterWidth - width) / 2, kPosterHeight - bottom - height, width, height));
}

void glow(PosterCanvas& c, const QRectF& rect, const QColor& color) {
    QPainter& p = c.p();
    p.save();
    p.translate(rect.center());
    // A round gradient in a fixed square is stretched to the rectangle, which makes an ellipse
    // when the sides differ.
    p.scale(rect.width() / kGlowSquare, rect.height() / kGlowSquare);
    QRadialGradient g(QPointF(0, 0), kGlowSquare / 2);
    // Fades to the same colour at zero alpha, so no other hue shows on the way out.
    QColor clear = color;
    clear.setAlphaF(0);
    g.setColorAt(0, color);
    g.setColorAt(1, clear);
    p.fillRect(QRectF(-kGlowSquare / 2, -kGlowSquare / 2, kGlowSquare, kGlowSquare), g);
    p.restore();
}

void blobs(PosterCanvas& c, std::initializer_list<Blob> list) {
    // Each blurred blob drawn up to the poster's pixels on its own was most of a glass look's
    // drawing: they are blended at their own density and the blend drawn up once.
    const double scale = std::max(0.05, c.ratio() * kBlobImageScale);
    QRectF area;
    struct Made {
        QImage image;
        QPointF origin;
        double opacity;
    };
    std::vector<Made> made;
    made.reserve(list.size());
    for (const Blob& b : list) {
        // The blob is a circle of the shorter side, centred in its rectangle: 300 × 233.3 gives a
        // circle 233.3 wide.
        const double d = std::min(b.rect.width(), b.rect.height());
        QPainterPath circle;
        circle.addEllipse(QRectF(b.rect.center().x() - d / 2, b.rect.center().y() - d / 2, d, d));
        Made m{{}, {}, b.opacity};
        m.image = blurredShape(circle, b.color, b.sigma, scale, m.origin);
        // Grows by what the image really covers, blur included, with its size rounded up to whole
        // pixels.
        area |= QRectF(m.origin, QSizeF(m.image.width() / scale, m.image.height() / scale));
        made.push_back(std::move(m));
    }
    // A pixel of room around the poster, so that its edge is drawn up from real neighbours.
    area &= QRectF(0, 0, kPosterWidth, kPosterHeight).adjusted(-1 / scale, -1 / scale, 1 / scale, 1 / scale);
    if (area.isEmpty()) return;
    // Whole pixels of the blend from the area's corner.
    const QPointF corner(std::floor(area.left() * scale) / scale, std::floor(area.top() * scale) / scale);
    // Measured from the rounded corner and rounded up, so a partly covered last pixel is kept.
    QImage layer(int(std::ceil((area.right() - corner.x()) * scale)), int(std::ceil((area.bottom() - corner.y()) * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::SmoothPixmapTransform);
        lp.scale(scale, scale);
        lp.translate(-corner);
        for (const Made& m : made) {
            // Opacity is applied as each blob joins the layer, in list order, so later blobs lie
            // over earlier ones.
            lp.setOpacity(m.opacity);
            lp.drawImage(QRectF(m.origin, QSizeF(m.image.width() / scale, m.image.height() / scale)), m.image);
        }
    }
    c.p().drawImage(QRectF(corner, QSizeF(layer.width() / scale, layer.height() / scale)), layer);
}

void glassBlobs(PosterCanvas& c) {
    blobs(c, {{QRectF(140, -160.0 / 3, 760.0 / 3, 760.0 / 3), shareColor(0xFF4363D8), 40, 0.9},
              {QRectF(-260.0 / 3, 520.0 / 3, 640.0 / 3, 640.0 / 3), shareColor(0xFFF25D5A), 40, 0.9},
              {QRectF(380.0 / 3, 1240.0 / 3, 240, 240), shareColor(0xFF3CB44B), 40, 0.9},
              {QRectF(-40, 1400.0 / 3, 520.0 / 3, 520.0 / 3), shareColor(0xFF22AFFF), 40, 0.9}});
}

// Left, top and size describe the square before it is turned about its centre. A size of 18
// reaches about 12.7 units from the centre, a little less for the rounded corners.
void diamond(PosterCanvas& c, double left, double top, double size, const QColor& color) {
    QPainter& p = c.p();
    p.save();
    p.translate(left + size / 2, top + size / 2);
    p.rotate(45);
    QPainterPath path;
    path.addRoundedRect(QRectF(-size / 2, -size / 2, size, size), kDiamondCornerFactor * size, kDiamondCornerFactor * size);
    p.fillPath(path, color);
    p.restore();
}

double markLogoHeight(double width) { return width * TavrelMark::kHeight / TavrelMark::kWidth; }

QColor markColor(int part, bool dark) {
    switch (MarkPart(part)) {
        case MarkPart::blue: return shareColor(dark ? kMarkBlueDark : kMarkBlueLight);
        case MarkPart::red: return shareColor(kMarkRed);
        case MarkPart::green: return shareColor(kMarkGreen);
        // Parts outside the three coloured ones are plain white or black, after the background.
        default: return dark ? QColor(Qt::white) : QColor(Qt::black);
    }
}

void markLogo(PosterCanvas& c, QPointF topLeft, double width, bool dark) {
    QPainter& p = c.p();
    p.save();
    p.translate(topLeft);
    p.scale(width / TavrelMark::kWidth, width / TavrelMark::kWidth);
    const auto& paths = TavrelMark::paths();
    for (MarkPart part : kMarkParts) p.fillPath(paths.value(part), markColor(int(part), dark));
    p.restore();
}

void watermark(PosterCanvas& c, const QColor& color) {
    static QImage source;
    // Loaded once and shared by every poster; while loading fails, each call tries again and draws
    // nothing.
    if (source.isNull()) source = QImage(assetPath(QStringLiteral("assets/images/splash_calligraphy.png")));
    if (source.isNull()) return;
    static QHash<QRgb, QImage> tinted;
    // Keeps a full-size tinted copy for each colour as long as the program runs, alpha included in
    // the key, so this suits a few fixed colours and not a changing one.
    QImage& t = tinted[color.rgba()];
    if (t.isNull()) {
        t = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter tp(&t);
        // Keeps the picture's shape, its alpha, and replaces its colours.
        tp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tp.fillRect(t.rect(), color);
    }
    // Fitted into the square without distortion and centred there, so a picture that is not square
    // leaves room on two sides.
    const QSizeF fitted = QSizeF(t.size()).scaled(QSizeF(kWatermarkSide, kWatermarkSide), Qt::KeepAspectRatio);
    const QRectF square(kWatermarkLeft, kWatermarkTop, kWatermarkSide, kWatermarkSide);
    c.p().drawImage(QRectF(square.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), t);
}

void tagline(PosterCanvas& c, double top, const QColor& color, double fontSize) {
    const PosterFont f{QStringLiteral("Cairo"), fontSize, 600, 1.4};
    drawText(c.p(), QString::fromUtf8(kTaglineText), f, color, QRectF(0, top, kPosterWidth, fontSize * 1.4), Qt::AlignHCenter | Qt::AlignTop);
}

QRectF band() { return QRectF(kBandSide, kBandTopBottom, kPosterWidth - 2 * kBandSide, kPosterHeight - 2 * kBandTopBottom); }

void jewelDots(PosterCanvas& c, QPointF centre) {
    // Left to right whatever the text direction.
    double x = centre.x() - kJewelDotsWidth / 2 + kDotMargin;
    // Each dot takes 4.67 units and a margin of 3 on both sides, so the step is 10.67 and the
    // three take 32. kJewelDotsWidth has to match that for the row to sit centred.
    for (quint32 colour : kDotColours) {
        QPainterPath dot;
        dot.addEllipse(QRectF(x, centre.y() - kDotSize / 2, kDotSize, kDotSize));
        // Drawn before its dot, so that the glow lies beneath it.
        shapeShadow(c, dot, shareColor(colour, kDotGlowAlpha), kDotGlowBlur, {});
        c.p().fillPath(dot, shareColor(colour));
        x += kDotSize + 2 * kDotMargin;
    }
}

void glassPanel(PosterCanvas& c, const QRectF& rect) {
    QPainterPath shape;
    shape.addRoundedRect(rect, kPanelRadius, kPanelRadius);
    // The shadow also lies under the panel itself, so it is part of what the frost below picks up.
    shapeShadow(c, shape, shareColor(kPanelShadow, kPanelShadowAlpha), kPanelShadowBlur, QPointF(0, kPanelShadowDy));
    // Needs the background complete and must come before the white fill and the border, which
    // would otherwise be blurred too.
    c.frost(shape, kPanelBlurSigma, kPanelSaturation);
    QPainter& p = c.p();
    p.fillPath(shape, shareColor(0xFFFFFFFF, kPanelFillAlpha));
    p.save();
    p.setPen(QPen(shareColor(0xFFFFFFFF, kPanelBorderAlpha), kPanelBorderWidth));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    p.restore();
}

QPainterPath seamClip(double width) {
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(width, 0);
    // The lower edge slants from 860/3 at the left up to 740/3 at the right, 40 units, whatever
    // the width.
    path.lineTo(width, kSeamRight);
    path.lineTo(0, kSeamLeft);
    path.closeSubpath();
    return path;
}

// The shadow is not cut out where the shape is, so it shows through a shape that is not opaque.
void shapeShadow(PosterCanvas& c, const QPainterPath& shape, const QColor& color, double blurRadius, QPointF offset) {
    QPointF origin;
    const double sigma = sigmaOfRadius(blurRadius);
    // A wide blur needs fewer pixels: at a ratio of 3 the panel's sigma of 19.75 gives 0.75 pixels
    // a unit and a dot's 3.96 gives 1.5.
    const double scale = std::max(0.1, c.ratio() * (sigma >= kWideShadowSigma ? 0.25 : 0.5));
    const QImage img = blurredShape(shape, color, sigma, scale, origin);
    c.p().drawImage(QRectF(origin + offset, QSizeF(img.width() / scale, img.height() / scale)), img);
}

}  // namespace ShareChrome

// ---- frame ----

SharePosterFrame::SharePosterFrame(bool dark, QWidget* parent) : QWidget(parent), dark_(dark) {
    setLayoutDirection(Qt::RightToLeft);
    // Set directly, because setDark returns early for the value dark_ already has.
    AppTheme::setLocalTheme(this, dark ? AppTheme::dark() : AppTheme::light());
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void SharePosterFrame::setDark(bool dark) {
    if (dark == dark_) return;
    dark_ = dark;
    AppTheme::setLocalTheme(this, dark ? AppTheme::dark() : AppTheme::light());
    invalidate();
}

// Subclasses call this after any change that shows: the widget's own repaints reuse cache_ as long
// as it has the right size.
void SharePosterFrame::invalidate() {
    cache_ = QImage();
    update();
}

QImage SharePosterFrame::render(double ratio) const {
    // Taking off 1e-6 keeps rounding noise from adding a pixel: 396.00000000000006 would otherwise
    // become 397.
    QImage image(int(std::ceil(kPosterWidth * ratio - 1e-6)), int(std::ceil(kPosterHeight * ratio - 1e-6)),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the canvas, and with it the painter, before the image is returned.
        // The cache is not touched, so a picture can be rendered at another ratio without
        // disturbing the widget.
        PosterCanvas canvas(image, ratio);
        paintPoster(canvas);
    }
    return image;
}

void SharePosterFrame::paintEvent(QPaintEvent*) {
    const QSizeF fitted = QSizeF(kPosterWidth, kPosterHeight).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    // A widget with no width or height has nothing to show, and would ask for a poster of ratio 0.
    if (fitted.isEmpty()) return;
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    // Device pixels for each design unit, so the poster is drawn sharp on screens of high density.
    const double ratio = fitted.width() / kPosterWidth * devicePixelRatioF();
    // A difference of up to one pixel is left to the scaled drawing below; a larger one, after a
    // resize or a move to another screen, draws the poster again.
    if (cache_.isNull() || std::abs(cache_.width() - kPosterWidth * ratio) > 1) cache_ = render(ratio);
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, cache_);
}

}  // namespace app
