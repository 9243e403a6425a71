/*
 * Reads the JSON of roots, names and letters, definitions, tafsir and topic indexes, and writes it
 * as rows tagged with the package's asset key. The list-based methods first find their item array,
 * at the top or under one of several accepted keys, then delete what the asset key held before and
 * insert item by item. The topic index differs: it is stored as one JSON payload, and only when it
 * contains topics. All methods write through the same database handle and let exceptions pass, so
 * a call that throws may already have deleted or inserted rows, and the surrounding transaction
 * has to undo them.
 */
#include "app/data/offline/offline_content_importer.h"

#include "app/data/models/offline/root_search_result.model.h"
#include "app/data/models/offline/topic.model.h"
#include "app/infrastructure/helpers/offline_json.h"
#include "app/infrastructure/text/arabic_fold.h"
#include "platform/sql/sqlite.h"

#include <QSet>

namespace app {

namespace {

// Hands each object among items to `ingest` (other elements are skipped); how many it took.
template <typename Ingest>
int ingestObjects(const QJsonArray& items, Ingest ingest) {
    int count = 0;
    // A false from `ingest` leaves the item out of the count and moves on to the next one, whereas
    // an exception ends the loop and reaches the importer's caller.
    for (const QJsonValue& value : items)
        if (value.isObject() && ingest(value.toObject())) ++count;
    return count;
}

// An absent value becomes an invalid QVariant, which keeps "not given" apart from a real 0 or an
// empty text.
QVariant opt(const std::optional<qint64>& v) { return v ? QVariant(*v) : QVariant(); }
QVariant opt(const std::optional<QString>& v) { return v ? QVariant(*v) : QVariant(); }

QJsonArray itemsUnder(const QJsonValue& decoded, std::initializer_list<const char*> keys, bool deepSearch);

// Depth-first search through nested objects for the first non-empty list under the keys.
QJsonArray searchObject(const QJsonObject& o, std::initializer_list<const char*> keys) {
    // The order of the keys is their priority, not their order in the JSON. An array found here is
    // returned even when it is empty, so at the outermost level an empty list under a key ends the
    // search.
    for (const char* key : keys) {
        const QJsonValue v = o.value(QString::fromLatin1(key));
        if (v.isArray()) return v.toArray();
    }
    // An empty result from one nested object lets the loop go on to its next sibling. With the key
    // "items", {"a": {"items": []}, "b": {"items": [1]}} passes over a and returns [1] from b.
    // Arrays are not descended into.
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!it->isObject()) continue;
        QJsonArray found = searchObject(it->toObject(), keys);
        if (!found.isEmpty()) return found;
    }
    return {};
}

// A bare array is taken as the list itself, whatever the keys are. Without deepSearch only the
// object's own keys are looked at; with it, a wrapper such as {"result": {"items": [...]}} is
// opened as well. Text, numbers and null give an empty list.
QJsonArray itemsUnder(const QJsonValue& decoded, std::initializer_list<const char*> keys, bool deepSearch) {
    if (decoded.isArray()) return decoded.toArray();
    if (!decoded.isObject()) return {};
    const QJsonObject o = decoded.toObject();
    if (deepSearch) return searchObject(o, keys);
    for (const char* key : keys) {
        const QJsonValue v = o.value(QString::fromLatin1(key));
        if (v.isArray()) return v.toArray();
    }
    return {};
}

QJsonArray stringsJson(const QStringList& list) {
    QJsonArray a;
    for (const auto& s : list) a.append(s);
    return a;
}

// Meanings stay a list of texts; meanings quoted from a named work keep it beside each text.
QJsonArray meaningsJson(const RootSearchResult& r) {
    if (!r.semanticMeaningsSource) return stringsJson(r.semanticMeanings);
    QJsonArray a;
    for (const auto& m : r.semanticMeanings) a.append(QJsonObject{{"meaning", m}, {"source", *r.semanticMeaningsSource}});
    return a;
}

