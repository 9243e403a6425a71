// The verse lists of a root or a names-and-letters entry: from the stored lemma occurrences
// whenever the filters allow it, otherwise from the service, joined with the Quran text.
#include "app/data/models/quran/quran_facts.h"
#include "app/data/models/quran/word_keys.h"
#include "app/data/offline/offline_readers.h"
#include "app/data/repositories/quran.repository.h"
#include "app/data/repositories/roots.repository.h"
#include "app/data/services/offline_first_lookup.h"
#include "app/data/services/search.service.h"
#include "app/infrastructure/utils/safe_call.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace app {

namespace {

// A missing surah or verse number counts as 0, so the key is well formed but matches no real
// verse.
QString verseKey(const Ayah& a) {
    return verseKeyOf(a.surahId.value_or(0), a.ayahNumber.value_or(0));
}

}  // namespace

// Context text and feature codes are the two filters the offline path has no step for. Noun forms
// alone still go offline, and so does a context of blanks, since it is trimmed first.
bool SearchService::shouldUseOfflineOccurrences(const FilterParams& filters) {
    return !(filters.hasData() && (!filters.contextText.trimmed().isEmpty() || !filters.featureCodes.isEmpty()));
}

QList<Ayah> SearchService::filterOfflineOccurrences(const QList<LemmaOccurrence>& occurrences, const FilterParams& filters) {
    // Narrowing runs in order: part of speech, chosen lemmas, then surface tokens. A part of
    // speech other than verb or noun, such as all or an empty one, keeps both kinds.
    const QString pos = filters.partOfSpeech.trimmed().toLower();
    QList<LemmaOccurrence> kept;
    for (const LemmaOccurrence& o : occurrences) {
        if (pos == QLatin1String("verb") && !o.isVerb()) continue;
        if (pos == QLatin1String("noun") && !o.isNoun()) continue;
        kept << o;
    }
    // Once either list is filled, a lemma must be named in the list of its own kind. With verb
    // forms chosen and no noun forms, every noun drops out.
    if (!filters.nounForms.isEmpty() || !filters.verbForms.isEmpty()) {
        QList<LemmaOccurrence> chosen;
        for (const LemmaOccurrence& o : kept)
            if ((o.isNoun() && filters.nounForms.contains(o.lemma)) || (o.isVerb() && filters.verbForms.contains(o.lemma)))
                chosen << o;
        kept = chosen;
    }
    QList<Ayah> out;
    for (const LemmaOccurrence& o : kept)
        for (const LemmaOccurrenceHit& h : o.occurrences)
            out << Ayah{int(h.surahId), int(h.ayahNumber), int(h.wordIndex), h.surfaceText};
    // Hits arrive grouped by lemma, so they are put into reading order: surah, then verse, then
    // word. 2:5 word 3 comes before 2:5 word 7 even when they belong to different lemmas.
    std::stable_sort(out.begin(), out.end(), [](const Ayah& a, const Ayah& b) {
        return std::tuple(a.surahId.value_or(0), a.ayahNumber.value_or(0), a.wordIndex.value_or(0)) <
               std::tuple(b.surahId.value_or(0), b.ayahNumber.value_or(0), b.wordIndex.value_or(0));
    });
    // Tokens are compared as exact text, and just for the part of speech all; an occurrence
    // without a token fails the test.
    if (pos == QLatin1String("all") && !filters.conjugations.isEmpty()) {
        QList<Ayah> matching;
        for (const Ayah& a : out)
            if (a.token && filters.conjugations.contains(*a.token)) matching << a;
        out = matching;
    }
    return out;
}

QCoro::Task<QList<Ayah>> SearchService::filterByJuz(QList<Ayah> occurrences, int juz) {
    QList<Ayah> out;
    // An invalid juz selects nothing rather than everything.
    if (!quran::isJuz(juz)) co_return out;
    const int first = quran::firstPageOfJuz(juz);
    const int last = quran::lastPageOfJuz(juz);
    QStringList keys;
    // The page comes from the verse record, so the verses are read first. Each verse is asked for
    // once, though it may hold several occurrences; all of those are kept below if its page lies
    // in the juz.
    for (const Ayah& a : occurrences)
        if (a.surahId && a.ayahNumber && !keys.contains(verseKey(a))) keys << verseKey(a);
    if (keys.isEmpty()) co_return out;
    auto verses = quran_->getAyahsByVerseKey(keys);
    const QList<QuranAyah> ayahs = co_await std::move(verses);
    QSet<QString> inJuz;
    for (const QuranAyah& v : ayahs)
        if (v.page >= first && v.page <= last) inJuz.insert(v.verseKey);
    for (const Ayah& a : occurrences)
        if (a.surahId && a.ayahNumber && inJuz.contains(verseKey(a))) out << a;
    co_return out;
}

QCoro::Task<QList<Ayah>> SearchService::applyOfflineRangeFilter(QList<Ayah> occurrences, FilterRange range) {
    if (!range.type) co_return occurrences;
    QList<Ayah> out;
    switch (*range.type) {
    case FilterRangeType::surah:
        for (const Ayah& a : occurrences)
            if (a.surahId == range.surah) out << a;
        co_return out;
    case FilterRangeType::ayah: {
        // Pairs compare by surah first, then verse, so a range may cross surahs: from 2:280 to
        // 3:10 takes in 2:286 and 3:1 but not 3:11. Both ends are included.
        const auto from = std::pair(range.surah, range.fromAyah);
        const auto to = std::pair(range.toSurah, range.toAyah);
        for (const Ayah& a : occurrences) {
            if (!a.surahId || !a.ayahNumber) continue;
            const auto at = std::pair(*a.surahId, *a.ayahNumber);
            if (at >= from && at <= to) out << a;
        }
        co_return out;
    }
    case FilterRangeType::part: {
        auto byJuz = filterByJuz(occurrences, range.juz);
        co_return co_await std::move(byJuz);
    }
    }
    co_return occurrences;
}

