/*
 * Exercises the search field and its suggestions view: when text is looked up, which content is
 * shown, how a choice reaches the owner, and how cards and verse previews are laid out. The usual
 * path is makeField(), openView(), type(), and waitFor() the expected content, after which a test
 * reads the view or what the fixture recorded in asked, chosen and indexOpened. Words come from
 * the real search service, so expectations mostly concern structure and order instead of exact
 * words. Answers arrive through the event loop, so a test has to wait before it reads them. The
 * two AyahPreview tests need no field or services and build the preview directly.
 */
#include "tests/app/presentation/shared/search/search_field_fixture.h"
#include "tests/support/user_input.h"

#include "app/presentation/shared/search/root_search_card.widget.h"

#include <QCoro/QCoroTimer>

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

#include <optional>

namespace {

using namespace search_testing;
using Content = SearchSuggestionsView::Content;

// One text to type and whether the suggestion source has to be asked for it.
struct TypedCase {
    const char* typed;
    bool looksUp;
};

// Separates the two uses of the text: its trimmed length decides whether to ask, but the source
// receives it untrimmed. For example, a letter with a space on either side counts as one and gives
// the hint, while two letters between spaces count as two and are passed on with both spaces.
TEST_F(SearchFieldTest, UnderTwoCharactersShowsTheHintWithoutALookupAndTwoAskAsTyped) {
    // Counted after trimming: a letter and a space is still one character.
    const TypedCase cases[] = {{"ق", false}, {"ق ", false}, {" ق", false}, {"قو", true}, {"قو ل", true}, {" قو ", true}};
    makeField({500, 700}, false);
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.typed);
        // Cleared in each round, along with the text, so the checks below speak of this case alone
        // and no prefix is left from the one before.
        asked.clear();
        text.setText(QString());
        field->openView();
        type(QString::fromUtf8(c.typed));
        if (c.looksUp) {
            ASSERT_TRUE(testing_support::FakeService::waitUntil([&] { return !asked.isEmpty(); }));
            // Several keystrokes of one case may each ask, so only the last request is compared
            // with the whole text.
            EXPECT_EQ(asked.last(), QString::fromUtf8(c.typed));  // as typed, spaces included
        } else {
            EXPECT_TRUE(waitFor(Content::hint));
            EXPECT_TRUE(asked.isEmpty());
        }
        field->closeView();
        settle();
    }
}

// Covers the recent list from three sides: its order, removal of single rows while text is typed,
// and clearing all. In each case the emptied list gives way to the hint.
TEST_F(SearchFieldTest, RecentSearchesListNewestFirstAndRemoveOrClearAtOnce) {
    searchService->saveRecentSearch(QStringLiteral("قول"), WordCategory::root);
    searchService->saveRecentSearch(QStringLiteral("الله"), WordCategory::name);
    makeField({500, 700}, false);
    field->openView();
    ASSERT_TRUE(waitFor(Content::recent));
    ASSERT_EQ(view()->recents().size(), 2);
    // Saved second, listed first.
    EXPECT_EQ(view()->recents()[0].query, "الله");
    testing_support::saveShot(shot(), "recent-500-light.png");
    // The cross of the first row; the text stays as it is.
    type(QStringLiteral("ق"));
    // The row is found by its query, and the button inside it is the cross that removes it.
    auto* remove = view()->findChild<QWidget*>(QStringLiteral("recent:الله"))->findChild<QAbstractButton*>();
    ASSERT_TRUE(remove);
    remove->click();
    settle();
    ASSERT_EQ(view()->recents().size(), 1);
    EXPECT_EQ(view()->input()->text(), "ق");
    // Removing the last one gives the hint.
    view()->findChild<QWidget*>(QStringLiteral("recent:قول"))->findChild<QAbstractButton*>()->click();
    settle();
    EXPECT_EQ(view()->content(), Content::hint);
    searchService->saveRecentSearch(QStringLiteral("قول"), WordCategory::root);
    // Closed and opened again so that the view starts afresh with the search saved just above.
    field->closeView();
    field->openView();
    ASSERT_TRUE(waitFor(Content::recent));
    view()->findChild<QPushButton*>(QStringLiteral("searchSuggestions.clearAll"))->click();
    settle();
    EXPECT_EQ(view()->content(), Content::hint);
    // The service is asked too, since an empty view alone would not show that the stored list was
    // cleared.
    EXPECT_TRUE(searchService->getRecentSearches().isEmpty());
}

