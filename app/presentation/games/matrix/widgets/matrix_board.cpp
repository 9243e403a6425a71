/*
 * Draws the 3 x 3 letter board, animates it, and turns mouse input into tap, pick-up and drop
 * callbacks. State comes in through setInputs(), which compares it with the last inputs and starts
 * a pop for a new deal or a slide for each moved tile; the ticker then advances now_, from which
 * paintEvent() works out positions and sizes. Slides and looks are kept by tile id, not by cell,
 * so they travel with a letter when it moves. The callbacks change no letters here: a swap shows
 * only when the owner sends new inputs.
 */
#include "app/presentation/games/matrix/widgets/matrix_board.h"

#include "app/presentation/shared/games/arcade.style.h"
#include "platform/accessibility/semantics.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/games/shared/game_paint.h"
#include "platform/views/curves.h"
#include "platform/views/ticker.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// Row bands
constexpr double kBandRadius = 53;
// Sizes are in board units, before paintEvent() scales them. A band starts 7 units outside its
// row, so it runs from x = -7 to 303.
constexpr double kBandInset = 7;
constexpr double kBandWidth = 310;
constexpr double kBandHeight = 106;
constexpr double kValidBandFill = 0.10;
constexpr double kValidBandBorder = 0.45;
constexpr double kPlainBandFill = 0.035;
constexpr double kPlainBandBorder = 0.07;
// Tiles
constexpr double kTileRadius = 18;
const QColor kValidTop = QColor::fromRgba(0xFF2F7A50);
const QColor kValidBottom = QColor::fromRgba(0xFF1E5637);
const QColor kValidLetter = QColor::fromRgba(0xFFB9F6CE);
const QColor kSelectedTop = QColor::fromRgba(0xFF4FD8EB);
const QColor kSelectedBottom = QColor::fromRgba(0xFF2286C9);
// This is a share of the tile's size, so a fully selected tile is drawn 5% of its height higher.
constexpr double kSelectedRise = 0.05;
const QColor kPlainTop = QColor::fromRgba(0xFF34305C);
const QColor kPlainBottom = QColor::fromRgba(0xFF262343);
constexpr double kHintBorder = 3;
constexpr double kLetterSize = 38;
constexpr double kShadowOpacity = 0.55;
// The dragged tile and its home
constexpr double kLeftBehindOpacity = 0.30;
constexpr double kOutlineWidth = 2;

}  // namespace

MatrixBoard::MatrixBoard(ArcadePalette palette, std::function<void(int)> onTap, std::function<void(int, int)> onDrop,
                         std::function<void()> onPickUp, QWidget* parent)
    : QWidget(parent), palette_(palette), onTap_(std::move(onTap)), onDrop_(std::move(onDrop)), onPickUp_(std::move(onPickUp)) {
    setMinimumSize(150, 150);
    setCursor(Qt::PointingHandCursor);
    // A table of three rows of three letters, column 0 at the right as drawn; a press is a tap.
    platform::declareSemantics(
        this, platform::Semantics::grid([this] { return in_.letters.size() >= 9 ? 9 : 0; }, [] { return 3; },
                                        [this](int cell) {
                                            platform::Semantics::Part part;
                                            part.name = in_.letters.value(cell);
                                            part.selected = in_.selectedCell == cell;
                                            const double k = scale();
                                            // The same origin and scale as in painting place this
                                            // rectangle over the drawn tile; toAlignedRect()
                                            // rounds outwards, so no edge is cut off.
                                            part.rect = QRectF(boxOrigin() + cellOrigin(cell) * k, QSizeF(kTile, kTile) * k)
                                                            .toAlignedRect();
                                            // A press from assistive technology goes straight to
                                            // the tap callback, without the press and drag state
                                            // of the mouse handlers.
                                            part.press = [this, cell] {
                                                if (onTap_) onTap_(cell);
                                            };
                                            return part;
                                        },
                                        [] { return QString::fromUtf8("مصفوفة الحروف"); }).walked());
    ticker_ = new platform::Ticker(this);
    connect(ticker_, &platform::Ticker::tick, this, [this](qint64 ms) { frame(ms); });
    // tilePosition() and isSliding() index this list by tile id without a bounds check, so it
    // needs its nine entries from the start.
    slides_.resize(9);
    looks_ = new LookFader(this);
    // The first inputs with any other key then count as a new deal and pop in.
    in_.boardKey = -1;
}

