// The tafsir book catalogue: its records, the stored copy, the fetch, and the merge of the books
// that online tafsir replies name, through the link the Quran service reads.
#include "app/data/models/tafsir/tafsir_books_catalog.model.h"
#include "app/data/repositories/quran.repository.h"
#include "app/data/services/quran.service.h"
#include "app/data/services/tafsir_books_catalog.service.h"
#include "app/infrastructure/helpers/build_settings_object.h"
#include "app/infrastructure/services/connectivity.service.h"
#include "platform/registry/registry.h"
#include "tests/support/async.h"
#include "tests/support/fake_service.h"
#include "tests/support/memory_storage.h"
#include "tests/support/reused_place.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>
#include "tests/support/json_text.h"

using testing_support::jsonObject;

using namespace app;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::runTask;

namespace {


// Without a category name the book has no category at all. With a name but no id, the category
// carries the name only, and the catalogue has to derive an id from it.
BookModel book(qint64 id, std::optional<QString> category, std::optional<qint64> categoryId = std::nullopt) {
    BookModel b;
    b.id = id;
    b.name = QStringLiteral("b%1").arg(id);
    b.arabicName = QStringLiteral("كتاب %1").arg(id);
    b.type = QStringLiteral("tafsir");
    if (category) b.category = TafsirCategoryModel{categoryId, category, std::nullopt};
    return b;
}

// The catalogue is built before a test can call seed(), so these tests rely on it reading the
// store at first use and not in its constructor. The client and the catalogue hold plain pointers
// to the members declared above them.
class TafsirCatalogTest : public ::testing::Test {
protected:
    testing_support::FakeService service;
    testing_support::MemoryStorageProvider storage;
    HttpHelperImpl http{BuildSettingsObject::local(service.port()), &storage};
    TafsirBooksCatalogService catalog{&http, &storage};
    void seed(const char* json) { storage.setString(TafsirBooksCatalogService::kStorageKey, QString::fromUtf8(json)); }
    // The marker keeps a key that was never written apart from one that holds empty text.
    QString stored() const { return storage.getString(TafsirBooksCatalogService::kStorageKey).value_or("<absent>"); }
};

}  // namespace

// The size arrives in units of 1024 bytes, so 1.5 becomes 1536, and it is written back as 1.5.
// Numbers are taken leniently, with id 4.7 cut to 4 and version 3 turned into "3", but an id given
// as text throws.
TEST(TafsirBookLite, SizesAreBytesAndVersionsText) {
    const auto b = TafsirBookLite::fromJson(jsonObject(R"({"id": 4.7, "size": 1.5, "version": 3, "arabicName": "الميسر"})"));
    EXPECT_EQ(b.id, 4);
    EXPECT_EQ(b.name, "");
    EXPECT_EQ(b.expectedSizeBytes, 1536);
    EXPECT_EQ(b.version, "3");
    // Compared as text because the order of the members and the explicit nulls are part of the
    // stored form.
    EXPECT_EQ(writeOrderedJsonObject(b.toJson()),
              R"({"id":4,"name":"","arabicName":"الميسر","type":null,"size":1.5,"version":"3"})");
    const auto bare = TafsirBookLite::fromJson(jsonObject(R"({"id": 1})"));
    EXPECT_FALSE(bare.expectedSizeBytes);
    EXPECT_EQ(writeOrderedJsonObject(bare.toJson()), R"({"id":1,"name":"","arabicName":null,"type":null,"size":null,"version":null})");
    EXPECT_EQ(TafsirBookLite::fromJson(QJsonDocument::fromJson(writeOrderedJsonObject(b.toJson()).toUtf8()).object()), b);
    EXPECT_ANY_THROW(TafsirBookLite::fromJson(jsonObject(R"({"id": "4"})")));
}

// Missing books give an empty list and a stray 7 among them is passed over, but a books member
// that is no list at all throws.
TEST(TafsirBookCategoryLite, BooksListSkipsWhatIsNotAnObject) {
    EXPECT_TRUE(TafsirBookCategoryLite::fromJson(jsonObject(R"({"id": 2, "name": "x"})")).books.isEmpty());
    const auto c = TafsirBookCategoryLite::fromJson(jsonObject(R"({"id": 2, "books": [7, {"id": 9, "name": "n"}]})"));
    ASSERT_EQ(c.books.size(), 1);
    EXPECT_EQ(c.books.first().id, 9);
    EXPECT_EQ(c.name, "");
    EXPECT_ANY_THROW(TafsirBookCategoryLite::fromJson(jsonObject(R"({"id": 2, "books": "none"})")));
}

