// The group icon set, its grid, search sheet and icon row, and the learning-topic icons.

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/form_field.widget.h"
#include "app/presentation/groups/widgets/icon_picker_grid.widget.h"
#include "app/presentation/groups/widgets/icon_selector.widget.h"
#include "app/infrastructure/widgets/islamic_icon_set.h"
#include "platform/navigation/nav_root.h"
#include "platform/registry/registry.h"
#include "platform/views/scrolling.h"
#include "tests/platform/navigation/nav_test_support.h"
#include "tests/support/shots.h"

#include <QAccessible>
#include <QFile>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>
#include "test_dirs.h"

using namespace app;
using navtest::settle;

namespace {

// Checks the icon tables first as plain data, then the widgets that show them, from the bare grid
// to the bottom sheet and the selector row. A choice travels one way: a tile reports its name
// through a callback or the sheet returns it as a coroutine's result, the selector passes it to a
// GroupIconChoice, and the observable value there decides what is marked. ChoiceRecorder plays
// that owner and counts the writes. Tests that draw icons set the data directory first, and the
// sheet tests call settle() so that opening, closing and updates finish before they are checked.
void useDataDir() { qputenv("TAVREL_DATA_DIR", testdirs::data().toUtf8()); }

// Counts the pixels that are not transparent.
int inkedPixels(const QPixmap& pm) {
    // Converted so that alpha can be read per pixel. Only alpha above 40 of 255 counts, which
    // leaves out the faintest antialiased edges; colour plays no part.
    const QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 40) ++n;
    return n;
}

// The group sheet's side of the icon row: the chosen name and its setter, counted.
class ChoiceRecorder final : public GroupIconChoice {
public:
    // Hands out a reference to the member, so the recorder must outlive any selector that watches
    // it.
    const platform::Rx<std::optional<QString>>& chosenGroupIcon() const override { return chosen; }
    void setGroupIcon(const QString& name) override {
        // Counts calls, including one that repeats the current name. Tests that assign chosen
        // directly set a starting state without raising the count.
        ++sets;
        chosen = std::optional<QString>(name);
    }
    platform::Rx<std::optional<QString>> chosen;
    int sets = 0;
};

// Types text as key presses that carry it (QTest's helpers take only ASCII).
void typeText(QWidget* w, const QString& text) {
    // Walks UTF-16 units, which suits Arabic letters because each is one unit; a character outside
    // the basic plane would arrive as two halves. The key code is 0, so only the text tells the
    // field what was typed. sendEvent returns after delivery, so the events can live on the stack.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

}  // namespace

// --- the set -----------------------------------------------------------------------------------

TEST(IslamicIconSetTest, HoldsTheThirtyEightStoredNamesInGridOrder) {
    const QStringList expected{
        "pray",  "mosque",     "quran", "book",         "books",        "moon-star",  "sparkles",       "star",
        "bookmark", "bookmark-filled", "bookmark-plus", "note", "pen", "list-check", "checks", "target",
        "flag",  "flag-filled", "flag-2", "trophy",     "chart-bar",    "heart",      "heart-filled",   "mood-happy",
        "clock", "calendar",   "calendar-check", "bell", "search",      "settings",   "share",          "info",
        "help",  "archive",    "refresh", "trending-down", "trending-up", "brain"};
    // Compares order as well as content, because the grid lays its tiles out in this order.
    EXPECT_EQ(islamicIconNames(), expected);
    // Three fewer than the 38 names: the icons checked next have no label, and iconLabelOrName()
    // falls back to their names.
    EXPECT_EQ(iconLabelsAr().size(), 35);
    for (const QString& name : {QString("trending-down"), QString("trending-up"), QString("brain")}) {
        EXPECT_FALSE(iconLabelsAr().contains(name)) << name.toStdString();
        EXPECT_EQ(iconLabelOrName(name), name);
    }
    EXPECT_EQ(iconLabelOrName("sparkles"), QString("نور / تدبر"));
    // This label carries a shadda, which the search test relies on: the same word typed without it
    // finds nothing.
    EXPECT_EQ(iconLabelOrName("chart-bar"), QString("تقدّم"));
    // An unknown name, an empty one and one in the wrong case all give no icon, so the lookup is
    // exact and case-sensitive.
    EXPECT_FALSE(islamicIcon("folder").has_value());
    EXPECT_FALSE(islamicIcon("").has_value());
    EXPECT_FALSE(islamicIcon("Quran").has_value());
}

