/*
 * Draws the pieces of the journey rail: diamond gems, the line segments that join them, the rows
 * that place a gem beside a card, the rail's add card and the remainder switch. A RailRow takes
 * over a gem and an optional card, makes an upper and a lower RailSegment, and positions them all
 * by hand without a QLayout. Gems and filled segments look up the accent through railAccentOf at
 * paint time, so they keep no colours of their own. railGemOutline supplies the shape behind the
 * gem's fill, halos and shadows alike. laidLineHeight, at the end, measures how tall a font really
 * lays out Arabic text and remembers the answer.
 */
#include "app/presentation/learning_path/widgets/journey_rail.h"

#include "app/infrastructure/services/haptics.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/learning_path/widgets/dashed_add_card.h"
#include "platform/views/controls.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <functional>
#include <cmath>

namespace app {

namespace {

// The gem.
constexpr double kGemCornerFactor = 0.31;
// Multiplies the alpha of shadows and halos on dark themes, not their size.
constexpr double kDarkShadowFactor = 1.3;
constexpr QRgb kJourneyRailTeal = 0xFF14B8A6;
constexpr QRgb kTealDeep = 0xFF0B7C6F;
constexpr double kDoneShadow = 0.35;
constexpr double kCurrentHaloNear = 5;
constexpr double kCurrentHaloNearAlpha = 0.13;
constexpr double kCurrentHaloFar = 10;
constexpr double kCurrentHaloFarAlpha = 0.05;
constexpr double kCurrentShadow = 0.4;
constexpr QRgb kTodoFillLight = 0xFFFDFDFE;
constexpr QRgb kTodoFillDark = 0xFF262B38;
constexpr double kTodoOutline = 1.8;
constexpr QRgb kTodoOutlineLight = 0xFFCDD3E0;
constexpr QRgb kTodoOutlineDark = 0xFF4A5266;
constexpr double kTodoShadow = 0.08;
constexpr QRgb kGold = 0xFFF0B429;
constexpr QRgb kGoldDeep = 0xFF9A7000;
constexpr double kGoldShadow = 0.4;
constexpr double kAddOutlineAlpha = 0.45;
constexpr double kAddOutline = 1.6;
constexpr double kShadowBlur = 8;
constexpr double kShadowDrop = 3;
// Has to stay above the farthest reach of the effects: the far halo spreads 10, and the shadow
// spreads 8 and drops 3, which makes 11. Larger values there need a larger margin here, or the
// widget clips them.
constexpr double kGemMargin = 12;  // room for the halos and shadows around the diamond
// The line.
constexpr double kIdleWidth = 3;
constexpr QRgb kIdleLight = 0xFFE2E5EC;
constexpr QRgb kIdleDark = 0xFF303748;
constexpr double kFilledWidth = 4.5;
constexpr double kFilledGlow = 6;
constexpr double kFilledGlowAlpha = 0.18;
// The add card.
constexpr double kAddCardRadius = 19;
constexpr double kAddCardFillAlpha = 0.025;
constexpr int kAddCardPadV = 14;
constexpr int kAddCardTitleSize = 15;
constexpr int kAddCardSubtitleSize = 12;
constexpr double kAddCardSubtitleAlpha = 0.6;
constexpr int kAddCardLineGap = 3;
// The remainder switch.
constexpr int kSwitchWidth = 40;
constexpr int kSwitchHeight = 22;
constexpr QRgb kSwitchOffLight = 0x30000000;
constexpr QRgb kSwitchOffDark = 0x40FFFFFF;

QColor rgb(QRgb c) { return QColor::fromRgba(c); }

// The shape grown by a distance on every side; for the gem's convex rounded square this is the
// region a round-joined stroke of twice the distance covers together with the shape.
using Outset = std::function<QPainterPath(double grow)>;

// A soft shadow: the shape filled a few times, growing and fading.
void softShadow(QPainter& p, const Outset& shape, const QColor& color, double strength, double blur, double drop) {
    if (strength <= 0) return;
    const int layers = 4;
    for (int i = layers; i >= 1; --i) {
        // The widest layer is painted first and the layers overlap, so the colour builds up
        // towards the shape. With a blur of 8 they grow by 8, 6, 4 and 2.
        const double grow = blur * i / layers;
        QColor c = color;
        // The wider the layer, the fainter it is. For a strength of 0.35 the share is 0.0875, and
        // the layers from outside in take 0.25, 0.5, 0.75 and 1 of it. The clamp keeps a strength
        // raised for dark themes within the range of an alpha.
        c.setAlphaF(float(std::clamp(strength / layers * (1.0 - double(i - 1) / layers), 0.0, 1.0)));
        p.fillPath(shape(grow).translated(0, drop), c);
    }
}

void halo(QPainter& p, const Outset& shape, const QColor& color, double spread, double alpha) {
    // One flat fill without fading or drop. It also covers the area under the gem, so it has to be
    // painted before the gem's own fill.
    p.fillPath(shape(spread), withAlpha(color, alpha));
}

}  // namespace

// --- RailGem ------------------------------------------------------------------------------

QPainterPath railGemOutline(double size, QPointF centre, double grow) {
    // Growing adds the distance to both the half side and the corner radius, which keeps the
    // outline parallel to the original. At size 34, growing by 5 takes the side from 34 to 44 and
    // the corner from 10.54 to 15.54.
    const double side = size + 2 * grow;
    const double corner = size * kGemCornerFactor + grow;
    QPainterPath square;
    square.addRoundedRect(QRectF(-side / 2, -side / 2, side, side), corner, corner);
    QTransform turn;
    // Qt applies the last added step first: the square, which is centred on the origin, is turned
    // by 45 degrees and then moved to the centre. Swapping the two calls would swing it around the
    // origin instead.
    turn.translate(centre.x(), centre.y());
    turn.rotate(45);
    return turn.map(square);
}

RailGem::RailGem(RailGemStyle style, double size, RailGemChild child, QWidget* parent)
    : QWidget(parent), style_(style), size_(size), child_(std::move(child)) {
    // Mouse events pass through to what lies beneath, so a gem never takes a tap meant for its
    // row.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
    onThemeChanged(this);
}

QSize RailGem::sizeHint() const {
    // A square turned by 45 degrees is its side times 1.414 from tip to tip. Size 34 gives
    // ceil(48.08 + 24) = 73 with the margin on both sides.
    const int side = int(std::ceil(size_ * M_SQRT2 + 2 * kGemMargin));
    return {side, side};
}

QRectF RailGem::diamondRect() const {
    // The bounds of the diamond with sharp tips, without the halo margin, in the gem's own
    // coordinates. The painted tips are rounded and end slightly inside it.
    const double d = size_ * M_SQRT2;
    return {(width() - d) / 2, (height() - d) / 2, d, d};
}

void RailGem::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    const RailAccent accent = railAccentOf(this);
    const bool dark = t.isDark();
    const double k = dark ? kDarkShadowFactor : 1.0;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();

