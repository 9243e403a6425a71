/*
 * Reads the offline tables and turns their rows into the app's models: names and letters, root
 * definitions, tafsir, topic indexes and recitation audio. Each reader takes the worker from the
 * OfflineDatabase when it is constructed, so init must have finished by then, and sends its SQL
 * there as jobs that own copies of their arguments. Downloaded content is tied to installed_assets
 * by text keys made of a fixed prefix and an id, which the readers build and parse back. Audio
 * takes one more step: a stored path is checked against the offline folder before a file is handed
 * out.
 */
#include "app/data/offline/offline_readers.h"

#include "app/data/offline/offline_batch_lookup.h"
#include "app/data/offline/offline_columns.h"
#include "app/data/offline/offline_database.h"
#include "app/infrastructure/helpers/offline_json.h"
#include "app/data/offline/offline_paths.h"
#include "app/infrastructure/text/arabic_fold.h"
#include "platform/sql/sqlite.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace app {
using platform::sql::Database;

namespace {

// The whole rest of the key must be a number: with the prefix "tafsir_book_", "tafsir_book_12"
// gives 12, while "tafsir_book_" and "tafsir_book_12a" give none.
std::optional<qint64> idAfterPrefix(const QString& key, const QString& prefix) {
    if (!key.startsWith(prefix)) return std::nullopt;
    const QString rest = key.mid(prefix.size());
    if (rest.isEmpty()) return std::nullopt;
    bool ok = false;
    const qint64 id = rest.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return id;
}

// The ids of the installed assets of one kind whose keys are the prefix and an id.
QSet<qint64> installedIds(Database& db, const QString& kind, const QString& prefix) {
    QSet<qint64> out;
    // In LIKE an underscore stands for any one character, and the prefixes contain underscores, so
    // the query can return keys of another form. idAfterPrefix compares the prefix literally and
    // drops those.
    for (const auto& row : db.query(QStringLiteral("SELECT asset_key FROM installed_assets WHERE kind = ? AND asset_key LIKE ?"),
                                    {kind, prefix + QLatin1Char('%')}))
        if (auto id = idAfterPrefix(row.value(QStringLiteral("asset_key")).toString(), prefix)) out.insert(*id);
    return out;
}

// ---- names and letters

const QString kAsmaPkg = QStringLiteral("bundled_asma_horof");

// Looks for the text both as given and in its normalized form, against the key column and the name
// column. Several rows may match, so the order decides which one is returned.
std::optional<QVariantMap> findAsmaRow(Database& db, const QString& text) {
    const QString n = normalizeArabicRoot(text);
    // A comparison yields 1 or 0 in SQLite, so DESC puts a row whose name is exactly the given
    // text first, then one whose key is exactly that text, and matches through the normalized form
    // last.
    return db.queryOne(QStringLiteral("SELECT * FROM offline_asma_horof WHERE package_asset_key = ? AND "
                                      "(name_key = ? OR name_key = ? OR name = ? OR name = ?) "
                                      "ORDER BY name = ? DESC, name_key = ? DESC LIMIT 1"),
                       {kAsmaPkg, text, n, text, n, text, text});
}

// Null, empty, undecodable and non-array texts all become an empty array, so damaged occurrences
// do not hide the rest of the row.
QJsonArray decodeAsmaOccurrences(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return {};
    auto v = offline_json::tryDecode(*text);
    if (!v || !v->isArray()) return {};
    return v->toArray();
}

// Rebuilds the row as a JSON entry and hands it to RootSearchResult::fromAsmaHorofJson, so the
// model is filled by its JSON parser and not by a second mapping here. The keys inserted below
// must therefore be the ones that parser reads.
RootSearchResult mapAsmaRow(const QVariantMap& row) {
    QJsonObject entry;
    // A column without an integer leaves its key out of the entry altogether instead of writing a
    // 0 that would look like a real count.
    auto putInt = [&](const char* key, const char* column) {
        if (auto v = offline_columns::intCol(row, QString::fromLatin1(column))) entry.insert(QString::fromLatin1(key), *v);
    };
    putInt("id", "server_id");
    entry.insert(QStringLiteral("name"), offline_columns::textCol(row, QStringLiteral("name")).value_or(QString()));
    entry.insert(QStringLiteral("category"), offline_columns::textCol(row, QStringLiteral("category")).value_or(QStringLiteral("name")));
    if (auto d = offline_columns::textCol(row, QStringLiteral("dictionary_definition"))) entry.insert(QStringLiteral("dictionary_definition"), *d);
    putInt("occurrences_count", "occurrences_count");
    putInt("unique_ayahs_count", "unique_ayahs_count");
    entry.insert(QStringLiteral("occurrences"), decodeAsmaOccurrences(offline_columns::textCol(row, QStringLiteral("occurrences_json"))));
    return RootSearchResult::fromAsmaHorofJson(entry);
}

// A null item is accepted as unknown, but any other value that is not a number throws. A stored
// "3" in quotes thus fails the whole occurrences read and is not skipped.
std::optional<qint64> occurrenceItem(const QJsonValue& v) {
    if (v.isNull() || v.isUndefined()) return std::nullopt;
    if (!v.isDouble()) throw OfflineTypeError(QStringLiteral("occurrence item is not a number"));
    return json::boundedInt(v.toDouble(), QStringLiteral("occurrence item"));
}

// ---- definitions

DefinitionSource sourceFrom(const QVariantMap& row, const QString& id, const QString& name, const QString& slug, const QString& info) {
    // The column names are parameters because the sources table uses plain names while the join in
    // loadDefinitionForSource gives them a source_ prefix. Only the id is required; a missing name
    // or slug becomes an empty text, and a missing info stays none.
    DefinitionSource s;
    const auto sid = offline_columns::intCol(row, id);
    if (!sid) throw OfflineTypeError(QStringLiteral("source id is missing"));
    s.id = *sid;
    s.name = offline_columns::textCol(row, name).value_or(QString());
    s.slug = offline_columns::textCol(row, slug).value_or(QString());
    s.info = offline_columns::textCol(row, info);
    return s;
}

// ---- tafsir

QList<std::pair<QString, BookModel>> downloadedBooks(Database& db) {
    // Works in two steps: installed_assets says which book packs are installed, then
    // offline_tafsir_books gives their details. Rows of a book whose pack is not recorded as
    // installed are therefore not returned.
    QList<std::pair<QString, BookModel>> out;
    QVariantList keys;
    for (const auto& row : db.query(QStringLiteral("SELECT asset_key FROM installed_assets WHERE kind = ? AND asset_key LIKE ?"),
                                    {QStringLiteral("books"), QStringLiteral("tafsir_book_%")})) {
        const QString key = row.value(QStringLiteral("asset_key")).toString();
        // Keeps only keys that end in a valid number, which also removes the extra matches LIKE
        // lets through for the underscores.
        if (OfflineTafsirReader::bookIdFromAssetKey(key)) keys << key;
    }
    if (keys.isEmpty()) return out;
    for (const auto& row : db.query(QStringLiteral("SELECT * FROM offline_tafsir_books WHERE package_asset_key IN (%1)").arg(offline_columns::placeholders(keys.size())),
                                    keys)) {
        const auto pkg = offline_columns::textCol(row, QStringLiteral("package_asset_key"));
        if (!pkg) continue;
        auto id = offline_columns::intCol(row, QStringLiteral("id"));
        // A row without an id of its own takes the number from its package key, so
        // "tafsir_book_12" gives 12. A row is dropped only when neither gives a number.
        if (!id) id = OfflineTafsirReader::bookIdFromAssetKey(*pkg);
        if (!id) continue;
        BookModel b;
        b.id = *id;
        b.arabicName = offline_columns::textCol(row, QStringLiteral("arabic_name"));
        b.name = offline_columns::textCol(row, QStringLiteral("name"));
        b.type = offline_columns::textCol(row, QStringLiteral("type"));
        b.pageType = offline_columns::textCol(row, QStringLiteral("page_type"));
        b.info = offline_columns::textCol(row, QStringLiteral("info"));
        if (auto c = offline_columns::textCol(row, QStringLiteral("category_name"))) b.category = TafsirCategoryModel{std::nullopt, *c, std::nullopt};
        out.append({*pkg, b});
    }
    return out;
}

// ---- audio

QList<QVariantMap> audioRows(Database& db, const QString& columns, const QString& where = {}, const QVariantList& extra = {}) {
    // The kind is bound first, so the first ? in `where` must be the one for kind; the values in
    // `extra` fill the following ones in order. `where` also carries the table name, since the
    // same helper reads installed_assets and download_tasks.
    QVariantList params{QStringLiteral("quranAudio")};
    params << extra;
    return db.query(QStringLiteral("SELECT %1 FROM %2").arg(columns, where), params);
}

std::optional<QString> installedPathOf(Database& db, const ReciterRef& reciter, int surah, const char* storage) {
    auto row = db.queryOne(QStringLiteral("SELECT storage, local_path FROM installed_assets WHERE asset_key = ? LIMIT 1"),
                           {OfflineAudioReader::assetKeyFor(reciter, surah)});
    if (!row) return std::nullopt;
    // A surah may be recorded as one file or as a folder of verse files. A row of the other
    // storage form counts as not found, so a folder is not handed out as a playable file or the
    // reverse.
    if (row->value(QStringLiteral("storage")).toString() != QLatin1String(storage)) return std::nullopt;
    const QString path = row->value(QStringLiteral("local_path")).toString();
    if (path.isEmpty()) return std::nullopt;
    return path;
}

}  // namespace