TEST(IslamicIconSetTest, EveryNameDrawsAnOutlineIconAtTheGivenSizeAndColour) {
    useDataDir();
    for (const IslamicIcon& entry : islamicIconSet()) {
        SCOPED_TRACE(entry.name.toStdString());
        // The set draws with its own stroke of 1.6 instead of the default that topic icons keep.
        EXPECT_DOUBLE_EQ(entry.icon.strokeWidth(), 1.6);
        EXPECT_TRUE(QFile::exists(testdirs::source() + "/assets/icons/" + entry.icon.asset() + ".svg"));
        const QPixmap pm = entry.icon.pixmap(28, QColor(0x43, 0x63, 0xD8));
        ASSERT_EQ(pm.size(), QSize(28, 28));
        EXPECT_GT(inkedPixels(pm), 20);
        const QImage img = pm.toImage();
        bool tinted = false;
        // One fully opaque pixel of the exact colour is enough, and the loops stop at the first.
        // Partly transparent edge pixels are passed over, as rounding can shift their colour.
        for (int y = 0; y < img.height() && !tinted; ++y)
            for (int x = 0; x < img.width() && !tinted; ++x)
                tinted = qAlpha(img.pixel(x, y)) == 255 && QColor(img.pixel(x, y)) == QColor(0x43, 0x63, 0xD8);
        EXPECT_TRUE(tinted);
    }
    // The thinner stroke draws fewer pixels than the package's own width.
    const OutlineIcon thin = *islamicIcon("book");
    // Same asset with the default stroke, so the width of the line is the only difference between
    // the two drawings.
    const OutlineIcon regular(thin.asset());
    EXPECT_LT(inkedPixels(thin.pixmap(48, Qt::black)), inkedPixels(regular.pixmap(48, Qt::black)));
    // The third argument is the device pixel ratio: 20 logical pixels at 2.0 make a pixmap of 40 ×
    // 40 device pixels.
    EXPECT_EQ(thin.pixmap(20, Qt::black, 2.0).size(), QSize(40, 40));
}

// --- the sheet's search ------------------------------------------------------------------------