    const Outset grown = [&](double grow) { return railGemOutline(size_, centre, grow); };
    const QPainterPath shape = grown(0);
    const QRectF box = shape.boundingRect();

    const auto gradient = [&](const QColor& a, const QColor& b) {
        QLinearGradient g(box.topLeft(), box.bottomRight());
        g.setColorAt(0, a);
        g.setColorAt(1, b);
        return QBrush(g);
    };
    QColor ink = Qt::white;
    switch (style_) {
    case RailGemStyle::done:
        softShadow(p, grown, rgb(kJourneyRailTeal), kDoneShadow * k, kShadowBlur, kShadowDrop);
        p.fillPath(shape, gradient(rgb(kJourneyRailTeal), rgb(kTealDeep)));
        break;
    case RailGemStyle::current:
        // Painted from back to front: far halo, near halo, shadow, then the gem. The two halos
        // overlap close to the gem, so their alphas add up there and the glow looks stepped.
        halo(p, grown, accent.accent, kCurrentHaloFar, kCurrentHaloFarAlpha * k);
        halo(p, grown, accent.accent, kCurrentHaloNear, kCurrentHaloNearAlpha * k);
        softShadow(p, grown, accent.accent, kCurrentShadow * k, kShadowBlur, kShadowDrop);
        p.fillPath(shape, gradient(accent.accent, accent.accentDeep));
        break;
    case RailGemStyle::todo:
        // Half the blur and drop of the other gems, 4 and 1.5, so that a stage still to do lies
        // flatter on the page.
        softShadow(p, grown, Qt::black, kTodoShadow * k, kShadowBlur / 2, kShadowDrop / 2);
        p.fillPath(shape, rgb(dark ? kTodoFillDark : kTodoFillLight));
        p.setPen(QPen(rgb(dark ? kTodoOutlineDark : kTodoOutlineLight), kTodoOutline));
        p.drawPath(shape);
        ink = dark ? rgb(kTodoOutlineLight) : t.colorScheme.onSurfaceVariant;
        break;
    case RailGemStyle::gold:
        softShadow(p, grown, rgb(kGold), kGoldShadow * k, kShadowBlur, kShadowDrop);
        p.fillPath(shape, gradient(rgb(kGold), rgb(kGoldDeep)));
        break;
    case RailGemStyle::add:
        p.fillPath(shape, dark ? accent.paperDark : accent.paperLight);
        p.setPen(QPen(withAlpha(accent.accent, kAddOutlineAlpha), kAddOutline));
        p.drawPath(shape);
        ink = accent.accentInk;
        break;
    }

