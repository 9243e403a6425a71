/*
 * Shows a grid of turning cards and reports taps on them, keeping no game rules of its own. Each
 * setInputs call brings a full snapshot of the round; tiles are rebuilt only when the cards differ
 * from the last snapshot, and applyFlags then derives every tile's flags from the snapshot and the
 * cursor. A tile animates the change between old and new flags and paints itself from two running
 * numbers, its turn and its opacity. A mouse release and the activate key both end in the
 * onCardTap callback with a card id. The column count found during layout is also what the arrow
 * keys count with.
 */
#include "app/presentation/games/memory/widgets/memory_board.h"

#include "app/presentation/shared/games/arcade.style.h"
#include "platform/accessibility/semantics.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/shared/games/game_keys.h"
#include "app/presentation/games/shared/game_paint.h"
#include "platform/views/curves.h"
#include "platform/views/svg_icon.h"
#include "platform/views/ticker.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// The focus ring
constexpr double kFocusWidth = 2.5;
constexpr double kRadius = 14;
// Dimming of a matched card
constexpr double kMatchedOpacity = 0.78;
// The back
const QColor kBackTop = QColor::fromRgba(0xFF34305C);
const QColor kBackBottom = QColor::fromRgba(0xFF221F3D);
constexpr double kBackBorderOpacity = 0.10;
constexpr double kSparkleOpacity = 0.45;
// A share is a fraction of the drawn card's width, held between its Min and Max in pixels. A card
// 60 wide gets a sparkle of 20.4; one 120 wide would get 40.8 and is held to 34.
constexpr double kSparkleShare = 0.34;
constexpr double kSparkleMin = 14;
constexpr double kSparkleMax = 34;
// The face
const QColor kDeepGreen = QColor::fromRgba(0xFF15803D);
constexpr double kMatchedTint = 0.26;
constexpr double kMatchedBorder = 0.75;
constexpr double kCheckShare = 0.22;
constexpr double kCheckMin = 12;
constexpr double kCheckMax = 20;
constexpr double kSelectedBorder = 2;
constexpr double kHintedBorder = 0.85;
constexpr double kAccentTint = 0.22;
constexpr double kAccentBorder = 0.60;
constexpr double kBorder = 1.2;
const QColor kFaceBase = QColor::fromRgba(0xFF2A2650);
// The face text
constexpr double kRootShare = 0.24, kRootMin = 13, kRootMax = 24;
constexpr double kMeaningShare = 0.145, kMeaningMin = 8.5, kMeaningMax = 13;
constexpr double kAloneShare = 0.3, kAloneMin = 15, kAloneMax = 30;
// Equals the two 6 pixel insets that paintFace takes off above and below the text, so the two have
// to change together.
constexpr double kTextPadding = 12;
constexpr double kRootLine = 1.3;
constexpr double kMeaningLine = 1.35;
constexpr double kTextGap = 3;
constexpr int kMostMeaningLines = 3;
constexpr double kGlowOpacity = 0.55;
// The gold glow of a hinted or selected card
constexpr double kGlowReach = 9;

}  // namespace

// The closures below read tap_ and flags_ when they are called, since both change after
// construction. The label follows flags_.faceUp, which switches at once, and not the animated
// flip_; a face-down card's label gives away neither root nor meaning.
MemoryCardTile::MemoryCardTile(MemoryCard card, ArcadePalette palette, QWidget* parent)
    : QWidget(parent), card_(std::move(card)), palette_(palette) {
    ticker_ = new platform::Ticker(this);
    connect(ticker_, &platform::Ticker::tick, this, [this](qint64 ms) { animate(ms); });
    // Face down it is a hidden card; face up, what it shows. A press turns it as a tap does.
    platform::Semantics s = platform::Semantics::button(
        [this] {
            if (tap_) tap_();
        },
        [this] {
            if (!flags_.faceUp) return QString::fromUtf8("بطاقة مقلوبة");
            return card_.meaning.isEmpty() ? card_.root : card_.root + QStringLiteral(" — ") + card_.meaning;
        });
    s.selected = [this] { return flags_.selected; };
    s.actions.first().available = [this] { return bool(tap_); };
    platform::declareSemantics(this, std::move(s));
}

