/*
 * Draws the hand and animates its cards. setInputs() matches the new cards to the existing views
 * by id, gives each view its place in the selection and lays the views out; a view then runs its
 * own lift. lift_, between 0 and 1, drives the raise, the growth and the strength of the glow in
 * paintEvent(), while colours and badge follow order_ at once. A click only reports the card's id
 * through the callback; the card looks picked when the next setInputs() says so.
 */
#include "app/presentation/games/cards/widgets/card_hand.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/games/shared/game_paint.h"
#include "platform/views/curves.h"
#include "platform/views/ticker.h"

#include <QPainter>

#include <cmath>

namespace app {

namespace {

// A card
constexpr double kBodyRadius = 16;
constexpr double kFaceRadius = 14;
constexpr double kEdge = 5;
const QColor kPickedEdge = QColor::fromRgba(0xFFC9702A);
const QColor kRestEdge = QColor::fromRgba(0xFF16142B);
const QColor kPickedTop = QColor::fromRgba(0xFFFFB067);
const QColor kPickedBottom = QColor::fromRgba(0xFFC9702A);
const QColor kRestTop = QColor::fromRgba(0xFF34305C);
const QColor kRestBottom = QColor::fromRgba(0xFF262343);
constexpr double kPickedBorder = 0.35;
constexpr double kRestBorder = 0.12;
constexpr int kLetterSize = 38;
constexpr double kTintGlow = 0.55;
constexpr double kTintBlur = 22;
constexpr double kAccentGlow = 0.5;
constexpr double kAccentBlur = 16;
// The pick badge
constexpr double kBadge = 20;
constexpr double kBadgeTop = 5;
constexpr double kBadgeFromEnd = 6;
const QColor kBadgeFill = QColor::fromRgba(0xFFFFD166);
const QColor kBadgeText = QColor::fromRgba(0xFF1B1533);
constexpr int kBadgeTextSize = 12;
// The motion
constexpr double kPickedScale = 1.05;
constexpr double kLiftShare = 0.08;

QColor halfToBlack(QColor c) { return QColor::fromRgbF(c.redF() / 2, c.greenF() / 2, c.blueF() / 2, c.alphaF()); }

// Room around a card for its lift, growth and glow.
constexpr int kRoom = 14;

}  // namespace

LetterCardView::LetterCardView(LetterCard card, ArcadePalette palette, QWidget* parent)
    : QAbstractButton(parent), card_(std::move(card)), palette_(palette) {
    setText(card_.letter);
    setAccessibleName(card_.letter);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // The widget is larger than the card it draws, 100 by 124 around 72 by 96, since painting is
    // clipped to the widget.
    setFixedSize(kWidth + 2 * kRoom, kHeight + 2 * kRoom);
    motion_ = new platform::Ticker(this);
    // ms is read as the time since the lift began: 80 ms gives t = 0.5, and a late tick is held at
    // 1 so the lift ends on its target.
    connect(motion_, &platform::Ticker::tick, this, [this](qint64 ms) {
        const double t = std::min(1.0, double(ms) / kLiftMs);
        lift_ = liftFrom_ + (liftTo_ - liftFrom_) * platform::Curves::easeOut.transform(t);
        if (t >= 1) motion_->stop();
        update();
    });
}

// An order below 0 means not picked. Only a change between picked and not picked moves the card;
// going from second to first pick just repaints the badge.
void LetterCardView::setState(int order, bool interactive, std::optional<QColor> tint) {
    const bool picked = order >= 0, wasPicked = order_ >= 0;
    order_ = order;
    interactive_ = interactive;
    tint_ = tint;
    if (picked != wasPicked) {
        // Starts from the present lift, so a card unpicked halfway up sinks from there without a
        // jump.
        liftFrom_ = lift_;
        liftTo_ = picked ? 1 : 0;
        if (AppTheme::instance().reduceMotion.peek()) {
            lift_ = liftTo_;
        } else {
            motion_->stop();
            motion_->start();
        }
    }
    update();
}

void LetterCardView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool picked = order_ >= 0;
    const double scale = 1 + (kPickedScale - 1) * lift_;
    const double w = kWidth * scale, h = kHeight * scale;
    // At full lift the card is 100.8 high and its centre 7.68 above the middle, at 54.32, so its
    // top edge lies at 3.92, still inside the widget.
    const QPointF centre(width() / 2.0, height() / 2.0 - kLiftShare * kHeight * lift_);
    const QRectF body(centre.x() - w / 2, centre.y() - h / 2, w, h);
    if (picked) {
        if (tint_) drawRingGlow(p, body, kBodyRadius, withAlpha(*tint_, kTintGlow * lift_), kTintBlur);
        else drawRingGlow(p, body, kBodyRadius, withAlpha(kPickedTop, kAccentGlow * lift_), kAccentBlur);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(picked ? halfToBlack(kPickedEdge) : kRestEdge);
    p.drawRoundedRect(body, kBodyRadius, kBodyRadius);
    // The face stops 5 short of the body, whose darker colour then shows as the card's lower edge.
    const QRectF face = body.adjusted(0, 0, 0, -kEdge);
    QLinearGradient g(face.topLeft(), face.bottomLeft());
    g.setColorAt(0, picked ? kPickedTop : kRestTop);
    g.setColorAt(1, picked ? kPickedBottom : kRestBottom);
    p.setBrush(g);
    p.setPen(QPen(withAlpha(Qt::white, picked ? kPickedBorder : kRestBorder), 1));
    p.drawRoundedRect(face.adjusted(0.5, 0.5, -0.5, -0.5), kFaceRadius, kFaceRadius);
    p.setFont(cairoFont(kLetterSize, QFont::Black));
    if (picked && tint_) {
        p.setPen(withAlpha(*tint_, kTintGlow));
        // Four copies shifted by 1.5 pixels leave a coloured rim once the white letter covers
        // their middle.
        for (const QPointF d : {QPointF(1.5, 0), QPointF(-1.5, 0), QPointF(0, 1.5), QPointF(0, -1.5)})
            p.drawText(face.translated(d), Qt::AlignCenter, card_.letter);
    }
    p.setPen(Qt::white);
    p.drawText(face, Qt::AlignCenter, card_.letter);
    if (picked) {
        // The badge in the face's top corner at the end side (the left).
        const QRectF badge(face.left() + kBadgeFromEnd, face.top() + kBadgeTop, kBadge, kBadge);
        p.setPen(Qt::NoPen);
        p.setBrush(kBadgeFill);
        p.drawEllipse(badge);
        p.setPen(kBadgeText);
        p.setFont(cairoFont(kBadgeTextSize, QFont::Black));
        // order_ counts from 0, so the first pick shows 1; the clamp holds the number to 1 to 3.
        p.drawText(badge, Qt::AlignCenter, gameNumber(std::clamp(order_, 0, 2) + 1));
    }
}

CardHand::CardHand(ArcadePalette palette, std::function<void(int)> onToggle, QWidget* parent)
    : QWidget(parent), palette_(palette), onToggle_(std::move(onToggle)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// Searches views_, which setInputs() replaces only after its loop, so within that loop this finds
// the previous hand's views. Null means the card is new.
LetterCardView* CardHand::cardById(int id) const {
    for (LetterCardView* v : views_)
        if (v->card().id == id) return v;
    return nullptr;
}

void CardHand::setInputs(const CardHandInputs& inputs) {
    inputs_ = inputs;
    // Views are kept by card id, so a card that stays in the hand keeps its motion.
    QList<LetterCardView*> next;
    for (const LetterCard& card : inputs_.cards) {
        LetterCardView* view = cardById(card.id);
        if (!view) {
            view = new LetterCardView(card, palette_, this);
            const int id = card.id;
            connect(view, &QAbstractButton::clicked, this, [this, id] {
                // Reads the inputs as they are at the moment of the click, so the connection made
                // once here also serves later states.
                if (inputs_.interactive && onToggle_) onToggle_(id);
            });
            // A child added to a parent already on screen stays hidden until shown.
            view->show();
        }
        next << view;
    }
    // deleteLater() waits for the event loop, so a card whose own click led to this change is not
    // destroyed inside its click handler.
    for (LetterCardView* old : views_)
        if (!next.contains(old)) old->deleteLater();
    views_ = next;
    // indexOf() gives -1 for a card not in the selection, which setState() takes as not picked.
    for (LetterCardView* view : views_)
        view->setState(int(inputs_.selection.indexOf(view->card().id)), inputs_.interactive, inputs_.tint);
    // A new set of cards needs a new layout even when the widget keeps its size and no
    // resizeEvent() comes.
    arrange();
    updateGeometry();
}

// n cards need only n - 1 gaps, hence the extra kGap before dividing: width 346 gives 328 / 82 = 4
// in a line. Nine cards then take 3 lines and 3 * 96 + 2 * 10 + 28 = 336. An empty hand keeps the
// height of one line, 124.
int CardHand::heightForWidth(int width) const {
    const int cell = LetterCardView::kWidth + 2 * kRoom;
    const int perRow = std::max(1, (width - 2 * kRoom + kGap) / (LetterCardView::kWidth + kGap));
    const int rows = std::max(1, int((views_.size() + perRow - 1) / perRow));
    Q_UNUSED(cell);
    return rows * LetterCardView::kHeight + (rows - 1) * kGap + 2 * kRoom;
}

QSize CardHand::sizeHint() const { return {4 * (LetterCardView::kWidth + kGap) + 2 * kRoom, heightForWidth(4 * (LetterCardView::kWidth + kGap))}; }

void CardHand::resizeEvent(QResizeEvent*) { arrange(); }

void CardHand::arrange() {
    const int w = LetterCardView::kWidth, h = LetterCardView::kHeight;
    // Must divide as heightForWidth() does, or the lines would not fit the height asked for.
    const int perRow = std::max(1, (width() - 2 * kRoom + kGap) / (w + kGap));
    const int count = int(views_.size());
    const int rows = std::max(1, (count + perRow - 1) / perRow);
    const int total = rows * h + (rows - 1) * kGap;
    const int top = std::max(kRoom, (height() - total) / 2);
    for (int i = 0; i < count; ++i) {
        const int row = i / perRow, place = i % perRow;
        // Each line is centred on its own count, so a last line of one card stands in the middle.
        const int inRow = std::min(perRow, count - row * perRow);
        const int rowWidth = inRow * w + (inRow - 1) * kGap;
        // Hand order runs from the right.
        const int right = (width() + rowWidth) / 2 - place * (w + kGap);
        // right is the card's edge; taking off kRoom as well gives the view's corner. At width 346
        // the first of four cards ends at 332 and its view starts at 246.
        views_.at(i)->move(right - w - kRoom, top + row * (h + kGap) - kRoom);
    }
}

}  // namespace app
