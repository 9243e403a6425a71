/*
 * Draws the slots, the letter tiles and the clear control, and reports presses through two
 * callbacks without judging a word itself. State comes in through setInputs(), which hands it to
 * retargetLooks(); that sets targets for the faders, and paintEvent() draws whatever values they
 * have reached. Positions aren't stored: slotRect(), tileRect() and clearRect() work them out from
 * the widget's size, and painting and hit testing share them, so the two agree after a resize.
 * Tile and slot indices run from right to left.
 */
#include "app/presentation/games/anagram/widgets/anagram_board.h"

#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/games/shared/game_paint.h"
#include "platform/views/ticker.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace app {

namespace {

// Layout
constexpr double kUnboundedHeight = 360;
constexpr double kTileGap = 12;
// The parts of the column that don't grow with the tile, added by hand: caption 22 + 10, slot gap
// 16, row gap 14 and clear control 48 make 110. Change one and this must follow, or the column is
// no longer centred.
constexpr double kFixedHeight = 110;
// One tile plus its slot, 1 + kSlotShare; the two must change together.
constexpr double kHeightPerTile = 1.78;
constexpr double kMinTile = 48;
constexpr double kMaxTile = 112;
constexpr double kCaptionHeight = 22;
constexpr double kCaptionGap = 10;
constexpr double kSlotGap = 16;
constexpr double kTileRowGap = 14;
constexpr double kClearHeight = 48;
// Caption
const QColor kFaint = QColor::fromRgba(0x66FFFFFF);
// Result tints
const QColor kAccepted = QColor::fromRgba(0xFF4ADE80);
const QColor kRejected = QColor::fromRgba(0xFFF87171);
// Slots
constexpr double kSlotShare = 0.78;
constexpr double kSlotSpacing = 10;
constexpr double kSlotFill = 0.18;
constexpr double kSlotBorder = 0.80;
constexpr double kSlotBorderWidth = 1.6;
constexpr double kSlotLetterShare = 0.5;
// Tiles
constexpr double kSelectedTop = 0.30;
constexpr double kSelectedBottom = 0.12;
constexpr double kSelectedBorder = 0.70;
constexpr double kBadgeSize = 24;
constexpr double kBadgeOutside = 6;
constexpr double kPlainBorder = 0.18;
constexpr double kTileLetterShare = 0.46;
constexpr double kPressedScale = 0.94;
// Clear control
constexpr double kClearWidth = 120;
constexpr double kDisabledOpacity = 0.4;
// Dimming while guessing
constexpr double kDimmedOpacity = 0.28;
constexpr qint64 kDimMs = 220;

}  // namespace

AnagramBoard::AnagramBoard(ArcadePalette palette, std::function<void(int)> onTileTap, std::function<void()> onClear, QWidget* parent)
    : QWidget(parent), palette_(palette), onTileTap_(std::move(onTileTap)), onClear_(std::move(onClear)) {
    fade_ = new platform::TweenRunner(this);
    looks_ = new LookFader(this);
    setMinimumSize(160, 200);
}