void MemoryCardTile::setFlags(const Flags& flags) {
    if (flags == flags_) return;
    const bool turn = flags.faceUp != flags_.faceUp;
    // A matched card picked in the review returns to full opacity.
    const double dimTarget = flags.matched && !flags.selected ? kMatchedOpacity : 1.0;
    // Compared with the target and not with the present dim_, so new flags that arrive during a
    // fade do not begin it again.
    const bool dimChange = dimTarget != dimTo_;
    flags_ = flags;
    if (!ticker_->isActive() && (turn || dimChange)) ticker_->start();
    const qint64 now = ticker_->isActive() ? ticker_->elapsed() : 0;
    if (turn) {
        // Starts from wherever the card stands now: one turned back at flip_ 0.4 goes from 0.4 to
        // 0 instead of jumping to fully open first.
        flipFrom_ = flip_;
        flipTo_ = flags.faceUp ? 1 : 0;
        flipStart_ = now;
    }
    if (dimChange) {
        dimFrom_ = dim_;
        dimTo_ = dimTarget;
        dimStart_ = now;
    }
    update();
}

// An empty function makes the tile inert: the arrow cursor returns, a mouse release does nothing,
// and the semantic action reports itself unavailable.
void MemoryCardTile::setTap(std::function<void()> tap) {
    tap_ = std::move(tap);
    setCursor(tap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void MemoryCardTile::animate(qint64 ms) {
    // With flipStart_ at 100, a tick at 260 gives 160 / 320 = 0.5. The clamp holds the value at 0
    // before the start and at 1 after the end.
    const double f = std::clamp(double(ms - flipStart_) / kFlipMs, 0.0, 1.0);
    flip_ = flipFrom_ + (flipTo_ - flipFrom_) * platform::Curves::easeInOut.transform(f);
    const double d = std::clamp(double(ms - dimStart_) / kDimMs, 0.0, 1.0);
    dim_ = dimFrom_ + (dimTo_ - dimFrom_) * platform::Curves::easeOut.transform(d);
    // The turn takes 320 ms and the fade 420, so the ticker may stop only when both have reached
    // their end.
    if (f >= 1 && d >= 1) ticker_->stop();
    update();
}

// The release has to land inside the tile, so dragging off the card before letting go cancels the
// press.
void MemoryCardTile::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && tap_) tap_();
}

// Sizes follow the width, and the height left under the root decides the meaning's lines. For 60
// by 50 the root is 14.4 and the meaning 8.7, leaving 16.28 for lines of 11.745: one line. At
// height 40 only 6.28 is left, so the root stands alone at 18.
MemoryCardTile::FaceText MemoryCardTile::faceTextFor(double width, double height, bool withMeaning) {
    FaceText t;
    if (withMeaning) {
        const double r = std::clamp(kRootShare * width, kRootMin, kRootMax);
        const double m = std::clamp(kMeaningShare * width, kMeaningMin, kMeaningMax);
        const int lines = int(std::floor((height - kTextPadding - kRootLine * r - kTextGap) / (kMeaningLine * m)));
        if (lines > 0) return {r, m, std::min(lines, kMostMeaningLines)};
    }
    t.rootSize = std::clamp(kAloneShare * width, kAloneMin, kAloneMax);
    return t;
}

// Points go through the product from left to right: the centre is moved to the origin, turned,
// then moved back. A v of 0 changes nothing, while 0.5 or -0.5 puts the card edge on with no
// visible width.
QTransform MemoryCardTile::flipTransform(double v, QSizeF size) {
    const double a = M_PI * v;
    // Rotation about the vertical axis with perspective entry (3, 2) = 0.0012: x' = x cos a,
    // w = 1 - 0.0012 x sin a, about the card's centre.
    const QTransform turn(std::cos(a), 0, -kPerspective * std::sin(a), 0, 1, 0, 0, 0, 1);
    QTransform t;
    t.translate(size.width() / 2, size.height() / 2);
    return QTransform::fromTranslate(-size.width() / 2, -size.height() / 2) * turn * t;
}

void MemoryCardTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    p.setOpacity(dim_);
    // Below half way the back shows; from half way the face, itself turned by a half turn so
    // that it reads the right way round.
    if (flip_ < 0.5) {
        // The swap at 0.5 goes unseen because both sides are edge on there. A flip_ of 0.75 draws
        // the face at -0.25, an eighth of a full turn from flat, and a flip_ of 1 draws it at 0,
        // flat.
        p.setTransform(flipTransform(flip_, size()));
        paintBack(p, box);
    } else {
        p.setTransform(flipTransform(flip_ - 1, size()));
        paintFace(p, box);
    }
    // The ring is drawn without the turn and the dimming, so the keyboard cursor stays flat and
    // fully visible while its card moves or is matched.
    p.resetTransform();
    p.setOpacity(1);
    if (flags_.focused) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(palette_.accent, kFocusWidth));
        // The inset is half the pen's 2.5 width, which puts the ring's outer edge exactly on the
        // widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(1.25, 1.25, -1.25, -1.25), kRadius, kRadius);
    }
}

void MemoryCardTile::paintBack(QPainter& p, const QRectF& box) const {
    QLinearGradient g(box.topLeft(), box.bottomRight());
    g.setColorAt(0, kBackTop);
    g.setColorAt(1, kBackBottom);
    p.setBrush(g);
    p.setPen(QPen(withAlpha(Qt::white, kBackBorderOpacity), kBorder));
    p.drawRoundedRect(box, kRadius, kRadius);
    const double icon = std::clamp(kSparkleShare * box.width(), kSparkleMin, kSparkleMax);
    platform::SvgIcon::paint(p, appIconPath(QStringLiteral("sparkles")), withAlpha(palette_.accent, kSparkleOpacity),
                             QRectF(box.center().x() - icon / 2, box.center().y() - icon / 2, icon, icon));
}

// Selected wins over matched, and matched over hinted, so a card in several states gets one
// border. The check further down tests matched alone, so a matched card picked in the review keeps
// it under the gold border.
void MemoryCardTile::paintFace(QPainter& p, const QRectF& box) const {
    p.setPen(Qt::NoPen);
    // The tints laid over this are translucent, so an opaque base has to come first.
    p.setBrush(kFaceBase);
    p.drawRoundedRect(box, kRadius, kRadius);
    QColor border;
    double borderWidth = kBorder;
    if (flags_.selected) {
        drawLayeredGlow(p, box, kRadius, withAlpha(kArcadeGold, 0.35), kGlowReach);
        border = kArcadeGold;
        borderWidth = kSelectedBorder;
    } else if (flags_.matched) {
        QLinearGradient g(box.topLeft(), box.bottomRight());
        g.setColorAt(0, withAlpha(kArcadeGreen, kMatchedTint));
        g.setColorAt(1, withAlpha(kDeepGreen, kMatchedTint));
        p.setBrush(g);
        p.drawRoundedRect(box, kRadius, kRadius);
        border = withAlpha(kArcadeGreen, kMatchedBorder);
    } else if (flags_.hinted) {
        drawLayeredGlow(p, box, kRadius, withAlpha(kArcadeGold, 0.35), kGlowReach);
        border = withAlpha(kArcadeGold, kHintedBorder);
    } else {
        QLinearGradient g(box.topLeft(), box.bottomRight());
        g.setColorAt(0, withAlpha(palette_.accent, kAccentTint));
        g.setColorAt(1, withAlpha(palette_.shade, kAccentTint));
        p.setBrush(g);
        p.drawRoundedRect(box, kRadius, kRadius);
        border = withAlpha(palette_.accent, kAccentBorder);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(border, borderWidth));
    p.drawRoundedRect(box, kRadius, kRadius);
    if (flags_.matched) {
        // The check in the top corner at the end side (the left in right-to-left reading).
        const double icon = std::clamp(kCheckShare * box.width(), kCheckMin, kCheckMax);
        platform::SvgIcon::paint(p, appIconPath(QStringLiteral("check")), kArcadeGreen, QRectF(box.left() + 6, box.top() + 6, icon, icon));
    }

    const QString letters = AppUtils::splitRootLetters(canonicalGameRoot(card_.root));
    // A card that is merely face up shows its root alone; its meaning waits for the match or the
    // review.
    const bool withMeaning = (flags_.matched || flags_.selected) && !card_.meaning.isEmpty();
    const FaceText t = faceTextFor(box.width(), box.height(), withMeaning);
    const QRectF inner = box.adjusted(6, 6, -6, -6);
    QFont rootFont = cairoFont(t.rootSize, QFont::Black);
    const double wide = QFontMetricsF(rootFont).horizontalAdvance(letters);
    // Shrinks the root by the ratio of the overflow: letters 120 wide at 24 pixels in a space of
    // 100 come down to 20. The meaning's lines were counted for the larger size, so shrinking only
    // leaves more room.
    if (wide > inner.width() && wide > 0) rootFont.setPixelSize(std::max(6, int(rootFont.pixelSize() * inner.width() / wide)));
    const double rootHeight = kRootLine * rootFont.pixelSize();
    const auto drawRoot = [&](const QRectF& at) {
        p.setFont(rootFont);
        if (flags_.tint) {
            // Four tinted copies shifted 1.5 pixels each way form a halo, so the white text has to
            // be drawn last.
            p.setPen(withAlpha(*flags_.tint, kGlowOpacity));
            for (const QPointF d : {QPointF(1.5, 0), QPointF(-1.5, 0), QPointF(0, 1.5), QPointF(0, -1.5)})
                p.drawText(at.translated(d), Qt::AlignCenter, letters);
        }
        p.setPen(Qt::white);
        p.drawText(at, Qt::AlignCenter, letters);
    };
    if (t.meaningLines <= 0) {
        drawRoot(inner);
        return;
    }
    // The root above the meaning, the pair centred in the card.
    const QFont meaningFont = cairoFont(t.meaningSize, QFont::Bold);
    const QFontMetricsF fm(meaningFont);
    // The layout only finds where the lines break; the pieces are drawn one by one further down.
    QTextLayout layout(card_.meaning, meaningFont);
    QTextOption option(Qt::AlignHCenter);
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (int i = 0; i < t.meaningLines; ++i) {
        QTextLine line = layout.createLine();
        // The text may run out before the allowed lines do, which is why the height is taken from
        // lines.size() and not from meaningLines.
        if (!line.isValid()) break;
        line.setLineWidth(inner.width());
        lines << card_.meaning.mid(line.textStart(), line.textLength()).trimmed();
        // When text remains after the last allowed line, that line is replaced by everything from
        // its start, elided to the width. If it starts at 40 with length 15 in a meaning of 70
        // characters, 55 < 70 and the cut is shown.
        if (i == t.meaningLines - 1 && line.textStart() + line.textLength() < card_.meaning.size())
            lines.last() = fm.elidedText(card_.meaning.mid(line.textStart()).trimmed(), Qt::ElideRight, inner.width());
    }
    layout.endLayout();
    const double lineHeight = kMeaningLine * t.meaningSize;
    const double total = rootHeight + kTextGap + lineHeight * lines.size();
    double y = inner.center().y() - total / 2;
    drawRoot(QRectF(inner.left(), y, inner.width(), rootHeight));
    y += rootHeight + kTextGap;
    p.setFont(meaningFont);
    p.setPen(withAlpha(Qt::white, 0.85));
    for (const QString& l : lines) {
        p.drawText(QRectF(inner.left(), y, inner.width(), lineHeight), Qt::AlignCenter, l);
        y += lineHeight;
    }
}