    // The child stands upright in the middle.
    const double s = size_ * 0.5;
    // Scales with the gem but never gets thinner than 1.6: size 34 gives 3.06, and sizes below
    // about 17.8 use the minimum.
    QPen pen(ink, std::max(1.6, size_ * 0.09));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    switch (child_.kind) {
    case RailGemChild::Kind::none: break;
    case RailGemChild::Kind::text:
        p.setPen(ink);
        // Size 34 asks for 14.28; below a gem size of about 21.4 the text stays at 9 to remain
        // readable.
        p.setFont(bodyFont(t, std::max(9.0, size_ * 0.42), 800));
        drawPageText(p, QRectF(centre.x() - size_ / 2, centre.y() - size_ / 2, size_, size_), Qt::TextDontClip | Qt::AlignCenter, child_.text, layoutDirection());
        break;
    case RailGemChild::Kind::check: {
        p.setPen(pen);
        QPainterPath check;
        check.moveTo(centre + QPointF(-s * 0.45, 0.02 * s));
        check.lineTo(centre + QPointF(-s * 0.12, s * 0.33));
        check.lineTo(centre + QPointF(s * 0.48, -s * 0.32));
        p.drawPath(check);
        break;
    }
    case RailGemChild::Kind::plus:
        p.setPen(pen);
        p.drawLine(centre + QPointF(-s * 0.42, 0), centre + QPointF(s * 0.42, 0));
        p.drawLine(centre + QPointF(0, -s * 0.42), centre + QPointF(0, s * 0.42));
        break;
    case RailGemChild::Kind::star: {
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            // Ten corners alternate between an outer and an inner radius. The first points
            // straight up, at -90 degrees, and each next one is 36 degrees further on.
            const double r = (i % 2 == 0) ? s * 0.55 : s * 0.23;
            const double a = -M_PI / 2 + i * M_PI / 5;
            star << centre + QPointF(r * std::cos(a), r * std::sin(a));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPolygon(star);
        break;
    }
    }
}

// --- RailSegment --------------------------------------------------------------------------

