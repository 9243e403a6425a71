/*
 * Draws the two parts of the swap board: the row of three slots with one blank, and the scrolling
 * pad of letter tiles. Both take their whole state through setInputs(), compare it with what they
 * held and let a LookFader move the drawn values toward the new look, which paintEvent() then
 * reads. The pad rebuilds its tiles only when the letters change and otherwise just passes flags
 * to them. Clicks leave through the onTap_ callback; nothing here judges a letter.
 */
#include "app/presentation/games/swap/widgets/swap_board.h"

#include "app/presentation/shared/games/arcade.style.h"
#include "app/presentation/games/shared/game_paint.h"
#include "app/presentation/shared/games/games_dark.h"
#include "app/presentation/games/shared/look_fade.h"
#include "platform/views/curves.h"
#include "platform/accessibility/semantics.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace app {

namespace {

// The pattern row
constexpr double kSlotRadius = 18;
constexpr int kLetterSize = 36;
constexpr int kQuestionSize = 30;
constexpr double kFixedFill = 0.32;
constexpr double kFixedBorder = 0.55;
constexpr double kTurnGlow = 0.55;
constexpr double kTurnBlur = 22;
constexpr double kFilledFill = 0.18;
constexpr double kFilledGlow = 0.35;
constexpr double kFilledBlur = 14;
constexpr double kEmptyFill = 0.04;
constexpr double kEmptyBorder = 0.5;
constexpr double kEmptyBorderWidth = 1.6;
constexpr double kQuestionOpacity = 0.55;
// The pad
constexpr double kTileRadius = 0.26;
// Like the radius above, a share of the drawn side, so the letter grows with its tile: a side of
// 50 gives a letter size of 23.
constexpr double kTileLetter = 0.46;
constexpr double kLitFill = 0.22;
constexpr double kDimFill = 0.07;
constexpr double kLitBorder = 0.9;
constexpr double kDimBorder = 0.28;
constexpr double kTileGlow = 0.35;
constexpr double kTileBlur = 12;
constexpr double kOffOpacity = 0.4;
constexpr double kStrike = 2.5;
constexpr double kRuledOutOpacity = 0.25;
constexpr qint64 kRuleOutMs = 220;
// Used in two places that must agree: arrange() makes each tile widget larger by this factor, and
// PadTile::paintEvent() divides by it to find the resting size.
constexpr double kResultScale = 1.12;
constexpr qint64 kScaleMs = 140;
constexpr qint64 kDecorationMs = 200;

// One pad letter; its look follows its flags, the verdict scales it up, a hint fades it out.
class PadTile : public QAbstractButton {
public:
    PadTile(const QString& letter, ArcadePalette palette, QWidget* parent)
        : QAbstractButton(parent), palette_(palette), looks_(new LookFader(this)), colour_(palette.accent) {
        setText(letter);
        setAccessibleName(letter);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
    }
    // Stores the flags first, because colour() reads them to choose the new target. Scale, opacity
    // and decoration then fade separately, each over its own time.
    void setFlags(bool solved, bool wrong, bool ruledOut, bool highlighted, std::optional<SwapTapResult> result) {
        solved_ = solved;
        wrong_ = wrong;
        ruledOut_ = ruledOut;
        highlighted_ = highlighted;
        result_ = result;
        // A new tile shows its first look at once.
        const bool animated = shown_;
        shown_ = true;
        looks_->retarget(scale_, result_ ? kResultScale : 1.0, kScaleMs, animated);
        looks_->retarget(opacity_, ruledOut_ ? kRuledOutOpacity : 1.0, kRuleOutMs, animated);
        // The decoration: colour, fill and border, glow.
        looks_->retarget(colour_, colour(), kDecorationMs, animated);
        // The condition covers both operands: a solved letter or any verdict, even a wrong one,
        // lights the tile. A highlighted letter gets the glow below but not the stronger fill.
        looks_->retarget(lit_, solved_ || result_ ? 1.0 : 0.0, kDecorationMs, animated);
        looks_->retarget(glow_, solved_ || result_ || highlighted_ ? 1.0 : 0.0, kDecorationMs, animated);
        update();
    }
    QColor colourShown() const { return colour_.at(); }
    bool isRuledOut() const { return ruledOut_; }
    // The order is the priority. A tap on a letter already solved stays green instead of turning
    // gold, and a wrong letter shows red while its verdict lasts, then drops to faint white.
    QColor colour() const {
        if (highlighted_) return kArcadeGold;
        if (solved_) return kArcadeGreen;
        if (result_) return swapResultColor(result_);
        if (wrong_ || ruledOut_) return withAlpha(Qt::white, kOffOpacity);
        return palette_.accent;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(opacity_.at());
        // The widget is larger than the resting tile, which leaves room to grow without clipping.
        // For a side of 50 the widget is 56 wide, so s is 50 at rest and a verdict's scale of 1.12
        // fills the 56.
        const double s = std::min(width(), height()) / kResultScale;
        const QPointF c = QRectF(rect()).center();
        const double side = s * scale_.at();
        const QRectF box(c.x() - side / 2, c.y() - side / 2, side, side);
        const QColor colour = colour_.at();
        const double lit = lit_.at(), glowing = glow_.at();
        const double radius = kTileRadius * side;
        if (glowing > 0) drawRingGlow(p, box, radius, withAlpha(colour, kTileGlow * glowing), kTileBlur);
        // The colour's own alpha is multiplied in, so a wrong letter stays faint: white at 0.4
        // with an unlit fill of 0.07 gives 0.028. As lit goes from 0 to 1 the share moves from
        // kDimFill to kLitFill.
        p.setBrush(withAlpha(colour, colour.alphaF() * (kDimFill + (kLitFill - kDimFill) * lit)));
        p.setPen(QPen(withAlpha(colour, colour.alphaF() * (kDimBorder + (kLitBorder - kDimBorder) * lit)), 1 + glowing));
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
        p.setFont(cairoFont(kTileLetter * side, QFont::Black));
        p.setPen(colour);
        p.drawText(box, Qt::AlignCenter, text());
        // The strike follows the flag itself, so it appears at once while the tile is still fading
        // to its ruled-out opacity.
        if (ruledOut_) {
            p.setPen(QPen(withAlpha(Qt::white, kOffOpacity), kStrike, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(box.left() + side * 0.2, box.bottom() - side * 0.2), QPointF(box.right() - side * 0.2, box.top() + side * 0.2));
        }
    }

private:
    ArcadePalette palette_;
    bool solved_ = false, wrong_ = false, ruledOut_ = false, highlighted_ = false, shown_ = false;
    std::optional<SwapTapResult> result_;
    LookFader* looks_;
    // The starting values are the resting look: full size, fully opaque, unlit and without glow.
    LookFade scale_{1}, opacity_{1}, lit_{0}, glow_{0};
    ColourFade colour_;
};

}  // namespace

QColor swapResultColor(std::optional<SwapTapResult> result) {
    if (!result) return kArcadeGold;
    switch (*result) {
    case SwapTapResult::accepted: return kArcadeGreen;
    case SwapTapResult::alreadyFound: return kArcadeGold;
    // A wrong tap leaves the switch for the red below, which also gives the function a return
    // value after the switch.
    case SwapTapResult::notARoot: break;
    }
    return kArcadeRed;
}

// ---- SwapPatternRow

SwapPatternRow::SwapPatternRow(ArcadePalette palette, QWidget* parent)
    : QWidget(parent), palette_(palette), looks_(new LookFader(this)), blankColour_(swapResultColor(std::nullopt)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Each of the three slots has a margin on both sides, hence six margins across; slotRect() uses
// the same total to centre the row.
QSize SwapPatternRow::sizeHint() const { return {3 * kSlotWidth + 6 * kSlotSide, kSlotHeight + 2 * kSlotSide}; }

QString SwapPatternRow::blankText() const { return filled_.isEmpty() ? QStringLiteral("؟") : filled_; }

// The comparisons and the previous text and colour have to be taken before the members are
// overwritten, since blankText() and blankColor() read those members. A change of turn colour
// alone starts no fade and shows with the next paint.
void SwapPatternRow::setInputs(const std::array<QString, 3>& pattern, int varyingIndex, const QString& filled,
                               std::optional<SwapTapResult> result, std::optional<QColor> turnColor) {
    const bool newText = filled != filled_ || result != result_;
    // A new pattern (a new deal) shows its slot at once.
    const bool samePattern = pattern == pattern_ && varyingIndex == varying_;
    if (newText) {
        previousText_ = blankText();
        previousColor_ = blankColor();
    }
    pattern_ = pattern;
    // Keeps the index within the three slots, so the painter always finds exactly one blank.
    varying_ = std::clamp(varyingIndex, 0, 2);
    filled_ = filled;
    result_ = result;
    turn_ = turnColor;
    // Every new letter or verdict cross-fades; the slot's decoration follows over its own time.
    if (newText) {
        // The text fade starts again from 0 even if the last one was still running, so the new
        // letter fades in from nothing.
        textFade_ = LookFade(0);
        looks_->retarget(textFade_, 1, kFadeMs, samePattern, platform::Curves::linear);
    }
    looks_->retarget(blankColour_, blankColor(), kDecorationMs, samePattern);
    looks_->retarget(blankFilled_, filled_.isEmpty() ? 0.0 : 1.0, kDecorationMs, samePattern);
    update();
}

// Slot 0 is the rightmost, as Arabic is read. Starting from the right edge of the centred row,
// each further index moves left by one slot width and two margins.
QRectF SwapPatternRow::slotRect(int index) const {
    const double total = 3 * kSlotWidth + 6 * kSlotSide;
    const double right = (width() + total) / 2;
    const double x = right - kSlotSide - index * (kSlotWidth + 2 * kSlotSide) - kSlotWidth;
    return {x, (height() - kSlotHeight) / 2.0, double(kSlotWidth), double(kSlotHeight)};
}

void SwapPatternRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 3; ++i) {
        const QRectF box = slotRect(i).adjusted(1, 1, -1, -1);
        if (i != varying_) {
            // The glow in the colour of the current turn lies around the fixed slots and the empty
            // blank; a filled blank glows in its verdict colour instead.
            if (turn_) drawRingGlow(p, box, kSlotRadius, withAlpha(*turn_, kTurnGlow), kTurnBlur);
            QLinearGradient g(box.topLeft(), box.bottomLeft());
            g.setColorAt(0, withAlpha(palette_.accent, kFixedFill));
            g.setColorAt(1, withAlpha(palette_.shade, kFixedFill));
            p.setBrush(g);
            p.setPen(QPen(withAlpha(palette_.accent, kFixedBorder), 1.2));
            p.drawRoundedRect(box, kSlotRadius, kSlotRadius);
            p.setFont(cairoFont(kLetterSize, QFont::Black));
            p.setPen(Qt::white);
            p.drawText(box, Qt::AlignCenter, pattern_[i]);
            continue;
        }
        // The empty look and the filled one over it, as far as the slot is filled.
        const QColor colour = blankColour_.at();
        // At 0.25 the empty look is drawn at opacity 0.75 and the filled one over it at 0.25. At
        // either end only one of the two is drawn.
        const double full = blankFilled_.at();
        if (full < 1) {
            p.setOpacity(1 - full);
            if (turn_) drawRingGlow(p, box, kSlotRadius, withAlpha(*turn_, kTurnGlow), kTurnBlur);
            p.setBrush(withAlpha(Qt::white, kEmptyFill));
            p.setPen(QPen(withAlpha(colour, kEmptyBorder), kEmptyBorderWidth));
            p.drawRoundedRect(box, kSlotRadius, kSlotRadius);
        }
        if (full > 0) {
            p.setOpacity(full);
            drawRingGlow(p, box, kSlotRadius, withAlpha(colour, kFilledGlow), kFilledBlur);
            p.setBrush(withAlpha(colour, kFilledFill));
            p.setPen(QPen(colour, 2));
            p.drawRoundedRect(box, kSlotRadius, kSlotRadius);
        }
        p.setOpacity(1);
        // The old text fades out as the new one fades in.
        auto text = [&](const QString& t, const QColor& c, double opacity) {
            // The placeholder is recognised by its text and drawn smaller and dimmer than a real
            // letter.
            const bool question = t == QStringLiteral("؟");
            p.setOpacity(opacity);
            p.setFont(cairoFont(question ? kQuestionSize : kLetterSize, QFont::Black));
            p.setPen(question ? withAlpha(c, kQuestionOpacity) : c);
            p.drawText(box, Qt::AlignCenter, t);
            p.setOpacity(1);
        };
        const double shown = textFade_.at();
        if (shown < 1) text(previousText_, previousColor_, 1 - shown);
        // The new text uses its final colour at once, while the slot behind it is still moving
        // there through blankColour_.
        text(blankText(), blankColor(), shown);
    }
}

