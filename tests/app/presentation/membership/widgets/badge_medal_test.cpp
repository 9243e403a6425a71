#include "app/presentation/membership/widgets/badge_medal.h"

#include "app/data/models/achievements.model.h"
#include "app/presentation/membership/membership.open.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

using namespace app;

TEST(BadgeMedalTest, LooksAndTheHexagon) {
    EXPECT_EQ(badgeLook(QStringLiteral("streak")).icon, QStringLiteral("flame"));
    EXPECT_EQ(badgeLook(QStringLiteral("ambassador")).color, 0xFF00A8D8u);
    EXPECT_EQ(badgeLook(QStringLiteral("nothing")).icon, QStringLiteral("gift"));
    const QPainterPath hex = BadgeMedal::hexPath(QSizeF(250, 250), 0);
    EXPECT_GT(hex.boundingRect().top(), 0);  // the top vertex is rounded off
    EXPECT_LT(hex.boundingRect().top(), 10);
    EXPECT_TRUE(hex.contains(QPointF(125, 125)));
    QImage image(46, 46, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    BadgeMedal{QColor::fromRgb(0xFFE8721C), QColor::fromRgb(0xFF93400F), 2, false, QStringLiteral("flame"), true}.paint(p, QRectF(0, 0, 46, 46));
    p.end();
    EXPECT_GT(qAlpha(image.pixel(23, 23)), 200);  // the face covers the middle
}

TEST(BadgeMedalTest, TheDoorDrawsABadgeStateAsItsMedal) {
    const BadgeSpec& streak = *BadgeSpec::byId(QStringLiteral("streak"));
    EXPECT_EQ(badgeAccentColor(streak.id), QColor::fromRgba(badgeLook(streak.id).color));
    const BadgeState started(streak, 8, std::nullopt, 0);
    const QPixmap medal = badgeStateMedal(started, 46, 2);
    EXPECT_EQ(medal.size(), QSize(92, 92));
    EXPECT_EQ(medal.toImage(), BadgeMedal::of(streak.id, started.stars(), false, streak.inDevelopment).pixmap(46, 2).toImage());
    // No value yet: the grey medal.
    const BadgeState none(streak, 0, std::nullopt, 0);
    EXPECT_EQ(badgeStateMedal(none, 46, 1).toImage(), BadgeMedal::of(streak.id, none.stars(), true, streak.inDevelopment).pixmap(46, 1).toImage());
}
