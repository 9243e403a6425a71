// The browse page of root groups over the shipped data and the fake service: the first unlearned
// group, badges that follow the progress list, the query keeping row labels, the split layout's
// keys, the pane's marks and next action, the page form's save and close, and the ways in.

#include "tests/app/presentation/groups/group_learning_fixture.h"

#include "app/presentation/groups/group_ports.h"
#include "app/presentation/main/shell.open.h"
#include "app/presentation/shared/roots/root_actions_ports.h"

#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QPushButton>

namespace groups_testing {
namespace {

class RootGroupsBrowseScreenTest : public GroupLearningTest {
protected:
    QList<RootGroupBrowseEntry> threeGroups() {
        const QStringList r = someRoots(6);
        return {titled(QStringLiteral("الهداية"), {r[0], r[1]}), titled(QStringLiteral("القوة"), {r[2], r[3]}),
                titled(QStringLiteral("الرحمة"), {r[4], r[5]})};
    }
    RootGroupsBrowseScreen* open(QList<RootGroupBrowseEntry> entries, QSize size = {1280, 800}) {
        auto* screen = new RootGroupsBrowseScreen(QStringLiteral("الفرق الدلالي"), std::move(entries), QColor(0xE8, 0x72, 0x1C),
                                                  DifferenceType::diff);
        return showAlone(screen, size);
    }
    // Arabic text as the field's edit (the test keyboard types only ASCII).
    static void type(RootGroupsBrowseScreen* s, const QString& text) {
        s->searchField()->setText(text);
        emit s->searchField()->textEdited(text);
        navtest::settle();
    }
    bool paneReady(RootGroupsBrowseScreen* s) { return s->detailPane() && !s->detailPane()->isLoading(); }
};

TEST_F(RootGroupsBrowseScreenTest, OpensOnTheFirstUnlearnedGroupAndBadgesFollowProgress) {
    const QList<RootGroupBrowseEntry> groups = threeGroups();
    progressRows = {progressRow(groups[0].roots[0], 3), progressRow(groups[0].roots[1], 0.5), progressRow(groups[1].roots[0], 1)};
    loadProgress();
    auto* s = open(groups);
    ASSERT_TRUE(s->isSplit());
    EXPECT_EQ(s->selectedIndex(), 1);
    EXPECT_EQ(s->detailKey(), "group-1");
    QList<GroupBrowseCard*> cards = s->shownCards();
    ASSERT_EQ(cards.size(), 3);
    // The familiar root is learned: the group reads "تعلمت", not "لم تُتعلم".
    EXPECT_EQ(cards[0]->badge()->label(), "تعلمت");
    EXPECT_EQ(cards[1]->badge()->label(), "لم تُتعلم");
    EXPECT_TRUE(cards[1]->isSelected());
    progressRows.append(progressRow(groups[1].roots[1], 2));
    loadProgress();
    EXPECT_EQ(cards[1]->badge()->label(), "تحتاج مراجعة");
    // Later progress never moves the selection.
    EXPECT_EQ(s->selectedIndex(), 1);
}

TEST_F(RootGroupsBrowseScreenTest, EveryGroupLearnedSelectsTheFirst) {
    const QList<RootGroupBrowseEntry> groups = threeGroups();
    for (const RootGroupBrowseEntry& g : groups) progressRows.append(progressRow(g.roots[0], 2));
    loadProgress();
    EXPECT_EQ(RootGroupsBrowseScreen::firstUnlearnedIndex(groups, learning->progress.peek()), 0);
    EXPECT_EQ(RootGroupsBrowseScreen::firstUnlearnedIndex({}, learning->progress.peek()), std::nullopt);
}

TEST_F(RootGroupsBrowseScreenTest, QueryKeepsRowLabelsAndMovesSelectionWithoutScrolling) {
    const QStringList r = someRoots(8);
    auto* s = open({pair({r[0], r[1]}), pair({r[2], r[3]}), pair({r[4], r[5]}), pair({r[6], r[7]})});
    EXPECT_EQ(s->selectedIndex(), 0);
    type(s, r[6]);
    QList<GroupBrowseCard*> cards = s->shownCards();
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards[0]->titleText(), "زوج 4");
    EXPECT_EQ(s->selectedIndex(), 3);
    // Nothing matches: the old selection and its pane stay; the list says so.
    type(s, QStringLiteral("zzz"));
    EXPECT_TRUE(s->shownCards().isEmpty());
    EXPECT_TRUE(s->emptyLabel()->isVisible());
    EXPECT_EQ(s->selectedIndex(), 3);
    ASSERT_TRUE(s->detailPane());
    EXPECT_EQ(s->detailPane()->args().index, 3);
}

TEST_F(RootGroupsBrowseScreenTest, SplitKeys) {
    auto* s = open(threeGroups());
    ASSERT_TRUE(waitFor([&] { return paneReady(s); }));
    QLineEdit* field = s->searchField();
    // Ctrl+F on an Arabic layout: the key that carries F types "ب" there.
    field->setText(QStringLiteral("abc"));
    s->detailPane()->learnedButton()->setFocus();
    EXPECT_TRUE(key(0x0628, Qt::ControlModifier, 41, QStringLiteral("ب")));
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->selectedText(), "abc");
    emit field->textEdited(field->text());
    // Escape clears, a second Escape leaves the field, a third is not the screen's.
    EXPECT_TRUE(key(Qt::Key_Escape));
    EXPECT_TRUE(s->query().isEmpty());
    EXPECT_TRUE(field->hasFocus());
    EXPECT_TRUE(key(Qt::Key_Escape));
    EXPECT_FALSE(field->hasFocus());
    // Ctrl+Enter while typing is left alone.
    field->setFocus();
    const int before = service.count("POST", "/v2/progress/group");
    EXPECT_FALSE(key(Qt::Key_Return, Qt::ControlModifier));
    navtest::settle();
    EXPECT_EQ(service.count("POST", "/v2/progress/group"), before);
    // Arrows do nothing in the field, nor with Shift on the list.
    EXPECT_EQ(s->selectedIndex(), 0);
    key(Qt::Key_Down);
    EXPECT_EQ(s->selectedIndex(), 0);
    field->clearFocus();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(s->listNode(), &enter);
    navtest::settle();
    ASSERT_TRUE(s->listNode()->hasFocus());
    EXPECT_FALSE(key(Qt::Key_Down, Qt::ShiftModifier));
    EXPECT_EQ(s->selectedIndex(), 0);
    EXPECT_TRUE(key(Qt::Key_Down));
    EXPECT_EQ(s->selectedIndex(), 1);
    EXPECT_EQ(s->detailKey(), "group-1");
    EXPECT_TRUE(key(Qt::Key_Down));
    EXPECT_TRUE(key(Qt::Key_Down));
    EXPECT_EQ(s->selectedIndex(), 2);  // the last row stays
    EXPECT_TRUE(key(Qt::Key_Up));
    EXPECT_EQ(s->selectedIndex(), 1);
    // Once the new pane has loaded, Ctrl+Enter marks it learned (the numpad Enter as well).
    ASSERT_TRUE(waitFor([&] { return paneReady(s); }));
    EXPECT_EQ(service.count("POST", "/v2/progress/group"), before);
    EXPECT_TRUE(key(Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier));
    ASSERT_TRUE(waitFor([&] { return service.count("POST", "/v2/progress/group") == before + 1 && !s->detailPane()->isSaving(); }));
    EXPECT_EQ(service.requests("POST", "/v2/progress/group").last().jsonObject().value("level").toDouble(), 3);
    EXPECT_EQ(s->detailPane()->savedLevel(), 3);
    EXPECT_TRUE(key(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier));
    ASSERT_TRUE(waitFor([&] { return service.count("POST", "/v2/progress/group") == before + 2 && !s->detailPane()->isSaving(); }));
    EXPECT_EQ(service.requests("POST", "/v2/progress/group").last().jsonObject().value("level").toDouble(), 2);
    // Leaving the list gives its focus back.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(s->listNode(), &leave);
    EXPECT_FALSE(s->listNode()->hasFocus());
}

