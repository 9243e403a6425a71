/*
 * Opens the two leaderboard pages, turns entries into display rows, and holds the frame both
 * boards share as well as the overall board's page. An opener records an analytics event and
 * pushes a page, whose observer rebuilds it from the controller when a value it read changes. A
 * page must create its hosts and call setUpPage before registering its observer, because a rebuild
 * places the body and strip into those hosts and passes the list view along. Holders of a
 * LeaderboardControllerHandle share one controller through the registry.
 */
#include "app/presentation/games/leaderboard/leaderboard.screen.h"

#include "app/data/services/auth.service.h"
#include "app/infrastructure/analytics/analytics.service.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/games/leaderboard/widgets/leaderboard_body.h"
#include "app/presentation/games/leaderboard/widgets/leaderboard_list.h"
#include "app/presentation/games/leaderboard/widgets/leaderboard_me_strip.h"
#include "app/presentation/games/leaderboard/widgets/leaderboard_states.h"
#include "app/presentation/games/shared/game_paint.h"
#include "app/presentation/games/shared/game_scaffold.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace app {

namespace {

// The page
constexpr qint64 kFadeMs = 260;
// The link to the game boards
constexpr int kLinkHeight = 52;
constexpr int kLinkRadius = 16;

// isLoggedIn is read for its side effect: an observer that calls this then depends on the login
// state. No auth service or no user gives nullopt.
std::optional<qint64> signedInUserId() {
    auto* auth = platform::Registry::instance().tryFind<AuthService>();
    if (!auth) return std::nullopt;
    (void)auth->isLoggedIn.get();
    const std::optional<User>& user = auth->user.get();
    if (!user) return std::nullopt;
    return user->id;
}

// The signed-in user's id decides whenever it is 1 or more; the rank is the fallback when no such
// id is known. With id 7, a row of user 7 is marked whatever its rank. Without an id, myRank 4
// marks the row ranked 4, and a myRank of 0 marks none.
bool isMine(qint64 userId, qint64 rank, std::optional<qint64> myRank) {
    const std::optional<qint64> me = signedInUserId();
    if (me && *me >= 1) return *me == userId;
    return myRank && *myRank > 0 && *myRank == rank;
}

// A centred column at most 720 wide.
QWidget* capped(QWidget* child) {
    auto* host = new QWidget;
    auto* h = new QHBoxLayout(host);
    h->setContentsMargins(16, 0, 16, 0);
    child->setMaximumWidth(LeaderboardPage::kColumnMaxWidth);
    h->addWidget(child, 1);
    return host;
}

class GameBoardsLink : public QAbstractButton {
public:
    GameBoardsLink() {
        setObjectName(QStringLiteral("gameBoardsLink"));
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(kLinkHeight);
        setText(QStringLiteral("لوحات الألعاب — ترتيب كل لعبة على حدة"));
        connect(this, &QAbstractButton::clicked, this, [] { openGameLeaderboardScreen(QStringLiteral("leaderboard")); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(QPen(QColor(255, 209, 102, 90), 1.2));
        p.setBrush(QColor(255, 209, 102, underMouse() ? 38 : 22));
        p.drawRoundedRect(r, kLinkRadius, kLinkRadius);
        const bool rtl = isRightToLeft();
        // Mirrors a left-to-right x for right-to-left layouts, so one set of offsets serves both.
        // On a link 400 wide, the 22-wide icon at 14 moves to 400 - 14 - 22 = 364, and the 18-wide
        // chevron moves from 368 to 14.
        auto at = [&](double x, double w) { return rtl ? width() - x - w : x; };
        p.drawPixmap(QPointF(at(14, 22), (height() - 22) / 2.0), gameIcon(QStringLiteral("gamepad-2"), leaderboard_colors::gold, 22));
        p.drawPixmap(QPointF(at(width() - 14 - 18, 18), (height() - 18) / 2.0),
                     gameIcon(rtl ? QStringLiteral("chevron-left") : QStringLiteral("chevron-right"), QColor(255, 255, 255, 160), 18));
        p.setFont(leaderboardFont(14, QFont::Bold));
        p.setPen(Qt::white);
        // The first icon ends at 14 + 22 = 36, so 46 leaves a gap of 10; the 40 at the far side
        // clears the chevron, which takes up the last 14 + 18 = 32.
        const QRectF text(at(46, width() - 46 - 40), 0, width() - 46 - 40, height());
        p.drawText(text, (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                   fontMetrics().elidedText(this->text(), Qt::ElideRight, int(text.width())));
    }
};

}  // namespace

// ---- openers

void openLeaderboardScreen(const QString& source) {
    if (auto* analytics = platform::Registry::instance().tryFind<AnalyticsService>())
        analytics->capture(QStringLiteral("leaderboard_opened"),
                           QVariantMap{{QStringLiteral("source"), source}, {QStringLiteral("board"), QStringLiteral("overall")}});
    platform::Nav* nav = platform::Nav::tryInstance();
    if (!nav) return;
    nav->pushPage(platform::Page{QString(), [] { return static_cast<QWidget*>(new LeaderboardScreen); }, nullptr,
                                 platform::Transition::fade(kFadeMs)});
}

void openGameLeaderboardScreen(const QString& source, std::optional<QString> gameId) {
    QVariantMap properties{{QStringLiteral("source"), source}, {QStringLiteral("board"), QStringLiteral("game")}};
    if (gameId) properties.insert(QStringLiteral("game_id"), *gameId);
    if (auto* analytics = platform::Registry::instance().tryFind<AnalyticsService>())
        analytics->capture(QStringLiteral("leaderboard_opened"), properties);
    platform::Nav* nav = platform::Nav::tryInstance();
    if (!nav) return;
    // A chosen game becomes part of the page name, so boards of different games get different
    // names; with no game the name is empty.
    const QString name = gameId ? QStringLiteral("/game-leaderboard-") + *gameId : QString();
    // The builder captures gameId by value, so it does not depend on this call's argument when it
    // runs.
    nav->pushPage(platform::Page{name, [gameId] { return static_cast<QWidget*>(new GameLeaderboardScreen(gameId)); }, nullptr,
                                 platform::Transition::fade(kFadeMs)});
}

// The first handle makes the controller and registers it; a later one finds it there and shares
// it. owner_ remembers who registered it, because the destructor removes the registration for the
// owner alone.
LeaderboardControllerHandle::LeaderboardControllerHandle() {
    auto& registry = platform::Registry::instance();
    if (registry.isRegistered<LeaderboardController>()) {
        controller_ = registry.findShared<LeaderboardController>();
    } else {
        controller_ = std::make_shared<LeaderboardController>();
        registry.put<LeaderboardController>(controller_, {}, /*permanent=*/false);
        owner_ = true;
    }
}

LeaderboardControllerHandle::~LeaderboardControllerHandle() {
    if (!owner_) return;
    auto& registry = platform::Registry::instance();
    // A different controller registered since then is not this handle's to remove, hence the
    // pointer comparison.
    if (registry.isMade<LeaderboardController>() && registry.tryFind<LeaderboardController>() == controller_.get())
        registry.remove<LeaderboardController>({}, true);
}

// ---- display rows

QString leaderboardPlayerName(const QString& name) {
    // A name made of blanks counts as missing and gets the general word for a player, so a row is
    // not left nameless.
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("لاعب") : trimmed;
}

QList<LeaderboardRowModel> overallDisplayRows(const QList<OverallLeaderboardEntry>& rows, std::optional<qint64> myRank) {
    QList<LeaderboardRowModel> out;
    out.reserve(rows.size());
    for (const OverallLeaderboardEntry& e : rows) {
        QString detail = roundsLabel(e.rounds);
        // rootsLabel may come back empty; the separator is then left out too and the rounds stand
        // alone.
        if (const QString roots = rootsLabel(e.rootsFound); !roots.isEmpty()) detail += QStringLiteral(" · ") + roots;
        out << LeaderboardRowModel{e.rank, leaderboardPlayerName(e.displayName), e.country, e.points, detail, isMine(e.userId, e.rank, myRank)};
    }
    return out;
}

// Builds the line from the figures above 0 and falls back to the rounds when there are none. With
// 12 of 20 roots, an accuracy of 0 and a positive duration, it has two parts and one separator.
QString gameRowDetail(const LeaderboardEntry& row) {
    QStringList parts;
    if (row.rootsTotal > 0) parts << QString::number(row.rootsFound) + QStringLiteral(" من ") + QString::number(row.rootsTotal);
    if (row.accuracy > 0) parts << formatAccuracy(row.accuracy);
    if (row.durationMs > 0) parts << formatDuration(row.durationMs);
    if (parts.isEmpty()) return roundsLabel(row.rounds);
    // Each part is its own run (a time such as 1:05 reads left to right, "12 من 20" right to
    // left), and the parts follow each other right to left even where the line is drawn in a
    // left-to-right paragraph (a painter's default).
    for (QString& part : parts) part = bidiIsolated(part);
    return rightToLeftIsolated(parts.join(QStringLiteral(" · ")));
}

QList<LeaderboardRowModel> gameDisplayRows(const QList<LeaderboardEntry>& rows, std::optional<qint64> myRank) {
    QList<LeaderboardRowModel> out;
    out.reserve(rows.size());
    for (const LeaderboardEntry& e : rows)
        out << LeaderboardRowModel{e.rank, leaderboardPlayerName(e.displayName), e.country, e.points, gameRowDetail(e), isMine(e.userId, e.rank, myRank)};
    return out;
}

// ---- the page both boards share

const QString& LeaderboardPage::totalLabel() {
    static const QString label = QStringLiteral("لاعبًا في اللوحة");
    return label;
}

void LeaderboardPage::setUpPage(const QString& title, ArcadePalette palette, QWidget* body) {
    scaffold_ = new GameScaffold(title, palette, body);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scaffold_);
    // Made without a parent and hidden, since it is in the widget tree only once a body takes it
    // in; until then the destructor answers for it.
    listView_ = new LeaderboardListView;
    listView_->hide();
}

LeaderboardPage::~LeaderboardPage() {
    // A list view that has a parent is deleted by Qt along with that parent; one outside the
    // widget tree has to be deleted here.
    if (listView_ && !listView_->parent()) delete listView_;
}

// The view exists even while a message is shown, so callers get null unless the list is the
// current body.
LeaderboardListView* LeaderboardPage::list() const { return bodyState_ == QLatin1String("list") ? listView_ : nullptr; }

QWidget* LeaderboardPage::partHost(QMargins margins) {
    auto* host = new QWidget;
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(margins);
    return host;
}

// Reading isLoggedIn makes the calling observer depend on sign-in and sign-out; the answer itself
// comes from the controller, which asks its service.
bool LeaderboardPage::signedIn() const {
    if (auto* auth = platform::Registry::instance().tryFind<AuthService>()) (void)auth->isLoggedIn.get();
    return controller()->isLoggedIn();
}

void LeaderboardPage::showBody(const LeaderboardBody& body) {
    bodyState_ = body.state;
    // listView_ is passed as well because the page keeps one view and offers it to each rebuild,
    // whereas strips are made anew.
    placeLeaderboardPart(boardHost_, body_, body.widget, listView_);
}

void LeaderboardPage::showStrip(QWidget* strip) { placeLeaderboardPart(stripHost_, strip_, strip); }

// ---- the overall screen

LeaderboardScreen::LeaderboardScreen(QWidget* parent) : LeaderboardPage(parent) {
    setObjectName(QStringLiteral("leaderboardScreen"));
    auto* body = new QWidget;
    auto* column = cardColumn(body, {0, 6, 0, 12}, 8);
    column->addWidget(capped(new GameBoardsLink));
    boardHost_ = partHost();
    column->addWidget(boardHost_, 1);
    stripHost_ = partHost();
    column->addWidget(capped(stripHost_));
    setUpPage(QStringLiteral("لوحة الصدارة"), kLeaderboardGold, body);
    platform::observe(this, [this] { rebuild(); });
    // Started after the observer is registered, so the loading state set by beginPage reaches the
    // page.
    controller()->loadOverall();
}

// Reads the controller's values before deciding what to show, so what triggers the next rebuild
// does not hang on the branch taken for the strip.
void LeaderboardScreen::rebuild() {
    LeaderboardController* c = controller();
    auto& board = c->overall;
    const bool signedIn = this->signedIn();
    const QList<OverallLeaderboardEntry>& entries = board.entries.get();
    const std::optional<qint64> myRank = board.myRank.get();
    const std::optional<qint64> myPoints = board.myPoints.get();
    const QList<LeaderboardRowModel> rows = overallDisplayRows(entries, myRank);
    const std::optional<qint64> totalRounds = c->myTotalRounds();
    const std::optional<qint64> totalPoints = c->myTotalPoints();
    const qint64 total = board.total.get();

    LeaderboardBodyInput input;
    input.signedIn = signedIn;
    input.rows = rows;
    input.load = [c](bool more) { return c->loadOverall(more); };
    input.header = [total] { return leaderboardTotalLine(total, totalLabel()); };
    input.emptyTitle = QStringLiteral("اللوحة فارغة");
    input.emptyText = QStringLiteral("لا أحد على اللوحة بعد.\nأنهِ جولةً في أي لعبة وكن أول المتصدّرين.");
    showBody(leaderboardBody(board, std::move(input), listView_));

    QWidget* strip = nullptr;
    // A signed-out player gets no strip, nor does one without a rank on a board without rows;
    // showStrip then receives null.
    if (signedIn && (!rows.isEmpty() || myRank)) {
        const std::optional<qint64> score = myLeaderboardScore(entries, rows, myPoints, totalPoints);
        std::optional<QString> detail;
        // detail stays empty until the totals have arrived and count at least one round.
        if (totalRounds) detail = roundsLabel(*totalRounds);
        strip = new LeaderboardMeStrip(myRank, score, kLeaderboardUnit, detail, QStringLiteral("أنهِ جولةً في أي لعبة ليظهر اسمك هنا"));
    }
    showStrip(strip);
}

}  // namespace app
