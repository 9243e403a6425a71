/*
 * Builds the player's statistics page and replaces it whole when the observed state changes. The
 * free functions turn a record or a count into a widget and keep no state of their own; rebuild()
 * picks one of four states from the controller, fills a fresh page and hands it to the scroll
 * area. The first show and the pull gesture both go through refresh(), which only asks the
 * controller to load and draws nothing itself. state_ is read by the event filter too, so a pull
 * counts only while the list is on screen.
 */
#include "app/presentation/games/stats/games_stats_details.screen.h"

#include "app/data/services/game_scores.service.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/games/games_registry.h"
#include "app/presentation/games/shared/game_paint.h"
#include "app/presentation/games/shared/game_scaffold.h"
#include "app/presentation/games/stats/games_stats.controller.h"
#include "app/presentation/games/stats/games_stats_card.h"
#include "app/presentation/games/stats/stats_panel.widget.h"
#include "app/presentation/games/stats/stats_shared.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

namespace {

// The page
const ArcadePalette kGoldPalette{stats_colors::gold, QColor(0xC2, 0x8A, 0x1E), stats_colors::gold};
constexpr int kPagePadding = 16;
// Downward distance between press and release, in pixels, from which a pull counts as a refresh.
constexpr int kPullToRefresh = 90;
// The rows
constexpr int kPlayedThumb = 46;
constexpr int kUnplayedThumb = 34;
constexpr double kUnplayedOpacity = 0.6;

// entry is null when the registry does not know the key; title and color are filled even then, so
// the rows can use them unchecked.
struct GameLook {
    const GameInfo* entry;
    QString title;
    QColor color;
};

// Falls back step by step for a game missing from the registry: the name in the statistics, then
// the bare key if that name is empty, with gold as the colour.
GameLook lookOf(const UserChallengeGameStat& g) {
    const GameInfo* entry = findGame(g.key);
    QString title = entry ? entry->title : (!g.name.isEmpty() ? g.name : g.key);
    return {entry, title, entry ? entry->color : stats_colors::gold};
}

// Widgets put in the layout beforehand have no parent yet; setLayout gives them to the new widget,
// which then owns them and the layout.
QWidget* row(QLayout* layout) {
    auto* w = new QWidget;
    w->setLayout(layout);
    return w;
}

// games is the number of games on offer, not the number played: with 5 played out of 12 the second
// tile reads 5/12, in the digits arabicInt gives.
QWidget* detailsTotals(const UserChallengeTotals& t, int games) {
    auto* content = new QWidget;
    auto* v = cardColumn(content, {0, 0, 0, 0}, 10);
    QLabel* big = statsLabel(arabicInt(t.totalPoints), 34, stats_colors::gold, QFont::Black);
    big->setObjectName(QStringLiteral("totalPoints"));
    big->setAlignment(Qt::AlignCenter);
    v->addWidget(big);
    QLabel* label = statsLabel(QStringLiteral("مجموع نقاطك"), 13, QColor(255, 255, 255, 150));
    label->setAlignment(Qt::AlignCenter);
    v->addWidget(label);
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    tiles->addWidget(statsMetric(arabicInt(t.totalRounds), QStringLiteral("الجولات")), 1);
    tiles->addWidget(statsMetric(arabicInt(t.gamesPlayed) + QStringLiteral("/") + arabicInt(games), QStringLiteral("الألعاب")), 1);
    tiles->addWidget(statsMetric(arabicPercent(t.accuracy), QStringLiteral("الدقة")), 1);
    tiles->addWidget(statsMetric(arabicInt(t.bestPoints), QStringLiteral("أفضل جولة"), stats_colors::gold), 1);
    v->addLayout(tiles);
    v->addWidget(new Hairline(Qt::Horizontal, [](const ThemeData&) { return QColor(255, 255, 255, 26); }));
    auto* pairs1 = new QHBoxLayout;
    pairs1->addWidget(statsMicroStat(QStringLiteral("الجذور"), arabicInt(t.totalRootsFound) + QStringLiteral(" من ") + arabicInt(t.totalRootsTotal)), 1);
    pairs1->addWidget(statsMicroStat(QStringLiteral("النقلات"), arabicInt(t.totalMoves)), 1);
    v->addLayout(pairs1);
    auto* pairs2 = new QHBoxLayout;
    pairs2->addWidget(statsMicroStat(QStringLiteral("وقت اللعب"), arabicPlayTime(t.totalDurationMs)), 1);
    pairs2->addWidget(statsMicroStat(QStringLiteral("آخر لعب"), arabicWhen(t.lastPlayedAt)), 1);
    v->addLayout(pairs2);
    // The empty tap makes this a plain panel, without hand cursor or ripple.
    auto* panel = new StatsPanel(content, {}, {18, 16, 18, 16});
    panel->setObjectName(QStringLiteral("detailsTotals"));
    return panel;
}

QWidget* pendingStrip(int waiting) {
    auto* h = new QHBoxLayout;
    h->setContentsMargins(14, 10, 14, 10);
    h->setSpacing(8);
    auto* icon = new QLabel;
    icon->setPixmap(gameIcon(QStringLiteral("upload"), stats_colors::waiting, 18));
    h->addWidget(icon);
    QLabel* t = statsLabel(arabicSavedRounds(waiting) + QStringLiteral(" على جهازك وبانتظار الرفع إلى حسابك"), 13,
                           stats_colors::waiting, QFont::Bold);
    t->setWordWrap(true);
    h->addWidget(t, 1);
    QWidget* w = row(h);
    w->setObjectName(QStringLiteral("pendingStrip"));
    // The selector names the strip itself, so its icon and label do not pick up the fill and
    // border.
    w->setStyleSheet(QStringLiteral("QWidget#pendingStrip { background: rgba(123,211,247,22); border: 1px solid rgba(123,211,247,80); border-radius: 14px; }"));
    return w;
}

QWidget* playedRow(const UserChallengeGameStat& g) {
    const GameLook look = lookOf(g);
    auto* content = new QWidget;
    auto* v = cardColumn(content, {0, 0, 0, 0}, 8);
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(new GameStatThumb(look.entry, look.color, kPlayedThumb));
    QLabel* title = statsLabel(look.title, 15, Qt::white, QFont::Black);
    title->setObjectName(QStringLiteral("gameTitle"));
    head->addWidget(title, 1);
    auto* best = new QVBoxLayout;
    best->setSpacing(0);
    QLabel* bestValue = statsLabel(arabicInt(g.bestPoints), 20, stats_colors::gold, QFont::Black);
    bestValue->setAlignment(Qt::AlignCenter);
    best->addWidget(bestValue);
    QLabel* bestLabel = statsLabel(QStringLiteral("أفضل نتيجة"), 11, QColor(255, 255, 255, 140));
    bestLabel->setAlignment(Qt::AlignCenter);
    best->addWidget(bestLabel);
    head->addLayout(best);
    v->addLayout(head);
    auto* pairs = new QHBoxLayout;
    pairs->setSpacing(14);
    pairs->addWidget(statsMicroStat(QStringLiteral("الجولات"), arabicInt(g.rounds)));
    pairs->addWidget(statsMicroStat(QStringLiteral("المجموع"), arabicInt(g.totalPoints)));
    pairs->addWidget(statsMicroStat(QStringLiteral("الدقة"), arabicPercent(g.accuracy)));
    // The best time is optional, and a stored zero is treated like a missing one, so the row
    // simply has one pair fewer.
    if (g.bestDurationMs && *g.bestDurationMs > 0) pairs->addWidget(statsMicroStat(QStringLiteral("أفضل زمن"), arabicClock(*g.bestDurationMs)));
    pairs->addStretch(1);
    v->addLayout(pairs);
    if (g.lastPlayedAt) v->addWidget(statsLabel(QStringLiteral("آخر لعب: ") + arabicWhen(g.lastPlayedAt), 11.5, QColor(255, 255, 255, 120)));
    auto* panel = new StatsPanel(content, {}, {14, 12, 14, 12}, look.color);
    panel->setObjectName(QStringLiteral("playedRow"));
    // The key stays on the widget so that a row can be matched to its game without reading the
    // translated title.
    panel->setProperty("key", g.key);
    return panel;
}

// localBest is the best score kept on this device, or empty if there is none; it decides only the
// note at the row's end.
QWidget* unplayedRow(const UserChallengeGameStat& g, std::optional<qint64> localBest) {
    const GameLook look = lookOf(g);
    auto* h = new QHBoxLayout;
    h->setContentsMargins(12, 8, 12, 8);
    h->setSpacing(12);
    auto* thumb = new GameStatThumb(look.entry, look.color, kUnplayedThumb);
    // The effect covers the thumbnail alone, since the texts already carry their own faded
    // colours. setGraphicsEffect gives the thumbnail ownership of it.
    auto* fade = new QGraphicsOpacityEffect(thumb);
    fade->setOpacity(kUnplayedOpacity);
    thumb->setGraphicsEffect(fade);
    h->addWidget(thumb);
    h->addWidget(statsLabel(look.title, 14, QColor(255, 255, 255, 150), QFont::Bold), 1);
    // A local score of 0 counts as not played: 1 shows the device note, while 0 or no score falls
    // to the other branch. Both notes share one object name, so a lookup finds the note whichever
    // was chosen.
    if (localBest && *localBest >= 1) {
        auto* phone = new QLabel;
        phone->setPixmap(gameIcon(QStringLiteral("smartphone"), QColor(255, 255, 255, 140), 14));
        h->addWidget(phone);
        QLabel* t = statsLabel(QStringLiteral("على جهازك ") + arabicInt(*localBest), 12, QColor(255, 255, 255, 150));
        t->setObjectName(QStringLiteral("unplayedNote"));
        h->addWidget(t);
    } else {
        QLabel* t = statsLabel(QStringLiteral("لم تلعبها بعد"), 12, QColor(255, 255, 255, 100));
        t->setObjectName(QStringLiteral("unplayedNote"));
        h->addWidget(t);
    }
    QWidget* w = row(h);
    w->setObjectName(QStringLiteral("unplayedRow"));
    w->setProperty("key", g.key);
    w->setStyleSheet(QStringLiteral("QWidget#unplayedRow { background: rgba(255,255,255,8); border: 1px solid rgba(255,255,255,18); border-radius: 14px; }"));
    return w;
}

}  // namespace

