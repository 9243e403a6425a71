/*
 * Shows the state of a running card session: a strip coloured by the move made on each card, a row
 * of counts per move, glows that follow a drag, and a bar of move buttons. The widgets read the
 * controller's values with peek() and register ever() callbacks that repaint or refresh them when
 * those values change. The strip's proportional form and the counts both rest on countMoves(), so
 * they agree on what counts as a move. Control goes the other way through the bar, whose buttons
 * trigger a move on the deck controller.
 */
#include "app/presentation/learning_journey/widgets/journey_progress.h"

#include "app/data/services/learning.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/glass.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/learning_journey/controllers/learning_journey.controller.h"
#include "app/presentation/shared/journey/single_action_button.widget.h"
#include "platform/registry/rx.h"
#include "platform/views/curves.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>

namespace app {

namespace {

// The strip
constexpr int kSegmentGap = 3;
constexpr int kStripHeight = 5;
constexpr double kTrackAlpha = 0.20;
// The counts
constexpr int kDot = 7;
constexpr int kDotGap = 5;
constexpr int kStatGap = 16;
constexpr int kDividerHeight = 14;
// The glows
constexpr double kGlowFrom = 12;
constexpr double kGlowFull = 110;
// Opacity at the outer edge for strength 1; a glow at strength 0.5 starts at 0.19.
constexpr double kGlowAlpha = 0.38;
constexpr int kRightGlowWidth = 90;
constexpr int kVerticalGlowHeight = 120;
// The bar
constexpr int kBarSpacing = 6;

QColor trackColor(const ThemeData& t) {
    QColor c = t.colorScheme.onSurfaceVariant;
    c.setAlphaF(kTrackAlpha);
    return c;
}

// Slots are indexed by the enum's own value, so next, revision and skip have to be 0, 1 and 2:
// parts() and SessionStatsRow pair slot m with moves[m] in that order. A back entry has no slot
// and is skipped.
std::array<int, 3> countMoves(const QHash<int, SwipeDeckAction>& actions) {
    std::array<int, 3> k{0, 0, 0};
    for (SwipeDeckAction a : actions)
        if (a != SwipeDeckAction::back) ++k[size_t(a)];
    return k;
}

}  // namespace

// --- JourneyProgressStrip ---------------------------------------------------------------------

JourneyProgressStrip::JourneyProgressStrip(LearningJourneyController* controller, QWidget* parent)
    : QWidget(parent), c_(controller) {
    setObjectName(QStringLiteral("journeyProgressStrip"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    onThemeChanged(this);
    retarget();
    t_ = 1;
    // retarget() may have started a tween, but with equal start and target colours it has nothing
    // to show, so the strip opens in its final colours.
    from_ = to_;
    platform::ever(c_->cardActions, this, [this] { retarget(); });
    // When the loaded cards change, the colours snap to their targets instead of fading.
    platform::ever(c_->loadedChunks, this, [this] {
        retarget();
        from_ = to_;
        t_ = 1;
        update();
    });
}

int JourneyProgressStrip::cardCount() const { return int(c_->loadedChunks.peek().size()); }

QColor JourneyProgressStrip::targetColor(int i) const {
    const auto it = c_->cardActions.peek().constFind(i);
    // A card with no entry, or whose entry is back, returns to the neutral track colour.
    if (it == c_->cardActions.peek().constEnd() || *it == SwipeDeckAction::back) return trackColor(AppTheme::of(this));
    return moveColor(*it);
}

void JourneyProgressStrip::retarget() {
    // The colour lists stop at kMaxSegments because a longer session is painted from parts()
    // instead of card by card.
    const int n = std::min(cardCount(), kMaxSegments);
    QList<QColor> now;
    // Captures what is on screen before from_, to_ and t_ are overwritten, since segmentColor()
    // reads all three. A fade interrupted halfway thus goes on from its blended colour instead of
    // jumping. Cards beyond the old list start at their target and don't fade.
    for (int i = 0; i < n; ++i) now << (i < to_.size() ? segmentColor(i) : targetColor(i));
    QList<QColor> next;
    for (int i = 0; i < n; ++i) next << targetColor(i);
    from_ = now;
    to_ = next;
    t_ = 0;
    // With reduced motion the strip goes straight to the end state and no new tween is started.
    if (AppTheme::instance().reduceMotion.peek()) {
        t_ = 1;
        update();
        return;
    }
    tween_.run({0.0, 1.0, kColourMs, platform::Curves::easeOut}, [this](double v) {
        t_ = v;
        update();
    });
}

QColor JourneyProgressStrip::segmentColor(int i) const {
    // An index outside the target list gives an invalid colour. Below, a missing start colour
    // falls back to the target, so the blend stays constant.
    if (i < 0 || i >= to_.size()) return {};
    return lerpColor(from_.value(i, to_[i]), to_[i], t_);
}

QList<std::pair<QColor, int>> JourneyProgressStrip::parts() const {
    const std::array<int, 3> k = countMoves(c_->cardActions.peek());
    // Cards without a move: 10 cards with 4, 2 and 1 moves leave 3. The clamp keeps the rest from
    // going negative if more moves are recorded than cards are loaded.
    const int rest = std::max(0, cardCount() - k[0] - k[1] - k[2]);
    QList<std::pair<QColor, int>> out;
    const SwipeDeckAction moves[] = {SwipeDeckAction::next, SwipeDeckAction::revision, SwipeDeckAction::skip};
    for (int m = 0; m < 3; ++m)
        if (k[size_t(m)] > 0) out.append({moveColor(moves[m]), k[size_t(m)]});
    if (rest > 0) out.append({trackColor(AppTheme::of(this)), rest});
    return out;
}

QSize JourneyProgressStrip::sizeHint() const { return {200, kStripHeight}; }

void JourneyProgressStrip::paintEvent(QPaintEvent*) {
    const int n = cardCount();
    // Without this return, the widths below would be divided by zero.
    if (n == 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF r(0, (height() - kStripHeight) / 2.0, width(), kStripHeight);
    const double radius = kStripHeight / 2.0;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (n > kMaxSegments) {
        // One rounded bar cut into its parts in proportion.
        QPainterPath bar;
        bar.addRoundedRect(r, radius, radius);
        // The clip rounds the two ends of the bar while the cuts between its parts stay straight.
        p.setClipPath(bar);
        double x = 0;
        for (const auto& [color, count] : parts()) {
            // For 100 cards on a 200 px strip, 25 next moves take 200 * 25 / 100 = 50 px.
            const double w = r.width() * count / n;
            p.fillRect(QRectF(rtl ? r.right() - x - w : r.left() + x, r.top(), w, r.height()), color);
            x += w;
        }
        return;
    }
    // The gaps come off first: ten segments on 200 px get (200 - 27) / 10 = 17.3 px each, and the
    // second starts 20.3 px from the start edge, which is the right one in right-to-left layouts.
    const double w = (r.width() - kSegmentGap * (n - 1)) / n;
    for (int i = 0; i < n; ++i) {
        const double x = i * (w + kSegmentGap);
        p.setBrush(segmentColor(i));
        p.drawRoundedRect(QRectF(rtl ? r.right() - x - w : r.left() + x, r.top(), w, r.height()), radius, radius);
    }
}

// --- SessionStatsRow --------------------------------------------------------------------------

SessionStatsRow::SessionStatsRow(LearningJourneyController* controller, QWidget* parent) : QWidget(parent), c_(controller) {
    setObjectName(QStringLiteral("sessionStatsRow"));
    onThemeChanged(this);
    platform::ever(c_->cardActions, this, [this] { update(); });
    // Progress is watched separately so that today's count, read at paint time, is redrawn when it
    // changes.
    platform::ever(c_->learningService->progress, this, [this] { update(); });
}

std::array<int, 3> SessionStatsRow::counts() const { return countMoves(c_->cardActions.peek()); }

// A revision session leaves out today's count, and with it the divider.
bool SessionStatsRow::showsToday() const { return !c_->revisionSession.peek(); }

QSize SessionStatsRow::sizeHint() const {
    const QFontMetrics fm(appTextTheme().labelMedium.font());
    // The width is nominal, not measured from the pieces; paintEvent centres them in whatever
    // width it gets.
    return {320, fm.height() + 4};
}

void SessionStatsRow::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont labelFont = t.textTheme.labelMedium.font();
    const QFont numberFont = t.textTheme.labelMedium.withWeight(800).font();
    const QFontMetrics lfm(labelFont), nfm(numberFont);
    const MoveLabels& labels = MoveLabels::of(c_->revisionSession.peek());
    const std::array<int, 3> k = counts();
    struct Piece {
        std::optional<QColor> dot;
        QString label;
        QString number;
        QColor numberColor;
        bool divider = false;
    };
    QList<Piece> pieces;
    const SwipeDeckAction moves[] = {SwipeDeckAction::next, SwipeDeckAction::revision, SwipeDeckAction::skip};
    for (int m = 0; m < 3; ++m)
        pieces.append({moveColor(moves[m]), labels.of(moves[m]), QString::number(k[size_t(m)]), moveColor(moves[m])});
    if (showsToday()) {
        pieces.append({std::nullopt, {}, {}, {}, true});
        pieces.append({std::nullopt, QStringLiteral("اليوم"), QString::number(c_->todayLearnedRootsCount()),
                       t.colorScheme.tertiary});
    }
    // Has to add up the same steps the drawing loop advances by, or the row would sit off centre.
    // A dotted piece with a 40 px label and a 10 px number is 7 + 5 + 40 + 5 + 10 = 67 px.
    auto widthOf = [&](const Piece& piece) {
        if (piece.divider) return 1;
        return (piece.dot ? kDot + kDotGap : 0) + lfm.horizontalAdvance(piece.label) + kDotGap +
               nfm.horizontalAdvance(piece.number);
    };
    int total = 0;
    for (const Piece& piece : pieces) total += widthOf(piece);
    total += kStatGap * int(pieces.size() - 1);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Laid out from the start edge; each piece reads dot, label, number in the text's direction.
    double x = rtl ? (width() + total) / 2.0 : (width() - total) / 2.0;
    const double cy = height() / 2.0;
    // Moves x past a width and returns the left edge of the space just passed, which the drawing
    // calls need in both directions. With a 200 px block in a 320 px row, left-to-right starts at
    // 60 and the first dot gets 60; right-to-left starts at 260 and the dot gets 253.
    auto advance = [&](double w) {
        const double left = rtl ? x - w : x;
        x += rtl ? -w : w;
        return left;
    };
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const Piece& piece = pieces[i];
        if (piece.divider) {
            const double left = advance(1);
            p.fillRect(QRectF(left, cy - kDividerHeight / 2.0, 1, kDividerHeight), t.colorScheme.outlineVariant);
        } else {
            if (piece.dot) {
                const double left = advance(kDot);
                p.setPen(Qt::NoPen);
                p.setBrush(*piece.dot);
                p.drawEllipse(QRectF(left, cy - kDot / 2.0, kDot, kDot));
                advance(kDotGap);
            }
            const double lw = lfm.horizontalAdvance(piece.label);
            const double ll = advance(lw);
            p.setFont(labelFont);
            p.setPen(t.appColors.textMuted);
            drawPageText(p, QRectF(ll, 0, lw, height()), Qt::AlignCenter, piece.label, layoutDirection());
            advance(kDotGap);
            const double nw = nfm.horizontalAdvance(piece.number);
            const double nl = advance(nw);
            p.setFont(numberFont);
            p.setPen(piece.numberColor);
            drawPageText(p, QRectF(nl, 0, nw, height()), Qt::AlignCenter, piece.number, layoutDirection());
        }
        // No gap follows the last piece, matching the size() - 1 gaps counted in total.
        if (i + 1 < pieces.size()) advance(kStatGap);
    }
}

// --- EdgeGlows --------------------------------------------------------------------------------

EdgeGlowIntensities edgeGlowIntensities(QPointF o, std::optional<SwipeDeckAction> armed) {
    // Only the dominant axis counts, so at most one glow is lit; an exact diagonal is horizontal,
    // and a drag to the left lights nothing. Up to 12 px there is no glow, even for an armed move.
    // Beyond that the strength is distance / 110, capped at 1: an offset of (55, 10) gives right =
    // 0.5, or 1 at once if next is armed.
    EdgeGlowIntensities g;
    const bool horizontal = std::abs(o.x()) >= std::abs(o.y());
    if (horizontal && o.x() > kGlowFrom)
        g.right = armed == SwipeDeckAction::next ? 1.0 : std::clamp(o.x() / kGlowFull, 0.0, 1.0);
    if (!horizontal && o.y() < -kGlowFrom)
        g.top = armed == SwipeDeckAction::revision ? 1.0 : std::clamp(-o.y() / kGlowFull, 0.0, 1.0);
    if (!horizontal && o.y() > kGlowFrom)
        g.bottom = armed == SwipeDeckAction::skip ? 1.0 : std::clamp(o.y() / kGlowFull, 0.0, 1.0);
    return g;
}

EdgeGlows::EdgeGlows(LearningJourneyController* controller, QWidget* parent) : QWidget(parent), c_(controller) {
    setObjectName(QStringLiteral("edgeGlows"));
    // Mouse events pass through to what lies beneath, so the glows can cover other widgets without
    // taking their drags.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    platform::ever(c_->dragOffset, this, [this] { update(); });
    platform::ever(c_->armedAction, this, [this] { update(); });
}

EdgeGlowIntensities EdgeGlows::intensities() const {
    return edgeGlowIntensities(c_->dragOffset.peek(), c_->armedAction.peek());
}

void EdgeGlows::paintEvent(QPaintEvent*) {
    const EdgeGlowIntensities g = intensities();
    if (g == EdgeGlowIntensities{}) return;
    QPainter p(this);
    // Fills one band with a gradient: "from" lies on the widget's edge and "to" on the band's
    // inner side, so the move's colour fades inward to zero alpha.
    auto glow = [&](double strength, SwipeDeckAction move, QRectF band, QPointF from, QPointF to) {
        if (strength <= 0) return;
        QColor c = moveColor(move);
        c.setAlphaF(kGlowAlpha * strength);
        QColor clear = c;
        clear.setAlphaF(0);
        QLinearGradient gradient(from, to);
        gradient.setColorAt(0, c);
        gradient.setColorAt(1, clear);
        p.fillRect(band, gradient);
    };
    const QRectF r = rect();
    glow(g.right, SwipeDeckAction::next, QRectF(r.right() - kRightGlowWidth, r.top(), kRightGlowWidth, r.height()),
         QPointF(r.right(), 0), QPointF(r.right() - kRightGlowWidth, 0));
    glow(g.top, SwipeDeckAction::revision, QRectF(r.left(), r.top(), r.width(), kVerticalGlowHeight), QPointF(0, r.top()),
         QPointF(0, r.top() + kVerticalGlowHeight));
    glow(g.bottom, SwipeDeckAction::skip, QRectF(r.left(), r.bottom() - kVerticalGlowHeight, r.width(), kVerticalGlowHeight),
         QPointF(0, r.bottom()), QPointF(0, r.bottom() - kVerticalGlowHeight));
}

// --- SingleActionBar --------------------------------------------------------------------------

SingleActionBar::SingleActionBar(LearningJourneyController* controller, std::optional<MoveLabels> labels, bool showKeyHints,
                                 QWidget* parent)
    : QWidget(parent), c_(controller), ended_(controller->isEnded.peek()) {
    setObjectName(QStringLiteral("singleActionBar"));
    const MoveLabels names = labels.value_or(MoveLabels::learning());
    auto* inner = new QWidget;
    auto* row = cardRow(inner, {0, 0, 0, 0}, kBarSpacing);
    // The buttons start without a callback, which refresh() supplies. All four slots have to be
    // filled before it runs, because it dereferences each of them.
    for (SwipeDeckAction move : {SwipeDeckAction::next, SwipeDeckAction::revision, SwipeDeckAction::skip, SwipeDeckAction::back}) {
        auto* b = new SingleActionButton(moveIcon(move), names.of(move), moveColor(move), {}, false,
                                         showKeyHints ? std::optional<QString>(moveKeyHint(move)) : std::nullopt);
        b->setObjectName(QStringLiteral("journeyMove_") + swipeDeckActionName(move));
        buttons_[size_t(move)] = b;
        row->addWidget(b);
    }
    GlassPill::Style style;
    style.radius = 32;
    style.padding = QMargins(12, 8, 12, 6);
    auto* pill = new GlassPill(inner, style);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Equal stretches on both sides keep the pill centred.
    outer->addStretch(1);
    outer->addWidget(pill);
    outer->addStretch(1);
    refresh();
    platform::ever(c_->armedAction, this, [this] { refresh(); });
    // Whether back is possible is asked again each time the card index changes.
    platform::ever(c_->singleIndex, this, [this] { refresh(); });
}

// Gives each button a new callback and armed state. The deck is looked up on each call, so a
// different deck on the controller is picked up at the next refresh.
void SingleActionBar::refresh() {
    SwipeDeckController* deck = c_->deckController;
    QPointer<SwipeDeckController> weak = deck;
    auto move = [this, weak](SwipeDeckAction m) -> std::function<void()> {
        // An ended session leaves all four buttons with an empty callback, and back also gets one
        // when there is nowhere to go.
        if (ended_) return {};
        if (m == SwipeDeckAction::back && !c_->canGoBackSingle()) return {};
        // A button keeps its callback between refreshes, so the callback holds a weak pointer: if
        // the deck has been destroyed by then, the tap does nothing.
        return [weak, m] {
            if (weak) weak->trigger(m);
        };
    };
    const std::optional<SwipeDeckAction> armed = c_->armedAction.peek();
    for (SwipeDeckAction m : {SwipeDeckAction::next, SwipeDeckAction::revision, SwipeDeckAction::skip, SwipeDeckAction::back}) {
        SingleActionButton* b = buttons_[size_t(m)];
        b->setOnTap(move(m));
        // Back is never marked as armed, even if armedAction holds it.
        b->setArmed(m != SwipeDeckAction::back && armed == m);
    }
}

}  // namespace app