// On opening, the first word is set aside as the prefix and the rest is left for editing; on
// closing, the two are joined again.
TEST_F(SearchFieldTest, OpeningSplitsOffThePrefixAndClosingGivesItBack) {
    makeField({500, 700}, false);
    text.setText(QStringLiteral("قول"));
    field->openView();
    // A lone word is all prefix, so nothing is left to edit. Closing without typing more leaves
    // the text empty and does not restore the word.
    EXPECT_EQ(text.text(), "");
    field->closeView();
    EXPECT_EQ(text.text(), "");
    // Extra spaces are dropped on the way: the first of the three words becomes the prefix, the
    // other two are joined by one space, and closing gives all three with single spaces.
    text.setText(QStringLiteral("  قول   علم  كتب "));
    field->openView();
    EXPECT_EQ(field->savedPrefix(), "قول");
    EXPECT_EQ(view()->input()->text(), "علم كتب");
    field->closeView();
    EXPECT_EQ(text.text(), "قول علم كتب");
}

TEST_F(SearchFieldTest, AWordRowHandsItsBaseAndCategoryToTheOwner) {
    makeField({500, 700}, false);
    field->openView();
    type(QStringLiteral("قال"));
    ASSERT_TRUE(waitFor(Content::words));
    ASSERT_FALSE(view()->entries().isEmpty());
    testing_support::saveShot(shot(), "words-500-light.png");
    // Arrows mark an entry, Enter chooses it.
    QTest::keyClick(view()->input(), Qt::Key_Down);
    EXPECT_EQ(view()->highlighted(), 0);
    QTest::keyClick(view()->input(), Qt::Key_Return);
    settle();
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_FALSE(field->isViewOpen());
    // Only checked for being filled, as the base itself depends on the word database.
    EXPECT_FALSE(chosen[0].first.isEmpty());
}

// Typing and pressing Enter, with no entry marked, chooses the first suggestion.
TEST_F(SearchFieldTest, EnterWithNothingMarkedChoosesTheFirstSuggestion) {
    makeField({500, 700}, false);
    field->openView();
    type(QStringLiteral("قال"));
    ASSERT_TRUE(waitFor(Content::words));
    ASSERT_FALSE(view()->entries().isEmpty());
    // Minus one stands for no marked entry; Enter then has to fall back to the first.
    EXPECT_EQ(view()->highlighted(), -1);
    testing_support::userKey(view()->input(), Qt::Key_Return);
    settle();
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_FALSE(field->isViewOpen());
    EXPECT_FALSE(chosen[0].first.isEmpty());
}

