/*
 * Sets up what a verse study test needs and hands out controllers and sheets built on it. SetUp
 * layers its pieces over the roots fixture: a stored tafsir catalogue, one book written into the
 * offline tables, services bound to the fake HTTP service, and canned replies for three verses. A
 * test then calls preview for a bare controller, or actionsOn for a filled sheet whose callbacks
 * record into the fixture's own fields. The objects are linked by raw pointers and by the global
 * registry, so TearDown takes them apart in a fixed order: controllers first, the repository last.
 */
#pragma once
// The verse study over the shipped seed and Quran text, the fake service and one tafsir book
// installed in the offline store: the preview controller under its tag, the tafsir catalogue the
// Quran service reads, and the page-2 words the reader hands the sheet.

#include "app/data/repositories/learning.repository.h"
#include "app/data/services/auth.service.h"
#include "app/data/services/learning.service.h"
#include "app/data/services/tafsir_books_catalog.service.h"
#include "app/presentation/shared/ayah/ayah_root_preview.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_selection.controller.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "tests/app/presentation/roots/roots_controller_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace ayah_testing {

using namespace app;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;
using testing_support::runTask;

// The same id appears as a literal in the catalogue JSON that SetUp stores. Change both together,
// or the installed rows no longer match a catalogue book.
inline constexpr qint64 kInstalledBook = 7001;

// One tafsir book installed for 2:2 (verse id 9) and 2:3 (verse id 10), removed when the test ends
// (the suite shares one copy of the shipped store).
class InstalledTafsirBook {
public:
    // Writes one asset row, one book row and two entry rows, all under the key "tafsir_book_7001".
    // That shared key is what lets the destructor find them again.
    explicit InstalledTafsirBook(OfflineDatabase& offline) : db_(offline.database().database()) {
        const QString key = QStringLiteral("tafsir_book_%1").arg(kInstalledBook);
        db_.execute(QStringLiteral("INSERT INTO installed_assets VALUES (?, 'books', 'db', NULL, 1, NULL, 1)"), {key});
        db_.execute(QStringLiteral("INSERT INTO offline_tafsir_books (package_asset_key, id, arabic_name, name, type, "
                                   "category_name) VALUES (?, ?, 'التفسير المحمّل', 'saved', 'tafsir', 'تفاسير')"),
                    {key, kInstalledBook});
        db_.execute(QStringLiteral("INSERT INTO offline_tafsir_entries VALUES (?, 1, 9, ?, 2, 'نص محمّل للآية الثانية')"),
                    {key, kInstalledBook});
        db_.execute(QStringLiteral("INSERT INTO offline_tafsir_entries VALUES (?, 2, 10, ?, 2, 'نص محمّل للآية الثالثة')"),
                    {key, kInstalledBook});
        key_ = key;
    }
    // Deletes by key, so the rows that came with the store stay untouched. The order is the
    // reverse of the inserts: entries, then the book, then the asset.
    ~InstalledTafsirBook() {
        db_.execute(QStringLiteral("DELETE FROM offline_tafsir_entries WHERE package_asset_key = ?"), {key_});
        db_.execute(QStringLiteral("DELETE FROM offline_tafsir_books WHERE package_asset_key = ?"), {key_});
        db_.execute(QStringLiteral("DELETE FROM installed_assets WHERE asset_key = ?"), {key_});
    }

private:
    // Held by reference, so the offline database must outlive this object.
    platform::sql::Database& db_;
    QString key_;
};

