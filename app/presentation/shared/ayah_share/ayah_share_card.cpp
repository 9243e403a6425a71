/*
 * Fits a verse into the room its look leaves and paints the whole poster. specOf turns a style
 * into colours, an area, an optional title and a list of footer rows; fitBand uses them to choose
 * the type size and the verse's place, and bandLayout keeps that result in band_. paintPoster then
 * draws back layers, title, verse, footer and word mark, in that order. Measuring and painting
 * both go through spansAt and specOf, so what was measured is what is drawn. The setters drop
 * band_ and the frame's cached image, and the next paint fits again.
 */
#include "app/presentation/shared/ayah_share/ayah_share_card.h"

#include "app/infrastructure/theme/ui_fonts.h"

#include <QLinearGradient>

#include <map>

namespace app {

namespace {

// Footer parts
constexpr double kRefLineHeight = 1.4;
constexpr double kCreditGap = 10.0 / 3, kCreditSize = 8, kCreditLineHeight = 1.4;
constexpr double kCreditHeight = kCreditGap + kCreditSize * kCreditLineHeight;  // 218/15
// Height of a title's slot for each unit of its size. Fitting and painting both use it, so a size
// of 60 reserves and fills 67.2 units.
constexpr double kTitleHeightFactor = 1.12;
// Fallback stages
constexpr double kTightLine = 0.72, kTightGap = 0.35;
// Surah title
constexpr double kPlainTitleFactor = 0.32;
// Night
constexpr quint32 kInk = 0xFF0F1728;
// Split
constexpr double kSplitBlockHeight = 860.0 / 3, kSplitHeaderTop = 80, kSplitHeaderHeight = 500.0 / 3;
constexpr double kSplitTitleSize = 75, kSplitHeaderGap = 28.0 / 3, kSplitVerseLabelSize = 40.0 / 3;
// Depth
constexpr double kDepthMarkWidth = 127.60848, kDepthMarkLeft = 116.19576, kDepthMarkTop = 280.0 / 3, kDepthTaglineTop = 260;

// One row of the footer. Height counts for every kind; size is read only for the reference, since
// the credit is drawn at kCreditSize, and space and dots use neither size nor colour.
struct FooterPart {
    enum Kind { reference, credit, space, dots } kind;
    double height = 0;
    QColor color;
    double size = 0;
};

// What one look asks of the verse band. specOf fills it by position, so a field added in the
// middle shifts every list there.
struct BandSpec {
    QColor text, accent, ornament;
    double lineHeight = 1.95, gap = 0, maxFont = 26;
    QList<TextShadow> shadows;
    bool title = false;
    double titleSize = 0;
    QColor titleColor;
    QList<FooterPart> footer;
    QRectF area;
};

FooterPart refPart(QColor color, double size) { return {FooterPart::reference, size * kRefLineHeight, color, size}; }
FooterPart creditPart(QColor color) { return {FooterPart::credit, kCreditHeight, color, kCreditSize}; }

// Without a credit its row is left out altogether, so the verse gains 218/15 units of height.
BandSpec specOf(AyahShareStyle style, bool withCredit) {
    BandSpec s;
    const bool night = style == AyahShareStyle::depthNight;
    switch (style) {
        case AyahShareStyle::night:
            s = {Qt::white, shareColor(0xFF22AFFF), shareColor(0xFFFFFFFF, 0.5), 1.95, 70.0 / 3, 26,
                 {{shareColor(0xFF22AFFF, 0.75), {}, 34.0 / 3}, {shareColor(0xFF22AFFF, 0.45), {}, 30}},
                 true, 190.0 / 3, shareColor(0xFFFFFFFF, 0.92), {}, ShareChrome::band()};
            s.footer << refPart(shareColor(0xFFFFFFFF, 0.85), 10);
            if (withCredit) s.footer << creditPart(shareColor(0xFFFFFFFF, 0.62));
            // The row of dots is set apart by an empty row of 10 units; both count as footer
            // height in the fit.
            s.footer << FooterPart{FooterPart::space, 10, {}, 0} << FooterPart{FooterPart::dots, ShareChrome::kJewelDotsHeight, {}, 0};
            break;
        case AyahShareStyle::split:
            // The header block already names the surah and the verse, so there is no title and no
            // reference row. The area starts at 890/3, ten units below the seam's lowest point at
            // 860/3. Without a credit the footer is empty and the verse has the whole area.
            s = {shareColor(kInk), shareColor(0xFF4363D8), shareColor(kInk, 0.45), 1.95, 0, 74.0 / 3, {}, false, 0, {}, {},
                 QRectF(32, 890.0 / 3, 296, kPosterHeight - 890.0 / 3 - 100)};
            if (withCredit) s.footer << creditPart(shareColor(kInk, 0.55));
            break;
        case AyahShareStyle::glass:
            // The area is the panel that paintPoster draws at (30, 110, 300, 420), drawn in by
            // 70/3 at the sides and 56/3 at top and bottom. If the panel moves, this rectangle has
            // to move with it.
            s = {shareColor(kInk), shareColor(0xFF2C43A8), shareColor(kInk, 0.4), 1.95, 64.0 / 3, 70.0 / 3, {}, true, 170.0 / 3,
                 shareColor(0xFF1E1851), {}, QRectF(30 + 70.0 / 3, 110 + 56.0 / 3, 300 - 140.0 / 3, 420 - 112.0 / 3)};
            s.footer << refPart(shareColor(0xFF2F4857), 28.0 / 3);
            if (withCredit) s.footer << creditPart(shareColor(0xFF2F4857, 0.72));
            break;
        case AyahShareStyle::aurora:
            s = {Qt::white, shareColor(0xFF52C761), shareColor(0xFFFFFFFF, 0.45), 1.95, 70.0 / 3, 26, {}, true, 60,
                 Qt::white, {}, ShareChrome::band()};
            s.footer << refPart(shareColor(0xFFFFFFFF, 0.8), 10);
            if (withCredit) s.footer << creditPart(shareColor(0xFFFFFFFF, 0.6));
            break;
        case AyahShareStyle::depth:
        case AyahShareStyle::depthNight: {
            const QColor ink = night ? QColor(Qt::white) : shareColor(kInk);
            QColor ornament = ink;
            ornament.setAlphaF(0.42f);
            // The area starts at 880/3, about 293, which clears the tagline: that starts at 260
            // and is 14 units high. The surah is named only in the reference row.
            s = {ink, shareColor(night ? 0xFF22AFFF : 0xFF4363D8), ornament, 1.9, 50.0 / 3, 22, {}, false, 0, {}, {},
                 QRectF(32, 880.0 / 3, 296, kPosterHeight - 880.0 / 3 - 100)};
            s.footer << refPart(night ? shareColor(0xFFFFFFFF, 0.6) : shareColor(0xFF7A8A94), 26.0 / 3);
            if (withCredit) s.footer << creditPart(night ? shareColor(0xFFFFFFFF, 0.45) : shareColor(0xFF7A8A94, 0.78));
            break;
        }
    }
    return s;
}

void drawSurahTitle(PosterCanvas& c, const AyahShareSurahInfo& surah, double size, const QColor& color, const QRectF& slot) {
    ui_fonts::install();
    // A surah with no ligature is written out in words at 0.32 of the size, so a 75 unit title
    // becomes 24 unit text in the same slot.
    if (surah.hasLigature()) {
        drawText(c.p(), surah.ligature, PosterFont{ui_fonts::kSurahNamesFamily, size, 400, 1.0}, color, slot);
    } else {
        drawText(c.p(), QStringLiteral("سورة ") + surah.name, PosterFont{QStringLiteral("Cairo"), kPlainTitleFactor * size, 700, 1.2},
                 color, slot);
    }
}

}  // namespace

QString ayahShareReference(const QString& surahName, int verse) {
    // A name of nothing but spaces counts as no name; any other name is shown untrimmed.
    if (!surahName.trimmed().isEmpty()) return QStringLiteral("سورة ") + surahName + QStringLiteral(" · الآية ") + QString::number(verse);
    return QStringLiteral("الآية ") + QString::number(verse);
}

AyahShareCard::AyahShareCard(QuranAyah verse, AyahShareStyle style, AyahShareSurahInfo surah, std::optional<QString> credit,
                             QWidget* parent)
    : SharePosterFrame(isDark(style), parent), verse_(std::move(verse)), style_(style), surah_(std::move(surah)),
      credit_(std::move(credit)) {}

void AyahShareCard::setStyle(AyahShareStyle style) {
    if (style == style_) return;
    style_ = style;
    band_.reset();
    // setDark redraws only when the darkness changes, so the invalidate() after it is needed for a
    // switch between two looks of the same darkness.
    setDark(isDark(style));
    invalidate();
}

void AyahShareCard::setSurah(AyahShareSurahInfo surah) {
    surah_ = std::move(surah);
    band_.reset();
    invalidate();
}

// The credit changes the height of the footer and so the fit. What counts is that there is a
// value: an empty string still reserves a row.
void AyahShareCard::setCredit(std::optional<QString> credit) {
    credit_ = std::move(credit);
    band_.reset();
    invalidate();
}

// Ornament and number sizes follow the verse size, so every size tried in fitting is measured with
// the proportions it would be painted in.
QList<AyahSpan> AyahShareCard::spansAt(double f, double h) const {
    const BandSpec s = specOf(style_, credit_.has_value());
    AyahSpansOptions o;
    o.context = this;
    o.height = h;
    o.textColor = s.text;
    o.highlightColor = s.accent;
    o.numberColor = s.accent;
    o.ornamentColor = s.ornament;
    o.ornamentFontSize = 0.9 * f;
    o.numberFontSize = 0.95 * f;
    o.highlightShadows = s.shadows;
    o.keepEndTogether = true;
    return buildAyahSpans(verse_, f, o);
}

// Fitted on first use and kept until a setter drops it. Whatever comes to influence the fit must
// reset band_ when it changes.
AyahBandLayout AyahShareCard::bandLayout() const {
    if (!band_) band_ = fitBand();
    return *band_;
}

AyahBandLayout AyahShareCard::fitBand() const {
    // T, F and g are the heights of title, footer and one gap, and A is what they leave for the
    // verse. For glass without a credit H is 382.67, T is 63.47, F is 13.07 and g is 21.33,
    // counted twice, which makes A 263.47.
    const BandSpec s = specOf(style_, credit_.has_value());
    const double W = s.area.width(), H = s.area.height();
    double F = 0;
    for (const FooterPart& part : s.footer) F += part.height;
    const bool footer = !s.footer.isEmpty();
    AyahBandLayout out;
    out.titleShown = s.title;
    double T = s.title ? kTitleHeightFactor * s.titleSize : 0;
    double h = s.lineHeight, g = s.gap;
    // Reads T, g and titleShown by reference, so A has to be computed again after each change to
    // them.
    auto availableFor = [&] { return H - T - F - ((out.titleShown ? 1 : 0) + (footer ? 1 : 0)) * g; };
    double A = availableFor();
    // Each size is laid out once: the fallbacks ask again for sizes the first fit has measured.
    std::map<std::pair<double, double>, QSizeF> measured;
    // The line height is part of the key because h changes at the first fallback, and a size
    // measured with looser lines must not answer for the tighter ones.
    const SpansMeasure builder = [&](double size) {
        auto it = measured.find({size, h});
        if (it == measured.end()) it = measured.emplace(std::pair{size, h}, measureSpans(spansAt(size, h), W)).first;
        return it->second;
    };
    double f = fitAyahShareFontSize(builder, A, s.maxFont, W);
    // The fit returns its smallest size even when that does not fit, so the result has to be
    // tested before it is accepted.
    if (ayahShareOverflows(builder, f, A, W)) {
        // Lines and gaps shrink together and the size search starts again from maxFont, so the
        // type may come out larger than before. For glass the line height goes from 1.95 to 1.404
        // and the gap from 21.33 to 7.47, which raises A from 263.47 to 291.2.
        h = kTightLine * s.lineHeight;
        g = kTightGap * s.gap;
        A = availableFor();
        f = fitAyahShareFontSize(builder, A, s.maxFont, W);
        out.stage = 1;
        // Looks without a title end at stage 1. For glass, dropping the title frees its height and
        // one gap: A goes from 291.2 to 362.13.
        if (out.titleShown && ayahShareOverflows(builder, f, A, W)) {
            out.titleShown = false;
            T = 0;
            A = availableFor();
            f = fitAyahShareFontSize(builder, A, s.maxFont, W);
            out.stage = 2;
        }
    }
    const double M = builder(f).height();
    out.fontSize = f;
    out.lineHeight = h;
    out.gap = g;
    out.available = A;
    // If even the last stage overflows, the box stays at A while the text is taller. A can be
    // negative when title and footer fill the area, hence the lower bound of 0.
    out.verseBox = std::clamp(std::min(A, M), 0.0, H);
    const double total = (out.titleShown ? T + g : 0) + out.verseBox + (footer ? g + F : 0);
    // Title, verse and footer are centred in the area as one group; top is where the verse starts
    // within it.
    const double top = s.area.top() + (H - total) / 2 + (out.titleShown ? T + g : 0);
    out.verseRect = QRectF(s.area.left(), top, W, out.verseBox);
    return out;
}

void AyahShareCard::paintPoster(PosterCanvas& c) const {
    QPainter& p = c.p();
    const bool night = style_ == AyahShareStyle::depthNight;
    const QRectF all(0, 0, kPosterWidth, kPosterHeight);
    // Back layers of each look.
    switch (style_) {
        case AyahShareStyle::night: {
            QLinearGradient g(0, 0, 0, kPosterHeight);
            g.setColorAt(0, shareColor(0xFF17123F));
            g.setColorAt(0.3, shareColor(0xFF1E1851));
            g.setColorAt(0.7, shareColor(0xFF2D2480));
            g.setColorAt(1, shareColor(0xFF3D30A8));
            p.fillRect(all, g);
            // The glows lie over the gradient and under all text, as does everything drawn in this
            // first switch.
            ShareChrome::glow(c, QRectF(7.2, 102.4, 345.6, 384), shareColor(0xFF22AFFF, 0.28));
            ShareChrome::glow(c, QRectF(-72, 448, 504, 384), shareColor(0xFF7A5AF8, 0.35));
            break;
        }
        case AyahShareStyle::split: {
            p.fillRect(all, Qt::white);
            const QRectF block(0, 0, kPosterWidth, kSplitBlockHeight);
            // (-0.34, -1) to (0.34, 1) of the block.
            QLinearGradient g(block.center().x() - 0.34 * block.width() / 2, block.top(),
                              block.center().x() + 0.34 * block.width() / 2, block.bottom());
            g.setColorAt(0, shareColor(0xFF5B7AEE));
            g.setColorAt(0.5, shareColor(0xFF4363D8));
            g.setColorAt(1, shareColor(0xFF2C43A8));
            // The gradient spans the block's full height, which equals the seam's left end, 860/3;
            // the clip then cuts the lower edge on a slant. Keep the two figures equal, or the
            // last colour no longer falls at the lowest point.
            p.fillPath(ShareChrome::seamClip(block.width()), g);
            const double titleH = kTitleHeightFactor * kSplitTitleSize;
            const double labelH = kSplitVerseLabelSize * 1.2;
            // Centres title, gap and label in the header: 84 + 9.33 + 16 is 109.33 of 166.67
            // units, which leaves 28.67 above and puts the title at 108.67.
            const double groupTop = kSplitHeaderTop + (kSplitHeaderHeight - titleH - kSplitHeaderGap - labelH) / 2;
            drawSurahTitle(c, surah_, kSplitTitleSize, Qt::white, QRectF(0, groupTop, kPosterWidth, titleH));
            drawText(p, QStringLiteral("الآية ") + QString::number(verse_.ayah),
                     PosterFont{QStringLiteral("Cairo"), kSplitVerseLabelSize, 800, 1.2}, shareColor(0xFFFFFFFF, 0.82),
                     QRectF(0, groupTop + titleH + kSplitHeaderGap, kPosterWidth, labelH));
            ShareChrome::diamond(c, 880.0 / 3, 230, 18, shareColor(0xFF3CB44B));
            break;
        }
        case AyahShareStyle::glass:
            p.fillRect(all, shareColor(0xFFEEF1FB));
            ShareChrome::glassBlobs(c);
            // Must come after the blobs, because the panel frosts what is already on the canvas.
            ShareChrome::glassPanel(c, QRectF(30, 110, 300, 420));
            break;
        case AyahShareStyle::aurora: {
            p.fillRect(all, shareColor(0xFF07080C));
            ShareChrome::blobs(c, {{QRectF(-50, 1250.0 / 3, 300, 700.0 / 3), shareColor(0xFF4363D8), 50, 0.85},
                                   {QRectF(500.0 / 3, 1450.0 / 3, 800.0 / 3, 200), shareColor(0xFF3CB44B), 50, 0.85},
                                   {QRectF(250.0 / 3, 1700.0 / 3, 700.0 / 3, 500.0 / 3), shareColor(0xFFF25D5A), 50, 0.85},
                                   {QRectF(200, 1150.0 / 3, 200, 500.0 / 3), shareColor(0xFF22AFFF), 50, 0.85}});
            // Stays clear down to 0.6 of the height and then darkens to 35% at the lower edge,
            // over the blobs.
            QLinearGradient shade(0, 0, 0, kPosterHeight);
            shade.setColorAt(0.45, shareColor(0xFF07080C, 0));
            shade.setColorAt(0.6, shareColor(0xFF07080C, 0));
            shade.setColorAt(1, shareColor(0xFF07080C, 0.35));
            p.fillRect(all, shade);
            break;
        }
        case AyahShareStyle::depth:
        case AyahShareStyle::depthNight: {
            p.fillRect(all, night ? shareColor(0xFF1E1E1E) : QColor(Qt::white));
            ShareChrome::watermark(c, night ? shareColor(0xFFFFFFFF, 0.08) : shareColor(0xFF2F4857, 0.06));
            ShareChrome::markLogo(c, QPointF(kDepthMarkLeft, kDepthMarkTop), kDepthMarkWidth, night);
            QColor ink = night ? QColor(Qt::white) : shareColor(kInk);
            ink.setAlphaF(0.7f);
            ShareChrome::tagline(c, kDepthTaglineTop, ink, 10);
            break;
        }
    }

    // The verse band.
    const BandSpec s = specOf(style_, credit_.has_value());
    const AyahBandLayout band = bandLayout();
    if (band.titleShown) {
        const double T = kTitleHeightFactor * s.titleSize;
        // Steps back from the verse by one gap and the title's height, the reverse of the way
        // fitBand placed the verse.
        drawSurahTitle(c, surah_, s.titleSize, s.titleColor, QRectF(s.area.left(), band.verseRect.top() - band.gap - T, s.area.width(), T));
    }
    const QList<AyahSpan> spans = spansAt(band.fontSize, band.lineHeight);
    // Measured afresh because the box may be lower than the text; centring on the box then lets
    // the excess spill evenly above and below.
    const double M = measureSpans(spans, s.area.width()).height();
    drawSpans(p, spans, s.area.width(), QPointF(s.area.left(), band.verseRect.center().y() - M / 2));
    if (!s.footer.isEmpty()) {
        // Walks down the rows by their heights, which together are the F that fitBand reserved.
        double y = band.verseRect.bottom() + band.gap;
        for (const FooterPart& part : s.footer) {
            const QRectF slot(s.area.left(), y, s.area.width(), part.height);
            switch (part.kind) {
                case FooterPart::reference:
                    drawText(p, ayahShareReference(surah_.name, verse_.ayah), PosterFont{QStringLiteral("Cairo"), part.size, 700, 1.4},
                             part.color, slot);
                    break;
                case FooterPart::credit:
                    // The row's height includes kCreditGap, so the text slot starts below it and
                    // keeps 11.2 units, one line of 8 × 1.4.
                    drawText(p, credit_.value_or(QString()), PosterFont{QStringLiteral("Cairo"), kCreditSize, 600, kCreditLineHeight},
                             part.color, slot.adjusted(0, kCreditGap, 0, 0));
                    break;
                case FooterPart::dots: ShareChrome::jewelDots(c, slot.center()); break;
                case FooterPart::space: break;
            }
            y += part.height;
        }
    }

    // Front: the word mark (the depth looks carry the logo mark and the tagline instead).
    switch (style_) {
        case AyahShareStyle::night: ShareChrome::brand(c, 170.0 / 3, true, 50); break;
        case AyahShareStyle::split: ShareChrome::brand(c, 160.0 / 3, false, 50); break;
        case AyahShareStyle::glass: ShareChrome::brand(c, 50, false, 140.0 / 3); break;
        case AyahShareStyle::aurora: ShareChrome::brand(c, 160.0 / 3, true, 50); break;
        default: break;
    }
}

}  // namespace app
