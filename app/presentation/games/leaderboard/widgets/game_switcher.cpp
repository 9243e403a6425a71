/*
 * Paints the game tiles and runs the two scrolling pickers that hold them. Each new input replaces
 * the whole page of chips, so a chip keeps the selection it was built with: a click or a key only
 * reports through onSelect, and the tile lights up once a new input with that id comes back. When
 * the chosen id has changed, the picker scrolls its chip into view one event loop pass later, by a
 * tween on the scroll bar. The shared base asks each picker for its own scroll target: the rail
 * measures the real chip, the switcher counts in fixed strides.
 */
#include "app/presentation/games/leaderboard/widgets/game_switcher.h"

#include "app/presentation/shared/games/games_dark.h"
#include "app/infrastructure/utils/asset_path.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/presentation/shared/games/leaderboard.style.h"
#include "app/presentation/shared/games/game_keyboard_scope.h"
#include "app/presentation/shared/games/game_keys.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QTimer>

#include <algorithm>

namespace app {

namespace {

// The tile
constexpr int kRadius = 16;
constexpr int kArt = 30;
constexpr int kArtGap = 7;
constexpr int kRailMinHeight = 52;
constexpr int kSwitcherMaxWidth = 168;
constexpr double kTitleSize = 13;
// The pickers
constexpr int kRailGap = 8;
constexpr int kSwitcherGap = 8;
constexpr int kSwitcherMargin = 16;
constexpr qint64 kRevealMs = 280;

// Pictures come back within 60 by 60 pixels, twice the 30 they are drawn at, so they stay sharp on
// dense screens.
QPixmap artFor(const GameInfo& game) {
    QPixmap art(assetPath(game.image));
    if (!art.isNull()) return art.scaled(kArt * 2, kArt * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // No art: the game's outline icon in white.
    QImage img(kArt * 2, kArt * 2, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the tint below would colour whatever was left in
    // them.
    img.fill(Qt::transparent);
    QSvgRenderer svg(appIconPath(game.iconName.isEmpty() ? QStringLiteral("gamepad-2") : game.iconName));
    if (!svg.isValid()) svg.load(appIconPath(QStringLiteral("gamepad-2")));
    {
        // The block ends the painter before the image it paints on is converted.
        QPainter p(&img);
        svg.render(&p, QRectF(8, 8, kArt * 2 - 16, kArt * 2 - 16));
        // SourceIn keeps the alpha already drawn and swaps its colour, so the fill whitens the
        // icon's shape and leaves the rest transparent.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(img.rect(), Qt::white);
    }
    return QPixmap::fromImage(img);
}

void scrollTo(platform::TweenRunner& runner, QScrollBar* bar, int target) {
    // Targets may lie outside the range: centring the rail's first tile (centre at 32) in a
    // viewport 600 high asks for -268, which becomes 0. Without the clamp the tween would spend
    // part of its time on values the bar can't take.
    target = std::clamp(target, bar->minimum(), bar->maximum());
    const int from = bar->value();
    if (from == target) return;
    runner.run({double(from), double(target), kRevealMs}, [bar](double v) { bar->setValue(int(std::round(v))); });
}

QWidget* transparentPage() {
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    return page;
}

}  // namespace

// The art is read from game_, not from the parameter, which has been moved from by then. That
// relies on game_ being declared before art_ in the class, since members are initialised in
// declaration order.
LeaderboardGameChip::LeaderboardGameChip(GameInfo game, bool selected, bool expanded, QWidget* parent)
    : QAbstractButton(parent), game_(std::move(game)), selected_(selected), expanded_(expanded), art_(artFor(game_)) {
    setCursor(Qt::PointingHandCursor);
    setText(game_.title);
    setAccessibleName(game_.title);
    setFont(leaderboardFont(kTitleSize, QFont::Bold));
    if (expanded_) {
        setMinimumHeight(kRailMinHeight);
        // A rail chip gives way to the rail's scroll bar rather than run under it.
        QSizePolicy policy = sizePolicy();
        policy.setHorizontalPolicy(QSizePolicy::Preferred);
        setSizePolicy(policy);
    } else {
        // Fills the strip exactly: its height of 62 less the margins of 8 above and below.
        setFixedHeight(46);
    }
}

// A strip chip asks for its text plus 63 pixels of art, gap and padding, up to the cap: a text of
// 80 gives 143, one of 120 gives 168 and is elided when painted.
QSize LeaderboardGameChip::sizeHint() const {
    const int textWidth = fontMetrics().horizontalAdvance(text());
    if (expanded_) return {LeaderboardGameRail::kWidth, kRailMinHeight};
    return {std::min(kSwitcherMaxWidth, textWidth + kArt + kArtGap + 26), 46};
}

void LeaderboardGameChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Drawn one pixel inside the widget so that the border's outer half isn't cut off.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (selected_) {
        // From the top of the start side to the bottom of the end side.
        QLinearGradient g(isRightToLeft() ? r.topRight() : r.topLeft(), isRightToLeft() ? r.bottomLeft() : r.bottomRight());
        g.setColorAt(0, game_.color);
        g.setColorAt(1, game_.deepColor);
        QColor border = game_.color;
        border.setAlphaF(0.9);
        p.setPen(QPen(border, 1.4));
        p.setBrush(g);
    } else {
        p.setPen(QPen(QColor(255, 255, 255, 31), 1));
        p.setBrush(QColor(255, 255, 255, underMouse() ? 30 : 20));
    }
    p.drawRoundedRect(r, kRadius, kRadius);
    const QFontMetricsF m(font());
    // On the rail the content starts at a fixed inset; in the strip, art and text are centred as
    // one group. A strip chip 168 wide with a text of 120 limits the group to 146 instead of 157,
    // so it starts at 11 and leaves 109 for the text.
    const double contentWidth = expanded_ ? r.width() - 24 : std::min(r.width() - 20, kArt + kArtGap + m.horizontalAdvance(text()));
    const double startX = expanded_ ? 12 : (width() - contentWidth) / 2;
    const bool rtl = isRightToLeft();
    // Positions are worked out from the start side and mirrored here for right-to-left: in a chip
    // 168 wide, art at 11 lands at 127.
    auto place = [&](double x, double w) { return rtl ? width() - x - w : x; };
    const QRectF art(place(startX, kArt), (height() - kArt) / 2.0, kArt, kArt);
    p.drawPixmap(art.toRect(), art_);
    const double textX = startX + kArt + kArtGap;
    const double textW = std::max(0.0, (expanded_ ? r.width() - 12 : startX + contentWidth) - textX);
    const QRectF textRect(place(textX, textW), 4, textW, height() - 8);
    p.setPen(selected_ ? QColor(Qt::white) : QColor(255, 255, 255, 178));
    const Qt::Alignment align = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    if (expanded_) {
        // Up to two lines, the second ending in an ellipsis.
        const QStringList words = text().split(QLatin1Char(' '));
        QString first, rest;
        for (const QString& w : words) {
            const QString tryFirst = first.isEmpty() ? w : first + QLatin1Char(' ') + w;
            // Once one word has overflowed, all later words go to the second line, even one short
            // enough for the first; otherwise the title's words would change order.
            if (rest.isEmpty() && m.horizontalAdvance(tryFirst) <= textW) first = tryFirst;
            else rest = rest.isEmpty() ? w : rest + QLatin1Char(' ') + w;
        }
        if (rest.isEmpty()) {
            p.drawText(textRect, align, m.elidedText(first, Qt::ElideRight, textW));
        } else {
            const double lh = m.height();
            p.drawText(QRectF(textRect.left(), height() / 2.0 - lh, textW, lh), align, m.elidedText(first, Qt::ElideRight, textW));
            p.drawText(QRectF(textRect.left(), height() / 2.0, textW, lh), align, m.elidedText(rest, Qt::ElideRight, textW));
        }
    } else {
        p.drawText(textRect, align, m.elidedText(text(), Qt::ElideRight, textW));
    }
}

// ---- both pickers

LeaderboardGamePicker::LeaderboardGamePicker(const QString& name, Look look, QWidget* parent) : QScrollArea(parent), look_(look) {
    setObjectName(name);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    // Hiding a bar doesn't stop the scrolling: the strip still moves through its horizontal bar's
    // value.
    if (look_.along == Qt::Horizontal) setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    GamesDark::applyToScrollBars(this);
}

QScrollBar* LeaderboardGamePicker::bar() const {
    return look_.along == Qt::Vertical ? verticalScrollBar() : horizontalScrollBar();
}

void LeaderboardGamePicker::setInput(GamePickerInput input) {
    // Compared before the move below overwrites the old id. A first choice after none counts as a
    // change too.
    const bool changed = input.selectedId != input_.selectedId;
    input_ = std::move(input);
    // setWidget deletes the old page together with its chips, so the pointers to them are dropped
    // first.
    chips_.clear();
    gamesSet();
    QWidget* page = transparentPage();
    const bool expanded = look_.along == Qt::Vertical;
    auto* line = new QBoxLayout(expanded ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, page);
    line->setContentsMargins(look_.margins);
    line->setSpacing(look_.spacing);
    for (const GameInfo& g : input_.games) {
        auto* chip = new LeaderboardGameChip(g, input_.selectedId && *input_.selectedId == g.id, expanded);
        if (!expanded) chip->setMaximumWidth(kSwitcherMaxWidth);
        const QString id = g.id;
        // The callback is looked up in input_ at the click, not captured, while the id is a copy
        // that doesn't depend on the loop's game.
        connect(chip, &QAbstractButton::clicked, this, [this, id] {
            if (input_.onSelect) input_.onSelect(id);
        });
        line->addWidget(chip);
        chips_ << chip;
    }
    // Takes up the spare length, so that a few chips gather at the start instead of spreading out.
    line->addStretch(1);
    // Read before setWidget, which returns the bars to 0, and put back after it so that a rebuild
    // doesn't make the picker jump.
    const int scroll = bar()->value();
    setWidget(page);
    page->setAutoFillBackground(false);  // setWidget turns it on
    bar()->setValue(scroll);
    if (changed && revealsNow()) revealSelected();
}

// Waits for the event loop because fresh chips have no geometry yet and the bar's range is still
// the old one. The id is looked up when the timer fires, so the latest input counts, and an id
// that isn't among the games scrolls nowhere.
void LeaderboardGamePicker::revealSelected() {
    QTimer::singleShot(0, this, [this] {
        if (!input_.selectedId) return;
        for (qsizetype i = 0; i < input_.games.size(); ++i) {
            if (input_.games[i].id != *input_.selectedId) continue;
            scrollTo(scroller_, bar(), revealTargetFor(int(i)));
            return;
        }
    });
}

// ---- the rail

LeaderboardGameRail::LeaderboardGameRail(QWidget* parent)
    : LeaderboardGamePicker(QStringLiteral("leaderboardGameRail"), {Qt::Vertical, {0, 6, 0, 6}, kRailGap}, parent) {
    setFixedWidth(kWidth);
    listener_ = new GameKeyListener(this, [this](const QKeyEvent& e) {
        const auto step = GameKeys::stepOf(e, layoutDirection());
        // A key without a step in the second direction is left for others to handle.
        if (!step || step->second == 0 || input_.games.isEmpty()) return GameKeyResult::ignored;
        int current = -1;
        for (qsizetype i = 0; i < input_.games.size(); ++i)
            if (input_.selectedId && input_.games[i].id == *input_.selectedId) current = int(i);
        // With nothing chosen, a step in either direction takes the first game. At the last of
        // five games a step down gives 5, clamped back to 4: no choice is reported, yet the key
        // still counts as handled.
        int target = current < 0 ? 0 : current + step->second;
        target = std::clamp(target, 0, int(input_.games.size()) - 1);
        if (target != current && input_.onSelect) input_.onSelect(input_.games[target].id);
        return GameKeyResult::handled;
    });
}

// Before the first show the viewport has no final height to centre in, so revealsNow holds back
// until then, and this single reveal covers whatever was chosen meanwhile.
void LeaderboardGameRail::showEvent(QShowEvent* e) {
    QScrollArea::showEvent(e);
    if (shownOnce_) return;
    shownOnce_ = true;
    revealSelected();
}

// With tiles 52 high, the fourth starts at 186 and has its centre at 212; a viewport 400 high then
// scrolls to 12.
int LeaderboardGameRail::revealTargetFor(int index) const {
    const LeaderboardGameChip* chip = chips().at(index);
    const int centre = chip->y() + chip->height() / 2;
    return centre - viewport()->height() / 2;
}

// ---- the switcher

LeaderboardGameSwitcher::LeaderboardGameSwitcher(QWidget* parent)
    : LeaderboardGamePicker(QStringLiteral("leaderboardGameSwitcher"),
                            {Qt::Horizontal, {kSwitcherMargin, 8, kSwitcherMargin, 8}, kSwitcherGap}, parent) {
    setFixedHeight(kHeight);
}

// Aims one stride short of the chip so that a neighbour stays visible before it: index 3 gives
// 264, while index 0 gives -132 and is clamped to 0.
int LeaderboardGameSwitcher::revealOffsetFor(int index) const {
    QScrollBar* bar = horizontalScrollBar();
    return std::clamp(index * kStride - kStride, 0, bar->maximum());
}

// No games: no room taken.
void LeaderboardGameSwitcher::gamesSet() { setFixedHeight(input_.games.isEmpty() ? 0 : kHeight); }

int LeaderboardGameSwitcher::revealTargetFor(int index) const {
    // Measured along the reading direction, from its start.
    const int target = revealOffsetFor(index);
    return isRightToLeft() ? bar()->maximum() - target : target;
}

}  // namespace app
