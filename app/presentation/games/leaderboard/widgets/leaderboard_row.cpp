/*
 * Paints the board's rows, its podium and the two badges directly, without child widgets.
 * RankBadge::paint and YouBadge::paint are static, so a badge looks the same as a widget of its
 * own and inside a LeaderboardRow. A row paints its card, rank and points first, then fits the
 * name and second line into what is left. The podium keeps at most three rows and gives each a
 * column, which paintStep fills from the bottom up. The drawing helpers leave their pen, brush and
 * font set on the painter, so each step sets its own before drawing.
 */
#include "app/presentation/games/leaderboard/widgets/leaderboard_row.h"

#include "app/infrastructure/widgets/app_icon.h"
#include "app/presentation/games/shared/game_paint.h"

#include "platform/views/svg_icon.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace app {

namespace {


// The rank badge
constexpr double kBadgeRadiusShare = 0.34;
// A share of the badge's width, so the digits grow with it: a 30 px badge gets size 12.
constexpr double kBadgeDigitsShare = 0.4;
// The row
constexpr int kRowRadius = 18;
constexpr int kRowPadding = 12;
constexpr int kRowGap = 12;
constexpr double kNameSize = 15;
constexpr double kDetailSize = 12;
constexpr double kLeaderboardRowPointsSize = 19;
constexpr double kLeaderboardRowUnitSize = 11;
constexpr double kMeFill = 0.12;
constexpr double kMeBorder = 0.70;
constexpr double kMeBorderWidth = 1.4;
// The you badge
constexpr double kYouSize = 11;
// The podium
constexpr double kCrown = 22;
constexpr double kChampionAvatar = 60;
constexpr double kAvatar = 50;
// The three step heights are minimums; paintStep raises a step whose texts need more.
constexpr double kChampionStep = 68;
constexpr double kSecondStep = 46;
constexpr double kThirdStep = 34;
constexpr double kStepRadius = 14;
constexpr double kChampionPoints = 19;
constexpr double kStepPoints = 16;
constexpr double kPodiumNameSize = 13;
constexpr double kPodiumCountrySize = 11;

}  // namespace

// Applying this twice would mirror a rect back, so callers pass start-side coordinates and convert
// once, just before drawing.
QRectF leaderboardFromStart(const QWidget* w, QRectF r) {
    if (!w->isRightToLeft()) return r;
    return QRectF(w->width() - r.right(), r.top(), r.width(), r.height());
}

// Each ring is moved down 2 px, so the glow works as a soft shadow: with a spread of 3 it reaches
// 1 px above the box and 5 px below it.
void drawLeaderboardGlow(QPainter& p, const QRectF& r, double radius, QColor color, int spread, double alpha) {
    for (int i = spread; i > 0; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(color, alpha));
        p.drawRoundedRect(r.adjusted(-i, -i + 2, i, i + 2), radius + i, radius + i);
    }
}

// Unlike the box glow this one isn't shifted down, so it is even all round.
void drawLeaderboardDiscGlow(QPainter& p, const QRectF& circle, QColor color, int spread, double alpha) {
    for (int i = spread; i > 0; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(color, alpha));
        p.drawEllipse(circle.adjusted(-i, -i, i, i));
    }
}

// The kit's icon painter keeps each tinted picture, so a row's paint reads no file.
void drawLeaderboardIcon(QPainter& p, const QString& name, const QRectF& r, QColor color) {
    platform::SvgIcon::paint(p, appIconPath(name), color, r);
}

// Without a base the translucent fill lets the background show through. With one, the card hides
// whatever was painted under it, such as a glow.
void drawLeaderboardCard(QPainter& p, const QRectF& r, double radius, const QPen& border, std::optional<QColor> base,
                         const QColor& fill) {
    p.setPen(border);
    if (base) {
        p.setBrush(*base);
        p.drawRoundedRect(r, radius, radius);
    }
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
}

