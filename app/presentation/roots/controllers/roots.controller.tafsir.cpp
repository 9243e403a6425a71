// The definitions of the shown root and the source whose text the root page shows. Online they
// come from the service, one per source; offline, or when the service fails, from the sources
// downloaded to the device, and the notice says what is missing. Every load checks the view
// number after each wait and stops once another view took over.
#include "app/data/models/definitions/definition_sources_catalog.model.h"
#include "app/data/models/downloads/download_section.model.h"
#include "app/data/models/roots/root_definition.model.h"
#include "app/data/services/definition_sources_catalog.service.h"
#include "app/data/services/offline_library.service.h"
#include "app/data/services/source_favorites.service.h"
#include "app/infrastructure/analytics/track.h"
#include "app/infrastructure/errors/app_log.h"
#include "app/presentation/roots/controllers/roots.controller.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"

#include <QVariant>

#include <algorithm>
#include <exception>

namespace app {

namespace {

// Without a stated order a source sorts after every ordered one.
constexpr qint64 kMissingOrder = qint64(1) << 30;

// For a device with no downloaded source at all. Like the other notices, the text is built on the
// first call and lives until the program ends, which is why a reference can be returned.
const QString& noDictionariesNotice() {
    static const QString t = QStringLiteral("لا توجد معاجم محمّلة على هذا الجهاز. نزّل معجماً لاستخدامه دون اتصال.");
    return t;
}
// For a device that has downloaded sources, none of which holds the shown root.
const QString& rootNotInDictionariesNotice() {
    static const QString t = QStringLiteral("لا يوجد شرح لهذا الجذر ضمن المعاجم المحمّلة على هذا الجهاز.");
    return t;
}
// Concerns a single picked source: it is downloaded, but no text for this root could be read from
// it.
const QString& notSavedForSourceNotice() {
    static const QString t = QStringLiteral("لا يوجد شرح محفوظ لهذا الجذر ضمن هذا المصدر على الجهاز.");
    return t;
}
// Also about a single picked source, one that offline reading cannot serve because it is not on
// the device.
const QString& sourceNeedsConnectionNotice() {
    static const QString t =
        QStringLiteral("هذا المصدر غير متاح دون اتصال بالإنترنت. اتصل بالإنترنت أو نزّل المصدر لاستخدامه دون اتصال.");
    return t;
}

// One source per slug: a later one replaces the earlier in the earlier one's place.
QList<DefinitionSource> onePerSlug(const QList<DefinitionSource>& sources) {
    // With slugs a, b, a the result has two entries: the second a in first place, then b.
    QList<DefinitionSource> out;
    for (const DefinitionSource& s : sources) {
        auto it = std::find_if(out.begin(), out.end(), [&s](const DefinitionSource& o) { return o.slug == s.slug; });
        if (it == out.end()) out.append(s);
        else *it = s;
    }
    return out;
}

std::optional<DefinitionSource> sourceWithSlug(const QList<DefinitionSource>& sources, const QString& slug) {
    for (const DefinitionSource& s : sources)
        if (s.slug == slug) return s;
    return std::nullopt;
}

}  // namespace

// Empty both without an entry and for an entry that has no root text; callers treat the two alike,
// as nothing to load.
QString RootsController::shownRootText() const { return root.peek() ? root.peek()->root.value_or(QString()) : QString(); }

// Each call hands the caller a reader of its own. Callers keep it in a local across their waits
// and treat a null one as having no offline store.
std::unique_ptr<OfflineDefinitions> RootsController::offlineDefinitionsReader() const {
    // Throws while the database was never opened: that is a fault of the start-up, not "none".
    return OfflineDefinitions::open();
}

QCoro::Task<bool> RootsController::isOffline() {
    QCoro::Task<std::optional<bool>> asked = connectionState();
    const std::optional<bool> online = co_await std::move(asked);
    // An unknown state is an empty optional, which does not equal false. It therefore counts as
    // online, and the service is tried before the downloaded sources.
    co_return online == false;
}

std::optional<QString> RootsController::defaultDefinitionSourceSlug() const {
    // A registered favorites service takes precedence over the application-wide one.
    if (auto* favorites = platform::tryFind<SourceFavoritesService>()) return favorites->getDefault();
    return SourceFavoritesService::app().getDefault();
}

// The map is sorted by slug, so the display order held in definitionSources is lost here.
QMap<QString, QString> RootsController::availableTafsirs() const {
    QMap<QString, QString> out;
    for (const DefinitionSource& s : definitionSources.peek()) out.insert(s.slug, s.name);
    return out;
}

void RootsController::setDefinitionFontSize(double size) {
    definitionFontSize = std::clamp(size, kMinDefinitionFontSize, kMaxDefinitionFontSize);
}

// Loads the definitions for the current view, then selects one source through changeTafsir. Being
// offline and a failed service call share one fallback path. A load that loses its view returns
// early and leaves the loading flag to the view that took over.
QCoro::Task<> RootsController::fetchAllRootDefinitions(QString rootText) {
    auto alive = keepAlive();
    const int v = viewSerial_;
    isLoadingDefinitions = true;
    // An exception is held here so that the loading flag can be lowered before it is passed on to
    // the caller.
    std::exception_ptr error;
    try {
        definitions.clear();
        tafsirText = std::nullopt;
        unavailableSourceId = std::nullopt;
        // Done before the connection is known, because both ways into the fallback rely on the
        // sets of downloaded sources it fills.
        QCoro::Task<> availability = loadOfflineAvailability(v);
        co_await std::move(availability);
        QCoro::Task<bool> asked = isOffline();
        const bool offline = co_await std::move(asked);
        // A newer view owns the loading flag.
        if (isClosed() || v != viewSerial_) co_return;
        if (offline) {
            QCoro::Task<> fallback = fallBackToOfflineDefinitions(v);
            co_await std::move(fallback);
        } else {
            QCoro::Task<Result<QList<RootDefinitionModel>>> load = search_->getRootDefinitions(rootText);
            const Result<QList<RootDefinitionModel>> list = co_await std::move(load);
            if (isClosed() || v != viewSerial_) co_return;
            if (!list) {
                QCoro::Task<> fallback = fallBackToOfflineDefinitions(v);
                co_await std::move(fallback);
            } else {
                isOfflineDefinitions = false;
                definitionNotice = QString();
                offlineBanner = QString();
                unavailableSourceId = std::nullopt;
                // The list must be in place before changeTafsir runs, as that method looks the
                // slug up in it.
                definitions.assignAll(*list);
                setAvailableSourcesFromDefinitions(*list);
                cacheSourcesForOfflineUse(*list);
                // The stored default source wins if it has an entry for this root, otherwise the
                // first one is taken. With an empty list nothing is selected and the text stays
                // unset.
                std::optional<RootDefinitionModel> shown = preferredRootDefinition(*list, defaultDefinitionSourceSlug());
                if (!shown && !list->isEmpty()) shown = list->first();
                if (shown) {
                    QCoro::Task<> select = changeTafsir(shown->source.slug, QStringLiteral("auto"));
                    co_await std::move(select);
                }
            }
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (!isClosed() && v == viewSerial_) isLoadingDefinitions = false;
    if (error) std::rethrow_exception(error);
}

// Keeps a definitions error from ending the search that asked for them: it is logged, and the
// caller goes on to its remaining steps. retryRootDefinitionsLoad calls the load directly and so
// passes errors on.
QCoro::Task<> RootsController::loadDefinitionsOfShownRoot(QString rootText) {
    auto alive = keepAlive();
    try {
        QCoro::Task<> load = fetchAllRootDefinitions(rootText);
        co_await std::move(load);
    } catch (const std::exception& e) {
        AppLog::debug(QStringLiteral("RootsController"), QStringLiteral("definitions not loaded"),
                      QString::fromUtf8(e.what()));
    }
}

// Fills two sets: the sources on the device, and those among them that have a text for the shown
// root. The caller passes its view number, which is checked after each wait before anything is
// written.
QCoro::Task<> RootsController::loadOfflineAvailability(int v) {
    auto alive = keepAlive();
    std::unique_ptr<OfflineDefinitions> reader = offlineDefinitionsReader();
    if (!reader) {
        // Without a reader both sets are emptied, so that ids from an earlier load do not linger.
        downloadedSourceIds = QSet<qint64>();
        offlineRootSourceIds = QSet<qint64>();
        co_return;
    }
    QCoro::Task<QSet<qint64>> downloadedTask = reader->loadDownloadedSourceIds();
    const QSet<qint64> downloaded = co_await std::move(downloadedTask);
    if (isClosed() || v != viewSerial_) co_return;
    downloadedSourceIds = downloaded;
    // Read after the view check, so the text belongs to the view this load was started for.
    const QString text = shownRootText();
    QSet<qint64> holding;
    if (!text.isEmpty()) {
        QCoro::Task<QSet<qint64>> holdingTask = reader->loadSourceIdsWithDefinitionFor(text);
        holding = co_await std::move(holdingTask);
    }
    if (isClosed() || v != viewSerial_) co_return;
    // The intersection keeps out sources that have a text but are not listed as downloaded:
    // holding {1, 2, 5} with downloaded {2, 5, 7} gives {2, 5}. An entry without root text gives
    // an empty set.
    offlineRootSourceIds = holding & downloadedSourceIds.peek();
}

// The order of steps matters: the sources are listed, then sorted, then paired with their texts,
// and the choice of a source reads the results of all three.
QCoro::Task<> RootsController::fallBackToOfflineDefinitions(int v) {
    auto alive = keepAlive();
    // Set first, since the sorting below does nothing while this is false and changeTafsir reads
    // it to decide whether to look on the device.
    isOfflineDefinitions = true;
    QCoro::Task<> sources = populateAvailableSourcesFromCatalogOrOffline(v);
    co_await std::move(sources);
    if (isClosed() || v != viewSerial_) co_return;
    sortSourcesByOfflineAvailability();
    QCoro::Task<> texts = populateOfflineRootDefinitions(v);
    co_await std::move(texts);
    if (isClosed() || v != viewSerial_) co_return;
    const bool noneDownloaded = downloadedSourceIds.peek().isEmpty();
    if (!offlineRootSourceIds.peek().isEmpty()) definitionNotice = QString();
    else definitionNotice = noneDownloaded ? noDictionariesNotice() : rootNotInDictionariesNotice();
    offlineBanner = noneDownloaded
                        ? QStringLiteral("أنت غير متصل بالإنترنت ولا توجد معاجم محمّلة على هذا الجهاز.")
                        : QStringLiteral("أنت غير متصل بالإنترنت — تظهر المعاجم المحمّلة فقط. اتصل بالإنترنت لعرض بقية المعاجم.");
    // changeTafsir comes last and may replace the notice set above: a source with a text empties
    // it, and one that is not downloaded puts its own notice there.
    const std::optional<QString> slug = preferredOfflineSlug();
    if (slug && !slug->isEmpty()) {
        QCoro::Task<> select = changeTafsir(*slug, QStringLiteral("auto"));
        co_await std::move(select);
    }
}

// Starts from the last known catalog, so sources that are not downloaded can be listed too, and
// adds downloaded ones the catalog lacks.
QCoro::Task<> RootsController::populateAvailableSourcesFromCatalogOrOffline(int v) {
    auto alive = keepAlive();
    QList<DefinitionSource> list;
    if (auto* catalog = platform::tryFind<DefinitionSourcesCatalogService>()) {
        for (const DefinitionSourceLite& e : catalog->lastKnown())
            list << DefinitionSource{e.id, e.name, e.slug, e.info, e.category, e.order};
    }
    if (std::unique_ptr<OfflineDefinitions> reader = offlineDefinitionsReader()) {
        QCoro::Task<QList<DefinitionSource>> offlineTask = reader->loadOfflineSources();
        const QList<DefinitionSource> offline = co_await std::move(offlineTask);
        if (isClosed() || v != viewSerial_) co_return;
        // The comparison is by id, so a catalog entry wins over the downloaded record with the
        // same id. Where ids differ but slugs agree, onePerSlug lets the downloaded one win,
        // because it comes later in the list.
        QSet<qint64> known;
        for (const DefinitionSource& s : list) known.insert(s.id);
        for (const DefinitionSource& s : offline)
            if (!known.contains(s.id)) list << s;
    }
    definitionSources.assignAll(onePerSlug(list));
}

void RootsController::sortSourcesByOfflineAvailability() {
    if (!isOfflineDefinitions.peek()) return;
    const QSet<qint64> holding = offlineRootSourceIds.peek();
    const QSet<qint64> downloaded = downloadedSourceIds.peek();
    // Sources with a text for this root come first, then other downloaded ones, then the rest. The
    // stated order counts just within a rank: A (order 1, not downloaded), B (order 9, has the
    // text) and C (order 4, downloaded without it) sort as B, C, A.
    auto rank = [&](const DefinitionSource& s) { return holding.contains(s.id) ? 0 : downloaded.contains(s.id) ? 1 : 2; };
    QList<DefinitionSource> sorted = definitionSources.peek();
    // Stable, so sources with equal rank and order keep their places from the list built before.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const DefinitionSource& a, const DefinitionSource& b) {
        const int ra = rank(a), rb = rank(b);
        if (ra != rb) return ra < rb;
        return a.order.value_or(kMissingOrder) < b.order.value_or(kMissingOrder);
    });
    definitionSources.assignAll(sorted);
}

// Makes one definition for each listed source, in the sorted order, including those without a
// text. changeTafsir skips such blank entries while offline and works out the reason instead.
QCoro::Task<> RootsController::populateOfflineRootDefinitions(int v) {
    auto alive = keepAlive();
    std::unique_ptr<OfflineDefinitions> reader = offlineDefinitionsReader();
    const QString text = shownRootText();
    if (!reader || text.isEmpty()) {
        definitions.clear();
        co_return;
    }
    QMap<qint64, QString> texts;
    // With nothing downloaded the read is skipped and the entries below all get an empty text.
    if (!downloadedSourceIds.peek().isEmpty()) {
        QCoro::Task<QMap<qint64, QString>> load =
            reader->loadDefinitionsBySourceFor(text, QList<qint64>(downloadedSourceIds.peek().begin(),
                                                                   downloadedSourceIds.peek().end()));
        texts = co_await std::move(load);
    }
    if (isClosed() || v != viewSerial_) co_return;
    QList<RootDefinitionModel> list;
    // A source missing from the map yields an empty string, not an error.
    for (const DefinitionSource& s : definitionSources.peek())
        list << RootDefinitionModel{std::nullopt, text, texts.value(s.id), s};
    definitions.assignAll(list);
}

// Prefers a source that can show this root: the current pick, then the stored default, then the
// first in the list. If none can, it falls back to a source that at least gives the page something
// to select. The result is empty when there is neither a pick nor a source.
std::optional<QString> RootsController::preferredOfflineSlug() const {
    const QList<DefinitionSource>& sources = definitionSources.peek();
    const QSet<qint64>& holding = offlineRootSourceIds.peek();
    const QString selected = selectedTafsir.peek();
    // Slugs have to be turned into ids first, because the availability set holds ids.
    auto holds = [&](const QString& slug) {
        const std::optional<DefinitionSource> s = sourceWithSlug(sources, slug);
        return s && holding.contains(s->id);
    };
    if (!selected.isEmpty() && holds(selected)) return selected;
    const std::optional<QString> stored = defaultDefinitionSourceSlug();
    if (stored && holds(*stored)) return stored;
    for (const DefinitionSource& s : sources)
        if (holding.contains(s.id)) return s.slug;
    // Reached when no listed source has a text for this root, so switching away from the current
    // pick would gain nothing.
    if (!selected.isEmpty()) return selected;
    for (const DefinitionSource& s : sources)
        if (downloadedSourceIds.peek().contains(s.id)) return s.slug;
    if (!sources.isEmpty()) return sources.first().slug;
    return std::nullopt;
}

// Selects a source and sets its text, or a notice saying why there is none. It tries the loaded
// definitions first, then the device. The trigger tells a user's pick from an automatic one, and
// just "user" is tracked as a change of source.
QCoro::Task<> RootsController::changeTafsir(QString slug, QString trigger) {
    auto alive = keepAlive();
    const int v = viewSerial_;
    // Written before any wait, so a slower earlier pick can see that its slug is no longer the
    // selected one.
    selectedTafsir = slug;
    unavailableSourceId = std::nullopt;
    std::optional<RootDefinitionModel> found;
    for (const RootDefinitionModel& d : definitions.peek())
        if (d.source.slug == slug) {
            found = d;
            break;
        }
    // Online, even a blank text is accepted as the source's answer. Offline, a blank may just mean
    // that the source is not on the device, so the search goes on below.
    if (found && (!found->def.trimmed().isEmpty() || !isOfflineDefinitions.peek())) {
        tafsirText = found->def;
        definitionNotice = QString();
        const QString text = shownRootText();
        Track::rootDefinitionViewed(slug, found->source.name, text, trigger);
        if (trigger == QLatin1String("user")) Track::tafsirSourceChanged(slug, found->source.name, text);
        co_return;
    }
    const std::optional<DefinitionSource> source = sourceWithSlug(definitionSources.peek(), slug);
    // A slug that is not among the listed sources stays selected but shows no text, and the notice
    // is left as it was.
    if (!source) {
        tafsirText = std::nullopt;
        co_return;
    }
    const QString text = shownRootText();
    if (isOfflineDefinitions.peek() && downloadedSourceIds.peek().contains(source->id) && !text.isEmpty()) {
        std::optional<RootDefinitionModel> stored;
        if (std::unique_ptr<OfflineDefinitions> reader = offlineDefinitionsReader()) {
            QCoro::Task<std::optional<RootDefinitionModel>> load = reader->loadDefinitionForSource(text, source->id);
            stored = co_await std::move(load);
        }
        // Quick picks end on the last pick; another root drops the answer.
        if (isClosed() || v != viewSerial_ || selectedTafsir.peek() != slug) co_return;
        // Also the outcome when no reader could be had, since the stored definition then stays
        // empty.
        if (!stored) {
            tafsirText = std::nullopt;
            definitionNotice = notSavedForSourceNotice();
            unavailableSourceId = source->id;
        } else {
            tafsirText = stored->def;
            definitionNotice = QString();
            unavailableSourceId = std::nullopt;
        }
        co_return;
    }
    // Offline, a source that is not downloaded ends here; its id is kept so that the page can tell
    // which source is missing.
    tafsirText = std::nullopt;
    definitionNotice = sourceNeedsConnectionNotice();
    unavailableSourceId = source->id;
}

// Several definitions from one source collapse into a single entry, and the order follows the
// service's list.
void RootsController::setAvailableSourcesFromDefinitions(const QList<RootDefinitionModel>& list) {
    QList<DefinitionSource> sources;
    for (const RootDefinitionModel& d : list) sources << d.source;
    definitionSources.assignAll(onePerSlug(sources));
}

// Passes the sources seen online to the catalog, whose last known list the offline fallback reads
// later. Without a registered catalog nothing is kept.
void RootsController::cacheSourcesForOfflineUse(const QList<RootDefinitionModel>& list) {
    auto* catalog = platform::tryFind<DefinitionSourcesCatalogService>();
    if (!catalog) return;
    QList<DefinitionSourceLite> seen;
    QSet<qint64> taken;
    for (const RootDefinitionModel& d : list) {
        // The semantic field is built in, not a source to download.
        if (d.source.slug == QLatin1String(kSemanticFieldSlug) || taken.contains(d.source.id)) continue;
        // Repeats are dropped by id and the first one stays, unlike onePerSlug, where the last one
        // wins.
        taken.insert(d.source.id);
        DefinitionSourceLite lite;
        lite.id = d.source.id;
        lite.name = d.source.name;
        lite.slug = d.source.slug;
        lite.info = d.source.info;
        lite.order = d.source.order;
        lite.category = d.source.category;
        seen << lite;
    }
    catalog->mergeFromSources(seen);
}

// Opens the downloads page at the definitions section and loads again once the push has finished,
// so that newly downloaded sources are taken into account. Without a navigator the reload happens
// at once.
QCoro::Task<> RootsController::openDefinitionsDownloadManager() {
    auto alive = keepAlive();
    if (auto* nav = platform::Nav::tryInstance()) {
        QCoro::Task<QVariant> shown =
            nav->push(QStringLiteral("/download-manager/section"), QVariant::fromValue(DownloadSection::definitions));
        co_await std::move(shown);
    }
    if (isClosed()) co_return;
    QCoro::Task<> reload = retryRootDefinitionsLoad();
    co_await std::move(reload);
}

// Loads again within the current view, without starting a new one, so the entry and its verses
// stay as they are.
QCoro::Task<> RootsController::retryRootDefinitionsLoad() {
    auto alive = keepAlive();
    const QString text = shownRootText();
    if (text.isEmpty()) co_return;
    QCoro::Task<> load = fetchAllRootDefinitions(text);
    co_await std::move(load);
}

void RootsController::openIndex() {
    // Without this test a second call would push the same view to the history again.
    if (isIndexOpen.peek()) return;
    // Pushed before the flag changes, so the view is saved while the index is still closed.
    pushCurrentViewToHistory();
    isIndexOpen = true;
}

}  // namespace app