// Brings both accepted shapes of an occurrence to one positional row, [surah, ayah, word] with an
// optional token as fourth element. For example {"surah": 2, "ayah": 5, "word": 1} becomes [2, 5,
// 1]. Every row returned has at least three elements, which ingestAsmaHorofBundle relies on when
// it reads the first two.
QJsonArray normalizeAsmaHorofOccurrences(const QJsonValue& value) {
    QJsonArray out;
    if (!value.isArray()) return out;
    for (const auto& element : value.toArray()) {
        if (element.isArray()) {
            const QJsonArray a = element.toArray();
            // Fewer than three elements cannot name a word's position, so the entry is dropped;
            // anything after the fourth element is cut off.
            if (a.size() < 3) continue;
            QJsonArray row{a.at(0), a.at(1), a.at(2)};
            if (a.size() >= 4) row.append(a.at(3));
            out.append(row);
        } else if (element.isObject()) {
            const QJsonObject o = element.toObject();
            auto surah = offline_json::field(o, {"surah_id", "surah"});
            auto ayah = offline_json::field(o, {"ayah_number", "ayah"});
            auto word = offline_json::field(o, {"word_index", "word"});
            // All three parts of the position are required, while the token may be missing.
            // Dropped entries also lower the counts that are later derived from this list.
            if (!surah || !ayah || !word) continue;
            QJsonArray row{*surah, *ayah, *word};
            if (auto token = offline_json::field(o, {"token", "surface_text"})) row.append(*token);
            out.append(row);
        }
    }
    return out;
}

}  // namespace

