/*
 * Builds the games hub: a painted night sky with one or two scrolling lists over it, holding a
 * statistics card and the grid of game cards. The width decides a tier, and the tier decides
 * whether card and grid share a list or stand side by side; crossing a tier border rebuilds the
 * lists around the same two widgets. Other resizes just move the lists and renew their paddings.
 * Best scores flow from the controllers through an observer into the grid, and a tap on a card
 * flows back to the games controller.
 */
#include "app/presentation/games/games.tab.h"

#include "app/infrastructure/errors/app_log.h"
#include "app/infrastructure/layout/shell_insets.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/pull_to_refresh.h"
#include "app/presentation/games/stats/games_stats.controller.h"
#include "app/presentation/games/stats/games_stats_card.h"
#include "app/presentation/games/stats/stats_panel.widget.h"
#include "app/presentation/games/widgets/game_card.h"
#include "app/presentation/games/controllers/games.controller.h"
#include "platform/async/detach.h"
#include "platform/registry/rx.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace app {

namespace {

// The sky
const QColor kSkyTop = QColor::fromRgba(0xFF2D2480);
const QColor kSkyMiddle = QColor::fromRgba(0xFF1A1550);
const QColor kSkyBottom = QColor::fromRgba(0xFF100D33);
constexpr double kSkyMiddleStop = 0.45;
constexpr double kSkyCentreY = -1.1;  // alignment units: just above the top centre
constexpr double kSkyRadius = 1.6;    // of the shorter side
// The tiers, by the usable width (the width less 40)
constexpr double kSideRoom = 40;
// In terms of the full width, the wide column starts at 760 and the split at 1080.
constexpr double kWideColumnFrom = 720, kSplitFrom = 1040;
constexpr double kSide = 20;
// The width at which the sides start to grow. Each side is at least 20, so the content stops at
// 560 and 720.
constexpr double kColumnBase = 600, kWideColumnBase = 760;
// Width beyond this goes into two equal gutters.
constexpr double kGutterFrom = 1440;
constexpr double kWidePanelFrom = 1200;
constexpr double kPanelWide = 380, kPanel = 360;
constexpr double kSplitInner = 10;
// Pull to refresh
const QColor kRingColor = QColor::fromRgba(0xFFFFD166);
const QColor kRingDisc = QColor::fromRgba(0xFF1A1550);
constexpr double kRingStroke = 2.5;
// The header
const QColor kHeaderTint = QColor::fromRgba(0xFFE8B23F);

}  // namespace

// ---------------------------------------------------------------------------------------------
// Geometry

double GamesHubLayout::contentWidth() const {
    // At width 1600 the gutter is 80 and the start column 490, which leaves 1600 - 490 - 10 - 80 -
    // 20 = 1000 for the grid.
    if (tier == GamesHubTier::split) return width - startColumn - kSplitInner - gutter - kSide;
    return std::max(0.0, width - 2 * side);
}

GamesHubLayout GamesHubLayout::forWidth(double width) {
    GamesHubLayout l;
    l.width = width;
    const double usable = width - kSideRoom;
    if (usable < kSplitFrom) {
        l.tier = usable < kWideColumnFrom ? GamesHubTier::column : GamesHubTier::wideColumn;
        const double base = l.tier == GamesHubTier::column ? kColumnBase : kWideColumnBase;
        // At width 900 the tier is the wide column: the side is 20 + (900 - 760) / 2 = 90 and the
        // content 720. Up to the base width the side stays 20.
        l.side = kSide + std::max(0.0, (width - base) / 2);
        return l;
    }
    l.tier = GamesHubTier::split;
    l.gutter = width > kGutterFrom ? (width - kGutterFrom) / 2 : 0;
    // The panel is chosen by the width without the gutters. At 1100 it is 360 wide and the start
    // column 360 + 0 + 20 + 10 = 390.
    l.panel = width - 2 * l.gutter >= kWidePanelFrom ? kPanelWide : kPanel;
    l.startColumn = l.panel + l.gutter + kSide + kSplitInner;
    return l;
}

// ---------------------------------------------------------------------------------------------
// The stars