TEST_F(RootGroupsBrowseScreenTest, PaneNextTurnsTonalAfterASaveAndIsAbsentOnTheLastRow) {
    auto* s = open(threeGroups());
    ASSERT_TRUE(waitFor([&] { return paneReady(s); }));
    QPushButton* next = s->detailPane()->nextButton();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->property("variant").toString(), "compactText");
    QTest::mouseClick(s->detailPane()->learnedButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return s->detailPane()->savedLevel().has_value(); }));
    EXPECT_EQ(s->detailPane()->nextButton()->property("variant").toString(), "compactTonal");
    QTest::mouseClick(s->detailPane()->nextButton(), Qt::LeftButton);
    navtest::settle();
    EXPECT_EQ(s->selectedIndex(), 1);
    ASSERT_TRUE(waitFor([&] { return paneReady(s); }));
    // A new pane starts afresh.
    EXPECT_FALSE(s->detailPane()->savedLevel());
    s->select(2);
    ASSERT_TRUE(waitFor([&] { return paneReady(s); }));
    EXPECT_FALSE(s->detailPane()->nextButton());
}

TEST_F(RootGroupsBrowseScreenTest, ResizingAcross900KeepsQueryAndSelection) {
    auto* s = open(threeGroups());
    s->select(2, true, false);
    type(s, QStringLiteral("ال"));
    s->resize(700, 800);
    navtest::settle();
    EXPECT_FALSE(s->isSplit());
    EXPECT_EQ(s->query(), "ال");
    EXPECT_EQ(s->searchField()->text(), "ال");
    EXPECT_EQ(s->selectedIndex(), 2);
    s->resize(1280, 800);
    navtest::settle();
    EXPECT_TRUE(s->isSplit());
    EXPECT_EQ(s->selectedIndex(), 2);
    ASSERT_TRUE(s->detailPane());
    EXPECT_EQ(s->detailPane()->args().index, 2);
}

