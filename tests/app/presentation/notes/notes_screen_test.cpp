/*
 * Drives the notes screen against a fake notes server and checks the panes by width, the selected
 * note, unsaved text, root glances, screenshots and placeholders. The fixture seeds three verse
 * notes (ids 1 to 3) and two root notes (4 and 5), signs in and then registers the controller.
 * From there open() pushes the route and waits for the load, after which the tests read cards and
 * the detail pane out of the widget tree. The guest test pushes the route itself, since the load
 * that open() waits for needs all three verse notes.
 */
#include "app/presentation/notes/controllers/notes.controller.h"
#include "app/presentation/shared/root_glance.h"
#include "app/composition/notes.binding.h"
#include "app/presentation/notes/notes.screen.h"
#include "app/presentation/notes/notes.layout.h"
#include "app/presentation/notes/widgets/note_cards.widget.h"
#include "app/presentation/notes/widgets/note_detail_pane.h"
#include "app/data/services/mushaf_page.service.h"
#include "platform/registry/registry.h"
#include "tests/app/presentation/notes/account_fixture.h"
#include "tests/support/shots.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace app;
using account_testing::AccountWorld;
using testing_support::runTask;
using testing_support::saveShot;

// 840 is the first wide width. At 1100 the list gets 396, which is 36 percent; the same share
// would be 302 at 840 and 576 at 1600, so the expected 340 and 420 fit a lower and an upper limit.
TEST(NotesLayoutTest, WidthDecidesThePanesAndTheSelectionFallsBackByPosition) {
    EXPECT_FALSE(NotesLayout::of(839).isWide());
    EXPECT_EQ(NotesLayout::of(840).listWidth, 340);
    EXPECT_EQ(NotesLayout::of(1100).listWidth, 396);
    EXPECT_EQ(NotesLayout::of(1600).listWidth, 420);
    QList<NoteModel> notes;
    for (int i = 1; i <= 3; ++i) {
        NoteModel n;
        n.id = i * 10;
        notes << n;
    }
    // An id found in the list wins over the position. With id 99 gone, position 1 picks the second
    // note (20); position 7 is past the end of three notes and falls back to the last (30). An
    // empty list selects nothing, even when an id is given.
    EXPECT_FALSE(resolveSelectedNote({}, 10, 0));
    EXPECT_EQ(resolveSelectedNote(notes, 20, 0)->id, 20);
    EXPECT_EQ(resolveSelectedNote(notes, 99, 1)->id, 20) << "a deleted note's place is taken by the next";
    EXPECT_EQ(resolveSelectedNote(notes, std::nullopt, 7)->id, 30);
    // Without the page service's chapters the number stands in (another test of the process may
    // have left the service registered).
    platform::Registry::instance().remove<MushafPageService>({}, true);
    EXPECT_EQ(noteSurahName(std::nullopt), QStringLiteral("سورة ٠"));
    EXPECT_EQ(noteSurahName(12), QStringLiteral("سورة ١٢"));
}

