/*
 * Runs the controllers behind the download sections and the reciter's surah list against a fake
 * service, a test database and a fake queue. A test first scripts the service's answers or inserts
 * database rows, then starts a controller with onInit(), waits for loading to end and reads the
 * resulting rows. This order matters because the first list is built from what is there at the
 * start. Later steps tap, remove or refresh, and since rebuilds are asynchronous the tests often
 * wait for the list to catch up. Reading snacks() also empties it, so each check sees only the
 * messages since the last one.
 */
#include "app/data/models/audio/everyayah_reciters.model.h"
#include "app/data/services/offline/background_download_coordinator.h"
#include "app/data/offline/download_task_dao.h"
#include "app/data/offline/offline_database.h"
#include "app/data/services/offline/offline_download.service.h"
#include "app/data/offline/offline_readers.h"
#include "app/data/services/offline/per_ayah_audio_downloader.h"
#include "app/data/services/definition_sources_catalog.service.h"
#include "app/data/services/topic_index_catalog.service.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/presentation/download_manager/controllers/download_manager_audio_reciter.controller.h"
#include "app/presentation/download_manager/controllers/download_manager_section.controller.h"
#include "platform/downloads/download_queue.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"
#include "tests/app/data/offline/offline_test_env.h"
#include "tests/app/presentation/download_manager/download_test_env.h"
#include "tests/platform/navigation/nav_test_support.h"
#include "tests/support/async.h"
#include "tests/support/fake_service.h"
#include "tests/support/memory_storage.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace app;
using testing_support::FakeExchange;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;

namespace {

class DownloadControllersTest : public download_test::DownloadEnvTest {
protected:
    QList<platform::Page> routes() const override {
        return {navtest::page("/main"), navtest::page("/download-manager/audio-reciter")};
    }
    // Creates a section's controller and returns it once its first list is complete, so tests can
    // index the rows at once. It uses EXPECT and not ASSERT because a GoogleTest ASSERT can only
    // be used in a function that returns void.
    std::shared_ptr<DownloadManagerSectionController> section(DownloadSection s) {
        auto c = std::make_shared<DownloadManagerSectionController>(s);
        c->onInit();
        EXPECT_TRUE(FakeService::waitUntil([&] { return !c->loading.peek(); }));
        return c;
    }
};

using download_test::sources;

}  // namespace

TEST_F(DownloadControllersTest, OfflineTheDefinitionsListTheInstalledSourcesWithTheNotice) {
    // The service fails with a 500, which the controller treats like being offline: it falls back
    // to the sources installed in the database.
    service.on("GET", "/v2/source", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"message", "down"}}, 500); });
    // The sources are installed in the opposite order to the one expected, so the check on the
    // titles proves that the list is sorted and not shown in order of insertion.
    installSource(7, "ب");
    installSource(3, "أ");
    auto c = section(DownloadSection::definitions);
    ASSERT_EQ(c->items.peek().size(), 2);
    EXPECT_EQ(c->items.peek()[0].title, "أ");
    EXPECT_EQ(c->items.peek()[1].title, "ب");
    EXPECT_TRUE(c->items.peek()[0].installed);
    EXPECT_EQ(c->definitionsNotice.peek(),
              "لعرض جميع المصادر وتنزيل المزيد منها، يُرجى الاتصال بالإنترنت ثم المحاولة مرة أخرى. ");
    EXPECT_EQ(c->installedCount.peek(), 2);
    EXPECT_EQ(c->installedSummaryAr(), "2 على هذا الجهاز · 4.0 ك.ب");

    // With the catalogue back: its current version makes the installed source an update.
    service.on("GET", "/v2/source", [](const FakeRequest&) {
        // Source 3 is installed with another version, so it turns into an update. Source 9 is new,
        // and its size of 2 is shown as 2.0 kilobytes, so the catalogue counts sizes in kilobytes
        // and not in bytes.
        return FakeResponse::json(QJsonArray{QJsonObject{{"id", 3}, {"name", "أ"}, {"slug", "a"}, {"version", "3"}},
                                             QJsonObject{{"id", 9}, {"name", "ج"}, {"slug", "c"}, {"size", 2}}});
    });
    testing_support::runTask(c->refreshList());
    ASSERT_EQ(c->items.peek().size(), 2);  // the installed source the catalogue lacks is not shown
    EXPECT_EQ(c->items.peek()[0].subtitle, "يتوفر تحديث — اضغط للتنزيل");
    EXPECT_EQ(c->items.peek()[1].subtitle, "حجم التنزيل: 2.0 ك.ب");
    // The notice belongs to the offline state only, so a successful refresh has to clear it.
    EXPECT_TRUE(c->definitionsNotice.peek().isEmpty());
}