// Uses its own source, whose first call is slow and whose second is immediate, so that the answers
// arrive in the opposite order to the questions.
TEST_F(SearchFieldTest, AnOlderTextsLateAnswerNeverReplacesANewerOne) {
    makeField({500, 700}, false);
    // The first text answers late; the second at once.
    SearchField::Options o;
    int calls = 0;
    QList<QuranWord> slowWords, fastWords;
    slowWords << QuranWord{};
    slowWords[0].text = QStringLiteral("بطيء");
    slowWords[0].base = QStringLiteral("بطأ");
    fastWords << QuranWord{};
    fastWords[0].text = QStringLiteral("سريع");
    fastWords[0].base = QStringLiteral("سرع");
    // Destroys the field made above as well, so that only the new field below reacts to the shared
    // text controller.
    host.reset();
    host = std::make_unique<QWidget>();
    host->resize(500, 700);
    auto* column = new QVBoxLayout(host.get());
    o.controller = &text;
    o.suggestions = [&](QString q) -> QCoro::Task<QList<QuranWord>> {
        // Kept in a local because calls will have moved on by the time the slow call resumes.
        const int n = ++calls;
        // Copied into the coroutine before it suspends, so nothing is read through the lambda's
        // captures after the wait.
        QList<QuranWord> out = n == 1 ? slowWords : fastWords;
        if (n == 1) co_await QCoro::sleepFor(std::chrono::milliseconds(150));
        co_return out;
    };
    field = new SearchField(o);
    column->addWidget(field);
    host->show();
    field->openView();
    // Both texts have two characters, so each is long enough to be looked up, and the second is
    // set while the first call still sleeps.
    text.setText(QStringLiteral("بط"));
    text.setText(QStringLiteral("سر"));
    ASSERT_TRUE(waitFor(Content::words));
    EXPECT_EQ(view()->words()[0].text, "سريع");
    // Let the late answer arrive: it is dropped.
    testing_support::runTask(QCoro::sleepFor(std::chrono::milliseconds(250)));
    settle();
    EXPECT_EQ(view()->words()[0].text, "سريع");
    // One call for each text: dropping the late answer does not cause another question.
    EXPECT_EQ(calls, 2);
}

// Runs the main form in a narrow and a wide window, and compares the choice handed over with the
// card that was clicked.
TEST_F(SearchFieldTest, TheMainFormShowsRootCardsAndAChoiceHandsRootAndCategory) {
    for (const int width : {500, 1200}) {
        SCOPED_TRACE(width);
        chosen.clear();
        makeField({width, 800}, true);
        field->openView();
        type(QStringLiteral("قول"));
        ASSERT_TRUE(waitFor(Content::cards));
        auto* grid = view()->findChild<RootCardGrid*>();
        ASSERT_TRUE(grid);
        // The grid's own width decides, not the window's: from 600 on there are two columns, below
        // that one.
        EXPECT_EQ(grid->columns(), grid->width() >= 600 ? 2 : 1);
        testing_support::saveShot(shot(), QStringLiteral("cards-%1-light.png").arg(width));
        RootSearchCardWidget* first = grid->cards().first();
        // Copied before the click, because choosing closes the view and the card widget may go
        // with it.
        const RootSearchCard card = first->card();
        QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(10, 10));
        settle();
        ASSERT_EQ(chosen.size(), 1u);
        EXPECT_EQ(chosen[0].first, card.root);
        EXPECT_EQ(chosen[0].second, card.category);
        EXPECT_FALSE(field->isViewOpen());
    }
}

TEST_F(SearchFieldTest, AFieldWhoseControllerWentFirstNeverTouchesIt) {
    // A screen's controller may be deleted before the screen's field (at every quit): the field
    // lets go of it instead of writing into freed memory.
    auto owned = std::make_unique<SearchTextController>();
    makeField({500, 700}, false);
    // The fixture's field is bound to the fixture's controller; it is replaced by one bound to a
    // controller this test can destroy.
    delete field;
    SearchField::Options o;
    o.controller = owned.get();
    field = new SearchField(o, host.get());
    field->openView();
    settle();
    EXPECT_TRUE(owned->isOpen());
    // Destroyed while the view is still open, the case in which closing would otherwise write the
    // text back to it.
    owned.reset();
    EXPECT_EQ(field->controller(), nullptr);
    field->closeView();
    delete field;
    // Cleared so that the fixture's view() gives null and does not reach through a deleted field.
    field = nullptr;
    settle();
}