// ===== OfflineAsmaHorofReader

OfflineAsmaHorofReader::OfflineAsmaHorofReader(const OfflineDatabase& db) : worker_(db.database()) {}

// Gives none when no row matches; a row with missing columns still gives a result, filled with the
// defaults of mapAsmaRow.
QCoro::Task<std::optional<RootSearchResult>> OfflineAsmaHorofReader::lookup(QString text) {
    OFFLINE_RUN_ON(worker_, [text](Database& db) -> std::optional<RootSearchResult> {
        auto row = findAsmaRow(db, text);
        if (!row) return std::nullopt;
        return mapAsmaRow(*row);
    });
}

QCoro::Task<QMap<QString, RootSearchResult>> OfflineAsmaHorofReader::lookupAll(QStringList texts) {
    OFFLINE_RUN_ON(worker_, [texts](Database& db) {
        QMap<QString, RootSearchResult> out;
        // Fetches the rows for all texts through one helper call inside one job, instead of one
        // job per text. Texts that get no row from the helper have no entry in the result.
        const auto rows = lookupRowsByTexts(db, QStringLiteral("offline_asma_horof"), kAsmaPkg, QStringLiteral("name_key"), QStringLiteral("name"), texts);
        for (auto it = rows.cbegin(); it != rows.cend(); ++it) out.insert(it.key(), mapAsmaRow(it.value()));
        return out;
    });
}

