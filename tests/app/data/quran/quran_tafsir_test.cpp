/*
 * Checks where a tafsir lookup takes its content from: the online service, the books downloaded to
 * the device, or the catalogue of known books. The lookup goes by the current connectivity; online
 * it asks a fake HTTP service, and when offline or after a failed reply it reads the offline
 * database and adds catalogue books without text. Connectivity and the offline database are found
 * through the process-wide registry, so a test has to register what it needs before the lookup,
 * and TearDown removes it. The last test destroys the service while a lookup is waiting.
 */
#include "app/data/offline/offline_database.h"
#include "app/data/services/quran.service.h"
#include "app/infrastructure/helpers/build_settings_object.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/services/connectivity.service.h"
#include "platform/registry/registry.h"
#include "tests/app/data/offline/offline_test_env.h"
#include "tests/support/async.h"
#include "tests/support/fake_service.h"
#include "tests/support/held_worker.h"
#include "tests/support/memory_storage.h"
#include "tests/support/reused_place.h"

#include <gtest/gtest.h>

using testing_support::FakeResponse;
using testing_support::runTask;

namespace {

// Reports a fixed list of connection kinds in place of the device's real state. An empty list
// stands for being offline.
class FixedConnectivity : public app::ConnectivitySource {
public:
    explicit FixedConnectivity(QStringList kinds) : kinds_(std::move(kinds)) {}
    // A copy: co_return of a member would hand the member itself over.
    QCoro::Task<QStringList> currentKinds() override { co_return QStringList(kinds_); }

private:
    QStringList kinds_;
};

// The two notices are compared whole: this one when the device holds no downloaded book, the next
// when it holds at least one.
const QString kOfflineNoBooks = QStringLiteral("أنت غير متصل بالإنترنت ولا توجد كتب تفسير محمّلة على هذا الجهاز.");
const QString kOfflineBooks =
    QStringLiteral("أنت غير متصل بالإنترنت — تظهر الكتب المحمّلة فقط. اتصل بالإنترنت لعرض بقية الكتب.");

// The repository gets no Quran database, only storage and HTTP, because the lookups here read from
// the fake service and the offline database.
class QuranTafsirTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fake service is a member and so already exists when SetUp runs; its port directs the
        // HTTP helper to it. The order then goes upwards, each object taking a pointer to the one
        // before.
        http = std::make_shared<app::HttpHelperImpl>(app::BuildSettingsObject::local(service.port()), &storage);
        repo = std::make_unique<app::QuranRepository>(nullptr, &storage, http.get());
        quran = std::make_unique<app::QuranService>(repo.get());
        // The catalogue is reached through two callbacks. lastKnown offers category 3 with the
        // books 7 and 8, and mergeFromBooks records what the service passes on, so tests can tell
        // whether a merge took place.
        quran->setTafsirCatalog({.lastKnown =
                                     [] {
                                         return QList<app::TafsirCatalogCategory>{
                                             {3, "تفاسير", {{7, "ibn", QStringLiteral("ابن كثير"), "tafsir"}, {8, "tab", {}, "tafsir"}}}};
                                     },
                                 .mergeFromBooks = [this](const QList<app::BookModel>& books) { merged = books; }});
    }
    // The registry outlives the fixture, so an entry left behind would decide the outcome of the
    // next test.
    void TearDown() override {
        platform::Registry::instance().remove<app::ConnectivityService>({}, true);
        platform::Registry::instance().remove<app::OfflineDatabase>({}, true);
    }
    void connectivity(QStringList kinds) {
        platform::Registry::instance().put<app::ConnectivityService>(
            std::make_shared<app::ConnectivityService>(std::make_shared<FixedConnectivity>(std::move(kinds))));
    }
    // The database is opened before it is registered, because a lookup that finds an unopened one
    // fails. The registry keeps the object alive after the local pointer ends, so the returned
    // pointer is good until TearDown.
    app::OfflineDatabase* offlineDb() {
        auto db = std::make_shared<app::OfflineDatabase>();
        runTask(db->init());
        return platform::Registry::instance().put<app::OfflineDatabase>(db);
    }
    // Looks up verse id 262 of surah 2. An error is recorded with its text and an empty bundle
    // returned, so the calling test can go on without dereferencing a missing result.
    app::TafsirDataBundle tafsir() {
        auto result = runTask(quran->getTafsir(2, 262));
        EXPECT_TRUE(result.has_value()) << (result ? "" : result.error().toString().toStdString());
        return result ? *result : app::TafsirDataBundle{};
    }

    offline_test::Env env;
    testing_support::FakeService service;
    testing_support::MemoryStorageProvider storage;
    std::shared_ptr<app::HttpHelperImpl> http;
    std::unique_ptr<app::QuranRepository> repo;
    std::unique_ptr<app::QuranService> quran;
    // Replaced by each merge and not appended to, so it holds the books of the latest one.
    QList<app::BookModel> merged;
};

