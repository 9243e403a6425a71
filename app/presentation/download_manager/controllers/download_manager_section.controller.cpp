/*
 * Loads and lists what one download manager section offers: tafsir books, definition sources,
 * topic indexes or reciters. Work runs in two stages. A load fetches the section's catalogue,
 * falls back to stored or installed data and keeps the result in a member list; a rebuild then
 * combines that list with the installed rows and tasks and publishes rows and totals. Task updates
 * and the filter switch repeat only the second stage, so they cause no catalogue request. Rebuilds
 * do not overlap: one asked for during another is postponed.
 */
#include "app/presentation/download_manager/controllers/download_manager_section.controller.h"

#include "app/data/models/audio/everyayah_reciters.model.h"
#include "app/data/models/audio/mp3quran_reciters.model.h"
#include "app/data/services/offline/background_download_coordinator.h"
#include "app/data/services/definition_sources_catalog.service.h"
#include "app/data/services/installed_assets.service.h"
#include "app/data/services/mushaf_audio.service.h"
#include "app/data/services/tafsir_books_catalog.service.h"
#include "app/data/services/topic_index_catalog.service.h"
#include "app/infrastructure/errors/offline_errors.h"
#include "app/infrastructure/utils/safe_call.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>

namespace app {

namespace {

const char* const kDefinitionsNotice = "لعرض جميع المصادر وتنزيل المزيد منها، يُرجى الاتصال بالإنترنت ثم المحاولة مرة أخرى. ";
const char* const kBooksNotice = "لعرض جميع الكتب وتنزيل المزيد منها، يُرجى الاتصال بالإنترنت ثم المحاولة مرة أخرى.";
const char* const kIndexesNotice = "لعرض جميع الفهارس وتنزيل المزيد منها، يُرجى الاتصال بالإنترنت ثم المحاولة مرة أخرى.";
const char* const kRecitersNotice = "لعرض جميع القراء وتنزيل تلاواتهم، يُرجى الاتصال بالإنترنت ثم المحاولة مرة أخرى.";
const char* const kUpdateAvailable = "يتوفر تحديث — اضغط للتنزيل";
const char* const kDownloadSize = "حجم التنزيل: ";

// The Arabic texts above are UTF-8 bytes, so they have to be decoded as such; reading them as
// Latin-1 would garble them.
QString tr8(const char* text) { return QString::fromUtf8(text); }

// Trims as well as tests: " 2 " becomes "2", and a text of spaces becomes none. The builders count
// on this to treat a blank catalogue version as no version.
std::optional<QString> nonBlank(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty()) return std::nullopt;
    return text->trimmed();
}

std::optional<QString> textOf(const QVariantMap& row, const char* column) { return InstalledAssetsService::textOf(row, column); }
std::optional<qint64> intOf(const QVariantMap& row, const char* column) { return InstalledAssetsService::intOf(row, column); }

std::optional<QVariantMap> find(const QHash<QString, QVariantMap>& map, const QString& key) {
    auto it = map.constFind(key);
    return it == map.cend() ? std::nullopt : std::optional<QVariantMap>(*it);
}

// Prefers the Arabic name when it has text. The same title is shown and used for sorting, so the
// order on screen matches what is read.
QString bookTitle(const TafsirBookLite& book) {
    return book.arabicName && !book.arabicName->isEmpty() ? *book.arabicName : book.name;
}

template <typename Item>
struct Catalogue {
    QList<Item> items;
    // False together with an empty failure means that the server did answer, but with an empty
    // list.
    bool fromServer = false;
    std::optional<Failure> failure;  // why the server's catalogue did not come
};

// The server's catalogue; when it fails or is empty, the last-known copy, and when that is empty
// too, what the device has installed (if a reader is given). None once the owner has closed.
template <typename Item, typename Service>
QCoro::Task<std::optional<Catalogue<Item>>> catalogueOrFallback(Service* service, const platform::Controller* owner,
                                                                std::function<QCoro::Task<QList<Item>>()> installed) {
    auto call = [service] { return service->fetchFromServer(); };
    auto fetching = safeCall(call);
    Result<QList<Item>> list = co_await std::move(fetching);
    // The owner may have closed during the await. An empty optional tells the caller to stop,
    // which differs from a catalogue without items.
    if (owner->isClosed()) co_return std::nullopt;
    if (list && !list->isEmpty()) co_return Catalogue<Item>{*list, true};
    // Unreachable or failing: the fallback below, with the failure kept.
    std::optional<Failure> failure;
    if (!list) failure = list.error();
    QList<Item> fallback = service->lastKnown();
    // A section may pass no reader, as the indexes do. The test is needed because calling an empty
    // std::function throws.
    if (fallback.isEmpty() && installed) {
        auto reading = installed();
        fallback = co_await std::move(reading);
        if (owner->isClosed()) co_return std::nullopt;
    }
    co_return Catalogue<Item>{fallback, false, failure};
}

// One section's catalogue load: its notice and failure cleared and loading shown while the
// catalogue comes; `offlineNotice` when it is not the server's; `keep` stores it (false once the
// owner has closed), then the rows rebuild.
template <typename Item, typename Service>
QCoro::Task<> loadSection(DownloadManagerSectionController* owner, Service* service, platform::Rx<QString>* notice,
                          const char* offlineNotice, std::function<QCoro::Task<QList<Item>>()> installed,
                          std::function<QCoro::Task<bool>(QList<Item>, bool fromServer)> keep) {
    *notice = QString();
    // Resets the state of the previous attempt first, so an old failure is not shown next to a new
    // load.
    owner->catalogueFailure = std::nullopt;
    owner->loading = true;
    try {
        auto loadingCatalogue = catalogueOrFallback<Item>(service, owner, std::move(installed));
        const auto catalogue = co_await std::move(loadingCatalogue);
        if (!catalogue) co_return;
        owner->catalogueFailure = catalogue->failure;
        // The notice follows the source of the list and not its size: a full list from the
        // last-known copy still tells the user to connect.
        if (!catalogue->fromServer) *notice = tr8(offlineNotice);
        // Must come before the rebuild, since the builders read the member lists that keep fills.
        auto keeping = keep(catalogue->items, catalogue->fromServer);
        if (!co_await std::move(keeping)) co_return;
        auto building = owner->rebuildCurrentSection();
        co_await std::move(building);
        if (owner->isClosed()) co_return;
    } catch (...) {
    }
    // Reached after an exception too, so a failed load does not leave the loading state on.
    owner->loading = false;
}

// The installed rows and tasks of a section's packages, read once a rebuild, and the tally of
// what is installed (kept only where the asset database is).
struct PackageRows {
    InstalledAssetsService::Rows rows;
    bool hasDb = false;
    qint64 bytes = 0;
    int count = 0;