// GoogleTest builds this object anew for each test, so the notes a test edits don't reach the next
// one. Fonts and the theme are installed once for the suite.
class NotesScreenTest : public ::testing::Test {
protected:
    AccountWorld world;
    static void SetUpTestSuite() {
        AppTheme::loadFonts();
        AppTheme::instance().install();
    }
    void SetUp() override {
        // The arguments are id, chapter, verse and text. Note 2 has an empty text on purpose, so
        // the list is also laid out with a note that has nothing to show.
        world.notesServer.addVerse(1, 2, 255, QStringLiteral("آية الكرسي أعظم آية في كتاب الله، من قرأها دبر كل صلاة."));
        world.notesServer.addVerse(2, 1, 1, QString());
        world.notesServer.addVerse(3, 114, 1, QStringLiteral("المعوذتان"));
        world.notesServer.addRoot(4, QStringLiteral("قول"), QStringLiteral("القول أعم من الكلام، ويأتي في القرآن بمعانٍ كثيرة."));
        world.notesServer.addRoot(5, QStringLiteral("رحم"), QStringLiteral("الرحمة رقة تقتضي الإحسان."));
        world.signIn();
        registerNotesController(platform::Registry::instance());
    }
    // The theme belongs to the process, not to the fixture, so a mode set by the screenshot test
    // would otherwise carry over into later tests.
    void TearDown() override { AppTheme::instance().mode = ThemeMode::system; }
    // The tab argument is left out of the route when empty, so the screen's own default is tested,
    // not an empty value. The pointer returned is only looked up in the tree under world.root, not
    // handed over to the caller.
    NotesScreen* open(QSize size, const QString& tab = {}) {
        auto& nav = world.nav(size);
        QVariantMap args;
        if (!tab.isEmpty()) args.insert("initial_tab", tab);
        navtest::resultOf(nav.push("/notes", args));
        navtest::settle();
        auto* screen = world.root->findChild<NotesScreen*>();
        auto* c = platform::find<NotesController>();
        // The count of three ties this wait to the verse notes seeded in SetUp: change one and the
        // other must follow. EXPECT is used because GoogleTest's ASSERT macros can't be used in a
        // function that returns a value.
        EXPECT_TRUE(AccountWorld::until([&] { return !c->isLoading.peek() && c->quranNotes.peek().size() == 3; }));
        navtest::settle();
        return screen;
    }
    // Finds the list by object name and gives an empty result when the screen has no such list.
    // Callers use an index in this result as the note's position when they call select().
    QList<NoteCard*> cards(NotesScreen* s, const char* list) {
        auto* l = s->findChild<QWidget*>(list);
        return l ? l->findChildren<NoteCard*>() : QList<NoteCard*>{};
    }
};

TEST_F(NotesScreenTest, TheInitialTabArgumentPicksTheTab) {
    EXPECT_EQ(open({480, 800})->currentTab(), 0);
    EXPECT_EQ(open({480, 800}, "quran")->currentTab(), 0);
    EXPECT_EQ(open({480, 800}, "roots")->currentTab(), 1);
}