// None means the name or letter is not in the table. An empty list means it is there but has no
// readable occurrences, so callers can tell the two apart.
QCoro::Task<std::optional<QList<Ayah>>> OfflineAsmaHorofReader::occurrences(QString text) {
    OFFLINE_RUN_ON(worker_, [text](Database& db) -> std::optional<QList<Ayah>> {
        auto row = findAsmaRow(db, text);
        if (!row) return std::nullopt;
        QList<Ayah> out;
        for (const auto& v : decodeAsmaOccurrences(offline_columns::textCol(*row, QStringLiteral("occurrences_json")))) {
            // An item is an array of surah, ayah and word index with an optional token, for
            // example [2, 5, 1]. Shorter or differently shaped items are skipped, while a wrong
            // type inside a full item throws.
            if (!v.isArray() || v.toArray().size() < 3) continue;
            const QJsonArray a = v.toArray();
            Ayah ayah{occurrenceItem(a.at(0)), occurrenceItem(a.at(1)), occurrenceItem(a.at(2)), std::nullopt};
            if (a.size() >= 4 && !a.at(3).isNull()) {
                if (!a.at(3).isString()) throw OfflineTypeError(QStringLiteral("occurrence token is not a text"));
                ayah.token = a.at(3).toString();
            }
            out << ayah;
        }
        // Sorts by surah, then ayah, then word: [2, 5, 1] comes before [2, 5, 3], and both before
        // [3, 1, 1]. A missing number counts as 0 and so goes first. The stable sort keeps the
        // stored order of equal items.
        std::stable_sort(out.begin(), out.end(), [](const Ayah& x, const Ayah& y) {
            return std::tuple(x.surahId.value_or(0), x.ayahNumber.value_or(0), x.wordIndex.value_or(0)) <
                   std::tuple(y.surahId.value_or(0), y.ayahNumber.value_or(0), y.wordIndex.value_or(0));
        });
        return out;
    });
}

// ===== OfflineDefinitionsReader

OfflineDefinitionsReader::OfflineDefinitionsReader(const OfflineDatabase& db) : worker_(db.database()) {}

