/*
 * Checks notes from their JSON form up to the service calls that load, create, update and delete
 * them. The model tests need no server; the service tests sign in to a fake account first, then
 * run each call to its end and look at both the result and the requests the server received. A
 * Quran note gets its verse from a separate lookup after the server has answered, and several
 * tests turn on that second step: a failed lookup fails a load but leaves a created note standing.
 * The last test destroys the service between the request and the answer.
 */
#include "app/data/models/note.model.h"
#include "app/data/services/note.service.h"
#include "app/infrastructure/errors/exceptions.h"
#include "tests/app/presentation/notes/account_fixture.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include "tests/support/json_text.h"
#include "tests/support/reused_place.h"

using testing_support::jsonObject;

using namespace app;
using account_testing::AccountWorld;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::runTask;

namespace {


}  // namespace

// Each row is either refused with a ParsingException or compared field by field. In a row that
// throws, the type and the optionals are fillers that are never compared.
TEST(NoteModelTest, ReadsBothKindsAndRefusesWrongShapes) {
    struct Case {
        const char* json;
        bool throws;
        EntryType type;
        std::optional<QString> root;
        std::optional<int> surah, aya;
        std::optional<QString> text;
    };
    // Fields of the other kind are dropped: the ROOT row loses its surah 2 and the QURAN row its
    // root "x". An id may be 4.0 or null but not the string "5". An unknown type is accepted,
    // while a missing type, missing content or a surah given as text is refused.
    const Case cases[] = {
        {R"({"id": 3, "type": "ROOT", "content": {"root": "قول", "content": "نص", "surah": 2}})", false, EntryType::ROOT, "قول",
         std::nullopt, std::nullopt, "نص"},
        {R"({"id": 4.0, "type": "QURAN", "content": {"surah": 2, "aya": 255, "content": "آية الكرسي", "root": "x"}})", false,
         EntryType::QURAN, std::nullopt, 2, 255, "آية الكرسي"},
        // Any other type text is a root note, read with "content" and "root" only.
        {R"({"id": null, "type": "quran", "content": {"root": "علم", "surah": 2}})", false, EntryType::ROOT, "علم",
         std::nullopt, std::nullopt, std::nullopt},
        {R"({"id": 5, "type": "ROOT"})", true, EntryType::ROOT, {}, {}, {}, {}},
        {R"({"id": "5", "type": "ROOT", "content": {}})", true, EntryType::ROOT, {}, {}, {}, {}},
        {R"({"id": 5, "content": {}})", true, EntryType::ROOT, {}, {}, {}, {}},
        {R"({"id": 5, "type": "QURAN", "content": {"surah": "2"}})", true, EntryType::ROOT, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        if (c.throws) {
            EXPECT_THROW(NoteModel::fromJson(jsonObject(c.json)), ParsingException);
            continue;
        }
        const NoteModel n = NoteModel::fromJson(jsonObject(c.json));
        EXPECT_EQ(n.type, c.type);
        EXPECT_EQ(n.content.root, c.root);
        EXPECT_EQ(n.content.surah, c.surah);
        EXPECT_EQ(n.content.aya, c.aya);
        EXPECT_EQ(n.content.content, c.text);
    }
}

TEST(NoteModelTest, CreateAndUpdateBodiesCarryOnlyTheirKindsFields) {
    NoteModel root;
    root.id = 9;
    root.type = EntryType::ROOT;
    root.content.root = QStringLiteral("قول");
    // An optional holding a null QString still counts as set, so it is written as "" and not as
    // null. The verse below leaves its content unset and gets null.
    root.content.content = QString();
    // The id 9 set above must appear in neither body, and the update body leaves out the type as
    // well.
    EXPECT_EQ(root.toJson(), jsonObject(R"({"type": "ROOT", "content": {"root": "قول", "content": ""}})"));
    EXPECT_EQ(root.updateJson(), jsonObject(R"({"content": {"root": "قول", "content": ""}})"));

    NoteModel verse;
    verse.type = EntryType::QURAN;
    verse.content.surah = 1;
    EXPECT_EQ(verse.toJson(), jsonObject(R"({"type": "QURAN", "content": {"surah": 1, "aya": null, "content": null}})"));
}

class NoteServiceTest : public ::testing::Test {
protected:
    AccountWorld world;
    // Looked up afresh at each call and dereferenced directly, so a NoteService has to be
    // registered by then.
    NoteService& service() { return *platform::find<NoteService>(); }
    void SetUp() override { world.signIn(); }
};

TEST_F(NoteServiceTest, LoadAttachesTheVersesOfQuranNotesOnlyWhereBothNumbersAreKnown) {
    world.notesServer.addRoot(1, QStringLiteral("قول"), QStringLiteral("أول"));
    world.notesServer.addVerse(2, 1, 2, QStringLiteral("الحمد"));
    world.notesServer.addVerse(3, 1, 2, QStringLiteral("مرة ثانية"));
    // Added as raw JSON because this note has a surah but no aya; with one number missing there is
    // no verse to look up, and the load must still succeed.
    world.notesServer.notes.append(jsonObject(R"({"id": 4, "type": "QURAN", "content": {"surah": 2, "content": "بلا آية"}})"));
    const auto result = runTask(service().loadNotes());
    ASSERT_TRUE(result) << result.error().toString().toStdString();
    ASSERT_EQ(result->size(), 4);
    EXPECT_EQ(result->at(0).type, EntryType::ROOT);
    ASSERT_TRUE(result->at(1).content.ayah);
    EXPECT_EQ(result->at(1).content.ayah->verseKey, QStringLiteral("1:2"));
    ASSERT_TRUE(result->at(2).content.ayah) << "two notes on one verse both get it";
    EXPECT_FALSE(result->at(3).content.ayah);
    // The load has to carry the access token of the account signed in by SetUp.
    EXPECT_EQ(world.session.service.requests("GET", "/v2/note").last().header("Authorization"), "Bearer a1");
}

TEST_F(NoteServiceTest, WrongAnswersFailTheWholeLoad) {
    // In turn: no JSON at all, an object where a list is expected, a note without content, and a
    // list item that is not an object. All are sent with status 200, so the failure comes from
    // reading the body and not from the HTTP status.
    const char* bodies[] = {"", "{}", R"([{"id": 1, "type": "ROOT"}])", R"([3])"};
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        // The pointer is captured by value and refers to a string literal, so it stays valid
        // whenever the handler runs.
        world.session.service.on("GET", "/v2/note",
                                 [body](const FakeRequest&) { return FakeResponse::text(body, 200, "application/json"); });
        const auto result = runTask(service().loadNotes());
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.error().isParsing()) << result.error().toString().toStdString();
    }
}

