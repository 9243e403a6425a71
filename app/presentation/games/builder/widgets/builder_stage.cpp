/*
 * Draws three word slots over a letter tray, both running right to left, with sizes derived from a
 * single tile width. setInputs compares the new inputs with the old, then starts the fades and,
 * for a new rejection, the shake; the fader and the ticker carry these on over time. Painting and
 * mouse handling share trayRect, so a tap lands on the tile as drawn.
 */
#include "app/presentation/games/builder/widgets/builder_stage.h"

#include "app/presentation/games/shared/arcade_widgets.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/games/shared/game_paint.h"
#include "app/presentation/games/shared/round_stage.h"
#include "platform/views/ticker.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace app {

namespace {

// Sizes
constexpr double kBuilderStageUnboundedHeight = 360;
// Bounds of the tile width: at most 72 when the stage stands beside other content, 56 otherwise,
// and 40 at the least.
constexpr double kLargestBeside = 72;
constexpr double kLargestStacked = 56;
constexpr double kSmallest = 40;
constexpr double kTrayGap = 9;
constexpr double kSlotsAbove = 20;
// These three are multiples of the tile width. A tile 56 wide is 62 tall, and its slots are 64 by
// 72.
constexpr double kTileHeight = 31.0 / 28;
constexpr double kSlotWidth = 8.0 / 7;
constexpr double kSlotHeight = 9.0 / 7;
constexpr double kBuilderStageSlotGap = 10;
// Slots
constexpr double kSlotRadius = 16;
// Letter sizes scale with the tile as well: at width 56 a slot letter is 34 and a tray letter 30.
constexpr double kSlotLetter = 17.0 / 28;
constexpr double kFilledBorder = 0.30;
constexpr double kEmptyFill = 0.04;
constexpr double kEmptyBorder = 0.12;
constexpr double kTintGlow = 0.55;
// Tray letters
const QColor kTileBase = QColor::fromRgba(0xFF16142B);
const QColor kFaceTop = QColor::fromRgba(0xFF34305C);
const QColor kFaceBottom = QColor::fromRgba(0xFF262343);
constexpr double kTileRadius = 15;
constexpr double kFaceRadius = 13;
constexpr double kFaceRaise = 4;
constexpr double kTrayLetter = 15.0 / 28;
constexpr double kMarkedOpacity = 0.28;

}  // namespace

BuilderStage::BuilderStage(ArcadePalette palette, std::function<void(int)> onTap, QWidget* parent)
    : QWidget(parent), palette_(palette), onTap_(std::move(onTap)) {
    // Without tracking, Qt sends move events only while a button is held, and the hand cursor
    // would not follow a plain hover.
    setMouseTracking(true);
    shaker_ = new platform::Ticker(this);
    connect(shaker_, &platform::Ticker::tick, this, [this](qint64 ms) {
        const double t = std::min(1.0, double(ms) / ShakeOnTrigger::kShakeMs);
        // The last tick sets exactly 0, so the slots come to rest in their true place before the
        // ticker stops.
        shakeOffset_ = t >= 1 ? 0 : ShakeOnTrigger::offsetAt(t);
        if (t >= 1) shaker_->stop();
        update();
    });
    looks_ = new LookFader(this);
}

// An index with no fade counts as unmarked, fully opaque.
double BuilderStage::trayOpacity(int index) const { return index >= 0 && index < trayFades_.size() ? trayFades_.at(index).at() : 1.0; }

double BuilderStage::slotFill(int index) const { return index >= 0 && index < 3 ? slotFades_.at(index).at() : 0.0; }