// The wider of the two texts sets the column, plus 4 px, and both are centred in it. The returned
// width excludes the padding, which the caller subtracts itself.
double drawLeaderboardPoints(QPainter& p, const QWidget* row, const LeaderboardPoints& points, double padding, double inset) {
    const QFont pointsFont = leaderboardFont(points.size, QFont::Black);
    const QFont unitFont = leaderboardFont(points.unitSize);
    const double width = std::max(QFontMetricsF(pointsFont).horizontalAdvance(points.points),
                                  QFontMetricsF(unitFont).horizontalAdvance(points.unit)) + 4;
    const QRectF box = leaderboardFromStart(row, QRectF(row->width() - padding - width, inset, width, row->height() - 2 * inset));
    p.setFont(pointsFont);
    p.setPen(points.color);
    p.drawText(box.adjusted(0, 0, 0, -16), Qt::AlignHCenter | Qt::AlignBottom, points.points);
    p.setFont(unitFont);
    p.setPen(QColor(255, 255, 255, 120));
    p.drawText(box.adjusted(0, box.height() - 18, 0, 0), Qt::AlignHCenter | Qt::AlignTop, points.unit);
    return width;
}

RankBadge::RankBadge(qint64 rank, std::optional<QColor> medal, int side, QWidget* parent)
    : QWidget(parent), rank_(rank), medal_(medal), side_(side) {
    setFixedSize(side, side);
}

// Takes the rect and values as arguments so that a row can paint a badge without creating a
// widget. The number is drawn for any rank; the medal changes only the colours and the glow.
void RankBadge::paint(QPainter& p, const QRectF& r, qint64 rank, const std::optional<QColor>& medal) {
    const double radius = r.width() * kBadgeRadiusShare;
    if (medal) {
        // The glow comes first: it would cover the badge otherwise, and it leaves the painter
        // without a pen, which the lines below set again.
        drawLeaderboardGlow(p, r, radius, *medal, 3, 0.05);
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, withAlpha(*medal, 0.85));
        g.setColorAt(1, withAlpha(*medal, 0.35));
        p.setPen(QPen(withAlpha(*medal, 0.9), 1.2));
        p.setBrush(g);
    } else {
        p.setPen(QPen(QColor(255, 255, 255, 30), 1));
        p.setBrush(QColor(255, 255, 255, 15));
    }
    p.drawRoundedRect(r, radius, radius);
    p.setFont(leaderboardFont(r.width() * kBadgeDigitsShare, QFont::Black));
    p.setPen(medal ? leaderboard_colors::ink : QColor(255, 255, 255, 178));
    p.drawText(r, Qt::AlignCenter, QString::number(rank));
}

void RankBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p, QRectF(rect()).adjusted(1, 1, -1, -1), rank_, medal_);
}

YouBadge::YouBadge(QWidget* parent) : QWidget(parent) { setFixedSize(sizeHint()); }

// The font argument has no effect: the text is measured in the badge's own font, the one paint()
// uses. The 16 px are 8 px on each side of the word.
QSizeF YouBadge::sizeFor(const QFont&) {
    const QFontMetricsF m(leaderboardFont(kYouSize, QFont::Bold));
    return {m.horizontalAdvance(QStringLiteral("أنت")) + 16, m.height() + 2};
}

// toSize() rounds to the nearest pixel, so 30.4 becomes 30; the added pixel keeps the widget no
// smaller than the measured badge.
QSize YouBadge::sizeHint() const { return sizeFor(font()).toSize() + QSize(1, 1); }

void YouBadge::paint(QPainter& p, const QRectF& r) {
    p.setPen(Qt::NoPen);
    p.setBrush(leaderboard_colors::gold);
    // A radius of half the height turns the ends into half circles.
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setPen(leaderboard_colors::ink);
    p.setFont(leaderboardFont(kYouSize, QFont::Bold));
    p.drawText(r, Qt::AlignCenter, QStringLiteral("أنت"));
}

void YouBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

LeaderboardRow::LeaderboardRow(LeaderboardRowModel row, QString unit, QWidget* parent)
    : QWidget(parent), row_(std::move(row)), unit_(std::move(unit)) {
    setFixedHeight(kHeight);
    setAccessibleName(row_.name);
}

