#include "app/presentation/membership/widgets/badge_medal.h"

#include "app/data/models/achievements.model.h"
#include "app/presentation/membership/membership.open.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdlib>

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

namespace {

// A medal as the roots home draws it, read back at its device pixels.
QImage drawn(const BadgeState& badge, double side, qreal dpr) { return badgeStateMedal(badge, side, dpr).toImage(); }

// The lit star slots across the lower face: the separate runs of columns that hold a near-white
// pixel in the band between two thirds and four fifths down (the icon ends above it).
int litStars(const QImage& medal) {
    const int top = medal.height() * 2 / 3, bottom = medal.height() * 4 / 5;
    int runs = 0;
    bool inRun = false;
    for (int x = 0; x < medal.width(); ++x) {
        bool lit = false;
        for (int y = top; y <= bottom && !lit; ++y) {
            const QColor c = QColor::fromRgba(medal.pixel(x, y));
            lit = c.alpha() > 200 && c.red() > 225 && c.green() > 225 && c.blue() > 225;
        }
        if (lit && !inRun) ++runs;
        inRun = lit;
    }
    return runs;
}

// The face beside the icon, left of the middle.
QColor face(const QImage& medal) { return QColor::fromRgba(medal.pixel(medal.width() / 5, medal.height() / 2)); }

}  // namespace

TEST(BadgeMedalTest, TheDoorDrawsABadgeStateAsItsMedal) {
    // The medal the roots home shows for a badge: its size in device pixels, the badge's own
    // orange with a lit slot for each star earned, and grey with no slot lit before any value.
    const BadgeSpec& streak = *BadgeSpec::byId(QStringLiteral("streak"));
    const QColor orange = QColor::fromRgb(0xE8721C);
    EXPECT_EQ(badgeAccentColor(streak.id), orange);
    const BadgeState eightDays(streak, 8, std::nullopt, 0);  // past 3 and 7 days, short of 30
    const QPixmap medal = badgeStateMedal(eightDays, 46, 2);
    EXPECT_EQ(medal.size(), QSize(92, 92));
    EXPECT_EQ(medal.devicePixelRatio(), 2);

    const QImage started = drawn(eightDays, 100, 2);
    const QColor startedFace = face(started);
    EXPECT_GT(startedFace.alpha(), 200);
    EXPECT_GT(startedFace.hsvSaturation(), 120) << "a badge with a value is in colour";
    EXPECT_LT(std::abs(startedFace.hsvHue() - orange.hsvHue()), 12) << "the streak's own orange";
    EXPECT_EQ(litStars(started), 2);
    EXPECT_EQ(litStars(drawn(BadgeState(streak, 30, std::nullopt, 0), 100, 2)), 3);
    EXPECT_EQ(litStars(drawn(BadgeState(streak, 50, std::nullopt, 0), 100, 2)), 4);

    // No value yet: the grey medal, every slot dark.
    const QImage none = drawn(BadgeState(streak, 0, std::nullopt, 0), 100, 2);
    const QColor noneFace = face(none);
    EXPECT_GT(noneFace.alpha(), 200);
    EXPECT_LT(noneFace.hsvSaturation(), 60) << "grey while the badge has no value";
    EXPECT_EQ(litStars(none), 0);
}