TEST(IconGridSearchTest, KeepsNamesWhoseLabelHoldsTheTextAsTyped) {
    // Outer blanks are trimmed and the rest must occur literally in the Arabic label. The "(" row
    // shows that the text is not read as a pattern: it finds the two icons whose labels hold a
    // bracket.
    const struct {
        const char* query;
        QStringList expected;
    } cases[] = {
        {"قرآن", {"quran"}},
        {"علم", {"flag", "flag-filled", "flag-2"}},
        {"  قرآن \t", {"quran"}},
        {"تقدم", {}},  // without the shadda
        {"تقدّم", {"chart-bar"}},
        {"brain", {}},
        {"quran", {}},  // names are not searched
        {"حفظ", {"bookmark", "bookmark-filled"}},
        {"(", {"bookmark-filled", "flag-filled"}},
        {"zzz", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(IconGridBottomSheet::filterIcons(QString::fromUtf8(c.query)), c.expected) << c.query;
    // An empty or blank query means no filter, which is the only way the icons without a label
    // stay in the list.
    EXPECT_EQ(IconGridBottomSheet::filterIcons(""), islamicIconNames());
    EXPECT_EQ(IconGridBottomSheet::filterIcons("   "), islamicIconNames());
    // No non-empty query finds the three unlabelled icons.
    for (const QString& label : iconLabelsAr())
        for (const QString& part : {label, label.left(1), label.right(1)})
            for (const QString& name : IconGridBottomSheet::filterIcons(part))
                EXPECT_TRUE(iconLabelsAr().contains(name)) << part.toStdString();
}

// --- learning-topic icons ----------------------------------------------------------------------

TEST(LearningTopicIconTest, TheFirstKeywordGroupInTheTitleWins) {
    // The index would matter only if no keyword matched, and no row expects what its index alone
    // would give: position 0 gives "book-marked", 3 "badge" and 5 "shapes". A title that fell
    // through to the rotation would therefore fail.
    const struct {
        const char* title;
        int index;
        const char* asset;
    } cases[] = {
        {"الجنة والنار", 3, "heart"},
        {"أسماء الله الحسنى", 0, "sparkles"},
        {"الصلاة", 0, "mosque"},
        {"آيات", 5, "book-marked"},
        {"سحب", 0, "heart"},  // "حب" inside a longer word
        {"الحروف الهجائية", 0, "letters"}, {"حرف الباء", 0, "letters"},
        {"التكرار", 0, "repeat"},
        {"المعجم اللغوي", 0, "book-a"},
        {"الفروق الدلالية", 0, "split"},
        {"قصص الأنبياء", 0, "feather"},
        {"الدعاء", 0, "hands-folded"},
        {"عذاب", 0, "flame"},
        {"البصر", 0, "eye"},
        {"الإنسان", 0, "user"},
        {"الشجر", 0, "leaf"},
        {"الشمس", 0, "sun"},
        {"الليل", 0, "moon-star"},
        {"الأرض", 0, "globe"},
        {"الوقت", 0, "clock"},
        {"العدد", 0, "numbers"},
        {"أجزاء", 0, "library"},
        {"كتاب", 0, "book"},
        {"موضوع", 0, "shapes"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(iconForLearningTopic(QString::fromUtf8(c.title), c.index).asset(), QString(c.asset)) << c.title;
    // Topic icons keep the package's own stroke.
    EXPECT_DOUBLE_EQ(iconForLearningTopic("قرآن", 0).strokeWidth(), OutlineIcon::kDefaultStroke);
}

TEST(LearningTopicIconTest, TitlesWithoutKeywordsRotateByPosition) {
    // Six icons in turn; the last two entries repeat the first two, since 6 and 7 wrap to 0 and 1.
    const QStringList rotation{"book-marked", "star", "bookmark", "badge", "compass", "shapes", "book-marked", "star"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(iconForLearningTopic("مجموعة أ", i).asset(), rotation[i]) << i;
        EXPECT_EQ(iconForLearningTopic("", i).asset(), rotation[i]) << i;
    }
    // Negative positions wrap upwards: -1 and -7 both land on 5, the last icon. C++'s % gives -1
    // for both, so the remainder alone would not be a valid index. 600 is a multiple of 6 and
    // lands on 0.
    EXPECT_EQ(iconForLearningTopic("", -1).asset(), QString("shapes"));
    EXPECT_EQ(iconForLearningTopic("", -7).asset(), QString("shapes"));
    EXPECT_EQ(iconForLearningTopic("", 600).asset(), QString("book-marked"));
    // Needed only from here on: the checks above compare names, while these draw the icons.
    // Positions 0 to 5 cover each icon of the rotation once.
    useDataDir();
    for (int i = 0; i < 6; ++i) EXPECT_GT(inkedPixels(iconForLearningTopic("", i).pixmap(21, Qt::black)), 10) << i;
}

// --- the grid ----------------------------------------------------------------------------------

class IconPickerGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        useDataDir();
        // A fixed mode keeps the result independent of the desktop's setting; TearDown goes back
        // to following the system.
        AppTheme::instance().mode = ThemeMode::light;
    }
    void TearDown() override { AppTheme::instance().mode = ThemeMode::system; }
};

TEST_F(IconPickerGridTest, ATapReportsTheNameAndLeavesTheMarkToTheCaller) {
    QStringList taps;
    IconPickerGrid::Options o;
    // The mark comes from this option alone. onSelected only records the name, so after a tap on
    // "brain" the mark is still on "quran" until the caller changes it.
    o.selectedIcon = QString("quran");
    o.onSelected = [&](const QString& n) { taps << n; };
    IconPickerGrid grid(o);
    grid.setLayoutDirection(Qt::RightToLeft);
    // The height is derived from the width, so all the rows fit and every tile can be clicked.
    grid.resize(360, grid.heightForWidth(360));
    grid.show();
    settle();
    ASSERT_EQ(grid.tiles().size(), 38);
    EXPECT_EQ(grid.shownIcons(), islamicIconNames());
    QTest::mouseClick(grid.tile("brain"), Qt::LeftButton);
    EXPECT_EQ(taps, QStringList{"brain"});
    EXPECT_TRUE(grid.tile("quran")->isSelected());
    EXPECT_FALSE(grid.tile("brain")->isSelected());
    // The keyboard does the same.
    grid.tile("pray")->setFocus();
    QTest::keyClick(grid.tile("pray"), Qt::Key_Space);
    EXPECT_EQ(taps, (QStringList{"brain", "pray"}));
    EXPECT_FALSE(grid.tile("pray")->isSelected());
    // Covers all tiles, so a second mark anywhere would be noticed, not just one on the tiles that
    // were pressed.
    for (IconPickerTile* t : grid.tiles()) EXPECT_EQ(t->isSelected(), t->name() == "quran") << t->name().toStdString();
}

TEST_F(IconPickerGridTest, TilesFlowFromTheRightAndTheGridIsAsTallAsItsRows) {
    IconPickerGrid::Options o;
    // Four columns with a gap of 8 px; the 38 icons then fill nine rows and put two in a tenth.
    o.gridLayout = IconGridLayout::fixedColumns(4, 8);
    IconPickerGrid grid(o);
    grid.setLayoutDirection(Qt::RightToLeft);
    grid.resize(400, grid.heightForWidth(400));
    grid.show();
    settle();
    // 4 columns of (400 − 3 × 8) / 4 = 94, square; 10 rows.
    EXPECT_EQ(grid.heightForWidth(400), 10 * 94 + 9 * 8);
    // The first tile sits at the right edge: 400 − 94 = 306.
    EXPECT_EQ(grid.tile("pray")->geometry(), QRect(306, 0, 94, 94));
    // QRect::right() is the last pixel inside, one less than x plus width. The second tile starts
    // at 306 − 8 − 94 = 204, so its right is 297, which is 305 − 8.
    EXPECT_EQ(grid.tile("mosque")->geometry().right(), 305 - 8);
    // The fourth tile ends the row at the left edge: 306 − 3 × 102 = 0.
    EXPECT_EQ(grid.tile("book")->geometry().left(), 0);
    // The fifth tile opens the second row, one tile and one gap down: 94 + 8.
    EXPECT_EQ(grid.tile("books")->geometry().top(), 102);
    // A largest tile width picks the count of columns.
    IconPickerGrid wide({std::nullopt, {}, std::nullopt, IconGridLayout::maxWidth(88)});
    // The fewest columns that keep tiles within 88 px are used. Four would be (400 − 24) / 4 = 94
    // px wide, too much, so there are five of 73.6.
    EXPECT_EQ(wide.columnsForWidth(400), 5);
    EXPECT_EQ(wide.columnsForWidth(88), 1);
    // The exact boundary: two tiles of 88 and a gap of 8 make 184. One pixel more would stretch
    // them past 88, so 185 takes a third column.
    EXPECT_EQ(wide.columnsForWidth(184), 2);
    EXPECT_EQ(wide.columnsForWidth(185), 3);
    // Another list keeps its order; an empty one takes no room.
    grid.setIcons(QStringList{"brain", "pray"});
    // In the full set "pray" comes before "brain"; the grid follows the list it is given and does
    // not sort it back.
    EXPECT_EQ(grid.shownIcons(), (QStringList{"brain", "pray"}));
    EXPECT_EQ(grid.tiles().size(), 2);
    // A name that is not shown gives null, so callers must check before using the tile.
    EXPECT_EQ(grid.tile("mosque"), nullptr);
    grid.setIcons(QStringList{});
    // No rows also means no gaps: counting rows − 1 gaps without a special case would give −8
    // here.
    EXPECT_EQ(grid.heightForWidth(400), 0);
}

TEST_F(IconPickerGridTest, ArrowsMoveOnScreenAndTilesSayTheyAreSelected) {
    // With four columns the first row is pray, mosque, quran, book and the second books,
    // moon-star, sparkles, star; the key presses below walk through these two.
    IconPickerGrid grid({QString("star"), {}, std::nullopt, IconGridLayout::fixedColumns(4)});
    grid.setLayoutDirection(Qt::RightToLeft);
    grid.resize(360, grid.heightForWidth(360));
    grid.show();
    // Qt gives keyboard focus only within the active window, so hasFocus() would stay false
    // without this.
    QApplication::setActiveWindow(&grid);
    settle();
    grid.tile("pray")->setFocus();
    QTest::keyClick(grid.tile("pray"), Qt::Key_Left);  // the next tile lies to the left
    EXPECT_TRUE(grid.tile("mosque")->hasFocus());
    // Down keeps the column: from position 1 to 1 + 4 = 5, which is "moon-star".
    QTest::keyClick(grid.tile("mosque"), Qt::Key_Down);
    EXPECT_TRUE(grid.tile("moon-star")->hasFocus());
    QTest::keyClick(grid.tile("moon-star"), Qt::Key_Right);
    EXPECT_TRUE(grid.tile("books")->hasFocus());
    // Right at the start of a row does not wrap round to "book", the last tile of the row above.
    QTest::keyClick(grid.tile("books"), Qt::Key_Right);  // the row's first tile: stays
    EXPECT_TRUE(grid.tile("books")->hasFocus());

    // What a screen reader gets: a checkable item with its state and the Arabic label. For an icon
    // without a label, such as "brain", the name is used instead.
    QAccessibleInterface* star = QAccessible::queryAccessibleInterface(grid.tile("star"));
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->role(), QAccessible::CheckBox);
    EXPECT_TRUE(star->state().checkable);
    EXPECT_TRUE(star->state().checked);
    EXPECT_EQ(star->text(QAccessible::Name), QString("نجمة"));
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(grid.tile("brain"))->state().checked);
    EXPECT_EQ(grid.tile("brain")->label(), QString("brain"));
}