    struct Row {
        QString key;
        std::optional<QVariantMap> installed;
        DownloadRowStatus status;

        // A download counts as busy with a known progress or an indeterminate one. The builders'
        // filters let busy rows through, so a running download stays visible under the
        // downloaded-only filter.
        bool busy() const { return status.progress || status.indeterminate; }
        DownloadListItem item(const QString& title, std::optional<QString> subtitle, std::optional<qint64> expectedBytes) const {
            // The values are given by position and must follow the field order of
            // DownloadListItem. The installed size comes from the device's record and is empty
            // without one; the expected size comes from the catalogue.
            return DownloadListItem{key, title, std::move(subtitle), status.installed, status.progress, status.indeterminate, status.failed,
                                    status.errorLabel, installed ? intOf(*installed, "size_bytes") : std::nullopt, expectedBytes};
        }
    };

    // One package's row, counted into the tally when installed.
    Row row(const QString& key, std::optional<qint64> expectedBytes) {
        Row out{key, find(rows.installed, key), {}};
        out.status = downloadRowStatusFrom(expectedBytes, out.installed.has_value(), find(rows.tasks, key));
        // Making the row is what adds it to the tally. A record without a size still counts as a
        // package: records of 100 bytes and of no stated size give a count of 2 and 100 bytes.
        if (out.status.installed && hasDb) {
            ++count;
            bytes += out.installed ? intOf(*out.installed, "size_bytes").value_or(0) : 0;
        }
        return out;
    }

