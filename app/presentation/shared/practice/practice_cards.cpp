/*
 * Paints the two practice cards by hand, working out positions from the widget's rect and
 * mirroring them by layoutDirection() instead of using child widgets. practiceModes() is the
 * shared source: a PracticeModeCard shows the one spec it was given, while PracticeEntryCard reads
 * the list by index for its deck colours and tile icons, so the order and length of the list
 * matter to it. On the entry card a press sets a target for press_, the runner moves it there with
 * a repaint at each step, and paintEvent() turns press_ into a small shrink and drop.
 */
#include "app/presentation/shared/practice/practice_cards.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/page_text.h"
#include "platform/views/curves.h"
#include "platform/views/svg_icon.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace app {

namespace {

// The mode card.
constexpr int kCardRadius = 20;
constexpr int kCardMinHeight = 150;
constexpr double kBorderAlpha = 0.55;
constexpr double kWatermarkAlpha = 0.06;
constexpr int kWatermarkSize = 120;
constexpr int kIconChip = 54;
constexpr int kIconSize = 26;
constexpr int kPadding = 18;
constexpr double kDescriptionAlpha = 0.72;
// The entry card.
constexpr int kTopHeight = 136;
constexpr int kEntryRadius = 18;
constexpr double kBackTurn = 2.3;
constexpr int kBackDrop = 11;
constexpr double kMiddleTurn = -1.4;
constexpr int kMiddleDrop = 6;
constexpr double kPressedScale = 0.982;
constexpr int kPressedDrop = 2;
constexpr int kWatermarkText = 72;
constexpr double kEntryWatermarkAlpha = 0.05;
constexpr int kModeTile = 22;
constexpr int kModeGap = 6;
const QColor kLink{0xA9, 0x9F, 0xE8};

// Spreads the colours evenly from one point to the other: three land at 0, 0.5 and 1. A single
// colour is put at 0, since the division by size - 1 would otherwise be by zero.
QLinearGradient gradientOf(const QList<QColor>& colors, QPointF from, QPointF to) {
    QLinearGradient g(from, to);
    for (int i = 0; i < colors.size(); ++i) g.setColorAt(colors.size() == 1 ? 0 : double(i) / (colors.size() - 1), colors[i]);
    return g;
}

QFont uiFont(int size, int weight) {
    QFont f = AppTheme::of(nullptr).font();
    f.setPixelSize(size);
    f.setWeight(fontWeight(weight));
    return f;
}

}  // namespace

// The list is built at the first call and lives as long as the program, so the returned reference
// stays valid. PracticeEntryCard takes gradients 0 to 2 and icons 0 to 3 by position: reordering
// changes its deck, and fewer than four entries would put its loop out of range.
const QList<PracticeModeSpec>& practiceModes() {
    static const QList<PracticeModeSpec> modes{
        {{QColor(0xFF1E1851), QColor(0xFF2D2480), QColor(0xFF3D30A8)}, QColor(0xFF5B4FCF), QStringLiteral("circle-help"),
         QStringLiteral("اختبار"), QStringLiteral("اختبار الجذور"), QStringLiteral("أسئلة اختيار من متعدد تقيس استيعابك للجذور"),
         QStringLiteral("ابدأ الآن")},
        {{QColor(0xFF10403B), QColor(0xFF126E63), QColor(0xFF16A085)}, QColor(0xFF1ABC9C),
         QStringLiteral("gallery-horizontal-end"), QStringLiteral("مراجعة"), QStringLiteral("مراجعة الجذور"),
         QStringLiteral("بطاقات تفاعلية لمراجعة جذورك المتعلّمة"), QStringLiteral("ابدأ الآن")},
        {{QColor(0xFF2C0E52), QColor(0xFF5C1B9E), QColor(0xFF8E2BD9)}, QColor(0xFFB166F2), QStringLiteral("layers"),
         QStringLiteral("بطاقات"), QStringLiteral("بطاقات المذاكرة"), QStringLiteral("اكشف التصريفات والآية والمعنى تدريجياً واختبر نفسك"),
         QStringLiteral("ابدأ الآن")},
        {{QColor(0xFF0B2C4A), QColor(0xFF0F5A8C), QColor(0xFF1E8FD5)}, QColor(0xFF4FC0F2), QStringLiteral("brain"),
         QStringLiteral("التفكر"), QStringLiteral("بطاقات التفكر"), QStringLiteral("بطاقات التفكر قيد التجهيز — ترقّبها قريباً"),
         QStringLiteral("قريباً")},
    };
    return modes;
}