int StarfieldPainter::starsFor(QSizeF size) {
    // Narrow skies get the smallest number whatever their height; from 600 on the number grows
    // with the area, within the two limits.
    if (size.width() < 600) return kFew;
    const double n = std::round(size.width() * size.height() / (kBaseWidth * kBaseHeight) * kFew);
    return int(std::clamp(n, double(kFew), double(kMany)));
}

// The generator starts from the same seed on each call, so one size always gives the same stars.
// Places are fractions of the size: on another size the first stars keep their relative position
// and further ones are added behind them.
QList<StarfieldPainter::Star> StarfieldPainter::starsOf(QSizeF size) {
    QRandomGenerator random(kSeed);
    QList<Star> stars;
    const int n = starsFor(size);
    stars.reserve(n);
    for (int i = 0; i < n; ++i) {
        // Four draws per star, in this order. Adding, removing or swapping a draw changes the
        // whole sky.
        const double x = random.generateDouble() * size.width();
        const double y = random.generateDouble() * size.height() * kSkyShare;
        // Radii run from 0.6 to 1.7, opacities from 0.1 to 0.45.
        const double r = random.generateDouble() * 1.1 + 0.6;
        const double o = random.generateDouble() * 0.35 + 0.1;
        stars.append(Star{QPointF(x, y), r, o});
    }
    return stars;
}

void StarfieldPainter::paint(QPainter& p, QSizeF size) {
    // The caller's pen, brush and hints come back with restore.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (const Star& s : starsOf(size)) {
        QColor white(Qt::white);
        white.setAlphaF(float(s.opacity));
        p.setBrush(white);
        p.drawEllipse(s.at, s.radius, s.radius);
    }
    p.restore();
}

GamesNightSky::GamesNightSky(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("games.nightSky"));
    // Qt does not clear the widget before an opaque paint, so paintEvent has to cover the exposed
    // area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GamesNightSky::paintEvent(QPaintEvent* e) {
    const qreal dpr = devicePixelRatioF();
    // The cached image is measured in device pixels, so a widget of 400 by 300 at ratio 2 keeps
    // one of 800 by 600.
    const QSize px = (QSizeF(size()) * dpr).toSize();
    // Drawn from the seed once per size; later paints only copy it.
    if (sky_.size() != px) {
        sky_ = QImage(px, QImage::Format_ARGB32_Premultiplied);
        // With the ratio set on the image, the drawing below works in the widget's own
        // coordinates.
        sky_.setDevicePixelRatio(dpr);
        QPainter s(&sky_);
        const double shorter = std::min(width(), height());
        // The centre lies at -0.05 of the height, which is 40 above the top edge for a height of
        // 800.
        QRadialGradient g(QPointF(width() / 2.0, height() / 2.0 * (1 + kSkyCentreY)), kSkyRadius * shorter);
        g.setColorAt(0, kSkyTop);
        g.setColorAt(kSkyMiddleStop, kSkyMiddle);
        g.setColorAt(1, kSkyBottom);
        s.fillRect(QRectF(0, 0, width(), height()), g);
        StarfieldPainter::paint(s, size());
        ++renders_;
    }
    QPainter p(this);
    // The source rectangle counts image pixels, hence the ratio: at 2, an exposed area at 10,10 of
    // 100 by 50 is read from 20,20 with 200 by 100.
    p.drawImage(e->rect(), sky_, QRectF(QPointF(e->rect().topLeft()) * dpr, QSizeF(e->rect().size()) * dpr));
}

// ---------------------------------------------------------------------------------------------
// The grid

