/*
 * Paints the four onboarding scenes: a verse card with a tapped word, words circling a root, a row
 * of counts and a grid of gates. The functions keep no state; each derives its picture from a
 * progress or phase value between 0 and 1 that the caller animates, cutting it into windows with
 * interval and easing them. The caller may already have set an opacity and a scale on the painter,
 * so inner fades multiply the current opacity. Counts missing from the facts are left out of the
 * text.
 */
#include "app/presentation/onboarding/widgets/onboarding_scenes.painter.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/presentation/onboarding/widgets/onboarding_stage.painter.h"
#include "app/infrastructure/utils/asset_path.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/onboarding/widgets/onboarding_motion.h"
#include "platform/views/svg_icon.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cmath>

namespace app {

namespace {

using OnboardingCurves::interval;
using OnboardingCurves::onboarding;

// The mushaf card.
constexpr double kCardWidth = 236;
constexpr double kCardPadH = 14, kCardPadTop = 12, kCardPadBottom = 10;
constexpr double kCardRadius = 16;
constexpr double kSmallLabel = 10.5;
constexpr double kVerseSize = 21, kVerseLineHeight = 2.1;
constexpr double kWordPad = 3, kWordRadius = 6, kWordFill = 0.18;
constexpr double kTapRing = 24, kTapRingWidth = 3;
constexpr double kChipPadH = 12, kChipPadV = 3, kChipFill = 0.12, kChipBorder = 0.35, kChipRise = 6;
constexpr double kChipRootSize = 16, kChipGap = 8;
const char kSurahLabel[] = "الفاتحة · 2";
const char kTouchHint[] = "المس كلمة";
const char kVerse[] = "ٱلْحَمْدُ لِلَّهِ رَبِّ ";
const char kWord[] = "ٱلْعَٰلَمِينَ";
const char kRoot[] = "ع ل م";
const char kRootLabel[] = "الجذر";

// The orbit.
constexpr double kRingDiameter = 144, kRingDash = 4, kRingOpacity = 0.45;
constexpr double kOrbitRadius = 84, kPillW = 46, kPillH = 22;
constexpr double kOrbitRootSize = 30;
const char* const kOrbitWords[] = {"عِلْم", "عَالِم", "عَلِيم", "تَعْلِيم"};
const char kFormsLabel[] = " صيغة";

// The statistics, in the row's order.
const char* const kStatLabels[] = {"موضعًا", "آية", "صيغة"};
constexpr double kStatGap = 7, kStatNumberSize = 14.5, kStatLabelSize = 11.5;

// The gates.
struct Gate {
    const char* label;
    // The tile's gradient runs from main to deep; the card's shadow is tinted with deep, its
    // border and the tile's shadow with main.
    QRgb main, deep;
    const char* icon;
};
// Read as 2 * row + column, so the first two entries form the upper row, from right to left, and
// the grid needs exactly four.
const Gate kGatewayGates[] = {
    {"تقدّمي", 0xFFE0A100, 0xFF8F6700, "assets/icons/medal.svg"},
    {"التعلّم", 0xFFE8721C, 0xFF93400F, "assets/icons/school.svg"},
    {"التحديات", 0xFFA06AE8, 0xFF2C43A8, "assets/icons/target-arrow.svg"},
    {"أدوات المسلم", 0xFF3CB44B, 0xFF1F7A2C, "assets/icons/mosque.svg"},
};
constexpr double kGateW = 118, kGateH = 86, kGateGap = 12, kGateRadius = 20;
constexpr double kTile = 36, kTileRadius = 11, kIconSize = 21, kTileGap = 8;
// These belong together: the last gate starts at 200 + 100 = 300 and runs 600, ending exactly at
// 900. A longer delay or run without a longer total would leave it unfinished.
constexpr int kGateTotalMs = 900, kGateRunMs = 600, kGateRowDelayMs = 200, kGateColumnDelayMs = 100;
constexpr QRgb kGateText = 0xFF1A1A1A;

// A soft drop shadow: a few widening rounded rectangles, fainter outwards.
void shadow(QPainter& p, const QRectF& r, double radius, QColor colour, double dy, double blur, double spread) {
    // A negative spread pulls the base inside the shape, so the shadow shows mostly on the side it
    // is shifted to.
    const QRectF base = r.adjusted(-spread, -spread, spread, spread).translated(0, dy);
    constexpr int kSteps = 6;
    p.save();
    p.setPen(Qt::NoPen);
    for (int i = kSteps; i >= 1; --i) {
        // With a blur of 34 the layers grow by 17 down to about 2.8. The core lies under all six
        // and the rim under one, which makes the soft edge.
        const double grow = blur / 2 * i / kSteps;
        p.setBrush(fadedBy(colour, 1.0 / (kSteps + 1)));
        p.drawRoundedRect(base.adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
    }
    p.restore();
}

// Eased progress inside a window of p: 0 before from, 1 after to, and the ease of 0.5 at 0.24 in
// the window 0.20 to 0.28.
double rampE(double p, double from, double to) { return onboarding.transform(interval(p, from, to)); }

}  // namespace

int CountUp::shownAt(int value, double c) {
    // The count stays at 0 for the delay's share of the run, then slows towards its end; at c of 1
    // it is exactly the value.
    const double k = platform::Curves::easeOutQuart.transform(interval(c, double(kDelayMs) / kDurationMs, 1.0));
    return int(std::lround(value * k));
}

QString CountUp::format(int value) {
    // Widened before abs, since the lowest int has no positive counterpart in 32 bits.
    const QString digits = QString::number(std::abs(qint64(value)));
    QString out;
    for (int i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever a multiple of three digits remains: 12345 gets it before the 3,
        // giving 12,345. The first test keeps 854 from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += QLatin1Char(',');
        out += digits[i];
    }
    return value < 0 ? QLatin1Char('-') + out : out;
}

void paintMushafScene(QPainter& p, QPointF centre, const ThemeData& theme, const QColor& accent, double beat,
                      const OnboardingFacts& facts) {
    const ColorScheme& cs = theme.colorScheme;
    const QFont label = onboardingFont(theme.textTheme.labelSmall, kSmallLabel, 700);
    QFont verse(QStringLiteral("Hafs"));
    verse.setPixelSize(int(kVerseSize));
    const QFont chipRoot = onboardingFont(theme.textTheme.titleSmall, kChipRootSize, 800);
    const double labelH = QFontMetricsF(label).height();
    const double verseH = kVerseSize * kVerseLineHeight;
    const double chipH = QFontMetricsF(chipRoot).height() + 2 * kChipPadV;
    // The chip's height counts even while the chip is invisible, so the card keeps its size
    // through the beat.
    const double cardH = kCardPadTop + labelH + 2 + verseH + 6 + chipH + kCardPadBottom;
    const QRectF card(centre - QPointF(kCardWidth / 2, cardH / 2), QSizeF(kCardWidth, cardH));

    shadow(p, card, kCardRadius, QColor(0, 0, 0, 115), 18, 34, -14);
    p.setPen(Qt::NoPen);
    p.setBrush(theme.appColors.background);
    p.drawRoundedRect(card, kCardRadius, kCardRadius);

    const QRectF inner = card.adjusted(kCardPadH, kCardPadTop, -kCardPadH, -kCardPadBottom);
    p.setFont(label);
    p.setPen(cs.onSurfaceVariant);
    const QRectF top(inner.left(), inner.top(), inner.width(), labelH);
    QFontMetricsF lm(label);
    // The two labels share one line from opposite ends; eliding each to half the width keeps them
    // from meeting.
    drawPageText(p, top, Qt::AlignRight | Qt::AlignVCenter, lm.elidedText(QString::fromUtf8(kSurahLabel), Qt::ElideRight, top.width() / 2), Qt::RightToLeft);
    p.drawText(top, Qt::AlignLeft | Qt::AlignVCenter, lm.elidedText(QString::fromUtf8(kTouchHint), Qt::ElideRight, top.width() / 2));

    // The verse, right to left: the lead words, then the word in its box at the line's left end.
    const QRectF line(inner.left(), top.bottom() + 2, inner.width(), verseH);
    QFontMetricsF vm(verse);
    const QString lead = QString::fromUtf8(kVerse);
    const QString word = QString::fromUtf8(kWord);
    const double leadW = vm.horizontalAdvance(lead);
    const double wordW = vm.horizontalAdvance(word) + 2 * kWordPad;
    // With a centre of 200, a lead of 120 and a word box of 60, the line's right edge is 290: the
    // lead covers 170 to 290 and the box 110 to 170.
    const double startX = line.center().x() + (leadW + wordW) / 2;  // the right edge of the whole line
    const double baseline = line.center().y() + (vm.ascent() - vm.descent()) / 2;
    const QRectF wordBox(startX - leadW - wordW, baseline - vm.ascent(), wordW, vm.ascent() + vm.descent());
    // The product of a rise and a reversed fall gives a plateau: 0 before 0.20, the full 0.18
    // between 0.28 and 0.82, and 0 again from 0.92.
    const double lit = kWordFill * rampE(beat, 0.20, 0.28) * (1 - rampE(beat, 0.82, 0.92));
    if (lit > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(fadedBy(accent, lit));
        p.drawRoundedRect(wordBox, kWordRadius, kWordRadius);
    }
    p.setFont(verse);
    p.setPen(cs.onSurface);
    p.drawText(QPointF(startX - leadW, baseline), lead);
    p.drawText(QPointF(wordBox.left() + kWordPad, baseline), word);

    const double b = rampE(beat, 0.16, 0.22);
    const double c = rampE(beat, 0.22, 0.34);
    const double ring = b * 0.9 * (1 - c);
    if (ring > 0) {
        // The ring grows from 0.3 to 0.8 while b brings it in, then to 2.2 while c fades it out.
        // At beat 0.22 it has scale 0.8, opacity 0.9 and radius 8.1.
        const double scale = (0.3 + (0.8 - 0.3) * b) + (2.2 - (0.3 + (0.8 - 0.3) * b)) * c;
        const double r = kTapRing / 2 * scale - kTapRingWidth / 2;
        p.setPen(QPen(fadedBy(accent, ring), kTapRingWidth * scale));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(wordBox.center(), r, r);
    }

    const double q = rampE(beat, 0.30, 0.38) * (1 - rampE(beat, 0.86, 0.94));
    if (q > 0) {
        const QFont count = onboardingFont(theme.textTheme.labelSmall, kSmallLabel, 700);
        QFont root = chipRoot;
        // Spacing must be set before the width is measured, or the chip would come out too narrow
        // for the spaced letters.
        root.setLetterSpacing(QFont::AbsoluteSpacing, 2.2);
        const double rootW = QFontMetricsF(root).horizontalAdvance(QString::fromUtf8(kRoot));
        // "الجذر · 854 موضعًا" with the root's own count, "الجذر" alone without one.
        const QString countText = facts.occurrences ? QString::fromUtf8(kRootLabel) + QStringLiteral(" · ") +
                                                          QString::number(*facts.occurrences) + QStringLiteral(" ") +
                                                          QString::fromUtf8(kStatLabels[0])
                                                    : QString::fromUtf8(kRootLabel);
        const double countW = QFontMetricsF(count).horizontalAdvance(countText);
        // Limited to the card's inner width; when the cap applies, the count text is elided
        // further down and the root stays whole.
        const double chipW = std::min(inner.width(), rootW + kChipGap + countW + 2 * kChipPadH);
        // The chip floats up into place: at q of 0.5 it is still 3 below its resting line.
        const QRectF chip(inner.center().x() - chipW / 2, line.bottom() + 6 + (1 - q) * kChipRise, chipW, chipH);
        p.save();
        // Multiplied, not replaced, so the chip also follows the reveal of the whole scene: 0.5 of
        // a scene at 0.5 paints at 0.25.
        p.setOpacity(p.opacity() * q);
        p.setPen(QPen(fadedBy(accent, kChipBorder), 1));
        p.setBrush(fadedBy(accent, kChipFill));
        p.drawRoundedRect(chip, chipH / 2, chipH / 2);
        const QRectF content = chip.adjusted(kChipPadH, kChipPadV, -kChipPadH, -kChipPadV);
        p.setFont(root);
        p.setPen(accent);
        p.drawText(content, Qt::AlignRight | Qt::AlignVCenter, QString::fromUtf8(kRoot));
        p.setFont(count);
        p.setPen(cs.onSurfaceVariant);
        // Cuts the root and the gap off the right end, so the count text sits to the left of the
        // root.
        const QRectF rest = content.adjusted(0, 0, -(rootW + kChipGap), 0);
        drawPageText(p, rest, Qt::AlignRight | Qt::AlignVCenter,
                     QFontMetricsF(count).elidedText(countText, Qt::ElideRight, rest.width()), Qt::RightToLeft);
        p.restore();
    }
}

void paintOrbitScene(QPainter& p, QPointF c, const ThemeData& theme, const QColor& accent, double r,
                     const OnboardingFacts& facts) {
    QPen ring(fadedBy(Qt::white, kRingOpacity), 1);
    ring.setDashPattern({kRingDash, kRingDash});
    p.setPen(ring);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, kRingDiameter / 2, kRingDiameter / 2);

