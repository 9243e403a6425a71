/*
 * Answers root, name and letter lookups from the offline store where it can and from the service
 * otherwise, and prepares verse groups and cards for display. A public lookup wraps an inner one
 * in safeCall, which turns a throw into a failed Result; the inner one runs offlineFirst and, for
 * searches, passes through kept, which records the result as current. The object may be destroyed
 * during a wait, so code that uses members afterwards copies the shared alive_ flag beforehand and
 * tests that copy. Peeks leave the current result alone.
 */
#include "app/data/services/search.service.h"

#include "app/data/models/quran/word_keys.h"
#include "app/data/models/roots/root_definition.model.h"
#include "app/data/offline/offline_readers.h"
#include "app/data/offline/offline_database.h"
#include "app/infrastructure/text/arabic_fold.h"
#include "app/data/repositories/quran.repository.h"
#include "app/data/repositories/roots.repository.h"
#include "app/data/services/offline_first_lookup.h"
#include "app/infrastructure/errors/app_log.h"
#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/errors/offline_errors.h"
#include "app/infrastructure/utils/safe_call.h"
#include "platform/registry/registry.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <exception>
#include <optional>

namespace app {

SearchService::SearchService(RootsRepository* roots, QuranRepository* quran, StorageProvider* storage)
    : roots_(roots), quran_(quran), storage_(storage) {}

// Copies of this flag live on in suspended coroutines, which learn from it that members are off
// limits.
SearchService::~SearchService() { *alive_ = false; }

// Takes the caller's own copy of the flag, since alive_ cannot be read through an object that is
// already destroyed.
void SearchService::ensureOpen(const std::shared_ptr<bool>& alive) {
    if (!*alive) throw OwnerClosed();
}

// A reader only while the offline database is registered; one that was never opened throws
// "OfflineDatabase.init() must be called first", which the caller's safe call reports.
namespace {

template <typename Reader>
std::shared_ptr<Reader> heldReader() {
    auto& registry = platform::Registry::instance();
    if (!registry.isRegistered<OfflineDatabase>()) return nullptr;
    std::shared_ptr<OfflineDatabase> db = registry.findShared<OfflineDatabase>();
    if (!db) return nullptr;
    // The pair ties the reader to the database it was built on. Members are destroyed in reverse
    // order, so the reader goes before the database.
    auto held = std::make_shared<std::pair<std::shared_ptr<OfflineDatabase>, Reader>>(db, Reader(*db));
    // The aliasing pointer points at the reader but owns the whole pair, so holding the reader
    // keeps the database object alive.
    return std::shared_ptr<Reader>(held, &held->second);
}

}  // namespace

std::shared_ptr<OfflineRootsReader> SearchService::rootsReader() const { return heldReader<OfflineRootsReader>(); }

std::shared_ptr<OfflineAsmaHorofReader> SearchService::namesReader() const { return heldReader<OfflineAsmaHorofReader>(); }

// Waits for a lookup and records it as the current result. If the service died meanwhile, the
// result is still returned but no member is written; a lookup that throws leaves the earlier state
// in place.
QCoro::Task<RootSearchResult> SearchService::kept(QCoro::Task<RootSearchResult> lookup, bool withRootText) {
    const auto alive = alive_;
    RootSearchResult found = co_await std::move(lookup);
    if (!*alive) co_return found;
    currentResult = found;
    // Names and letters pass false, so currentRootText stays at the last root.
    if (withRootText) currentRootText = found.root;
    co_return found;
}

QCoro::Task<RootSearchResult> SearchService::searchUnguarded(QString root) {
    const auto alive = alive_;
    // The offline lambda needs just the key, while the service lambda uses roots_ and so checks
    // the flag first, as it may run after a wait.
    auto lookup = offlineFirst(rootsReader(), [root](OfflineRootsReader& r) { return r.loadRootByRootKey(root); },
                               [this, alive, root] { ensureOpen(alive); return roots_->search(root); });
    return kept(std::move(lookup), true);
}

QCoro::Task<Result<RootSearchResult>> SearchService::search(QString root) {
    return safeCall([this, root] { return searchUnguarded(root); });
}

QCoro::Task<RootSearchResult> SearchService::rootByIdUnguarded(qint64 id) {
    const auto alive = alive_;
    auto lookup = offlineFirst(rootsReader(), [id](OfflineRootsReader& r) { return r.loadRootByServerId(id); },
                               [this, alive, id] { ensureOpen(alive); return roots_->getRootById(id); });
    return kept(std::move(lookup), true);
}

QCoro::Task<Result<RootSearchResult>> SearchService::getRootById(qint64 id) {
    return safeCall([this, id] { return rootByIdUnguarded(id); });
}

QCoro::Task<RootSearchResult> SearchService::asmaHorofUnguarded(QString name) {
    const auto alive = alive_;
    auto lookup = offlineFirst(namesReader(), [name](OfflineAsmaHorofReader& r) { return r.lookup(name); },
                               [this, alive, name] { ensureOpen(alive); return roots_->lookupAsmaHorof(name); });
    return kept(std::move(lookup), false);
}

QCoro::Task<Result<RootSearchResult>> SearchService::lookupAsmaHorof(QString name) {
    return safeCall([this, name] { return asmaHorofUnguarded(name); });
}

// Reads without recording: unlike the searches it does not go through kept, and for roots it asks
// the store for the summary alone.
QCoro::Task<RootSearchResult> SearchService::peekUnguarded(QString key, WordCategory category) {
    const auto alive = alive_;
    if (category == WordCategory::root) {
        auto lookup = offlineFirst(rootsReader(), [key](OfflineRootsReader& r) { return r.loadRootSummaryByRootKey(key); },
                                   [this, alive, key] { ensureOpen(alive); return roots_->search(key); });
        co_return co_await std::move(lookup);
    }
    auto lookup = offlineFirst(namesReader(), [key](OfflineAsmaHorofReader& r) { return r.lookup(key); },
                               [this, alive, key] { ensureOpen(alive); return roots_->lookupAsmaHorof(key); });
    co_return co_await std::move(lookup);
}

QCoro::Task<Result<RootSearchResult>> SearchService::peekRoot(QString text, WordCategory category) {
    const QString key = text.trimmed();
    // A blank text is refused here, before any lookup starts.
    if (key.isEmpty()) co_return fail(UnknownFailure(QStringLiteral("empty entry")));
    auto call = [this, key, category] { return peekUnguarded(key, category); };
    auto safe = safeCall(call);
    co_return co_await std::move(safe);
}

namespace {

// The service's answer alone, for a key the offline store failed on.
QCoro::Task<Result<RootSearchResult>> peekOnline(RootsRepository* roots, QString key, WordCategory category) {
    return safeCall([roots, key, category]() -> QCoro::Task<RootSearchResult> {
        if (category == WordCategory::root) return roots->search(key);
        return roots->lookupAsmaHorof(key);
    });
}

}  // namespace

QCoro::Task<QList<std::pair<QString, RootSearchResult>>> SearchService::peekRoots(QStringList texts,
                                                                                  WordCategory category) {
    // Stops at kMaxPeekKeys distinct keys; blanks and repeats are skipped before the count, so
    // they do not use up the limit.
    QStringList keys;
    for (const QString& t : texts) {
        const QString key = t.trimmed();
        if (key.isEmpty() || keys.contains(key)) continue;
        keys << key;
        if (keys.size() == kMaxPeekKeys) break;
    }
    QList<std::pair<QString, RootSearchResult>> out;
    if (keys.isEmpty()) co_return out;
    const auto alive = alive_;

    // A failing batch must not take the whole comparison down: its keys are asked of the service,
    // not of the store that just failed.
    QSet<QString> taken;
    bool batchFailed = false;
    try {
        QMap<QString, RootSearchResult> offline;
        if (category == WordCategory::root) {
            if (auto reader = rootsReader()) {
                auto batch = reader->loadRootSummariesByRootKeys(keys);
                offline = co_await std::move(batch);
            }
        } else if (auto reader = namesReader()) {
            auto batch = reader->lookupAll(keys);
            offline = co_await std::move(batch);
        }
        // Offline hits are added first, in key order, and later answers after them. For keys A, B,
        // C with B not in the store the result runs A, C, B, so a caller must match entries by
        // their key, not by position.
        for (const QString& key : keys)
            if (offline.contains(key)) {
                out.append({key, offline.value(key)});
                taken.insert(key);
            }
    } catch (...) {
        AppLog::debug(QStringLiteral("SearchService.peekRoots"), QStringLiteral("offline batch failed"),
                      errorText(std::current_exception()));
        // Entries added before the throw are dropped too, so that every key is asked again and
        // none appears twice.
        out.clear();
        taken.clear();
        batchFailed = true;
    }
    // Nobody waits for the rest once the service is gone.
    if (!*alive) co_return out;

    QList<QString> missing;
    std::vector<QCoro::Task<Result<RootSearchResult>>> peeks;
    for (const QString& key : keys)
        if (!taken.contains(key)) {
            missing << key;
            // QCoro tasks start when called, so these peeks overlap instead of queuing. After a
            // batch that did not throw, a key it lacked goes through the ordinary offline-first
            // peek.
            peeks.push_back(batchFailed ? peekOnline(roots_, key, category) : peekRoot(key, category));
        }
    // Awaiting in key order fixes the order of the answers, whichever finishes first. A failed
    // peek leaves its key out of the result without failing the others.
    for (size_t i = 0; i < peeks.size(); ++i) {
        Result<RootSearchResult> result = co_await std::move(peeks[i]);
        if (result) out.append({missing.at(qsizetype(i)), *result});
    }
    co_return out;
}

QCoro::Task<Lemmas> SearchService::lemmasUnguarded(QString root) {
    const auto alive = alive_;
    auto lookup = offlineFirst(rootsReader(), [root](OfflineRootsReader& r) { return r.loadLemmasForRoot(root); },
                               [this, alive, root] { ensureOpen(alive); return roots_->getLemmasForRoot(root); });
    const Lemmas found = co_await std::move(lookup);
    // Past this check the root text alone is recorded; currentResult keeps its earlier value.
    if (!*alive) co_return found;
    currentRootText = found.root;
    co_return found;
}

QCoro::Task<Result<Lemmas>> SearchService::getLemmasForRoot(QString root) {
    return safeCall([this, root] { return lemmasUnguarded(root); });
}

QCoro::Task<Result<QList<QuranWord>>> SearchService::autoComplete(QString text, bool justRoots) {
    return safeCall([this, text, justRoots] { return quran_->searchWords(normalizeArabicRoot(text), justRoots); });
}

QCoro::Task<Result<QList<RootDefinitionModel>>> SearchService::getRootDefinitions(QString root) {
    return safeCall([this, root]() -> QCoro::Task<QList<RootDefinitionModel>> {
        auto request = roots_->getRootDefinitions(root);
        QList<RootDefinitionModel> definitions = co_await std::move(request);
        // The semantic field entry goes right behind the first definition whose source slug is
        // kTavrelSourceSlug; without such a definition it is not added and the list returns as
        // received.
        const auto it = std::find_if(definitions.begin(), definitions.end(), [](const RootDefinitionModel& d) {
            return d.source.slug == QLatin1String(kTavrelSourceSlug);
        });
        if (it != definitions.end()) definitions.insert(it + 1, semanticFieldDefinition(root));
        co_return definitions;
    });
}

QCoro::Task<Result<SurahAyahGroups>> SearchService::advancedSearch(QString root, std::optional<QStringList> with,
                                                                   std::optional<QStringList> without) {
    return safeCall([this, alive = alive_, root, with, without]() -> QCoro::Task<SurahAyahGroups> {
        auto request = roots_->advancedSearch(root, with, without);
        const QList<AdvancedSearchResult> hits = co_await std::move(request);
        SurahAyahGroups groups;
        // No hits means neither verses nor surahs are read.
        if (hits.isEmpty()) co_return groups;
        ensureOpen(alive);
        QStringList keys;
        for (const auto& h : hits) keys << verseKeyOf(h.surahId, h.ayahId);
        auto verses = quran_->getAyahsByVerseKey(keys);
        const QList<QuranAyah> ayahs = co_await std::move(verses);
        ensureOpen(alive);
        auto surahList = quran_->getQuranSurahs();
        const QList<QuranSurah> surahs = co_await std::move(surahList);
        // Groups appear in the order their first verse does. Verses of surahs 2, 2 and 3 give two
        // groups, with two verses and one.
        for (const QuranAyah& a : ayahs) {
            // The surah list is indexed by number minus one; outside it the verse's own surah name
            // serves, or an empty one.
            const QString name = a.surah >= 1 && a.surah <= surahs.size() ? surahs.at(a.surah - 1).name
                                                                          : a.surahName.value_or(QString());
            auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == name; });
            if (group == groups.end()) group = groups.insert(groups.end(), {name, {}});
            group->second << a.copyWith(std::nullopt, name);
        }
        co_return groups;
    });
}

