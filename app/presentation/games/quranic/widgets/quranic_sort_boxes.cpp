/*
 * Paints two tappable boxes and drives both from one Inputs value. statesOf turns the inputs into
 * a state per box, and each box then fades from its former look to the new one, repainting on
 * every tween step. lookOf maps a state to colours without touching any members, which lets
 * paintEvent mix two looks by the progress in blend_. A tap goes out through onPlace_ and changes
 * nothing here: the boxes keep their state until the next setInputs.
 */
#include "app/presentation/games/quranic/widgets/quranic_sort_boxes.h"

#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/shared/games/arcade.style.h"
#include "app/presentation/games/shared/game_paint.h"
#include "platform/views/svg_icon.h"
#include "platform/views/ticker.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace app {

namespace {

// The row
constexpr int kBoxGap = 12;
// The tints
constexpr double kInertOpacity = 0.4;
// The box's column
constexpr int kIconSize = 38;
constexpr int kQuranicSortBoxesLabelSize = 17;
constexpr double kInertLabelOpacity = 0.7;
constexpr int kColumnGap = 6;
constexpr int kPillSize = 12;
constexpr int kPillPadX = 10;
constexpr int kPillHeight = 22;
// The corner mark
constexpr int kMarkSize = 22;
constexpr int kMarkInset = 10;
// The frame
constexpr int kRadius = 20;
constexpr double kIdleBorder = 1.4;
constexpr double kIdleBorderOpacity = 0.55;
constexpr double kBorder = 2;
constexpr double kBorderOpacity = 0.75;
constexpr int kMinHeight = QuranicSortBox::kMinHeight;
// Tall enough to aim at on a wide stage, never a wall.
constexpr int kMaxHeight = 200;
constexpr qint64 kLookMs = 240;

}  // namespace

// --- QuranicSortBox ---------------------------------------------------------------------------

