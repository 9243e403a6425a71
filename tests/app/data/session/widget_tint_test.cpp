/*
 * These tests pin the widget tints: their ids and picker order, the ink that stays readable on
 * each, and the swatch blended over grey.
 */
#include "app/data/models/widget_tint.model.h"

#include <gtest/gtest.h>

using app::WidgetTint;

// Case and surrounding spaces count, so a near miss gives navy.
TEST(WidgetTintTest, IdsLookUpExactlyAndFallBackToNavy) {
    struct Case { QString id; WidgetTint::Value expected; };
    const Case cases[] = {
        {"rose", WidgetTint::rose}, {"blue", WidgetTint::blue}, {"white", WidgetTint::white},
        {"Rose", WidgetTint::navy}, {" rose", WidgetTint::navy}, {"rose ", WidgetTint::navy},
        {"", WidgetTint::navy}, {"pink", WidgetTint::navy},
    };
    for (const Case& c : cases) EXPECT_EQ(WidgetTint::fromId(c.id).value(), c.expected) << c.id.toStdString();
}

// A new tint has to be added to this list at its place in the picker.
TEST(WidgetTintTest, ValuesKeepThePickerOrderAndRoundTripTheirIds) {
    const QStringList order{"navy", "beige", "green", "rose", "black", "white", "violet", "blue"};
    ASSERT_EQ(WidgetTint::values().size(), order.size());
    for (int i = 0; i < order.size(); ++i) {
        EXPECT_EQ(WidgetTint::values()[i].id(), order[i]);
        EXPECT_EQ(WidgetTint::fromId(order[i]).id(), order[i]);
    }
    EXPECT_EQ(WidgetTint(WidgetTint::green).label(), QString::fromUtf8("أخضر"));
}

TEST(WidgetTintTest, LightTintsTakeTheDarkInk) {
    for (const WidgetTint& t : WidgetTint::values()) {
        const bool light = t.value() == WidgetTint::beige || t.value() == WidgetTint::white;
        EXPECT_EQ(t.isLight(), light) << t.id().toStdString();
        EXPECT_EQ(t.ink().rgba(), light ? 0xFF1B2540u : 0xFFFFFFFFu);
    }
}

TEST(WidgetTintTest, SwatchBlendsTheTintOverGreyChannelByChannel) {
    // Works out each channel as tint * a + grey * (1 - a), rounded. For black the green channel is
    // 43 * 0.8 + 148 * 0.2 = 64.
    auto expected = [](unsigned top, unsigned grey, double a) {
        auto ch = [&](int shift) { return int(std::lround(((top >> shift) & 0xFF) * a + ((grey >> shift) & 0xFF) * (1 - a))); };
        // Built without an alpha, so the expected colour is opaque.
        return QColor(ch(16), ch(8), ch(0));
    };
    const QColor black = WidgetTint(WidgetTint::black).swatch();
    EXPECT_EQ(black, expected(0xFF262B36, 0xFF8A94A6, 0.80));
    EXPECT_EQ(black.alpha(), 255);
    // 0x26*0.8 + 0x8A*0.2 = 30.4 + 27.6 = 58
    EXPECT_EQ(black.red(), 58);
    // The opacity belongs to the tint: 0.70 here, 0.80 for black.
    EXPECT_EQ(WidgetTint(WidgetTint::beige).swatch(), expected(0xFFC9A876, 0xFF8A94A6, 0.70));
}