void BuilderStage::setInputs(Inputs inputs) {
    // Equal inputs leave the running fades and shake alone.
    if (inputs == inputs_) return;
    // Compared before inputs_ is replaced below. Going back to no value is not a shake, so
    // clearing the tick after a rejection stays quiet.
    const bool newShake = inputs.shake && inputs.shake != inputs_.shake;
    // A new deal shows at once; marks and slot letters of the same tray blend.
    const bool sameTray = inputs.tray == inputs_.tray && trayFades_.size() == inputs.tray.size();
    // The list must match the new tray before the loop indexes it.
    if (!sameTray) trayFades_ = QList<LookFade>(inputs.tray.size(), LookFade(1));
    for (int i = 0; i < inputs.tray.size(); ++i)
        looks_->retarget(trayFades_[i], inputs.marked.contains(i) ? kMarkedOpacity : 1.0, kMarkMs, sameTray);
    for (int i = 0; i < 3; ++i) {
        // The letter store is padded to three places so that place i exists. When the word goes
        // from two letters to one, place 1 is not overwritten and keeps its letter for the fade.
        const bool filled = inputs.word.size() > i;
        // An emptied slot fades out with the letter it held.
        if (filled) slotLetters_ = slotLetters_.leftJustified(3, QLatin1Char(' ')).replace(i, 1, inputs.word.mid(i, 1));
        looks_->retarget(slotFades_[i], filled ? 1.0 : 0.0, kSlotMs, sameTray);
    }
    inputs_ = std::move(inputs);
    if (newShake) {
        playGameSound(GameSound::wrong);
        // Stopping first restarts the motion when a second rejection comes during a shake.
        shaker_->stop();
        shaker_->start();
    }
    update();
}

// Tries every column count from 1 to n and keeps the one allowing the widest tile. For 8 tiles in
// 320 by 360, three columns allow about 69.7 by height and four allow 73.25 by width, so four win;
// the result is then cut to the largest size allowed.
double BuilderStage::tileWidthFor(QSizeF available, int n, double largest) {
    const double w = available.width();
    const double h = std::isfinite(available.height()) ? available.height() : kBuilderStageUnboundedHeight;
    if (n < 1) return largest;
    double best = 0;
    for (int c = 1; c <= n; ++c) {
        // Rounds up: 8 tiles in 3 columns need 3 rows.
        const int r = (n + c - 1) / c;
        const double byWidth = (w - (c - 1) * kTrayGap) / c;
        // The height left after the fixed gaps and one spare pixel is shared by r tile rows and
        // the slot row, each a multiple of the tile width.
        const double byHeight = (h - 1 - kSlotsAbove - (r - 1) * kTrayGap) / (r * kTileHeight + kSlotHeight);
        best = std::max(best, std::min(byWidth, byHeight));
    }
    // Three slots and their two gaps of 10 must fit across too: 320 wide allows a tile of 87.5.
    best = std::min(best, (w - 20) / 3 / kSlotWidth);
    return std::clamp(best, kSmallest, largest);
}

double BuilderStage::tileWidth() const {
    return tileWidthFor(QSizeF(size()), int(inputs_.tray.size()), GameStageView::isBeside(this) ? kLargestBeside : kLargestStacked);
}

BuilderStage::Placement BuilderStage::placement() const {
    const double t = tileWidth();
    const int n = int(inputs_.tray.size());
    // One gap is added to the width because a row has one gap fewer than tiles. At 320 wide with
    // tiles of 56 this gives 329 / 65, so 5 columns: the cap on size can leave room for more
    // columns than the fit chose. At least 1, since trayRect divides by it.
    const int columns = std::max(1, std::min(n, int((width() + kTrayGap) / (t + kTrayGap))));
    const int rows = n == 0 ? 0 : (n + columns - 1) / columns;
    const double total = kSlotHeight * t + kSlotsAbove + rows * kTileHeight * t + std::max(0, rows - 1) * kTrayGap;
    // Centres slots and tray as one block. Two rows of 56-wide tiles take 72 + 20 + 124 + 9 = 225,
    // so in 360 the top is 67.5.
    return {t, columns, std::max(0.0, (height() - total) / 2)};
}

QRectF BuilderStage::slotRect(int index) const {
    const Placement p = placement();
    const double w = kSlotWidth * p.tile, h = kSlotHeight * p.tile;
    const double row = 3 * w + 2 * kBuilderStageSlotGap;
    const double right = (width() + row) / 2;
    // Slot 0 is the rightmost, as Arabic reads. At 320 wide with tiles of 56 the row is 212,
    // ending at 266, so slot 0 starts at 202 and slot 1 at 128. Only the slots take the shake
    // offset; the tray stays still.
    return {right - (index + 1) * w - index * kBuilderStageSlotGap + shakeOffset_, p.top, w, h};
}

