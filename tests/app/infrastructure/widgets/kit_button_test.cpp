#include "app/infrastructure/widgets/kit_button.widget.h"

#include "tests/app/infrastructure/support.h"
#include "tests/support/user_input.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

using namespace app;

namespace {

class KitButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::useBuildDataDir();
        test::resetTheme();
    }
    void TearDown() override { test::resetTheme(); }
};

QImage picture(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

bool holds(const QImage& image, QColor color) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).rgb() == color.rgb()) return true;
    return false;
}

KitButton::ColorOf primary() {
    return [](const ThemeData& t) { return t.colorScheme.primary; };
}

struct Preset {
    const char* name;
    KitButton::Style style;
    QString text, icon;
    // The theme colour that the preset paints solid somewhere at rest.
    std::function<QColor(const ThemeData&)> solid;
};

QList<Preset> presets() {
    const auto onPrimary = [](const ThemeData& t) { return t.colorScheme.onPrimary; };
    return {
        {"ghost", KitButton::ghost(primary(), 8, 0.1, 0.2), QStringLiteral("نص"), {}, primary()},
        {"iconCircle", KitButton::iconCircle(primary(), 40, 20, 0.1), {}, QStringLiteral("x"), primary()},
        {"tonalCircle",
         KitButton::tonalCircle(primary(), {}, [](const ThemeData& t) { return t.colorScheme.outline; }, onPrimary, 40, 20, 0.5),
         {}, QStringLiteral("plus"), primary()},
        {"pill",
         KitButton::pill([](const ThemeData& t, const KitButton::State&) {
             return KitButton::Look{.fill = t.colorScheme.primary, .ink = t.colorScheme.onPrimary};
         }, 32),
         QStringLiteral("زر"), {}, primary()},
    };
}

}  // namespace

// Each preset reads its colours at paint time: after a switch to dark the picture holds the dark
// theme's colour, and a switch back gives the first picture again.
TEST_F(KitButtonTest, EachPresetFollowsAThemeChange) {
    ASSERT_NE(AppTheme::light().colorScheme.primary.rgb(), AppTheme::dark().colorScheme.primary.rgb());
    for (Preset& preset : presets()) {
        SCOPED_TRACE(preset.name);
        AppTheme::instance().mode = ThemeMode::light;
        KitButton button(preset.style, preset.text, preset.icon);
        button.resize(button.sizeHint().expandedTo(QSize(60, 32)));
        const QImage light = picture(&button);
        EXPECT_TRUE(holds(light, preset.solid(AppTheme::light())));
        EXPECT_EQ(button.look().ink.rgb(), preset.style.look(AppTheme::light(), button.state()).ink.rgb());

        AppTheme::instance().mode = ThemeMode::dark;
        QApplication::processEvents();
        const QImage dark = picture(&button);
        EXPECT_NE(light, dark);
        EXPECT_TRUE(holds(dark, preset.solid(AppTheme::dark())));
        EXPECT_FALSE(holds(dark, preset.solid(AppTheme::light())));
        EXPECT_EQ(button.look().ink.rgb(), preset.style.look(AppTheme::dark(), button.state()).ink.rgb());

        AppTheme::instance().mode = ThemeMode::light;
        QApplication::processEvents();
        EXPECT_EQ(picture(&button), light);
    }
}

// A checkable pill shows its checked look while checked, and its first look again after.
TEST_F(KitButtonTest, ACheckedPillShowsItsCheckedLook) {
    KitButton::Style style = KitButton::pill(
        [](const ThemeData& t, const KitButton::State& s) {
            return KitButton::Look{.fill = s.checked ? t.colorScheme.primary : t.colorScheme.surface,
                                   .border = t.colorScheme.outline,
                                   .ink = s.checked ? t.colorScheme.onPrimary : t.colorScheme.onSurface};
        },
        32);
    style.checkable = true;
    KitButton chip(style, QStringLiteral("الكل"));
    chip.resize(chip.sizeHint());
    ASSERT_TRUE(chip.isCheckable());
    const ThemeData& t = AppTheme::of(&chip);
    const QImage off = picture(&chip);
    EXPECT_FALSE(holds(off, t.colorScheme.primary));

    QTest::mouseClick(&chip, Qt::LeftButton);
    EXPECT_TRUE(chip.isChecked());
    EXPECT_TRUE(chip.state().checked);
    EXPECT_EQ(chip.look().fill.color().rgb(), t.colorScheme.primary.rgb());
    EXPECT_TRUE(holds(picture(&chip), t.colorScheme.primary));

    QTest::mouseClick(&chip, Qt::LeftButton);
    EXPECT_FALSE(chip.isChecked());
    EXPECT_EQ(picture(&chip), off);
}

