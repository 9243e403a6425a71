/*
 * Builds lookup tables of Arabic roots in memory, from the offline database and from a JSON list
 * of non-Quranic roots, and answers questions about them. The ensure methods return what is
 * already held or run a loader through a flight object of their own; the loaders fill the members.
 * The const lookups never load, so they find nothing until the matching ensure call has finished,
 * and rootsBySingleSura needs both the pool and the single-surah table. The tables filled by the
 * loaders share one key form, made by rootKey.
 */
#include "app/data/services/root_pool.service.h"

#include "app/data/offline/offline_readers.h"
#include "app/data/services/owned_flight.h"
#include "app/data/offline/offline_database.h"
#include "app/infrastructure/text/arabic_fold.h"
#include "app/infrastructure/errors/app_log.h"
#include "app/infrastructure/utils/asset_path.h"
#include "app/infrastructure/utils/ordered_json.h"
#include "platform/registry/registry.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace app {

namespace {

const QString kRootPoolTag = QStringLiteral("RootPoolService");

// Looked up at each use and not kept, so a database registered later is picked up by the next
// call. Null means offline data is not available.
OfflineDatabase* rootPoolOfflineDatabase() {
    auto& registry = platform::Registry::instance();
    return registry.isRegistered<OfflineDatabase>() ? registry.tryFind<OfflineDatabase>() : nullptr;
}

QString rootPoolWithoutSpaces(QString text) {
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    return text.remove(spaces);
}

// Seventeen significant digits are enough to carry a double through text unchanged; a whole number
// such as 12 still prints as "12". Values that are neither text nor number become their compact
// JSON.
QString jsonText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', 17);
    return compactJsonText(v);
}

}  // namespace

// An empty path selects the default asset; any other path replaces it as the source read by
// loadNonQuranic.
RootPoolService::RootPoolService(QString nonQuranicPath, QObject* parent)
    : QObject(parent),
      nonQuranicPath_(nonQuranicPath.isEmpty() ? assetPath(QString::fromLatin1(kNonQuranicAsset)) : std::move(nonQuranicPath)) {}

bool RootPoolService::isAvailable() { return rootPoolOfflineDatabase() != nullptr; }

RootPoolService& RootPoolService::to() { return *platform::find<RootPoolService>(); }

// Spaces are removed after normalising, so a root written with spaced letters and the same root
// written together share a key, and the key's size can serve as the letter count.
QString RootPoolService::rootKey(const QString& text) { return rootPoolWithoutSpaces(normalizeArabicRoot(text)); }

QCoro::Task<bool> RootPoolService::ensureLoaded() {
    // keys_ doubles as the loaded mark. A failed or empty load leaves it unset, so a later call
    // tries again.
    if (keys_) co_return true;
    if (!isAvailable()) co_return false;
    auto task = runOwnedFlight(poolFlight_, this, &RootPoolService::load);
    const bool loaded = co_await std::move(task);
    co_return loaded;
}

QCoro::Task<bool> RootPoolService::load() {
    // The QPointer turns null if the service is destroyed during the wait. Members are therefore
    // reached through self, and only after it has been tested.
    QPointer<RootPoolService> self(this);
    QList<RootModel> rows;
    try {
        OfflineDatabase* db = rootPoolOfflineDatabase();
        if (!db) co_return false;
        OfflineRootsReader reader(*db);
        auto reading = reader.loadAllRootsForIndex();
        rows = co_await std::move(reading);
    } catch (const std::exception& e) {
        AppLog::error(kRootPoolTag, QStringLiteral("roots not loaded"), QString::fromUtf8(e.what()));
        co_return false;
    }
    if (!self) co_return false;
    struct Entry {
        QString key;
        qint64 count;
    };
    QSet<QString> keys;
    QHash<QString, QString> canonical;
    QHash<QString, qint64> counts;
    QList<Entry> three, four;
    for (const RootModel& row : rows) {
        const QString key = rootKey(row.root.value_or(QString()));
        if (key.isEmpty() || keys.contains(key)) continue;  // the first row of a key wins
        keys.insert(key);
        // Keeps the database's own spelling, without spaces but not normalised; serverIdFor needs
        // it to look the root up again.
        canonical.insert(key, rootPoolWithoutSpaces(row.root.value_or(QString())));
        counts.insert(key, row.count);
        // Roots of other lengths join neither list but keep their key, count and spelling.
        if (key.size() == 3) three.append({key, row.count});
        else if (key.size() == 4) four.append({key, row.count});
    }
    if (keys.isEmpty()) co_return false;
    // Most frequent first; equal counts keep the database order.
    auto byCount = [](const Entry& a, const Entry& b) { return a.count > b.count; };
    std::stable_sort(three.begin(), three.end(), byCount);
    std::stable_sort(four.begin(), four.end(), byCount);
    // From here on there is no wait, so code on the same thread never sees the tables half
    // replaced.
    self->trilateral_.clear();
    self->quadrilateral_.clear();
    for (const Entry& e : three) self->trilateral_.append(e.key);
    for (const Entry& e : four) self->quadrilateral_.append(e.key);
    self->canonical_ = std::move(canonical);
    self->counts_ = std::move(counts);
    self->keys_ = std::move(keys);
    co_return true;
}