// Compares the card widgets of two successive answers: a card with the same key and content must
// be the same widget object, and the others must have been deleted.
TEST_F(SearchFieldTest, ACardTheNextKeystrokeShowsAgainIsKeptWithItsVerseLaidOut) {
    makeField({1200, 800}, true);
    field->openView();
    int shown = 0;
    QObject::connect(view(), &SearchSuggestionsView::contentShown, view(), [&shown] { ++shown; });
    type(QStringLiteral("قو"));
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] {
        settle(1);
        return shown > 0 && view()->content() == Content::cards;
    }));
    // QPointer turns null when its widget is deleted, which lets the end of the test count the
    // widgets that are gone.
    QHash<QString, QPointer<RootSearchCardWidget>> before;
    for (RootSearchCardWidget* w : view()->findChild<RootCardGrid*>()->cards()) before.insert(w->key(), w);
    // The content is already cards here, so only a rise in this count tells that the second answer
    // has been shown.
    const int shownBefore = shown;
    type(QStringLiteral("ل"));
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] {
        settle(1);
        return shown > shownBefore && view()->content() == Content::cards;
    }));
    int kept = 0;
    for (RootSearchCardWidget* w : view()->findChild<RootCardGrid*>()->cards()) {
        const auto was = before.constFind(w->key());
        // Skips cards that are new, whose earlier widget is gone, or whose content changed under
        // the same key; only the rest are required to be kept.
        if (was == before.constEnd() || !*was || (*was)->card() != w->card()) continue;
        EXPECT_EQ(was->data(), w) << w->key().toStdString();
        EXPECT_TRUE(w->isVisible());
        ++kept;
    }
    // "قو" and "قول" share cards, and the cards not shown again are gone.
    EXPECT_GT(kept, 0);
    int gone = 0;
    for (const QPointer<RootSearchCardWidget>& w : before) gone += w.isNull();
    // Each earlier widget must be either reused or deleted. One that lived on unused would make
    // the sum fall short.
    EXPECT_EQ(gone + kept, before.size());
}

namespace {
// Counts the style changes each widget receives: a tree moved to another parent has the style of
// every widget in it worked out again, each one told by a style change.
class StyleChanges : public QObject {
public:
    // A filter on the application object sees the events of the widgets before they do, so widgets
    // that do not exist yet are counted from their creation.
    StyleChanges() { qApp->installEventFilter(this); }
    ~StyleChanges() override { qApp->removeEventFilter(this); }
    // The keys serve only for lookup and are not dereferenced, so entries of deleted widgets do no
    // harm.
    QHash<QObject*, int> counts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::StyleChange) ++counts[watched];
        // Only watches: returning false lets the event go on to its receiver.
        return false;
    }
};
}  // namespace

// Checks that cards are created as children of the grid they end up in: a later move to another
// parent would show as a second style change on a card or a widget inside it.
TEST_F(SearchFieldTest, AnAnswersCardsAreMadeInTheirGridAndStyledOnce) {
    makeField({1200, 800}, true);
    field->openView();
    int shown = 0;
    QObject::connect(view(), &SearchSuggestionsView::contentShown, view(), [&shown] { ++shown; });
    std::optional<StyleChanges> changes;
    // Started before typing, so the counts include the making of the cards.
    changes.emplace();
    type(QStringLiteral("قو"));
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] {
        settle(1);
        return shown > 0 && view()->content() == Content::cards;
    }));
    auto* grid = view()->findChild<RootCardGrid*>();
    ASSERT_TRUE(grid);
    ASSERT_FALSE(grid->cards().isEmpty());
    int widgets = 0;
    for (RootSearchCardWidget* card : grid->cards()) {
        QList<QWidget*> tree = card->findChildren<QWidget*>();
        // findChildren() gives the descendants but not the card itself, so it is added.
        tree << card;
        for (QWidget* w : tree) {
            ++widgets;
            EXPECT_LE(changes->counts.value(w), 1) << card->key().toStdString() << " " << w->metaObject()->className();
        }
        EXPECT_TRUE(card->isVisible());
        EXPECT_EQ(card->parentWidget(), grid);
    }
    // More widgets than cards means the cards had inner widgets, so the loop above really checked
    // whole trees.
    EXPECT_GT(widgets, int(grid->cards().size()));
}