GamesStatsDetailsScreen::GamesStatsDetailsScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("gamesStatsDetails"));
    scroll_ = plainScrollArea();
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // Mouse events of a scroll area reach its viewport rather than the area itself, so the filter
    // for the pull is installed there.
    scroll_->viewport()->installEventFilter(this);
    scaffold_ = new GameScaffold(QStringLiteral("سجلّي في الألعاب"), kGoldPalette, scroll_);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scaffold_);
    // Comes last because rebuild() writes into scroll_, which has to exist by then.
    platform::observe(this, [this] { rebuild(); });
}

// Only the first show asks for a load; asked_ keeps later shows from repeating it, and the pull
// remains for that.
void GamesStatsDetailsScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (asked_) return;
    asked_ = true;
    // Waits for the event loop, so the load starts after the show event has been handled. With
    // this as context the call is dropped if the screen is destroyed first, and a screen hidden
    // again by then loads nothing.
    QTimer::singleShot(0, this, [this] {
        if (isVisible()) refresh();
    });
}

void GamesStatsDetailsScreen::refresh() {
    if (GamesStatsController* c = GamesStatsController::to()) c->loadStats();
}

// Watches press and release without consuming them: the base result is returned, so scrolling goes
// on as usual.
bool GamesStatsDetailsScreen::eventFilter(QObject* watched, QEvent* e) {
    if (watched == scroll_->viewport() && state_ == QLatin1String("list")) {
        // A pull can begin only at the very top; a press further down leaves dragStart_ empty and
        // its release is ignored.
        if (e->type() == QEvent::MouseButtonPress && scroll_->verticalScrollBar()->value() == 0)
            dragStart_ = static_cast<QMouseEvent*>(e)->position().y();
        else if (e->type() == QEvent::MouseButtonRelease && dragStart_) {
            // Downward is positive: a press at 100 and a release at 195 gives 95 and refreshes, a
            // release at 180 gives 80 and does not. The start is cleared before the check, so one
            // press yields at most one refresh.
            const double pulled = static_cast<QMouseEvent*>(e)->position().y() - *dragStart_;
            dragStart_.reset();
            if (pulled >= kPullToRefresh) refresh();
        }
    }
    return QWidget::eventFilter(watched, e);
}