// Tab brings the focus to the button and Space, typed on the window, presses it once; a button
// whose style takes no focus is given the Tab focus by the key layer, and Enter presses it. A
// hovered ghost button shows its wash.
TEST_F(KitButtonTest, TheKeyboardPressesItThroughTheEventLoop) {
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* before = new KitButton(KitButton::ghost(primary(), 8, 0.1, 0.2), QStringLiteral("قبل"));
    auto* button = new KitButton(KitButton::ghost(primary(), 8, 0.1, 0.2), QStringLiteral("احفظ"));
    KitButton::Style quiet = KitButton::iconCircle(primary(), 36, 20, 0.06);
    quiet.focus = Qt::NoFocus;
    auto* icon = new KitButton(quiet, {}, QStringLiteral("x"));
    int clicks = 0, iconClicks = 0;
    button->onTap([&] { ++clicks; });
    icon->onTap([&] { ++iconClicks; });
    row->addWidget(before);
    row->addWidget(button);
    row->addWidget(icon);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    before->setFocus(Qt::TabFocusReason);
    testing_support::userKey(before, Qt::Key_Tab);
    ASSERT_TRUE(button->hasFocus());
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
    testing_support::userKey(button, Qt::Key_Space);
    EXPECT_EQ(clicks, 1);

    EXPECT_EQ(icon->focusPolicy(), Qt::TabFocus);
    testing_support::userKey(button, Qt::Key_Tab);
    ASSERT_TRUE(icon->hasFocus());
    testing_support::userKey(icon, Qt::Key_Return);
    EXPECT_EQ(iconClicks, 1);
    EXPECT_EQ(clicks, 1);

    const QImage rest = picture(button);
    button->setAttribute(Qt::WA_UnderMouse, true);
    EXPECT_TRUE(button->state().hovered);
    EXPECT_NE(picture(button), rest);
}

// The hint is the content and the padding; a fixed size from the style holds.
TEST_F(KitButtonTest, ItsSizeComesFromItsStyle) {
    KitButton::Style style = KitButton::ghost(primary(), 8, 0.1, 0.2);
    style.padding = QMargins(10, 4, 10, 4);
    style.iconSize = 18;
    style.iconGap = 6;
    KitButton text(style, QStringLiteral("نص"));
    const QFontMetrics fm = text.fontMetrics();
    EXPECT_EQ(text.sizeHint(), QSize(fm.horizontalAdvance(QStringLiteral("نص")) + 20, fm.height() + 8));
    KitButton both(style, QStringLiteral("نص"), QStringLiteral("search"));
    EXPECT_EQ(both.sizeHint().width(), fm.horizontalAdvance(QStringLiteral("نص")) + 18 + 6 + 20);
    KitButton circle(KitButton::iconCircle(primary(), 36, 20, 0.06));
    EXPECT_EQ(circle.size(), QSize(36, 36));
    EXPECT_EQ(circle.sizeHint(), QSize(36, 36));
}

// An icon that trails sits at the end padding: on the left in right to left, on the right in
// left to right, with the text in the rest.
TEST_F(KitButtonTest, ATrailingIconSitsAtTheEnd) {
    KitButton::Style style{.look = [](const ThemeData& t, const KitButton::State&) {
                               return KitButton::Look{.ink = t.colorScheme.onSurface, .iconInk = t.colorScheme.primary};
                           },
                           .iconSize = 18,
                           .iconTrails = true,
                           .padding = QMargins(12, 0, 12, 0),
                           .textFlags = Qt::AlignRight | Qt::AlignVCenter};
    for (Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "rtl" : "ltr");
        KitButton button(style, QStringLiteral("نص"), QStringLiteral("search"));
        button.setLayoutDirection(direction);
        button.resize(200, 40);
        const QImage image = picture(&button);
        const QColor icon = AppTheme::of(&button).colorScheme.primary;
        const QImage left = image.copy(0, 0, 40, 40), right = image.copy(160, 0, 40, 40);
        EXPECT_EQ(holds(left, icon), direction == Qt::RightToLeft);
        EXPECT_EQ(holds(right, icon), direction == Qt::LeftToRight);
        EXPECT_FALSE(holds(image.copy(0, 0, 12, 40), icon));
        EXPECT_FALSE(holds(image.copy(188, 0, 12, 40), icon));
    }
}