TEST_F(SearchFieldTest, FiveCardsOnAWideGridMakeThreeRows) {
    QList<RootSearchCardWidget*> cards;
    for (int i = 0; i < 5; ++i) cards << new RootSearchCardWidget({QStringLiteral("قول"), WordCategory::root, {}, {}}, {});
    RootCardGrid grid(cards);
    grid.show();
    // At 700 wide there are two columns, so five cards fill two rows and leave one card for a
    // third. At 500 there is one column and so five rows.
    grid.resize(700, grid.heightForWidth(700));
    settle();
    EXPECT_EQ(grid.rows(), 3);
    // The last card alone at the start (right) of its row.
    EXPECT_GT(cards[4]->geometry().left(), 300);
    grid.resize(500, grid.heightForWidth(500));
    EXPECT_EQ(grid.rows(), 5);
}

// Checks the geometry as plain arithmetic on window and bar, without showing a field.
TEST_F(SearchFieldTest, TheViewIsBoundedFrom600Wide) {
    struct Case {
        QSize window;
        QRect bar;
        QRect view;
    };
    // The view keeps the bar's top and right edge. In the second case the bar ends at 16 + 1168 =
    // 1184, the width is held to 720, so the view starts at 464 and is 560 high, 70% of 800. In
    // the third the bar ends at 784 and its 184 is raised to 360, so the view starts at 424.
    const Case cases[] = {
        {{500, 800}, {16, 16, 468, 40}, {0, 0, 500, 800}},          // the default size
        {{1200, 800}, {16, 16, 1168, 40}, {464, 16, 720, 560}},      // at most 720 wide, 70% high
        {{800, 1000}, {600, 16, 184, 40}, {424, 16, 360, 700}},      // at least 360 wide
    };
    for (const Case& c : cases) EXPECT_EQ(SearchField::viewGeometry(c.window, c.bar), c.view);
}

TEST_F(SearchFieldTest, EscapeClosesAndTheIndexShortcutIsOnlyInTheMainForm) {
    makeField({1200, 800}, false);
    EXPECT_FALSE(field->findChild<QWidget*>(QStringLiteral("searchField.index")));
    field->openView();
    QTest::keyClick(view()->input(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(field->isViewOpen());
    makeField({1200, 800}, true);
    EXPECT_TRUE(field->findChild<QWidget*>(QStringLiteral("searchField.index")));
}

TEST_F(SearchFieldTest, TheIndexShortcutRunsTheCallersIndexAction) {
    makeField({1200, 800}, true);
    auto* shortcut = field->findChild<QWidget*>(QStringLiteral("searchField.index"));
    ASSERT_TRUE(shortcut);
    testing_support::userClick(shortcut);
    settle();
    EXPECT_EQ(indexOpened, 1);
}

// Takes three pictures, recent, cards and words, for each theme and width, twelve in all. Each
// wait also checks that the form in question reaches that content.
TEST_F(SearchFieldTest, ShotsInBothThemesAtTwoWidths) {
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance().mode = mode;
        // Lets the theme change be processed before the next field is built and pictured.
        settle();
        const QString theme = mode == ThemeMode::light ? "light" : "dark";
        for (const int width : {500, 1200}) {
            // Starts each round from the same two entries, whatever the previous round left.
            searchService->clearRecentSearches();
            searchService->saveRecentSearch(QStringLiteral("قول"), WordCategory::root);
            searchService->saveRecentSearch(QStringLiteral("ب"), WordCategory::harf);
            makeField({width, 800}, true);
            field->openView();
            ASSERT_TRUE(waitFor(Content::recent));
            EXPECT_TRUE(testing_support::saveShot(shot(), QStringLiteral("popup-recent-%1-%2.png").arg(width).arg(theme)));
            type(QStringLiteral("علم"));
            ASSERT_TRUE(waitFor(Content::cards));
            EXPECT_TRUE(testing_support::saveShot(shot(), QStringLiteral("popup-cards-%1-%2.png").arg(width).arg(theme)));
            makeField({width, 800}, false);
            field->openView();
            type(QStringLiteral("علم"));
            ASSERT_TRUE(waitFor(Content::words));
            EXPECT_TRUE(testing_support::saveShot(shot(), QStringLiteral("popup-words-%1-%2.png").arg(width).arg(theme)));
        }
    }
}

}  // namespace