// --- the sheet and the icon row -----------------------------------------------------------------

class IconSheetTest : public navtest::NavFixture {
protected:
    void SetUp() override {
        useDataDir();
        AppTheme::instance().mode = ThemeMode::light;
        NavFixture::SetUp();
        root->nav().setRoutes({navtest::page("/main")});
        // The navigator gets a base page first, so the sheets open over a page as they do in the
        // app.
        navtest::resultOf(root->nav().offAll("/main"));
        // The sheet test computes its expected height from these 860 px.
        root->resize(420, 860);
        root->show();
        // The focus checks and the keyboard tests need an active window.
        QApplication::setActiveWindow(root.get());
        settle();
    }
    void TearDown() override {
        NavFixture::TearDown();
        AppTheme::instance().mode = ThemeMode::system;
    }
    // Searched anew on each call and null while no sheet is open, so a test does not hold on to a
    // sheet that has closed.
    IconGridBottomSheet* sheet() const { return root->findChild<IconGridBottomSheet*>(); }
    // Opens the sheet and collects its result.
    struct Outcome {
        // Tells a sheet that is still open from one that closed without a choice, as name is empty
        // in both cases.
        bool done = false;
        std::optional<QString> name;
    };
    // Arguments come by value because the coroutine outlives the call: its frame holds a share of
    // the outcome until the sheet closes, even if the test has dropped its own.
    static QCoro::Task<> openInto(std::optional<QString> initial, std::shared_ptr<Outcome> out) {
        QCoro::Task<std::optional<QString>> opened = IconGridBottomSheet::open(initial);
        out->name = co_await std::move(opened);
        out->done = true;
    }
    std::shared_ptr<Outcome> open(std::optional<QString> initial = {}) {
        auto out = std::make_shared<Outcome>();
        // The returned task is dropped on purpose. A QCoro task starts at once and carries on
        // without its handle, filling the outcome when the sheet closes.
        openInto(std::move(initial), out);
        settle();
        return out;
    }
    // Shows a selector inside an app sheet of the given presentation.
    AllIconSelector* showSelector(ChoiceRecorder& choice, AppSheetPresentation pres) {
        // The presentation decides which form the selector takes: a row of buttons in a bottom
        // sheet, the whole grid in a dialog or an end panel.
        AppSheetOptions o;
        o.presentation = pres;
        o.surfaceBackground = true;
        // The selector keeps a pointer to choice, so the caller's recorder has to live until this
        // sheet has closed.
        navtest::resultOf(showAppSheet([&choice] {
            auto* box = new QWidget;
            auto* l = new QVBoxLayout(box);
            l->setContentsMargins(16, 16, 16, 16);
            l->addWidget(new AllIconSelector(AllIconSelector::defaultQuickIcons(), &choice));
            return box;
        }, o));
        settle();
        // Returns the first selector found under the root, so an earlier sheet must be closed
        // before the next one is shown.
        return root->findChild<AllIconSelector*>();
    }
};