TEST_F(QuranTafsirTest, OnlineAnswerIsServedAndItsBooksMerged) {
    connectivity({"wifi"});
    service.on("GET", "/v3/tafsir/verse/262", [](const auto&) {
        return FakeResponse::json(QJsonDocument::fromJson(R"({
            "books":[{"id":1,"name":"muyassar","arabicName":"الميسر","category":{"id":3,"name":"تفاسير"}}],
            "tafsir":[{"id":5,"data":"نص","verseId":262,"bookId":2,"surahId":2,"book":{"id":2,"name":"saadi"}},
                      {"id":6,"data":"آخر","verseId":262,"bookId":1,"surahId":2}]})").object());
    });
    const auto bundle = tafsir();
    EXPECT_FALSE(bundle.isOffline);
    EXPECT_FALSE(bundle.offlineNotice);
    ASSERT_EQ(bundle.tafsirs.size(), 2);
    EXPECT_EQ(bundle.tafsirs[0].data, QStringLiteral("نص"));
    // Only the reply's own "books" array fills bundle.books. Book 2, which appears inside the
    // first entry, goes to the merge but not into this list.
    ASSERT_EQ(bundle.books.size(), 1);
    EXPECT_EQ(bundle.books[0].category->name, QStringLiteral("تفاسير"));
    ASSERT_EQ(merged.size(), 2);  // the reply's books, then the book of each entry that has one
    EXPECT_EQ(merged[0].id, 1);
    EXPECT_EQ(merged[1].id, 2);
}

TEST_F(QuranTafsirTest, OfflineWithoutBooksListsTheCatalogue) {
    connectivity({});
    offlineDb();
    const auto bundle = tafsir();
    // Offline, the service must not be asked at all, not merely have its answer ignored.
    EXPECT_TRUE(service.requests("GET", "/v3/tafsir/verse/262").isEmpty());
    EXPECT_TRUE(bundle.isOffline);
    EXPECT_EQ(bundle.offlineNotice, kOfflineNoBooks);
    // Each catalogue book becomes an entry with its book details but no text, so the user can see
    // what could be read once online.
    ASSERT_EQ(bundle.tafsirs.size(), 2);
    EXPECT_EQ(bundle.tafsirs[0].bookId, 7);
    EXPECT_FALSE(bundle.tafsirs[0].data);
    EXPECT_EQ(bundle.tafsirs[0].book->arabicName, QStringLiteral("ابن كثير"));
    // The category comes from the catalogue group that holds the book, as the book's own record
    // there names none.
    EXPECT_EQ(bundle.tafsirs[0].book->category->id, 3);
    EXPECT_TRUE(bundle.installedBookIds.isEmpty());
}

TEST_F(QuranTafsirTest, OfflineWithADownloadedBook) {
    connectivity({});
    auto* db = offlineDb();
    auto& sql = db->database().database();
    // The three rows share the key 'tafsir_book_7', which ties the installed package to its book
    // and to the text for verse 262.
    sql.execute("INSERT INTO installed_assets VALUES ('tafsir_book_7', 'books', 'db', NULL, 1, NULL, 1)");
    sql.execute("INSERT INTO offline_tafsir_books (package_asset_key, id, name, type, category_name) VALUES "
                "('tafsir_book_7', 7, 'ibn', 'tafsir', 'تفاسير')");
    sql.execute("INSERT INTO offline_tafsir_entries VALUES ('tafsir_book_7', 1, 262, 7, 2, 'نص محمّل')");
    const auto bundle = tafsir();
    EXPECT_EQ(bundle.offlineNotice, kOfflineBooks);
    EXPECT_EQ(bundle.installedBookIds, QSet<qint64>{7});
    // Book 7 is both downloaded and in the catalogue, yet it is listed once, with its text.
    // Without that there would be three entries.
    ASSERT_EQ(bundle.tafsirs.size(), 2);  // the downloaded book, then book 8 from the catalogue
    EXPECT_EQ(bundle.tafsirs[0].data, QStringLiteral("نص محمّل"));
    EXPECT_EQ(bundle.tafsirs[1].bookId, 8);
}