QString OfflineDefinitionsReader::assetKeyForSource(qint64 id) { return QStringLiteral("definition_source_%1").arg(id); }

std::optional<qint64> OfflineDefinitionsReader::sourceIdFromAssetKey(const QString& key) {
    return idAfterPrefix(key, QStringLiteral("definition_source_"));
}

QCoro::Task<QList<DefinitionSource>> OfflineDefinitionsReader::loadOfflineSources() {
    OFFLINE_RUN_ON(worker_, [](Database& db) {
        QList<DefinitionSource> out;
        // NOCASE makes the order ignore case for ASCII letters only; other letters are ordered by
        // their bytes.
        for (const auto& row : db.query(QStringLiteral("SELECT * FROM offline_definition_sources ORDER BY name COLLATE NOCASE ASC")))
            out << sourceFrom(row, QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("slug"), QStringLiteral("info"));
        return out;
    });
}

QCoro::Task<QSet<qint64>> OfflineDefinitionsReader::loadDownloadedSourceIds() {
    // Answers from installed_assets and not from the sources table, so a source can be listed by
    // loadOfflineSources without appearing here.
    OFFLINE_RUN_ON(worker_, [](Database& db) { return installedIds(db, QStringLiteral("definitions"), QStringLiteral("definition_source_")); });
}

QCoro::Task<QSet<qint64>> OfflineDefinitionsReader::loadSourceIdsWithDefinitionFor(QString root) {
    OFFLINE_RUN_ON(worker_, [root](Database& db) {
        // The text is compared as given and normalized, so a row is found whether the caller
        // passes the stored spelling or another one that normalizes to the same key. Definitions
        // that are null or only spaces do not count, which keeps this set in line with what the
        // two loaders below can return.
        const QString n = normalizeArabicRoot(root);
        QSet<qint64> out;
        for (const auto& row : db.query(QStringLiteral("SELECT DISTINCT source_id\nFROM offline_root_definitions\n"
                                                       "WHERE (root_key = ? OR root = ? OR root = ?)\n"
                                                       "AND definition IS NOT NULL AND TRIM(definition) != ''"),
                                        {n, root, n}))
            if (auto id = offline_columns::intCol(row, QStringLiteral("source_id"))) out.insert(*id);
        return out;
    });
}

QCoro::Task<QMap<qint64, QString>> OfflineDefinitionsReader::loadDefinitionsBySourceFor(QString root, QList<qint64> sourceIds) {
    // With no sources there is nothing to ask, and the IN list would have no placeholders, so the
    // worker is not used at all.
    if (sourceIds.isEmpty()) co_return QMap<qint64, QString>{};
    OFFLINE_RUN_ON(worker_, [root, sourceIds](Database& db) {
        const QString n = normalizeArabicRoot(root);
        // The values must follow the order of the placeholders: first the source ids, then the
        // three root comparisons. For the ids 4 and 9 the list is 4, 9, n, root, n.
        QVariantList params;
        for (qint64 id : sourceIds) params << id;
        params << n << root << n;
        QMap<qint64, QString> out;
        for (const auto& row : db.query(QStringLiteral("SELECT source_id, definition\nFROM offline_root_definitions\n"
                                                       "WHERE source_id IN (%1)\nAND (root_key = ? OR root = ? OR root = ?)\n"
                                                       "AND definition IS NOT NULL AND TRIM(definition) != ''")
                                            .arg(offline_columns::placeholders(sourceIds.size())),
                                        params)) {
            const auto id = offline_columns::intCol(row, QStringLiteral("source_id"));
            const auto def = offline_columns::textCol(row, QStringLiteral("definition"));
            // A source may have several matching rows, for instance one through root_key and one
            // through root. The first one the query returns is kept and later ones are ignored.
            if (id && def && !out.contains(*id)) out.insert(*id, *def);
        }
        return out;
    });
}

