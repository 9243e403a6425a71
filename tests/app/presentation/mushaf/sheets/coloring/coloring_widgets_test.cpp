// The colouring controls on their own: the empty swatch, the row's three taps, the number
// field's filter, the check mark's fade on the virtual clock, the picker row's parts and the
// hairlines between rows.
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/mushaf/sheets/coloring/coloring_widgets.h"
#include "platform/time/clock.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace app;

// Drives the colouring widgets without a sheet around them, on a clock that moves only when a test
// calls frames(). The clock is declared before the ScopedClock that installs it, so it outlives
// that installation. Widgets are locals of the test bodies and are gone before either member.
class ColoringWidgetsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { AppTheme::loadFonts(); }
    // The theme is a singleton, so a flag set by an earlier test would carry over; the fade test
    // needs values between 0 and 1.
    void SetUp() override { AppTheme::instance().reduceMotion = false; }
    GlassPalette spec = mushafGlass(nullptr);
    platform::VirtualClock clock;
    platform::ScopedClock scoped{clock};
    // Moves time in whole 16 ms steps and runs pending events after each, rounding up: frames(80)
    // is five steps, frames(100) is seven, or 112 ms.
    void frames(qint64 ms) {
        for (qint64 t = 0; t < ms; t += 16) {
            clock.advance(16);
            QCoreApplication::processEvents();
        }
    }
};

TEST_F(ColoringWidgetsTest, TheRowsTapsReachTheirOwnActions) {
    int toggles = 0, colours = 0, removes = 0;
    // The callbacks are toggle, colour and remove, in that order. Comparing all three counters
    // after each click also proves that the other two actions stayed quiet.
    ColoringRow row(spec, QStringLiteral("رحم"), true, QColor(Qt::red), [&] { ++toggles; }, [&] { ++colours; },
                    [&] { ++removes; });
    row.setLayoutDirection(Qt::RightToLeft);
    row.resize(320, ColoringRow::kHeight);
    row.show();
    QTest::mouseClick(row.swatch(), Qt::LeftButton);
    EXPECT_EQ(std::tuple(toggles, colours, removes), std::tuple(0, 1, 0));
    QTest::mouseClick(row.removeButton(), Qt::LeftButton);
    EXPECT_EQ(std::tuple(toggles, colours, removes), std::tuple(0, 1, 1));
    QTest::mouseClick(&row, Qt::LeftButton, {}, row.titleRect().center().toPoint());
    EXPECT_EQ(std::tuple(toggles, colours, removes), std::tuple(1, 1, 1));
    // The row keeps the state its owner gave it, and reads as checked.
    EXPECT_TRUE(row.isChecked());
    // In right to left: check mark at the right, swatch at the left, trash between title and swatch.
    EXPECT_GT(row.checkMark()->x(), row.titleRect().right() - 1);
    EXPECT_LT(row.swatch()->x(), row.removeButton()->x());
    // QRect::right() is the last pixel inside the button, so the bounds leave one pixel of
    // tolerance.
    EXPECT_LT(row.removeButton()->geometry().right(), row.titleRect().left() + 1);

    // Without a third callback the row has no remove button, and a colour with zero alpha gives
    // the empty swatch.
    ColoringRow plain(spec, QStringLiteral("مرتين"), false, QColor::fromRgba(0), [] {}, [] {});
    EXPECT_FALSE(plain.removeButton());
    EXPECT_FALSE(plain.isChecked());
    EXPECT_TRUE(plain.swatch()->isEmptyMark());
    EXPECT_TRUE(plain.swatch()->shadows().isEmpty());
    EXPECT_FALSE(row.swatch()->shadows().isEmpty());
}

TEST_F(ColoringWidgetsTest, TheCheckMarkFadesOver160Ms) {
    CheckMark mark(spec, false);
    mark.setOn(true);
    EXPECT_EQ(mark.shown(), 0.0);
    // Half of the 160 ms; the wide band leaves the easing curve open.
    frames(80);
    EXPECT_GT(mark.shown(), 0.2);
    EXPECT_LT(mark.shown(), 1.0);
    // Brings the total to 192 ms, past the end, where the value must be exactly 1.
    frames(100);
    EXPECT_EQ(mark.shown(), 1.0);
}