// One loader for two tables: meanings picks the reader's query as well as the members that are
// filled.
QCoro::Task<QMap<QString, QString>> RootPoolService::loadTextMap(bool meanings) {
    QPointer<RootPoolService> self(this);
    QMap<QString, QString> stored;
    try {
        OfflineDatabase* db = rootPoolOfflineDatabase();
        if (!db) co_return QMap<QString, QString>{};
        OfflineRootsReader reader(*db);
        auto reading = meanings ? reader.loadSemanticMeanings() : reader.loadClueWords();
        stored = co_await std::move(reading);
    } catch (const std::exception& e) {
        AppLog::error(kRootPoolTag, QStringLiteral("root texts not loaded"), QString::fromUtf8(e.what()));
        co_return QMap<QString, QString>{};
    }
    QMap<QString, QString> keyed;
    // When two stored roots share a key, the one later in the map's order replaces the earlier,
    // unlike the pool, where the first row wins.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) keyed.insert(rootKey(it.key()), it.value());
    if (!self) co_return keyed;
    if (meanings) {
        self->meanings_ = keyed;
        // Set after a successful read even if it was empty, so an empty table is not read again;
        // the failure paths above return without setting it.
        self->meaningsLoaded_ = true;
    } else {
        self->clueWords_ = keyed;
        self->clueWordsLoaded_ = true;
    }
    co_return keyed;
}

QCoro::Task<QMap<QString, QString>> RootPoolService::ensureMeaningsLoaded() {
    // Cached values leave as const: the task's return_value moves from any other lvalue, which
    // would empty the cache for every later caller.
    if (meaningsLoaded_ || !meanings_.isEmpty()) co_return std::as_const(meanings_);
    // Returns without setting the loaded flag, so the table can still be loaded once a database is
    // registered.
    if (!isAvailable()) co_return QMap<QString, QString>{};
    auto task = runOwnedFlight(meaningsFlight_, this, [](RootPoolService& pool) { return pool.loadTextMap(true); });
    QMap<QString, QString> loaded = co_await std::move(task);
    co_return loaded;
}

QCoro::Task<QMap<QString, QString>> RootPoolService::ensureClueWordsLoaded() {
    if (clueWordsLoaded_ || !clueWords_.isEmpty()) co_return std::as_const(clueWords_);
    if (!isAvailable()) co_return QMap<QString, QString>{};
    auto task = runOwnedFlight(clueFlight_, this, [](RootPoolService& pool) { return pool.loadTextMap(false); });
    QMap<QString, QString> loaded = co_await std::move(task);
    co_return loaded;
}

QCoro::Task<QMap<QString, qint64>> RootPoolService::loadSingleSura() {
    QPointer<RootPoolService> self(this);
    QMap<QString, qint64> stored;
    try {
        OfflineDatabase* db = rootPoolOfflineDatabase();
        if (!db) co_return QMap<QString, qint64>{};
        OfflineRootsReader reader(*db);
        auto reading = reader.loadRootsConfinedToOneSurah();
        stored = co_await std::move(reading);
    } catch (const std::exception& e) {
        AppLog::error(kRootPoolTag, QStringLiteral("single-surah roots not loaded"), QString::fromUtf8(e.what()));
        co_return QMap<QString, qint64>{};
    }
    QMap<QString, qint64> keyed;
    // The number stored with a root is what rootsBySingleSura later groups by.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) keyed.insert(rootKey(it.key()), it.value());
    if (!self) co_return keyed;
    self->singleSura_ = keyed;
    self->singleSuraLoaded_ = true;
    co_return keyed;
}

QCoro::Task<QMap<QString, qint64>> RootPoolService::ensureSingleSuraLoaded() {
    if (singleSuraLoaded_ || !singleSura_.isEmpty()) co_return std::as_const(singleSura_);
    if (!isAvailable()) co_return QMap<QString, qint64>{};
    auto task = runOwnedFlight(suraFlight_, this, &RootPoolService::loadSingleSura);
    QMap<QString, qint64> loaded = co_await std::move(task);
    co_return loaded;
}