GamesGrid::GamesGrid(Open open, QWidget* parent) : QWidget(parent), open_(std::move(open)) {
    setObjectName(QStringLiteral("games.grid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The height follows from the number of rows, and so from the width the layout gives.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    rebuild();
}

// The fewest columns that keep a tile within kMaxTile. Both sides of the division carry one extra
// gap, because n tiles have n - 1 gaps between them.
int GamesGrid::columnsFor(int width) { return std::max(1, int(std::ceil(double(width + kGap) / (kMaxTile + kGap)))); }

int GamesGrid::heightForWidth(int w) const {
    const int n = int(cards_.size());
    if (n == 0) return 0;
    // Rounded up: 7 cards in 3 columns need (7 + 2) / 3 = 3 rows.
    const int rows = (n + columnsFor(w) - 1) / columnsFor(w);
    return rows * kTileHeight + (rows - 1) * kGap;
}

QSize GamesGrid::sizeHint() const { return {560, heightForWidth(560)}; }

// No entry gives nullopt, which stays distinct from a best of 0.
std::optional<qint64> GamesGrid::bestOf(const QString& gameId) const {
    auto it = bests_.constFind(gameId);
    if (it == bests_.cend()) return std::nullopt;
    return *it;
}

void GamesGrid::setBests(const QHash<QString, qint64>& bests) {
    // Stored before anything else, since both ways below read it through bestOf.
    bests_ = bests;
    // The same games take their new bests in place: new cards would drop the focus the hub gave
    // back to the card that opened a game, and each hidden card would hand it to the next one,
    // scrolling the list to its bottom.
    const QList<GameInfo>& games = kTavrelGames();
    // Cards are matched with games by position and object name. The prefix must stay the one
    // rebuild gives, or each call would build new cards.
    bool same = cards_.size() == games.size();
    for (qsizetype i = 0; same && i < cards_.size(); ++i)
        same = cards_.at(i)->objectName() == QStringLiteral("games.card.") + games.at(i).id;
    if (!same) return rebuild();
    for (qsizetype i = 0; i < cards_.size(); ++i) cards_.at(i)->setBestScore(bestOf(games.at(i).id));
}

void GamesGrid::rebuild() {
    ++rebuilds_;
    for (GameCard* c : cards_) {
        // Deletion waits for the event loop, so the old cards are hidden at once to keep them from
        // showing beside the new ones.
        c->hide();
        c->deleteLater();
    }
    cards_.clear();
    for (const GameInfo& game : kTavrelGames()) {
        // The card gets copies of the callback and the game, so its tap handler does not reach
        // back into the grid.
        auto* card = new GameCard(game, bestOf(game.id), [open = open_, game] {
            if (open) open(game);
        }, this);
        card->setObjectName(QStringLiteral("games.card.") + game.id);
        // A child added to a parent that is already visible stays hidden until it is shown.
        card->show();
        cards_.append(card);
    }
    place();
    // The number of cards may have changed, and with it the height the layout has to ask for
    // again.
    updateGeometry();
}

void GamesGrid::place() {
    const int n = columnsFor(width());
    const double tile = (width() - (n - 1) * double(kGap)) / n;
    // Right to left: the first game stands on the right.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < cards_.size(); ++i) {
        const int row = i / n, col = i % n;
        // Each place is worked out from the exact tile width and rounded at the end, so rounding
        // does not add up along a row. From right to left, column 0 starts at width - tile and
        // touches the right edge.
        const double x = rtl ? width() - (col + 1) * tile - col * kGap : col * (tile + kGap);
        cards_[i]->setGeometry(QRectF(x, row * double(kTileHeight + kGap), tile, kTileHeight).toRect());
    }
}

void GamesGrid::resizeEvent(QResizeEvent*) { place(); }

// ---------------------------------------------------------------------------------------------
// The header

StatsSectionRule::StatsSectionRule(QWidget* parent) : QWidget(parent) {
    // The height includes the space above and below the line, so the column itself needs no
    // spacing around it.
    setFixedHeight(kThickness + 2 * kSpace);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StatsSectionRule::paintEvent(QPaintEvent*) {
    QColor c = kHeaderTint;
    c.setAlphaF(float(kOpacity));
    QPainter(this).fillRect(QRect(0, kSpace, width(), kThickness), c);
}

GamesHubCard::GamesHubCard(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("games.hubCard"));
    auto* column = new QWidget;
    auto* v = cardColumn(column, {0, 0, 0, 0}, 0);
    auto* stats = new GamesStatsCard;
    auto* rule = new StatsSectionRule;
    // The rule parts the card from the standing: with the card showing nothing it has nothing to part.
    const auto followCard = [stats, rule] { rule->setVisible(stats->hasContent()); };
    connect(stats, &GamesStatsCard::contentChanged, rule, followCard);
    v->addWidget(stats);
    v->addWidget(rule);
    v->addWidget(new HubStandingSection);
    // The signal reports later changes, so the starting state is set by hand.
    followCard();
    auto* panel = new StatsPanel(new StatsPanelScope(column), {}, kPadding, kHeaderTint);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, kBottomMargin);
    outer->addWidget(panel);
}

// ---------------------------------------------------------------------------------------------
// The body