    void publishTo(platform::Rx<qint64>& installedBytes, platform::Rx<int>& installedCount) const {
        // Without the asset database the tally means nothing, so the totals already shown are left
        // alone.
        if (!hasDb) return;
        installedBytes = bytes;
        installedCount = count;
    }
};

QCoro::Task<PackageRows> readPackageRows(QStringList keys, bool books) {
    PackageRows out;
    out.hasDb = InstalledAssetsService::isAvailable();
    // With no database the query is given an empty key list, whatever packages were asked for.
    auto reading = InstalledAssetsService::rowsOf(out.hasDb ? keys : QStringList{}, books);
    out.rows = co_await std::move(reading);
    co_return out;
}

// A package row's line under its title: none while busy or failed; else the update, the download
// size, or `otherwise`.
std::optional<QString> packageSubtitle(const PackageRows::Row& row, bool update, std::optional<qint64> size,
                                       std::optional<QString> otherwise = std::nullopt) {
    // The order decides what is seen: failed and busy rows show nothing here, and an update hides
    // the size. A positive size comes before the other text, so a source with both a size and a
    // description shows the size, while one of size 0 shows its description.
    if (row.status.failed || row.busy()) return std::nullopt;
    if (update) return tr8(kUpdateAvailable);
    if (size && *size > 0) return tr8(kDownloadSize) + formatDownloadBytesAr(size);
    return otherwise;
}

}  // namespace

DownloadManagerSectionController::DownloadManagerSectionController(std::optional<DownloadSection> section)
    : initialSection_(section) {}

DownloadManagerSectionController::~DownloadManagerSectionController() { QObject::disconnect(downloadUpdates_); }

DownloadSection DownloadManagerSectionController::sectionFromArguments(const QVariant& arguments) {
    // The exact type test is the stricter of the two: canConvert alone also accepts values that
    // could merely be converted, such as an integer for an enum.
    if (arguments.canConvert<DownloadSection>() && arguments.metaType() == QMetaType::fromType<DownloadSection>())
        return arguments.value<DownloadSection>();
    if (arguments.typeId() == QMetaType::QVariantMap) {
        const QVariant inner = arguments.toMap().value(QStringLiteral("section"));
        if (inner.metaType() == QMetaType::fromType<DownloadSection>()) return inner.value<DownloadSection>();
    }
    // Anything not recognised opens the books, including a map whose "section" holds text instead
    // of the enum value.
    return DownloadSection::books;
}

// The section must be settled before refreshList, which picks its loader by it. The subscription
// is made before the load starts, so task changes during the load still schedule a rebuild.
void DownloadManagerSectionController::onInit() {
    if (initialSection_) section = *initialSection_;
    else if (auto* nav = platform::Nav::tryInstance()) section = sectionFromArguments(nav->arguments());
    else section = DownloadSection::books;
    items.clear();
    bookTabs = QList<DownloadBookTypeTab>{};
    reciterGroups = QList<DownloadCategoryGroup<DownloadAudioReciter>>{};
    if (auto* coordinator = platform::tryFind<BackgroundDownloadCoordinator>())
        downloadUpdates_ = connect(coordinator, &BackgroundDownloadCoordinator::taskUpdates, this, [this] { scheduleRebuild(); });
    refreshList();
}

void DownloadManagerSectionController::onClose() { QObject::disconnect(downloadUpdates_); }

// Turns a burst of task updates into one rebuild: while a timer is waiting, further calls return
// at once.
void DownloadManagerSectionController::scheduleRebuild() {
    if (refreshScheduled_) return;
    refreshScheduled_ = true;
    platform::Clock::current().singleShot(kRefreshDelayMs, this, [this] {
        // Dropped before rebuilding, so that an update arriving during the rebuild can set a new
        // timer.
        refreshScheduled_ = false;
        if (isClosed()) return;
        rebuildCurrentSection();
    });
}

// A call made while a rebuild runs returns early and leaves a scheduled one behind, so its caller
// cannot assume that the rows are already new. The postponed run picks up whatever changed in the
// meantime, such as the filter.
QCoro::Task<> DownloadManagerSectionController::rebuildCurrentSection() {
    if (refreshing_) {
        scheduleRebuild();
        co_return;
    }
    refreshing_ = true;
    auto alive = keepAlive();
    try {
        auto building = runBuilder();
        co_await std::move(building);
    } catch (...) {
        // Errors stop here: callers do not see them, and refreshing_ is still cleared below, so
        // later rebuilds can run.
        qDebug().noquote() << QStringLiteral("DownloadManagerSectionController: rebuild failed: ") + errorText(std::current_exception());
    }
    refreshing_ = false;
}