QuranicSortBox::QuranicSortBox(QString label, QString icon, ArcadePalette palette, QWidget* parent)
    : QAbstractButton(parent), label_(std::move(label)), icon_(std::move(icon)), palette_(palette), tween_(new platform::TweenRunner(this)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // The label is painted by hand and never set as the button's text, so a screen reader needs it
    // given here.
    setAccessibleName(label_);
    setMinimumHeight(kMinHeight);
    setMaximumHeight(kMaxHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize QuranicSortBox::sizeHint() const { return {160, 150}; }
QSize QuranicSortBox::minimumSizeHint() const { return {110, kMinHeight}; }

QString QuranicSortBox::tallyOf(int count) {
    // Zero and negative counts both read as empty.
    if (count <= 0) return QStringLiteral("فارغ");
    return QString::number(count) + QStringLiteral(" ") + (count == 1 ? QStringLiteral("جذر") : QStringLiteral("جذور"));
}

// The count takes effect at once, while a change of state is faded in. Calling this again with the
// same state neither restarts nor disturbs a running fade.
void QuranicSortBox::setInputs(int count, SortBoxState state) {
    count_ = count;
    if (state != state_) {
        // The fade runs from the full look of the previous state. Resetting blend_ to 0 makes the
        // next paint start there instead of jumping to the new colours.
        from_ = state_;
        state_ = state;
        blend_ = 0;
        tween_->run({0, 1, kLookMs, platform::Curves::easeOut}, [this](double v) {
            blend_ = v;
            update();
        });
    }
    // Taps reach the placement only while the box is open.
    setEnabled(state_ == SortBoxState::idle);
    setCursor(state_ == SortBoxState::idle ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Needed when only the count has changed, since no tween runs then to ask for a repaint.
    update();
}

QuranicSortBox::Look QuranicSortBox::lookOf(SortBoxState s) const {
    Look l;
    // A state's tint with its fill from the tint (at top) down to `deep` (at the bottom), and its glow.
    auto tinted = [&l](QColor tint, QColor deep, double top, double bottom, double glow) {
        l.tint = tint;
        l.fillTop = withAlpha(tint, top);
        l.fillBottom = withAlpha(deep, bottom);
        l.glow = withAlpha(tint, glow);
    };
    switch (s) {
    case SortBoxState::idle: tinted(palette_.accent, palette_.shade, 0.42, 0.55, 0.22); break;
    case SortBoxState::right: tinted(kArcadeGreen, kArcadeGreen.darker(170), 0.55, 0.6, 0.45); break;
    // The same green as a right choice but with a weaker fill, 0.24 against 0.55 at the top, so
    // the box reads as a pointer to the answer and not as a success.
    case SortBoxState::answer: tinted(kArcadeGreen, kArcadeGreen.darker(170), 0.24, 0.28, 0.3); break;
    case SortBoxState::wrong: tinted(kArcadeRed, kArcadeRed.darker(170), 0.5, 0.55, 0.45); break;
    case SortBoxState::inert:
        l.tint = withAlpha(Qt::white, kInertOpacity);
        // With no fill and no glow an inert box is only an outline; a glow alpha of 0 also makes
        // paintEvent skip the glow strokes.
        l.fillTop = l.fillBottom = l.glow = QColor(0, 0, 0, 0);
        break;
    }
    const bool idle = s == SortBoxState::idle;
    // The border multiplies the tint's own alpha, so a faded tint gets a fainter frame: inert has
    // 0.4 * 0.75 = 0.3.
    l.border = withAlpha(l.tint, l.tint.alphaF() * (idle ? kIdleBorderOpacity : kBorderOpacity));
    l.borderWidth = idle ? kIdleBorder : kBorder;
    l.ink = s == SortBoxState::inert ? withAlpha(Qt::white, kInertLabelOpacity) : QColor(Qt::white);
    return l;
}

void QuranicSortBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Both looks are worked out on each paint and mixed field by field. Once blend_ reaches 1 the
    // result is simply the look of state_, and from_ no longer matters.
    const Look a = lookOf(from_);
    const Look b = lookOf(state_);
    const double t = blend_;
    Look l;
    l.tint = lerpColor(a.tint, b.tint, t);
    l.fillTop = lerpColor(a.fillTop, b.fillTop, t);
    l.fillBottom = lerpColor(a.fillBottom, b.fillBottom, t);
    l.border = lerpColor(a.border, b.border, t);
    l.borderWidth = a.borderWidth + (b.borderWidth - a.borderWidth) * t;
    l.glow = lerpColor(a.glow, b.glow, t);
    l.ink = lerpColor(a.ink, b.ink, t);

    // The margins leave room for the glow. Its widest stroke reaches 3 pixels beyond the frame and
    // is shifted 2 down, so it uses 5 of the 6 pixels at the bottom.
    const QRectF r = QRectF(rect()).adjusted(4, 3, -4, -6);
    // The glow under the box.
    if (l.glow.alpha() > 0) {
        // Strokes go from wide and faint to narrow and strong: widths 6, 4 and 2 with a quarter, a
        // third and a half of the glow's alpha. Their overlap makes the light fall off outwards.
        for (int i = 3; i >= 1; --i) {
            p.setPen(QPen(withAlpha(l.glow, l.glow.alphaF() / (i + 1)), 2.0 * i));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r.translated(0, 2), kRadius, kRadius);
        }
    }
    QPainterPath path;
    path.addRoundedRect(r, kRadius, kRadius);
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, l.fillTop);
    fill.setColorAt(1, l.fillBottom);
    p.fillPath(path, fill);
    p.setPen(QPen(l.border, l.borderWidth));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);

    // The column: icon, label, count pill; centred as a block.
    const QFont labelFont = cairoFont(kQuranicSortBoxesLabelSize, QFont::Black);
    const QFont pillFont = cairoFont(kPillSize, QFont::Bold);
    const QFontMetricsF lm(labelFont), pm(pillFont);
    // The icon takes what the label, pill, gaps and 12 spare pixels leave, held between 18 and 38.
    const double iconSize = std::min<double>(kIconSize, std::max(18.0, r.height() - lm.height() - kPillHeight - 2 * kColumnGap - 12));
    // The 30 here is the smallest icon, 18, plus the same 12 spare pixels, so the two lines must
    // change together. With a label 30 high the icon appears from a frame height of 94, at size
    // 18, and is full size from 114. Below 94 the label and pill are centred alone.
    const bool showIcon = r.height() >= lm.height() + kPillHeight + 2 * kColumnGap + 30;
    const double block = (showIcon ? iconSize + kColumnGap : 0) + lm.height() + kColumnGap + kPillHeight;
    double y = r.top() + (r.height() - block) / 2;
    if (showIcon) {
        // The icon uses the tint at full alpha, so an inert box's translucent tint does not fade
        // it; the ink stands in only for a fully transparent tint.
        platform::SvgIcon::paint(p, appIconPath(icon_), l.tint.alpha() > 0 ? withAlpha(l.tint, 1) : l.ink,
                                 QRectF(r.center().x() - iconSize / 2, y, iconSize, iconSize));
        y += iconSize + kColumnGap;
    }
    p.setFont(labelFont);
    p.setPen(l.ink);
    p.drawText(QRectF(r.left() + 6, y, r.width() - 12, lm.height()), Qt::AlignCenter, label_);
    y += lm.height() + kColumnGap;
    const QString tally = tallyOf(count_);
    // The pill is as wide as its text plus padding, so it has to be measured again for the current
    // tally.
    const double pillWidth = pm.horizontalAdvance(tally) + 2 * kPillPadX;
    const QRectF pill(r.center().x() - pillWidth / 2, y, pillWidth, kPillHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Qt::black, 0.22));
    p.drawRoundedRect(pill, kPillHeight / 2.0, kPillHeight / 2.0);
    p.setFont(pillFont);
    p.setPen(withAlpha(Qt::white, count_ > 0 ? 0.95 : 0.6));
    p.drawText(pill, Qt::AlignCenter, tally);

    // The corner mark at the top end.
    QString mark;
    // The mark follows the new state alone, with no mixing: it fades in with blend_, and on a
    // change to idle or inert it is gone at the next paint.
    if (state_ == SortBoxState::right) mark = QStringLiteral("check");
    else if (state_ == SortBoxState::wrong) mark = QStringLiteral("x");
    else if (state_ == SortBoxState::answer) mark = QStringLiteral("rotate-ccw");
    if (!mark.isEmpty()) {
        // Painter coordinates are not mirrored for right-to-left layouts, so the end side has to
        // be chosen by hand.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRectF box(rtl ? r.left() + kMarkInset : r.right() - kMarkInset - kMarkSize, r.top() + kMarkInset, kMarkSize, kMarkSize);
        p.setOpacity(t);
        platform::SvgIcon::paint(p, appIconPath(mark), withAlpha(b.tint, 1), box);
        p.setOpacity(1);
    }
}