// Online, a failing service falls back to the device's books and says that the service failed.
TEST_F(QuranTafsirTest, ServiceFailureWhileOnlineIsNotCalledOffline) {
    connectivity({"ethernet"});
    offlineDb();
    service.on("GET", "/v3/tafsir/verse/262", [](const auto&) { return FakeResponse::json(QJsonObject{}, 500); });
    const auto failed = tafsir();
    // Exactly one request shows that the service was really tried, and that a 500 reply is not
    // tried again.
    EXPECT_EQ(service.requests("GET", "/v3/tafsir/verse/262").size(), 1);
    // The flag is true although the device is connected: it tells that the content came from the
    // device, and the notice gives the reason.
    EXPECT_TRUE(failed.isOffline);
    ASSERT_TRUE(failed.offlineNotice);
    EXPECT_FALSE(failed.offlineNotice->contains(QStringLiteral("غير متصل")));
    EXPECT_TRUE(failed.offlineNotice->contains(QStringLiteral("تعذّر تحميل التفسير")));

    // A reply that is not an object is a failure of the service too.
    service.on("GET", "/v3/tafsir/verse/262", [](const auto&) { return FakeResponse::json(QJsonArray{1}); });
    // The helper also expects a successful result, so an array reply has to lead to the fallback
    // and not to an error.
    EXPECT_TRUE(tafsir().isOffline);
}

// Covers the two ways the database can be unusable, each with its own message: nothing registered,
// and registered without init(). It calls getTafsir directly because the helper would count these
// expected errors as failures.
TEST_F(QuranTafsirTest, OfflineWithoutTheOfflineDatabaseFails) {
    connectivity({});
    const auto result = runTask(quran->getTafsir(2, 262));
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().message().contains("Offline database is not available"));

    auto unopened = std::make_shared<app::OfflineDatabase>();
    platform::Registry::instance().put<app::OfflineDatabase>(unopened);
    const auto early = runTask(quran->getTafsir(2, 262));
    ASSERT_FALSE(early.has_value());
    EXPECT_TRUE(early.error().message().contains("OfflineDatabase.init() must be called first"));
}

}  // namespace

// A tafsir lookup whose service is destroyed while it waits fails and reaches no catalogue through
// it, online (no merge) or offline (no catalogue read).
TEST_F(QuranTafsirTest, ALookupWhoseServiceIsDestroyedReachesNoCatalogue) {
    // The reply carries a book with a category, so a lookup that went on after its service was
    // destroyed would have something to merge.
    service.on("GET", "/v3/tafsir/verse/262", [](const auto&) {
        return FakeResponse::json(QJsonDocument::fromJson(R"({
            "books":[{"id":1,"name":"muyassar","category":{"id":3,"name":"تفاسير"}}],
            "tafsir":[{"id":6,"data":"آخر","verseId":262,"bookId":1,"surahId":2}]})").object());
    });
    app::OfflineDatabase* offline = offlineDb();
    int catalogueReads = 0;
    // Both services get the same link, so a catalogue call is noticed whichever of the two it goes
    // through.
    const app::TafsirCatalogLink link{.lastKnown =
                                          [&catalogueReads] {
                                              ++catalogueReads;
                                              return QList<app::TafsirCatalogCategory>{};
                                          },
                                      .mergeFromBooks = [this](const QList<app::BookModel>& books) { merged = books; }};
    // "wifi" takes the online path, which could merge books, and "none" the offline path, which
    // could read the catalogue.
    for (const char* kind : {"wifi", "none"}) {
        SCOPED_TRACE(kind);
        platform::Registry::instance().remove<app::ConnectivityService>({}, true);
        connectivity(QString::fromLatin1(kind) == "none" ? QStringList{} : QStringList{kind});
        // Holds the offline database's worker, so that a lookup which needs it cannot finish
        // before the service is replaced.
        testing_support::HeldWorker held(offline->database());
        testing_support::ReusedPlace<app::QuranService> place(repo.get());
        place->setTafsirCatalog(link);
        auto looking = place->getTafsir(2, 262);
        // The lookup must still be waiting here, and the worker is released only after the
        // replacement; otherwise it could end normally with its service alive.
        ASSERT_FALSE(looking.isReady());
        place.replace(repo.get()).setTafsirCatalog(link);
        held.release();
        // The lookup ends as a failed result and not as an exception. The counter and the merged
        // list are not reset between rounds, so they must stay untouched through both.
        EXPECT_FALSE(runTask(std::move(looking)));
        EXPECT_EQ(catalogueReads, 0);
        EXPECT_TRUE(merged.isEmpty());
    }
}