QCoro::Task<QList<QuranAyah>> SearchService::highlightedAyahs(QList<Ayah> occurrences, bool withSurahNames) {
    QList<QuranAyah> out;
    if (occurrences.isEmpty()) co_return out;
    QStringList keys;
    QHash<QString, QList<int>> positions;
    // Collects each verse's word positions so that one record can highlight them all: occurrences
    // at 2:5 words 3 and 7 give the list 3, 7. An occurrence with no word index still brings its
    // verse in, without a highlight of its own.
    for (const Ayah& a : occurrences) {
        const QString key = verseKey(a);
        keys << key;
        auto& list = positions[key];
        if (a.wordIndex) list << *a.wordIndex;
    }
    // Copied into this frame, because after a wait the service itself may be gone and its member
    // unreadable.
    const auto alive = alive_;
    auto verses = quran_->getAyahsByVerseKey(keys);
    const QList<QuranAyah> ayahs = co_await std::move(verses);
    QList<QuranSurah> surahs;
    if (withSurahNames) {
        ensureOpen(alive);
        auto surahList = quran_->getQuranSurahs();
        surahs = co_await std::move(surahList);
    }
    for (const QuranAyah& v : ayahs) {
        std::optional<QString> name;
        // Surahs are looked up by position, so the list must be in surah order from 1; a number
        // outside it leaves the name unset.
        if (withSurahNames && v.surah >= 1 && v.surah <= surahs.size()) name = surahs.at(v.surah - 1).name;
        out << v.copyWith(positions.value(v.verseKey), name);
    }
    co_return out;
}

QCoro::Task<QList<QuranAyah>> SearchService::ayahsForRootUnguarded(QString root, FeatureContainsModel model,
                                                                   std::shared_ptr<FilterParams> given) {
    const std::shared_ptr<FilterParams> filters = given ? given : std::make_shared<FilterParams>();
    const auto alive = alive_;
    if (shouldUseOfflineOccurrences(*filters)) {
        if (auto reader = rootsReader()) {
            auto lookup = reader->loadRootByRootKey(root);
            const std::optional<RootSearchResult> row = co_await std::move(lookup);
            ensureOpen(alive);
            // An unknown root, or one stored without occurrences, goes on to the service. Once
            // occurrences exist the offline answer stands, even if the filters leave nothing of
            // it.
            if (row && !row->lemmaOccurrences.isEmpty()) {
                auto ranged = applyOfflineRangeFilter(filterOfflineOccurrences(row->lemmaOccurrences, *filters), filters->range);
                QList<Ayah> occurrences = co_await std::move(ranged);
                ensureOpen(alive);
                auto verses = highlightedAyahs(occurrences, true);
                co_return co_await std::move(verses);
            }
        }
    }
    QList<Ayah> occurrences;
    // A context text decides the call before conjugations do; with neither, the plain root request
    // is sent.
    if (!filters->contextText.isEmpty()) {
        auto request = roots_->getAyahsForRootWithContext(root, filters->conjugations, filters->contextText, model,
                                                          filters->range, filters->nounForms, filters->verbForms);
        occurrences = co_await std::move(request);
    } else if (!filters->conjugations.isEmpty()) {
        auto request = roots_->getAyahsForRootOccurrences(root, filters->conjugations, filters->range,
                                                          filters->nounForms + filters->verbForms);
        occurrences = co_await std::move(request);
    } else {
        auto request = roots_->getAyahsForRoot(root, model, filters->range);
        occurrences = co_await std::move(request);
    }
    ensureOpen(alive);
    // The service's answers keep the surah names the verse records carry.
    auto verses = highlightedAyahs(occurrences, false);
    co_return co_await std::move(verses);
}

QCoro::Task<Result<QList<QuranAyah>>> SearchService::getAyahsForRoot(QString root, FeatureContainsModel model,
                                                                     std::shared_ptr<FilterParams> filters) {
    return safeCall([this, root, model, filters] { return ayahsForRootUnguarded(root, model, filters); });
}

QCoro::Task<QList<QuranAyah>> SearchService::ayahsForAsmaHorofUnguarded(QString name,
                                                                        std::shared_ptr<FilterParams> filters) {
    const auto alive = alive_;
    // The service fallback may run after an offline wait, so it checks the flag before reaching
    // for roots_.
    auto lookup = offlineFirst(namesReader(), [name](OfflineAsmaHorofReader& r) { return r.occurrences(name); },
                               [this, alive, name] { ensureOpen(alive); return roots_->getAyahsForAsmaHorof(name); });
    const QList<Ayah> occurrences = co_await std::move(lookup);
    ensureOpen(alive);
    // Of the filters, just the range applies to these entries; null filters mean no restriction.
    const FilterRange range = filters ? filters->range : FilterRange();
    auto ranged = applyOfflineRangeFilter(occurrences, range);
    const QList<Ayah> kept = co_await std::move(ranged);
    ensureOpen(alive);
    auto verses = highlightedAyahs(kept, true);
    co_return co_await std::move(verses);
}

QCoro::Task<Result<QList<QuranAyah>>> SearchService::getAyahsForAsmaHorof(QString name,
                                                                          std::shared_ptr<FilterParams> filters) {
    return safeCall([this, name, filters] { return ayahsForAsmaHorofUnguarded(name, filters); });
}

}  // namespace app
