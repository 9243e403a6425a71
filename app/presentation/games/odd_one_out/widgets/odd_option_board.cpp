/*
 * Paints the tiles and the banner by hand and blends their changes of look.
 * OddOptionBoard::setInputs() keeps one tile per option, gets each tile's state from stateOf() and
 * lays the tiles out; a click only reports the tile's index through the callback. Tile and banner
 * fade the same way: a progress value restarts at 0 and runs to 1, while paintEvent() draws the
 * old look and the new with opacities that add up to 1. The old look therefore has to be saved
 * before the new fields are written.
 */
#include "app/presentation/games/odd_one_out/widgets/odd_option_board.h"

#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/presentation/shared/games/arcade.style.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/games/shared/game_paint.h"
#include "platform/views/svg_icon.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace app {

namespace {

// Applied on all four sides of a cell, so neighbouring tiles stand 10 apart and outer tiles 5 from
// the board's edge.
constexpr int kTileMargin = 5;
constexpr int kOddOptionBoardTileRadius = 16;
constexpr int kIcon = 18;
constexpr int kLabelSize = 26;
constexpr int kBannerInset = 16;
constexpr int kBannerRadius = 14;

}  // namespace

// --- OddOptionTile ----------------------------------------------------------------------------

OddOptionTile::OddOptionTile(ArcadePalette palette, QWidget* parent)
    : QAbstractButton(parent), palette_(palette), looks_(new LookFader(this)) {
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(kMinHeight);
    // A focused button takes Space as a click on itself; without focus, a tile that was just
    // clicked leaves the keys to the page.
    setFocusPolicy(Qt::NoFocus);
}

void OddOptionTile::setInputs(const QString& root, OddTileState state, bool highlighted, std::optional<QColor> glow) {
    // Plain text: a root is never read as markup.
    const QString shown = AppUtils::splitRootLetters(canonicalGameRoot(root));
    // The same root moves to its new look; a new question's stands at once.
    const bool sameRoot = shown == shown_;
    // Only a change of state or highlight starts a blend. If the root alone changes, the new text
    // is simply painted in the current look.
    if (state != state_ || highlighted != highlighted_) {
        // When a change arrives in the middle of a blend, the look that is more visible is kept as
        // the old one. At 0.3 the old look still shows at 0.7, so was_ stays; at 0.6 the current
        // look takes its place.
        const bool pastHalf = look_.at() >= 0.5;
        if (pastHalf) {
            was_ = state_;
            wasHighlighted_ = highlighted_;
        }
        look_ = LookFade(0);
        looks_->retarget(look_, 1, kLookMs, sameRoot);
    }
    // The fields are written only now, because the comparison with the old root and the saved look
    // above need their previous values.
    shown_ = shown;
    state_ = state;
    highlighted_ = highlighted;
    glow_ = glow;
    setAccessibleName(shown_);
    // A disabled button sends no clicks, so a ruled-out tile cannot be picked by tapping.
    setEnabled(state != OddTileState::eliminated);
    update();
}

void OddOptionTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The old look leaves as the new one comes.
    const double t = look_.at();
    // At a progress of 0.25 the old look is painted at 0.75 and the new one over it at 0.25; at 1
    // the old look is skipped. Both passes draw the same text, shown_.
    if (t < 1) paintLook(p, was_, wasHighlighted_, 1 - t);
    paintLook(p, state_, highlighted_, t);
}