TEST_F(NoteServiceTest, CreateUpdateAndDeleteTalkToTheirPaths) {
    NoteModel note;
    note.id = 0;
    note.type = EntryType::QURAN;
    note.content.surah = 2;
    note.content.aya = 255;
    note.content.content = QStringLiteral("الكرسي");
    const auto created = runTask(service().createNote(note));
    ASSERT_TRUE(created);
    // The id comes from the server's answer; the note was sent with id 0, and the POST body is
    // checked below to hold no id.
    EXPECT_EQ(created->id, 100);
    ASSERT_TRUE(created->content.ayah);
    EXPECT_EQ(created->content.ayah->verseKey, QStringLiteral("2:255"));
    const FakeRequest post = world.session.service.requests("POST", "/v2/note").last();
    EXPECT_FALSE(post.jsonObject().contains("id"));

    // Copying the created note keeps id 100, which the PATCH path needs, and also its attached
    // verse, which must not show up in the PATCH body.
    NoteModel changed = *created;
    changed.content.content = QStringLiteral("جديد");
    const auto updated = runTask(service().updateNote(changed));
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->text(), QStringLiteral("جديد"));
    EXPECT_EQ(world.session.service.requests("PATCH", "/v2/note/100").last().jsonObject(),
              jsonObject(R"({"content": {"surah": 2, "aya": 255, "content": "جديد"}})"));

    EXPECT_TRUE(runTask(service().deleteNote(100)));
    EXPECT_EQ(world.session.service.count("DELETE", "/v2/note/100"), 1);
    EXPECT_TRUE(world.notesServer.notes.isEmpty());

    // From here the fake server answers DELETE with 500, and that status must reach the caller
    // through the error.
    world.notesServer.refuse.insert("DELETE", 500);
    const auto refused = runTask(service().deleteNote(7));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().statusCode(), 500);
}