TEST_F(DownloadControllersTest, DownloadAllReportsHowManyStarted) {
    service.on("GET", "/v2/source", [](const FakeRequest&) { return FakeResponse::json(sources(5)); });
    // The queue refuses addresses with these endings, so 2 of the 5 downloads fail to start and
    // the message must say 3 of 5.
    queue->refusedSuffixes = {"/download/2", "/download/4"};
    auto c = section(DownloadSection::definitions);
    ASSERT_EQ(c->pendingDefinitions().count, 5);
    // Five sources of 10 kilobytes each, converted to bytes, give 51200.
    EXPECT_EQ(c->pendingDefinitions().bytes, 5 * 10 * 1024);
    // Reads the controller's current list on each call, so it can be used again while waiting for
    // a rebuild.
    const auto failedRows = [&] {
        return std::count_if(c->items.peek().begin(), c->items.peek().end(), [](const auto& r) { return r.failed; });
    };
    testing_support::runTask(c->downloadAllDefinitions());
    EXPECT_EQ(snacks(), QStringList{"بدأ تنزيل 3 من 5"});
    // The batch counts attempts and not successes: it reaches 5 although only 3 downloads were
    // accepted.
    EXPECT_EQ(c->batchDone.peek(), 5);
    EXPECT_EQ(c->batchTotal.peek(), 5);
    EXPECT_FALSE(c->batchRunning.peek());
    // The three queued rows are busy now; the two refused ones failed and are pending again. A
    // rebuild the queue's news began may still be under way: the list follows once it ends.
    EXPECT_TRUE(FakeService::waitUntil([&] { return c->pendingDefinitions().count == 2 && failedRows() == 2; }, 30000));
    EXPECT_EQ(c->pendingDefinitions().count, 2);
    EXPECT_EQ(failedRows(), 2);

    // With nothing refused any more, a second run takes only the two failed rows. As both start,
    // the message uses the Arabic dual and leaves out the total.
    queue->refusedSuffixes.clear();
    testing_support::runTask(c->downloadAllDefinitions());
    EXPECT_EQ(snacks(), QStringList{"بدأ تنزيل مصدران"});
    ASSERT_TRUE(FakeService::waitUntil([&] { return c->pendingDefinitions().count == 0; }, 30000));
    testing_support::runTask(c->downloadAllDefinitions());  // nothing pending: no message, batch kept
    EXPECT_EQ(snacks(), QStringList());
    EXPECT_EQ(c->batchTotal.peek(), 2);
}