QCoro::Task<> DownloadManagerSectionController::runBuilder() {
    ++rebuilds_;
    // Only the chosen branch of the conditional is evaluated, so just one builder is started. The
    // recitations are the final case, with no test of their own here.
    QCoro::Task<> building = section == DownloadSection::definitions ? buildDefinitionRows()
                             : section == DownloadSection::books       ? buildBookTabs()
                             : section == DownloadSection::indexes     ? buildIndexRows()
                                                                       : buildRecitationGroups();
    co_await std::move(building);
}

void DownloadManagerSectionController::toggleShowOnlyDownloaded() {
    // Only the rows depend on the filter, so a rebuild from the lists already held is enough.
    showOnlyDownloaded = !showOnlyDownloaded.peek();
    rebuildCurrentSection();
}

QString DownloadManagerSectionController::installedSummaryAr() const {
    // Read untracked: the header follows these values by their signals, and is made inside other
    // views' tracked builds, which must not follow them.
    const int count = installedCount.peek();
    const qint64 bytes = installedBytes.peek();
    // Bytes without a count come from the reciters, whose partial files add to the total: 0 surahs
    // and 500 bytes give the text for incomplete files. A count without bytes shows the count
    // alone.
    if (count > 0) {
        QString text = QString::number(count) + QStringLiteral(" على هذا الجهاز");
        if (bytes >= 1) text += QStringLiteral(" · ") + formatDownloadBytesAr(bytes);
        return text;
    }
    if (bytes >= 1) return QStringLiteral("ملفات غير مكتملة · ") + formatDownloadBytesAr(bytes);
    return {};
}

// Fetches the section's catalogue again and then rebuilds its rows, whereas rebuildCurrentSection
// works from the catalogue already held.
QCoro::Task<> DownloadManagerSectionController::refreshList() {
    auto alive = keepAlive();
    QCoro::Task<> loadingTask = section == DownloadSection::definitions ? loadDefinitions()
                                : section == DownloadSection::books       ? loadBooks()
                                : section == DownloadSection::indexes     ? loadIndexes()
                                                                          : loadRecitations();
    co_await std::move(loadingTask);
}

// ---- catalogue loads

QCoro::Task<> DownloadManagerSectionController::loadDefinitions() {
    auto* service = platform::tryFind<DefinitionSourcesCatalogService>();
    if (!service) co_return;
    // Both lambdas go into std::function parameters held by the coroutine frames that call them,
    // so the captured pointer remains valid while the tasks they start are suspended.
    auto loadingTask = loadSection<DefinitionSourceLite>(
        this, service, &definitionsNotice, kDefinitionsNotice, [this] { return installedDefinitionSources(); },
        [this](QList<DefinitionSourceLite> sources, bool) -> QCoro::Task<bool> {
            definitionSources_ = std::move(sources);
            co_return true;
        });
    co_await std::move(loadingTask);
}

QCoro::Task<> DownloadManagerSectionController::loadBooks() {
    auto* service = platform::tryFind<TafsirBooksCatalogService>();
    if (!service) co_return;
    auto loadingTask = loadSection<TafsirBookCategoryLite>(
        this, service, &booksNotice, kBooksNotice, [this] { return installedBooksAsCategories(); },
        [this](QList<TafsirBookCategoryLite> categories, bool fromServer) -> QCoro::Task<bool> {
            tafsirCategories_ = std::move(categories);
            // The repair runs only for a list that came from the server. It is awaited before
            // returning, so the rebuild that follows reads the records after the repair.
            if (!fromServer) co_return true;
            auto repairing = repairBookMetadata();
            co_await std::move(repairing);
            co_return !isClosed();
        });
    co_await std::move(loadingTask);
}

