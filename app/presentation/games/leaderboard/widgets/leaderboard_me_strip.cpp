/*
 * Paints the player's own standing as one card and, apart from it, a small rank pill that follows
 * the statistics controller. The strip takes its values once, in the constructor, and paints from
 * them alone; isRanked() picks the colours, the icon and both texts. The points column is painted
 * before the texts because its width decides how much room they get. The badge instead reads its
 * rank inside an observer, which hides, resizes and repaints it. Both lay out their parts from the
 * start side and let leaderboardFromStart mirror them in right-to-left.
 */
#include "app/presentation/games/leaderboard/widgets/leaderboard_me_strip.h"

#include "app/infrastructure/widgets/app_icon.h"
#include "app/presentation/shared/games/leaderboard.style.h"
#include "app/presentation/games/leaderboard/widgets/leaderboard_row.h"
#include "app/presentation/games/shared/game_paint.h"
#include "app/presentation/games/stats/games_stats.controller.h"
#include "platform/registry/rx.h"

#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace app {

namespace {


// The strip
constexpr int kLeaderboardMeStripRadius = 18;
constexpr int kPadding = 14;
constexpr int kIcon = 24;
constexpr double kLeaderboardMeStripTitleSize = 15;
constexpr double kLineSize = 12;
constexpr double kPointsSize = 20;
constexpr double kUnitSize = 11;
// The rank badge
constexpr int kBadgeHeight = 24;
constexpr double kBadgeTextSize = 12;
constexpr int kBadgeIcon = 13;

}  // namespace

LeaderboardMeStrip::LeaderboardMeStrip(std::optional<qint64> rank, std::optional<qint64> points, QString unit,
                                       std::optional<QString> detail, QString hint, QWidget* parent)
    : QWidget(parent), rank_(rank), points_(points), unit_(std::move(unit)), detail_(std::move(detail)), hint_(std::move(hint)) {
    setObjectName(QStringLiteral("leaderboardMeStrip"));
    setFixedHeight(kHeight);
}

// The rank is dereferenced only behind isRanked(), which needs a value above 0, so a rank of 0
// reads as not ranked, just like a missing one.
QString LeaderboardMeStrip::title() const {
    return isRanked() ? QStringLiteral("أنت في المركز ") + QString::number(*rank_) : QStringLiteral("لم تدخل اللوحة بعد");
}

// A ranked player without a detail gets an empty string here, and paintEvent then centres the
// title alone.
QString LeaderboardMeStrip::secondLine() const { return isRanked() ? detail_.value_or(QString()) : hint_; }

void LeaderboardMeStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen straddles the card's edge, so a 1.3 px border reaches 0.65 px outside it; the 1 px
    // inset keeps that inside the widget.
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1);
    const bool ranked = isRanked();
    if (ranked) {
        // The glow is made of filled boxes, not outlines, so it has to come before the card, whose
        // opaque base then covers their middle.
        drawLeaderboardGlow(p, card, kLeaderboardMeStripRadius, leaderboard_colors::gold, 4, 0.04);
        drawLeaderboardCard(p, card, kLeaderboardMeStripRadius, QPen(withAlpha(leaderboard_colors::gold, 0.7), 1.3), QColor(0x1F, 0x1B, 0x2E),
                            withAlpha(leaderboard_colors::gold, 0.12));
    } else {
        drawLeaderboardCard(p, card, kLeaderboardMeStripRadius, QPen(QColor(255, 255, 255, 30), 1), QColor(0x1A, 0x18, 0x2E),
                            QColor(255, 255, 255, 10));
    }
    drawLeaderboardIcon(p, ranked ? QStringLiteral("user-check") : QStringLiteral("user-round"),
             leaderboardFromStart(this, QRectF(kPadding, (height() - kIcon) / 2.0, kIcon, kIcon)), ranked ? leaderboard_colors::gold : QColor(255, 255, 255, 120));

    // Stays 0 when the points are missing or not positive, which hands the column's room to the
    // texts.
    double pointsWidth = 0;
    if (points_ && *points_ > 0)
        pointsWidth = drawLeaderboardPoints(p, this, {QString::number(*points_), kPointsSize, leaderboard_colors::gold, unit_, kUnitSize}, kPadding, 6);
    const double start = kPadding + kIcon + 12;
    // The text runs from x = 50 (14 + 24 + 12) to 12 px before the points. A 360 px strip with a
    // 40 px column leaves 360 - 50 - 14 - 40 - 12 = 244 px; a very narrow one leaves 0, not a
    // negative width.
    const double room = std::max(0.0, width() - start - kPadding - pointsWidth - 12);
    const Qt::Alignment align = (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    const QFont tf = leaderboardFont(kLeaderboardMeStripTitleSize, QFont::Bold);
    const QString second = secondLine();
    // In the 68 px strip a lone title starts at 22, which centres its 24 px line. With a second
    // line it starts at 12 and ends at 36, where the second begins; that one ends at 56, so 12 px
    // stay free above and below.
    const double top = second.isEmpty() ? (height() - 24) / 2.0 : 12;
    p.setFont(tf);
    p.setPen(ranked ? leaderboard_colors::gold : QColor(Qt::white));
    p.drawText(leaderboardFromStart(this, QRectF(start, top, room, 24)), align, QFontMetricsF(tf).elidedText(title(), Qt::ElideRight, room));
    if (!second.isEmpty()) {
        const QFont lf = leaderboardFont(kLineSize);
        p.setFont(lf);
        p.setPen(QColor(255, 255, 255, 140));
        p.drawText(leaderboardFromStart(this, QRectF(start, 36, room, 20)), align, QFontMetricsF(lf).elidedText(second, Qt::ElideRight, room));
    }
}

