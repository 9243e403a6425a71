// The root page's small controls: the tabs row and its arrow keys, the level capsule's folding on
// the clock, the surah index column and menu, and the lemmas sheet on the shipped data.
#include "tests/app/presentation/roots/root_page_fixture.h"

#include "app/presentation/roots/screens/search_details/capped_box.h"
#include "app/presentation/roots/screens/search_details/level_capsule.widget.h"
#include "app/presentation/roots/screens/search_details/surah_nav.widget.h"
#include "app/presentation/roots/screens/search_details/tabs_row.widget.h"
#include "app/presentation/roots/widgets/lemmas_sheet.widget.h"
#include "app/infrastructure/widgets/shared_controls.h"

#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <set>

using namespace app;
using roots_testing::RootPageTest;
using testing_support::FakeService;
using testing_support::runTask;

namespace {

class RootPageWidgets : public ::testing::Test {
protected:
    void SetUp() override {
        AppTheme::instance().transitionMs = 0;
        AppTheme::instance().reduceMotion = true;
    }
    void TearDown() override { AppTheme::instance().reduceMotion = false; }
};

namespace {
// A child whose height follows its width, noting every width it is asked at.
class WidthProbe : public QWidget {
public:
    WidthProbe() {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override {
        if (w > 0) asked.insert(w);  // a hint without a width asks at none
        return 100000 / std::max(1, w);
    }
    mutable std::set<int> asked;
};
}  // namespace

// The box gives its child the room inside its paddings up to the cap, centred, and asks the
// child's height at that very width only.
TEST_F(RootPageWidgets, ACappedBoxAsksItsChildsHeightAtTheWidthItGivesIt) {
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    column->setContentsMargins(0, 0, 0, 0);
    auto* probe = new WidthProbe;
    column->addWidget(new CappedBox(probe, 800, 24));
    column->addStretch(1);
    page.resize(700, 600);
    page.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(probe->width(), 700 - 2 * 24);
    EXPECT_EQ(probe->x(), 24);
    EXPECT_EQ(probe->height(), probe->heightForWidth(probe->width()));
    EXPECT_EQ(probe->asked, std::set<int>{probe->width()});
    probe->asked.clear();
    page.resize(1100, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(probe->width(), 800);
    EXPECT_EQ(probe->x(), 24 + (1100 - 2 * 24 - 800) / 2);
    EXPECT_EQ(probe->asked, std::set<int>{800});
}

TEST_F(RootPageWidgets, TheArrowKeysPickTheTabOnTheirSide) {
    QList<int> picked;
    TabsRow row(1, 12, [&](int i) { picked << i; });
    row.resize(320, TabsRow::kHeight);
    row.show();
    // Right to left: the meaning tab is on the right.
    EXPECT_GT(row.tab(0)->x(), row.tab(1)->x());
    row.tab(1)->setFocus();
    QTest::keyClick(row.tab(1), Qt::Key_Right);
    EXPECT_EQ(picked, QList<int>{0});
    row.setSelected(0);
    QTest::keyClick(row.tab(0), Qt::Key_Right);  // nothing further right: focus stays
    EXPECT_EQ(picked, QList<int>{0});
    EXPECT_TRUE(row.tab(0)->hasFocus() || !QApplication::focusWidget());
    QTest::keyClick(row.tab(0), Qt::Key_Left);
    EXPECT_EQ(picked, (QList<int>{0, 1}));
    // The selected tab still tells its owner.
    QTest::mouseClick(row.tab(0), Qt::LeftButton);
    EXPECT_EQ(picked, (QList<int>{0, 1, 0}));
}

TEST_F(RootPageWidgets, TheCapsuleFoldsAfterSixSecondsAndOnARating) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    std::optional<int> level;
    LevelCapsule capsule(std::nullopt, [&](int l) { level = l; });
    capsule.show();
    EXPECT_EQ(capsule.foldedText(), "قيّم فهمك");
    capsule.unfold();
    ASSERT_EQ(capsule.segments().size(), 3);
    for (DockSegment* seg : capsule.segments()) EXPECT_FALSE(seg->selected());
    EXPECT_EQ(capsule.segments()[0]->label(), "قرأت الجذر");
    clock.advance(5000);
    capsule.unfold();  // unfolding again restarts the full six seconds
    clock.advance(5000);
    EXPECT_TRUE(capsule.isUnfolded());
    clock.advance(1000);
    EXPECT_FALSE(capsule.isUnfolded());

    capsule.unfold();
    QTest::mouseClick(capsule.segments()[1], Qt::LeftButton);
    EXPECT_EQ(level, 2);
    EXPECT_FALSE(capsule.isUnfolded());
    capsule.setLevel(level);
    EXPECT_EQ(capsule.foldedText(), "التقييم: فهم بسيط");
    capsule.unfold();
    capsule.setLevel(3);  // a new level while unfolded folds it
    EXPECT_FALSE(capsule.isUnfolded());
}

TEST_F(RootPageWidgets, TheSurahIndexBarsRowsAndMenu) {
    QList<SurahNavEntry> entries = {{12, "البقرة", true}, {6, "آل عمران", false}, {0, "النساء", false}};
    EXPECT_DOUBLE_EQ(SurahIndexColumn::barFraction(entries, 0), 1.0);
    EXPECT_DOUBLE_EQ(SurahIndexColumn::barFraction(entries, 1), 0.5);
    EXPECT_DOUBLE_EQ(SurahIndexColumn::barFraction({}, 0), 0.0);
    std::optional<QString> chosen = QString("x");
    SurahIndexColumn::Options o;
    o.entries = entries;
    o.onFocusSurah = [&](std::optional<QString> s) { chosen = s; };
    SurahIndexColumn column(o);
    column.resize(208, 300);
    column.show();
    ASSERT_EQ(column.rowCount(), 4);
    EXPECT_EQ(column.selectedRow(), 0);
    EXPECT_EQ(column.row(1)->height(), SurahIndexColumn::kRowHeight);
    QTest::mouseClick(column.row(2), Qt::LeftButton);
    EXPECT_EQ(chosen, QString("آل عمران"));
    QTest::mouseClick(column.row(0), Qt::LeftButton);
    EXPECT_EQ(chosen, std::nullopt);
    o.focusedSurah = QString("الفاتحة");  // not among the entries: no row selected
    column.update(o);
    EXPECT_EQ(column.selectedRow(), -1);

    SurahIndexColumn::Options none;
    SurahIndexColumn empty(none);
    EXPECT_EQ(empty.rowCount(), 1);
    EXPECT_EQ(empty.selectedRow(), 0);

    SurahFocusMenu menu(entries, std::nullopt, [&](std::optional<QString> s) { chosen = s; });
    EXPECT_EQ(menu.valueText(), "كل السور");
    QMenu* m = menu.buildMenu();
    ASSERT_EQ(m->actions().size(), 4);
    EXPECT_TRUE(m->actions()[0]->isChecked());
    EXPECT_EQ(m->actions()[0]->data().toString(), QString());
    m->actions()[1]->trigger();
    EXPECT_EQ(chosen, QString("البقرة"));
    menu.choose(QString());
    EXPECT_EQ(chosen, std::nullopt);
}

TEST_F(RootPageWidgets, TheIndexRevealsAFocusedRowBelowTheView) {
    QList<SurahNavEntry> entries;
    for (int i = 0; i < 40; ++i) entries.append({i + 1, QStringLiteral("سورة %1").arg(i), false});
    SurahIndexColumn::Options o;
    o.entries = entries;
    SurahIndexColumn column(o);
    column.resize(208, 48 + 42 * 5);
    column.show();
    navtest::settle();
    QScrollBar* bar = column.scroller()->verticalScrollBar();
    EXPECT_EQ(bar->value(), 0);
    o.focusedSurah = entries[20].name;  // row 21
    column.update(o);
    navtest::settle();
    const int view = column.scroller()->viewport()->height();
    EXPECT_EQ(bar->value(), 22 * SurahIndexColumn::kRowHeight - view);
    o.focusedSurah = std::nullopt;
    column.update(o);
    navtest::settle();
    EXPECT_EQ(bar->value(), 0);
}

namespace {
// A column of one long surah name at a size, shown and laid out.
std::unique_ptr<SurahIndexColumn> indexColumn(QSize size, QWidget* parent = nullptr) {
    SurahIndexColumn::Options o;
    o.entries = {{286, QString::fromUtf8("سورة الأنعام والأعراف والأنفال والتوبة"), true}, {7, "الفاتحة", false}};
    o.focusedSurah = o.entries[0].name;
    auto column = std::make_unique<SurahIndexColumn>(o, parent);
    column->resize(size);
    column->show();
    navtest::settle();
    return column;
}
}  // namespace

// A row keeps its shortened name and fonts between paints: after a resize and under a theme with
// another type scale it shows and paints what a row made there afresh does.
TEST_F(RootPageWidgets, TheIndexRowsShortenedNameFollowsAResizeAndATheme) {
    auto column = indexColumn({208, 300});
    const QString full = QString::fromUtf8("سورة الأنعام والأعراف والأنفال والتوبة");
    const QString narrow = column->shownName(1);
    EXPECT_NE(narrow, full);  // shortened to its room
    EXPECT_EQ(column->shownName(2), "الفاتحة");
    EXPECT_EQ(column->shownName(9), QString());
    const QImage narrowShot = column->row(1)->grab().toImage();

    column->resize(520, 300);
    navtest::settle();
    EXPECT_EQ(column->shownName(1), full);
    auto wide = indexColumn({520, 300});
    EXPECT_EQ(column->row(1)->width(), wide->row(1)->width());
    EXPECT_EQ(column->row(1)->grab().toImage(), wide->row(1)->grab().toImage());

    column->resize(208, 300);
    navtest::settle();
    EXPECT_EQ(column->shownName(1), narrow);
    EXPECT_EQ(column->row(1)->grab().toImage(), narrowShot);

    // A larger body style: the name shortens further, as a row made under it shortens it.
    ThemeData larger = AppTheme::instance().current();
    larger.textTheme.bodyMedium = larger.textTheme.bodyMedium.withSize(larger.textTheme.bodyMedium.size + 6);
    AppTheme::setLocalTheme(column.get(), larger);
    column->row(1)->update();
    navtest::settle();
    QWidget host;
    AppTheme::setLocalTheme(&host, larger);
    auto fresh = indexColumn({208, 300}, &host);
    host.resize(208, 300);
    host.show();
    navtest::settle();
    EXPECT_EQ(column->shownName(1), fresh->shownName(1));
    EXPECT_NE(column->shownName(1), narrow);
    EXPECT_EQ(column->row(1)->grab().toImage(), fresh->row(1)->grab().toImage());
    AppTheme::clearLocalTheme(column.get());
    AppTheme::clearLocalTheme(&host);
    navtest::settle();
    EXPECT_EQ(column->shownName(1), narrow);

    // The dark theme: the same name, painted in its colours as a row made there.
    AppTheme::instance().mode = ThemeMode::dark;
    navtest::settle();
    auto dark = indexColumn({208, 300});
    EXPECT_EQ(column->shownName(1), narrow);
    EXPECT_EQ(column->row(1)->grab().toImage(), dark->row(1)->grab().toImage());
    EXPECT_NE(column->row(1)->grab().toImage(), narrowShot);
    AppTheme::instance().mode = ThemeMode::light;
    navtest::settle();
}

TEST(LemmasFilter, AMatchingLemmaKeepsAllItsFormsAndFoldingIgnoresMarks) {
    const LemmaConjugations map = {{"قَوْل", {"قَوْلُ", "أَقْوَالٌ"}}, {"قالَ", {"قَالَ", "يَقُولُونَ", "قِيلَ"}}};
    const LemmaConjugations byLemma = filterLemmas(map, "قول");
    ASSERT_EQ(byLemma.size(), 2u);
    EXPECT_EQ(byLemma[0].second.size(), 2);       // the lemma matches: every form stays
    EXPECT_EQ(byLemma[1].second, QStringList{"يَقُولُونَ"});  // only the matching form
    EXPECT_EQ(filterLemmas(map, "قِيلَ"), filterLemmas(map, "قيل"));
    EXPECT_TRUE(filterLemmas(map, "زز").empty());
    EXPECT_EQ(lemmaCountText(3, 12), "3 / 12");
    EXPECT_EQ(lemmaCountText(12, 12), "12");
    EXPECT_EQ(lemmaDisplayText(QString::fromUtf8("مِن\u06E2\u06E6")), QString::fromUtf8("مِني"));
}

TEST_F(RootPageTest, TheLemmasSheetFindsTheSameFormsWithAndWithoutMarksAndReturnsItsSelection) {
    showScreen(390);
    runTask(controller->search("قول", WordCategory::root));
    std::optional<std::optional<QStringList>> answer;
    [](std::shared_ptr<RootsController> c, std::optional<std::optional<QStringList>>& out) -> QCoro::Task<> {
        QCoro::Task<std::optional<QStringList>> asking = c->selectLemmas(QStringList{"old"});
        out = co_await std::move(asking);
    }(controller, answer);
    ASSERT_TRUE(FakeService::waitUntil([&] { return root->findChild<LemmasBottomSheet*>() != nullptr; }));
    settle();
    LemmasBottomSheet* sheet = root->findChild<LemmasBottomSheet*>();
    LemmasBody* body = sheet->body();
    ASSERT_FALSE(body->chips().isEmpty());
    const auto formsShown = [&] {
        QStringList forms;
        for (AppChip* c : body->chips()) forms << c->property("form").toString();
        return forms;
    };
    body->searchField()->setText(QString::fromUtf8("قَالَ"));
    settle();
    const QStringList marked = formsShown();
    ASSERT_FALSE(marked.isEmpty());
    body->searchField()->setText(QString::fromUtf8("قال"));
    settle();
    EXPECT_EQ(formsShown(), marked);
    EXPECT_FALSE(body->showsNoResults());
    const QString picked = marked.first();
    QTest::mouseClick(body->chips().first(), Qt::LeftButton);
    settle();
    body->searchField()->setText(QString::fromUtf8("ززز"));
    settle();
    EXPECT_TRUE(body->showsNoResults());
    EXPECT_TRUE(body->nounCountText().startsWith("0"));
    QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
    ASSERT_TRUE(FakeService::waitUntil([&] { return answer.has_value(); }));
    ASSERT_TRUE(answer->has_value());
    // The old selection stays, in its order, with the new pick after it.
    EXPECT_EQ(**answer, (QStringList{"old", picked}));
}

}  // namespace