// ---- AlphabetPad

AlphabetPad::Grid AlphabetPad::gridFor(double width, double height, int letters) {
    Grid g;
    // Aims at one column for every 70 pixels: a width plus gap of 360 gives 5 before the limits
    // apply.
    g.columns = std::clamp(int(std::floor((width + kGap) / 70)), kMinColumns, kMaxColumns);
    // Rounds up, so 28 letters in 6 columns need 33 / 6 = 5 rows. An empty pad still counts as one
    // row, which keeps the division by rows below valid.
    g.rows = std::max(1, (letters + g.columns - 1) / g.columns);
    const double byWidth = (width - kGap * (g.columns - 1)) / g.columns;
    const double byHeight = (height - kGap * (g.rows - 1)) / g.rows;
    // The tighter of the two directions sets the side. Where the lower limit wins, the tiles may
    // need more room than the view has, and arrange() deals with that.
    g.side = std::clamp(std::min(byWidth, byHeight), kMinTile, kMaxTile);
    return g;
}

AlphabetPad::AlphabetPad(ArcadePalette palette, std::function<void(QString)> onTap, QWidget* parent)
    : QScrollArea(parent), palette_(palette), onTap_(std::move(onTap)) {
    // The keys belong to the game page's scope; the pad must not take the focus.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // arrange() sizes the surface itself; a resizable widget would have its size set by the scroll
    // area instead.
    setWidgetResizable(false);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"
                                 "QScrollArea > QWidget#qt_scrollarea_viewport { background: transparent; }"));
    // The games' thin dark scroll bar, not the light system one.
    GamesDark::apply(this);
    surface_ = new QWidget;
    // The name lets the style rule match this widget alone, so the tiles on it do not take over
    // the transparent background.
    surface_->setObjectName(QStringLiteral("alphabetPadSurface"));
    surface_->setStyleSheet(QStringLiteral("QWidget#alphabetPadSurface { background: transparent; }"));
    setWidget(surface_);
    // One Tab stop on the letters: the arrows walk them, Enter or Space press one.
    platform::declareSemantics(surface_, platform::Semantics::buttonRow(surface_, [] { return QString::fromUtf8("لوحة الحروف"); }));
}