TEST_F(NoteServiceTest, ACreatedNoteWhoseVerseCannotBeReadIsStillCreated) {
    // A Quran text that cannot be opened: every verse lookup fails.
    auto broken = std::make_unique<DatabaseProviderImpl>(world.session.dir.filePath("broken"),
                                                         world.session.dir.filePath("no-such-asset.db"));
    runTask(broken->init());
    // These objects are chained by plain pointers, each to the one before, so they must be
    // declared in this order: the service is then destroyed first and the database provider last.
    QuranRepository repository(broken.get(), world.session.storage.get());
    QuranService quran(&repository);
    NoteService withoutVerses(std::make_shared<NoteRepository>(world.session.http.get()), &quran);
    NoteModel note;
    note.type = EntryType::QURAN;
    // Both numbers are set, so a lookup is really attempted and its failure is what the test sees.
    note.content.surah = 1;
    note.content.aya = 1;
    const auto created = runTask(withoutVerses.createNote(note));
    ASSERT_TRUE(created) << "the service stored it; a failure now would invite a second copy";
    EXPECT_EQ(created->id, 100);
    EXPECT_FALSE(created->content.ayah);
    EXPECT_EQ(world.notesServer.notes.size(), 1);
    // Loading needs the verses: there the lookup's failure is the load's.
    EXPECT_FALSE(runTask(withoutVerses.loadNotes()));
}

// A call whose service is destroyed while the service's answer is on its way reads no verse
// through it: a load fails, a note the service already created comes back without its verse.
TEST_F(NoteServiceTest, ACallWhoseServiceIsDestroyedReadsNoVerseThroughIt) {
    // Gives the load a note with both numbers known, so that there is a verse to read once the
    // answer arrives.
    world.notesServer.addVerse(2, 1, 2, QStringLiteral("الحمد"));
    struct Case {
        const char* what;
        std::function<QCoro::Task<std::optional<NoteModel>>(NoteService&)> call;  // the note it gave, if any
        bool gives;
    };
    const Case cases[] = {
        {"load",
         [](NoteService& s) -> QCoro::Task<std::optional<NoteModel>> {
             // The service is touched just to start the call. After the co_await the lambda uses
             // nothing but the answer, so it does not itself reach through a reference to the
             // destroyed service.
             auto loading = s.loadNotes();
             auto notes = co_await std::move(loading);
             // A failed load and an empty list both come back as no note; the note added above
             // keeps the list from being empty on the server's side.
             if (!notes || notes->isEmpty()) co_return std::nullopt;
             co_return notes->first();
         },
         false},
        {"create",
         [](NoteService& s) -> QCoro::Task<std::optional<NoteModel>> {
             NoteModel note;
             note.type = EntryType::QURAN;
             note.content.surah = 2;
             note.content.aya = 255;
             auto creating = s.createNote(note);
             auto created = co_await std::move(creating);
             if (!created) co_return std::nullopt;
             co_return *created;
         },
         true},
    };
    // Shared by both cases and held here, so the repository outlives each service that is
    // replaced.
    auto repository = std::make_shared<NoteRepository>(world.session.http.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::ReusedPlace<NoteService> place(repository, world.quran);
        auto calling = c.call(*place);
        // The call must still be waiting for its answer; had it finished already, replacing the
        // service would prove nothing.
        ASSERT_FALSE(calling.isReady());
        // Done before the event loop runs again, so the answer arrives after the first service is
        // gone.
        place.replace(repository, world.quran);
        const std::optional<NoteModel> note = runTask(std::move(calling));
        ASSERT_EQ(note.has_value(), c.gives);
        // An earlier test gets verse 2:255 for these same numbers, so an empty verse here means
        // that the lookup was skipped.
        if (note) { EXPECT_FALSE(note->content.ayah); }
    }
}