// --- PracticeModeCard -------------------------------------------------------------------------

PracticeModeCard::PracticeModeCard(PracticeModeSpec spec, std::function<void()> onTap, QWidget* parent)
    : ActionTapWidget(std::move(onTap), parent), spec_(std::move(spec)) {
    setAccessibleName(spec_.title);
    setAttribute(Qt::WA_Hover);
    QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

// Adds up the vertical steps paintEvent() takes (padding, pill, title, description, action line,
// padding), so a change to a gap there belongs here too. The fixed parts come to 104 px, and the
// fonts give the rest.
int PracticeModeCard::heightForWidth(int w) const {
    // At 420 px the text column is 420 - 36 - 54 - 14 = 316; the floor of 80 keeps the division
    // below from meeting zero or a negative width on a very narrow card.
    const int textWidth = std::max(80, w - 2 * kPadding - kIconChip - 14);
    const QFontMetrics title(uiFont(19, 800)), body(uiFont(13, 400));
    // An estimate from the unwrapped width: 300 px over 316 gives 0 + 1 = 1 line, 500 px gives 1 +
    // 1 = 2, and a longer text is still held to the two lines that are painted.
    const int descLines = std::min(2, std::max(1, body.horizontalAdvance(spec_.description) / textWidth + 1));
    const int h = kPadding + 22 + 8 + title.height() + 6 + descLines * body.lineSpacing() + 12 + 20 + kPadding;
    return std::max(kCardMinHeight, h);
}

QSize PracticeModeCard::sizeHint() const { return {420, heightForWidth(420)}; }
QSize PracticeModeCard::minimumSizeHint() const { return {240, kCardMinHeight}; }

void PracticeModeCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room inside the widget for the shadow, which reaches 2.5 px past the sides
    // and 5 px below the card.
    const QRectF r = QRectF(rect()).adjusted(3, 2, -3, -6);
    // A soft shadow in the accent.
    for (int i = 5; i > 0; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(spec_.accent, 0.035));
        p.drawRoundedRect(r.adjusted(-i / 2.0, i, i / 2.0, i), kCardRadius, kCardRadius);
    }
    QPainterPath path;
    path.addRoundedRect(r, kCardRadius, kCardRadius);
    p.fillPath(path, gradientOf(spec_.gradient, r.topRight(), r.bottomLeft()));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The saved state limits the clip to the watermark and the hover wash; the border drawn after
    // restore() is centred on the card's edge, and its outer half would be cut off otherwise.
    p.save();
    p.setClipPath(path);
    // The faint, oversized icon bleeding out of the bottom start corner.
    const QRectF mark(rtl ? r.right() - kWatermarkSize + 24 : r.left() - 24, r.bottom() - kWatermarkSize + 28, kWatermarkSize,
                      kWatermarkSize);
    platform::SvgIcon::paint(p, appIconPath(spec_.icon), withAlpha(Qt::white, kWatermarkAlpha), mark);
    if (underMouse()) p.fillPath(path, withAlpha(Qt::white, 0.05));
    p.restore();
    p.setPen(QPen(withAlpha(spec_.accent, kBorderAlpha), hasFocus() ? 2 : 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, kCardRadius, kCardRadius);
    if (hasFocus()) {
        p.setPen(QPen(Qt::white, 2));
        p.drawRoundedRect(r.adjusted(3, 3, -3, -3), kCardRadius - 3, kCardRadius - 3);
    }

    // The icon badge at the start, the texts beside it.
    const double chipX = rtl ? r.right() - kPadding - kIconChip : r.left() + kPadding;
    const QRectF chip(chipX, r.top() + kPadding, kIconChip, kIconChip);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Qt::white, 0.14));
    p.drawEllipse(chip);
    platform::SvgIcon::paint(p, appIconPath(spec_.icon), Qt::white, chip.adjusted(14, 14, -14, -14));
    const double textLeft = rtl ? r.left() + kPadding : chip.right() + 14;
    const double textRight = rtl ? chip.left() - 14 : r.right() - kPadding;
    const double tw = textRight - textLeft;
    const Qt::Alignment side = rtl ? Qt::AlignRight : Qt::AlignLeft;
    double y = r.top() + kPadding;
    // The badge pill.
    QFont bf = uiFont(11, 700);
    bf.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    p.setFont(bf);
    const double bw = QFontMetricsF(bf).horizontalAdvance(spec_.badge) + 18;
    const QRectF pill(rtl ? textRight - bw : textLeft, y, bw, 22);
    p.setBrush(withAlpha(Qt::white, 0.16));
    p.drawRoundedRect(pill, 11, 11);
    p.setPen(Qt::white);
    drawPageText(p, pill, Qt::AlignCenter, spec_.badge, layoutDirection());
    y += 22 + 8;
    const QFont tf = uiFont(19, 800);
    p.setFont(tf);
    const QFontMetricsF tm(tf);
    drawPageText(p, QRectF(textLeft, y, tw, tm.height()), side | Qt::AlignVCenter, tm.elidedText(spec_.title, Qt::ElideRight, tw), layoutDirection());
    y += tm.height() + 6;
    const QFont df = uiFont(13, 400);
    p.setFont(df);
    p.setPen(withAlpha(Qt::white, kDescriptionAlpha));
    const QFontMetricsF dm(df);
    // At most two lines, the second cut with an ellipsis.
    QString rest = spec_.description;
    for (int line = 0; line < 2 && !rest.isEmpty(); ++line) {
        QString shown = rest;
        if (dm.horizontalAdvance(rest) > tw) {
            if (line == 1) shown = dm.elidedText(rest, Qt::ElideRight, tw);
            else {
                // Steps back one space at a time until the words before it fit. For a text that
                // overflows by its last two words, the cut goes from the end to the space before
                // the last word, then to the one before that.
                int cut = rest.size();
                while (cut > 0 && dm.horizontalAdvance(rest.left(cut)) > tw) cut = rest.lastIndexOf(QLatin1Char(' '), cut - 1);
                // No space leaves a head that fits, as with one very long word, so the whole text
                // goes on this line and none is left for the second.
                if (cut <= 0) cut = rest.size();
                shown = rest.left(cut);
            }
        }
        drawPageText(p, QRectF(textLeft, y, tw, dm.lineSpacing()), side | Qt::AlignVCenter, shown, layoutDirection());
        // Drops the part just drawn and the space the cut stopped at. After an elided second line
        // the length no longer matches the text, but the loop ends there.
        rest = rest.mid(shown.size()).trimmed();
        y += dm.lineSpacing();
    }
    // y has moved by the lines really drawn, so a one-line description brings the action up
    // instead of leaving a gap.
    y += 12;
    const QFont af = uiFont(13, 700);
    p.setFont(af);
    p.setPen(Qt::white);
    const double aw = QFontMetricsF(af).horizontalAdvance(spec_.action);
    const QRectF actionRect(rtl ? textRight - aw : textLeft, y, aw + 2, 20);
    drawPageText(p, actionRect, side | Qt::AlignVCenter, spec_.action, layoutDirection());
    // The forward arrow after the label: to its left in a right-to-left layout.
    const QRectF arrow(rtl ? actionRect.left() - 22 : actionRect.right() + 6, y + 2, 16, 16);
    platform::SvgIcon::paint(p, appIconPath(rtl ? QStringLiteral("arrow-left") : QStringLiteral("arrow-right")), Qt::white, arrow);
}