QCoro::Task<> DownloadManagerSectionController::loadIndexes() {
    auto* service = platform::tryFind<TopicIndexCatalogService>();
    if (!service) co_return;
    // Installed indexes join the catalogue either way, so the fallback stops at the last copy.
    auto loadingTask = loadSection<TopicIndexModel>(
        this, service, &indexesNotice, kIndexesNotice, {}, [this](QList<TopicIndexModel> catalogue, bool) -> QCoro::Task<bool> {
            auto extending = withInstalledIndexes(std::move(catalogue));
            QList<TopicIndexModel> indexes = co_await std::move(extending);
            // Returning false makes loadSection stop, so nothing is stored or rebuilt for a closed
            // screen.
            if (isClosed()) co_return false;
            topicIndexes_ = std::move(indexes);
            co_return true;
        });
    co_await std::move(loadingTask);
}

// Does not go through loadSection, because the audio service keeps the recitations and their
// failure in its own values, which are read after the call.
QCoro::Task<> DownloadManagerSectionController::loadRecitations() {
    recitersNotice = QString();
    catalogueFailure = std::nullopt;
    loading = true;
    if (auto* audio = platform::tryFind<MushafAudioService>()) {
        // An exception is ignored here, since the outcome is judged by the list that the service
        // holds afterwards.
        try {
            auto loadingTask = audio->loadRecitations();
            co_await std::move(loadingTask);
        } catch (...) {
        }
        if (isClosed()) co_return;
        recitations_ = audio->recitations.peek();
        // The failure is passed on only when there is nothing to list; recitations the service
        // still holds are shown without it.
        if (recitations_.isEmpty()) catalogueFailure = audio->recitationsFailure.peek();
    }
    if (recitations_.isEmpty()) recitersNotice = tr8(kRecitersNotice);
    try {
        // Runs even without recitations, because the built-in per-ayah and whole-surah reciters,
        // along with those found on the device, still make rows.
        auto building = rebuildCurrentSection();
        co_await std::move(building);
        if (isClosed()) co_return;
    } catch (...) {
    }
    loading = false;
}

QCoro::Task<QList<DefinitionSourceLite>> DownloadManagerSectionController::installedDefinitionSources() {
    return InstalledAssetsService::installedDefinitionSources();
}

QCoro::Task<QList<TafsirBookCategoryLite>> DownloadManagerSectionController::installedBooksAsCategories() {
    return InstalledAssetsService::installedBooksAsCategories(QStringLiteral("الكتب المحمّلة على هذا الجهاز"));
}