void OddOptionTile::paintLook(QPainter& p, OddTileState state, bool highlighted, double opacity) {
    if (opacity <= 0) return;
    p.save();
    p.setOpacity(opacity);
    // The inset leaves room for the border: a line of width 2 reaches 1 beyond its path and would
    // otherwise be cut off at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QPainterPath path;
    path.addRoundedRect(r, kOddOptionBoardTileRadius, kOddOptionBoardTileRadius);
    // The glow under the tile.
    if (state == OddTileState::intruder || state == OddTileState::idle) {
        const QColor g = state == OddTileState::intruder ? kArcadeGreen : palette_.glow;
        p.setPen(QPen(withAlpha(g, state == OddTileState::intruder ? 0.45 : 0.2), 3));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(-0.5, 1, 0.5, 1.5), kOddOptionBoardTileRadius, kOddOptionBoardTileRadius);
    }
    QLinearGradient fill(0, 0, 0, height());
    switch (state) {
    case OddTileState::intruder:
        fill.setColorAt(0, withAlpha(kArcadeGreen, 0.32));
        fill.setColorAt(1, withAlpha(kArcadeGreen.darker(160), 0.32));
        p.fillPath(path, fill);
        break;
    case OddTileState::wrongPick:
        fill.setColorAt(0, withAlpha(kArcadeRed, 0.30));
        fill.setColorAt(1, withAlpha(kArcadeRed.darker(160), 0.30));
        p.fillPath(path, fill);
        break;
    case OddTileState::idle:
        fill.setColorAt(0, withAlpha(palette_.accent, 0.85));
        fill.setColorAt(1, withAlpha(palette_.shade, 0.85));
        p.fillPath(path, fill);
        break;
    // Members and ruled-out tiles get no fill, only the faint border chosen below.
    case OddTileState::member:
    case OddTileState::eliminated: break;
    }
    QColor border;
    double line = 1.2;
    switch (state) {
    case OddTileState::wrongPick: border = kArcadeRed; break;
    case OddTileState::intruder:
        border = kArcadeGreen;
        line = 2;
        break;
    case OddTileState::member:
    case OddTileState::eliminated: border = withAlpha(Qt::white, 0.4); break;
    case OddTileState::idle: border = palette_.accent; break;
    }
    // Comes after the switch so that gold replaces the border of whichever state the tile has;
    // fill, icon and ink still tell the state.
    if (highlighted) {
        border = kArcadeGold;
        line = 2;
    }
    p.setPen(QPen(border, line));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);

    QColor ink = Qt::white;
    switch (state) {
    case OddTileState::idle: ink = Qt::white; break;
    case OddTileState::eliminated: ink = withAlpha(Qt::white, 0.4); break;
    case OddTileState::member: ink = withAlpha(Qt::white, 0.7); break;
    case OddTileState::intruder: ink = kArcadeGreen; break;
    case OddTileState::wrongPick: ink = kArcadeRed; break;
    }
    // The icon at the top end corner.
    QString icon;
    if (state == OddTileState::intruder) icon = QStringLiteral("check");
    else if (state == OddTileState::wrongPick) icon = QStringLiteral("x");
    else if (state == OddTileState::eliminated) icon = QStringLiteral("minus");  // the blocked sign of the icon set
    if (!icon.isEmpty()) {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The end corner is on the left in a right-to-left layout. For a tile 160 wide the icon
        // starts at x 10 there, and at 160 - 10 - 18 = 132 in a left-to-right one.
        const QRectF box(rtl ? 10 : width() - 10 - kIcon, 10, kIcon, kIcon);
        platform::SvgIcon::paint(p, appIconPath(icon), ink, box);
    }
    // The label, scaled down to fit.
    QFont f = cairoFont(kLabelSize, QFont::Black);
    const QRectF text = r.adjusted(12, 6, -12, -6);
    const double wide = QFontMetricsF(f).horizontalAdvance(shown_);
    // Shrinks in proportion and rounds down: a label 200 wide in a space of 150 gets 26 * 150 /
    // 200 = 19.5, so 19. The size stops at 10, and a label of no width keeps the full size, which
    // avoids a division by zero.
    if (wide > text.width() && wide > 0) f.setPixelSize(std::max(10, int(std::floor(kLabelSize * text.width() / wide))));
    p.setFont(f);
    // Set after the icon is drawn, so it dims only the label. It multiplies with the ink's own
    // alpha of 0.4, which leaves the text at about 0.18 in a finished look.
    if (state == OddTileState::eliminated) p.setOpacity(opacity * 0.45);
    if (state == OddTileState::idle && glow_) {
        // A tinted copy, 1.5 lower, is drawn first so that the label itself lies on top of it.
        p.setPen(withAlpha(*glow_, 0.55));
        p.drawText(text.translated(0, 1.5), Qt::AlignCenter, shown_);
    }
    p.setPen(ink);
    p.drawText(text, Qt::AlignCenter, shown_);
    p.restore();
}