namespace {

// 2:229, long enough for several lines at the card's width.
const char* const kLongVerse =
    "ٱلطَّلَٰقُ مَرَّتَانِ ۖ فَإِمْسَاكٌۢ بِمَعْرُوفٍ أَوْ تَسْرِيحٌۢ بِإِحْسَٰنٍ ۗ وَلَا يَحِلُّ لَكُمْ أَن تَأْخُذُوا۟ "
    "مِمَّآ ءَاتَيْتُمُوهُنَّ شَيْـًٔا إِلَّآ أَن يَخَافَآ أَلَّا يُقِيمَا حُدُودَ ٱللَّهِ ۖ فَإِنْ خِفْتُمْ أَلَّا يُقِيمَا "
    "حُدُودَ ٱللَّهِ فَلَا جُنَاحَ عَلَيْهِمَا فِيمَا ٱفْتَدَتْ بِهِۦ ۗ تِلْكَ حُدُودُ ٱللَّهِ فَلَا تَعْتَدُوهَا ۚ وَمَن "
    "يَتَعَدَّ حُدُودَ ٱللَّهِ فَأُو۟لَٰٓئِكَ هُمُ ٱلظَّٰلِمُونَ";

}  // namespace

// Both previews are built with a width of 460 and then asked for 460 and 300, so the second round
// checks that the cut follows the width asked for and not the one given at construction.
TEST(AyahPreviewTest, ALongVerseIsCutToItsLinesWhateverTheFirstWidthAsked) {
    QuranAyah ayah;
    ayah.id = 236;
    ayah.verseKey = QStringLiteral("2:229");
    ayah.surah = 2;
    ayah.ayah = 229;
    ayah.uthmani = QString::fromUtf8(kLongVerse);
    ayah.highlightedWords = {7};
    // Pieces between spaces, so pause marks that stand alone are counted too.
    const int words = int(ayah.uthmani.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
    for (const int width : {460, 300}) {
        SCOPED_TRACE(width);
        AyahPreview two(ayah, 16, 2, 460);
        AyahPreview one(ayah, 16, 1, 460);
        // A two-line cut is less than twice a one-line cut high, and shows fewer words than the verse.
        const int h2 = two.heightForWidth(width);
        const int h1 = one.heightForWidth(width);
        EXPECT_LT(two.shownWords(), words);
        EXPECT_LT(one.shownWords(), two.shownWords());
        EXPECT_GT(h1, 0);
        // Two pixels of slack over twice the single line; an uncut verse would be far higher.
        EXPECT_LE(h2, 2 * h1 + 2);
        two.resize(width, h2);
        const QImage shot = two.grab().toImage();
        testing_support::saveShot(shot, QStringLiteral("ayah-preview-%1.png").arg(width));
    }
}

namespace {

using namespace search_testing;
using Content = SearchSuggestionsView::Content;

// Checks that a long answer is shown in two steps: first just enough cards to fill the panel, then
// the rest in later frames without disturbing what is already visible.
TEST_F(SearchFieldTest, CardsBelowThePanelComeInTheFramesAfterTheAnswer) {
    // A low window: the panel holds a row or two of cards, the answer more.
    makeField({1200, 460}, true);
    field->openView();
    int shown = 0;
    QObject::connect(view(), &SearchSuggestionsView::contentShown, view(), [&shown] { ++shown; });
    QList<RootSearchCardWidget*> first;
    // Which text has enough cards depends on the database, so several are tried until one answer
    // is caught with cards still to come.
    for (const char* text : {"قو", "رح", "عل", "كت", "سم", "ار", "صل", "نف", "يق"}) {
        const int before = shown;
        view()->input()->setFocus();
        view()->input()->clear();
        // The fixture's type() is avoided because it settles afterwards, and those extra rounds
        // could already bring in the remaining cards.
        typeInto(view()->input(), QString::fromUtf8(text));
        // At the answer, before any later frame: only the cards it shows are there.
        ASSERT_TRUE(testing_support::FakeService::waitUntil([&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // Clearing the input may bring back the recent list or the hint, so those do not count
            // as the answer.
            return shown > before && view()->content() != Content::recent && view()->content() != Content::hint;
        })) << text;
        if (view()->content() != Content::cards) continue;
        first = view()->findChild<RootCardGrid*>()->cards();
        // Fewer widgets in the grid than cards in the view means the rest is still pending, which
        // is the state wanted.
        if (first.size() < view()->cards().size()) break;
        // Emptied so that running out of texts is told apart from success by the check after the
        // loop.
        first.clear();
    }
    ASSERT_FALSE(first.isEmpty()) << "no text whose cards outgrow the panel";
    auto* scroll = view()->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    auto* grid = view()->findChild<RootCardGrid*>();
    // The first ones fill the panel down to its bottom, in the answer's order.
    EXPECT_GE(grid->mapTo(scroll->viewport(), first.last()->geometry().bottomLeft()).y(), scroll->viewport()->height());
    for (int i = 0; i < first.size(); ++i) EXPECT_EQ(first[i]->card(), view()->cards()[i]) << i;
    // Taken before the remaining cards arrive, to be compared pixel by pixel afterwards.
    const QImage before = scroll->viewport()->grab().toImage();
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] {
        settle(1);
        return grid->cards().size() == view()->cards().size();
    }));
    settle();
    for (int i = 0; i < grid->cards().size(); ++i) {
        EXPECT_EQ(grid->cards()[i]->card(), view()->cards()[i]) << i;
        // Asks whether the card is hidden within the grid; a card merely scrolled out of sight
        // still counts as visible.
        EXPECT_TRUE(grid->cards()[i]->isVisibleTo(grid)) << i;
    }
    EXPECT_EQ(view()->entries().size(), view()->cards().size());
    // What the panel showed stays as it was.
    EXPECT_EQ(scroll->viewport()->grab().toImage(), before);
    // The last card is reached by the keyboard.
    view()->setHighlighted(int(view()->entries().size()) - 1);
    EXPECT_TRUE(grid->cards().last()->isHighlighted());
}