TEST_F(DownloadControllersTest, AnInstalledIndexTheCatalogueLacksIsListedUntilRemoved) {
    service.on("GET", "/v2/topic-index", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 1}, {"name", "الأول"}}}}});
    });
    // An installed index needs two rows: this one holds its payload and its name, and the next one
    // marks the package as installed. The service knows only index 1, so the title expected below
    // can only come from this table.
    db().execute(QStringLiteral("INSERT INTO offline_topic_index_payloads (package_asset_key, index_id, name, payload_json) VALUES "
                                "('topic_index_5', 5, 'الخامس', '{}')"));
    db().execute(QStringLiteral("INSERT INTO installed_assets (asset_key, kind, storage, local_path, size_bytes, version, updated_at) "
                                "VALUES ('topic_index_5', 'indexes', 'db', NULL, 10, '1', 0)"));
    auto c = section(DownloadSection::indexes);
    ASSERT_EQ(c->items.peek().size(), 2);
    EXPECT_EQ(c->items.peek()[1].title, "الخامس");
    EXPECT_TRUE(c->items.peek()[1].installed);
    // Once its files are removed, nothing lists index 5 any more, so the row disappears instead of
    // turning back into a download. The size can be checked at once because the task ends after
    // the rebuild.
    testing_support::runTask(c->removeItem(c->items.peek()[1]));
    EXPECT_EQ(snacks(), QStringList{"تم حذف المحتوى من الجهاز"});
    ASSERT_EQ(c->items.peek().size(), 1);

    // A tap queues the index; a tap on the busy row does nothing; removing it cancels.
    c->onRowTap(c->items.peek()[0]);
    ASSERT_TRUE(FakeService::waitUntil([&] { return c->items.peek()[0].isBusy(); }));
    EXPECT_EQ(snacks(), QStringList{"بدأ تنزيل الفهرس"});
    c->onRowTap(c->items.peek()[0]);
    EXPECT_EQ(snacks(), QStringList());
    // For a busy row the same call cancels the running task instead of deleting content, as the
    // different message shows. A cancelled row then counts as failed, which lets the user try
    // again.
    testing_support::runTask(c->removeItem(c->items.peek()[0]));
    EXPECT_EQ(snacks(), QStringList{"تم إلغاء التنزيل"});
    // A rebuild for the queue's own updates may be running then: the removal's rebuild follows it.
    EXPECT_TRUE(FakeService::waitUntil([&] { return c->items.peek()[0].failed; }));
}

TEST_F(DownloadControllersTest, UpdatesWithinFourHundredMillisecondsCauseOneRebuild) {
    // The virtual clock has to be in place before the controller is created, so that its delay
    // runs on this clock and the 400 ms limit can be tested exactly.
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    service.on("GET", "/v2/source", [](const FakeRequest&) { return FakeResponse::json(sources(2)); });
    auto c = section(DownloadSection::definitions);
    // Loading the section may already have rebuilt the list, so the checks are relative to this
    // count.
    const int before = c->rebuildCount();
    // Ten updates arrive at the same moment. Nothing may happen at 399 ms, and one more
    // millisecond sets off a single rebuild for all of them.
    for (int i = 0; i < 10; ++i) emit coordinator->taskUpdates();
    clock.advance(399);
    EXPECT_EQ(c->rebuildCount(), before);
    clock.advance(1);
    EXPECT_TRUE(FakeService::waitUntil([&] { return c->rebuildCount() == before + 1; }));
    // The condition never holds, so this just lets some time pass in which a wrong second rebuild
    // could show itself.
    FakeService::waitUntil([] { return false; }, 30);
    EXPECT_EQ(c->rebuildCount(), before + 1);
}

TEST_F(DownloadControllersTest, SectionsComeFromTheRouteArgument) {
    // The section may come as the enum itself or in a map under "section". A missing argument
    // gives books, and so does a plain string, even one that spells a section's name.
    EXPECT_EQ(DownloadManagerSectionController::sectionFromArguments(QVariant()), DownloadSection::books);
    EXPECT_EQ(DownloadManagerSectionController::sectionFromArguments(QVariant::fromValue(DownloadSection::indexes)), DownloadSection::indexes);
    EXPECT_EQ(DownloadManagerSectionController::sectionFromArguments(
                  QVariantMap{{"section", QVariant::fromValue(DownloadSection::definitions)}}),
              DownloadSection::definitions);
    EXPECT_EQ(DownloadManagerSectionController::sectionFromArguments(QStringLiteral("definitions")), DownloadSection::books);
}