// The service's tafsir of a verse: the default concise book, another tafsir, the simplified
// i3rab and another sciences book; entry texts name the verse.
inline QJsonObject onlineTafsir(int verseId, const QString& extraText = {}) {
    const QString v = QString::number(verseId);
    const QJsonObject tafsirs{{"id", 1}, {"name", "تفاسير"}, {"sort_order", 1}};
    const QJsonObject sciences{{"id", 2}, {"name", "علوم القرآن"}, {"sort_order", 2}};
    const QJsonArray books{
        QJsonObject{{"id", 11}, {"name", "wajiz-zuhaili"}, {"arabicName", "التفسير الوجيز للزحيلي"}, {"type", "tafsir"}, {"category", tafsirs}},
        QJsonObject{{"id", 12}, {"name", "muyassar"}, {"arabicName", "التفسير الميسر"}, {"type", "tafsir"}, {"category", tafsirs}},
        QJsonObject{{"id", 21}, {"name", "i3rab-muyassar"}, {"arabicName", "الإعراب الميسر"}, {"type", "3olom"}, {"category", sciences}},
        QJsonObject{{"id", 22}, {"name", "asbab"}, {"arabicName", "أسباب النزول"}, {"type", "3olom"}, {"category", sciences}}};
    QJsonArray entries;
    // Entry ids combine book and verse: book 11 and verse 9 give 1109, book 22 and verse 11 give
    // 2211. They stay distinct for verse ids below 100. The last arg call fills both remaining
    // places in one pass, so a percent sign in the extra text is not taken for a place marker.
    for (const int id : {11, 12, 21, 22})
        entries.append(QJsonObject{{"id", id * 100 + verseId}, {"bookId", id}, {"verseId", verseId}, {"surahId", 2},
                                   {"data", QStringLiteral("نص الكتاب %1 للآية %2%3").arg(id).arg(v, extraText)}});
    return QJsonObject{{"books", books}, {"tafsir", entries}};
}

