/*
 * Drives a real NotesController against the in-memory notes server and checks its lists, the
 * sheets it opens and the requests it sends. Each test seeds the server, signs in, calls start()
 * and waits for the first load before acting. Tests that expect snack bars also call world.nav(),
 * because the messages are read from that navigator. Sheets are caught by a hook and kept by the
 * fixture, which deletes them before closing the controller.
 */
#include "app/presentation/notes/controllers/notes.controller.h"
#include "app/presentation/notes/widgets/note_sheet.widget.h"
#include "tests/app/presentation/notes/account_fixture.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace app;
using account_testing::AccountWorld;
using testing_support::runTask;

namespace {

class NotesControllerTest : public ::testing::Test {
protected:
    AccountWorld world;
    std::shared_ptr<NotesController> controller;
    // QPointer turns null when a sheet is deleted elsewhere, so TearDown() never deletes one
    // twice.
    QList<QPointer<NoteSheet>> sheets;

    void TearDown() override {
        for (auto& s : sheets) delete s.data();
        if (controller) controller->closeNow();
        controller.reset();
    }
    // Each test signs in before calling this, since the AuthService is looked up here. The sheet
    // hook is set before onInit(), so nothing the controller starts can miss it.
    NotesController& start() {
        controller = std::make_shared<NotesController>(platform::Registry::instance().findShared<NoteService>(), platform::tryFind<AuthService>());
        // The sheets stay in the test's hands instead of the navigator's.
        controller->presentSheet = [this](QWidget* w) {
            auto* sheet = static_cast<NoteSheet*>(w);
            sheet->show();
            sheets.append(sheet);
        };
        controller->onInit();
        return *controller;
    }
    bool until(const std::function<bool()>& p) { return AccountWorld::until(p); }
    // Null when no sheet was opened or when the newest one is already gone.
    NoteSheet* lastSheet() { return sheets.isEmpty() ? nullptr : sheets.last().data(); }
};

}  // namespace

TEST_F(NotesControllerTest, SigningInLoadsAndSplitsTheNotesSigningOutForgetsThem) {
    world.notesServer.addRoot(1, QStringLiteral("قول"), QStringLiteral("نص"));
    world.notesServer.addVerse(2, 2, 255, QStringLiteral("الكرسي"));
    world.notesServer.addRoot(3, QStringLiteral(" علم "), QString());
    world.signIn();
    auto& c = start();
    // Waits for the flag as well as the count, so the checks below see a finished load.
    ASSERT_TRUE(until([&] { return c.rootNotes.peek().size() == 2 && !c.isLoading.peek(); }));
    ASSERT_EQ(c.quranNotes.peek().size(), 1);
    // The server sends only the surah and aya numbers, so a filled ayah must have been looked up
    // on the client side.
    EXPECT_TRUE(c.quranNotes.peek().first().content.ayah);
    // The searched root is trimmed before comparing: "  قول " finds note 1.
    EXPECT_EQ(c.getNoteByRoot(QStringLiteral("  قول ")).value().id, 1);
    EXPECT_FALSE(c.getNoteByRoot(QStringLiteral("علم"))) << "a stored root with spaces round it is never found";
    EXPECT_FALSE(c.getNoteByRoot(QString()));
    EXPECT_EQ(c.getNoteByAyah(2, 255).value().id, 2);
    EXPECT_FALSE(c.getNoteByAyah(2, std::nullopt));
    runTask(platform::tryFind<AuthService>()->logout());
    EXPECT_TRUE(c.rootNotes.peek().isEmpty());
    EXPECT_TRUE(c.quranNotes.peek().isEmpty()) << "the next person at the machine sees none of them";
}

TEST_F(NotesControllerTest, AFailedLoadEmptiesTheListsSilently) {
    world.notesServer.addRoot(1, QStringLiteral("قول"), QStringLiteral("نص"));
    world.signIn();
    auto& c = start();
    // The first load has to succeed, or the empty list checked below would prove nothing.
    ASSERT_TRUE(until([&] { return c.rootNotes.peek().size() == 1; }));
    world.notesServer.refuse.insert("GET", 500);
    runTask(c.fetchNotes());
    EXPECT_TRUE(c.rootNotes.peek().isEmpty());
    EXPECT_FALSE(c.isLoading.peek());
}

TEST_F(NotesControllerTest, TapsOpenTheRightSheetAndATapWithNothingToNoteDoesNothing) {
    world.notesServer.addRoot(1, QStringLiteral("قول"), QStringLiteral("نص"));
    world.notesServer.addVerse(2, 1, 1, QStringLiteral("بسم"));
    world.signIn();
    auto& c = start();
    ASSERT_TRUE(until([&] { return c.quranNotes.peek().size() == 1; }));
    struct Case {
        NoteTap tap;
        bool opens;
        bool edit;
        EntryType type;
    };
    // A root that is given wins over the QURAN type, as the second row shows. Edit is expected
    // only where a seeded note matches: verse 1:1 has one, verse 1:2 does not. The last three rows
    // lack a usable target: nothing at all, a surah without an aya, and a blank root.
    const Case cases[] = {
        {{.root = QStringLiteral("قول")}, true, true, EntryType::ROOT},
        {{.type = EntryType::QURAN, .root = QStringLiteral("جديد")}, true, false, EntryType::ROOT},
        {{.surah = 1, .aya = 1}, true, true, EntryType::QURAN},
        {{.type = EntryType::QURAN, .surah = 1, .aya = 2}, true, false, EntryType::QURAN},
        {{}, false, false, EntryType::QURAN},
        {{.type = EntryType::QURAN, .surah = 1}, false, false, EntryType::QURAN},
        {{.type = EntryType::ROOT, .root = QStringLiteral("  ")}, false, false, EntryType::ROOT},
    };
    for (const Case& k : cases) {
        // Sheets from earlier rows stay in the list, so each row is judged by how much the count
        // grows.
        const int before = int(sheets.size());
        c.handleNoteTap(k.tap);
        ASSERT_EQ(int(sheets.size()) - before, k.opens ? 1 : 0);
        // Without a new sheet, lastSheet() would return the one from an earlier row.
        if (!k.opens) continue;
        EXPECT_EQ(lastSheet()->isEdit(), k.edit);
    }
    // The edit sheet starts from the note's text.
    c.handleNoteTap({.root = QStringLiteral("قول")});
    EXPECT_EQ(lastSheet()->editor()->toPlainText(), QStringLiteral("نص"));
}