QCoro::Task<std::optional<RootDefinitionModel>> OfflineDefinitionsReader::loadDefinitionForSource(QString root, qint64 sourceId) {
    OFFLINE_RUN_ON(worker_, [root, sourceId](Database& db) -> std::optional<RootDefinitionModel> {
        const QString n = normalizeArabicRoot(root);
        // The definition and its source are read together, with aliases because both tables have
        // an id column. The inner join means that a definition whose source row is missing gives
        // none, so the source id that sourceFrom insists on is present.
        auto row = db.queryOne(QStringLiteral(
                                   "SELECT d.id, d.root, d.definition, s.id AS source_id, s.name AS source_name, s.slug AS source_slug, "
                                   "s.info AS source_info\nFROM offline_root_definitions d\n"
                                   "JOIN offline_definition_sources s ON s.id = d.source_id\nWHERE d.source_id = ?\n"
                                   "AND (d.root_key = ? OR d.root = ? OR d.root = ?)\n"
                                   "AND d.definition IS NOT NULL AND TRIM(d.definition) != ''\nLIMIT 1"),
                               {sourceId, n, root, n});
        if (!row) return std::nullopt;
        return RootDefinitionModel{offline_columns::intCol(*row, QStringLiteral("id")), offline_columns::textCol(*row, QStringLiteral("root")),
                                   offline_columns::textCol(*row, QStringLiteral("definition")).value_or(QString()),
                                   sourceFrom(*row, QStringLiteral("source_id"), QStringLiteral("source_name"),
                                              QStringLiteral("source_slug"), QStringLiteral("source_info"))};
    });
}

// ===== OfflineTafsirReader

OfflineTafsirReader::OfflineTafsirReader(const OfflineDatabase& db) : worker_(db.database()) {}

QString OfflineTafsirReader::assetKeyForBook(qint64 id) { return QStringLiteral("tafsir_book_%1").arg(id); }

std::optional<qint64> OfflineTafsirReader::bookIdFromAssetKey(const QString& key) {
    return idAfterPrefix(key, QStringLiteral("tafsir_book_"));
}

QCoro::Task<QList<std::pair<QString, BookModel>>> OfflineTafsirReader::loadDownloadedBooks() {
    OFFLINE_RUN_ON(worker_, [](Database& db) { return downloadedBooks(db); });
}

// Returns one model for each downloaded book row, also for books that have no entry for the verse,
// so callers can show the book with its text missing. The order is that of downloadedBooks.
QCoro::Task<QList<TafsirModel>> OfflineTafsirReader::loadOfflineTafsirModelsForVerse(qint64 surah, qint64 verseId) {
    OFFLINE_RUN_ON(worker_, [surah, verseId](Database& db) {
        QList<TafsirModel> out;
        const auto books = downloadedBooks(db);
        if (books.isEmpty()) return out;
        // The verse id comes first because its placeholder stands before the IN list of book ids.
        QVariantList params{verseId};
        for (const auto& b : books) params << b.second.id;
        QHash<qint64, QVariantMap> entries;
        for (const auto& row : db.query(QStringLiteral("SELECT * FROM offline_tafsir_entries WHERE verse_id = ? AND book_id IN (%1)")
                                            .arg(offline_columns::placeholders(books.size())),
                                        params)) {
            const auto bookId = offline_columns::intCol(row, QStringLiteral("book_id"));
            // Only the first entry of a book is kept if the verse has more than one, as the result
            // holds a single text per book.
            if (bookId && !entries.contains(*bookId)) entries.insert(*bookId, row);
        }
        for (const auto& [key, book] : books) {
            TafsirModel m;
            m.bookId = book.id;
            m.book = book;
            m.verseId = verseId;
            m.surahId = surah;
            // Without an entry the id and the text stay unset, and the verse and surah are those
            // the caller passed. With one, the stored verse and surah replace them when they are
            // present.
            if (entries.contains(book.id)) {
                const QVariantMap& e = entries[book.id];
                m.id = offline_columns::intCol(e, QStringLiteral("id"));
                m.data = offline_columns::textCol(e, QStringLiteral("data"));
                if (auto v = offline_columns::intCol(e, QStringLiteral("verse_id"))) m.verseId = v;
                if (auto s = offline_columns::intCol(e, QStringLiteral("surah_id"))) m.surahId = s;
            }
            out << m;
        }
        return out;
    });
}

// Lists installed books whose type is null or blank, the ones backfillBookMetadata can complete.
// The join leaves out book rows whose package is no longer recorded as installed.
QCoro::Task<QList<qint64>> OfflineTafsirReader::loadBookIdsMissingType() {
    OFFLINE_RUN_ON(worker_, [](Database& db) {
        QList<qint64> out;
        for (const auto& row : db.query(QStringLiteral("SELECT b.id AS id\nFROM offline_tafsir_books b\n"
                                                       "JOIN installed_assets a ON a.asset_key = b.package_asset_key\n"
                                                       "WHERE a.kind = ? AND (b.type IS NULL OR TRIM(b.type) = '')"),
                                        {QStringLiteral("books")}))
            if (auto id = offline_columns::intCol(row, QStringLiteral("id"))) out << *id;
        return out;
    });
}