// --- PracticeEntryCard ------------------------------------------------------------------------

PracticeEntryCard::PracticeEntryCard(std::function<void()> onTap, QWidget* parent) : ActionTapWidget(std::move(onTap), parent) {
    // The 136 px front card leaves 22 px for the deck below it: at a width of 360 the back card,
    // dropped 11 px and turned 2.3 degrees, reaches down to about 154 of the 158.
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("تدرّب على الجذور"));
    setAccessibleDescription(QStringLiteral("زر"));
}

// Only a change starts a tween, and it starts from the present press_, so a release at 0.4 runs
// from 0.4 back to 0 with no jump.
void PracticeEntryCard::setPressed(bool on) {
    if (on == pressed_) return;
    pressed_ = on;
    runner_.run(platform::Tween{press_, on ? 1.0 : 0.0, kPressMs, platform::Curves::easeOut}, [this](double v) {
        press_ = v;
        update();
    });
}

void PracticeEntryCard::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) setPressed(true);
}

void PracticeEntryCard::mouseReleaseEvent(QMouseEvent* e) {
    // Read before setPressed(false) clears it. The tap needs both a press that began on the card
    // and a release inside it, so dragging off and letting go cancels it.
    const bool was = pressed_;
    setPressed(false);
    if (was && rect().contains(e->position().toPoint())) tapped();
}

