/*
 * Answers root queries from one package in the offline_roots table and its two lemma tables. Each
 * loader hands a lambda to the worker; the lambda runs the SQL and turns columns, many of them
 * JSON text, into models before anything returns to the caller. Lookups of a single text go
 * through findRow, and fullRecord then adds the lemma occurrences, while the bulk loaders walk the
 * package's rows and skip those without a usable root or key. Unreadable JSON shrinks to an empty
 * list or an absent value, whereas a missing root_key in a full record or a wrongly typed row id
 * raises OfflineTypeError.
 */
#include "app/data/offline/offline_batch_lookup.h"
#include "app/data/offline/offline_columns.h"
#include "app/data/offline/offline_database.h"
#include "app/infrastructure/helpers/offline_json.h"
#include "app/data/offline/offline_readers.h"
#include "app/infrastructure/text/arabic_fold.h"
#include "platform/sql/sqlite.h"

#include <algorithm>

namespace app {
using platform::sql::Database;

namespace {

// Bound as a parameter wherever the root and lemma tables are searched, so rows of other packages
// in the same tables stay out of the answers.
const QString kPkg = QStringLiteral("bundled_roots");

// Null, empty, undecodable and non-array text all end as an empty array, so callers can loop over
// the result without checks but cannot tell a missing column from a damaged one.
QJsonArray decodeList(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return {};
    auto v = offline_json::tryDecode(*text);
    if (!v || !v->isArray()) return {};
    return v->toArray();
}

// Yields one text per array element, whatever its JSON type, so positions in the result match
// positions in the array.
QStringList decodeStringList(const std::optional<QString>& text) {
    QStringList out;
    for (const auto& v : decodeList(text)) out << offline_json::textOf(v);
    return out;
}

// Either texts or {"meaning", "source"} objects.
QStringList decodeMeanings(const std::optional<QString>& text, std::optional<QString>* source = nullptr) {
    QStringList out;
    for (const auto& v : decodeList(text)) {
        if (!v.isObject()) {
            out << offline_json::textOf(v);
            continue;
        }
        const QJsonObject o = v.toObject();
        out << offline_json::textOf(o.value(QStringLiteral("meaning")));
        const QJsonValue s = o.value(QStringLiteral("source"));
        // The first source that is a string wins, and later ones leave it alone. For
        // [{"meaning":"a"}, {"meaning":"b","source":"x"}, {"meaning":"c","source":"y"}] the list
        // is a, b, c and the source is x. A value already present in the caller's optional is kept
        // too.
        if (source && !*source && s.isString()) *source = s.toString();
    }
    return out;
}

// An element that is not an object still adds a default form, so the list is as long as the JSON
// array. With ["x", {"form":"y","count":3}] the result has two entries, and only the second
// carries data.
QList<MorphologicalForm> decodeForms(const std::optional<QString>& text) {
    QList<MorphologicalForm> out;
    for (const auto& v : decodeList(text)) {
        MorphologicalForm f;
        if (v.isObject()) {
            const QJsonObject o = v.toObject();
            f.root = offline_json::optString(o, QStringLiteral("form")).value_or(QString());
            f.count = offline_json::optTruncated(o, QStringLiteral("count")).value_or(0);
        }
        out << f;
    }
    return out;
}

// Elements that are not objects are skipped one by one, but an OfflineTypeError from a field gives
// up the whole list, including entries already decoded. The caller therefore gets either a
// consistent list or an empty one, and the rest of the root's record still loads.
QList<RootTopicRoot> decodeRootTopicRoots(const std::optional<QString>& text) {
    QList<RootTopicRoot> out;
    try {
        for (const auto& v : decodeList(text)) {
            if (!v.isObject()) continue;
            const QJsonObject o = v.toObject();
            RootTopicRoot t;
            // A JSON number arrives as a double and goes through boundedInt, which is given the
            // field name; other types are turned into text and parsed. toLongLong answers 0 for
            // text that is not a number, so such an entry stays in the list with topic id 0.
            const QJsonValue id = o.value(QStringLiteral("root_topic_id"));
            t.rootTopicId = id.isDouble() ? json::boundedInt(id.toDouble(), QStringLiteral("root_topic_id"))
                                          : offline_json::textOf(id).toLongLong();
            t.topic = offline_json::optString(o, QStringLiteral("topic")).value_or(QString());
            t.withFavoriteWords = offline_json::optBool(o, QStringLiteral("with_favorite_words")).value_or(false);
            t.favoriteWord = offline_json::optString(o, QStringLiteral("favorite_word"));
            out << t;
        }
    } catch (const OfflineTypeError&) {
        return {};
    }
    return out;
}

// Gives nothing unless the text decodes to a JSON object. A type error in a field also ends as
// nothing, so bad progress data costs the record its progress and no other field.
std::optional<ProgressLevel> parseProgress(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return std::nullopt;
    auto v = offline_json::tryDecode(*text);
    if (!v || !v->isObject()) return std::nullopt;
    const QJsonObject o = v->toObject();
    try {
        ProgressLevel p;
        // The root comes in two shapes: {"root":"x"} and {"root":{"root":"x"}} both give x. With
        // any other shape p.root keeps its default, and id and level are still read.
        const QJsonValue root = o.value(QStringLiteral("root"));
        if (root.isString())
            p.root = root.toString();
        else if (root.isObject() && root.toObject().value(QStringLiteral("root")).isString())
            p.root = root.toObject().value(QStringLiteral("root")).toString();
        p.id = offline_json::optInt(o, QStringLiteral("id"));
        p.level = offline_json::optNumber(o, QStringLiteral("level"));
        return p;
    } catch (const OfflineTypeError&) {
        return std::nullopt;
    }
}

// The first row in storage order whose key or root is the text, as given or normalised. Each
// half reads its own index (the unary + keeps the package's index off the text's half): with the
// two columns under one OR, SQLite reads the whole package.
std::optional<QVariantMap> findRow(Database& db, const QString& text, const QString& columns = QStringLiteral("*")) {
    const QString normalized = normalizeArabicRoot(text);
    // The lowest rowid wins, whichever column or spelling matched: if row 40 matches the text as
    // given and row 12 matches its normalised form, row 12 is returned. A row found by both halves
    // appears twice in the UNION ALL, which does no harm inside IN. The numbered parameters let
    // three bound values serve both halves. The column list is pasted into the SQL rather than
    // bound, so it must be a constant from the code.
    const QList<platform::sql::Row> rows = db.queryPrepared(
        QStringLiteral("SELECT %1 FROM offline_roots WHERE rowid IN ("
                       "SELECT rowid FROM offline_roots WHERE package_asset_key = ?1 AND root_key IN (?2, ?3) UNION ALL "
                       "SELECT rowid FROM offline_roots WHERE +package_asset_key = ?1 AND root IN (?2, ?3)) "
                       "ORDER BY rowid LIMIT 1")
            .arg(columns),
        {kPkg, text, normalized});
    if (rows.isEmpty()) return std::nullopt;
    return rows.first();
}

// Passes a missing row through as nothing, so it can be wrapped directly around a query. The row
// must include root_key, because the lemma tables are searched by that stored key and not by the
// text the user asked for; without it the load stops with an error instead of returning a record
// with no lemmas.
std::optional<RootSearchResult> fullRecord(Database& db, const std::optional<QVariantMap>& row) {
    if (!row) return std::nullopt;
    const auto key = offline_columns::textCol(*row, QStringLiteral("root_key"));
    if (!key) throw OfflineTypeError(QStringLiteral("root_key is missing"));
    return OfflineRootsReader::mapRowToSearchResult(*row, OfflineRootsReader::loadLemmaOccurrences(db, *key));
}

// Builds a small index entry from three columns: root, occurrences_count and
// morphological_forms_json. When skip is set to true the returned model is a default one and must
// be dropped. A null count becomes 0.
RootModel lightEntry(const QVariantMap& row, bool* skip) {
    const auto root = offline_columns::textCol(row, QStringLiteral("root"));
    *skip = !root || root->trimmed().isEmpty();
    RootModel m;
    if (*skip) return m;
    m.root = root;
    m.count = offline_columns::intCol(row, QStringLiteral("occurrences_count")).value_or(0);
    // The root itself stands in as the form until the first element of the forms array offers a
    // text. With [{"form":"y"},{"form":"z"}] the form is y; with an empty or unreadable array it
    // stays the root.
    m.form = root;
    const auto forms = offline_columns::textCol(row, QStringLiteral("morphological_forms_json"));
    const QJsonArray list = decodeList(forms);
    if (!list.isEmpty() && list.at(0).isObject()) {
        const QJsonValue f = list.at(0).toObject().value(QStringLiteral("form"));
        if (f.isString()) m.form = f.toString();
    }
    return m;
}

// Keeps the order of the rows, so the ORDER BY of the calling query decides the order of the list.
QList<RootModel> lightEntries(const QList<QVariantMap>& rows) {
    QList<RootModel> out;
    for (const auto& row : rows) {
        bool skip = false;
        RootModel m = lightEntry(row, &skip);
        if (!skip) out << m;
    }
    return out;
}

}  // namespace

OfflineRootsReader::OfflineRootsReader(const OfflineDatabase& db) : worker_(db.database()) {}

// Runs no query of its own: it reads the columns by name from one row and takes the occurrences
// ready made. Callers select whole rows for it, and a new field needs both its column in the table
// and a line here.
RootSearchResult OfflineRootsReader::mapRowToSearchResult(const QVariantMap& row, QList<LemmaOccurrence> occurrences) {
    RootSearchResult r;
    r.id = offline_columns::intCol(row, QStringLiteral("server_id"));
    r.root = offline_columns::textCol(row, QStringLiteral("root"));
    r.formList = decodeForms(offline_columns::textCol(row, QStringLiteral("morphological_forms_json")));
    // One column fills two fields: the meanings are returned, and their source is written through
    // the pointer into the same record.
    r.semanticMeanings = decodeMeanings(offline_columns::textCol(row, QStringLiteral("semantic_meanings_json")), &r.semanticMeaningsSource);
    r.rootTopicRoots = decodeRootTopicRoots(offline_columns::textCol(row, QStringLiteral("root_topic_roots_json")));
    r.nounLemmas = decodeStringList(offline_columns::textCol(row, QStringLiteral("noun_lemmas_json")));
    r.verbLemmas = decodeStringList(offline_columns::textCol(row, QStringLiteral("verb_lemmas_json")));
    r.lisan = offline_columns::textCol(row, QStringLiteral("dictionary_definition"));
    r.synonym = decodeStringList(offline_columns::textCol(row, QStringLiteral("synonyms_json")));
    r.opposite = decodeStringList(offline_columns::textCol(row, QStringLiteral("antonyms_json")));
    r.semanticDifference = offline_columns::textCol(row, QStringLiteral("semantic_difference"));
    r.spotlight = offline_columns::textCol(row, QStringLiteral("special_insights"));
    r.occurrencesCount = offline_columns::intCol(row, QStringLiteral("occurrences_count"));
    r.uniqueAyahsCount = offline_columns::intCol(row, QStringLiteral("unique_ayahs_count"));
    r.uniqueFormsCount = offline_columns::intCol(row, QStringLiteral("unique_forms_count"));
    r.nounLemmasCount = offline_columns::intCol(row, QStringLiteral("noun_lemmas_count"));
    r.verbLemmasCount = offline_columns::intCol(row, QStringLiteral("verb_lemmas_count"));
    r.level = offline_columns::intCol(row, QStringLiteral("level"));
    r.scoring = offline_columns::intCol(row, QStringLiteral("scoring"));
    r.difficultyIndex = offline_columns::intCol(row, QStringLiteral("difficulty_index"));
    r.progress = parseProgress(offline_columns::textCol(row, QStringLiteral("progress_json")));
    r.category = wordCategoryFromName(offline_columns::textCol(row, QStringLiteral("category")), WordCategory::root);
    r.lemmaOccurrences = std::move(occurrences);
    return r;
}

// Fetches the lemmas and then their hits in a single second query, instead of one query per lemma.
// The lemmas come back in pos order, and so do the hits within each lemma.
QList<LemmaOccurrence> OfflineRootsReader::loadLemmaOccurrences(Database& db, const QString& rootKey) {
    const auto rows = db.query(QStringLiteral("SELECT * FROM offline_lemma_occurrences WHERE package_asset_key = ? AND "
                                              "root_key = ? ORDER BY pos ASC"),
                               {kPkg, rootKey});
    // Besides saving a query, this return keeps the IN list below from being built with no ids.
    if (rows.isEmpty()) return {};
    QVariantList ids;
    for (const auto& row : rows) {
        const QVariant id = row.value(QStringLiteral("id"));
        // The type is checked before use because QVariant's toLongLong turns unsuitable values
        // into 0 without an error, which would tie hits to the wrong lemma.
        if (id.typeId() != QMetaType::LongLong) throw OfflineTypeError(QStringLiteral("lemma row id is not an integer"));
        ids << id;
    }
    // Hits are grouped by their lemma's row id. Appending in the order the query delivers them is
    // what preserves pos order inside each group.
    QHash<qint64, QList<LemmaOccurrenceHit>> hits;
    const auto hitRows = db.query(QStringLiteral("SELECT lemma_occurrence_id, pos, surah_id, ayah_number, word_index, surface_text\n"
                                                 "FROM offline_lemma_occurrence_hits\n"
                                                 "WHERE lemma_occurrence_id IN (%1)\n"
                                                 "ORDER BY lemma_occurrence_id, pos")
                                      .arg(offline_columns::placeholders(ids.size())),
                                  ids);
    for (const auto& h : hitRows) {
        const QVariant parent = h.value(QStringLiteral("lemma_occurrence_id"));
        if (parent.typeId() != QMetaType::LongLong) throw OfflineTypeError(QStringLiteral("hit parent is not an integer"));
        // Surah, ayah and word index must all be there: one null among them stops the whole load
        // with an error naming the column. The surface text is read outside this check and may be
        // absent.
        auto required = [&](const char* c) {
            auto v = offline_columns::intCol(h, QString::fromLatin1(c));
            if (!v) throw OfflineTypeError(QStringLiteral("hit %1 is missing").arg(QLatin1String(c)));
            return *v;
        };
        hits[parent.toLongLong()] << LemmaOccurrenceHit{required("surah_id"), required("ayah_number"), required("word_index"),
                                                        offline_columns::textCol(h, QStringLiteral("surface_text"))};
    }
    QList<LemmaOccurrence> out;
    for (const auto& row : rows) {
        LemmaOccurrence o;
        o.type = offline_columns::textCol(row, QStringLiteral("lemma_type")).value_or(QStringLiteral("N"));
        o.lemma = offline_columns::textCol(row, QStringLiteral("lemma")).value_or(QString());
        // value() answers an empty list for an id it does not hold, so a lemma without hits is
        // kept with no occurrences.
        o.occurrences = hits.value(row.value(QStringLiteral("id")).toLongLong());
        out << o;
    }
    return out;
}

// findRow picks the row and fullRecord completes it, both in one lambda and so in one trip to the
// worker. The text is captured by value because the lambda runs on the worker and not in the
// caller's frame.
QCoro::Task<std::optional<RootSearchResult>> OfflineRootsReader::loadRootByRootKey(QString text) {
    OFFLINE_RUN_ON(worker_, [text](Database& db) { return fullRecord(db, findRow(db, text)); });
}

// Matches the id the row carries in server_id, not its rowid, and bypasses findRow since there is
// no spelling to normalise.
QCoro::Task<std::optional<RootSearchResult>> OfflineRootsReader::loadRootByServerId(qint64 id) {
    OFFLINE_RUN_ON(worker_, [id](Database& db) {
        return fullRecord(db, db.queryOne(QStringLiteral("SELECT * FROM offline_roots WHERE package_asset_key = ? AND server_id = ? LIMIT 1"),
                                          {kPkg, id}));
    });
}

// Uses the same row search as the full load but leaves the occurrences argument at its empty
// default, which saves the lemma queries.
QCoro::Task<std::optional<RootSearchResult>> OfflineRootsReader::loadRootSummaryByRootKey(QString text) {
    OFFLINE_RUN_ON(worker_, [text](Database& db) -> std::optional<RootSearchResult> {
        auto row = findRow(db, text);
        if (!row) return std::nullopt;
        return mapRowToSearchResult(*row);
    });
}

// The whole list goes to a single batch lookup, and the result takes over the keys of that lookup.
// A QMap iterates in key order, so the order of the given texts is not kept.
QCoro::Task<QMap<QString, RootSearchResult>> OfflineRootsReader::loadRootSummariesByRootKeys(QStringList texts) {
    OFFLINE_RUN_ON(worker_, [texts](Database& db) {
        QMap<QString, RootSearchResult> out;
        const auto rows = lookupRowsByTexts(db, QStringLiteral("offline_roots"), kPkg, QStringLiteral("root_key"), QStringLiteral("root"), texts);
        for (auto it = rows.cbegin(); it != rows.cend(); ++it) out.insert(it.key(), mapRowToSearchResult(it.value()));
        return out;
    });
}

// Loads the full record, lemma occurrences included, before asking it for its lemmas. A row that
// exists but has a null or empty root also answers nothing.
QCoro::Task<std::optional<Lemmas>> OfflineRootsReader::loadLemmasForRoot(QString text) {
    OFFLINE_RUN_ON(worker_, [text](Database& db) -> std::optional<Lemmas> {
        auto record = fullRecord(db, findRow(db, text));
        if (!record || !record->root || record->root->isEmpty()) return std::nullopt;
        return record->lemmas();
    });
}

namespace {

// Selects just the one column it needs. It is stricter than the record loaders' decoding: before
// decodeForms runs, each object is checked, and a form that is present but not a text raises an
// error. An object with no form passes, so {"count":2} gives an empty form with count 2.
QList<MorphologicalForm> formsOf(Database& db, const QString& text) {
    auto row = findRow(db, text, QStringLiteral("morphological_forms_json"));
    if (!row) return {};
    for (const auto& v : decodeList(offline_columns::textCol(*row, QStringLiteral("morphological_forms_json")))) {
        if (v.isObject()) {
            const QJsonObject o = v.toObject();
            if (offline_json::present(o, QStringLiteral("form")) && !o.value(QStringLiteral("form")).isString())
                throw OfflineTypeError(QStringLiteral("form is not a text"));
        }
    }
    return decodeForms(offline_columns::textCol(*row, QStringLiteral("morphological_forms_json")));
}

}  // namespace

QCoro::Task<QList<MorphologicalForm>> OfflineRootsReader::loadMorphologicalFormsByRootKey(QString text) {
    OFFLINE_RUN_ON(worker_, [text](Database& db) { return formsOf(db, text); });
}

// Gives one list per text, repeats and misses included, so callers can pair the lists with the
// texts by position: for a, b, a with b unknown, the result has three lists and the middle one is
// empty. An error for one text ends the whole batch.
QCoro::Task<QList<QList<MorphologicalForm>>> OfflineRootsReader::loadMorphologicalFormsByRootKeys(QStringList texts) {
    OFFLINE_RUN_ON(worker_, [texts](Database& db) {
        QList<QList<MorphologicalForm>> out;
        out.reserve(texts.size());
        for (const QString& text : texts) out << formsOf(db, text);
        return out;
    });
}

// Selects only what lightEntry reads, which keeps the heavy JSON columns out of a full scan.
// SQLite's NOCASE folds ASCII letters alone, so Arabic roots are ordered by their encoded bytes
// and not by a language's rules.
QCoro::Task<QList<RootModel>> OfflineRootsReader::loadAllRootsForIndex() {
    OFFLINE_RUN_ON(worker_, [](Database& db) {
        return lightEntries(db.query(QStringLiteral("SELECT root, occurrences_count, morphological_forms_json FROM offline_roots "
                                                    "WHERE package_asset_key = ? ORDER BY root COLLATE NOCASE ASC"),
                                     {kPkg}));
    });
}

// Searches the JSON as text, with the character after the id marking where the number ends. For
// topic 12 the patterns find "root_topic_id":12, and "root_topic_id":12} but not
// "root_topic_id":123. This relies on compact JSON with a numeric id: a space after the colon or
// quotes around the number would not match. In the patterns %1 is replaced by the id, and the
// other percent signs remain as LIKE wildcards.
QCoro::Task<QList<RootModel>> OfflineRootsReader::loadRootsForTopicRootId(qint64 topicId) {
    OFFLINE_RUN_ON(worker_, [topicId](Database& db) {
        const QString n = QString::number(topicId);
        return lightEntries(db.query(
            QStringLiteral("SELECT root, occurrences_count, morphological_forms_json FROM offline_roots "
                           "WHERE package_asset_key = ? AND (root_topic_roots_json LIKE ? OR root_topic_roots_json LIKE ?) "
                           "ORDER BY root COLLATE NOCASE ASC"),
            {kPkg, QStringLiteral("%\"root_topic_id\":%1,%").arg(n), QStringLiteral("%\"root_topic_id\":%1}%").arg(n)}));
    });
}

// Keeps the roots whose forms array has exactly one element, the most frequent first; SQLite sorts
// null counts last in descending order. A root with a missing or unreadable array counts as 0
// forms and is left out. The records carry no lemma occurrences.
QCoro::Task<QList<RootSearchResult>> OfflineRootsReader::loadEasyRoots() {
    OFFLINE_RUN_ON(worker_, [](Database& db) {
        QList<RootSearchResult> out;
        for (const auto& row : db.query(QStringLiteral("SELECT *\nFROM offline_roots\nWHERE package_asset_key = ?\nORDER BY occurrences_count DESC"),
                                        {kPkg})) {
            const auto root = offline_columns::textCol(row, QStringLiteral("root"));
            if (!root || root->trimmed().isEmpty()) continue;
            if (decodeList(offline_columns::textCol(row, QStringLiteral("morphological_forms_json"))).size() != 1) continue;
            out << mapRowToSearchResult(row);
        }
        return out;
    });
}

// Turns the data round: each row lists the topics of a root, and the result lists the roots of
// each topic. The separate order list is needed because a QHash has no stable order; groups come
// out in the order their ids are first met.
QCoro::Task<QList<RootTopicGroup>> OfflineRootsReader::loadBundledTopicGroups() {
    OFFLINE_RUN_ON(worker_, [](Database& db) {
        QList<qint64> order;
        QHash<qint64, QString> titles;
        QHash<qint64, QStringList> roots;
        for (const auto& row : db.query(QStringLiteral("SELECT root_key, root_topic_roots_json FROM offline_roots WHERE package_asset_key = ?"),
                                        {kPkg})) {
            // The key is normalised before it is collected, so stored keys that differ only in
            // ways the normalisation removes become one root within a group.
            const QString key = normalizeArabicRoot(offline_columns::textCol(row, QStringLiteral("root_key")).value_or(QString()));
            const auto json = offline_columns::textCol(row, QStringLiteral("root_topic_roots_json"));
            if (key.isEmpty() || !json || json->isEmpty()) continue;
            auto decoded = offline_json::tryDecode(*json);
            if (!decoded || !decoded->isArray()) continue;
            for (const auto& v : decoded->toArray()) {
                if (!v.isObject()) continue;
                const auto id = offline_json::optTruncated(v.toObject(), QStringLiteral("root_topic_id"));
                if (!id) continue;
                // The first entry met for an id sets its title and its place; later entries only
                // add their root.
                if (!titles.contains(*id)) {
                    const QJsonValue topic = v.toObject().value(QStringLiteral("topic"));
                    titles.insert(*id, (topic.isNull() || topic.isUndefined() ? QString() : offline_json::textOf(topic)).trimmed());
                    order << *id;
                }
                // The check keeps a root from appearing twice in a group when its JSON repeats the
                // topic. The index operator creates the empty list on first use.
                if (!roots[*id].contains(key)) roots[*id] << key;
            }
        }
        QList<RootTopicGroup> out;
        for (qint64 id : order) {
            const QString title = titles.value(id);
            const qsizetype hyphen = title.indexOf(QLatin1Char('-'));
            RootTopicGroup g;
            g.id = id;
            // Splits at the first hyphen: "Nature - Water-Rivers" gives type "Nature" and name
            // "Water-Rivers". A title with no hyphen (index -1) or starting with one (index 0) has
            // no type part and becomes the name whole. As the title was trimmed earlier, a type
            // found here is not blank.
            if (hyphen >= 1) {
                g.typeName = title.left(hyphen).trimmed();
                g.name = title.mid(hyphen + 1).trimmed();
            } else {
                g.name = title;
            }
            g.roots = roots.value(id);
            out << g;
        }
        return out;
    });
}

QCoro::Task<QMap<QString, QString>> OfflineRootsReader::loadSemanticMeanings() {
    OFFLINE_RUN_ON(worker_, [](Database& db) {
        QMap<QString, QString> out;
        for (const auto& row : db.query(QStringLiteral("SELECT root_key, semantic_meanings_json FROM offline_roots WHERE package_asset_key = ?"),
                                        {kPkg})) {
            const QString key = offline_columns::textCol(row, QStringLiteral("root_key")).value_or(QString());
            if (key.isEmpty()) continue;
            // Takes the first meaning that is not blank and stops, so ["", " water ", "rain"]
            // gives "water". Without the break, each later meaning would overwrite the earlier
            // one.
            for (const QString& m : decodeMeanings(offline_columns::textCol(row, QStringLiteral("semantic_meanings_json")))) {
                if (!m.trimmed().isEmpty()) {
                    out.insert(key, m.trimmed());
                    break;
                }
            }
        }
        return out;
    });
}

QCoro::Task<QMap<QString, QString>> OfflineRootsReader::loadClueWords() {
    OFFLINE_RUN_ON(worker_, [](Database& db) {
        QMap<QString, QString> out;
        // MIN picks one word per root, the smallest in the column's collation, so the choice is
        // the same on each run over the same data; it says nothing about how frequent the word is.
        // Roots without hits drop out through the join, and a word that is blank after trimming
        // gives no entry.
        for (const auto& row : db.query(QStringLiteral("SELECT o.root_key AS root_key, MIN(h.surface_text) AS word\n"
                                                       "FROM offline_lemma_occurrences o\n"
                                                       "JOIN offline_lemma_occurrence_hits h ON h.lemma_occurrence_id = o.id\n"
                                                       "WHERE o.package_asset_key = ? AND h.surface_text IS NOT NULL\n"
                                                       "GROUP BY o.root_key"),
                                        {kPkg})) {
            const QString key = offline_columns::textCol(row, QStringLiteral("root_key")).value_or(QString());
            const QString word = offline_columns::textCol(row, QStringLiteral("word")).value_or(QString()).trimmed();
            if (!key.isEmpty() && !word.isEmpty()) out.insert(key, word);
        }
        return out;
    });
}

QCoro::Task<QMap<QString, qint64>> OfflineRootsReader::loadRootsConfinedToOneSurah() {
    OFFLINE_RUN_ON(worker_, [](Database& db) {
        QMap<QString, qint64> out;
        // Counts the different surahs among a root's hits and keeps a count of 1, where MIN is
        // simply that surah. Hits in 2, 2 and 2 give surah 2; hits in 2 and 5 count as 2 and the
        // root is dropped. Roots without hits do not pass the join, and COUNT(DISTINCT) ignores
        // null surahs.
        for (const auto& row : db.query(QStringLiteral("SELECT o.root_key AS root_key,\nCOUNT(DISTINCT h.surah_id) AS surah_count,\n"
                                                       "MIN(h.surah_id) AS only_surah\nFROM offline_lemma_occurrences o\n"
                                                       "JOIN offline_lemma_occurrence_hits h ON h.lemma_occurrence_id = o.id\n"
                                                       "WHERE o.package_asset_key = ?\nGROUP BY o.root_key\nHAVING surah_count = 1"),
                                        {kPkg})) {
            const QString key = offline_columns::textCol(row, QStringLiteral("root_key")).value_or(QString());
            const auto surah = offline_columns::intCol(row, QStringLiteral("only_surah"));
            if (!key.isEmpty() && surah) out.insert(key, *surah);
        }
        return out;
    });
}

}  // namespace app