int OfflineContentImporter::ingestRootsBundle(const QString& json, const QString& assetKey) {
    const QJsonValue decoded = offline_json::decode(json);
    QJsonArray items;
    if (decoded.isArray()) {
        items = decoded.toArray();
    } else if (decoded.isObject()) {
        items = itemsUnder(decoded, {"roots", "data", "items"}, false);
        const QJsonObject o = decoded.toObject();
        // An empty `items` can mean an empty list or no list at all, so the keys are tested again.
        // {"roots": []} stays at zero items, while an object with none of the three arrays is
        // taken as one root by itself.
        if (!o.value(QStringLiteral("roots")).isArray() && !o.value(QStringLiteral("data")).isArray() &&
            !o.value(QStringLiteral("items")).isArray())
            items = QJsonArray{o};
    }

    // The hits are found only through their parent lemma rows, so they have to go first: once the
    // parents are deleted, the subquery matches nothing and the hits would stay behind.
    // openAndMigrate switches foreign keys off, so no cascade does this instead.
    db_.execute(QStringLiteral(
                    "DELETE FROM offline_lemma_occurrence_hits WHERE lemma_occurrence_id IN "
                    "(SELECT id FROM offline_lemma_occurrences WHERE package_asset_key = ?)"),
                {assetKey});
    db_.execute(QStringLiteral("DELETE FROM offline_lemma_occurrences WHERE package_asset_key = ?"), {assetKey});
    db_.execute(QStringLiteral("DELETE FROM offline_roots WHERE package_asset_key = ?"), {assetKey});

    return ingestObjects(items, [&](const QJsonObject& item) {
        RootSearchResult r;
        // Three item shapes are told apart here. An "analysis" wrapper carries its lemmas beside
        // it; an item with "name" and "category" but neither "form_list" nor "root" is read as a
        // names-and-letters entry; everything else is read as a flat root.
        if (item.contains(QStringLiteral("analysis"))) {
            const QJsonValue analysis = item.value(QStringLiteral("analysis"));
            // An "analysis" of the wrong type stops the whole import instead of skipping the item,
            // and by now the package's old rows are already deleted.
            if (!analysis.isObject()) throw OfflineTypeError(QStringLiteral("\"analysis\" is not an object"));
            r = RootSearchResult::fromRootJson(analysis.toObject(), offline_json::optObject(item, QStringLiteral("lemmas")));
        } else if (!item.contains(QStringLiteral("form_list")) && !item.contains(QStringLiteral("root")) &&
                   item.contains(QStringLiteral("name")) && item.contains(QStringLiteral("category"))) {
            r = RootSearchResult::fromAsmaHorofJson(item);
        } else {
            r = RootSearchResult::fromRootJson(item);
        }
        // A missing or empty root falls back to the server id: id 17 gives "id_17". Items with
        // neither share "id_0" and so count as the same root in the lemma delete below.
        const QString rootKey = r.root && !r.root->isEmpty() ? *r.root
                                                             : QStringLiteral("id_%1").arg(r.id.value_or(0));
        QJsonArray forms;
        for (const auto& f : r.formList) forms.append(QJsonObject{{"form", f.root}, {"count", f.count}});
        QJsonArray topics;
        for (const auto& t : r.rootTopicRoots) {
            QJsonObject o{{"root_topic_id", t.rootTopicId}, {"topic", t.topic}, {"with_favorite_words", t.withFavoriteWords}};
            // A missing favourite word is written as JSON null, so the key is present in every
            // topic object. The progress object below treats its three keys the same way.
            o.insert(QStringLiteral("favorite_word"), t.favoriteWord ? QJsonValue(*t.favoriteWord) : QJsonValue());
            topics.append(o);
        }
        // Stays an invalid QVariant when the root has no progress, which differs from an object
        // whose fields are all null.
        QVariant progress;
        if (r.progress) {
            QJsonObject p;
            p.insert(QStringLiteral("id"), r.progress->id ? QJsonValue(*r.progress->id) : QJsonValue());
            p.insert(QStringLiteral("level"), r.progress->level ? QJsonValue(*r.progress->level) : QJsonValue());
            p.insert(QStringLiteral("root"), r.progress->root ? QJsonValue(*r.progress->root) : QJsonValue());
            progress = offline_json::encode(p);
        }
        // The 24 values are bound by position, so a new column needs its name, its placeholder and
        // its value at the same place. Some model names differ from their columns: lisan goes to
        // dictionary_definition, spotlight to special_insights and opposite to antonyms_json.
        db_.execute(QStringLiteral(
                        "INSERT OR REPLACE INTO offline_roots (package_asset_key, server_id, root_key, root, category, "
                        "dictionary_definition, semantic_difference, special_insights, occurrences_count, "
                        "unique_ayahs_count, unique_forms_count, noun_lemmas_count, verb_lemmas_count, level, scoring, "
                        "difficulty_index, progress_json, morphological_forms_json, noun_lemmas_json, verb_lemmas_json, "
                        "synonyms_json, antonyms_json, semantic_meanings_json, root_topic_roots_json) "
                        "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                    {assetKey, opt(r.id), rootKey, opt(r.root), wordCategoryName(r.category), opt(r.lisan),
                     opt(r.semanticDifference), opt(r.spotlight), opt(r.occurrencesCount), opt(r.uniqueAyahsCount),
                     opt(r.uniqueFormsCount), opt(r.nounLemmasCount), opt(r.verbLemmasCount), opt(r.level),
                     opt(r.scoring), opt(r.difficultyIndex), progress, offline_json::encode(forms), offline_json::encode(stringsJson(r.nounLemmas)),
                     offline_json::encode(stringsJson(r.verbLemmas)), offline_json::encode(stringsJson(r.synonym)), offline_json::encode(stringsJson(r.opposite)),
                     offline_json::encode(meaningsJson(r)), offline_json::encode(topics)});
        // The root row was replaced; its lemma rows go with it so that a root repeated inside
        // one pack keeps only the lemmas of its last item.
        db_.execute(QStringLiteral(
                        "DELETE FROM offline_lemma_occurrence_hits WHERE lemma_occurrence_id IN "
                        "(SELECT id FROM offline_lemma_occurrences WHERE package_asset_key = ? AND root_key = ?)"),
                    {assetKey, rootKey});
        db_.execute(QStringLiteral("DELETE FROM offline_lemma_occurrences WHERE package_asset_key = ? AND root_key = ?"),
                    {assetKey, rootKey});
        // `pos` stores the zero-based place in the model's list, for lemmas here and for hits in
        // the inner loop, so the original order can be restored by sorting on it.
        for (int i = 0; i < r.lemmaOccurrences.size(); ++i) {
            const auto& occ = r.lemmaOccurrences.at(i);
            db_.execute(QStringLiteral(
                            "INSERT INTO offline_lemma_occurrences (package_asset_key, root_key, pos, lemma_type, lemma) "
                            "VALUES (?,?,?,?,?)"),
                        {assetKey, rootKey, i, occ.type, occ.lemma});
            // Has to be read before the inner loop, because each hit inserted there is itself a
            // new row and changes the last insert id.
            const qint64 lemmaId = db_.lastInsertId();
            for (int j = 0; j < occ.occurrences.size(); ++j) {
                const auto& hit = occ.occurrences.at(j);
                db_.execute(QStringLiteral(
                                "INSERT INTO offline_lemma_occurrence_hits (lemma_occurrence_id, pos, surah_id, "
                                "ayah_number, word_index, surface_text) VALUES (?,?,?,?,?,?)"),
                            {lemmaId, j, hit.surahId, hit.ayahNumber, hit.wordIndex, opt(hit.surfaceText)});
            }
        }
        // Counts items, not distinct roots: a root that appears twice in the pack adds two to the
        // result.
        return true;
    });
}

