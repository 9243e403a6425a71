// The tafsir of one verse: the service's answer when online, else the downloaded books with the
// rest of the catalogue listed without text.
#include "app/data/offline/offline_database.h"
#include "app/data/offline/offline_readers.h"
#include "app/data/services/quran.service.h"
#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/services/connectivity.service.h"
#include "app/infrastructure/utils/safe_call.h"
#include "platform/registry/registry.h"

#include <stdexcept>

namespace app {

namespace {

const char* const kOfflineWithBooks =
    "أنت غير متصل بالإنترنت — تظهر الكتب المحمّلة فقط. اتصل بالإنترنت لعرض بقية الكتب.";
const char* const kOfflineWithoutBooks = "أنت غير متصل بالإنترنت ولا توجد كتب تفسير محمّلة على هذا الجهاز.";
// Connected, but the service did not answer: the user is not told that they are offline.
const char* const kServiceFailedWithBooks =
    "تعذّر تحميل التفسير من الخدمة — تظهر الكتب المحمّلة فقط. حاول مرة أخرى لعرض بقية الكتب.";
const char* const kServiceFailedWithoutBooks = "تعذّر تحميل التفسير من الخدمة ولا توجد كتب تفسير محمّلة على هذا الجهاز.";

}  // namespace

// Errors thrown further down, including OwnerClosed and a missing offline database, come back as a
// failed Result.
QCoro::Task<Result<TafsirDataBundle>> QuranService::getTafsir(int surah, int verseId) {
    return safeCall([this, surah, verseId] { return getTafsirUnguarded(surah, verseId); });
}

QCoro::Task<TafsirDataBundle> QuranService::getTafsirUnguarded(int surah, int verseId) {
    const auto alive = alive_;
    bool online = true;  // without a connectivity service the device counts as connected
    if (auto* connectivity = platform::tryFind<ConnectivityService>()) {
        // A connectivity check that throws counts as online: the request is then tried, and its
        // own failure leads to the downloaded books.
        try {
            auto check = connectivity->hasInternetConnection();
            online = co_await std::move(check);
        } catch (...) {
            online = true;
        }
    }
    // The check may have suspended for a while, so the service must be known to exist before
    // repository_ or the offline path is used.
    if (!*alive) throw OwnerClosed();
    if (!online) {
        auto offline = offlineTafsirBundle(surah, verseId, OfflineReason::offline);
        co_return co_await std::move(offline);
    }

    std::optional<TafsirDataBundle> bundle;
    try {
        auto request = repository_->getTafsirOfVerse(verseId);
        const QJsonObject json = co_await std::move(request);
        if (!*alive) throw OwnerClosed();
        const TafsirVerseResponse reply = TafsirVerseResponse::fromJson(json);
        // The catalogue link is optional. It is given the reply's book list plus the books
        // attached to single entries.
        if (tafsirCatalog_.mergeFromBooks) {
            QList<BookModel> books = reply.books;
            for (const TafsirModel& entry : reply.tafsir)
                if (entry.book) books.append(*entry.book);
            tafsirCatalog_.mergeFromBooks(books);
        }
        // Set last, so a throw while requesting, parsing or merging leaves the bundle empty and
        // selects the fallback.
        bundle = TafsirDataBundle{reply.tafsir, reply.books, std::nullopt, false, {}};
    } catch (...) {
        bundle.reset();
    }
    // Needed again: the catch above also swallows the OwnerClosed thrown inside the try, and a
    // failed request can resume after the service is gone.
    if (!*alive) throw OwnerClosed();
    if (bundle) co_return std::move(*bundle);
    auto fallback = offlineTafsirBundle(surah, verseId, OfflineReason::serviceFailed);
    co_return co_await std::move(fallback);
}

QCoro::Task<TafsirDataBundle> QuranService::offlineTafsirBundle(int surah, int verseId, OfflineReason reason) {
    auto* offline = platform::tryFind<OfflineDatabase>();
    if (!offline) throw std::runtime_error("Offline database is not available");
    // Throws "OfflineDatabase.init() must be called first" while it is not open.
    OfflineTafsirReader reader(*offline);
    // Taken before the await, since tafsirCatalog_ is a member read after it.
    const auto alive = alive_;
    auto load = reader.loadOfflineTafsirModelsForVerse(surah, verseId);
    const QList<TafsirModel> downloaded = co_await std::move(load);
    if (!*alive) throw OwnerClosed();

    // Downloaded entries come first. Only their ids enter installedBookIds, which tells them apart
    // from the catalogue entries appended below without text.
    TafsirDataBundle bundle;
    bundle.isOffline = true;
    bundle.tafsirs = downloaded;
    for (const TafsirModel& entry : downloaded)
        if (entry.bookId) bundle.installedBookIds.insert(*entry.bookId);

    if (tafsirCatalog_.lastKnown) {
        // Starts with the downloaded ids and grows with each addition, so a book appears once,
        // under the first category naming it. With book 5 downloaded and categories holding 5, 7
        // and 7, 9, the loop adds 7 from the first and 9 from the second.
        QSet<qint64> listed = bundle.installedBookIds;
        for (const TafsirCatalogCategory& category : tafsirCatalog_.lastKnown()) {
            for (const TafsirCatalogBook& book : category.books) {
                if (listed.contains(book.id)) continue;
                listed.insert(book.id);
                BookModel model;
                model.id = book.id;
                model.name = book.name;
                model.arabicName = book.arabicName;
                model.type = book.type;
                model.category = TafsirCategoryModel{category.id, category.name, std::nullopt};
                TafsirModel entry;
                entry.bookId = book.id;
                entry.book = model;
                bundle.tafsirs.append(entry);
            }
        }
    }
    // Tests the downloaded list, not bundle.tafsirs, which may by now hold catalogue entries that
    // have no text.
    const bool anyBook = !downloaded.isEmpty();
    const char* notice = reason == OfflineReason::offline ? (anyBook ? kOfflineWithBooks : kOfflineWithoutBooks)
                                                          : (anyBook ? kServiceFailedWithBooks : kServiceFailedWithoutBooks);
    bundle.offlineNotice = QString::fromUtf8(notice);
    co_return bundle;
}

}  // namespace app