// Gives an existing widget another player. The height is fixed and everything is painted from
// row_, so a repaint is enough; the accessible name has to be set again because the painted name
// isn't a label. The unit stays as constructed.
void LeaderboardRow::setRow(LeaderboardRowModel row) {
    row_ = std::move(row);
    setAccessibleName(row_.name);
    update();
}

// The country and its separator appear together or not at all, so a row without a shown country
// begins with its detail.
QString LeaderboardRow::secondLine() const {
    const std::optional<QString> country = shownCountryLabel(row_.country);
    // Right to left whatever the painter's paragraph; the code ("SA") runs left to right on its
    // own, so digits after it stay in the detail's run.
    if (!country) return rightToLeftIsolated(row_.detail);
    return rightToLeftIsolated(bidiIsolated(*country) + QStringLiteral(" · ") + row_.detail);
}

void LeaderboardRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1);
    // The player's own row needs the opaque base, since the glow's filled boxes would show through
    // a fill of 12 %. Other rows have no glow and pass no base.
    if (row_.isMe) {
        drawLeaderboardGlow(p, card, kRowRadius, leaderboard_colors::gold, 3, 0.05);
        drawLeaderboardCard(p, card, kRowRadius, QPen(withAlpha(leaderboard_colors::gold, kMeBorder), kMeBorderWidth),
                            QColor(0x14, 0x12, 0x26), withAlpha(leaderboard_colors::gold, kMeFill));
    } else {
        drawLeaderboardCard(p, card, kRowRadius, QPen(QColor(255, 255, 255, 26), 1), std::nullopt, QColor(255, 255, 255, 12));
    }

    // The medal colours both the rank badge and the points; a rank without one gets the plain
    // badge and white points.
    const std::optional<QColor> medal = leaderboard_colors::medalFor(row_.rank);
    const double side = RankBadge::kSide;
    const QRectF badge = leaderboardFromStart(this, QRectF(kRowPadding, (height() - side) / 2, side, side));
    RankBadge::paint(p, badge, row_.rank, medal);

    // The points at the end.
    const double pointsWidth = drawLeaderboardPoints(
        p, this, {QString::number(row_.points), kLeaderboardRowPointsSize, medal ? *medal : QColor(Qt::white), unit_, kLeaderboardRowUnitSize},
        kRowPadding, 8);

    // The name and the second line between them.
    const double textStart = kRowPadding + side + kRowGap;
    // The points column takes its width plus 12 px on either side. With the text starting at 60
    // and a 50 px column, a 400 px row leaves 400 - 60 - 12 - 50 - 12 = 266 px. The lower bound of
    // 0 covers rows too narrow for any text.
    const double textWidth = std::max(0.0, width() - textStart - kRowPadding - pointsWidth - kRowGap);
    const Qt::Alignment align = (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    const QFont nameFont = leaderboardFont(kNameSize, QFont::Bold);
    const QFontMetricsF nameMetrics(nameFont);
    double nameRoom = textWidth;
    const QSizeF you = YouBadge::sizeFor(nameFont);
    // The badge and its 6 px gap are reserved before the name is shortened, so a long name gets an
    // ellipsis and doesn't push the badge into the points. A 34 px badge turns 266 px into 226.
    if (row_.isMe) nameRoom -= you.width() + 6;
    const QString name = nameMetrics.elidedText(row_.name, Qt::ElideRight, std::max(0.0, nameRoom));
    // Measured after shortening, because the badge follows the name as drawn.
    const double nameWidth = nameMetrics.horizontalAdvance(name);
    const QRectF nameRect = leaderboardFromStart(this, QRectF(textStart, 11, nameWidth + 1, 24));
    p.setFont(nameFont);
    p.setPen(Qt::white);
    p.drawText(nameRect, align, name);
    if (row_.isMe) {
        // Centres the badge on the 24 px name line that starts at 11: a badge 18 px high sits at
        // 11 + 3 = 14.
        const QRectF youRect = leaderboardFromStart(this, QRectF(textStart + nameWidth + 6, 11 + (24 - you.height()) / 2, you.width(), you.height()));
        YouBadge::paint(p, youRect);
    }
    const QFont detailFont = leaderboardFont(kDetailSize);
    // The second line may use the full text width, as the badge takes room only beside the name.
    const QString second = QFontMetricsF(detailFont).elidedText(secondLine(), Qt::ElideRight, textWidth);
    p.setFont(detailFont);
    p.setPen(QColor(255, 255, 255, 140));
    p.drawText(leaderboardFromStart(this, QRectF(textStart, 36, textWidth, 20)), align, second);
}