RailSegment::RailSegment(RailLink link, QWidget* parent) : QWidget(parent), link_(link) {
    // The line is decoration, so clicks on it go to the row behind.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    onThemeChanged(this);
}

double RailSegment::barWidth(RailLink link) {
    switch (link) {
    case RailLink::none: return 0;
    case RailLink::idle: return kIdleWidth;
    case RailLink::filled: return kFilledWidth;
    }
    // Reached only by a value outside the enum; a width of 0 draws nothing.
    return 0;
}

void RailSegment::paintEvent(QPaintEvent*) {
    if (link_ == RailLink::none) return;
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = barWidth(link_);
    const QRectF bar((width() - w) / 2, 0, w, height());
    QPainterPath shape;
    shape.addRoundedRect(bar, w / 2, w / 2);
    // A line not yet travelled is a flat bar; the glow and the gradient below are for the filled
    // one only.
    if (link_ == RailLink::idle) {
        p.fillPath(shape, rgb(t.isDark() ? kIdleDark : kIdleLight));
        return;
    }
    const RailAccent accent = railAccentOf(this);
    QPainterPath glow;
    // Widens the bar by 3 on each side, from 4.5 to 10.5, and keeps its height, so the glow does
    // not reach into the neighbouring segment.
    glow.addRoundedRect(bar.adjusted(-kFilledGlow / 2, 0, kFilledGlow / 2, 0), (w + kFilledGlow) / 2, (w + kFilledGlow) / 2);
    p.fillPath(glow, withAlpha(rgb(kJourneyRailTeal), kFilledGlowAlpha));
    // The gradient runs over the whole row, so that the two halves of a row meet without a seam.
    const QWidget* row = parentWidget();
    const double rowHeight = row ? row->height() : height();
    // The row's top and bottom expressed in this segment's coordinates. In a row 100 high the
    // upper half, at y 0, uses 0 to 100 and the lower half, at y 50, uses -50 to 50, so the lower
    // one starts at the colour where the upper one stops.
    QLinearGradient g(QPointF(0, -y()), QPointF(0, rowHeight - y()));
    g.setColorAt(0, rgb(kJourneyRailTeal));
    g.setColorAt(1, accent.accent);
    p.fillPath(shape, g);
}

// --- RailRow ------------------------------------------------------------------------------

RailRow::RailRow(RailGem* gem, QWidget* card, RailLink above, RailLink below, int gapBelow, QWidget* parent)
    : QWidget(parent), gem_(gem), card_(card), gap_(gapBelow) {
    // The segments are created first and the gem is raised last, so the gem covers the place where
    // the two halves meet. The gem must not be null, while the card may be; both become children
    // of the row and are deleted with it.
    upper_ = new RailSegment(above, this);
    lower_ = new RailSegment(below, this);
    gem_->setParent(this);
    if (card_) card_->setParent(this);
    gem_->raise();
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a parent layout would not ask heightForWidth, and a card with wrapping
    // text would get the wrong height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int RailRow::cardHeightFor(int cardWidth) const {
    if (!card_) return 0;
    const int hinted = card_->hasHeightForWidth() ? card_->heightForWidth(cardWidth) : card_->sizeHint().height();
    // The hint is raised to the card's minimum size hint and then held within its explicit limits.
    // A card with a fixed height of 90 has both limits at 90, so it gets 90 whatever it hints.
    return std::clamp(std::max(hinted, card_->minimumSizeHint().height()), card_->minimumHeight(), card_->maximumHeight());
}

int RailRow::heightForWidth(int width) const {
    const int cardWidth = std::max(0, width - kStartInset - kColumnWidth - kCardGap);
    // Counts the diamond alone, without its halo margin: 49 for size 34, not 73. A card 80 high
    // with a gap of 12 then gives a row of 92, and a row without a card gives 49 + 12 = 61.
    const int gemHeight = int(std::ceil(gem_->gemSize() * M_SQRT2));
    return std::max(gemHeight, cardHeightFor(cardWidth)) + gap_;
}