// Appends the installed indexes that the catalogue lacks and remembers their ids. With catalogue
// ids 1 and 3 and installed ids 5, 3 and 2, the result runs 1, 3, 2, 5, and the remembered ids are
// 2 and 5.
QCoro::Task<QList<TopicIndexModel>> DownloadManagerSectionController::withInstalledIndexes(QList<TopicIndexModel> catalog) {
    uncataloguedIndexIds_.clear();
    QList<TopicIndexModel> installed;
    if (InstalledAssetsService::isAvailable()) {
        try {
            auto reading = InstalledAssetsService::installedIndexSummaries();
            installed = co_await std::move(reading);
        } catch (...) {
            // A failed read counts as nothing installed, so the catalogue itself is still
            // returned.
            installed.clear();
        }
        if (isClosed()) co_return catalog;
    }
    QSet<qint64> known;
    for (const auto& i : catalog) known.insert(i.id);
    // Sorting by id gives the appended indexes the same order on each load, whatever order the
    // read returned.
    std::sort(installed.begin(), installed.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    for (const auto& i : installed) {
        if (known.contains(i.id)) continue;
        catalog << i;
        uncataloguedIndexIds_.insert(i.id);
    }
    co_return catalog;
}

QCoro::Task<> DownloadManagerSectionController::repairBookMetadata() {
    auto* catalog = platform::tryFind<TafsirBooksCatalogService>();
    if (!catalog) co_return;
    auto repairing = InstalledAssetsService::repairBookMetadata(*catalog);
    co_await std::move(repairing);
}

// ---- rows

QCoro::Task<> DownloadManagerSectionController::buildDefinitionRows() {
    // Each builder checks that its own section is open, so it cannot publish rows or totals over
    // another's.
    if (section != DownloadSection::definitions) co_return;
    QStringList keys;
    for (const auto& s : definitionSources_) keys << InstalledAssetsService::definitionSourceKey(s.id);
    auto reading = readPackageRows(keys, false);
    PackageRows rows = co_await std::move(reading);
    if (isClosed()) co_return;
    QList<DownloadListItem> out;
    for (const auto& source : definitionSources_) {
        const auto row = rows.row(InstalledAssetsService::definitionSourceKey(source.id), source.size);
        // Keeps installed and busy rows under the filter. A failed download that is neither of
        // these is hidden.
        if (showOnlyDownloaded.peek() && !row.status.installed && !row.busy()) continue;
        const auto sourceVersion = nonBlank(source.version);
        // Any difference between the versions counts as an update; neither is tested for being
        // newer. An installed source without a recorded version is offered the update too, while a
        // blank catalogue version offers none.
        const bool update = row.status.installed && sourceVersion &&
                            (!row.installed || textOf(*row.installed, "version").value_or(QString()) != *sourceVersion);
        out << row.item(source.name, packageSubtitle(row, update, source.size, nonBlank(source.info)), source.size);
    }
    rows.publishTo(installedBytes, installedCount);
    items.assignAll(out);
}

QCoro::Task<> DownloadManagerSectionController::buildBookTabs() {
    if (section != DownloadSection::books) co_return;
    struct Pair {
        TafsirBookLite book;
        const TafsirBookCategoryLite* category;
    };
    QList<QString> typeKeys;
    QHash<QString, QList<Pair>> byType;
    QStringList keys;
    for (const auto& category : tafsirCategories_) {
        for (const auto& book : category.books) {
            // Types are trimmed before grouping, so "x" and "x " share a tab; a missing or blank
            // type goes under the unknown key.
            const QString type = book.type ? book.type->trimmed() : QString();
            const QString typeKey = type.isEmpty() ? QString::fromLatin1(kUnknownBookTypeKey) : type;
            // QHash keeps no order, so the types are also listed as they are first met. The sort
            // below starts from this list.
            if (!byType.contains(typeKey)) typeKeys << typeKey;
            byType[typeKey] << Pair{book, &category};
            keys << InstalledAssetsService::tafsirBookKey(book.id);
        }
    }
    auto labelOf = [](const QString& key) {
        return tafsirBookTypeDisplayLabel(key == QLatin1String(kUnknownBookTypeKey) ? std::nullopt : std::optional<QString>(key));
    };
    // Tabs are ordered by the label the user sees and not by the key. Because the sort is stable,
    // types with equal labels stay in the order they were met.
    std::stable_sort(typeKeys.begin(), typeKeys.end(), [&](const QString& a, const QString& b) { return labelOf(a) < labelOf(b); });
    // A book may stand in more than one category, and one read per key is enough.
    keys.removeDuplicates();
    auto reading = readPackageRows(keys, true);
    PackageRows rows = co_await std::move(reading);
    if (isClosed()) co_return;
    QList<DownloadBookTypeTab> tabs;
    for (const QString& typeKey : typeKeys) {
        QList<Pair> pairs = byType.value(typeKey);
        // Sorting by category id first puts the books of a category next to each other; the
        // grouping loop below depends on that.
        std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
            if (a.category->id != b.category->id) return a.category->id < b.category->id;
            return bookTitle(a.book) < bookTitle(b.book);
        });
        DownloadBookTypeTab tab{typeKey, labelOf(typeKey), {}};
        std::optional<qint64> groupCategory;
        for (const Pair& p : pairs) {
            const auto row = rows.row(InstalledAssetsService::tafsirBookKey(p.book.id), p.book.expectedSizeBytes);
            if (showOnlyDownloaded.peek() && !row.status.installed && !row.busy()) continue;
            // A version in bookVersions wins over the one in the installed record, which is
            // consulted only when that map lacks the book.
            std::optional<QString> offlineVersion = rows.rows.bookVersions.contains(p.book.id)
                                                        ? std::optional<QString>(rows.rows.bookVersions.value(p.book.id))
                                                        : (row.installed ? textOf(*row.installed, "version") : std::nullopt);
            const auto catalogVersion = nonBlank(p.book.version);
            const bool update = row.status.installed && catalogVersion && (!offlineVersion || *offlineVersion != *catalogVersion);
            const DownloadListItem item =
                row.item(bookTitle(p.book), packageSubtitle(row, update, p.book.expectedSizeBytes), p.book.expectedSizeBytes);
            // Opens a group whenever the category changes: ids 2, 2, 5 give two groups. The empty
            // optional differs from any id, so the first visible book opens one as well. Filtered
            // books are skipped earlier, which is why no empty group appears and last() has a
            // group to return.
            if (groupCategory != p.category->id) {
                groupCategory = p.category->id;
                tab.groups << DownloadCategoryGroup<DownloadListItem>{p.category->name, {}};
            }
            tab.groups.last().items << item;
        }
        // A type whose books are all hidden by the filter gets no tab.
        if (!tab.groups.isEmpty()) tabs << tab;
    }
    rows.publishTo(installedBytes, installedCount);
    bookTabs = tabs;
}