// A style may give no hint at all, as a bare widget has; without one the content sizes it.
TEST_F(KitButtonTest, AnInvalidHintIsNoHint) {
    KitButton::Style style = KitButton::ghost(primary(), 8, 0.1, 0.2);
    style.hint = QSize();
    KitButton none(style, QStringLiteral("نص"));
    EXPECT_FALSE(none.sizeHint().isValid());
    EXPECT_EQ(none.sizeHint(), QWidget().sizeHint());
    style.hint.reset();
    KitButton sized(style, QStringLiteral("نص"));
    EXPECT_EQ(sized.sizeHint().width(), sized.fontMetrics().horizontalAdvance(QStringLiteral("نص")));
}

// A caption is a second line under the text, in its own font and ink, the pair centred: the text's
// ink lies above the middle and the caption's below it.
TEST_F(KitButtonTest, ACaptionIsASecondLineUnderTheText) {
    KitButton::Style style{.look = [](const ThemeData& t, const KitButton::State&) {
                               return KitButton::Look{.ink = t.colorScheme.primary, .captionInk = t.colorScheme.error};
                           },
                           .caption = QStringLiteral("سطر ثان"),
                           .hint = QSize()};
    QFont small = QApplication::font();
    small.setPixelSize(10);
    style.captionFont = small;
    KitButton button(style, QStringLiteral("نص"));
    EXPECT_FALSE(button.sizeHint().isValid());
    button.resize(160, 80);
    const ThemeData& t = AppTheme::of(&button);
    const QImage image = picture(&button);
    const QImage top = image.copy(0, 0, 160, 40), bottom = image.copy(0, 40, 160, 40);
    EXPECT_TRUE(holds(top, t.colorScheme.primary));
    EXPECT_FALSE(holds(top, t.colorScheme.error));
    EXPECT_TRUE(holds(bottom, t.colorScheme.error));
    EXPECT_FALSE(holds(bottom, t.colorScheme.primary));

    // Without a caption ink the caption takes the text's.
    KitButton::Style plain = style;
    plain.look = [](const ThemeData& t, const KitButton::State&) { return KitButton::Look{.ink = t.colorScheme.primary}; };
    KitButton same(plain, QStringLiteral("نص"));
    same.resize(160, 80);
    EXPECT_TRUE(holds(picture(&same).copy(0, 40, 160, 40), t.colorScheme.primary));
}

// A style's own measuring rule comes ahead of a given hint and of the content's, and reads the
// button as it is now.
TEST_F(KitButtonTest, AHintRuleMeasuresTheButton) {
    KitButton::Style style = KitButton::ghost(primary(), 8, 0.1, 0.2);
    style.hint = QSize(10, 10);
    style.hintOf = [](const KitButton& b) { return QSize(int(b.text().size()) * 10, 30); };
    KitButton button(style, QStringLiteral("نص"));
    EXPECT_EQ(button.sizeHint(), QSize(20, 30));
    button.setText(QStringLiteral("نصوص"));
    EXPECT_EQ(button.sizeHint(), QSize(40, 30));
}

namespace {

// The columns that hold a colour, as [first, last]; {-1, -1} when none does.
std::pair<int, int> columnsOf(const QImage& image, QColor color) {
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(x, y).rgb() == color.rgb()) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last};
}

}  // namespace

// In a centred pair the icon may come after the text in reading order: left of it in right to
// left, right of it in left to right; measured whole or in fractions, the order holds.
TEST_F(KitButtonTest, AnIconMayFollowTheTextInACentredPair) {
    for (bool fractional : {false, true}) {
        KitButton::Style style{.look = [](const ThemeData& t, const KitButton::State&) {
                                   return KitButton::Look{.ink = t.colorScheme.primary, .iconInk = t.colorScheme.error};
                               },
                               .iconSize = 18,
                               .iconGap = 8,
                               .iconAfter = true,
                               .fractionalText = fractional};
        for (Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
            SCOPED_TRACE(testing::Message() << (direction == Qt::RightToLeft ? "rtl" : "ltr") << " fractional " << fractional);
            KitButton button(style, QStringLiteral("نص طويل"), QStringLiteral("search"));
            button.setLayoutDirection(direction);
            button.resize(220, 40);
            const ThemeData& t = AppTheme::of(&button);
            const QImage image = picture(&button);
            const auto [iconFirst, iconLast] = columnsOf(image, t.colorScheme.error);
            const auto [textFirst, textLast] = columnsOf(image, t.colorScheme.primary);
            ASSERT_GE(iconFirst, 0);
            ASSERT_GE(textFirst, 0);
            if (direction == Qt::RightToLeft) EXPECT_LT(iconLast, textFirst);
            else EXPECT_GT(iconFirst, textLast);
        }
    }
}