QRectF BuilderStage::trayRect(int index) const {
    const Placement p = placement();
    const int n = int(inputs_.tray.size());
    const int row = index / p.columns, column = index % p.columns;
    // A short last row is centred by its own count: 8 tiles in 5 columns leave 3 below, 186 wide
    // at tile 56.
    const int inRow = std::min(p.columns, n - row * p.columns);
    const double rowWidth = inRow * p.tile + (inRow - 1) * kTrayGap;
    const double right = (width() + rowWidth) / 2;
    const double h = kTileHeight * p.tile;
    const double top = p.top + kSlotHeight * p.tile + kSlotsAbove + row * (h + kTrayGap);
    return {right - (column + 1) * p.tile - column * kTrayGap, top, p.tile, h};
}

void BuilderStage::mouseMoveEvent(QMouseEvent* e) {
    bool over = false;
    if (inputs_.interactive)
        for (int i = 0; i < inputs_.tray.size(); ++i) over = over || trayRect(i).contains(e->position());
    setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void BuilderStage::mouseReleaseEvent(QMouseEvent* e) {
    if (!inputs_.interactive || e->button() != Qt::LeftButton) return;
    for (int i = 0; i < inputs_.tray.size(); ++i)
        if (trayRect(i).contains(e->position())) {
            if (onTap_) onTap_(i);
            // Leaves at once, as the tap may already have brought in a different tray.
            return;
        }
}

void BuilderStage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double t = placement().tile;
    for (int i = 0; i < 3; ++i) {
        const QRectF r = slotRect(i);
        const double fill = slotFill(i);
        // The empty slot is painted every time, so it shows through while the filled look above it
        // fades.
        p.setBrush(withAlpha(Qt::white, kEmptyFill));
        p.setPen(QPen(withAlpha(Qt::white, kEmptyBorder), 1.5));
        p.drawRoundedRect(r, kSlotRadius, kSlotRadius);
        if (fill > 0) {
            p.save();
            p.setOpacity(fill);
            if (inputs_.tint) {
                p.setPen(Qt::NoPen);
                // The glow is three widening shapes, outermost first: 12, 8 and 4 pixels out, with
                // alpha near 0.07, 0.11 and 0.22. They overlap, so the colour gathers towards the
                // slot.
                for (int k = 3; k >= 1; --k) {
                    p.setBrush(withAlpha(*inputs_.tint, kTintGlow / (k * 2.5)));
                    p.drawRoundedRect(r.adjusted(-k * 4, -k * 4, k * 4, k * 4), kSlotRadius + k * 4, kSlotRadius + k * 4);
                }
            }
            QLinearGradient g(r.topLeft(), r.bottomLeft());
            g.setColorAt(0, palette_.accent);
            g.setColorAt(1, palette_.shade);
            p.setBrush(g);
            p.setPen(QPen(withAlpha(Qt::white, kFilledBorder), 1.5));
            p.drawRoundedRect(r, kSlotRadius, kSlotRadius);
            p.setPen(Qt::white);
            p.setFont(cairoFont(kSlotLetter * t, QFont::Black));
            // A slot already emptied draws the letter it last held; trimming turns a padding space
            // into nothing.
            p.drawText(r, Qt::AlignCenter, inputs_.word.size() > i ? inputs_.word.mid(i, 1) : slotLetters_.mid(i, 1).trimmed());
            p.restore();
        }
    }
    for (int i = 0; i < inputs_.tray.size(); ++i) {
        const QRectF r = trayRect(i);
        p.save();
        // Dims base, face and letter alike; the restore keeps it from the next tile.
        p.setOpacity(trayOpacity(i));
        p.setPen(Qt::NoPen);
        p.setBrush(kTileBase);
        p.drawRoundedRect(r, kTileRadius, kTileRadius);
        // The face stops 4 pixels short, leaving the darker base visible as the tile's lower edge.
        const QRectF face = r.adjusted(0, 0, 0, -kFaceRaise);
        QLinearGradient g(face.topLeft(), face.bottomLeft());
        g.setColorAt(0, kFaceTop);
        g.setColorAt(1, kFaceBottom);
        p.setBrush(g);
        p.setPen(QPen(withAlpha(Qt::white, 0.12), 1));
        p.drawRoundedRect(face, kFaceRadius, kFaceRadius);
        p.setPen(Qt::white);
        p.setFont(cairoFont(kTrayLetter * t, QFont::Black));
        p.drawText(face, Qt::AlignCenter, inputs_.tray.at(i));
        p.restore();
    }
}

}  // namespace app
