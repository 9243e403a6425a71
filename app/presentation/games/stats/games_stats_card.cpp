/*
 * Builds the hub's two statistics widgets, the player's card and the standing section, from what
 * GamesStatsController holds. Each hands its rebuild() to platform::observe; a rebuild reads the
 * controller's values, makes a fresh content widget and has showContent() swap it for the last
 * one. The card shows one of five panels or nothing, while the section lists painted podium rows,
 * a retry if the standing failed to load, and a tile that opens the full leaderboard. The card's
 * first show asks the controller to load, and the retry panels ask it again.
 */
#include "app/presentation/games/stats/games_stats_card.h"

#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/kit_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/games/leaderboard/leaderboard.screen.h"
#include "app/presentation/games/leaderboard/widgets/leaderboard_me_strip.h"
#include "app/presentation/games/settings/game_player_profile.h"
#include "app/presentation/games/shared/game_paint.h"
#include "app/presentation/games/stats/games_stats.controller.h"
#include "app/presentation/games/stats/stats_panel.widget.h"
#include "app/presentation/games/stats/stats_shared.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

namespace {

// The card
constexpr int kGapOutsideScope = 12;
constexpr int kTrophy = 40;
// The standing section
const QColor kFirst(0xFF, 0xD1, 0x66);
const QColor kSecond(0xCB, 0xD5, 0xE1);
const QColor kThird(0xD9, 0x8E, 0x5A);
const QColor kOther(255, 255, 255, 102);
constexpr int kPodiumRowHeight = 40;
constexpr int kRankDisc = 26;

QWidget* iconLabel(const QString& name, QColor color, int size) {
    auto* l = new QLabel;
    l->setPixmap(gameIcon(name, color, size));
    l->setFixedSize(size, size);
    return l;
}

// The corner radius is half the side, 20 of 40, which makes the square a disc; the icon is drawn
// at half the side as well.
QWidget* badge(const QString& name, QColor color) {
    auto* w = new QLabel;
    w->setFixedSize(kTrophy, kTrophy);
    w->setAlignment(Qt::AlignCenter);
    w->setPixmap(gameIcon(name, color, kTrophy / 2));
    w->setStyleSheet(QStringLiteral("QLabel { background: rgba(232,178,63,36); border: 1px solid rgba(232,178,63,100); border-radius: %1px; }")
                         .arg(kTrophy / 2));
    return w;
}

// The general name is used while there is no profile, so the heading is not left without one.
QString displayName() {
    GamePlayerProfile* profile = GamePlayerProfile::to();
    return profile ? profile->display() : QStringLiteral("لاعب Tavrel");
}

// The figures are put into labels once, so a change shows only through another rebuild. Both click
// actions hold c as a bare pointer, so the controller has to outlive the panel.
QWidget* totalsPanel(const UserChallengeTotals& totals, int waiting, GamesStatsController* c) {
    auto* content = new QWidget;
    auto* v = cardColumn(content, {0, 0, 0, 0}, 12);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(badge(QStringLiteral("trophy"), stats_colors::gold));
    QLabel* name = statsLabel(displayName(), 16, Qt::white, QFont::Black);
    name->setObjectName(QStringLiteral("playerName"));
    // An ignored width keeps a long name from widening the row: the name takes the space that the
    // badge and the button leave over.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    head->addWidget(name, 1);
    head->addWidget(new GlobalRankBadge);
    auto* details = statsPillButton(QStringLiteral("التفاصيل"), [c] { c->openDetails(); }, false);
    details->setObjectName(QStringLiteral("detailsButton"));
    head->addWidget(details);
    v->addLayout(head);
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    tiles->addWidget(statsMetric(arabicInt(totals.totalPoints), QStringLiteral("نقاطك"), stats_colors::gold), 1);
    tiles->addWidget(statsMetric(arabicInt(totals.totalRounds), QStringLiteral("الجولات")), 1);
    tiles->addWidget(statsMetric(arabicPercent(totals.accuracy), QStringLiteral("الدقة")), 1);
    tiles->addWidget(statsMetric(arabicInt(totals.bestPoints), QStringLiteral("أفضل جولة")), 1);
    v->addLayout(tiles);
    // The footer has one line at most. Rounds still waiting come before the time of the last play,
    // and with neither of them the row is not made at all.
    if (waiting > 0 || totals.lastPlayedAt) {
        auto* foot = new QHBoxLayout;
        foot->setSpacing(6);
        if (waiting > 0) {
            foot->addWidget(iconLabel(QStringLiteral("upload"), stats_colors::waiting, 15));
            QLabel* t = statsLabel(arabicRounds(waiting) + QStringLiteral(" بانتظار الرفع إلى حسابك"), 12, stats_colors::waiting, QFont::Bold);
            t->setObjectName(QStringLiteral("footerLine"));
            foot->addWidget(t);
        } else {
            foot->addWidget(iconLabel(QStringLiteral("clock"), QColor(255, 255, 255, 130), 15));
            QLabel* t = statsLabel(QStringLiteral("آخر لعب: ") + arabicWhen(totals.lastPlayedAt), 12, QColor(255, 255, 255, 130));
            t->setObjectName(QStringLiteral("footerLine"));
            foot->addWidget(t);
        }
        foot->addStretch(1);
        v->addLayout(foot);
    }
    auto* panel = new StatsPanel(content, [c] { c->openDetails(); });
    panel->setObjectName(QStringLiteral("statsTotals"));
    return panel;
}

// The waiting count picks both the wording and the colour: below 1 the line invites the player to
// choose a game, from 1 on it says how many rounds are on their way. Unlike the totals, this panel
// gets no click action.
QWidget* firstRoundPanel(int waiting) {
    auto* content = new QWidget;
    auto* h = cardRow(content, {0, 0, 0, 0}, 12);
    h->addWidget(badge(QStringLiteral("flag"), stats_colors::gold));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(statsLabel(QStringLiteral("سجلّك ينتظر أول جولة"), 16, Qt::white, QFont::Black));
    QLabel* line = statsLabel(waiting < 1 ? QStringLiteral("اختر لعبة، وأول نتيجة تسجّلها تدخل حسابك والترتيب")
                                          : arabicRounds(waiting) + QStringLiteral(" في الطريق إلى حسابك"),
                              12.5, waiting < 1 ? QColor(255, 255, 255, 170) : stats_colors::waiting);
    line->setObjectName(QStringLiteral("firstRoundLine"));
    line->setWordWrap(true);
    texts->addWidget(line);
    h->addLayout(texts, 1);
    auto* panel = new StatsPanel(content);
    panel->setObjectName(QStringLiteral("statsFirstRound"));
    return panel;
}

// Puts next (if any) in the host's column in place of what it showed, which goes later.
void showContent(QWidget* host, QPointer<QWidget>& content, QWidget* next) {
    // The QPointer reads as null once its widget is destroyed, so content that has already gone is
    // skipped.
    if (content) {
        host->layout()->removeWidget(content);
        // Deletion waits for the event loop, because a rebuild can be set off by a click inside
        // this very content: a retry changes the loading state that rebuild() reads, and the
        // clicked widget must outlast its own handler.
        content->deleteLater();
    }
    content = next;
    if (next) host->layout()->addWidget(next);
}

// Goes by the rank in the entry, not by the row's position, so two entries that share rank 1 both
// get the first colour.
QColor rankColor(qint64 rank) {
    if (rank == 1) return kFirst;
    if (rank == 2) return kSecond;
    if (rank == 3) return kThird;
    return kOther;
}

// Paints the disc, name and points itself instead of holding labels. The width is shared out in
// order: the disc is fixed, the points take what their digits need, and the name is shortened to
// the rest.
class PodiumRow : public QWidget {
public:
    explicit PodiumRow(OverallLeaderboardEntry entry) : entry_(std::move(entry)) {
        setObjectName(QStringLiteral("podiumRow"));
        setFixedHeight(kPodiumRowHeight);
        name_ = leaderboardPlayerName(entry_.displayName);
        // The row has no label for a screen reader to find, so the painted name is also given as
        // the accessible one.
        setAccessibleName(name_);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor color = rankColor(entry_.rank);
        const bool rtl = isRightToLeft();
        // Takes x from the leading edge and mirrors it for right to left. In a row 300 wide, the
        // disc at 4 with a width of 26 starts at 300 - 4 - 26 = 270.
        auto at = [&](double x, double w) { return rtl ? width() - x - w : x; };
        const QRectF disc(at(4, kRankDisc), (height() - kRankDisc) / 2.0, kRankDisc, kRankDisc);
        QColor fill = color;
        fill.setAlphaF(0.18);
        p.setPen(QPen(color, 1.2));
        p.setBrush(fill);
        p.drawEllipse(disc);
        QFont f(QStringLiteral("Cairo"));
        f.setPixelSize(12);
        f.setWeight(QFont::Black);
        p.setFont(f);
        p.setPen(color);
        p.drawText(disc, Qt::AlignCenter, QString::number(entry_.rank));
        f.setPixelSize(14);
        f.setWeight(QFont::Black);
        const QString points = QString::number(entry_.points);
        // Measured with the size and weight that draw the points, so the font has to be set up
        // before this line; the name's width below depends on the result.
        const double pw = QFontMetricsF(f).horizontalAdvance(points) + 4;
        p.setFont(f);
        p.drawText(QRectF(at(width() - pw - 4, pw), 0, pw, height()), Qt::AlignCenter, points);
        f.setWeight(QFont::Bold);
        f.setPixelSize(13);
        p.setFont(f);
        p.setPen(Qt::white);
        // The name begins at 4 + 26 + 10 = 40 and stops 10 short of the points, which keep 4 from
        // the edge. With a width of 300 and points 44 wide, 300 - 40 - 44 - 14 = 202 is left. The
        // lower bound of 0 keeps a very narrow row from giving a negative width.
        const double nx = 4 + kRankDisc + 10, nw = std::max(0.0, width() - nx - pw - 14);
        p.drawText(QRectF(at(nx, nw), 0, nw, height()), (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                   QFontMetricsF(f).elidedText(name_, Qt::ElideRight, nw));
    }

private:
    OverallLeaderboardEntry entry_;
    QString name_;
};

// QAbstractButton brings the clicks, the keyboard handling and the text; only the look is drawn
// here, with the label taken from text().
class ViewAllTile : public QAbstractButton {
public:
    ViewAllTile() {
        setObjectName(QStringLiteral("viewAllTile"));
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(42);
        setText(QStringLiteral("لوحة الصدارة كاملة"));
        connect(this, &QAbstractButton::clicked, this, [] { openLeaderboardScreen(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(232, 178, 63, 24));
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
        }
        const bool rtl = isRightToLeft();
        auto at = [&](double x, double w) { return rtl ? width() - x - w : x; };
        p.drawPixmap(QPointF(at(6, 18), (height() - 18) / 2.0), gameIcon(QStringLiteral("trophy"), stats_colors::gold, 18));
        // Mirroring moves the chevron but does not flip it, so the icon is chosen by direction
        // too. In a tile 300 wide it starts at 276 left to right and at 300 - 276 - 16 = 8 right
        // to left.
        p.drawPixmap(QPointF(at(width() - 24, 16), (height() - 16) / 2.0),
                     gameIcon(rtl ? QStringLiteral("chevron-left") : QStringLiteral("chevron-right"), QColor(255, 255, 255, 150), 16));
        QFont f(QStringLiteral("Cairo"));
        f.setPixelSize(13);
        f.setWeight(QFont::Bold);
        p.setFont(f);
        p.setPen(stats_colors::gold);
        // Leaves 32 free on each side, which clears the trophy (6 to 24 from the leading edge) and
        // the chevron.
        p.drawText(QRectF(at(32, width() - 64), 0, width() - 64, height()), (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                   text());
    }
};

}  // namespace

// The int has to be a ChallengesError value. Errors other than the two named here share the
// general line.
QString statsRetryMessage(int error) {
    switch (ChallengesError(error)) {
    case ChallengesError::unauthorized: return QStringLiteral("انتهت جلستك — سجّل الدخول من جديد لعرض سجلّك");
    case ChallengesError::offline: return QStringLiteral("لا يوجد اتصال — نتائجك محفوظة وستُحدَّث لاحقًا");
    default: return QStringLiteral("تعذّر تحديث سجلّك الآن — اضغط للمحاولة");
    }
}

// Splits the errors as the card's message does, but the offline line differs: the card says the
// results are kept and will be updated later, this one asks for a tap to try again.
QString standingRetryMessage(int error) {
    switch (ChallengesError(error)) {
    case ChallengesError::unauthorized: return QStringLiteral("انتهت جلستك — سجّل الدخول من جديد لعرض الترتيب");
    case ChallengesError::offline: return QStringLiteral("لا يوجد اتصال — تعذّر تحميل الترتيب، اضغط للمحاولة");
    default: return QStringLiteral("تعذّر تحميل الترتيب الآن — اضغط للمحاولة");
    }
}

GamesStatsCard::GamesStatsCard(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("gamesStatsCard"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    // The values that rebuild() reads with get() are what bring it back when they change, so a
    // value left unread in some state cannot refresh the card from there.
    platform::observe(this, [this] { rebuild(); });
}

void GamesStatsCard::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Only the first show asks for a load; hiding and showing the card later does not.
    if (asked_) return;
    asked_ = true;
    // Put off to the next turn of the event loop, when the card may already be hidden again, hence
    // the second look at visibility. With this as the context, a destroyed card cancels the call.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible()) return;
        if (GamesStatsController* c = GamesStatsController::to()) c->ensureLoaded();
    });
}

// The order of the branches is the order of precedence. Without a ready controller no branch runs:
// the state stays "none" and the card is emptied.
void GamesStatsCard::rebuild() {
    GamesStatsController* c = GamesStatsController::to();
    QWidget* next = nullptr;
    QString state = QStringLiteral("none");
    if (c && c->isReady.get()) {
        const bool signedIn = c->signedIn.get();
        const std::optional<UserChallengeStats> stats = c->stats();
        const int waiting = c->pendingRounds();
        // This read and the next throw their results away. They are there to be tracked, so that a
        // new player name or rank runs the rebuild again.
        if (GamePlayerProfile* profile = GamePlayerProfile::to()) (void)profile->display();
        (void)c->myRank.get();
        // An error matters only while there are no statistics; once some are held, they are shown
        // whatever the last load did. A load under way goes before the error, so a tap on retry
        // brings the skeleton back.
        if (signedIn && !stats) {
            const std::optional<ChallengesError> error = c->error();
            if (c->isLoading() || !error) {
                state = QStringLiteral("skeleton");
                next = statsSkeleton(false);
            } else {
                state = QStringLiteral("retry");
                next = statsRetryPanel(statsRetryMessage(int(*error)), [c] { c->refreshAll(); });
            }
        } else if (signedIn && c->hasPlayed()) {
            state = QStringLiteral("totals");
            // stats is set here, since the first branch has taken the signed-in case without it.
            next = totalsPanel(stats->totals, waiting, c);
        } else if (signedIn) {
            state = QStringLiteral("firstRound");
            next = firstRoundPanel(waiting);
        } else if (waiting >= 1) {
            // Signed out, the card appears only if there are rounds waiting for an account.
            state = QStringLiteral("invite");
            next = statsSignInInvite([c] { c->openSignIn(); }, waiting);
        }
    }
    state_ = state;
    showContent(this, content_, next);
    // Outside a shared panel the card keeps a small gap below itself.
    layout()->setContentsMargins(0, 0, 0, next && !StatsPanelScope::of(this) ? kGapOutsideScope : 0);
    // Comes after the state, the content and the margins are set, so a listener finds the card
    // finished. It is sent on every rebuild, even if the state is the same as before.
    emit contentChanged();
}

HubStandingSection::HubStandingSection(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("hubStandingSection"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    platform::observe(this, [this] { rebuild(); });
}

void HubStandingSection::rebuild() {
    GamesStatsController* c = GamesStatsController::to();
    const QList<OverallLeaderboardEntry> podium = c ? c->podium.get().mid(0, 3) : QList<OverallLeaderboardEntry>{};
    // A plain value, copied out only where the optional holds one: the compiler could not follow
    // that the optional's payload, unset on its empty path, was read only when set.
    bool hasError = false;
    ChallengesError error = ChallengesError::server;
    // Signed out, an error left by an earlier load is ignored, and the section shows no retry.
    if (c && c->signedIn.get())
        if (const std::optional<ChallengesError> e = c->standingError.get()) {
            hasError = true;
            error = *e;
        }
    const bool retrying = c && c->standingLoading.get();
    auto* content = new QWidget;
    auto* v = cardColumn(content, {12, 4, 12, 4}, 2);
    for (const OverallLeaderboardEntry& e : podium) v->addWidget(new PodiumRow(e));
    // Rows win over an error: the retry appears only when there is nothing to list.
    failed_ = podium.isEmpty() && hasError;
    if (failed_) {
        // A standing that could not be loaded is not an empty one: say why, with a retry.
        QPointer<GamesStatsController> owner(c);
        // During a load the panel stays and only its text changes. The state is checked again at
        // the tap, so a second tap does not start another load, and the QPointer turns a tap after
        // the controller is gone into nothing.
        QWidget* retry = statsRetryPanel(retrying ? QStringLiteral("جارٍ تحميل الترتيب…") : standingRetryMessage(int(error)), [owner] {
            if (owner && !owner->standingLoading.peek()) owner->loadStanding();
        });
        retry->setObjectName(QStringLiteral("standingRetryPanel"));
        v->addWidget(retry);
        v->addSpacing(4);
    }
    v->addWidget(new ViewAllTile);
    // Counts the podium rows alone, without the retry panel or the tile, so it runs from 0 to 3.
    rows_ = int(podium.size());
    showContent(this, content_, content);
}

}  // namespace app