TEST_F(RootGroupsBrowseScreenTest, NarrowTapOpensThePageWhichClosesAfterASave) {
    const QList<RootGroupBrowseEntry> groups = threeGroups();
    auto* s = new RootGroupsBrowseScreen(QStringLiteral("الفرق الدلالي"), groups, std::nullopt, DifferenceType::diff);
    platform::Page browse;
    browse.name = QStringLiteral("/difference-diff");
    browse.screen = [s] { return s; };
    nav->resize(700, 900);
    nav->nav().pushPage(browse);
    navtest::settle();
    ASSERT_FALSE(s->isSplit());
    QList<GroupBrowseCard*> cards = s->shownCards();
    ASSERT_EQ(cards.size(), 3);
    QTest::mouseClick(cards[1], Qt::LeftButton, {}, cards[1]->rect().center());
    navtest::settle();
    ASSERT_EQ(pageNames().last(), "/root-group-detail");
    auto* page = nav->findChild<RootGroupDetailScreen*>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->view()->args().index, 1);
    ASSERT_TRUE(waitFor([&] { return !page->view()->isLoading(); }));
    QTest::mouseClick(page->view()->learnedButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return pageNames().last() == "/difference-diff"; }));
    const QJsonObject body = service.requests("POST", "/v2/progress/group").last().jsonObject();
    EXPECT_EQ(body.value("Common_semantic_domain").toString(), "القوة");
    EXPECT_EQ(body.value("level").toDouble(), 3);
}

// Many groups: a card is made for a row once it comes into view, and kept for when it shows again.
QList<RootGroupBrowseEntry> manyGroups(int n) {
    QList<RootGroupBrowseEntry> out;
    for (int i = 0; i < n; ++i) {
        RootGroupBrowseEntry e;
        e.title = (i % 2 ? QStringLiteral("الصبر ") : QStringLiteral("الهدى ")) + QString::number(i);
        e.roots = {QStringLiteral("صبر"), QStringLiteral("هدي")};
        out << e;
    }
    return out;
}

// The cards that stand inside the list's viewport.
QList<GroupBrowseCard*> cardsInView(RootGroupsBrowseScreen* s) {
    QList<GroupBrowseCard*> out;
    const QRect view = s->listScroll()->viewport()->rect();
    for (GroupBrowseCard* c : s->shownCards())
        if (QRect(c->mapTo(s->listScroll()->viewport(), QPoint(0, 0)), c->size()).intersects(view)) out << c;
    return out;
}