// --- OddOptionBoard ---------------------------------------------------------------------------

OddOptionBoard::OddOptionBoard(ArcadePalette palette, std::function<void(int)> onTap, QWidget* parent)
    : QWidget(parent), palette_(palette), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("oddOptionBoard"));
    setMinimumHeight(2 * (OddOptionTile::kMinHeight + 2 * kTileMargin));
}

// Once revealed, the answer overrides earlier eliminations, and the intruder is tested before the
// pick, so a right pick shows as the intruder and not as a wrong pick. With the intruder at 2 and
// a pick of 0, tile 0 is the wrong pick and the others are members. A pick of -1 matches no tile.
OddTileState OddOptionBoard::stateOf(const Inputs& in, int i) {
    if (in.revealed) {
        if (i == in.intruderIndex) return OddTileState::intruder;
        if (i == in.chosenIndex) return OddTileState::wrongPick;
        return OddTileState::member;
    }
    return in.eliminated.contains(i) ? OddTileState::eliminated : OddTileState::idle;
}

// Tiles are reused from question to question, and only the difference in number is created or
// deleted.
void OddOptionBoard::setInputs(const Inputs& in) {
    while (tiles_.size() < in.options.size()) {
        auto* tile = new OddOptionTile(palette_, this);
        // The captured index stays right for the tile's whole life, because tiles are added and
        // removed only at the end of the list.
        const int i = int(tiles_.size());
        connect(tile, &QAbstractButton::clicked, this, [this, i] {
            if (onTap_) onTap_(i);
        });
        tiles_ << tile;
        // Qt leaves a child hidden when it is added to a parent that is already visible, so it has
        // to be shown explicitly.
        tile->show();
    }
    while (tiles_.size() > in.options.size()) delete tiles_.takeLast();
    // The highlight applies only to a revealed board, so a root left over from earlier cannot mark
    // a tile on an open question.
    for (int i = 0; i < tiles_.size(); ++i)
        tiles_[i]->setInputs(in.options.at(i), stateOf(in, i), in.revealed && in.options.at(i) == in.highlightedRoot,
                             in.glow);
    // The number of rows may have changed without any resize event, so the layout is redone here
    // as well.
    place();
}

void OddOptionBoard::resizeEvent(QResizeEvent*) { place(); }

void OddOptionBoard::place() {
    const int n = int(tiles_.size());
    if (n == 0) return;
    // Rounds up, so 5 options take 3 rows and the last tile stands alone at the start side of its
    // row.
    const int rows = (n + 1) / 2;
    const double cellW = width() / 2.0;
    const double cellH = double(height()) / rows;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < n; ++i) {
        const int row = i / 2;
        // The first option at the start side of its row.
        const int col = rtl ? 1 - i % 2 : i % 2;
        // On a board of 300 by 240 with 5 tiles, cells are 150 by 80. Tile 3 is in row 1, in
        // column 1 left to right or column 0 right to left, and measures 140 by 70 after the
        // margins.
        const QRectF cell(col * cellW, row * cellH, cellW, cellH);
        tiles_[i]->setGeometry(cell.adjusted(kTileMargin, kTileMargin, -kTileMargin, -kTileMargin).toRect());
    }
}

// --- RelationBanner ---------------------------------------------------------------------------

