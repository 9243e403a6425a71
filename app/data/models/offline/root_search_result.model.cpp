/*
 * Builds the dictionary record from two JSON shapes, a root entry and a names-and-letters entry,
 * and derives further records from it. In a root entry the lemma occurrences are read first,
 * because the noun and verb lemma lists may be taken from them. lemmas() later folds the same
 * occurrences into the distinct surface forms of each lemma. The copy methods change only the
 * progress of a copy and leave the original as it was. The helpers at the end choose the fixed
 * wording and the hidden name for names and letters.
 */
#include "app/data/models/offline/root_search_result.model.h"

#include "app/data/models/map/map_records.model.h"
#include "app/infrastructure/helpers/offline_json.h"

#include <QJsonArray>
#include <QSet>

#include <algorithm>

namespace app {

QString wordCategoryName(WordCategory c) {
    switch (c) {
    case WordCategory::root: return QStringLiteral("root");
    case WordCategory::name: return QStringLiteral("name");
    case WordCategory::harf: return QStringLiteral("harf");
    }
    // Reached only by a value outside the three enumerators.
    return QStringLiteral("root");
}

WordCategory wordCategoryFromName(const std::optional<QString>& name, WordCategory fallback) {
    // The comparisons below are case-sensitive: "HARF" gives the fallback, which is why
    // fromAsmaHorofJson lower-cases its text before calling.
    if (!name) return fallback;
    if (*name == QLatin1String("root")) return WordCategory::root;
    if (*name == QLatin1String("name")) return WordCategory::name;
    if (*name == QLatin1String("harf")) return WordCategory::harf;
    return fallback;
}

namespace {

LemmaOccurrenceHit hitFromJson(const QJsonArray& a) {
    LemmaOccurrenceHit hit;
    // A list that is too short gives a hit of zeros instead of an error, and
    // LemmaOccurrence::fromJson still appends it. [2, 255] therefore becomes 0, 0, 0 with no text.
    if (a.size() < 3) return hit;
    for (int i = 0; i < 3; ++i)
        if (!a.at(i).isDouble()) throw OfflineTypeError(QStringLiteral("hit item is not a number"));
    hit.surahId = json::boundedInt(a.at(0).toDouble(), QStringLiteral("hit surah"));
    hit.ayahNumber = json::boundedInt(a.at(1).toDouble(), QStringLiteral("hit ayah"));
    hit.wordIndex = json::boundedInt(a.at(2).toDouble(), QStringLiteral("hit word"));
    // The fourth item is optional: missing or null leaves surfaceText unset, and any other value
    // that isn't text is an error.
    if (a.size() >= 4 && !a.at(3).isNull()) {
        if (!a.at(3).isString()) throw OfflineTypeError(QStringLiteral("hit text is not a text"));
        hit.surfaceText = a.at(3).toString();
    }
    return hit;
}

QStringList stringList(const QJsonObject& o, const QString& key) {
    QStringList out;
    if (auto a = offline_json::optArray(o, key)) {
        for (const auto& v : *a) {
            // One item that isn't text rejects the whole list, whereas an absent list simply gives
            // an empty one.
            if (!v.isString()) throw OfflineTypeError(QStringLiteral("\"%1\" holds a non-text item").arg(key));
            out << v.toString();
        }
    }
    return out;
}

}  // namespace

LemmaOccurrence LemmaOccurrence::fromJson(const QJsonObject& json) {
    LemmaOccurrence occ;
    // An occurrence without a type counts as a noun.
    occ.type = offline_json::optString(json, QStringLiteral("type")).value_or(QStringLiteral("N"));
    occ.lemma = offline_json::optString(json, QStringLiteral("lemma")).value_or(QString());
    // Elements that aren't lists are skipped here, but a list with a bad item inside makes
    // hitFromJson throw and ends the whole read.
    if (auto list = offline_json::optArray(json, QStringLiteral("occurrences")))
        for (const auto& v : *list)
            if (v.isArray()) occ.occurrences << hitFromJson(v.toArray());
    return occ;
}

QJsonObject LemmaOccurrenceHit::toJson() const {
    QJsonObject o{{QStringLiteral("surah_id"), surahId},
                  {QStringLiteral("ayah_number"), ayahNumber},
                  {QStringLiteral("word_index"), wordIndex}};
    if (surfaceText) o.insert(QStringLiteral("surface_text"), *surfaceText);
    return o;
}

QJsonObject LemmaOccurrence::toJson() const {
    QJsonArray hits;
    for (const LemmaOccurrenceHit& h : occurrences) {
        QJsonArray a{h.surahId, h.ayahNumber, h.wordIndex};
        // The text goes in the fourth place, where hitFromJson looks for it. A hit without one
        // stays at three items and reads back with surfaceText unset.
        if (h.surfaceText) a.append(*h.surfaceText);
        hits.append(a);
    }
    return {{QStringLiteral("type"), type}, {QStringLiteral("lemma"), lemma}, {QStringLiteral("occurrences"), hits}};
}

RootSearchResult RootSearchResult::fromRootJson(const QJsonObject& json, const std::optional<QJsonObject>& lemmas) {
    RootSearchResult r;
    // This has to come before the lemmaList calls below, which search r.lemmaOccurrences. A value
    // that isn't a list leaves the occurrences empty without an error.
    const QJsonValue occ = json.value(QStringLiteral("lemma_occurrences"));
    if (occ.isArray())
        for (const auto& v : occ.toArray())
            if (v.isObject()) r.lemmaOccurrences << LemmaOccurrence::fromJson(v.toObject());
    r.id = offline_json::optInt(json, QStringLiteral("id"));
    r.root = offline_json::optString(json, QStringLiteral("root"));
    if (auto forms = offline_json::optArray(json, QStringLiteral("form_list"))) {
        for (const auto& v : *forms) {
            if (!v.isObject()) throw OfflineTypeError(QStringLiteral("form is not an object"));
            const QJsonObject f = v.toObject();
            r.formList << MorphologicalForm{offline_json::reqString(f, QStringLiteral("root")), offline_json::reqInt(f, QStringLiteral("count"))};
        }
    }
    if (auto meanings = offline_json::optArray(json, QStringLiteral("semantic_meanings"))) {
        for (const auto& v : *meanings) {
            if (!v.isObject()) throw OfflineTypeError(QStringLiteral("meaning is not an object"));
            // A meaning without text adds nothing to the list, yet its source can still be taken
            // by the next step.
            if (auto m = offline_json::optString(v.toObject(), QStringLiteral("meaning"))) r.semanticMeanings << *m;
            // The first source found stands for all meanings; once it is set, the sources of later
            // items aren't read.
            if (!r.semanticMeaningsSource) r.semanticMeaningsSource = offline_json::optString(v.toObject(), QStringLiteral("source"));
        }
    }
    if (auto topics = offline_json::optArray(json, QStringLiteral("root_topic_roots"))) {
        for (const auto& v : *topics) {
            if (!v.isObject()) throw OfflineTypeError(QStringLiteral("topic is not an object"));
            const QJsonObject t = v.toObject();
            r.rootTopicRoots << RootTopicRoot{offline_json::reqInt(t, QStringLiteral("root_topic_id")), offline_json::reqString(t, QStringLiteral("topic")),
                                              offline_json::optBool(t, QStringLiteral("with_favorite_words")).value_or(false),
                                              offline_json::optString(t, QStringLiteral("favorite_word"))};
        }
    }
    r.lisan = offline_json::optString(json, QStringLiteral("lisan"));
    r.synonym = stringList(json, QStringLiteral("synonym"));
    r.opposite = stringList(json, QStringLiteral("opposite"));
    r.semanticDifference = offline_json::optString(json, QStringLiteral("semantic_difference"));
    r.spotlight = offline_json::optString(json, QStringLiteral("spotlight"));
    r.occurrencesCount = offline_json::optInt(json, QStringLiteral("occurrences_count"));
    r.uniqueAyahsCount = offline_json::optInt(json, QStringLiteral("unique_ayahs_count"));
    r.uniqueFormsCount = offline_json::optInt(json, QStringLiteral("unique_forms_count"));
    r.nounLemmasCount = offline_json::optInt(json, QStringLiteral("noun_lemmas_count"));
    r.verbLemmasCount = offline_json::optInt(json, QStringLiteral("verb_lemmas_count"));
    // These three accept fractions and cut them, so 3.7 is kept as 3.
    r.level = offline_json::optTruncated(json, QStringLiteral("level"));
    r.scoring = offline_json::optTruncated(json, QStringLiteral("scoring"));
    r.difficultyIndex = offline_json::optTruncated(json, QStringLiteral("difficulty_index"));
    // Only the first element is used, and an empty list leaves the record without progress, which
    // copyWithProgressSuggestions then returns unchanged.
    if (auto progress = offline_json::optArray(json, QStringLiteral("progress")); progress && !progress->isEmpty()) {
        if (!progress->at(0).isObject()) throw OfflineTypeError(QStringLiteral("progress is not an object"));
        const QJsonObject p = progress->at(0).toObject();
        r.progress = ProgressLevel{offline_json::optInt(p, QStringLiteral("id")), offline_json::optNumber(p, QStringLiteral("level")),
                                   offline_json::optString(p, QStringLiteral("root"))};
    }
    // A list given in `lemmas` takes precedence; otherwise the lemmas are collected from the
    // occurrences whose type matches exactly. Repeats are kept: occurrences N a, V b, N a give the
    // nouns a, a and the verb b. The noun and verb lists are decided separately, so one may be
    // given while the other is derived.
    auto lemmaList = [&](const char* key, const char* type) {
        if (lemmas && offline_json::present(*lemmas, QString::fromLatin1(key))) return stringList(*lemmas, QString::fromLatin1(key));
        QStringList out;
        for (const auto& o : r.lemmaOccurrences)
            if (o.type == QLatin1String(type)) out << o.lemma;
        return out;
    };
    r.nounLemmas = lemmaList("noun_lemmas", "N");
    r.verbLemmas = lemmaList("verb_lemmas", "V");
    r.category = WordCategory::root;
    return r;
}

RootSearchResult RootSearchResult::fromAsmaHorofJson(const QJsonObject& json) {
    RootSearchResult r;
    r.occurrencesCount = offline_json::optTruncated(json, QStringLiteral("occurrences_count"));
    r.uniqueAyahsCount = offline_json::optTruncated(json, QStringLiteral("unique_ayahs_count"));
    const QJsonValue occ = json.value(QStringLiteral("occurrences"));
    if (occ.isArray() && !occ.toArray().isEmpty()) {
        const QJsonArray list = occ.toArray();
        // Stated counts take precedence, and the list fills in only those that are absent. With
        // neither a count nor a non-empty list, the counts stay unset rather than 0.
        if (!r.occurrencesCount) r.occurrencesCount = list.size();
        if (!r.uniqueAyahsCount) {
            QSet<QString> verses;
            for (const auto& v : list) {
                const QJsonArray a = v.toArray();
                // The key is "surah:ayah", so several words of one verse count once. The hits
                // [2,255,1], [2,255,7] and [3,2,1] give 3 occurrences but 2 verses. An element
                // that isn't a list or has fewer than two items counts as an occurrence but adds
                // no verse.
                if (v.isArray() && a.size() > 1) verses.insert(offline_json::textOf(a.at(0)) + QLatin1Char(':') + offline_json::textOf(a.at(1)));
            }
            r.uniqueAyahsCount = verses.size();
        }
    }
    const auto category = offline_json::optString(json, QStringLiteral("category"));
    // A missing or unknown category counts as a name, never as a root, unless the text itself says
    // "root".
    r.category = category ? wordCategoryFromName(category->toLower(), WordCategory::name) : WordCategory::name;
    // The root is set even when the name is missing, because the meaning below dereferences it.
    // That line also needs the category already chosen.
    r.root = offline_json::optString(json, QStringLiteral("name")).value_or(QString());
    r.id = offline_json::optTruncated(json, QStringLiteral("id"));
    r.lisan = offline_json::optString(json, QStringLiteral("dictionary_definition"));
    r.semanticMeanings = QStringList{asmaHorofSemanticMeaning(r.category, *r.root)};
    return r;
}

// Groups the surface forms by lemma, in the order the lemmas first occur. The two lemma lists are
// copied as they stand, so they needn't hold the same lemmas as the conjugation maps built here.
Lemmas RootSearchResult::lemmas() const {
    Lemmas out;
    out.root = root.value_or(QString());
    out.nounLemmas = nounLemmas;
    out.verbLemmas = verbLemmas;
    for (const auto& occ : lemmaOccurrences) {
        QStringList forms;
        for (const auto& hit : occ.occurrences) {
            // Hits without text, or with only spaces, add no form. Trimming comes before the
            // duplicate check, so "x" and "x " are one form.
            const QString t = hit.surfaceText.value_or(QString()).trimmed();
            if (!t.isEmpty() && !forms.contains(t)) forms << t;
        }
        // QString's own order compares code units, so the result is the same under any locale but
        // isn't a dictionary order.
        std::sort(forms.begin(), forms.end());
        // Every type other than "V" goes to the nouns here, while the lists derived in
        // fromRootJson take only an exact "N". A lemma of some third type can thus have
        // conjugations without being in nounLemmas.
        auto& map = occ.type == QLatin1String("V") ? out.verbLemmasConjugations : out.nounLemmasConjugations;
        // A lemma that occurs again keeps its first place in the map and takes the forms of the
        // later occurrence; the two sets aren't merged.
        auto it = std::find_if(map.begin(), map.end(), [&](const auto& e) { return e.first == occ.lemma; });
        if (it != map.end())
            it->second = forms;
        else
            map.emplace_back(occ.lemma, forms);
    }
    // Counting waits until both maps are final, so replaced form lists don't count. The totals are
    // of forms, not lemmas: two nouns with 3 and 2 forms give 5.
    for (const auto& e : out.nounLemmasConjugations) out.nounConjugationsCount += e.second.size();
    for (const auto& e : out.verbLemmasConjugations) out.verbConjugationsCount += e.second.size();
    return out;
}

Lemmas Lemmas::fromJson(const QJsonObject& json) {
    // Strict: the root and both lemma lists are required, every conjugation list holds texts.
    Lemmas out;
    out.root = map_json::requireText(json, QStringLiteral("root"));
    out.nounLemmas = map_json::requireTexts(json, QStringLiteral("noun_lemmas"));
    out.verbLemmas = map_json::requireTexts(json, QStringLiteral("verb_lemmas"));
    auto conjugations = [&](const char* key) {
        LemmaConjugations map;
        if (auto o = offline_json::optObject(json, QString::fromLatin1(key)))
            for (auto it = o->constBegin(); it != o->constEnd(); ++it)
                map.emplace_back(it.key(), map_json::requireTexts(*o, it.key()));
        return map;
    };
    out.nounLemmasConjugations = conjugations("noun_lemmas_conjugations");
    out.verbLemmasConjugations = conjugations("verb_lemmas_conjugations");
    // The counts are taken as stated and not checked against the lists just read, whereas
    // RootSearchResult::lemmas() computes its own.
    out.nounConjugationsCount = offline_json::reqInt(json, QStringLiteral("noun_lemmas_conjugations_count"));
    out.verbConjugationsCount = offline_json::reqInt(json, QStringLiteral("verb_lemmas_conjugations_count"));
    return out;
}

RootSearchResult RootSearchResult::copyWithProgress(std::optional<qint64> id, std::optional<double> level,
                                                    QStringList progressNextRoots,
                                                    QList<ProgressSuggestedGroup> progressNextGroups) const {
    RootSearchResult copy = *this;
    // The progress is built anew, so nothing of an earlier one carries over, and its root is the
    // record's own. The suggestion lists arrive by value and can therefore be moved in.
    copy.progress = ProgressLevel{id, level, root, std::nullopt, std::move(progressNextRoots), std::move(progressNextGroups)};
    return copy;
}

RootSearchResult RootSearchResult::copyWithProgressSuggestions(const LearningSuggestions& suggestions) const {
    if (!progress) return *this;
    RootSearchResult copy = *this;
    // The progress keeps its own root if it has one; the record's root only fills the gap.
    copy.progress->root = progress->root ? progress->root : root;
    copy.progress->progressNextRoots = suggestions.nextRoots;
    copy.progress->progressNextGroups = suggestions.nextGroups;
    return copy;
}

bool isAsmaHorofMuqattaat(const QString& text) {
    // Built once, on the first call. Only the whole text matches, so added spaces or vowel marks
    // make it a different text.
    static const QStringList groups = {QStringLiteral("ص"),   QStringLiteral("ق"),   QStringLiteral("ن"),
                                       QStringLiteral("طه"),  QStringLiteral("طس"),  QStringLiteral("يس"),
                                       QStringLiteral("حم"),  QStringLiteral("الم"), QStringLiteral("الر"),
                                       QStringLiteral("طسم"), QStringLiteral("عسق"), QStringLiteral("المص"),
                                       QStringLiteral("المر"), QStringLiteral("كهيعص")};
    return groups.contains(text);
}

QString asmaHorofSemanticMeaning(WordCategory category, const QString& text) {
    // Both special wordings depend on the category as well as the text: "ق" gets the letters'
    // wording as a harf but the general one as a name. The general wording also answers for
    // anything else, so the result is never empty.
    if (category == WordCategory::name && text == QStringLiteral("الله")) return QStringLiteral("لفظ الجلالة");
    if (category == WordCategory::harf && isAsmaHorofMuqattaat(text)) return QStringLiteral("من الحروف المقطعة");
    return QStringLiteral("من الألفاظ الوظيفية");
}

// An exact comparison: the caller has to trim the name first, as filterRootsForAsmaHorofTopicIndex
// does.
bool isAsmaHorofNameHiddenFromIndex(const QString& name) { return name == QStringLiteral("الله"); }

}  // namespace app