namespace {

// Particles that differ only in their alef form (إن, أن) fold to one key: the bare spelling, else
// the most frequent one, takes the folded key, and the others are keyed by their own spelling so
// that every entry is kept.
QHash<QString, QString> asmaHorofNameKeys(const QJsonArray& items) {
    // The current holder of a folded key while the first pass below runs over the items; `bare`
    // means that the name already equals its folded form.
    struct Owner {
        QString name;
        bool bare = false;
        qint64 count = -1;
    };
    QHash<QString, Owner> owners;
    QStringList names;
    for (const auto& value : items) {
        if (!value.isObject()) continue;
        const QJsonObject item = value.toObject();
        const QString name = offline_json::optString(item, QStringLiteral("name")).value_or(QString()).trimmed();
        if (name.isEmpty()) continue;
        // The second pass needs every name, also those that lose the folded key. Items without a
        // name are left out here just as ingestAsmaHorofBundle skips them.
        names.append(name);
        const QString folded = normalizeArabicRoot(name);
        qint64 count = offline_json::optTruncated(item, QStringLiteral("occurrences_count")).value_or(-1);
        // A missing or negative count is replaced by the number of usable occurrences, so entries
        // without a stated count can still be compared.
        if (count < 0) count = normalizeAsmaHorofOccurrences(item.value(QStringLiteral("occurrences"))).size();
        const Owner candidate{name, name == folded, count};
        // A bare holder is never displaced, and on equal counts the earlier item stays. If two
        // non-bare spellings arrive with counts 10 and then 20, the second takes over the folded
        // key and the first ends up keyed by its own spelling; a bare spelling arriving later with
        // count 1 would still displace it.
        auto it = owners.find(folded);
        if (it == owners.end())
            owners.insert(folded, candidate);
        else if (!it->bare && (candidate.bare || candidate.count > it->count))
            *it = candidate;
    }
    QHash<QString, QString> keys;
    // Keys can be assigned only after the first pass, since a later item may still take a folded
    // key over. A name that occurs twice gets the same key both times.
    for (const QString& name : names) {
        const QString folded = normalizeArabicRoot(name);
        keys.insert(name, owners.value(folded).name == name ? folded : name);
    }
    return keys;
}

}  // namespace