TEST_F(ColoringWidgetsTest, TheNumberFieldKeepsFourAsciiDigits) {
    GlassNumberField field(spec, QStringLiteral("الرقم"), true);
    struct Case {
        QString typed, kept;
    };
    // Arabic-Indic digits become ASCII, other characters drop out, a fifth digit is cut and a
    // leading zero stays.
    for (const Case& c : {Case{QString::fromUtf8("١٢٣٤٥"), "1234"}, Case{"12a-3", "123"}, Case{QString::fromUtf8("٠٧"), "07"},
                          Case{"", ""}}) {
        field.lineEdit()->clear();
        field.lineEdit()->insert(c.typed);
        EXPECT_EQ(field.text(), c.kept) << c.typed.toStdString();
        // Filtering rewrites the text, so the cursor must still end up after the last kept digit.
        EXPECT_EQ(field.lineEdit()->cursorPosition(), c.kept.size());
    }
    EXPECT_EQ(field.lineEdit()->placeholderText(), QString::fromUtf8("أدخل الرقم"));
}

TEST_F(ColoringWidgetsTest, ADialogWithOneLabelHandsOverOneTrimmedText) {
    QStringList got;
    NumberEntryDialog dialog(QStringLiteral("إضافة رقم واحد"), {QStringLiteral("الرقم")}, QStringLiteral("إضافة"),
                             [&](const QStringList& texts) {
                                 got = texts;
                                 // Refusing the entry lets the same dialog be confirmed a second
                                 // time below.
                                 return false;
                             });
    ASSERT_EQ(dialog.fields().size(), 1);
    EXPECT_TRUE(dialog.fields()[0]->autofocus());
    dialog.confirm();
    // One empty text, not an empty list: this shows that the callback ran even with nothing typed.
    EXPECT_EQ(got, QStringList{QString()});
    dialog.fields()[0]->lineEdit()->setText(QStringLiteral("12"));
    dialog.confirm();
    EXPECT_EQ(got, QStringList{"12"});
}

TEST_F(ColoringWidgetsTest, PickerRowsShowOnlyWhatTheyAreGiven) {
    PickerRow bare(spec, QStringLiteral("رحم"), std::nullopt, std::nullopt, std::nullopt, false, [] {});
    EXPECT_FALSE(bare.badge());
    EXPECT_FALSE(bare.hasIcon());
    PickerRow full(spec, QStringLiteral("الرحمة"), QStringLiteral("12 مرة"), QStringLiteral("12"), QStringLiteral("tag"), true, [] {});
    ASSERT_TRUE(full.badge());
    EXPECT_EQ(full.badge()->text(), QStringLiteral("12"));
    EXPECT_GT(full.heightForWidth(300), bare.heightForWidth(300) - 8);
    // A long title takes two lines at most.
    PickerRow longer(spec, QString(QStringLiteral("كلمة ")).repeated(40), std::nullopt, std::nullopt, std::nullopt, false, [] {});
    EXPECT_LT(longer.heightForWidth(200), bare.heightForWidth(200) * 2 + 4);
    // Together with the bound above, this shows that the title wraps but is cut well before its
    // 200 characters run out.
    EXPECT_GT(longer.heightForWidth(200), bare.heightForWidth(200));
}

TEST_F(ColoringWidgetsTest, RowsAreSeparatedByOneHairlineEach) {
    QList<QWidget*> rows{new QWidget, new QWidget, new QWidget};
    const QList<QWidget*> out = separatedRows(rows);
    // Three rows need two lines between them, with none before the first or after the last.
    ASSERT_EQ(out.size(), 5);
    EXPECT_EQ(out[0], rows[0]);
    EXPECT_TRUE(dynamic_cast<Hairline*>(out[1]));
    EXPECT_TRUE(dynamic_cast<Hairline*>(out[3]));
    EXPECT_EQ(out[4], rows[2]);
    EXPECT_TRUE(separatedRows({}).isEmpty());
    // The list holds the rows as well as the hairlines, so this one call frees all five parentless
    // widgets.
    qDeleteAll(out);
}

}  // namespace