// Checks that reusing cached layouts changes nothing visible: height, word count and picture must
// equal those of a preview fitted with an empty cache.
TEST(AyahPreviewTest, AFitFromTheSharedLayoutsEqualsAFreshFit) {
    QuranAyah ayah;
    ayah.id = 236;
    ayah.verseKey = QStringLiteral("2:229");
    ayah.surah = 2;
    ayah.ayah = 229;
    ayah.uthmani = QString::fromUtf8(kLongVerse);
    ayah.highlightedWords = {7};
    for (const int width : {460, 300, 211}) {
        SCOPED_TRACE(width);
        // Emptied for each width, so that the first preview has to work out its own layout.
        clearAyahPreviewCache();
        AyahPreview fresh(ayah, 16, 2, 460);
        const int h = fresh.heightForWidth(width);
        fresh.resize(width, h);
        const QImage freshShot = fresh.grab().toImage();
        // Taken after the first preview was measured and painted; the size must still be the same
        // once an identical preview has gone through the same steps.
        const int held = ayahPreviewCacheSize();
        EXPECT_GE(held, 1);
        // A second card of the same verse, and one of another highlight.
        AyahPreview again(ayah, 16, 2, 460);
        EXPECT_EQ(again.heightForWidth(width), h);
        again.resize(width, h);
        EXPECT_EQ(again.shownWords(), fresh.shownWords());
        EXPECT_EQ(again.grab().toImage(), freshShot);
        EXPECT_EQ(ayahPreviewCacheSize(), held);
        QuranAyah other = ayah;
        // A different highlight needs a picture of its own: the cache has to grow, and the earlier
        // layout must not be shown in its place.
        other.highlightedWords = {9};
        AyahPreview another(other, 16, 2, 460);
        another.resize(width, another.heightForWidth(width));
        EXPECT_NE(another.grab().toImage(), freshShot);
        EXPECT_GT(ayahPreviewCacheSize(), held);
    }
}

}  // namespace