int OfflineContentImporter::ingestAsmaHorofBundle(const QString& json, const QString& assetKey) {
    const QJsonValue decoded = offline_json::decode(json);
    QJsonArray items;
    if (decoded.isArray()) {
        items = decoded.toArray();
    } else if (decoded.isObject()) {
        const QJsonObject o = decoded.toObject();
        bool found = false;
        // The first key holding an array wins, even an empty one, and `found` records that. So
        // {"data": []} imports nothing, and only an object without any of these lists but with a
        // "name" is taken as a single entry.
        for (const char* key : {"data", "items", "asma_horof"}) {
            if (o.value(QString::fromLatin1(key)).isArray()) {
                items = o.value(QString::fromLatin1(key)).toArray();
                found = true;
                break;
            }
        }
        if (!found && o.contains(QStringLiteral("name"))) items = QJsonArray{o};
    }
    db_.execute(QStringLiteral("DELETE FROM offline_asma_horof WHERE package_asset_key = ?"), {assetKey});
    // Built from the whole list before the first insert, because who owns a folded key depends on
    // items further down.
    const QHash<QString, QString> keys = asmaHorofNameKeys(items);
    return ingestObjects(items, [&](const QJsonObject& item) {
        // The trimming must stay the same as in asmaHorofNameKeys: the trimmed name is the lookup
        // key, and a different form would find no entry and yield an empty name_key.
        const QString name = offline_json::optString(item, QStringLiteral("name")).value_or(QString()).trimmed();
        if (name.isEmpty()) return false;
        const auto category = offline_json::optString(item, QStringLiteral("category"));
        const QJsonArray occurrences = normalizeAsmaHorofOccurrences(item.value(QStringLiteral("occurrences")));
        auto occurrencesCount = offline_json::optTruncated(item, QStringLiteral("occurrences_count"));
        // The package's own count has priority; the length of the normalised list only stands in
        // when none is given.
        if (!occurrencesCount) occurrencesCount = occurrences.size();
        auto uniqueAyahs = offline_json::optTruncated(item, QStringLiteral("unique_ayahs_count"));
        // Counts distinct verses, not words: [2,5,1], [2,5,7] and [3,1,2] give "2:5" and "3:1", so
        // 2. The colon keeps surah 1, ayah 12 apart from surah 11, ayah 2.
        if (!uniqueAyahs) {
            QSet<QString> verses;
            for (const auto& o : occurrences) {
                const QJsonArray a = o.toArray();
                verses.insert(offline_json::textOf(a.at(0)) + QLatin1Char(':') + offline_json::textOf(a.at(1)));
            }
            uniqueAyahs = verses.size();
        }
        db_.execute(QStringLiteral(
                        "INSERT OR REPLACE INTO offline_asma_horof (package_asset_key, server_id, name, name_key, "
                        "category, dictionary_definition, occurrences_json, occurrences_count, unique_ayahs_count) "
                        "VALUES (?,?,?,?,?,?,?,?,?)"),
                    {assetKey, opt(offline_json::optTruncated(item, QStringLiteral("id"))), name, keys.value(name),
                     category ? category->toLower() : QStringLiteral("name"),
                     opt(offline_json::optString(item, QStringLiteral("dictionary_definition"))), offline_json::encode(occurrences),
                     *occurrencesCount, *uniqueAyahs});
        return true;
    });
}