// Contains no wait, so the members can be used directly without the QPointer of the other loaders.
QCoro::Task<QStringList> RootPoolService::loadNonQuranic() {
    QFile file(nonQuranicPath_);
    if (!file.open(QIODevice::ReadOnly)) {
        AppLog::error(kRootPoolTag, QStringLiteral("non-Quranic roots not readable"), nonQuranicPath_);
        co_return QStringList{};
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) co_return QStringList{};
    // Accepts both {"roots": [...]} and a bare array; an object without that field gives an empty
    // list.
    const QJsonValue list = doc.isObject() ? doc.object().value(QStringLiteral("roots")) : QJsonValue(doc.array());
    QStringList out;
    QSet<QString> taken;
    for (const QJsonValue& v : list.toArray()) {
        const QString text = jsonText(v).trimmed();
        if (text.isEmpty()) continue;
        const QString key = rootKey(text);
        if (key.size() != 3 || taken.contains(key)) continue;
        taken.insert(key);
        // Roots that occur in the Quran are filtered out only when the pool is already loaded, so
        // ensureLoaded has to finish before this list is first asked for.
        if (keys_ && keys_->contains(key)) continue;
        // The trimmed text of the file is listed, not its key.
        out.append(text);
    }
    nonQuranic_ = out;
    co_return out;
}

QCoro::Task<QStringList> RootPoolService::ensureNonQuranicLoaded() {
    // There is no loaded flag here: an empty result is not remembered and the file is read again
    // on the next call.
    if (!nonQuranic_.isEmpty()) co_return std::as_const(nonQuranic_);
    auto task = runOwnedFlight(nonQuranicFlight_, this, &RootPoolService::loadNonQuranic);
    QStringList loaded = co_await std::move(task);
    co_return loaded;
}

// Answers are remembered under the text exactly as passed, not under its rootKey, so two spellings
// of a root are looked up separately.
QCoro::Task<std::optional<qint64>> RootPoolService::serverIdFor(QString root) {
    if (!isAvailable()) co_return std::nullopt;
    if (auto it = serverIds_.constFind(root); it != serverIds_.cend()) co_return *it;
    QPointer<RootPoolService> self(this);
    auto pool = ensureLoaded();
    const bool loaded = co_await std::move(pool);
    if (!self || !loaded) co_return std::nullopt;
    // Asked a second time because another call may have stored the answer during the wait.
    if (auto it = self->serverIds_.constFind(root); it != self->serverIds_.cend()) co_return *it;
    OfflineDatabase* db = rootPoolOfflineDatabase();
    if (!db) co_return std::nullopt;
    OfflineRootsReader reader(*db);
    auto lookup = reader.loadRootByRootKey(self->canonicalRoot(root));
    const std::optional<RootSearchResult> found = co_await std::move(lookup);
    const std::optional<qint64> id = found ? found->id : std::nullopt;
    // A root that is not found is remembered too, as an empty optional, which spares a repeated
    // query.
    if (self) self->serverIds_.insert(root, id);
    co_return id;
}

std::optional<QString> RootPoolService::meaningFor(const QString& root) const {
    auto it = meanings_.constFind(rootKey(root));
    if (it == meanings_.cend()) return std::nullopt;
    return *it;
}

std::optional<qint64> RootPoolService::occurrencesFor(const QString& root) const {
    auto it = counts_.constFind(rootKey(root));
    if (it == counts_.cend()) return std::nullopt;
    return *it;
}

// A root the pool does not know comes back unchanged.
QString RootPoolService::canonicalRoot(const QString& root) const { return canonical_.value(rootKey(root), root); }

// Gives normalised three-letter keys in the map's key order, not by frequency.
QStringList RootPoolService::rootsWithMeaning() const {
    QStringList out;
    for (auto it = meanings_.cbegin(); it != meanings_.cend(); ++it)
        if (it.key().size() == 3) out.append(it.key());
    return out;
}

// Walking trilateral_ keeps the roots of each surah ordered from most to least frequent.
QMap<qint64, QStringList> RootPoolService::rootsBySingleSura() const {
    QMap<qint64, QStringList> out;
    for (const QString& key : trilateral_) {
        auto it = singleSura_.constFind(key);
        if (it != singleSura_.cend()) out[*it].append(key);
    }
    return out;
}

// The bound is exclusive: with n = 5 a root counted 5 times is left out and one counted 6 times is
// kept.
QStringList RootPoolService::trilateralOccurringMoreThan(qint64 n) const {
    QStringList out;
    for (const QString& key : trilateral_)
        if (counts_.value(key, 0) > n) out.append(key);
    return out;
}

// Exactly means exactly once; roots with a count of 1 are returned in pool order.
QStringList RootPoolService::trilateralOccurringExactly() const {
    QStringList out;
    for (const QString& key : trilateral_)
        if (counts_.value(key, 0) == 1) out.append(key);
    return out;
}

}  // namespace app