// onCardTap is called without a check, so it must hold a function.
MemoryBoard::MemoryBoard(ArcadePalette palette, std::function<void(int)> onCardTap, QWidget* parent)
    : QWidget(parent), palette_(palette), onCardTap_(std::move(onCardTap)) {
    setMinimumSize(120, 120);
    keys_ = new GameKeyListener(this, [this](const QKeyEvent& e) { return onKey(e); }, 0, true);
}

void MemoryBoard::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The board is placed in its page after it is made: find the page's keyboard scope now.
    if (!keys_->scope()) keys_->attach();
}

// Returns null for an id not on the board. The pointer lasts only until the next rebuild, which
// deletes the tiles.
MemoryCardTile* MemoryBoard::tileFor(int cardId) const {
    for (MemoryCardTile* t : tiles_)
        if (t->card().id == cardId) return t;
    return nullptr;
}

void MemoryBoard::setInputs(const Inputs& inputs) {
    bool newBoard = inputs.cards.size() != in_.cards.size();
    // Position counts too: the same cards in another order make a new board. The loop stops at the
    // first difference.
    for (int i = 0; !newBoard && i < inputs.cards.size(); ++i)
        newBoard = inputs.cards.at(i).id != in_.cards.at(i).id || inputs.cards.at(i).root != in_.cards.at(i).root;
    // Stored before the rebuild, which makes its tiles from in_.cards.
    in_ = inputs;
    if (newBoard) {
        // The cursor is an index into the old tiles and means nothing on a new board.
        cursor_.reset();
        rebuild();
    }
    applyFlags();
}