TEST_F(RootGroupsBrowseScreenTest, ARowScrolledIntoViewGetsItsCard) {
    for (const QSize size : {QSize(1280, 800), QSize(700, 800)}) {
        auto* s = open(manyGroups(300), size);
        navtest::settle();
        EXPECT_EQ(s->shownRows().size(), 300);
        const QList<GroupBrowseCard*> first = s->shownCards();
        ASSERT_FALSE(first.isEmpty());
        EXPECT_LT(first.size(), 60) << "only the rows near the view have cards";
        EXPECT_EQ(first.first()->index(), 0);
        EXPECT_FALSE(cardsInView(s).isEmpty());
        EXPECT_FALSE(s->findChild<QWidget*>(QStringLiteral("groupCard-299")));
        // Scrolled to the end, the last group's card is there and in view, below its neighbour.
        QScrollBar* bar = s->listScroll()->verticalScrollBar();
        bar->setValue(bar->maximum());
        navtest::settle();
        const QList<GroupBrowseCard*> last = cardsInView(s);
        ASSERT_FALSE(last.isEmpty());
        EXPECT_EQ(last.last()->index(), 299);
        EXPECT_EQ(last.last()->titleText(), "الصبر 299");
        for (int i = 1; i < last.size(); ++i) {
            EXPECT_EQ(last[i]->index(), last[i - 1]->index() + 1);
            EXPECT_GT(last[i]->y(), last[i - 1]->geometry().bottom());
        }
        // Every row is reached on the way back up, each with its own card.
        QSet<int> seen;
        for (int v = bar->maximum(); v >= 0; v -= s->listScroll()->viewport()->height() / 2) {
            bar->setValue(v);
            for (GroupBrowseCard* c : cardsInView(s)) seen.insert(c->index());
        }
        bar->setValue(0);
        for (GroupBrowseCard* c : cardsInView(s)) seen.insert(c->index());
        EXPECT_EQ(seen.size(), 300);
    }
}

TEST_F(RootGroupsBrowseScreenTest, ASearchNarrowsWhatShowsAndClearingBringsTheCardsBack) {
    auto* s = open(manyGroups(200));
    navtest::settle();
    const QPointer<GroupBrowseCard> top = s->shownCards().first();
    ASSERT_EQ(top->index(), 0);
    type(s, QStringLiteral("الصبر 1"));
    // 1, 11, 13 … 19, 101, 103 … 199: the odd rows whose number starts with 1.
    QList<int> odd;
    for (int i = 1; i < 200; i += 2)
        if (QString::number(i).startsWith(u'1')) odd << i;
    EXPECT_EQ(s->shownRows(), odd);
    const QList<GroupBrowseCard*> shown = cardsInView(s);
    ASSERT_FALSE(shown.isEmpty());
    for (int i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i]->index(), odd[i]);
    EXPECT_TRUE(top->isHidden());
    EXPECT_EQ(s->selectedIndex(), 1);  // the first match, as the selected row was hidden
    // Cleared: every row again, the first one with the card it had.
    type(s, QString());
    EXPECT_EQ(s->shownRows().size(), 200);
    ASSERT_FALSE(cardsInView(s).isEmpty());
    EXPECT_EQ(cardsInView(s).first(), top.data());
    EXPECT_FALSE(top->isHidden());
    EXPECT_TRUE(s->emptyLabel()->isHidden());
}

TEST_F(RootGroupsBrowseScreenTest, RowsFollowEveryKeystrokeTypedAndErased) {
    // The rows are worked out once for each query: typed letter by letter, erased, and typed
    // again, each query shows exactly the groups whose title holds it, the pane's next group
    // included. The even rows are "الهدى n", the odd ones "الصبر n"; every row has both roots.
    const QList<RootGroupBrowseEntry> entries = manyGroups(60);
    auto* s = open(entries);
    navtest::settle();
    QList<int> all, odd;
    for (int i = 0; i < 60; ++i) {
        all << i;
        if (i % 2) odd << i;
    }
    const QList<int> oddFromOne{1, 11, 13, 15, 17, 19};  // the odd numbers below 60 that start with 1
    const QList<std::pair<QString, QList<int>>> typed{
        {QStringLiteral("ا"), all},           {QStringLiteral("ال"), all},          {QStringLiteral("الص"), odd},
        {QStringLiteral("الصب"), odd},        {QStringLiteral("الصبر"), odd},       {QStringLiteral("الصبر "), odd},
        {QStringLiteral("الصبر 1"), oddFromOne}};
    QList<std::pair<QString, QList<int>>> keys = typed;
    for (qsizetype i = typed.size() - 2; i >= 0; --i) keys << typed[i];
    keys << std::pair{QString(), all} << typed.last() << std::pair{QStringLiteral("لا شيء يطابق"), QList<int>{}}
         << std::pair{QString(), all};
    for (const auto& [key, expected] : keys) {
        type(s, key);
        EXPECT_EQ(s->shownRows(), expected) << key.toStdString();
        EXPECT_EQ(s->emptyLabel()->isHidden(), !expected.isEmpty()) << key.toStdString();
        if (!expected.isEmpty()) { EXPECT_TRUE(expected.contains(s->selectedIndex().value_or(-1))) << key.toStdString(); }
    }
}