// Writes only the fields that have a value, so metadata with gaps does not erase what is already
// stored. The statement is put together here and only then handed to the worker.
QCoro::Task<> OfflineTafsirReader::backfillBookMetadata(qint64 bookId, BookMetadata metadata) {
    QStringList sets;
    QVariantList params;
    // Adds a column and its value together, which keeps the two lists in step. Column names go
    // into the SQL as text and must stay fixed literals as in the calls below; the values are
    // bound.
    auto take = [&](const std::optional<QString>& v, const char* column) {
        if (v && !v->trimmed().isEmpty()) {
            sets << QStringLiteral("%1 = ?").arg(QLatin1String(column));
            params << *v;
        }
    };
    take(metadata.type, "type");
    take(metadata.name, "name");
    take(metadata.arabicName, "arabic_name");
    take(metadata.categoryName, "category_name");
    take(metadata.contentVersion, "content_version");
    // With nothing to set, the UPDATE would have an empty SET list and be invalid SQL.
    if (sets.isEmpty()) co_return;
    // These two belong to the WHERE clause and must come after the SET values. With only type and
    // name given, the SQL sets "type = ?, name = ?" and the values are type, name, package key,
    // id.
    params << assetKeyForBook(bookId) << bookId;
    OFFLINE_RUN_ON(worker_, [sets, params](Database& db) {
        db.execute(QStringLiteral("UPDATE offline_tafsir_books SET %1 WHERE package_asset_key = ? AND id = ?").arg(sets.join(QStringLiteral(", "))),
                   params);
    });
}

// ===== OfflineTopicIndexReader

OfflineTopicIndexReader::OfflineTopicIndexReader(const OfflineDatabase& db) : worker_(db.database()) {}

QString OfflineTopicIndexReader::assetKeyForIndex(qint64 id) { return QStringLiteral("topic_index_%1").arg(id); }

std::optional<qint64> OfflineTopicIndexReader::indexIdFromAssetKey(const QString& key) {
    return idAfterPrefix(key, QStringLiteral("topic_index_"));
}

// A missing row, a payload that is not text or is empty, broken JSON, and JSON that the model
// refuses all give none. The caller sees an index it cannot use as one that is not there.
QCoro::Task<std::optional<RootTopicsByIndexModel>> OfflineTopicIndexReader::loadIndex(qint64 indexId) {
    OFFLINE_RUN_ON(worker_, [indexId](Database& db) -> std::optional<RootTopicsByIndexModel> {
        auto row = db.queryOne(QStringLiteral("SELECT payload_json FROM offline_topic_index_payloads WHERE package_asset_key = ? LIMIT 1"),
                               {assetKeyForIndex(indexId)});
        if (!row) return std::nullopt;
        const QVariant payload = row->value(QStringLiteral("payload_json"));
        if (payload.typeId() != QMetaType::QString || payload.toString().isEmpty()) return std::nullopt;
        auto decoded = offline_json::tryDecode(payload.toString());
        if (!decoded || !decoded->isObject()) return std::nullopt;
        // fromJson may throw on a payload of the wrong shape; catching it here keeps one bad
        // payload from failing the caller's task.
        try {
            return RootTopicsByIndexModel::fromJson(decoded->toObject());
        } catch (const std::exception&) {
            return std::nullopt;
        }
    });
}

QCoro::Task<QList<TopicIndexModel>> OfflineTopicIndexReader::loadInstalledIndexSummaries() {
    OFFLINE_RUN_ON(worker_, [](Database& db) {
        QList<TopicIndexModel> out;
        for (const auto& row : db.query(QStringLiteral("SELECT index_id, name FROM offline_topic_index_payloads ORDER BY index_id ASC"))) {
            const QVariant id = row.value(QStringLiteral("index_id"));
            // The id must have been stored as an integer, which arrives as LongLong. A row with a
            // null or text id is skipped, because toLongLong would turn it into 0 or a guess.
            if (id.typeId() != QMetaType::LongLong) continue;
            out << TopicIndexModel{id.toLongLong(), offline_columns::textCol(row, QStringLiteral("name")).value_or(QString()), std::nullopt};
        }
        return out;
    });
}