double GamesHubBody::bottomReserve(const QWidget* context) {
    const std::optional<ShellInsetsData> shell = ShellInsets::maybeOf(context);
    if (!shell) return kBottomOutsideShell;
    return shell->navTop() + kBottomGap;
}

GamesHubBody::GamesHubBody(double topInset, Refresh onRefresh, QWidget* header, QWidget* grid, QWidget* parent)
    : QWidget(parent), topInset_(topInset), onRefresh_(std::move(onRefresh)), header_(header), grid_(grid) {
    setObjectName(QStringLiteral("games.hubBody"));
    setAttribute(Qt::WA_TranslucentBackground);
    if (header_) header_->setParent(this);
    if (grid_) grid_->setParent(this);
    // arrange reads the tier, so the layout is worked out first. It also sets arranged_, after
    // which a resize builds new lists only for a new tier.
    layout_ = GamesHubLayout::forWidth(width());
    arrange();
}

QScrollArea* GamesHubBody::makeList(QWidget* content) {
    auto* area = plainScrollArea(this);
    area->setAttribute(Qt::WA_TranslucentBackground);
    area->setWidget(content);
    content->setAutoFillBackground(false);
    area->show();
    return area;
}

void GamesHubBody::arrange() {
    const auto column = [](QList<QWidget*> children) {
        auto* content = new QWidget;
        auto* v = new QVBoxLayout(content);
        v->setSpacing(0);
        for (QWidget* c : children)
            if (c) v->addWidget(c);
        // The stretch keeps the children at the top when they are shorter than the list.
        v->addStretch(1);
        return content;
    };
    // The header and the grid move into the new lists; the old lists go without them.
    for (QWidget* w : {header_.data(), grid_.data()})
        if (w) w->setParent(this);
    if (gridArea_) gridArea_->deleteLater();
    if (headerArea_) headerArea_->deleteLater();
    // The one-list tiers make no header list, and pad recognises that by the null pointer.
    headerArea_ = nullptr;
    refresher_ = nullptr;
    if (layout_.tier != GamesHubTier::split) {
        // In one list the card scrolls away together with the grid; in the split each side scrolls
        // by itself.
        gridArea_ = makeList(column({header_, grid_}));
    } else {
        headerArea_ = makeList(column({header_}));
        gridArea_ = makeList(column({grid_}));
        headerArea_->setObjectName(QStringLiteral("games.headerList"));
    }
    gridArea_->setObjectName(QStringLiteral("games.gridList"));
    // The lists always scroll, also when their content is shorter.
    gridArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A range change can mean that the viewport has a new width, on which the side paddings
    // depend.
    for (QScrollArea* a : {gridArea_.data(), headerArea_.data()})
        if (a) connect(a->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { pad(); });
    place();
    // A refresh that fails ends the pull all the same; the failure is logged.
    Refresh refresh = onRefresh_;
    // The pull belongs to the grid's list in each tier. The handler works on its own copy of the
    // callback and does not touch the body; an empty callback ends the pull at once.
    refresher_ = new PullToRefresh(gridArea_, [refresh]() -> QCoro::Task<> {
        if (!refresh) co_return;
        try {
            QCoro::Task<> running = refresh();
            co_await std::move(running);
        } catch (const std::exception& e) {
            AppLog::error(QStringLiteral("GamesHub"), QStringLiteral("hub refresh failed"), QString::fromUtf8(e.what()));
        } catch (...) {
            AppLog::error(QStringLiteral("GamesHub"), QStringLiteral("hub refresh failed"));
        }
    });
    refresher_->setIndicator(PullToRefresh::Indicator{topInset_, kSettleGap, kRingColor, kRingDisc, kRingStroke});
    arranged_ = true;
}

void GamesHubBody::place() {
    if (layout_.tier != GamesHubTier::split) {
        gridArea_->setGeometry(rect());
    } else {
        // Start is the right in a right-to-left layout: the header column stands there.
        const int start = int(layout_.startColumn);
        // One truncated number serves both lists, so they meet without a gap or an overlap. At
        // width 1100 the header list starts at 710, where the grid list ends.
        headerArea_->setGeometry(width() - start, 0, start, height());
        gridArea_->setGeometry(0, 0, width() - start, height());
    }
    pad();
}