void AnagramBoard::setInputs(Inputs inputs) {
    // Equal inputs change nothing, so a refresh for some other value doesn't restart the fades.
    if (inputs == inputs_) return;
    // This and sameDeal compare with the old inputs_, so both have to be worked out before the
    // move below.
    const bool dimChanged = inputs.dimmed != inputs_.dimmed;
    // The same deal blends into its new look; a new one stands at once.
    const bool sameDeal = inputs.letters == inputs_.letters && tiles_.size() == inputs.letters.size();
    inputs_ = std::move(inputs);
    if (!sameDeal) {
        // retargetLooks() indexes both lists by letter without a range test, so their length must
        // match the letters before it runs.
        tiles_ = QList<TileLook>(inputs_.letters.size());
        slots_ = QList<SlotLook>(inputs_.letters.size());
    }
    retargetLooks(sameDeal);
    if (!inputs_.interactive) setPressed(-1);
    setAttribute(Qt::WA_TransparentForMouseEvents, inputs_.dimmed);
    setCursor(inputs_.interactive ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (dimChanged) {
        // The fade starts from the opacity on screen, so turning back halfway, at 0.6 say, goes on
        // from 0.6 without a jump.
        const double from = opacity_;
        fade_->run({from, inputs_.dimmed ? kDimmedOpacity : 1.0, kDimMs, platform::Curves::easeOut}, [this](double v) {
            opacity_ = v;
            update();
        });
    }
    update();
}

// Links both rows through order. With three letters and order {2, 0}, tile 2 gets place 0 and tile
// 0 place 1, while slot 0 shows letter 2, slot 1 shows letter 0 and slot 2 empties.
void AnagramBoard::retargetLooks(bool animated) {
    const int n = int(inputs_.letters.size());
    for (int i = 0; i < n; ++i) {
        TileLook& tile = tiles_[i];
        const int place = int(inputs_.order.indexOf(i));
        // A tile taken back keeps its last place, so the badge still has its number while it fades
        // out.
        if (place >= 0) tile.place = place;
        looks_->retarget(tile.chosen, place >= 0 ? 1.0 : 0.0, kLookMs, animated);
        looks_->retarget(tile.tint, inputs_.result ? resultTint() : palette_.accent, kLookMs, animated);
        SlotLook& slot = slots_[i];
        const bool filled = i < inputs_.order.size();
        // An emptied slot likewise keeps its letter for the fade. An index outside the letters
        // leaves the letter blank.
        if (filled) {
            const int from = inputs_.order.at(i);
            slot.letter = from >= 0 && from < n ? inputs_.letters.at(from) : QString();
        }
        looks_->retarget(slot.fill, filled ? 1.0 : 0.0, kLookMs, animated);
        looks_->retarget(slot.tint, resultTint(), kLookMs, animated);
    }
    looks_->retarget(caption_, caption(), kLookMs, animated);
}

void AnagramBoard::setPressed(int index) {
    if (index == pressed_) return;
    // pressed_ can be left from a deal with more tiles, so it is checked against the present list;
    // -1 means none.
    if (pressed_ >= 0 && pressed_ < tiles_.size()) looks_->retarget(tiles_[pressed_].scale, 1.0, kPressMs);
    pressed_ = index;
    if (pressed_ >= 0 && pressed_ < tiles_.size()) looks_->retarget(tiles_[pressed_].scale, kPressedScale, kPressMs);
    update();
}

double AnagramBoard::tileChosen(int index) const { return index >= 0 && index < tiles_.size() ? tiles_.at(index).chosen.at() : 0.0; }
double AnagramBoard::tileScale(int index) const { return index >= 0 && index < tiles_.size() ? tiles_.at(index).scale.at() : 1.0; }
double AnagramBoard::slotFill(int index) const { return index >= 0 && index < slots_.size() ? slots_.at(index).fill.at() : 0.0; }
QColor AnagramBoard::slotTint(int index) const { return index >= 0 && index < slots_.size() ? slots_.at(index).tint.at() : resultTint(); }
QColor AnagramBoard::tileTint(int index) const { return index >= 0 && index < tiles_.size() ? tiles_.at(index).tint.at() : palette_.accent; }

double AnagramBoard::tileSizeFor(int n, double width, double height) {
    if (n <= 0) return kMinTile;
    const double h = std::isfinite(height) ? height : kUnboundedHeight;
    // The tighter side decides. Three tiles in 360 × 300 get (360 - 24) / 3 = 112 by width and 190
    // / 1.78, about 106.7, by height, so 106.7 is used.
    const double byWidth = (width - (n - 1) * kTileGap) / n;
    const double byHeight = (h - kFixedHeight) / kHeightPerTile;
    return std::clamp(std::min(byWidth, byHeight), kMinTile, kMaxTile);
}

double AnagramBoard::tileSize() const { return tileSizeFor(int(inputs_.letters.size()), width(), height()); }

// In play, the instruction shows until the first pick. Without input, an order is taken as a
// solution being shown and gets its own line; with no order the caption is empty.
QString AnagramBoard::caption() const {
    if (inputs_.interactive) return inputs_.order.isEmpty() ? QStringLiteral("اضغط الحروف بالترتيب لتكوّن جذرًا") : QString();
    return inputs_.order.isEmpty() ? QString() : QStringLiteral("هكذا يُضغط هذا الجذر");
}

bool AnagramBoard::clearEnabled() const { return inputs_.interactive && !inputs_.order.isEmpty() && !inputs_.result; }

QColor AnagramBoard::resultTint() const {
    if (!inputs_.result) return palette_.accent;
    return *inputs_.result == AnagramSubmitResult::accepted ? kAccepted : kRejected;
}

namespace {
// The top of the column, centred in the height.
double columnTop(double height, double tile) {
    const double total = kFixedHeight + kHeightPerTile * tile;
    // A column taller than the widget starts at 0, so the overflow is at the bottom and the
    // caption stays in view.
    return std::max(0.0, (height - total) / 2);
}
}  // namespace

QRectF AnagramBoard::slotRect(int index) const {
    const int n = int(inputs_.letters.size());
    const double t = tileSize();
    const double s = kSlotShare * t;
    const double rowWidth = n * s + (n - 1) * kSlotSpacing;
    const double right = (width() + rowWidth) / 2;
    const double top = columnTop(height(), t) + kCaptionHeight + kCaptionGap;
    // Index 0 sits at the right end. With three 78-wide slots in a width of 360 the row is 254
    // wide and ends at 307, so the left edges are 229, 141 and 53.
    return {right - (index + 1) * s - index * kSlotSpacing, top, s, s};
}

// This is the full-size tile: the pressed scale is applied in painting alone, so the target
// doesn't shrink under the pointer.
QRectF AnagramBoard::tileRect(int index) const {
    const int n = int(inputs_.letters.size());
    const double t = tileSize();
    const double rowWidth = n * t + (n - 1) * kTileGap;
    const double right = (width() + rowWidth) / 2;
    const double top = columnTop(height(), t) + kCaptionHeight + kCaptionGap + kSlotShare * t + kSlotGap;
    return {right - (index + 1) * t - index * kTileGap, top, t, t};
}

QRectF AnagramBoard::clearRect() const {
    const double t = tileSize();
    // With the control's own 48 added, the terms after columnTop() come to kFixedHeight +
    // kHeightPerTile * t: for a tile of 100, 288 both ways.
    const double top = columnTop(height(), t) + kCaptionHeight + kCaptionGap + kSlotShare * t + kSlotGap + t + kTileRowGap;
    return {(width() - kClearWidth) / 2, top, kClearWidth, kClearHeight};
}

int AnagramBoard::tileAt(QPointF point) const {
    for (int i = 0; i < inputs_.letters.size(); ++i)
        if (tileRect(i).contains(point)) return i;
    return -1;
}

void AnagramBoard::mousePressEvent(QMouseEvent* e) {
    if (!inputs_.interactive || e->button() != Qt::LeftButton) return;
    // A press in a gap stores -1, which the release reads as not begun on a tile.
    setPressed(tileAt(e->position()));
}

void AnagramBoard::mouseReleaseEvent(QMouseEvent* e) {
    if (!inputs_.interactive || e->button() != Qt::LeftButton) return;
    const int was = pressed_;
    // Reset before the callbacks, which can lead back into setInputs() and change the tiles.
    setPressed(-1);
    if (was >= 0 && tileRect(was).contains(e->position())) {
        if (onTileTap_) onTileTap_(was);
        return;
    }
    // A press begun on a tile and dragged here doesn't clear.
    if (was < 0 && clearEnabled() && clearRect().contains(e->position()) && onClear_) onClear_();
}

void AnagramBoard::paintEvent(QPaintEvent*) {
    const int n = int(inputs_.letters.size());
    if (n == 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity_);
    const double t = tileSize();

    // Caption: the old line leaves as the new one comes.
    const QRectF line(0, columnTop(height(), t), width(), kCaptionHeight);
    p.setFont(cairoFont(13, QFont::Bold));
    p.setPen(kFaint);
    for (const auto& [text, shown] : {std::pair{caption_.from, caption_.leaving()}, std::pair{caption_.to, caption_.coming()}}) {
        if (text.isEmpty() || shown <= 0) continue;
        // setOpacity() replaces the painter's value rather than multiplying it, so the board's own
        // opacity_ goes into each product and is put back afterwards.
        p.setOpacity(opacity_ * shown);
        p.drawText(line, Qt::AlignCenter, p.fontMetrics().elidedText(text, Qt::ElideRight, width()));
    }
    p.setOpacity(opacity_);

    // Slots: the empty look under, the filled one over it as far as the slot is filled.
    for (int i = 0; i < n; ++i) {
        const QRectF r = slotRect(i);
        const double fill = slotFill(i);
        const QColor tint = slotTint(i);
        p.setBrush(withAlpha(Qt::white, 0.04));
        p.setPen(QPen(withAlpha(Qt::white, 0.12), kSlotBorderWidth));
        p.drawRoundedRect(r, 14, 14);
        if (fill <= 0) continue;
        p.setOpacity(opacity_ * fill);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(tint, 0.12));
        p.drawRoundedRect(r.adjusted(-3, -3, 3, 3), 16, 16);
        p.setBrush(withAlpha(tint, kSlotFill));
        p.setPen(QPen(withAlpha(tint, kSlotBorder), kSlotBorderWidth));
        p.drawRoundedRect(r, 14, 14);
        p.setPen(Qt::white);
        p.setFont(cairoFont(kSlotLetterShare * r.height(), QFont::Black));
        p.drawText(r, Qt::AlignCenter, slots_.at(i).letter);
        p.setOpacity(opacity_);
    }

    // Tiles: the plain look, and the chosen one over it as far as the tile is chosen.
    for (int i = 0; i < n; ++i) {
        QRectF r = tileRect(i);
        const double scale = tileScale(i);
        // Shrinks about the centre; the radius and the letter are sized from the scaled r, so they
        // shrink with it.
        if (scale != 1) {
            const QPointF c = r.center();
            r = QRectF(c.x() - r.width() * scale / 2, c.y() - r.height() * scale / 2, r.width() * scale, r.height() * scale);
        }
        const double chosen = tileChosen(i);
        const double radius = r.width() * 0.22;
        // Halfway through a fade both blocks run: at chosen 0.25 the plain look is drawn at 0.75
        // and the chosen one over it at 0.25.
        if (chosen < 1) {
            p.setOpacity(opacity_ * (1 - chosen));
            const QColor glow = inputs_.tint.value_or(palette_.accent);
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(glow, inputs_.tint ? 0.35 : 0.22));
            p.drawRoundedRect(r.adjusted(-4, -2, 4, 6), radius + 4, radius + 4);
            QLinearGradient g(r.topLeft(), r.bottomRight());
            g.setColorAt(0, palette_.accent);
            g.setColorAt(1, palette_.shade);
            p.setBrush(g);
            p.setPen(QPen(withAlpha(Qt::white, kPlainBorder), 1));
            p.drawRoundedRect(r, radius, radius);
            p.setPen(Qt::white);
            p.setFont(cairoFont(kTileLetterShare * r.width(), QFont::Black));
            p.drawText(r, Qt::AlignCenter, inputs_.letters.at(i));
        }
        if (chosen > 0) {
            p.setOpacity(opacity_ * chosen);
            const QColor c = tileTint(i);
            QLinearGradient g(r.topLeft(), r.bottomLeft());
            g.setColorAt(0, withAlpha(c, kSelectedTop));
            g.setColorAt(1, withAlpha(c, kSelectedBottom));
            p.setBrush(g);
            p.setPen(QPen(withAlpha(c, kSelectedBorder), 1.6));
            p.drawRoundedRect(r, radius, radius);
            p.setPen(c);
            p.setFont(cairoFont(kTileLetterShare * r.width(), QFont::Black));
            p.drawText(r, Qt::AlignCenter, inputs_.letters.at(i));
            // The badge at the top start corner (the right), 6 outside it.
            const QRectF badge(r.right() - kBadgeSize + kBadgeOutside, r.top() - kBadgeOutside, kBadgeSize, kBadgeSize);
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawEllipse(badge);
            p.setPen(QColor::fromRgba(0xFF0C0B1A));
            p.setFont(cairoFont(12, QFont::Black));
            p.drawText(badge, Qt::AlignCenter, gameNumber(tiles_.at(i).place + 1));
        }
        p.setOpacity(opacity_);
    }

    // Clear control
    if (inputs_.interactive) {
        const QRectF r = clearRect();
        p.save();
        p.setOpacity(opacity_ * (clearEnabled() ? 1.0 : kDisabledOpacity));
        p.setBrush(withAlpha(Qt::white, 0.08));
        p.setPen(QPen(withAlpha(Qt::white, 0.16), 1));
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        // A small backspace mark before the word.
        QPainterPath mark;
        const double mx = r.right() - 30, my = r.center().y();
        mark.moveTo(mx - 12, my);
        mark.lineTo(mx - 6, my - 7);
        mark.lineTo(mx + 8, my - 7);
        mark.lineTo(mx + 8, my + 7);
        mark.lineTo(mx - 6, my + 7);
        mark.closeSubpath();
        p.setPen(QPen(Qt::white, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawPath(mark);
        p.drawLine(QPointF(mx - 2, my - 3), QPointF(mx + 4, my + 3));
        p.drawLine(QPointF(mx + 4, my - 3), QPointF(mx - 2, my + 3));
        p.setFont(cairoFont(14, QFont::Black));
        // The mark spans 42 to 22 from the right edge, so taking 44 off that side keeps the word
        // clear of it.
        p.drawText(r.adjusted(12, 0, -44, 0), Qt::AlignCenter, QStringLiteral("مسح"));
        p.restore();
    }
}

}  // namespace app