QCoro::Task<QSet<qint64>> OfflineTopicIndexReader::loadInstalledIndexIds() {
    // Reads the installed package keys, whereas loadInstalledIndexSummaries reads the payload
    // table; the two agree only as long as both tables are written together.
    OFFLINE_RUN_ON(worker_, [](Database& db) { return installedIds(db, QStringLiteral("indexes"), QStringLiteral("topic_index_")); });
}

// ===== OfflineAudioReader

OfflineAudioReader::OfflineAudioReader(const OfflineDatabase& db) : worker_(db.database()) {}

// Puts the surah last, after the encoded reciter, which is the layout parseAssetKey takes apart.
// For surah 36 the key ends in ":36". Changing the form would orphan the rows already stored under
// the old keys.
QString OfflineAudioReader::assetKeyFor(const ReciterRef& reciter, int surah) {
    return QStringLiteral("quran_audio:%1:%2").arg(reciter.encode()).arg(surah);
}

std::optional<std::pair<int, ReciterRef>> OfflineAudioReader::parseAssetKey(const QString& key) {
    const QString prefix = QStringLiteral("quran_audio:");
    if (!key.startsWith(prefix)) return std::nullopt;
    const QString rest = key.mid(prefix.size());
    // Splits at the last colon, so the encoded reciter may hold colons itself: from
    // "quran_audio:a:b:36" the surah is 36 and the text passed to ReciterRef::decode is "a:b".
    const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
    if (colon < 0) return std::nullopt;
    bool ok = false;
    const int surah = rest.mid(colon + 1).toInt(&ok);
    if (!ok) return std::nullopt;
    auto reciter = ReciterRef::decode(rest.left(colon));
    if (!reciter) return std::nullopt;
    return std::pair{surah, *reciter};
}

// The folder name is the source's wire name, an underscore and the id. refFromDirName reverses it,
// and the recovery after a broken database relies on that to find the reciter from the folder
// alone.
QString OfflineAudioReader::reciterDirName(const ReciterRef& reciter) {
    return reciterSourceWire(reciter.source) + QLatin1Char('_') + reciter.id;
}

std::optional<ReciterRef> OfflineAudioReader::refFromDirName(const QString& name) {
    // Splits at the first underscore, since ids may contain more of them: "qf_a_b" gives the
    // source text "qf" and the id "a_b". A source name with an underscore in it could not be read
    // back.
    const qsizetype underscore = name.indexOf(QLatin1Char('_'));
    if (underscore < 0) return std::nullopt;
    const auto source = reciterSourceFromWire(name.left(underscore));
    const QString id = name.mid(underscore + 1);
    if (!source || id.isEmpty()) return std::nullopt;
    return ReciterRef{*source, id};
}

QCoro::Task<QMap<QString, QMap<int, InstalledSurahAudio>>> OfflineAudioReader::installedByReciter() {
    OFFLINE_RUN_ON(worker_, [](Database& db) {
        QMap<QString, QMap<int, InstalledSurahAudio>> out;
        for (const auto& row : audioRows(db, QStringLiteral("asset_key, local_path, size_bytes"),
                                         QStringLiteral("installed_assets WHERE kind = ?"))) {
            const QString key = row.value(QStringLiteral("asset_key")).toString();
            // A row without a path has no file to play, so it does not count as installed.
            if (key.isEmpty() || row.value(QStringLiteral("local_path")).toString().isEmpty()) continue;
            const auto parsed = parseAssetKey(key);
            if (!parsed) continue;
            // The reciter's entry is created only after the key was parsed, so an unreadable key
            // leaves no empty reciter in the map. The outer key is the encoded reciter, the same
            // text installedFor looks up.
            auto& bySurah = out[parsed->second.encode()];
            if (!bySurah.contains(parsed->first))
                bySurah.insert(parsed->first, InstalledSurahAudio{offline_columns::intCol(row, QStringLiteral("size_bytes")).value_or(0)});
        }
        return out;
    });
}

// Reads the installed surahs of all reciters and picks one, so both methods follow the same rules.
// A reciter with nothing installed gets an empty map.
QCoro::Task<QMap<int, InstalledSurahAudio>> OfflineAudioReader::installedFor(ReciterRef reciter) {
    auto all = installedByReciter();
    const auto map = co_await std::move(all);
    co_return map.value(reciter.encode());
}