TEST_F(NotesControllerTest, TheAddSheetStaysBusyUntilTheAnswerAndKeepsTheTextWhenRefused) {
    world.signIn();
    auto& c = start();
    ASSERT_TRUE(until([&] { return !c.isLoading.peek(); }));
    c.handleNoteTap({.type = EntryType::QURAN, .surah = 2, .aya = 255});
    // Held weakly, because the controller or the sheet itself may delete it during the waits
    // below.
    QPointer<NoteSheet> sheet = lastSheet();
    ASSERT_TRUE(sheet);
    sheet->editor()->setPlainText(QStringLiteral("  آية الكرسي  "));
    world.notesServer.refuse.insert("POST", 503);
    // The navigator must exist before saving, so that the refusal has somewhere to show its
    // message and snacks() has a root to read.
    world.nav();
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    // Checked before the event loop is run for the answer, while the request is still under way.
    EXPECT_TRUE(sheet->isSaving());
    EXPECT_FALSE(sheet->saveButton()->isEnabled()) << "a second press cannot send it twice";
    ASSERT_TRUE(until([&] { return sheet && !sheet->isSaving(); }));
    ASSERT_TRUE(sheet) << "a refusal keeps the sheet";
    EXPECT_EQ(sheet->editor()->toPlainText(), QStringLiteral("  آية الكرسي  "));
    EXPECT_TRUE(c.quranNotes.peek().isEmpty());
    // Reading also closes the refusal's message, so the later check sees only the success text.
    EXPECT_FALSE(world.snacks().isEmpty());

    world.notesServer.refuse.clear();
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(until([&] { return c.quranNotes.peek().size() == 1; }));
    const NoteModel created = c.quranNotes.peek().first();
    EXPECT_EQ(created.text(), QStringLiteral("آية الكرسي")) << "sent trimmed";
    ASSERT_TRUE(created.content.ayah);
    // One refused and one accepted request: each press sent exactly one.
    EXPECT_EQ(world.session.service.count("POST", "/v2/note"), 2);
    EXPECT_EQ(world.snacks(), QStringList{QStringLiteral("تمت الإضافة بنجاح")});
    EXPECT_EQ(c.noteText.peek(), QString());
}

TEST_F(NotesControllerTest, EditingReplacesTheNoteAndDeletingRemovesIt) {
    world.notesServer.addRoot(5, QStringLiteral("قول"), QStringLiteral("قديم"));
    world.notesServer.addRoot(6, QStringLiteral("علم"), QStringLiteral("ثان"));
    world.signIn();
    world.nav();
    auto& c = start();
    ASSERT_TRUE(until([&] { return c.rootNotes.peek().size() == 2; }));
    EXPECT_TRUE(runTask(c.updateNoteContent(c.rootNotes.peek().first(), QStringLiteral(" جديد "))));
    EXPECT_EQ(c.rootNotes.peek().first().text(), QStringLiteral("جديد"));
    // The server replaces the content whole, so the PATCH must repeat the root along with the new
    // text.
    EXPECT_EQ(world.session.service.requests("PATCH", "/v2/note/5").last().jsonObject().value("content").toObject().value("root"),
              QStringLiteral("قول"));
    EXPECT_EQ(world.snacks(), QStringList{QStringLiteral("تم التعديل بنجاح")});

    world.notesServer.refuse.insert("DELETE", 500);
    EXPECT_FALSE(runTask(c.deleteNote(c.rootNotes.peek().first())));
    EXPECT_EQ(c.rootNotes.peek().size(), 2) << "a refused delete keeps the lists";
    // Clears the refusal's message away before the next attempt.
    world.snacks();
    world.notesServer.refuse.clear();
    EXPECT_TRUE(runTask(c.deleteNote(c.rootNotes.peek().first())));
    EXPECT_EQ(c.rootNotes.peek().size(), 1);
    // Both attempts, the refused and the accepted one, were aimed at note 5.
    EXPECT_EQ(world.session.service.count("DELETE", "/v2/note/5"), 2);
}

TEST_F(NotesControllerTest, ANoteWithoutAnIdIsOnlyDroppedHere) {
    world.signIn();
    world.nav();
    auto& c = start();
    ASSERT_TRUE(until([&] { return !c.isLoading.peek(); }));
    NoteModel local;
    local.type = EntryType::ROOT;
    local.content.root = QStringLiteral("قول");
    // Put straight into the list, so the server has never heard of this note and its id is left
    // unset.
    c.rootNotes.add(local);
    EXPECT_TRUE(runTask(c.deleteNote(local)));
    EXPECT_TRUE(c.rootNotes.peek().isEmpty());
    // The wildcard counts deletes for whatever id, so zero means no request went out at all.
    EXPECT_EQ(world.session.service.count("DELETE", "/v2/note/*"), 0) << "never deleted as id 0 or -1";
}