QList<QAbstractButton*> AlphabetPad::tiles() const { return tiles_; }

QColor AlphabetPad::tileColourShown(int index) const {
    // The cast relies on rebuild() being the only place that fills the list, and it adds nothing
    // but PadTile objects. An index out of range gives an invalid colour.
    return index >= 0 && index < tiles_.size() ? static_cast<PadTile*>(tiles_.at(index))->colourShown() : QColor();
}

void AlphabetPad::setInputs(const AlphabetPadInputs& inputs) {
    const bool newLetters = inputs.letters != inputs_.letters;
    inputs_ = inputs;
    // The inputs are stored first because rebuild() reads the letters from them. Afterwards tile i
    // belongs to letter i, which the loop depends on. Unchanged letters keep their tiles, and with
    // them any fade still running.
    if (newLetters) rebuild();
    for (int i = 0; i < tiles_.size(); ++i) {
        auto* tile = static_cast<PadTile*>(tiles_.at(i));
        const QString& l = inputs_.letters.at(i);
        // Only the tile of the tapped letter gets the verdict; the others get none, which ends an
        // earlier verdict's scale and colour.
        tile->setFlags(inputs_.solved.contains(l), inputs_.wrong.contains(l), inputs_.ruledOut.contains(l), inputs_.highlighted == l,
                       inputs_.tapped == l ? inputs_.result : std::nullopt);
        tile->setEnabled(inputs_.enabled);
        // A ruled-out tile stays enabled along with the rest, so the plain cursor is what shows
        // that it takes no tap.
        tile->setCursor(inputs_.enabled && !inputs_.ruledOut.contains(l) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
}

void AlphabetPad::rebuild() {
    // The old tiles are destroyed at once, not on a later event, so new letters must not arrive
    // while a tile is still handling its click.
    qDeleteAll(tiles_);
    tiles_.clear();
    for (const QString& letter : inputs_.letters) {
        auto* tile = new PadTile(letter, palette_, surface_);
        connect(tile, &QAbstractButton::clicked, this, [this, tile, letter] {
            // A ruled-out letter takes no tap.
            if (inputs_.enabled && !tile->isRuledOut() && onTap_) onTap_(letter);
        });
        // A child added to a parent that is already visible stays hidden until it is shown.
        tile->show();
        tiles_ << tile;
    }
    arrange();
}

void AlphabetPad::resizeEvent(QResizeEvent* e) {
    QScrollArea::resizeEvent(e);
    arrange();
}

void AlphabetPad::arrange() {
    const QSize area = viewport()->size();
    grid_ = gridFor(area.width(), area.height(), int(tiles_.size()));
    const double side = grid_.side;
    // Counts again with the final side, since a side raised to the minimum may no longer fit the
    // planned columns: if six such tiles are too wide, five go in a row and the rows increase.
    const int perRow = std::max(1, std::min(grid_.columns, int(std::floor((area.width() + kGap) / (side + kGap)))));
    const int rows = std::max(1, int((tiles_.size() + perRow - 1) / perRow));
    const double height = rows * side + (rows - 1) * kGap;
    // The surface is at least as tall as the view, which lets a short grid sit in the middle. A
    // taller grid makes it larger than the view, and the pad scrolls.
    surface_->resize(area.width(), int(std::ceil(std::max<double>(height, area.height()))));
    const double top = std::max(0.0, (area.height() - height) / 2);
    for (int i = 0; i < tiles_.size(); ++i) {
        const int row = i / perRow, place = i % perRow;
        // The last row may be shorter and is centred by its own width: 28 tiles at 6 per row leave
        // 28 - 24 = 4 for row 4.
        const int inRow = std::min(perRow, int(tiles_.size()) - row * perRow);
        const double rowWidth = inRow * side + (inRow - 1) * kGap;
        // Centred lines, read from the right.
        const double right = (area.width() + rowWidth) / 2 - place * (side + kGap);
        // Extra room on every side for the verdict's scale: a side of 50 gives 3, so the widget is
        // 56 by 56 around the same centre.
        const double grow = side * (kResultScale - 1) / 2;
        tiles_.at(i)->setGeometry(QRectF(right - side - grow, top + row * (side + kGap) - grow, side + 2 * grow, side + 2 * grow).toRect());
    }
}

}  // namespace app