QCoro::Task<> DownloadManagerSectionController::buildIndexRows() {
    if (section != DownloadSection::indexes) co_return;
    QStringList keys;
    for (const auto& i : topicIndexes_) keys << InstalledAssetsService::topicIndexKey(i.id);
    auto reading = readPackageRows(keys, false);
    PackageRows rows = co_await std::move(reading);
    if (isClosed()) co_return;
    QList<DownloadListItem> out;
    for (const auto& index : topicIndexes_) {
        const auto row = rows.row(InstalledAssetsService::topicIndexKey(index.id), std::nullopt);
        // An index known only from the device disappears once it is removed and no longer busy,
        // even with the filter off. Its entry stays in topicIndexes_ until the next load, so it
        // has to be skipped here.
        if (uncataloguedIndexIds_.contains(index.id) && !row.status.installed && !row.busy()) continue;
        if (showOnlyDownloaded.peek() && !row.status.installed && !row.busy()) continue;
        out << row.item(index.name, packageSubtitle(row, false, std::nullopt, nonBlank(index.description)), std::nullopt);
    }
    rows.publishTo(installedBytes, installedCount);
    items.assignAll(out);
}

QCoro::Task<> DownloadManagerSectionController::buildRecitationGroups() {
    if (section != DownloadSection::quranAudio) co_return;
    // Both maps are keyed by the encoded form of a reciter reference, the same text that rowsOf
    // produces to look them up.
    QMap<QString, QMap<int, InstalledSurahAudio>> installed;
    QMap<QString, qint64> partial;
    if (InstalledAssetsService::isAvailable()) {
        auto readingInstalled = InstalledAssetsService::installedAudioByReciter();
        installed = co_await std::move(readingInstalled);
        if (isClosed()) co_return;
        auto readingPartial = InstalledAssetsService::partialAudioBytesByReciter();
        partial = co_await std::move(readingPartial);
        if (isClosed()) co_return;
    }
    QList<ReciterRef> qf, perAyah, whole;
    for (const auto& r : recitations_) qf << ReciterRef::qf(r.id);
    for (const auto& r : everyayahReciters()) perAyah << r.ref();
    for (const auto& r : mp3QuranReciters()) whole << ReciterRef{ReciterSource::mp3quran, QString::number(r.id)};
    QStringList keys = installed.keys();
    for (const QString& k : partial.keys())
        if (!keys.contains(k)) keys << k;
    // Adds reciters that have files on the device but are missing from the known lists, so their
    // downloads can still be seen. Keys that cannot be decoded are skipped.
    for (const QString& key : keys) {
        const auto ref = ReciterRef::decode(key);
        if (!ref) continue;
        // rowsOf dereferences the numeric id of such a reference, so one without a usable number
        // must be left out here.
        if (ref->source == ReciterSource::qf && !ref->qfId()) continue;
        QList<ReciterRef>& list = ref->source == ReciterSource::qf ? qf : ref->source == ReciterSource::everyayah ? perAyah : whole;
        if (!list.contains(*ref)) list << *ref;
    }
    qint64 totalBytes = 0;
    int totalCount = 0;
    // Adds to the shared totals as it goes, so each of the three lists is passed through exactly
    // once.
    auto rowsOf = [&](const QList<ReciterRef>& refs) {
        QList<DownloadAudioReciter> out;
        for (const ReciterRef& ref : refs) {
            const QString wire = ref.encode();
            // Starts from the partial bytes and then adds the saved surahs: 5 partial bytes with
            // surahs of 10 and 20 bytes give a count of 2 and 35 bytes.
            qint64 bytes = partial.value(wire, 0);
            int count = 0;
            for (const auto& s : installed.value(wire)) {
                bytes += s.sizeBytes;
                ++count;
            }
            // Added before the filter test, so the totals are the same whether the filter is on or
            // off.
            totalBytes += bytes;
            totalCount += count;
            if (showOnlyDownloaded.peek() && count == 0 && bytes == 0) continue;
            std::optional<QString> tally;
            if (count > 0) tally = surahCountLabelAr(count) + QStringLiteral(" · ") + formatDownloadBytesAr(bytes);
            else if (bytes >= 1) tally = QStringLiteral("ملفات غير مكتملة · ") + formatDownloadBytesAr(bytes);
            QString name;
            std::optional<QString> subtitle = tally;
            switch (ref.source) {
            case ReciterSource::qf: {
                // The name comes from the loaded recitation, then from the built-in names, and
                // finally from the id itself, so a reciter found only on the device still gets a
                // label.
                const auto it = std::find_if(recitations_.cbegin(), recitations_.cend(), [&](const Recitation& r) { return r.id == *ref.qfId(); });
                if (it != recitations_.cend() && !it->name.isEmpty()) name = it->name;
                else if (auto builtIn = builtInRecitationName(*ref.qfId())) name = *builtIn;
                else name = QStringLiteral("قارئ ") + ref.id;
                // The style is shown only when there is no tally of files, which takes precedence.
                if (!subtitle && it != recitations_.cend()) subtitle = it->style;
                break;
            }
            case ReciterSource::everyayah: name = everyayahReciterFor(ref.id) ? everyayahReciterFor(ref.id)->name : ref.id; break;
            case ReciterSource::mp3quran: name = mp3QuranReciterFor(ref.id) ? mp3QuranReciterFor(ref.id)->name : ref.id; break;
            }
            out << DownloadAudioReciter{ref, name, subtitle};
        }
        return out;
    };
    const QList<DownloadAudioReciter> byWord = rowsOf(qf);
    QList<DownloadAudioReciter> byAyah = rowsOf(perAyah);
    // The per-ayah and whole-surah reciters share one group, with the per-ayah ones first.
    byAyah += rowsOf(whole);
    QList<DownloadCategoryGroup<DownloadAudioReciter>> groups;
    if (!byWord.isEmpty()) groups << DownloadCategoryGroup<DownloadAudioReciter>{QStringLiteral("تحديد بالكلمة"), byWord};
    if (!byAyah.isEmpty()) groups << DownloadCategoryGroup<DownloadAudioReciter>{QStringLiteral("تحديد بالآية"), byAyah};
    // Set without asking for the database, unlike publishTo: when it is not available, both totals
    // become 0.
    installedBytes = totalBytes;
    installedCount = totalCount;
    reciterGroups = groups;
}