// Known types are matched after trimming and without regard to case. An unknown type is shown
// trimmed in its own spelling, and a null or blank one gets the label for "not specified".
TEST(TafsirBookTypeLabel, Table) {
    const QList<std::pair<std::optional<QString>, QString>> cases{
        {std::nullopt, "غير محدد"}, {"  ", "غير محدد"},  {" TAFSIR ", "تفسير"},
        {"3olom", "علوم"},          {"3OLOM", "علوم"},      {" Hadith ", "Hadith"}};
    for (const auto& [type, label] : cases) EXPECT_EQ(tafsirBookTypeDisplayLabel(type), label) << type.value_or("<null>").toStdString();
}

TEST(TafsirCategoryId, SameNameSameIdAcrossRuns) {
    // A fixed hash, not the process-seeded one: the stored catalogue keeps the id.
    EXPECT_EQ(tafsirCategoryIdForName(QStringLiteral("تفاسير")), tafsirCategoryIdForName(QStringLiteral("تفاسير")));
    // The mask clears the top bit, turning 0xe40c292c into 0x640c292c, so the id is never negative
    // as a signed 32-bit number.
    EXPECT_EQ(tafsirCategoryIdForName(QStringLiteral("a")), 0xe40c292c & 0x7fffffff);  // FNV-1a of "a"
    EXPECT_NE(tafsirCategoryIdForName(QStringLiteral("a")), tafsirCategoryIdForName(QStringLiteral("b")));
    EXPECT_GE(tafsirCategoryIdForName(QStringLiteral("كتب اللغة")), 0);
}

// The fetch both returns the catalogue and stores it. The second service makes no request, so what
// it knows can only come from the shared storage.
TEST_F(TafsirCatalogTest, FetchKeepsTheCatalogueAndItsStoredCopy) {
    service.on("GET", "/v2/tafsir/books/category", [](const FakeRequest&) {
        return FakeResponse::json(QJsonDocument::fromJson(R"([{"id":1,"name":"تفاسير","books":[{"id":7,"name":"ibn","size":2}]}])").array());
    });
    const auto fetched = runTask(catalog.fetchFromServer());
    ASSERT_EQ(fetched.size(), 1);
    EXPECT_EQ(fetched.first().books.first().expectedSizeBytes, 2048);
    TafsirBooksCatalogService again{&http, &storage};  // the next run reads the stored copy
    ASSERT_EQ(again.lastKnown().size(), 1);
    EXPECT_EQ(again.lastKnown().first().books.first().name, "ibn");
}

// For a book listed twice the two lookups differ: the map by id keeps the last entry, while the
// category name comes from the first category that lists the book.
TEST_F(TafsirCatalogTest, BooksByIdAndCategoryOfABookListedTwice) {
    seed(R"([{"id":1,"name":"أ","books":[{"id":5,"name":"first"}]},{"id":2,"name":"ب","books":[{"id":5,"name":"second"}]}])");
    EXPECT_EQ(catalog.booksById().value(5).name, "second");
    EXPECT_EQ(catalog.categoryNameForBook(5), "أ");
    EXPECT_FALSE(catalog.categoryNameForBook(6));
}

TEST_F(TafsirCatalogTest, MergeAddsANewBookOnceAndSkipsBlankCategories) {
    seed(R"([{"id":1,"name":"تفاسير","books":[{"id":5,"name":"b5"}]}])");
    const QString before = stored();
    // None of the three adds anything: book 5 is already listed under the same name once it is
    // trimmed, book 8 has a blank category and book 9 has none.
    catalog.mergeFromBooks({book(5, QStringLiteral(" تفاسير ")), book(8, QStringLiteral("   ")), book(9, std::nullopt)});
    EXPECT_EQ(stored(), before) << "nothing new: the cache is untouched";

    catalog.mergeFromBooks({book(6, QStringLiteral("تفاسير"), 1)});
    // The repeat must not add the book a second time, so the list below ends at two.
    catalog.mergeFromBooks({book(6, QStringLiteral("تفاسير"), 1)});
    const auto merged = catalog.lastKnown();
    ASSERT_EQ(merged.size(), 1);
    ASSERT_EQ(merged.first().books.size(), 2);
    EXPECT_EQ(merged.first().books.last().id, 6);
    EXPECT_EQ(merged.first().books.last().arabicName, "كتاب 6");
    // A book from a tafsir reply carries no size, so it stays unknown instead of becoming 0.
    EXPECT_FALSE(merged.first().books.last().expectedSizeBytes);
    TafsirBooksCatalogService again{&http, &storage};
    // A new service over the same storage sees the same list, so the merge was stored as well as
    // kept in memory.
    EXPECT_EQ(again.lastKnown(), merged);
}