QSize RailRow::sizeHint() const {
    const int w = std::max(320, width());
    return {w, heightForWidth(w)};
}

QSize RailRow::minimumSizeHint() const {
    // Leaves 40 for the card beyond the rail's column; the height is then worked out for that
    // narrow width.
    const int w = kStartInset + kColumnWidth + kCardGap + 40;
    return {w, heightForWidth(w)};
}

void RailRow::place() {
    const bool rtl = isRightToLeft();
    const int columnX = rtl ? width() - kStartInset - kColumnWidth : kStartInset;
    // The lower segment takes what is left, so an odd height leaves no hole: 91 splits into 45 and
    // 46.
    const int half = height() / 2;
    upper_->setGeometry(columnX, 0, kColumnWidth, half);
    lower_->setGeometry(columnX, half, kColumnWidth, height() - half);
    const QSize g = gem_->size();
    // Centred on the line and on the whole row, gap included. The horizontal offset is negative
    // when the gem's widget, with its margins, is wider than the column, and it then overhangs
    // evenly.
    gem_->move(columnX + (kColumnWidth - g.width()) / 2, half - g.height() / 2);
    if (card_) {
        const int cardWidth = std::max(0, width() - kStartInset - kColumnWidth - kCardGap);
        const int cardX = rtl ? 0 : kStartInset + kColumnWidth + kCardGap;
        // The gap is taken from the card only. The segments run the full height, so the lines of
        // rows stacked without spacing join up across the gaps.
        card_->setGeometry(cardX, 0, cardWidth, std::max(0, height() - gap_));
    }
}

void RailRow::resizeEvent(QResizeEvent*) { place(); }

bool RailRow::event(QEvent* e) {
    // Changing direction does not resize the row, so resizeEvent would not run and the rail would
    // stay on the old side.
    if (e->type() == QEvent::LayoutDirectionChange) place();
    // The row has no QLayout, so Qt posts this event to it when a child's size hint changes.
    // Passing it on makes the layout around the row ask for its height again.
    if (e->type() == QEvent::LayoutRequest) updateGeometry();
    return QWidget::event(e);
}

// --- RailAddCard --------------------------------------------------------------------------

RailAddCard::RailAddCard(QString title, QString subtitle, std::function<void()> onTap, QWidget* parent)
    : ActionTapWidget(std::move(onTap), parent), title_(std::move(title)), subtitle_(std::move(subtitle)) {
    // Tests the base class's member, because the parameter has already been moved from. Without an
    // action the card neither looks clickable nor takes the keyboard focus.
    if (!onTap_) {
        unsetCursor();
        setFocusPolicy(Qt::NoFocus);
    }
    setAccessibleName(title_);
    onThemeChanged(this);
}

QSize RailAddCard::sizeHint() const {
    const ThemeData& t = AppTheme::of(this);
    // Rounded up so that fractional font heights are not cut: 20.4 + 3 + 16.2 becomes 40, and with
    // the padding the card is 68 high.
    const int h = int(std::ceil(QFontMetricsF(bodyFont(t, kAddCardTitleSize, 700)).height() + kAddCardLineGap +
                                QFontMetricsF(bodyFont(t, kAddCardSubtitleSize, 400)).height()));
    return {320, h + 2 * kAddCardPadV};
}