QCoro::Task<QList<RootSearchCard>> SearchService::buildRootCards(QList<QuranWord> words, int maxRoots) {
    QList<QuranWord> kept;
    QSet<QString> seen;
    for (const QuranWord& w : words) {
        if (kept.size() >= maxRoots) break;
        if (!w.base || w.base->trimmed().isEmpty() || w.type == WordType::end) continue;
        // The type is part of the key, so the same base may give one card as a root and another as
        // a name. A repeat does not count toward maxRoots.
        const QString key = wordTypeName(w.type) + QLatin1Char('|') + *w.base;
        if (seen.contains(key)) continue;
        seen.insert(key);
        kept << w;
    }
    QList<RootSearchCard> cards;
    if (kept.isEmpty()) co_return cards;
    const auto alive = alive_;
    const auto categoryOf = [](const QuranWord& w) {
        return w.type == WordType::name   ? WordCategory::name
               : w.type == WordType::harf ? WordCategory::harf
                                          : WordCategory::root;
    };
    // Every root's forms in one trip to the offline worker, while the Quran database reads the
    // verses.
    QStringList formKeys;
    for (const QuranWord& w : kept)
        if (categoryOf(w) == WordCategory::root) formKeys << *w.base;
    // Null without a root among the kept words or without a registered database; the cards then
    // carry no forms.
    const std::shared_ptr<OfflineRootsReader> reader = formKeys.isEmpty() ? nullptr : rootsReader();
    std::optional<QCoro::Task<QList<QList<MorphologicalForm>>>> formsTask;
    if (reader) formsTask.emplace(reader->loadMorphologicalFormsByRootKeys(formKeys));
    QStringList keys;
    for (const QuranWord& w : kept) keys << verseKeyOf(w.surah, w.ayah);
    QList<QuranAyah> ayahs;
    QList<QuranSurah> surahs;
    std::exception_ptr failed;
    try {
        auto verses = quran_->getAyahsByVerseKey(keys);
        ayahs = co_await std::move(verses);
        ensureOpen(alive);
        auto surahList = quran_->getQuranSurahs();
        surahs = co_await std::move(surahList);
        ensureOpen(alive);
    } catch (...) {
        // C++ allows no co_await inside a handler, so the exception is kept and rethrown once the
        // forms' task has ended.
        failed = std::current_exception();
    }
    // The forms' lookup is awaited even then: the reader it runs on must outlive it.
    QList<QList<MorphologicalForm>> allForms;
    if (formsTask) {
        try {
            allForms = co_await std::move(*formsTask);
        } catch (...) {
            // When both reads fail, the verses' failure is the one reported.
            if (!failed) failed = std::current_exception();
        }
    }
    if (failed) std::rethrow_exception(failed);
    QHash<QString, QuranAyah> byKey;
    for (const QuranAyah& a : ayahs) byKey.insert(a.verseKey, a);
    qsizetype nextForms = 0;
    for (const QuranWord& w : kept) {
        RootSearchCard card;
        card.root = *w.base;
        card.category = categoryOf(w);
        // allForms follows the order of formKeys, which holds the root words alone, so the index
        // moves on root cards and stands still on others. For root, name, root the cards take
        // entry 0, none and entry 1.
        if (card.category == WordCategory::root && nextForms < allForms.size()) {
            QList<MorphologicalForm> forms = allForms.at(nextForms++);
            // Most frequent first, with ties left in the order they came. Counts 5, 9, 5, 2, 1
            // give 9, 5, 5, 2 after the cut at four; blank forms do not use up a place.
            std::stable_sort(forms.begin(), forms.end(), [](const auto& a, const auto& b) { return a.count > b.count; });
            for (const auto& f : forms) {
                const QString t = f.root.trimmed();
                if (!t.isEmpty()) card.forms << t;
                if (card.forms.size() == 4) break;
            }
        }
        const QString key = verseKeyOf(w.surah, w.ayah);
        // A verse that was not found leaves the card without one; the card itself is still added.
        if (byKey.contains(key)) {
            const QuranAyah a = byKey.value(key);
            const QString name = a.surah >= 1 && a.surah <= surahs.size() ? surahs.at(a.surah - 1).name
                                                                          : a.surahName.value_or(QString());
            // Highlights the one word the card was built from.
            card.ayah = a.copyWith(QList<int>{w.word}, name);
        }
        cards << card;
    }
    co_return cards;
}

}  // namespace app