// Reads the tabs with get() so that a tracked view follows them, whereas downloadAllInBookTab
// reads the same rows with peek(). Both see the tabs as filtered.
DownloadTally DownloadManagerSectionController::pendingInBookTab(const QString& typeKey) const {
    QList<DownloadListItem> rows;
    for (const auto& tab : bookTabs.get())
        if (tab.typeKey == typeKey)
            for (const auto& g : tab.groups) rows += g.items;
    return pendingDownloadTallyOf(rows);
}

QString DownloadManagerSectionController::bookCountLabelAr(qint64 n) {
    // The word forms go by position: plural, counted singular, one, two. The two labels below
    // follow the same order.
    return arabicCountLabelAr(n, QStringLiteral("كتب"), QStringLiteral("كتاباً"), QStringLiteral("كتاب واحد"), QStringLiteral("كتابان"));
}
QString DownloadManagerSectionController::indexCountLabelAr(qint64 n) {
    return arabicCountLabelAr(n, QStringLiteral("فهارس"), QStringLiteral("فهرساً"), QStringLiteral("فهرس واحد"), QStringLiteral("فهرسان"));
}
QString DownloadManagerSectionController::definitionCountLabelAr(qint64 n) {
    return arabicCountLabelAr(n, QStringLiteral("مصادر"), QStringLiteral("مصدراً"), QStringLiteral("مصدر واحد"), QStringLiteral("مصدران"));
}

}  // namespace app