// Rows must arrive in ranking order: the position in the list, not row.rank, decides the column
// and colour. A list shorter than three is kept as it is.
LeaderboardPodium::LeaderboardPodium(QList<LeaderboardRowModel> rows, QString unit, QWidget* parent)
    : QWidget(parent), rows_(rows.mid(0, 3)), unit_(std::move(unit)) {
    setObjectName(QStringLiteral("leaderboardPodium"));
    setMinimumHeight(sizeHint().height());
}

// Adds up to 222 px: 150 for the crown, the champion's avatar and the champion's step, and 72 for
// the text lines and gaps. The constructor makes it the minimum height, because paintStep builds
// upwards and a lower widget would cut off the crown.
QSize LeaderboardPodium::sizeHint() const {
    return {360, int(kCrown + kChampionAvatar + 8 + 22 + 18 + kChampionStep + 24)};
}

void LeaderboardPodium::paintEvent(QPaintEvent*) {
    if (rows_.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double column = width() / 3.0;
    // Reading order: second, first, third.
    struct Place {
        int index;
        QColor color;
        double step;
        bool champion;
    } places[] = {{1, leaderboard_colors::silver, kSecondStep, false}, {0, leaderboard_colors::gold, kChampionStep, true}, {2, leaderboard_colors::bronze, kThirdStep, false}};
    // The slot is the column counted from the start side, the index the place in rows_. In a 360
    // px right-to-left podium slot 0, the second player, gets x = 240, and the first player stays
    // in the middle either way. With fewer than three rows the unused columns stay empty.
    for (int slot = 0; slot < 3; ++slot) {
        const Place& place = places[slot];
        if (place.index >= rows_.size()) continue;
        const QRectF r = leaderboardFromStart(this, QRectF(slot * column, 0, column, height()));
        // Taking 6 px off each side leaves 12 px between neighbouring steps.
        paintStep(p, r.adjusted(6, 0, -6, 0), rows_[place.index], place.color, place.step, place.champion);
    }
}

// Stacks one player upwards from the bottom of the column: step, country, name, avatar and, for
// the champion, the crown. A higher step therefore lifts everything above it.
void LeaderboardPodium::paintStep(QPainter& p, const QRectF& column, const LeaderboardRowModel& row, QColor color,
                                  double stepHeight, bool champion) {
    const double base = column.bottom() - 2;
    const QFont pointsFont = leaderboardFont(champion ? kChampionPoints : kStepPoints, QFont::Black);
    const QFont unitFont = leaderboardFont(kLeaderboardRowUnitSize);
    // Makes sure the points and unit fit. With fonts 20 and 14 px high the texts need 42 px, so
    // the third step grows from 34 to 42 while the second keeps its 46.
    const double stepH = std::max(stepHeight, QFontMetricsF(pointsFont).height() + QFontMetricsF(unitFont).height() + 8);
    const QRectF step(column.left(), base - stepH, column.width(), stepH);
    // The step: rounded top corners, a coloured top edge and a fading fill.
    QPainterPath path;
    path.moveTo(step.bottomLeft());
    path.lineTo(step.left(), step.top() + kStepRadius);
    path.quadTo(step.topLeft(), QPointF(step.left() + kStepRadius, step.top()));
    path.lineTo(step.right() - kStepRadius, step.top());
    path.quadTo(step.topRight(), QPointF(step.right(), step.top() + kStepRadius));
    path.lineTo(step.bottomRight());
    path.closeSubpath();
    QLinearGradient fill(step.topLeft(), step.bottomLeft());
    fill.setColorAt(0, withAlpha(color, 0.30));
    fill.setColorAt(1, withAlpha(color, 0.04));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(path);
    // A second, open path, so that the line follows only the top and its corners; stroking the
    // closed path would also outline the sides and bottom.
    QPainterPath edge;
    edge.moveTo(step.left(), step.top() + kStepRadius);
    edge.quadTo(step.topLeft(), QPointF(step.left() + kStepRadius, step.top()));
    edge.lineTo(step.right() - kStepRadius, step.top());
    edge.quadTo(step.topRight(), QPointF(step.right(), step.top() + kStepRadius));
    // Without this the gradient brush would fill the open path as well and darken the top of the
    // step.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withAlpha(color, 0.7), 1.4));
    p.drawPath(edge);
    p.setFont(pointsFont);
    p.setPen(color);
    const QFontMetricsF pm(pointsFont);
    // Long numbers are shortened to leave 4 px on each side of the step.
    p.drawText(QRectF(step.left(), step.top() + 6, step.width(), pm.height()), Qt::AlignCenter,
               pm.elidedText(QString::number(row.points), Qt::ElideRight, step.width() - 8));
    p.setFont(unitFont);
    p.setPen(QColor(255, 255, 255, 120));
    p.drawText(QRectF(step.left(), step.top() + 6 + pm.height(), step.width(), 16), Qt::AlignHCenter | Qt::AlignTop, unit_);

    // From here y is the bottom edge of the next item and moves up after each one. At 222 px high
    // the champion's step starts at 152 and y at 146; with a 15 px country and an 18 px name line
    // the avatar spans 47 to 107 and the crown starts at 23.
    double y = step.top() - 6;
    const std::optional<QString> country = shownCountryLabel(row.country);
    // Without a shown country y doesn't move, so the name and avatar come down and no gap is left.
    if (country) {
        const QFont f = leaderboardFont(kPodiumCountrySize);
        p.setFont(f);
        p.setPen(QColor(255, 255, 255, 140));
        const QFontMetricsF m(f);
        p.drawText(QRectF(column.left(), y - m.height(), column.width(), m.height()), Qt::AlignCenter,
                   m.elidedText(*country, Qt::ElideRight, column.width()));
        y -= m.height();
    }
    const QFont nameFont = leaderboardFont(kPodiumNameSize, QFont::Bold);
    const QFontMetricsF nm(nameFont);
    p.setFont(nameFont);
    p.setPen(row.isMe ? leaderboard_colors::gold : QColor(Qt::white));
    p.drawText(QRectF(column.left(), y - nm.height(), column.width(), nm.height()), Qt::AlignCenter,
               nm.elidedText(row.name, Qt::ElideRight, column.width()));
    y -= nm.height() + 6;

    const double avatar = champion ? kChampionAvatar : kAvatar;
    // Centred on the column, with its bottom at y, which already includes the 6 px gap above the
    // name.
    const QRectF circle(column.center().x() - avatar / 2, y - avatar, avatar, avatar);
    drawLeaderboardDiscGlow(p, circle, color, 5, 0.05);
    QLinearGradient g(circle.topLeft(), circle.bottomLeft());
    g.setColorAt(0, withAlpha(color, 0.90));
    g.setColorAt(1, withAlpha(color, 0.28));
    p.setBrush(g);
    // The player's own avatar is marked by a thicker white ring, together with the gold name
    // above.
    p.setPen(row.isMe ? QPen(Qt::white, 2) : QPen(withAlpha(color, 0.95), 1.2));
    p.drawEllipse(circle);
    p.setFont(leaderboardFont(avatar * 0.4, QFont::Black));
    p.setPen(leaderboard_colors::ink);
    p.drawText(circle, Qt::AlignCenter, leaderboardInitial(row.name));
    if (champion) {
        // Sits 2 px above the avatar. Its position comes from the circle, so it follows any change
        // in the step or text heights.
        const QRectF crown(column.center().x() - kCrown / 2, circle.top() - kCrown - 2, kCrown, kCrown);
        drawLeaderboardDiscGlow(p, crown, leaderboard_colors::gold, 4, 0.06);
        drawLeaderboardIcon(p, QStringLiteral("crown"), crown, leaderboard_colors::gold);
    }
}

}  // namespace app