// Merging groups categories by name. The two named أ become one entry that keeps the place of the
// first and the id and books of the last, here id 3 with one book; ج follows, and the new category
// goes to the end. Its name is trimmed before the hash is taken, so spaces around it cannot
// produce another id.
TEST_F(TafsirCatalogTest, NewCategoryWithoutIdGoesLastWithTheNamesHash) {
    seed(R"([{"id":1,"name":"أ","books":[]},{"id":3,"name":"أ","books":[{"id":2,"name":"x"}]},{"id":4,"name":"ج","books":[]}])");
    catalog.mergeFromBooks({book(11, QStringLiteral(" علوم "))});
    const auto merged = catalog.lastKnown();
    ASSERT_EQ(merged.size(), 3) << "the two categories named أ share one place";
    EXPECT_EQ(merged.at(0).id, 3);
    EXPECT_EQ(merged.at(0).books.size(), 1);
    EXPECT_EQ(merged.at(2).name, "علوم");
    EXPECT_EQ(merged.at(2).id, tafsirCategoryIdForName(QStringLiteral("علوم")));
}

namespace {
// Reports wifi to every question and never signals a change.
class Online final : public ConnectivitySource {
public:
    QCoro::Task<QStringList> currentKinds() override { co_return QStringList{QStringLiteral("wifi")}; }
};
}  // namespace

// The reply names books in two places: book 3 in the list at the top, book 4 only inside a tafsir
// entry, with a category that has no id. Both have to reach the catalogue.
TEST_F(TafsirCatalogTest, OnlineRepliesGrowTheCatalogueThroughTheLink) {
    platform::Registry::instance().put(std::make_shared<ConnectivityService>(std::make_shared<Online>()));
    service.on("GET", "/v3/tafsir/verse/9", [](const FakeRequest&) {
        return FakeResponse::json(QJsonDocument::fromJson(R"({"books":[{"id":3,"name":"saadi","category":{"id":2,"name":"تفاسير"}}],
            "tafsir":[{"id":1,"data":"نص","bookId":3,"verseId":9},{"id":2,"data":"آخر","verseId":9,
                      "book":{"id":4,"name":"i3rab","type":"3olom","category":{"name":"علوم القرآن"}}}]})").object());
    });
    QuranRepository repository(nullptr, &storage, &http);
    QuranService quran(&repository);
    // Set before the request, since the books are merged while its reply is handled.
    quran.setTafsirCatalog(catalog.link());
    ASSERT_TRUE(runTask(quran.getTafsir(2, 9)).has_value());
    const auto byId = catalog.booksById();
    EXPECT_TRUE(byId.contains(3));
    EXPECT_TRUE(byId.contains(4));
    EXPECT_EQ(catalog.categoryNameForBook(4), "علوم القرآن");
    // Takes the fake connectivity out of the process-wide registry, so that later tests do not
    // find it.
    platform::Registry::instance().remove<ConnectivityService>({}, true);
}

// A link kept by the Quran service after its catalogue is destroyed knows no books and merges
// nothing, though another catalogue now lives where the first one was.
TEST_F(TafsirCatalogTest, ALinkThatOutlivesItsCatalogueKnowsNothingAndMergesNothing) {
    seed(R"([{"id":1,"name":"تفاسير","books":[{"id":12,"name":"muyassar","type":"tafsir"}]}])");
    // The helper builds the second catalogue at the address of the first. A link that kept only a
    // pointer would then reach a living object and seem to work, so the link has to know that its
    // own catalogue is gone.
    testing_support::ReusedPlace<TafsirBooksCatalogService> place(&http, &storage);
    const TafsirCatalogLink link = place->link();
    // Shows first that the link works while its catalogue lives; otherwise the empty answer below
    // would prove nothing.
    ASSERT_EQ(link.lastKnown().size(), 1);
    place.replace(&http, &storage);
    const QString before = stored();
    EXPECT_TRUE(link.lastKnown().isEmpty());
    BookModel book;
    book.id = 40;
    book.name = QStringLiteral("saadi");
    // The category exists in the seeded catalogue and the book does not, so a merge that got
    // through would change the stored text.
    book.category = TafsirCategoryModel{1, QStringLiteral("تفاسير"), std::nullopt};
    link.mergeFromBooks({book});
    EXPECT_EQ(stored(), before);
}