RelationBanner::RelationBanner(QWidget* parent) : QWidget(parent), looks_(new LookFader(this)) {
    setObjectName(QStringLiteral("relationBanner"));
    // The height is fixed even while nothing is painted, so a verdict appears without pushing the
    // board down.
    setFixedHeight(kHeight);
}

void RelationBanner::setInputs(bool revealed, const QString& summary, Outcome outcome) {
    // Unchanged inputs stop here; otherwise each refresh of the page would start the fade again.
    if (revealed == revealed_ && summary == summary_ && outcome == outcome_) return;
    // What shows now leaves as the new summary or outcome comes.
    if (swap_.at() >= 0.5) was_ = {revealed_, summary_, outcome_};
    revealed_ = revealed;
    summary_ = summary;
    outcome_ = outcome;
    // Restarts from 0 even in the middle of a fade; what was most visible at that moment has
    // already gone into was_.
    swap_ = LookFade(0);
    looks_->retarget(swap_, 1, kSwapMs);
}

QString RelationBanner::verdictText() const { return verdictOf(revealed_, outcome_); }

QString RelationBanner::verdictOf(bool revealed, Outcome outcome) {
    if (!revealed) return {};
    switch (outcome) {
    case Outcome::right: return QStringLiteral("أصبت! هذا هو الدخيل");
    case Outcome::wrong: return QStringLiteral("ليس هو — الدخيل مُعلَّم بالأخضر");
    case Outcome::none: break;
    }
    // Reached when the board is revealed without a pick, which is worded as time having run out.
    return QStringLiteral("انتهى الوقت — هذا هو الدخيل");
}

void RelationBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double t = swap_.at();
    if (t < 1) paintShown(p, was_, 1 - t);
    paintShown(p, {revealed_, summary_, outcome_}, t);
}

void RelationBanner::paintShown(QPainter& p, const Shown& shown, double opacity) const {
    // An unrevealed banner paints nothing, so the first reveal is a plain fade-in and a return to
    // an open question a plain fade-out.
    if (!shown.revealed || opacity <= 0) return;
    p.save();
    p.setOpacity(opacity);
    const QColor c = shown.outcome == Outcome::right ? kArcadeGreen : shown.outcome == Outcome::wrong ? kArcadeRed : kArcadeGold;
    // The extra half pixel puts the 1-wide outline on pixel centres, which keeps its straight
    // edges sharp.
    const QRectF r = QRectF(rect()).adjusted(kBannerInset + 0.5, 0.5, -kBannerInset - 0.5, -0.5);
    p.setPen(QPen(withAlpha(c, 0.45), 1));
    p.setBrush(withAlpha(c, 0.12));
    p.drawRoundedRect(r, kBannerRadius, kBannerRadius);
    const QString relation = shown.summary.isEmpty() ? QString() : QStringLiteral("العلاقة: ") + shown.summary;
    const QRectF inner = r.adjusted(12, 3, -12, -3);
    // The verdict takes the whole height when there is no relation. Otherwise, at the height of
    // 46, the inner area is 39: about 21.5 for the verdict and 17.5 for the relation.
    const double top = relation.isEmpty() ? inner.height() : inner.height() * 0.55;
    QFont vf = cairoFont(12, QFont::Black);
    p.setFont(vf);
    p.setPen(c);
    p.drawText(QRectF(inner.left(), inner.top(), inner.width(), top), Qt::AlignCenter,
               QFontMetricsF(vf).elidedText(verdictOf(shown.revealed, shown.outcome), Qt::ElideRight, inner.width()));
    if (!relation.isEmpty()) {
        QFont rf = cairoFont(11, QFont::Normal);
        p.setFont(rf);
        p.setPen(withAlpha(Qt::white, 0.7));
        p.drawText(QRectF(inner.left(), inner.top() + top, inner.width(), inner.height() - top), Qt::AlignCenter,
                   QFontMetricsF(rf).elidedText(relation, Qt::ElideRight, inner.width()));
    }
    p.restore();
}

}  // namespace app