// Callers must expect a null pointer for a count below 1. The label is created without a parent,
// so whoever receives it has to place it in a layout or own it.
QWidget* leaderboardTotalLine(qint64 count, const QString& label) {
    if (count < 1) return nullptr;
    auto* l = new QLabel;
    l->setObjectName(QStringLiteral("leaderboardTotal"));
    l->setTextFormat(Qt::PlainText);
    l->setText(QString::number(count) + QLatin1Char(' ') + label);
    l->setAlignment(Qt::AlignCenter);
    l->setFont(leaderboardFont(12));
    setTextColour(l, QColor(255, 255, 255, 120));
    return l;
}

GlobalRankBadge::GlobalRankBadge(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("globalRankBadge"));
    setFixedHeight(kBadgeHeight);
    // A missing controller counts as an unknown rank and hides the badge. The size hint depends on
    // the number's digits, so a new rank needs updateGeometry() as well as a repaint.
    platform::observe(this, [this] {
        GamesStatsController* stats = GamesStatsController::to();
        rank_ = stats ? stats->myRank.get() : std::nullopt;
        setVisible(rank_.has_value());
        updateGeometry();
        update();
    });
}

// The 22 px beside the icon are the gaps paintEvent uses. Text 30 px wide gives 30 + 13 + 22 = 65;
// the text box there starts at 25 and is 65 - 29 = 36 px wide, which leaves 4 px at the end.
QSize GlobalRankBadge::sizeHint() const {
    const QString text = QStringLiteral("#") + QString::number(rank_.value_or(0));
    return {int(QFontMetricsF(leaderboardFont(kBadgeTextSize, QFont::Bold)).horizontalAdvance(text)) + kBadgeIcon + 22, kBadgeHeight};
}

void GlobalRankBadge::paintEvent(QPaintEvent*) {
    if (!rank_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel of inset puts the 1 px outline on whole pixels and inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withAlpha(leaderboard_colors::amber, 0.6), 1));
    p.setBrush(withAlpha(leaderboard_colors::amber, 0.18));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    drawLeaderboardIcon(p, QStringLiteral("globe"), leaderboardFromStart(this, QRectF(8, (height() - kBadgeIcon) / 2.0, kBadgeIcon, kBadgeIcon)), leaderboard_colors::amber);
    p.setFont(leaderboardFont(kBadgeTextSize, QFont::Bold));
    p.setPen(leaderboard_colors::amber);
    // "#" leads the number in either direction.
    const QString text = QStringLiteral("\u2066#") + QString::number(*rank_) + QStringLiteral("\u2069");
    p.drawText(leaderboardFromStart(this, QRectF(8 + kBadgeIcon + 4, 0, width() - kBadgeIcon - 16, height())), Qt::AlignCenter, text);
}

}  // namespace app