class AyahStudyTest : public roots_testing::RootsControllerTest {
protected:
    void SetUp() override {
        RootsControllerTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked here
        // too. GoogleTest still runs TearDown afterwards, with the smart pointers below left
        // empty.
        if (IsSkipped()) return;
        auto& r = platform::Registry::instance();
        // The registry wants shared ownership, but the storage belongs to the fixture. The empty
        // deleter keeps the registry from freeing it.
        r.put<StorageProvider>(std::shared_ptr<StorageProvider>(&storage, [](StorageProvider*) {}));
        catalog = std::make_shared<TafsirBooksCatalogService>(http.get(), &storage);
        // The catalogue the device knows: the installed book and two others.
        storage.setString(TafsirBooksCatalogService::kStorageKey, QString::fromUtf8(R"([
            {"id":1,"name":"تفاسير","books":[{"id":7001,"name":"saved","arabicName":"التفسير المحمّل","type":"tafsir"},
                                              {"id":12,"name":"muyassar","arabicName":"التفسير الميسر","type":"tafsir"}]},
            {"id":2,"name":"علوم القرآن","books":[{"id":21,"name":"i3rab-muyassar","arabicName":"الإعراب الميسر","type":"3olom"}]}])"));
        // The verse's tafsir goes to the service as well when online.
        tafsirRepository = std::make_unique<QuranRepository>(data->quranDb.get(), &storage, http.get());
        // Replaces the base fixture's service with one that reads through tafsirRepository. It
        // keeps to that raw pointer, hence the order of the last two resets in TearDown.
        quranService = std::make_shared<QuranService>(tafsirRepository.get());
        quranService->setTafsirCatalog(catalog->link());
        installed = std::make_unique<InstalledTafsirBook>(*data->offline);
        learningHttp = std::make_shared<HttpHelperImpl>(BuildSettingsObject::local(service.port()), &storage);
        learning = std::make_shared<LearningService>(std::make_shared<LearningRepository>(learningHttp));
        auth = std::make_shared<AuthService>(nullptr);
        // Binds a pointer to a field inside auth, so TearDown unbinds it while auth is still
        // alive.
        AuthState::bind(&auth->isLoggedIn);
        // These are verse ids, not numbers within the surah: 9 is 2:2, 10 is 2:3 and 11 is 2:4.
        // The installed book has entries for the first two, so 2:4 has text from the service
        // alone.
        for (const int verse : {9, 10, 11})
            service.on("GET", QStringLiteral("/v3/tafsir/verse/%1").arg(verse),
                       [verse](const FakeRequest&) { return FakeResponse::json(onlineTafsir(verse)); });
        // Echoes the level that was sent, so a test can tell that the value made the round trip.
        service.on("POST", "/v2/progress", [](const FakeRequest& req) {
            return FakeResponse::json(QJsonObject{{"id", 50}, {"level", req.jsonObject().value("level")}});
        });
        service.on("GET", "/v2/progress", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"data", QJsonArray{}}}); });
    }
    void TearDown() override {
        auto& r = platform::Registry::instance();
        // The controllers go first because they were built on raw pointers to the services
        // released further down.
        for (const QString& tag : tags) r.remove<AyahRootPreviewController>(tag, true);
        AuthState::bind(nullptr);
        r.remove<StorageProvider>({}, true);
        // The destructor still runs SQL, so it must happen before the base fixture is torn down.
        installed.reset();
        RootsControllerTest::TearDown();
        quranService.reset();
        tafsirRepository.reset();
    }

    // A preview controller registered under the verse's tag, as the reader makes it.
    AyahRootPreviewController* preview(const QString& verseKey = QStringLiteral("2:2")) {
        const QString tag = AyahRootPreviewController::tagFor(verseKey);
        auto& r = platform::Registry::instance();
        // Dropping any controller left under the tag makes a second call for the same verse start
        // fresh. Use the pointer from the latest call.
        r.remove<AyahRootPreviewController>(tag, true);
        tags << tag;
        return r.put(std::make_shared<AyahRootPreviewController>(searchService.get(), learning.get(), quranService.get()),
                     tag);
    }
    static void waitIdle(AyahRootPreviewController* c) {
        EXPECT_TRUE(FakeService::waitUntil([c] { return !c->isLoading.peek() && !c->isBooksLoading.peek(); }));
    }

    // The words of page 2 (2:1 to 2:5) in reading order.
    QList<QuranWord> pageTwoWords() { return runTask(quranService->getWordRange(37, 77)); }
    // The reader's opening of the sheet on a word of page 2.
    std::shared_ptr<MushafAyahActions> actionsOn(const QString& location) {
        const QList<QuranWord> words = pageTwoWords();
        auto sheet = std::make_shared<MushafAyahActions>();
        const auto tapped = std::find_if(words.cbegin(), words.cend(), [&](const QuranWord& w) { return w.location == location; });
        EXPECT_TRUE(tapped != words.cend()) << location.toStdString();
        // EXPECT_TRUE reports an unknown location but does not stop the test. Returning the blank
        // sheet here avoids reading through the end iterator.
        if (tapped == words.cend()) return sheet;
        sheet->verseKey = QStringLiteral("%1:%2").arg(tapped->surah).arg(tapped->ayah);
        sheet->tag = AyahRootPreviewController::tagFor(sheet->verseKey);
        sheet->root = tapped->base.value_or(QString());
        sheet->type = tapped->type;
        for (const QuranWord& w : words) {
            sheet->wordsByVerse[QStringLiteral("%1:%2").arg(w.surah).arg(w.ayah)].append(w);
            // wordsByVerse takes each word, while studyWords leaves out verse-end marks and words
            // whose base is absent or blank. Positions in the two lists therefore differ.
            if (w.type != WordType::end && !w.base.value_or(QString()).trimmed().isEmpty()) sheet->studyWords.append(w);
        }
        // A position in studyWords, not on the page. It is -1 when the tapped word was filtered
        // out above, such as a verse-end mark.
        sheet->index = int(sheet->studyWords.indexOf(*tapped));
        sheet->close = [this] { ++closes; };
        sheet->openRoot = [this](const QuranWord& w) { opened << w.location; };
        // The key is taken by value so that the coroutine owns its copy.
        sheet->play = [this](QString key) -> QCoro::Task<> {
            played << key;
            co_return;
        };
        preview(sheet->verseKey);
        return sheet;
    }

    std::unique_ptr<QuranRepository> tafsirRepository;
    std::shared_ptr<TafsirBooksCatalogService> catalog;
    std::unique_ptr<InstalledTafsirBook> installed;
    std::shared_ptr<HttpHelperImpl> learningHttp;
    std::shared_ptr<LearningService> learning;
    std::shared_ptr<AuthService> auth;
    // Holds a tag for each preview call, repeats included, so that TearDown can clear the
    // registry.
    QStringList tags;
    int closes = 0;
    QStringList opened, played;
};

}  // namespace ayah_testing