TEST_F(NotesScreenTest, WideLayoutEditsInPlaceAndKeepsUnsavedTextPerNote) {
    NotesScreen* s = open({1200, 800});
    ASSERT_TRUE(s->isWide());
    NoteDetailPane* pane = s->detailPane();
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->note().id, 1) << "the first note is selected at the start";
    pane->editor()->setPlainText(QStringLiteral("تعديل لم يحفظ"));
    EXPECT_TRUE(pane->isDirty());
    auto quran = cards(s, "quranNotesList");
    ASSERT_EQ(quran.size(), 3);
    // The position goes along with the note, so that a later fallback by position has a place to
    // start from.
    s->select(EntryType::QURAN, quran[2]->note(), 2);
    EXPECT_EQ(s->detailPane()->note().id, 3);
    // Selecting the note that is already selected must not disturb the text kept for note 1, which
    // is checked below.
    s->select(EntryType::QURAN, s->selectedNote().value(), 2);
    // The cards are looked up again, so the test doesn't rely on the earlier pointers outliving a
    // change of selection.
    auto again = cards(s, "quranNotesList");
    s->select(EntryType::QURAN, again[0]->note(), 0);
    EXPECT_EQ(s->detailPane()->editor()->toPlainText(), QStringLiteral("تعديل لم يحفظ"));
    // Each tab keeps its own selection.
    s->setCurrentTab(1);
    // Nothing was picked on this tab yet, so its first note (4) is selected.
    EXPECT_EQ(s->detailPane()->note().id, 4);
    s->setCurrentTab(0);
    EXPECT_EQ(s->detailPane()->note().id, 1);

    // A refused save keeps the text and the changed state; "تراجع" returns to the stored text.
    world.notesServer.refuse.insert("PATCH", 500);
    s->detailPane()->save();
    ASSERT_TRUE(AccountWorld::until([&] { return !s->detailPane()->isSaving(); }));
    EXPECT_TRUE(s->detailPane()->isDirty());
    EXPECT_EQ(s->unsavedTexts().value(1), QStringLiteral("تعديل لم يحفظ"));
    world.notesServer.refuse.clear();
    // The key goes to the editor itself, so the shortcut has to work while the user is typing. The
    // wait also asks for a pane that is no longer dirty, which tells a stored save from one that
    // was refused.
    QTest::keyClick(s->detailPane()->editor(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(AccountWorld::until([&] { return !s->detailPane()->isSaving() && !s->detailPane()->isDirty(); }));
    EXPECT_FALSE(s->unsavedTexts().contains(1));
    EXPECT_EQ(platform::find<NotesController>()->quranNotes.peek().first().text(), QStringLiteral("تعديل لم يحفظ"));
    // Reverting goes back to the text saved a moment ago, not to the one the screen first loaded.
    s->detailPane()->editor()->setPlainText(QStringLiteral("x"));
    QTest::mouseClick(s->detailPane()->revertButton(), Qt::LeftButton);
    EXPECT_EQ(s->detailPane()->editor()->toPlainText(), QStringLiteral("تعديل لم يحفظ"));
}

// A root note's pane shows the root at a glance under its heading; a Quran note's shows none.
TEST_F(NotesScreenTest, ARootNotesPaneShowsTheRootsGlance) {
    NotesScreen* s = open({1200, 800});
    ASSERT_TRUE(s->detailPane());
    EXPECT_FALSE(s->detailPane()->findChild<RootGlance*>());
    s->setCurrentTab(1);
    ASSERT_TRUE(s->detailPane());
    auto* glance = s->detailPane()->findChild<RootGlance*>("noteRootGlance");
    ASSERT_TRUE(glance);
    // isVisibleTo asks whether the glance would show if the pane did, so the result doesn't depend
    // on the window being on screen.
    EXPECT_TRUE(glance->isVisibleTo(s->detailPane()));
}

TEST_F(NotesScreenTest, ShrinkingHidesThePaneAndTheSelectionSurvivesWidening) {
    NotesScreen* s = open({1200, 800});
    auto quran = cards(s, "quranNotesList");
    // The second note is chosen because it isn't the default: finding it again after widening
    // proves that the selection is kept outside the pane, which is gone at 700.
    s->select(EntryType::QURAN, quran[1]->note(), 1);
    world.root->resize(700, 800);
    navtest::settle();
    EXPECT_FALSE(s->isWide());
    EXPECT_FALSE(s->detailPane());
    world.root->resize(1200, 800);
    navtest::settle();
    ASSERT_TRUE(s->detailPane());
    EXPECT_EQ(s->detailPane()->note().id, 2);
}

TEST_F(NotesScreenTest, ScreenshotsNarrowAndWideInBothThemes) {
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance().mode = mode;
        const QString theme = mode == ThemeMode::dark ? "dark" : "light";
        // Two themes, two sizes and two tabs give eight images, such as notes-390-dark-roots.png.
        for (const QSize size : {QSize(390, 820), QSize(1280, 820)}) {
            NotesScreen* s = open(size);
            ASSERT_TRUE(s);
            EXPECT_EQ(cards(s, "quranNotesList").size(), 3);
            EXPECT_TRUE(saveShot(world.root->grab(), QStringLiteral("notes-%1-%2-quran.png").arg(size.width()).arg(theme)));
            s->setCurrentTab(1);
            navtest::settle();
            EXPECT_EQ(cards(s, "rootNotesList").size(), 2);
            EXPECT_TRUE(saveShot(world.root->grab(), QStringLiteral("notes-%1-%2-roots.png").arg(size.width()).arg(theme)));
        }
    }
}

TEST_F(NotesScreenTest, AGuestSeesTheEmptyPlaceholders) {
    // SetUp has already signed in, so the guest's case is made by refusing the list call with 403.
    world.session.service.on("GET", "/v2/note", [](const testing_support::FakeRequest&) {
        return testing_support::FakeResponse::json(QJsonObject{{"message", "unauthorized"}}, 403);
    });
    auto& nav = world.nav({480, 800});
    navtest::resultOf(nav.push("/notes"));
    auto* c = platform::find<NotesController>();
    ASSERT_TRUE(AccountWorld::until([&] {
        navtest::settle();
        // isLoading is also false before the load begins, so the wait needs a counted request as
        // well.
        return world.session.service.count("GET", "/v2/note") >= 1 && !c->isLoading.peek();
    }));
    navtest::settle();
    QStringList shown;
    for (QLabel* l : world.root->findChildren<QLabel*>("notesEmpty")) shown << l->text();
    // Both tabs' placeholders are found, also the one not in front. Sorting frees the comparison
    // from their order in the tree.
    shown.sort();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("لا توجد ملاحظات على الجذور"), QStringLiteral("لا توجد ملاحظات قرآنية")}));
}