void PracticeEntryCard::focusInEvent(QFocusEvent* e) {
    ActionTapWidget::focusInEvent(e);
    // The highlight is for any focus but a click's (a window coming back keeps it too).
    focused_ = e->reason() != Qt::MouseFocusReason;
}

void PracticeEntryCard::focusOutEvent(QFocusEvent* e) {
    focused_ = false;
    ActionTapWidget::focusOutEvent(e);
}

void PracticeEntryCard::paintEvent(QPaintEvent*) {
    const QList<PracticeModeSpec>& modes = practiceModes();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF top(0, 0, width(), kTopHeight);
    // With the origin moved to the dropped centre, the turn is about the card's own middle, which
    // is why its rectangle runs from minus half to plus half.
    auto backCard = [&](const QList<QColor>& colors, double turn, int drop) {
        p.save();
        p.translate(top.center() + QPointF(0, drop));
        p.rotate(turn);
        const QRectF r(-top.width() / 2, -top.height() / 2, top.width(), top.height());
        QPainterPath path;
        path.addRoundedRect(r, kEntryRadius, kEntryRadius);
        p.fillPath(path, gradientOf(colors, r.topLeft(), r.bottomRight()));
        p.restore();
    };
    backCard(modes[2].gradient, kBackTurn, kBackDrop);
    backCard(modes[1].gradient, kMiddleTurn, kMiddleDrop);

    p.save();
    // press_ from 0 to 1 takes the scale from 1 to 0.982, so 0.5 gives 0.991.
    const double s = 1 - (1 - kPressedScale) * press_;
    // Moving to the centre, scaling and moving back shrinks the card around its middle and not
    // towards the top left corner. The two cards behind are already painted and stay still.
    p.translate(top.center() + QPointF(0, kPressedDrop * press_));
    p.scale(s, s);
    p.translate(-top.center());
    QPainterPath path;
    path.addRoundedRect(top, kEntryRadius, kEntryRadius);
    p.fillPath(path, gradientOf(modes[0].gradient, top.topLeft(), top.bottomRight()));
    p.setClipPath(path);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The watermark near the end edge.
    QFont wf = uiFont(kWatermarkText, 900);
    wf.setLetterSpacing(QFont::AbsoluteSpacing, -4);
    p.setFont(wf);
    p.setPen(withAlpha(Qt::white, kEntryWatermarkAlpha));
    const QRectF markRect(rtl ? top.left() + 8 : top.right() - 260, top.top(), 252, top.height());
    drawPageText(p, markRect, (rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, QStringLiteral("ج ذ ر"), layoutDirection());

    // The text block at the start, the modes column at the end.
    const double pad = 16;
    const double modesWidth = 86;
    const double textLeft = rtl ? top.left() + pad + modesWidth : top.left() + pad;
    const double textRight = rtl ? top.right() - pad : top.right() - pad - modesWidth;
    const double tw = textRight - textLeft;
    const Qt::Alignment side = rtl ? Qt::AlignRight : Qt::AlignLeft;
    // The rows have fixed heights: they start at 16, 46, 76 and 104, and the last ends at 122,
    // inside the 136 px card. A taller row has only 14 px to spare.
    double y = 16;
    const QFont pf = uiFont(11, 700);
    p.setFont(pf);
    // The count is written out in the text, so a change in the number of modes has to be made
    // here, in the labels list and in the loop over it.
    const QString pillText = QStringLiteral("٤ أنماط تدريب");
    const double pw = QFontMetricsF(pf).horizontalAdvance(pillText) + 16;
    const QRectF pill(rtl ? textRight - pw : textLeft, y, pw, 20);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Qt::white, 0.14));
    p.drawRoundedRect(pill, 10, 10);
    p.setPen(Qt::white);
    drawPageText(p, pill, Qt::AlignCenter, pillText, layoutDirection());
    y += 20 + 10;
    const QFont tf = uiFont(18, 800);
    p.setFont(tf);
    drawPageText(p, QRectF(textLeft, y, tw, 26), side | Qt::AlignVCenter, QStringLiteral("تدرّب على الجذور"), layoutDirection());
    y += 26 + 4;
    const QFont lf = uiFont(11, 400);
    p.setFont(lf);
    p.setPen(withAlpha(Qt::white, 0.62));
    drawPageText(p, QRectF(textLeft, y, tw, 18), side | Qt::AlignVCenter,
                 QFontMetricsF(lf).elidedText(QStringLiteral("اختبر معلوماتك، راجع ما تعلمته، وذاكر بالبطاقات"), Qt::ElideRight, tw), layoutDirection());
    y += 18 + 10;
    const QFont sf = uiFont(12, 700);
    p.setFont(sf);
    p.setPen(kLink);
    const QString start = QStringLiteral("ابدأ الآن");
    const double sw = QFontMetricsF(sf).horizontalAdvance(start);
    const QRectF startRect(rtl ? textRight - sw : textLeft, y, sw + 2, 18);
    drawPageText(p, startRect, side | Qt::AlignVCenter, start, layoutDirection());
    platform::SvgIcon::paint(p, appIconPath(rtl ? QStringLiteral("chevron-left") : QStringLiteral("chevron-right")), kLink,
                             QRectF(rtl ? startRect.left() - 16 : startRect.right() + 2, y + 2, 14, 14));

    // The modes column.
    static const QList<std::pair<QString, QColor>> labels{{QStringLiteral("اختبار"), QColor(0xFF5B4FCF)},
                                                          {QStringLiteral("مراجعة"), QColor(0xFF1ABC9C)},
                                                          {QStringLiteral("بطاقات"), QColor(0xFFB166F2)},
                                                          {QStringLiteral("تفكر"), QColor(0xFF4FC0F2)}};
    const double colX = rtl ? top.left() + pad : top.right() - pad - modesWidth;
    // Centres the column: four tiles and three gaps take 88 + 18 = 106 px, so the first tile
    // starts at (136 - 106) / 2 = 15.
    double my = (top.height() - (4 * kModeTile + 3 * kModeGap)) / 2;
    const QFont mf = uiFont(11, 700);
    p.setFont(mf);
    // labels[i] and modes[i] are paired by position alone, so the two lists have to keep the same
    // order.
    for (int i = 0; i < 4; ++i) {
        const QRectF tile(rtl ? colX + modesWidth - kModeTile : colX, my, kModeTile, kModeTile);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(labels[i].second, 0.28));
        p.drawRoundedRect(tile, 6, 6);
        platform::SvgIcon::paint(p, appIconPath(modes[i].icon), labels[i].second.lighter(140), tile.adjusted(4, 4, -4, -4));
        p.setPen(labels[i].second.lighter(130));
        const QRectF label(rtl ? colX : tile.right() + 6, my, modesWidth - kModeTile - 6, kModeTile);
        drawPageText(p, label, side | Qt::AlignVCenter, labels[i].first, layoutDirection());
        my += kModeTile + kModeGap;
    }
    p.setClipping(false);
    if (focused_) {
        p.setPen(QPen(kLink, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(top.adjusted(1, 1, -1, -1), kEntryRadius - 1, kEntryRadius - 1);
    }
    p.restore();
}

}  // namespace app