// The paddings of the lists, from the room their viewports have (a scroll bar takes its own).
void GamesHubBody::pad() {
    const int top = int(topInset_ + kTopGap);
    const int bottom = int(bottomReserve(this));
    const auto apply = [](QScrollArea* area, QMargins m) {
        // Margins are written only when they differ. Setting them can change the scroll range,
        // which calls pad again, and the comparison ends that circle.
        if (area && area->widget() && area->widget()->layout()->contentsMargins() != m) area->widget()->layout()->setContentsMargins(m);
    };
    if (layout_.tier != GamesHubTier::split) {
        const double base = layout_.tier == GamesHubTier::column ? kColumnBase : kWideColumnBase;
        const double room = gridArea_->viewport()->width();
        // The same sum as the side in forWidth, but taken from the viewport: 700 of room in the
        // column tier gives 20 + 50 = 70 on each side.
        const int side = int(kSide + std::max(0.0, (room - base) / 2));
        apply(gridArea_, QMargins(side, top, side, bottom));
        return;
    }
    const int g = int(layout_.gutter);
    // The gutters lie inside the lists, so these reach the edges of the window and can be scrolled
    // from there. The outer side takes gutter and 20, the inner side 10, which leaves the header
    // the panel width less its scroll bar.
    apply(headerArea_, QMargins(int(kSplitInner), top, g + int(kSide), bottom));
    apply(gridArea_, QMargins(g + int(kSide), top, int(kSplitInner), bottom));
}

void GamesHubBody::resizeEvent(QResizeEvent*) {
    const GamesHubLayout next = GamesHubLayout::forWidth(width());
    // Compared before layout_ is overwritten, since the old tier is needed here and the new one in
    // place and arrange.
    const bool rearrange = !arranged_ || next.tier != layout_.tier;
    layout_ = next;
    if (!rearrange) return place();
    // Keep the grid's place across the new lists.
    const int offset = gridArea_ ? gridArea_->verticalScrollBar()->value() : 0;
    arrange();
    gridArea_->verticalScrollBar()->setValue(offset);
}

// ---------------------------------------------------------------------------------------------
// The view

GamesView::GamesView(double topInset, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("games.view"));
    // The children inherit the direction, and the grid reads it to put the first game on the
    // right.
    setLayoutDirection(Qt::RightToLeft);
    // Created before the body, so the sky lies beneath it.
    sky_ = new GamesNightSky(this);
    // Created without a parent; the body adopts it. The controller is looked up at the moment of
    // the tap, and without one the tap does nothing.
    grid_ = new GamesGrid([](const GameInfo& game) {
        if (GamesController* games = GamesController::to()) {
            // Opening a game is a task that the click handler cannot await, so it runs on by
            // itself.
            platform::detach(games->openGame(game));
        }
    });
    body_ = new GamesHubBody(
        topInset,
        []() -> QCoro::Task<> {
            GamesController* games = GamesController::to();
            if (!games) co_return;
            QCoro::Task<> refreshing = games->refreshHub();
            co_await std::move(refreshing);
        },
        new GamesHubCard, grid_, this);
    // The cards follow the stored scores and the server's bests.
    platform::observe(this, [this] {
        // The value is dropped: reading it is what makes this observer run again when the scores
        // change.
        if (GamesController* games = GamesController::to()) (void)games->scores.get();
        QHash<QString, qint64> bests;
        // Without the statistics controller the map stays empty and the cards show no best.
        if (GamesStatsController* stats = GamesStatsController::to()) bests = stats->serverBests();
        grid_->setBests(bests);
    });
}

void GamesView::resizeEvent(QResizeEvent*) {
    // Sky and body overlap and both fill the view, so they are placed by hand; a box layout would
    // set them next to each other.
    sky_->setGeometry(rect());
    body_->setGeometry(rect());
}

// Tells whether refreshGamesHub has a controller to work with.
bool hasGamesHub() { return GamesController::to() != nullptr; }

// Does nothing without a controller. An exception from the refresh goes on to the awaiting caller,
// whereas the hub's own pull catches and logs it.
QCoro::Task<> refreshGamesHub() {
    GamesController* games = GamesController::to();
    if (!games) co_return;
    auto refreshing = games->refreshHub();
    co_await std::move(refreshing);
}

}  // namespace app