void MemoryBoard::rebuild() {
    qDeleteAll(tiles_);
    tiles_.clear();
    for (const MemoryCard& card : in_.cards) {
        auto* tile = new MemoryCardTile(card, palette_, this);
        // Qt leaves a child hidden when it is added to a parent already on screen, so each tile is
        // shown explicitly.
        tile->show();
        tiles_ << tile;
    }
    arrange();
}

// Matched and selected go by pair and mark both cards, while face up and hinted go by the single
// card. An empty selectedPairId or cursor_ equals no number, so nothing is marked then.
void MemoryBoard::applyFlags() {
    for (int i = 0; i < tiles_.size(); ++i) {
        MemoryCardTile* tile = tiles_.at(i);
        const MemoryCard& card = tile->card();
        MemoryCardTile::Flags f;
        f.faceUp = in_.faceUpIds.contains(card.id);
        f.matched = in_.matchedPairIds.contains(card.pairId);
        f.hinted = in_.hintedIds.contains(card.id);
        f.selected = in_.selectedPairId == card.pairId;
        f.focused = cursor_ == i;
        f.tint = in_.tint;
        tile->setFlags(f);
        const int id = card.id;
        // Set on every pass, because a change of interactive alone leaves the flags equal. A
        // face-up card not yet matched still sends its tap; the callback decides what that means.
        if (in_.interactive && !f.matched) tile->setTap([this, id] { onCardTap_(id); });
        else tile->setTap({});
    }
}

void MemoryBoard::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    arrange();
}

void MemoryBoard::arrange() {
    const int count = int(tiles_.size());
    if (count == 0) return;
    const MemoryGrid grid = MemoryEngine::gridFor(count, height(), width());
    // At least 1, since this is a divisor here and in onKey.
    columns_ = std::max(1, grid.columns);
    const double w = grid.cardWidth, h = grid.cardHeight;
    const int rows = grid.rows;
    const double totalHeight = rows * h + (rows - 1) * kGap;
    const double top = (height() - totalHeight) / 2;
    for (int i = 0; i < count; ++i) {
        const int row = i / columns_;
        // The last row may be short, and is centred by its own width. With 8 cards in 3 columns,
        // cards 100 wide and a board of 340, full rows start at x 228, 120 and 12; the last row's
        // two cards sit at 174 and 66.
        const int inRow = std::min(columns_, count - row * columns_);
        const double rowWidth = inRow * w + (inRow - 1) * kGap;
        // Reading order runs from the right: the row's first card at its right edge.
        const double right = (width() + rowWidth) / 2;
        const int position = i % columns_;
        const double x = right - position * (w + kGap) - w;
        const double y = top + row * (h + kGap);
        tiles_.at(i)->setGeometry(QRectF(x, y, w, h).toRect());
    }
}

GameKeyResult MemoryBoard::onKey(const QKeyEvent& event) {
    const int count = int(tiles_.size());
    if (count == 0) return GameKeyResult::ignored;
    if (const std::optional<std::pair<int, int>> step = GameKeys::stepOf(event, layoutDirection())) {
        if (!cursor_) {
            // The first arrow, whichever way it points, only brings the cursor up on the first
            // card.
            cursor_ = 0;
        } else {
            const int row = *cursor_ / columns_ + step->second;
            const int column = *cursor_ % columns_ + step->first;
            const int rows = (count + columns_ - 1) / columns_;
            const int next = row * columns_ + column;
            // Testing the column by itself stops a sideways step from running into the next row.
            // With 8 cards in 3 columns, down from index 4 reaches 7, but down from 5 would be 8
            // and stays put. A refused step still counts as handled.
            if (row >= 0 && row < rows && column >= 0 && column < columns_ && next < count) cursor_ = next;
        }
        applyFlags();
        return GameKeyResult::handled;
    }
    if (GameKeys::isActivate(event)) {
        // Without a cursor there is no card to turn, so the key is left for others.
        if (!cursor_) return GameKeyResult::ignored;
        const int i = std::clamp(*cursor_, 0, count - 1);
        const MemoryCard& card = tiles_.at(i)->card();
        // The same condition under which applyFlags gives a tile its tap, so keys and mouse reach
        // the same cards.
        if (in_.interactive && !in_.matchedPairIds.contains(card.pairId)) onCardTap_(card.id);
        return GameKeyResult::handled;
    }
    return GameKeyResult::ignored;
}

}  // namespace app