TEST_F(RootGroupsBrowseScreenTest, KeyboardAndMouseSelectAmongManyRows) {
    auto* s = open(manyGroups(200));
    ASSERT_TRUE(waitFor([&] { return paneReady(s); }));
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(s->listNode(), &enter);
    navtest::settle();
    ASSERT_TRUE(s->listNode()->hasFocus());
    // Stepping down past the view scrolls the selected row's card into it.
    for (int i = 0; i < 40; ++i) EXPECT_TRUE(key(Qt::Key_Down));
    EXPECT_EQ(s->selectedIndex(), 40);
    ASSERT_TRUE(waitFor([&] {
        const QList<GroupBrowseCard*> shown = cardsInView(s);
        return !shown.isEmpty() && shown.last()->index() == 40;
    }));
    GroupBrowseCard* selected = cardsInView(s).last();
    EXPECT_TRUE(selected->isSelected());
    ASSERT_TRUE(waitFor([&] { return paneReady(s); }));
    EXPECT_EQ(s->detailPane()->args().index, 40);
    // A click on a card in view selects it.
    GroupBrowseCard* other = cardsInView(s).first();
    ASSERT_NE(other, selected);
    QTest::mouseClick(other, Qt::LeftButton, {}, other->rect().center());
    navtest::settle();
    EXPECT_EQ(s->selectedIndex(), other->index());
    EXPECT_TRUE(other->isSelected());
    EXPECT_FALSE(selected->isSelected());
    EXPECT_EQ(s->detailKey(), QStringLiteral("group-%1").arg(other->index()));
}

TEST_F(RootGroupsBrowseScreenTest, NoEntriesSaysSo) {
    auto* s = open({});
    auto* label = s->findChild<QLabel*>("browseNoGroups");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "لا توجد مجموعات");
}

TEST_F(RootGroupsBrowseScreenTest, DifferenceLinkPushesTheFamilyOrSaysThereIsNone) {
    service.on("GET", "/v2/difference", [this](const FakeRequest& r) {
        if (r.query().queryItemValue("type") != "TAKLEB") return FakeResponse::json(QJsonObject{{"data", QJsonArray{}}});
        const QStringList roots = someRoots(2);
        QJsonArray entries;
        for (const QString& root : roots) entries.append(QJsonObject{{"root_id", 1}, {"root", root}, {"items", QJsonArray{}}});
        return FakeResponse::json(QJsonObject{
            {"data", QJsonArray{QJsonObject{{"Common_semantic_domain", "الكتابة"}, {"learned", false}, {"roots", entries}}}}});
    });
    runTask(openDifferenceFamilyLink(DifferenceType::takleb));
    navtest::settle();
    EXPECT_EQ(pageNames().last(), "/difference-takleb");
    auto* s = nav->findChild<RootGroupsBrowseScreen*>();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->entries().size(), 1);
    runTask(openDifferenceFamilyLink(DifferenceType::fasel));
    EXPECT_TRUE(snackMessages().contains("لا توجد مجموعات دلالية للتعلم"));
    EXPECT_EQ(pageNames().last(), "/difference-takleb");
}

TEST_F(RootGroupsBrowseScreenTest, LauncherAndShellReachTheGroupPages) {
    // The pages are the process's; later suites find them as they were.
    const RootGroupsPages before = rootGroupsPages();
    struct Restore {
        RootGroupsPages pages;
        ~Restore() { rootGroupsPages() = pages; }
    } restore{before};
    auto& registry = platform::Registry::instance();
    const bool hadPorts = registry.isRegistered<GroupSheetPort>();
    registerGroupPorts(registry);
    if (!hadPorts) {
        registry.remove<GroupSheetPort>({}, true);
        registry.remove<UserGroupsLensPort>({}, true);
    }
    ASSERT_TRUE(rootGroupsPages().browse);
    ASSERT_TRUE(rootGroupsPages().learningHub);
    std::unique_ptr<QWidget> browse(rootGroupsPages().browse("x", threeGroups(), QColor(), std::nullopt));
    EXPECT_TRUE(qobject_cast<RootGroupsBrowseScreen*>(browse.get()));
    bool found = false;
    for (const ShellDestination& d : toolsShellDestinations(false, {}))
        if (d.id == "tools.learning") {
            found = true;
            d.onTap();
        }
    ASSERT_TRUE(found);
    navtest::settle();
    EXPECT_EQ(pageNames().last(), "/groups-learning-hub");
}

}  // namespace
}  // namespace groups_testing