void RailAddCard::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    const RailAccent accent = railAccentOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(box, kAddCardRadius, kAddCardRadius);
    // Keyboard focus shows as a stronger tint, 0.1 instead of 0.025.
    p.fillPath(shape, withAlpha(accent.accent, hasFocus() ? kAddCardFillAlpha * 4 : kAddCardFillAlpha));
    p.save();
    // The dash painter draws from the origin, so the painter is moved to the box's corner for that
    // call.
    p.translate(box.topLeft());
    DashedRRectPainter(accent.accentSoft, kAddCardRadius).paint(p, box.size());
    p.restore();
    const QFont title = bodyFont(t, kAddCardTitleSize, 700);
    const QFont subtitle = bodyFont(t, kAddCardSubtitleSize, 400);
    const double th = QFontMetricsF(title).height(), sh = QFontMetricsF(subtitle).height();
    // Both lines are counted here and in sizeHint, so an empty subtitle still keeps its room.
    const double top = (height() - th - kAddCardLineGap - sh) / 2;
    p.setFont(title);
    p.setPen(t.colorScheme.primary);
    drawPageText(p, QRectF(10, top, width() - 20, th), Qt::TextDontClip | Qt::AlignCenter, title_, layoutDirection());
    p.setFont(subtitle);
    p.setPen(withAlpha(t.colorScheme.onSurface, kAddCardSubtitleAlpha));
    drawPageText(p, QRectF(10, top + th + kAddCardLineGap, width() - 20, sh), Qt::TextDontClip | Qt::AlignCenter, subtitle_, layoutDirection());
}

// --- RailRemainderSwitch ------------------------------------------------------------------

RailRemainderSwitch::RailRemainderSwitch(bool value, std::function<void(bool)> onChanged, QString label, QWidget* parent)
    : QWidget(parent), toggle_(new platform::ToggleSwitch(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(toggle_);
    toggle_->setFixedSize(kSwitchWidth, kSwitchHeight);
    // Set before the signal is connected, so the starting value does not reach onChanged.
    toggle_->setChecked(value);
    // Without a callback the switch only displays its value and cannot be toggled.
    toggle_->setEnabled(bool(onChanged));
    if (!label.isEmpty()) toggle_->setAccessibleName(label);
    const auto colour = [this] {
        platform::ToggleSwitch::Colors c;
        c.activeTrack = rgb(kGold);
        c.inactiveTrack = rgb(AppTheme::of(this).isDark() ? kSwitchOffDark : kSwitchOffLight);
        c.thumb = Qt::white;
        toggle_->setColors(c);
    };
    // Run once now for the first colours and registered below for later theme changes. The off
    // track depends on the theme; the gold and the white thumb do not.
    colour();
    onThemeChanged(this, colour);
    if (onChanged)
        connect(toggle_, &QAbstractButton::toggled, this, [this, onChanged](bool on) {
            // setValue raises this flag, so only changes that do not come from it give the haptic
            // click and reach the callback.
            if (silent_) return;
            Haptics::selectionClick();
            onChanged(on);
        });
}

bool RailRemainderSwitch::value() const { return toggle_->isChecked(); }

void RailRemainderSwitch::setValue(bool value) {
    // QAbstractButton emits toggled from within setChecked, so raising the flag around that one
    // call is enough. It lets a caller bring the switch in line with its own state without being
    // called back.
    silent_ = true;
    toggle_->setChecked(value);
    silent_ = false;
}

QSize RailRemainderSwitch::sizeHint() const { return {kSwitchWidth, kSwitchHeight}; }

double laidLineHeight(const QFont& font) {
    // Shared by all callers and kept for the life of the program, with one entry for each distinct
    // font key. It spares paint code from laying out the sample on every repaint.
    static QHash<QString, double> known;
    const QString key = font.key();
    if (const auto it = known.constFind(key); it != known.constEnd()) return *it;
    // The sample mixes Latin letters with Arabic ones that carry marks above and below, so the
    // line also takes in the metrics of a fallback face when the font itself lacks Arabic.
    QTextLayout layout(QStringLiteral("Ag أإيـٍ"), font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    // The line was given no width, so ending the layout is what sets the whole sample on it. Its
    // metrics are read only after this.
    layout.endLayout();
    // Never less than the font's own height, which is also the result if no line could be made.
    const double h = std::max(QFontMetricsF(font).height(), line.isValid() ? line.ascent() + line.descent() : 0.0);
    known.insert(key, h);
    return h;
}

}  // namespace app