int OfflineContentImporter::ingestDefinitionsBundle(const QString& json, const QString& assetKey) {
    const QJsonArray items =
        itemsUnder(offline_json::decode(json), {"definitions", "defs", "def", "data", "items", "results", "rows"}, true);
    db_.execute(QStringLiteral("DELETE FROM offline_root_definitions WHERE package_asset_key = ?"), {assetKey});
    // Items repeat their source, so each source id is written once per call, with the details of
    // the first item that has an id; differing details in later items are ignored.
    QSet<qint64> sourcesWritten;
    return ingestObjects(items, [&](const QJsonObject& item) {
        const auto id = offline_json::optInt(item, QStringLiteral("id"));
        const auto root = offline_json::optString(item, QStringLiteral("root"));
        const auto def = offline_json::optString(item, QStringLiteral("def"));
        const auto source = offline_json::optObject(item, QStringLiteral("source"));
        // The source is checked before the id, so an item without a source object, or with one
        // lacking a required field, ends the import even if it would have been skipped for its
        // missing id.
        if (!source) throw OfflineTypeError(QStringLiteral("\"source\" is not an object"));
        const qint64 sourceId = offline_json::reqInt(*source, QStringLiteral("id"));
        const QString sourceName = offline_json::reqString(*source, QStringLiteral("name"));
        const QString sourceSlug = offline_json::reqString(*source, QStringLiteral("slug"));
        const auto sourceInfo = offline_json::optString(*source, QStringLiteral("info"));
        if (!id) return false;
        if (!sourcesWritten.contains(sourceId)) {
            sourcesWritten.insert(sourceId);
            db_.execute(QStringLiteral("INSERT OR REPLACE INTO offline_definition_sources (id, name, slug, info) VALUES (?,?,?,?)"),
                        {sourceId, sourceName, sourceSlug, opt(sourceInfo)});
        }
        // root_key holds the folded root and is left unset when there is no root.
        // backfillDefinitionRootKeys applies the same folding to older rows, so a change to one
        // must be made in the other too.
        db_.execute(QStringLiteral(
                        "INSERT OR REPLACE INTO offline_root_definitions (package_asset_key, id, root, root_key, "
                        "definition, source_id) VALUES (?,?,?,?,?,?)"),
                    {assetKey, *id, opt(root), root ? QVariant(normalizeArabicRoot(*root)) : QVariant(), opt(def), sourceId});
        return true;
    });
}

// Unlike the bundle, the download takes its source from the arguments and ignores any source
// inside the items. The source row is written even if no item is accepted. Without a name and
// slug, source 7 is stored as "مصدر 7" and "source_7".
int OfflineContentImporter::ingestDefinitionSourceDownload(const QString& json, const QString& assetKey, qint64 sourceId,
                                                           const std::optional<QString>& sourceInfo,
                                                           const std::optional<QString>& sourceName,
                                                           const std::optional<QString>& sourceSlug) {
    const QJsonArray items =
        itemsUnder(offline_json::decode(json), {"definitions", "defs", "def", "data", "items", "results", "rows"}, true);
    db_.execute(QStringLiteral("DELETE FROM offline_root_definitions WHERE package_asset_key = ?"), {assetKey});
    db_.execute(QStringLiteral("INSERT OR REPLACE INTO offline_definition_sources (id, name, slug, info) VALUES (?,?,?,?)"),
                {sourceId, sourceName.value_or(QStringLiteral("مصدر %1").arg(sourceId)),
                 sourceSlug.value_or(QStringLiteral("source_%1").arg(sourceId)), opt(sourceInfo)});
    qint64 nextNegative = -1;
    return ingestObjects(items, [&](const QJsonObject& item) {
        auto id = offline_json::intField(item, {"id", "definitionId", "definition_id"});
        // Items without an id are numbered downwards from -1, which keeps them apart from each
        // other and from positive ids. The number is taken before the text check, so a skipped
        // item leaves a gap: the next one after -1 may be -3.
        if (!id) id = nextNegative--;
        const auto root = offline_json::stringField(item, {"root", "root_text", "rootText"});
        const auto text = offline_json::stringField(item, {"def", "definition", "text", "content"});
        // Only the check trims: blank text is refused, but accepted text is stored with its
        // surrounding spaces.
        if (!text || text->trimmed().isEmpty()) return false;
        db_.execute(QStringLiteral(
                        "INSERT OR REPLACE INTO offline_root_definitions (package_asset_key, id, root, root_key, "
                        "definition, source_id) VALUES (?,?,?,?,?,?)"),
                    {assetKey, *id, opt(root), root ? QVariant(normalizeArabicRoot(*root)) : QVariant(), *text, sourceId});
        return true;
    });
}