TEST_F(IconSheetTest, OpensAtSeventyPercentWithTheTitleSearchAndGridAndTypingFilters) {
    auto out = open();
    IconGridBottomSheet* s = sheet();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->draggable(), nullptr);
    EXPECT_NEAR(s->draggable()->extent(), 0.70, 1e-9);
    EXPECT_DOUBLE_EQ(s->draggable()->minExtent(), 0.50);
    EXPECT_DOUBLE_EQ(s->draggable()->maxExtent(), 0.95);
    // The extent is a share of the window's height: 0.70 × 860 = 602 px, with 2 px allowed for
    // rounding.
    EXPECT_NEAR(s->draggable()->height(), 0.70 * 860, 2);
    EXPECT_EQ(s->findChild<QLabel*>("iconGridSheet.title")->text(), QString("اختيار شعار الهدف"));
    EXPECT_EQ(s->searchField()->edit()->placeholderText(), QString("ابحث عن شعار الهدف (مثال: قرآن, صلاة)"));
    EXPECT_EQ(s->grid()->columnsForWidth(300), 4);
    EXPECT_EQ(s->grid()->tiles().size(), 38);
    // Opened without an initial name, so nothing is marked.
    for (IconPickerTile* t : s->grid()->tiles()) EXPECT_FALSE(t->isSelected());
    // The field has the focus from the start, so the user can type without a click.
    EXPECT_TRUE(s->searchField()->edit()->hasFocus());
    testing_support::saveShot(root->grab(), "icon_sheet_420_light.png");

    typeText(s->searchField()->edit(), "علم");
    EXPECT_EQ(s->query(), QString("علم"));
    EXPECT_EQ(s->grid()->shownIcons(), (QStringList{"flag", "flag-filled", "flag-2"}));
    s->searchField()->edit()->clear();
    // The same word as the label of "chart-bar" but without the shadda: the grid goes empty
    // instead of falling back to all icons.
    typeText(s->searchField()->edit(), "تقدم");
    EXPECT_TRUE(s->grid()->shownIcons().isEmpty());
    s->searchField()->edit()->setText("   ");
    EXPECT_EQ(s->grid()->shownIcons().size(), 38);
    // A wheel turn down first grows the sheet towards its largest size.
    QWheelEvent wheel(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // The event goes to the viewport, which is where a Qt scroll area receives its wheel events.
    // An angle of −120 is one notch downwards.
    QApplication::sendEvent(s->findChild<QScrollArea*>("iconGridSheet.scroll")->viewport(), &wheel);
    EXPECT_GT(s->draggable()->extent(), 0.70);
    EXPECT_LE(s->draggable()->extent(), 0.95);
    // Neither typing nor resizing the sheet ends it; the result is still pending.
    EXPECT_FALSE(out->done);
}