// Bands fade by row, tile looks by id. If tile 4 stands in cell 7, its green follows row 7 / 3 =
// 2, and after a swap it fades towards the state of its new row while it slides. A missing
// validity flag counts as not valid.
void MatrixBoard::retargetLooks(bool animated) {
    for (int r = 0; r < 3; ++r) looks_->retarget(bands_[r], in_.rowValid.value(r, false) ? 1.0 : 0.0, kBandMs, animated);
    if (in_.tileIds.size() < 9) return;
    for (int id = 0; id < 9; ++id) {
        const int cell = cellOfTile(id);
        FaceLook& face = faces_[id];
        looks_->retarget(face.valid, in_.rowValid.value(cell / 3, false) ? 1.0 : 0.0, kValidMs, animated);
        looks_->retarget(face.selected, in_.selectedCell == cell ? 1.0 : 0.0, kSelectMs, animated);
        looks_->retarget(face.hinted, in_.hintCell == cell ? 1.0 : 0.0, kHintMs, animated);
    }
}

double MatrixBoard::bandShown(int row) const { return row >= 0 && row < 3 ? bands_[row].at() : 0.0; }
double MatrixBoard::validShown(int tileId) const { return tileId >= 0 && tileId < 9 ? faces_[tileId].valid.at() : 0.0; }
double MatrixBoard::selectedShown(int tileId) const { return tileId >= 0 && tileId < 9 ? faces_[tileId].selected.at() : 0.0; }
double MatrixBoard::hintShown(int tileId) const { return tileId >= 0 && tileId < 9 ? faces_[tileId].hinted.at() : 0.0; }

// Column 0 is at the right, so x falls as the column grows: cell 5 (row 1, column 2) sits at 204 -
// 2 * kPitch across and one pitch down.
QPointF MatrixBoard::cellOrigin(int cell) { return {204 - (cell % 3) * kPitch, (cell / 3) * kPitch}; }

// The shorter side decides, and the cap at 1 keeps the board from growing past its design size.
// The minimum size set in the constructor keeps this above zero, which cellAt() needs for its
// division.
double MatrixBoard::scale() const { return std::min(1.0, std::min(width(), height()) / kBox); }

QPointF MatrixBoard::boxOrigin() const {
    const double s = scale();
    return {(width() - kBox * s) / 2, (height() - kBox * s) / 2};
}

// Undoes the translation and scaling of paintEvent(), then tests the resting squares of the cells.
// A tile still sliding is therefore hit at its destination, not where it is drawn.
std::optional<int> MatrixBoard::cellAt(QPointF widgetPoint) const {
    const QPointF b = (widgetPoint - boxOrigin()) / scale();
    for (int cell = 0; cell < 9; ++cell)
        if (QRectF(cellOrigin(cell), QSizeF(kTile, kTile)).contains(b)) return cell;
    return std::nullopt;
}

// Searches for the id: with tileIds starting 1, 0, 2, tile 1 is in cell 0. An id not in the list
// is taken to stand in its starting cell, which has the same number.
int MatrixBoard::cellOfTile(int tileId) const {
    const int at = int(in_.tileIds.indexOf(tileId));
    return at < 0 ? tileId : at;
}

void MatrixBoard::setInputs(const Inputs& inputs) {
    if (inputs == in_) return;
    const bool newDeal = inputs.boardKey != in_.boardKey;
    const QList<int> before = in_.tileIds;
    // Where each tile is drawn at this moment, before the new cells apply.
    if (ticker_->isActive()) now_ = ticker_->elapsed();
    QList<QPointF> drawnAt;
    // tilePosition() reads in_ and now_, so the positions have to be taken before either is
    // replaced.
    for (int id = 0; id < 9; ++id) drawnAt << tilePosition(id);
    in_ = inputs;
    // A change of looks alone starts the ticker too; the first frame then finds nothing popping or
    // sliding and stops it.
    if (!ticker_->isActive()) ticker_->start();
    now_ = ticker_->elapsed();
    if (newDeal) {
        popStart_ = now_;
        // Slides from the old deal are dropped, so the new tiles grow in at their own cells.
        for (Slide& s : slides_) s = Slide{};
    } else if (before != in_.tileIds) {
        // Each tile that changed cell slides from where it is drawn now.
        for (int id = 0; id < 9; ++id) {
            const int oldCell = int(before.indexOf(id));
            const int newCell = cellOfTile(id);
            if (oldCell == newCell) continue;
            // Starting from the drawn position keeps a tile from jumping when it is moved again in
            // mid-slide. If tiles 0 and 4 trade cells, only those two get a new slide, and the
            // others keep any slide they have.
            slides_[id] = Slide{drawnAt.at(id), cellOrigin(newCell), now_};
        }
    }
    // A new deal shows its looks at once; on the same deal they blend.
    retargetLooks(!newDeal);
    update();
}

QPointF MatrixBoard::tilePosition(int tileId) const {
    const Slide& s = slides_.at(tileId);
    const QPointF target = cellOrigin(cellOfTile(tileId));
    if (s.start < 0) return target;
    const double t = std::clamp(double(now_ - s.start) / kSlideMs, 0.0, 1.0);
    if (t >= 1) return target;
    // easeOutBack runs a little past the target and settles back, so e can exceed 1 on the way.
    const double e = platform::Curves::easeOutBack.transform(t);
    return s.from + (target - s.from) * e;
}