int OfflineContentImporter::ingestTafsirBundle(const QString& json, const QString& assetKey) {
    const QJsonArray items =
        itemsUnder(offline_json::decode(json), {"tafsirs", "tafsir", "entries", "verses", "data", "items", "results", "rows"}, true);
    struct Entry {
        qint64 id;
        std::optional<qint64> verseId, bookId, surahId;
        std::optional<QString> data;
    };
    QList<qint64> bookOrder;
    QHash<qint64, QVariantList> books;
    QList<Entry> entries;
    // Everything is read into memory before the first delete, so an item that throws here leaves
    // the package's stored rows untouched.
    for (const auto& value : items) {
        if (!value.isObject()) continue;
        const QJsonObject item = value.toObject();
        const auto id = offline_json::optInt(item, QStringLiteral("id"));
        // The 0 is a mere filler for a missing id and never reaches the table, because such
        // entries are not appended below.
        Entry e{id.value_or(0), offline_json::optInt(item, QStringLiteral("verseId")), offline_json::optInt(item, QStringLiteral("bookId")),
                offline_json::optInt(item, QStringLiteral("surahId")), offline_json::optString(item, QStringLiteral("data"))};
        if (auto book = offline_json::optObject(item, QStringLiteral("book"))) {
            const qint64 bookId = offline_json::reqInt(*book, QStringLiteral("id"));
            std::optional<QString> category;
            if (auto c = offline_json::optObject(*book, QStringLiteral("category"))) category = offline_json::optString(*c, QStringLiteral("name"));
            // Order and details are kept separately: the list keeps a book's first appearance, the
            // hash its latest details. Books 3, 1, 3 are written as 3, then 1, with book 3 as the
            // last item described it. A book counts even when its item has no id.
            if (!books.contains(bookId)) bookOrder << bookId;
            books.insert(bookId, {bookId, opt(offline_json::optString(*book, QStringLiteral("arabicName"))),
                                  opt(offline_json::optString(*book, QStringLiteral("name"))), opt(offline_json::optString(*book, QStringLiteral("type"))),
                                  opt(offline_json::optString(*book, QStringLiteral("pageType"))),
                                  opt(offline_json::optString(*book, QStringLiteral("info"))), opt(category)});
        }
        if (id) entries << e;
    }
    db_.execute(QStringLiteral("DELETE FROM offline_tafsir_entries WHERE package_asset_key = ?"), {assetKey});
    db_.execute(QStringLiteral("DELETE FROM offline_tafsir_books WHERE package_asset_key = ?"), {assetKey});
    for (qint64 bookId : bookOrder) {
        QVariantList params{assetKey};
        // Appends the seven stored values one by one after the asset key, filling the eight
        // placeholders. The last two columns are NULL because a bundle supplies neither size nor
        // version.
        params << books.value(bookId);
        db_.execute(QStringLiteral(
                        "INSERT OR REPLACE INTO offline_tafsir_books (package_asset_key, id, arabic_name, name, type, "
                        "page_type, info, category_name, expected_size_bytes, content_version) "
                        "VALUES (?,?,?,?,?,?,?,?,NULL,NULL)"),
                    params);
    }
    for (const auto& e : entries) {
        db_.execute(QStringLiteral(
                        "INSERT OR REPLACE INTO offline_tafsir_entries (package_asset_key, id, verse_id, book_id, "
                        "surah_id, data) VALUES (?,?,?,?,?,?)"),
                    {assetKey, e.id, opt(e.verseId), opt(e.bookId), opt(e.surahId), opt(e.data)});
    }
    return static_cast<int>(entries.size());
}