TEST_F(IconSheetTest, ATileTapClosesWithItsNameAndTheCloseButtonWithNothing) {
    auto out = open(QString("brain"));
    ASSERT_NE(sheet(), nullptr);
    EXPECT_TRUE(sheet()->grid()->tile("brain")->isSelected());
    EXPECT_EQ(sheet()->selectedIcon(), std::optional<QString>("brain"));
    // A different tile from the initial one, so the result can come only from the tap.
    QTest::mouseClick(sheet()->grid()->tile("mosque"), Qt::LeftButton);
    settle();
    ASSERT_TRUE(out->done);
    EXPECT_EQ(out->name, std::optional<QString>("mosque"));

    auto closed = open(QString("pray"));
    ASSERT_NE(sheet(), nullptr);
    QTest::mouseClick(sheet()->closeButton(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(closed->done);
    // Closing gives no name even though "pray" was passed in, so a caller can tell a cancel from
    // choosing the same icon again.
    EXPECT_FALSE(closed->name.has_value());

    auto dismissed = open();
    ASSERT_TRUE(nav().isBottomSheetOpen.peek());
    // Sent to the search field, which has the focus, so the field must not keep Escape to itself.
    QTest::keyClick(sheet()->searchField()->edit(), Qt::Key_Escape);
    settle();
    EXPECT_TRUE(dismissed->done);
    EXPECT_FALSE(dismissed->name.has_value());
}

TEST_F(IconSheetTest, TheKeyboardReachesATileFromTheSearchField) {
    auto out = open();
    ASSERT_NE(sheet(), nullptr);
    typeText(sheet()->searchField()->edit(), "قرآن");
    // The filter has left a single tile, so Down out of the field can land only on "quran".
    QTest::keyClick(sheet()->searchField()->edit(), Qt::Key_Down);
    IconPickerTile* quran = sheet()->grid()->tile("quran");
    ASSERT_NE(quran, nullptr);
    EXPECT_TRUE(quran->hasFocus());
    QTest::keyClick(quran, Qt::Key_Return);
    settle();
    EXPECT_EQ(out->name, std::optional<QString>("quran"));
}

TEST_F(IconSheetTest, TheRowEndsWithTheMoreButtonOrTheChosenIconFromElsewhere) {
    // The quick icons are pray, quran, note and target. With nothing chosen, or with one of these,
    // the last button stays "more"; any other icon takes its place. "brain" has no Arabic label
    // and shows its name.
    const struct {
        std::optional<QString> chosen;
        IconRowButton::Kind last;
        QString label;
    } cases[] = {
        {std::nullopt, IconRowButton::Kind::more, "المزيد"},
        {QString("note"), IconRowButton::Kind::more, "المزيد"},
        {QString("brain"), IconRowButton::Kind::selectedMore, "brain"},
        {QString("heart"), IconRowButton::Kind::selectedMore, "نية"},
    };
    for (const auto& c : cases) {
        ChoiceRecorder choice;
        // Set before the selector exists, so this tests how it starts out and not how it reacts to
        // a change.
        choice.chosen = c.chosen;
        AllIconSelector* selector = showSelector(choice, AppSheetPresentation::bottom);
        ASSERT_NE(selector, nullptr);
        EXPECT_FALSE(selector->showsInlineGrid());
        // Four quick icons and the last button.
        ASSERT_EQ(selector->rowButtons().size(), 5);
        QStringList quick;
        for (int i = 0; i < 4; ++i) quick << selector->rowButtons()[i]->name();
        EXPECT_EQ(quick, (QStringList{"pray", "quran", "note", "target"}));
        EXPECT_EQ(selector->moreButton()->kind(), c.last);
        EXPECT_EQ(selector->moreButton()->label(), c.label);
        EXPECT_EQ(selector->moreButton()->isSelected(), c.last == IconRowButton::Kind::selectedMore);
        // An empty optional equals no name, so with nothing chosen all four buttons must be
        // unmarked.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(selector->rowButtons()[i]->isSelected(), c.chosen == quick[i]);
        if (c.chosen == QString("brain")) testing_support::saveShot(root->grab(), "icon_row_420_light.png");
        // Closed within the round, because the recorder ends with it and because showSelector()
        // would otherwise find this selector again next time.
        closeAppSheet(selector);
        settle();
    }
}

TEST_F(IconSheetTest, QuickIconsChooseAtOnceAndTheSheetOnlyOnAChoice) {
    ChoiceRecorder choice;
    AllIconSelector* selector = showSelector(choice, AppSheetPresentation::bottom);
    ASSERT_NE(selector, nullptr);
    QTest::mouseClick(selector->rowButtons()[2], Qt::LeftButton);  // note
    settle();
    // A quick icon writes to the choice straight away, without opening the sheet.
    EXPECT_EQ(choice.chosen.peek(), std::optional<QString>("note"));
    EXPECT_TRUE(selector->rowButtons()[2]->isSelected());

    // The more button opens the sheet with nothing marked, even with a quick icon chosen.
    QTest::mouseClick(selector->moreButton(), Qt::LeftButton);
    settle();
    ASSERT_NE(sheet(), nullptr);
    for (IconPickerTile* t : sheet()->grid()->tiles()) EXPECT_FALSE(t->isSelected());
    QTest::mouseClick(sheet()->closeButton(), Qt::LeftButton);  // closing changes nothing
    settle();
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_EQ(choice.chosen.peek(), std::optional<QString>("note"));
    // The one write is the earlier tap on "note"; a sheet closed without a choice must not write
    // anything back, not even an empty name.
    EXPECT_EQ(choice.sets, 1);

    QTest::mouseClick(selector->moreButton(), Qt::LeftButton);
    settle();
    ASSERT_NE(sheet(), nullptr);
    QTest::mouseClick(sheet()->grid()->tile("brain"), Qt::LeftButton);
    settle();
    EXPECT_EQ(choice.chosen.peek(), std::optional<QString>("brain"));
    // "brain" is not a quick icon, so it takes over the last button once the choice has changed.
    EXPECT_EQ(selector->moreButton()->kind(), IconRowButton::Kind::selectedMore);

    // From the selected-more button the chosen icon is marked.
    QTest::mouseClick(selector->moreButton(), Qt::LeftButton);
    settle();
    ASSERT_NE(sheet(), nullptr);
    EXPECT_TRUE(sheet()->grid()->tile("brain")->isSelected());
    EXPECT_FALSE(sheet()->grid()->tile("pray")->isSelected());
}

TEST_F(IconSheetTest, InADialogTheWholeGridIsInlineAndOneTapChooses) {
    // A wider window for the two presentations tried here.
    root->resize(1000, 800);
    settle();
    for (AppSheetPresentation pres : {AppSheetPresentation::dialog, AppSheetPresentation::endPanel}) {
        ChoiceRecorder choice;
        choice.chosen = QString("star");
        AllIconSelector* selector = showSelector(choice, pres);
        ASSERT_NE(selector, nullptr);
        ASSERT_TRUE(selector->showsInlineGrid());
        // With the whole grid in view there is no further sheet to open, so the button does not
        // exist and callers must expect null.
        EXPECT_EQ(selector->moreButton(), nullptr);
        IconPickerGrid* grid = selector->inlineGrid();
        EXPECT_EQ(grid->tiles().size(), 38);
        EXPECT_TRUE(grid->tile("star")->isSelected());
        // Tiles are held to at most 88 px and stay square, however wide the dialog is.
        EXPECT_LE(grid->tile("pray")->width(), 88);
        EXPECT_EQ(grid->tile("pray")->width(), grid->tile("pray")->height());
        if (pres == AppSheetPresentation::dialog) testing_support::saveShot(root->grab(), "icon_selector_dialog_1000_light.png");
        QTest::mouseClick(grid->tile("trophy"), Qt::LeftButton);
        settle();
        EXPECT_EQ(choice.chosen.peek(), std::optional<QString>("trophy"));
        // The starting "star" was assigned directly and is not counted, so this is exactly one
        // write for one tap.
        EXPECT_EQ(choice.sets, 1);
        EXPECT_EQ(sheet(), nullptr);  // the sheet never opens here
        ASSERT_TRUE(selector->showsInlineGrid());
        // The grid is asked for again instead of using the pointer from before the tap, so the
        // check holds even if a choice rebuilds it.
        EXPECT_TRUE(selector->inlineGrid()->tile("trophy")->isSelected());
        closeAppSheet(selector);
        settle();
    }
}

TEST_F(IconSheetTest, TheRowFindsTheRegisteredGroupSheet) {
    auto choice = std::make_shared<ChoiceRecorder>();
    // Registered under the interface type, because that is the type the selector looks up; under
    // ChoiceRecorder it would not be found.
    platform::Registry::instance().put<GroupIconChoice>(std::static_pointer_cast<GroupIconChoice>(choice));
    // No choice is passed in, so the selector has to take it from the registry. It also stands
    // outside any app sheet here and still shows the row of five buttons.
    AllIconSelector selector(AllIconSelector::defaultQuickIcons());
    selector.show();
    settle();
    ASSERT_EQ(selector.rowButtons().size(), 5);
    QTest::mouseClick(selector.rowButtons()[0], Qt::LeftButton);
    settle();
    EXPECT_EQ(choice->chosen.peek(), std::optional<QString>("pray"));
}