    QFont root = onboardingFont(theme.textTheme.titleLarge, kOrbitRootSize, 900);
    root.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    const QFont forms = onboardingFont(theme.textTheme.labelSmall, kSmallLabel, 700);
    const double rootH = kOrbitRootSize * 1.1;
    const double formsH = QFontMetricsF(forms).height();
    // The block is centred with the forms line counted in, whether or not that count is known, so
    // the root does not move when it arrives.
    const double top = c.y() - (rootH + 4 + formsH) / 2;
    p.setFont(root);
    p.setPen(Qt::white);
    p.drawText(QRectF(c.x() - 100, top, 200, rootH), Qt::AlignCenter, QString::fromUtf8(kRoot));
    p.setFont(forms);
    p.setPen(fadedBy(Qt::white, 0.85));
    if (facts.forms)
        drawPageText(p, QRectF(c.x() - 100, top + rootH + 4, 200, formsH), Qt::AlignCenter,
                     QString::number(*facts.forms) + QString::fromUtf8(kFormsLabel), Qt::RightToLeft);

    const QFont word = onboardingFont(theme.textTheme.labelSmall, 11, 900);
    for (int i = 0; i < 4; ++i) {
        // The first word starts at the top and the rest follow at quarter turns. With y pointing
        // down a growing r turns them clockwise: at 0.25 the first is at the right. A full turn
        // matches r of 0, so the loop has no seam, and since only the positions turn, the words
        // stay upright.
        const double theta = qDegreesToRadians(90.0 * i - 90.0 + r * 360.0);
        const QPointF at = c + kOrbitRadius * QPointF(std::cos(theta), std::sin(theta));
        const QRectF pill(at - QPointF(kPillW / 2, kPillH / 2), QSizeF(kPillW, kPillH));
        shadow(p, pill, kPillH / 2, QColor(0, 0, 0, 0x4D), 6, 12, -4);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(pill, kPillH / 2, kPillH / 2);
        p.setFont(word);
        p.setPen(accent);
        p.drawText(pill, Qt::AlignCenter, QString::fromUtf8(kOrbitWords[i]));
    }
}

void paintRootStats(QPainter& p, QPointF topCentre, const ThemeData& theme, const QColor& accent, double c,
                    const OnboardingFacts& facts) {
    const QFont number = onboardingFont(theme.textTheme.labelMedium, kStatNumberSize, 900);
    const QFont label = onboardingFont(theme.textTheme.labelSmall, kStatLabelSize, 700);
    QFontMetricsF nm(number), lm(label);
    struct Item {
        QString number, label;
        double numberW, labelW;
    };
    QList<Item> items;
    double total = 0;
    // The order must match kStatLabels, which is read with the same index.
    const std::optional<int> values[] = {facts.occurrences, facts.verses, facts.forms};
    for (int i = 0; i < 3; ++i) {
        if (!values[i]) continue;  // a count the data does not hold is not stated
        const int value = *values[i];
        const QString name = QString::fromUtf8(kStatLabels[i]);
        // The widest the number gets, so that the row does not shift while it counts.
        Item it{CountUp::format(CountUp::shownAt(value, c)), name, nm.horizontalAdvance(CountUp::format(value)),
                lm.horizontalAdvance(name)};
        // Must equal what the drawing loop below takes off x for an item, 7 + number + 3 + label +
        // 7, or the row would no longer be centred.
        total += it.numberW + 3 + it.labelW + 2 * kStatGap;
        items << it;
    }
    const double baseline = topCentre.y() + nm.ascent() + 4;
    double x = topCentre.x() + total / 2;  // right to left: the first item at the right
    for (const Item& it : items) {
        x -= kStatGap;
        p.setFont(number);
        p.setPen(accent);
        // The box starts one ascent above the baseline, which puts the number on the same baseline
        // as the smaller label.
        p.drawText(QRectF(x - it.numberW, baseline - nm.ascent(), it.numberW, nm.height()), Qt::AlignCenter, it.number);
        x -= it.numberW + 3;
        p.setFont(label);
        p.setPen(theme.colorScheme.onSurfaceVariant);
        p.drawText(QPointF(x - it.labelW, baseline), it.label);
        x -= it.labelW + kStatGap;
    }
}

void paintGatewayScene(QPainter& p, QPointF centre, const ThemeData& theme, double g) {
    const QFont label = onboardingFont(theme.textTheme.labelSmall, kStatLabelSize, 900);
    // The grid is 248 by 184; in a row the first gate spans 6 to 124 right of the centre and the
    // second 6 to 124 left of it.
    const double gridW = 2 * kGateW + kGateGap;
    const double gridH = 2 * kGateH + kGateGap;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            const Gate& gate = kGatewayGates[2 * i + j];
            const double d = kGateRowDelayMs * i + kGateColumnDelayMs * j;
            // Each gate has its own window of g: the first runs from 0 to about 0.67, the last
            // from about 0.33 to 1.
            const double x = onboarding.transform(interval(g, d / kGateTotalMs, (d + kGateRunMs) / kGateTotalMs));
            if (x <= 0) continue;
            // The first gate of a row at the start side: the right in right-to-left layout.
            const QRectF cardRect(centre.x() + gridW / 2 - (j + 1) * kGateW - j * kGateGap,
                                  centre.y() - gridH / 2 + i * (kGateH + kGateGap), kGateW, kGateH);
            const QColor main = QColor::fromRgba(gate.main);
            const QColor deep = QColor::fromRgba(gate.deep);
            p.save();
            p.setOpacity(p.opacity() * x);
            const QPointF cc = cardRect.center();
            const double s = 0.9 + 0.1 * x;
            // Scales the card about its own centre while it rises: at x of 0.5 it is 5 below its
            // place at scale 0.95. Everything up to the restore is drawn in final coordinates and
            // moves along.
            p.translate(cc + QPointF(0, (1 - x) * 10));
            p.scale(s, s);
            p.translate(-cc);
            shadow(p, cardRect, kGateRadius, fadedBy(deep, 0.26), 12, 24, -8);
            p.setPen(QPen(fadedBy(main, 0.24), 1));
            p.setBrush(Qt::white);
            p.drawRoundedRect(cardRect, kGateRadius, kGateRadius);
            const double labelH = QFontMetricsF(label).height();
            // The tile, the gap and the label are centred in the card as one column, so the tile
            // sits above the card's middle.
            const double colH = kTile + kTileGap + labelH;
            const QRectF tile(cc.x() - kTile / 2, cc.y() - colH / 2, kTile, kTile);
            shadow(p, tile, kTileRadius, fadedBy(main, 0.45), 5, 10, -2);
            QLinearGradient grad(tile.topLeft(), tile.bottomRight());
            grad.setColorAt(0, main);
            grad.setColorAt(1, deep);
            p.setPen(Qt::NoPen);
            p.setBrush(grad);
            p.drawRoundedRect(tile, kTileRadius, kTileRadius);
            // Rendered for the device's pixel ratio and then drawn into a 21 by 21 logical square,
            // which keeps the icon sharp on dense screens. The source rectangle is in the pixmap's
            // own pixels.
            const QPixmap icon = platform::SvgIcon::pixmap(assetPath(QString::fromLatin1(gate.icon)), Qt::white,
                                                           QSize(int(kIconSize), int(kIconSize)), p.device()->devicePixelRatioF());
            p.drawPixmap(QRectF(tile.center() - QPointF(kIconSize / 2, kIconSize / 2), QSizeF(kIconSize, kIconSize)), icon,
                         QRectF(icon.rect()));
            p.setFont(label);
            p.setPen(QColor::fromRgba(kGateText));
            p.drawText(QRectF(cardRect.left(), tile.bottom() + kTileGap, cardRect.width(), labelH), Qt::AlignCenter,
                       QString::fromUtf8(gate.label));
            p.restore();
        }
    }
}

}  // namespace app