double MatrixBoard::popScale(int tileId) const {
    if (popStart_ < 0) return 1;
    // The delay grows with the cell number, so the tiles appear one after another from cell 0 to
    // cell 8. Until its turn comes, a tile's t is held at 0.
    const qint64 delay = cellOfTile(tileId) * kPopStaggerMs;
    const double t = std::clamp(double(now_ - popStart_ - delay) / kPopMs, 0.0, 1.0);
    return elasticOut(t);
}

bool MatrixBoard::isSliding() const {
    for (int id = 0; id < 9; ++id)
        if (slides_.at(id).start >= 0 && now_ - slides_.at(id).start < kSlideMs) return true;
    return false;
}

void MatrixBoard::frame(qint64 ms) {
    now_ = ms;
    // The last tile starts after eight staggers and needs a full kPopMs from there, so the pop as
    // a whole lasts the sum of both.
    const bool popping = popStart_ >= 0 && now_ - popStart_ < kPopMs + 8 * kPopStaggerMs;
    if (!popping && !isSliding()) {
        popStart_ = -1;
        // Start times are cleared before the ticker stops, so they are not measured against its
        // clock when it runs again. The update below still draws the tiles at rest.
        for (Slide& s : slides_) s.start = -1;
        ticker_->stop();
    }
    update();
}

void MatrixBoard::paintTile(QPainter& p, QPointF origin, const QString& letter, Face face, double opacity) const {
    p.save();
    p.setOpacity(opacity);
    QRectF box(origin, QSizeF(kTile, kTile));
    box.translate(0, -kSelectedRise * kTile * face.selected);
    // The dark face, the green of a valid row over it, and the selection's over both.
    auto layer = [&](double shown, QColor top, QColor bottom, QColor border, double width, std::optional<QColor> glow, double reach) {
        if (shown <= 0) return;
        p.save();
        // setOpacity() replaces the painter's opacity instead of multiplying it, so the tile's own
        // opacity has to be included here.
        p.setOpacity(opacity * shown);
        if (glow) drawLayeredGlow(p, box, kTileRadius, *glow, reach);
        QLinearGradient g(box.topLeft(), box.bottomLeft());
        g.setColorAt(0, top);
        g.setColorAt(1, bottom);
        p.setBrush(g);
        p.setPen(QPen(border, width));
        p.drawRoundedRect(box, kTileRadius, kTileRadius);
        p.restore();
    };
    layer(1, kPlainTop, kPlainBottom, withAlpha(Qt::white, 0.08), 1, std::nullopt, 0);
    // The green gives way as the selection comes in: a valid tile at 0.25 selected shows 0.75
    // green. The letter colour below uses the same product, so face and letter change together.
    layer(face.valid * (1 - face.selected), kValidTop, kValidBottom, withAlpha(kArcadeGreen, 0.35), 1, withAlpha(kArcadeGreen, 0.28), 8);
    layer(face.selected, kSelectedTop, kSelectedBottom, withAlpha(Qt::white, 0.45), 1.5, withAlpha(palette_.accent, 0.45), 10);
    const QColor letterColour = lerpColor(Qt::white, kValidLetter, face.valid * (1 - face.selected));
    const double hinted = face.hinted;
    if (hinted > 0) {
        p.save();
        p.setOpacity(opacity * hinted);
        drawLayeredGlow(p, box, kTileRadius, withAlpha(kArcadeGold, 0.35), 8);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kArcadeGold, kHintBorder));
        // The inset is half the 3 unit pen, which keeps the whole border inside the tile.
        p.drawRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), kTileRadius, kTileRadius);
        p.restore();
    }
    QFont font(QStringLiteral("Cairo"));
    font.setWeight(QFont::Black);
    font.setPixelSize(int(kLetterSize));
    p.setFont(font);
    // The rectangle grows by a quarter tile above and below, so the centre stays put while letters
    // with a tall line get room.
    const QRectF text = box.adjusted(0, -kTile / 4, 0, kTile / 4);
    if (in_.tint) {
        p.setPen(withAlpha(*in_.tint, kShadowOpacity));
        // Four copies shifted by 1.5 units form a tinted edge; they come first so that the letter
        // itself lies on top.
        for (const QPointF d : {QPointF(1.5, 0), QPointF(-1.5, 0), QPointF(0, 1.5), QPointF(0, -1.5)})
            p.drawText(text.translated(d), Qt::AlignCenter, letter);
    }
    p.setPen(letterColour);
    p.drawText(text, Qt::AlignCenter, letter);
    p.restore();
}