TEST_F(DownloadControllersTest, AReciterListsAllSurahsWithTheirState) {
    QList<QuranSurah> surahs;
    // Surah number i gets i verses, except for 1 with 7 and 108 with 3. Row 10 is therefore surah
    // 11 with 11 verses, which tests the singular noun after 11.
    for (int i = 1; i <= 114; ++i) surahs << QuranSurah{i, QStringLiteral("س%1").arg(i), i == 1 ? 7 : i == 108 ? 3 : i, 1, {}};
    const auto ref = everyayahReciters().first().ref();
    const QString key2 = OfflineAudioReader::assetKeyFor(ref, 2);
    // Marks surah 3 as installed, with a directory for its audio. Rows are counted from 0, so it
    // appears below as item 2.
    db().execute(QStringLiteral("INSERT INTO installed_assets (asset_key, kind, storage, local_path, size_bytes, version, updated_at) "
                                "VALUES (?, 'quranAudio', 'dir', 'offline/audio/x/2', 0, NULL, 0)"),
                 {OfflineAudioReader::assetKeyFor(ref, 3)});
    // Surah 2 gets a task that failed after 5000 bytes. The row must show a readable text for the
    // 404 and keep the bytes already received as its size.
    const qint64 failed = DownloadTaskDao(db()).insertQueued(key2, "quranAudio", "https://x.example/a");
    DownloadTaskDao(db()).updateState(failed, DownloadTaskState::failed,
                                      {.bytesReceived = 5000, .errorMessage = QStringLiteral("ayah_download_failed: HTTP 404 x")});
    auto c = std::make_shared<DownloadManagerAudioReciterController>(DownloadAudioReciter{ref, "قارئ", std::nullopt});
    // The surahs have to be supplied before onInit(), which builds the rows from them.
    c->useSurahs(surahs);
    c->onInit();
    ASSERT_TRUE(FakeService::waitUntil([&] { return !c->loading.peek(); }));
    ASSERT_EQ(c->items.peek().size(), 114);
    EXPECT_EQ(c->items.peek()[0].title, "سورة س1");
    EXPECT_EQ(c->items.peek()[0].subtitle, "7 آيات");
    EXPECT_EQ(c->items.peek()[10].subtitle, "11 آية");
    EXPECT_EQ(c->items.peek()[1].errorLabel, "المحتوى غير متاح على الخادم حالياً");
    EXPECT_EQ(c->items.peek()[1].sizeBytes, 5000);
    EXPECT_EQ(c->items.peek()[2].subtitle, "محفوظة على الجهاز");
    // Only the installed surah is left out, 114 - 1 = 113, so the failed one still counts as
    // pending.
    EXPECT_EQ(c->pendingSurahCount(), 113);

    EXPECT_EQ(DownloadManagerAudioReciterController::ayahCountLabelAr(1), "آية واحدة");
    EXPECT_EQ(DownloadManagerAudioReciterController::ayahCountLabelAr(2), "آيتان");
    // The extension is lowercased. An ending that is not accepted, such as mpeg4a, or a missing
    // one falls back to mp3, while m4a is kept.
    EXPECT_EQ(DownloadManagerAudioReciterController::extensionOf("https://h.example/a/1.MP3"), "mp3");
    EXPECT_EQ(DownloadManagerAudioReciterController::extensionOf("https://h.example/a/1.mpeg4a"), "mp3");
    EXPECT_EQ(DownloadManagerAudioReciterController::extensionOf("https://h.example/a/1"), "mp3");
    EXPECT_EQ(DownloadManagerAudioReciterController::extensionOf("https://h.example/a/1.m4a"), "m4a");

    // Without a reciter, onInit() has nothing to load: it must end the loading state at once and
    // leave an empty list under the default name.
    auto placeholder = std::make_shared<DownloadManagerAudioReciterController>();
    placeholder->onInit();
    EXPECT_FALSE(placeholder->loading.peek());
    EXPECT_TRUE(placeholder->items.peek().isEmpty());
    EXPECT_EQ(placeholder->reciter.name, "قارئ");
}