// --- QuranicSortBoxes -------------------------------------------------------------------------

QuranicSortBoxes::QuranicSortBoxes(ArcadePalette palette, std::function<void(bool)> onPlace, QWidget* parent)
    : QWidget(parent), onPlace_(std::move(onPlace)) {
    setObjectName(QStringLiteral("quranicSortBoxes"));
    auto* row = cardRow(this, {12, 12, 12, 12}, kBoxGap);
    // In reading order: the first box at the start side (the right in right-to-left layout).
    quran_ = new QuranicSortBox(QStringLiteral("ورد في القرآن"), QStringLiteral("book"), palette);
    other_ = new QuranicSortBox(QStringLiteral("لم يرد في القرآن"), QStringLiteral("ban"), palette);
    row->addWidget(quran_, 1, Qt::AlignVCenter);
    row->addWidget(other_, 1, Qt::AlignVCenter);
    // The argument is the side chosen: true for the Quran box, false for the other. Only an idle
    // box passes its click on.
    connect(quran_, &QAbstractButton::clicked, this, [this] {
        if (onPlace_ && quran_->state() == SortBoxState::idle) onPlace_(true);
    });
    connect(other_, &QAbstractButton::clicked, this, [this] {
        if (onPlace_ && other_->state() == SortBoxState::idle) onPlace_(false);
    });
}

std::pair<SortBoxState, SortBoxState> QuranicSortBoxes::statesOf(const Inputs& in) {
    // The enabled flag counts only while nothing is revealed; a reveal decides both states by
    // itself.
    if (!in.revealedPlacement) {
        const SortBoxState s = in.enabled ? SortBoxState::idle : SortBoxState::inert;
        return {s, s};
    }
    // A reveal that carries no verdict is treated as a wrong choice.
    const bool rightly = in.revealedVerdict.value_or(false);
    const SortBoxState chosen = rightly ? SortBoxState::right : SortBoxState::wrong;
    const SortBoxState other = rightly ? SortBoxState::inert : SortBoxState::answer;
    // The pair is always (Quran, outside), whichever box was chosen. Placement true with a wrong
    // verdict gives {wrong, answer}; placement false with a right one gives {inert, right}.
    return *in.revealedPlacement ? std::pair{chosen, other} : std::pair{other, chosen};
}

void QuranicSortBoxes::setInputs(const Inputs& in) {
    const auto [quran, other] = statesOf(in);
    quran_->setInputs(in.placedInQuran, quran);
    other_->setInputs(in.placedOutsideQuran, other);
}

}  // namespace app