void MatrixBoard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The origin is in widget pixels, so it has to be applied before the scale; after these two
    // calls everything is drawn in board units.
    p.translate(boxOrigin());
    p.scale(scale(), scale());
    if (in_.showRowBands) {
        for (int r = 0; r < 3; ++r) {
            const double valid = bandShown(r);
            const QRectF band(-kBandInset, r * kPitch - kBandInset, kBandWidth, kBandHeight);
            p.setBrush(lerpColor(withAlpha(Qt::white, kPlainBandFill), withAlpha(kArcadeGreen, kValidBandFill), valid));
            p.setPen(QPen(lerpColor(withAlpha(Qt::white, kPlainBandBorder), withAlpha(kArcadeGreen, kValidBandBorder), valid), 1));
            p.drawRoundedRect(band, kBandRadius, kBandRadius);
        }
    }
    if (in_.letters.size() < 9 || in_.tileIds.size() < 9) return;
    // Tiles in the order of their ids, so each keeps its place among the others wherever it stands.
    for (int id = 0; id < 9; ++id) {
        const int cell = cellOfTile(id);
        const double k = popScale(id);
        // A tile whose turn in the pop has not come has almost no size and is skipped.
        if (k <= 0.01) continue;
        const QPointF at = tilePosition(id);
        p.save();
        const QPointF centre = at + QPointF(kTile / 2, kTile / 2);
        // Moving the centre to the origin, scaling and moving back makes the tile grow from its
        // middle instead of the board's corner.
        p.translate(centre);
        p.scale(k, k);
        p.translate(-centre);
        const bool lifted = dragFrom_ == cell;
        // The tile left behind loses its selected look while it is dragged, because the copy under
        // the pointer carries it.
        const Face face{faces_[id].valid.at(), lifted ? 0.0 : faces_[id].selected.at(), faces_[id].hinted.at()};
        paintTile(p, at, in_.letters.at(cell), face, lifted ? kLeftBehindOpacity : 1.0);
        p.restore();
    }
    // The outline of the cell a dragged tile is over, and of the keyboard cursor.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(palette_.accent, kOutlineWidth));
    QList<int> outlined;
    if (dragFrom_)
        if (const std::optional<int> over = cellAt(dragAt_); over && *over != *dragFrom_) outlined << *over;
    if (in_.keyboardCell) outlined << *in_.keyboardCell;
    // The outline lies 3 units outside the tile, and its radius grows by the same 3, to 21, so the
    // corners stay parallel.
    for (int cell : outlined) p.drawRoundedRect(QRectF(cellOrigin(cell), QSizeF(kTile, kTile)).adjusted(-3, -3, 3, 3), kTileRadius + 3, kTileRadius + 3);
    if (dragFrom_) {
        // The dragged tile follows the pointer in its selected look.
        const QPointF b = (dragAt_ - boxOrigin()) / scale();
        // This comes last so the dragged tile covers the others, and half a tile is taken off to
        // centre it on the pointer.
        paintTile(p, b - QPointF(kTile / 2, kTile / 2), in_.letters.at(*dragFrom_), Face{0, 1, 0}, 1.0);
    }
}

void MatrixBoard::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    pressAt_ = e->position();
    // This stays empty for a press outside the tiles, which can then become neither a drag nor a
    // tap.
    pressCell_ = cellAt(e->position());
}

void MatrixBoard::mouseMoveEvent(QMouseEvent* e) {
    if (!pressAt_ || !(e->buttons() & Qt::LeftButton)) return;
    dragAt_ = e->position();
    // A short wobble within kDragStart still counts as a tap. Past it, the drag takes the cell
    // that was pressed, not the one now under the pointer, and since dragFrom_ is then set, the
    // pick-up is reported once per drag.
    if (!dragFrom_ && pressCell_ && QLineF(*pressAt_, e->position()).length() > kDragStart) {
        dragFrom_ = pressCell_;
        if (onPickUp_) onPickUp_();
    }
    if (dragFrom_) update();
}

void MatrixBoard::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !pressAt_) return;
    const std::optional<int> from = dragFrom_;
    const std::optional<int> pressed = pressCell_;
    // The press and drag state is copied and cleared before any callback runs, so inputs sent in
    // response meet a board with no drag in progress.
    pressAt_.reset();
    pressCell_.reset();
    dragFrom_.reset();
    update();
    if (from) {
        // A drop on the tile's own cell or off the board does nothing.
        if (const std::optional<int> to = cellAt(e->position()); to && *to != *from && onDrop_) onDrop_(*from, *to);
        // A drag ends here whatever it hit, so dropping a tile back on its own cell is not taken
        // as a tap.
        return;
    }
    // A tap needs press and release on the same cell.
    if (pressed && cellAt(e->position()) == pressed && onTap_) onTap_(*pressed);
}

}  // namespace app