int OfflineContentImporter::ingestTafsirBookDownload(const QString& json, const QString& assetKey, qint64 bookId,
                                                     const BookInfo& info) {
    // The search accepts only arrays, so "data" can be a list, a wrapper or an entry's text
    // without confusion: {"data": {"tafsirs": [...]}} is entered through "data" and yields the
    // inner list.
    const QJsonArray items =
        itemsUnder(offline_json::decode(json), {"tafsirs", "tafsir", "entries", "verses", "data", "items", "results", "rows"}, true);
    db_.execute(QStringLiteral("DELETE FROM offline_tafsir_entries WHERE package_asset_key = ?"), {assetKey});
    db_.execute(QStringLiteral("DELETE FROM offline_tafsir_books WHERE package_asset_key = ?"), {assetKey});
    db_.execute(QStringLiteral(
                    "INSERT OR REPLACE INTO offline_tafsir_books (package_asset_key, id, arabic_name, name, type, "
                    "page_type, info, category_name, expected_size_bytes, content_version) VALUES (?,?,?,?,?,?,?,?,?,?)"),
                {assetKey, bookId, opt(info.arabicName), opt(info.name), opt(info.type), opt(info.pageType),
                 opt(info.info), opt(info.categoryName), opt(info.expectedSizeBytes), opt(info.contentVersion)});
    qint64 nextNegative = -1;
    return ingestObjects(items, [&](const QJsonObject& item) {
        const auto text = offline_json::stringField(item, {"data", "text", "tafsir", "content"});
        if (!text || text->trimmed().isEmpty()) return false;
        const auto verseId = offline_json::intField(item, {"verseId", "verse_id", "verse", "ayahId", "ayah_id"});
        // An entry needs a verse as well as text, while the surah is optional. The entry is filed
        // under the `bookId` argument, whatever book it names itself.
        if (!verseId) return false;
        auto id = offline_json::intField(item, {"id", "tafsirId", "tafsir_id"});
        // The substitute number is taken only after the checks above, so skipped entries use none
        // up and the ids run -1, -2, -3 without gaps.
        if (!id) id = nextNegative--;
        const auto surahId = offline_json::intField(item, {"surahId", "surah_id", "surah", "chapter_id"});
        db_.execute(QStringLiteral(
                        "INSERT OR REPLACE INTO offline_tafsir_entries (package_asset_key, id, verse_id, book_id, "
                        "surah_id, data) VALUES (?,?,?,?,?,?)"),
                    {assetKey, *id, *verseId, bookId, opt(surahId), *text});
        return true;
    });
}

int OfflineContentImporter::ingestTopicIndexDownload(qint64 indexId, const std::optional<QString>& indexName,
                                                     const QString& json, const QString& assetKey) {
    const QJsonValue decoded = offline_json::decode(json);
    if (!decoded.isObject()) return 0;
    const QJsonObject outer = decoded.toObject();
    // A response may wrap the index in a "data" object; otherwise the outer object is the index
    // itself.
    QJsonObject index = outer.value(QStringLiteral("data")).isObject() ? outer.value(QStringLiteral("data")).toObject() : outer;
    // The caller's id and name only fill gaps and do not override the payload. They go in before
    // parsing and encoding, so both the model and the stored JSON contain them.
    if (!offline_json::present(index, QStringLiteral("id"))) index.insert(QStringLiteral("id"), indexId);
    if (!offline_json::present(index, QStringLiteral("name")) && indexName) index.insert(QStringLiteral("name"), *indexName);
    const RootTopicsByIndexModel model = RootTopicsByIndexModel::fromJson(index);
    const int count = model.topicCount();
    // Without topics nothing is deleted or written, so an empty answer leaves the earlier payload
    // in place.
    if (count > 0) {
        db_.execute(QStringLiteral("DELETE FROM offline_topic_index_payloads WHERE package_asset_key = ?"), {assetKey});
        db_.execute(QStringLiteral(
                        "INSERT OR REPLACE INTO offline_topic_index_payloads (package_asset_key, index_id, name, "
                        "payload_json) VALUES (?,?,?,?)"),
                    {assetKey, indexId, model.name, offline_json::encode(index)});
    }
    return count;
}

}  // namespace app