QCoro::Task<QMap<int, QVariantMap>> OfflineAudioReader::tasksFor(ReciterRef reciter) {
    OFFLINE_RUN_ON(worker_, [reciter](Database& db) {
        QMap<int, QVariantMap> out;
        for (const auto& row : audioRows(db, QStringLiteral("*"), QStringLiteral("download_tasks WHERE kind = ?"))) {
            const auto parsed = parseAssetKey(row.value(QStringLiteral("asset_key")).toString());
            // Reciters are compared in their encoded form, the same text the asset key holds. If
            // two rows parse to the same surah, the later one replaces the earlier.
            if (parsed && parsed->second.encode() == reciter.encode()) out.insert(parsed->first, row);
        }
        return out;
    });
}

// Adds up, per reciter, the bytes that failed downloads had already received. Only everyayah tasks
// count. Two failed surahs with 300 and 500 bytes give 800 for that reciter.
QCoro::Task<QMap<QString, qint64>> OfflineAudioReader::partialBytesByReciter() {
    OFFLINE_RUN_ON(worker_, [](Database& db) {
        QMap<QString, qint64> out;
        for (const auto& row : audioRows(db, QStringLiteral("asset_key, bytes_received"),
                                         QStringLiteral("download_tasks WHERE kind = ? AND state = ?"), {QStringLiteral("failed")})) {
            const auto parsed = parseAssetKey(row.value(QStringLiteral("asset_key")).toString());
            if (!parsed || parsed->second.source != ReciterSource::everyayah) continue;
            const qint64 bytes = offline_columns::intCol(row, QStringLiteral("bytes_received")).value_or(0);
            // Must come before the sum, because operator[] would create an entry of 0; as it is, a
            // reciter is in the map only when some bytes were received.
            if (bytes < 1) continue;
            out[parsed->second.encode()] += bytes;
        }
        return out;
    });
}

QCoro::Task<std::optional<QString>> OfflineAudioReader::absolutePathOf(QString relativePath) {
    // A stored path that leaves the offline folder is treated as not installed.
    const auto resolved = OfflinePaths::resolveInsideOffline(relativePath);
    // The row alone is not enough: the file may have been deleted since. A folder at that path is
    // refused too. Absolute stored paths already fail in resolveInsideOffline, which accepts only
    // relative ones by default.
    if (!resolved || !QFileInfo(*resolved).isFile()) co_return std::nullopt;
    co_return resolved;
}

// The worker is used only for the row; the check on disk follows after the await, outside the
// database job, so it does not hold up other statements.
QCoro::Task<std::optional<QString>> OfflineAudioReader::localFileFor(ReciterRef reciter, int surah) {
    auto job = [reciter, surah](Database& db) { return installedPathOf(db, reciter, surah, "file"); };
    auto run = worker_.run(std::move(job));
    const auto path = co_await std::move(run);
    if (!path) co_return std::nullopt;
    auto abs = absolutePathOf(*path);
    co_return co_await std::move(abs);
}

// Serves surahs stored as a folder with one file per verse and returns verse number to absolute
// path. No row, a path outside the offline folder and a folder without usable files all give an
// empty map.
QCoro::Task<QMap<int, QString>> OfflineAudioReader::localAyahFilesFor(ReciterRef reciter, int surah) {
    auto job = [reciter, surah](Database& db) { return installedPathOf(db, reciter, surah, "dir"); };
    auto run = worker_.run(std::move(job));
    const auto path = co_await std::move(run);
    QMap<int, QString> out;
    if (!path) co_return out;
    const auto folder = OfflinePaths::resolveInsideOffline(*path);
    if (!folder) co_return out;
    QDirIterator it(*folder, QDir::Files | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // Links are skipped because resolveInsideOffline checked only the folder; a link in it
        // could lead to a file elsewhere.
        if (info.isSymLink()) continue;
        bool ok = false;
        // completeBaseName drops only the last extension. "012.mp3" gives verse 12, while
        // "012.mp3.part" leaves "012.mp3", which is not a number, and is ignored.
        const int verse = info.completeBaseName().toInt(&ok);
        // Verses count from 1, so a file named "0.mp3" is left out, as is a file whose name is not
        // a number.
        if (ok && verse >= 1) out.insert(verse, info.absoluteFilePath());
    }
    co_return out;
}

}  // namespace app