// Makes the whole page before touching the scroll area, so the old one stays in place until the
// swap at the end. The order of the branches matters: past the first one c is known to be
// non-null, and past the second one stats holds a value.
void GamesStatsDetailsScreen::rebuild() {
    GamesStatsController* c = GamesStatsController::to();
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(kPagePadding, 8, kPagePadding, 24);
    auto* column = new QWidget;
    // With 16 pixels of padding on both sides, the column stops growing once the page is 632 wide.
    column->setMaximumWidth(kMaxWidth);
    auto* v = cardColumn(column, {0, 0, 0, 0}, 10);
    outer->addWidget(column, 1);
    const int waiting = c ? c->pendingRounds() : 0;
    const std::optional<UserChallengeStats> stats = c ? c->stats() : std::nullopt;
    if (!c || !c->isReady.get() || !c->signedIn.get()) {
        state_ = QStringLiteral("invite");
        v->addWidget(statsSignInInvite([c] {
                         if (c) c->openSignIn();
                     }, waiting));
        v->addStretch(1);
    } else if (!stats) {
        const std::optional<ChallengesError> error = c->error();
        // No statistics and no error means nothing has been answered yet, so it shows the skeleton
        // just as loading does. A retry in progress also goes back to the skeleton, even if the
        // earlier error is still set.
        if (c->isLoading() || !error) {
            state_ = QStringLiteral("skeleton");
            v->addWidget(statsSkeleton(true));
        } else {
            state_ = QStringLiteral("retry");
            v->addWidget(statsRetryPanel(statsRetryMessage(int(*error)), [c] { c->loadStats(); }));
        }
        v->addStretch(1);
    } else {
        // Loading and errors are not looked at here: once there are statistics, the list stays up
        // during a reload and after a failed one.
        state_ = QStringLiteral("list");
        v->addWidget(detailsTotals(stats->totals, c->challengeCount()));
        if (waiting > 0) v->addWidget(pendingStrip(waiting));
        const GamesStatsController::Breakdown b = c->breakdown();
        if (!b.played.isEmpty()) {
            v->addWidget(statsSectionTitle(QStringLiteral("ألعابك"), arabicCounted(b.played.size(), nouns::game())));
            for (const UserChallengeGameStat& g : b.played) v->addWidget(playedRow(g));
        }
        if (!b.unplayed.isEmpty()) {
            v->addWidget(statsSectionTitle(QStringLiteral("لم تلعبها بعد"), QString::number(b.unplayed.size())));
            // The scores service may be absent; the rows then get no local score and say the game
            // was not played.
            GameScoresService* scores = c->scores();
            for (const UserChallengeGameStat& g : b.unplayed) {
                std::optional<qint64> local;
                if (scores)
                    if (const std::optional<GameScoreSummary> s = scores->summaryFor(g.key)) local = s->bestScore;
                v->addWidget(unplayedRow(g, local));
            }
        }
        v->addStretch(1);
    }
    // Read before the swap, because setWidget deletes the old page and the position would go with
    // it. Restoring it keeps the reader's place when the data changes under a scrolled list; the
    // scroll bar limits the value to its range.
    const int keep = scroll_->verticalScrollBar()->value();
    scroll_->setWidget(page);
    page->setAutoFillBackground(false);  // setWidget turns it on
    content_ = page;
    scroll_->verticalScrollBar()->setValue(keep);
}

}  // namespace app
