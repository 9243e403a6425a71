/*
 * Reads and rewrites the whole set of index groups as one ordered JSON object, one record per
 * group key. Each public operation first gets the store, then goes through load(), which validates
 * every record or builds the records from the older keys; changing operations edit that list in
 * memory and hand it to save(). The refreshers share one walk that picks records by kind and asks
 * a callback for new roots and a new name. No function suspends between load() and save(), and
 * that must stay so, because a save writes back everything it loaded.
 */
#include "app/data/services/index_group_cache.h"

#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/helpers/json_values.h"
#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "app/infrastructure/utils/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>

namespace app {

namespace {

const QString kIndexGroups = QStringLiteral("index_groups");
// The older layout, one map per attribute. These keys are read only while "index_groups" is
// absent.
const QString kOldColors = QStringLiteral("index_group_colors");
const QString kOldRoots = QStringLiteral("index_group_roots");
const QString kOldNames = QStringLiteral("index_group_names");
const QString kOldType = QStringLiteral("index_group_type");
const QString kOldId = QStringLiteral("index_group_id");

// Member names inside a stored record: colour, roots, name, kind, source id and enabled flag. They
// are part of the saved data, so changing one makes existing records lose that member.
const QString kC = QStringLiteral("c");
const QString kR = QStringLiteral("r");
const QString kN = QStringLiteral("n");
const QString kT = QStringLiteral("t");
const QString kI = QStringLiteral("i");
const QString kE = QStringLiteral("e");

[[noreturn]] void shapeError(const QString& what) { throw ParsingException(what); }

// The groups in the order the user added them (QJsonObject would sort them).
using Groups = OrderedJsonMembers;

// Parses the text twice: QJsonDocument gives strict errors but sorts its members, so the second
// parse supplies the members in their written order. The key serves only the error message.
Groups decodeObject(const QString& key, const QString& text) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) shapeError(QStringLiteral("\"%1\" is not valid JSON").arg(key));
    if (!doc.isObject()) shapeError(QStringLiteral("\"%1\" is not a JSON object").arg(key));
    return parseOrderedJsonObject(text).value_or(Groups{});
}

// The pointer leads into the list itself, so writing through it changes the group. Appending to
// the list may invalidate it.
QJsonValue* findGroup(Groups& groups, const QString& key) {
    for (auto& [k, v] : groups)
        if (k == key) return &v;
    return nullptr;
}
void putGroup(Groups& groups, const QString& key, const QJsonObject& record) {
    // Overwriting in place keeps the group's position; only an unknown key goes to the end.
    if (QJsonValue* v = findGroup(groups, key)) *v = record;
    else groups.append({key, record});
}

// One item that is not a string rejects the whole array. checkRecord calls this for its exception
// alone and drops the list.
QStringList textList(const QJsonValue& v, const QString& what) {
    if (!v.isArray()) shapeError(QStringLiteral("%1: roots must be an array").arg(what));
    QStringList out;
    for (const QJsonValue& item : v.toArray()) {
        if (!item.isString()) shapeError(QStringLiteral("%1: roots must be texts").arg(what));
        out.append(item.toString());
    }
    return out;
}

QJsonArray toArray(const QStringList& list) {
    QJsonArray a;
    for (const QString& s : list) a.append(s);
    return a;
}

// A stored record, checked member by member.
void checkRecord(const QString& key, const QJsonObject& r) {
    // For every member checked here, absent and null both pass; only a present value of the wrong
    // type throws. Readers therefore still need a default for each member.
    const QJsonValue c = r.value(kC);
    if (!c.isUndefined() && !c.isNull() && !json::isInteger(c)) shapeError(key + QStringLiteral(": colour is not an integer"));
    const QJsonValue roots = r.value(kR);
    if (!roots.isUndefined() && !roots.isNull()) textList(roots, key);
    for (const QString& m : {kN, kT, kI}) {
        const QJsonValue v = r.value(m);
        if (!v.isUndefined() && !v.isNull() && !v.isString()) shapeError(key + QStringLiteral(": ") + m + QStringLiteral(" is not a text"));
    }
    const QJsonValue e = r.value(kE);
    if (!e.isUndefined() && !e.isNull() && !e.isBool()) shapeError(key + QStringLiteral(": enabled is not a boolean"));
}

// One older map, its keys in stored order.
template <typename T>
struct OldMap {
    QStringList keys;
    QMap<QString, T> values;
};
// A missing key yields an empty map, while malformed content throws. The keys are listed apart
// from the values because QMap would sort them. Errors name the exact entry, such as
// "index_group_colors.a" for group "a".
template <typename T>
OldMap<T> readOld(StorageProvider* storage, const QString& key,
                  const std::function<T(const QJsonValue&, const QString&)>& read) {
    OldMap<T> out;
    const auto text = storage->getString(key);
    if (!text) return out;
    for (const auto& [k, v] : decodeObject(key, *text)) {
        out.keys.append(k);
        out.values.insert(k, read(v, key + QLatin1Char('.') + k));
    }
    return out;
}

QString readText(const QJsonValue& v, const QString& what) {
    if (!v.isString()) shapeError(what + QStringLiteral(" is not a text"));
    return v.toString();
}

qint64 readColor(const QJsonValue& v, const QString& what) {
    if (!json::isInteger(v)) shapeError(what + QStringLiteral(" is not an integer"));
    return v.toInteger();
}

// Group keys: the colours' keys, then those of the other maps not yet listed.
template <typename... Maps>
QStringList groupKeys(const QStringList& first, const Maps&... rest) {
    // Example: first [b, a] and one further list [a, c] give [b, a, c]; a known key keeps its
    // earlier place.
    QStringList keys = first;
    auto add = [&](const QStringList& more) {
        for (const QString& k : more)
            if (!keys.contains(k)) keys.append(k);
    };
    (add(rest), ...);
    return keys;
}

void save(StorageProvider* storage, const Groups& groups) {
    storage->setString(kIndexGroups, writeOrderedJsonObject(groups));
}

// Loads the groups (migrating the older keys once). Synchronous, so that callers can change and
// save in the same turn.
Groups load(StorageProvider* storage) {
    // Once this key exists, even as an empty object, the older keys are no longer consulted. A
    // single malformed record makes the whole load throw, so no operation works on, or saves, a
    // partly understood list.
    if (const auto text = storage->getString(kIndexGroups)) {
        const Groups groups = decodeObject(kIndexGroups, *text);
        for (const auto& [key, value] : groups) {
            if (!value.isObject()) shapeError(QStringLiteral("index group \"%1\" is not an object").arg(key));
            checkRecord(key, value.toObject());
        }
        return groups;
    }
    // Only colours or roots start a migration. Names, kinds or ids alone count as no groups, and
    // nothing is written.
    if (!storage->contains(kOldColors) && !storage->contains(kOldRoots)) return {};

    const auto colors = readOld<qint64>(storage, kOldColors, readColor);
    const auto roots = readOld<QStringList>(storage, kOldRoots, textList);
    const auto names = readOld<QString>(storage, kOldNames, readText);
    const auto kinds = readOld<QString>(storage, kOldType, readText);
    const auto ids = readOld<QString>(storage, kOldId, readText);

    Groups groups;
    for (const QString& key : groupKeys(colors.keys, roots.keys, names.keys, kinds.keys, ids.keys)) {
        QJsonObject r;
        // A group without an old colour gets null, which checkRecord accepts and
        // getIndexGroupColors reports as 0. The other members fall back to an empty list or empty
        // text.
        r.insert(kC, colors.values.contains(key) ? QJsonValue(colors.values.value(key)) : QJsonValue());
        r.insert(kR, toArray(roots.values.value(key)));
        r.insert(kN, names.values.value(key));
        r.insert(kT, kinds.values.value(key));
        r.insert(kI, ids.values.value(key));
        groups.append({key, r});
    }
    // Saving is what ends the migration: the next load takes the first branch. If one of the older
    // maps is malformed, the exception comes before this line and the new key stays unwritten. The
    // older keys themselves are left in place.
    save(storage, groups);
    return groups;
}

// Every getter passes through here, so it pays for a full load and check and may trigger the
// migration. The QMap returns the groups sorted by key, not in stored order.
template <typename T, typename F>
QMap<QString, T> readEach(StorageProvider* storage, F read) {
    QMap<QString, T> out;
    for (const auto& [key, value] : load(storage)) out.insert(key, read(value.toObject()));
    return out;
}

QString textOf(const QJsonObject& r, const QString& member) {
    const QJsonValue v = r.value(member);
    return v.isString() ? v.toString() : QString();
}

// The shared walk of the refreshers: fresh(id text) gives the new roots and name, or none.
struct Fresh {
    QStringList roots;
    QString name;
};
void refresh(StorageProvider* storage, const QString& kind, bool numericId,
             const std::function<std::optional<Fresh>(const QString& id, int number)>& fresh) {
    // Works on a copy of the list; the store sees the changes only through the single save at the
    // end.
    Groups groups = load(storage);
    bool changed = false;
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        QJsonObject r = it->second.toObject();
        if (textOf(r, kT) != kind) continue;
        const QJsonValue idValue = r.value(kI);
        if (!idValue.isString()) continue;
        const QString id = idValue.toString();
        int number = 0;
        // Kinds with numeric ids skip a record whose id does not parse, for example an empty text,
        // instead of looking up 0. Other kinds leave number at 0 and use the text.
        if (numericId) {
            bool ok = false;
            number = id.toInt(&ok);
            if (!ok) continue;
        }
        const auto found = fresh(id, number);
        // No fresh data means the record keeps its old roots and name; it is not removed.
        if (!found) continue;
        // Only roots and name are replaced, so the user's colour and enabled flag survive a
        // refresh.
        r.insert(kR, toArray(found->roots));
        r.insert(kN, found->name);
        // r is a copy taken from the list, so it has to be stored back into the entry.
        it->second = r;
        changed = true;
    }
    // Spares the write when no record was matched. A match counts as a change even if its data
    // came out the same.
    if (changed) save(storage, groups);
}

// A linear search in which the first source with the id wins.
std::optional<Fresh> inList(const QList<IndexGroupSource>& list, int number) {
    for (const IndexGroupSource& s : list) {
        if (s.id == number) return Fresh{s.roots, s.name};
    }
    return std::nullopt;
}

}  // namespace

// A null storage leaves the weak pointer empty, which counts as expired, so store() answers null
// for it as well as for a store that has gone.
IndexGroupCache::IndexGroupCache(StorageProvider* storage)
    : storage_(storage), storageLife_(storage ? storage->lifetime() : std::weak_ptr<const void>()) {}

StorageProvider* IndexGroupCache::store() const { return storageLife_.expired() ? nullptr : storage_; }

// Inside the coroutines this exception reaches whoever awaits the task; indexGroupsInOrder is a
// plain function and throws straight to its caller.
StorageProvider& IndexGroupCache::openStore() const {
    StorageProvider* storage = store();
    if (!storage) throw std::runtime_error("index groups: the store is closed");
    return *storage;
}

QCoro::Task<QMap<QString, quint32>> IndexGroupCache::getIndexGroupColors() {
    StorageProvider* storage = &openStore();
    co_return readEach<quint32>(storage, [](const QJsonObject& r) {
        const QJsonValue c = r.value(kC);
        // Narrows the stored integer back to 32 bits. Null or missing colours become 0, so the
        // caller cannot tell them from a stored 0.
        return json::isInteger(c) ? quint32(c.toInteger()) : 0u;
    });
}

QCoro::Task<QMap<QString, QStringList>> IndexGroupCache::getIndexGroupRoots() {
    StorageProvider* storage = &openStore();
    co_return readEach<QStringList>(storage, [](const QJsonObject& r) {
        const QJsonValue v = r.value(kR);
        return v.isArray() ? textList(v, kR) : QStringList{};
    });
}

QCoro::Task<QMap<QString, QString>> IndexGroupCache::getIndexGroupNames() {
    StorageProvider* storage = &openStore();
    co_return readEach<QString>(storage, [](const QJsonObject& r) { return textOf(r, kN); });
}

QCoro::Task<QMap<QString, QString>> IndexGroupCache::getIndexGroupType() {
    StorageProvider* storage = &openStore();
    co_return readEach<QString>(storage, [](const QJsonObject& r) { return textOf(r, kT); });
}

QCoro::Task<QMap<QString, QString>> IndexGroupCache::getIndexGroupId() {
    StorageProvider* storage = &openStore();
    co_return readEach<QString>(storage, [](const QJsonObject& r) { return textOf(r, kI); });
}

QCoro::Task<QMap<QString, bool>> IndexGroupCache::getIndexGroupEnabled() {
    StorageProvider* storage = &openStore();
    co_return readEach<bool>(storage, [](const QJsonObject& r) {
        const QJsonValue e = r.value(kE);
        // Only a stored false disables a group; a missing or null flag means enabled, which is how
        // records without the member read.
        return !(e.isBool() && !e.toBool());
    });
}

OrderedJsonMembers IndexGroupCache::indexGroupsInOrder() {
    return load(&openStore());
}

QCoro::Task<> IndexGroupCache::saveIndexGroupColors(QMap<QString, quint32> colors) {
    StorageProvider* storage = &openStore();
    Groups groups = load(storage);
    for (auto it = colors.begin(); it != colors.end(); ++it) {
        const QJsonValue* stored = findGroup(groups, it.key());
        // Starting from the stored record keeps its roots, name, kind, id and enabled flag.
        QJsonObject r = stored ? stored->toObject() : QJsonObject();
        // Widened because a colour such as 4278190080 does not fit a signed 32-bit integer.
        r.insert(kC, qint64(it.value()));
        // Fills in what is missing or of another type, so a group first created by its colour
        // still has all members but the enabled flag.
        if (!r.value(kR).isArray()) r.insert(kR, QJsonArray());
        for (const QString& m : {kN, kT, kI}) {
            if (!r.value(m).isString()) r.insert(m, QString());
        }
        putGroup(groups, it.key(), r);
    }
    save(storage, groups);
    co_return;
}

QCoro::Task<> IndexGroupCache::saveIndexGroupsFull(QMap<QString, quint32> colors, QMap<QString, QStringList> roots,
                                                   QMap<QString, QString> names, QMap<QString, QString> kinds,
                                                   QMap<QString, QString> ids) {
    StorageProvider* storage = &openStore();
    // The maps come sorted: groups already stored keep their place, new ones follow.
    QStringList stored;
    for (const auto& [key, value] : load(storage)) stored.append(key);
    QStringList keys;
    // Example: stored [c, a] and given keys a, b, c. This pass collects [a, c], the sort by stored
    // position makes it [c, a], and the next pass appends b, giving [c, a, b].
    for (const QString& key : groupKeys(colors.keys(), roots.keys(), names.keys(), kinds.keys(), ids.keys()))
        if (stored.contains(key)) keys.append(key);
    std::sort(keys.begin(), keys.end(), [&](const QString& a, const QString& b) { return stored.indexOf(a) < stored.indexOf(b); });
    for (const QString& key : groupKeys(colors.keys(), roots.keys(), names.keys(), kinds.keys(), ids.keys()))
        if (!keys.contains(key)) keys.append(key);
    // Built from nothing, so a stored group that appears in none of the five maps is dropped. A
    // key found in only some maps gets colour 0, no roots or empty texts for the rest.
    Groups groups;
    for (const QString& key : keys) {
        QJsonObject r;
        r.insert(kC, qint64(colors.value(key, 0)));
        r.insert(kR, toArray(roots.value(key)));
        r.insert(kN, names.value(key));
        r.insert(kT, kinds.value(key));
        r.insert(kI, ids.value(key));
        groups.append({key, r});
    }
    save(storage, groups);
    co_return;
}

QCoro::Task<> IndexGroupCache::saveIndexGroupEnabled(QMap<QString, bool> enabled) {
    StorageProvider* storage = &openStore();
    Groups groups = load(storage);
    for (auto it = enabled.begin(); it != enabled.end(); ++it) {
        QJsonValue* stored = findGroup(groups, it.key());
        if (!stored) continue;
        // Adds the flag to a copy of the record and then replaces the stored value, leaving the
        // other members alone.
        QJsonObject r = stored->toObject();
        r.insert(kE, it.value());
        *stored = r;
    }
    save(storage, groups);
    co_return;
}

QCoro::Task<> IndexGroupCache::refreshIndexGroupCacheForSurahs(QList<IndexGroupSource> surahs) {
    StorageProvider* storage = store();
    if (!storage) co_return;
    // The callback may refer to the coroutine's own parameter because refresh() calls it before
    // returning and does not keep it.
    refresh(storage, QStringLiteral("surah"), true, [&](const QString&, int n) { return inList(surahs, n); });
    co_return;
}

QCoro::Task<> IndexGroupCache::refreshIndexGroupCacheForSurahDistinct(QList<IndexGroupSource> surahs) {
    StorageProvider* storage = store();
    if (!storage) co_return;
    // A separate kind with its own source list: records of kind "surah" are not touched here, nor
    // these by the refresher above.
    refresh(storage, QStringLiteral("surah_distinct"), true, [&](const QString&, int n) { return inList(surahs, n); });
    co_return;
}

QCoro::Task<> IndexGroupCache::refreshIndexGroupCacheForTopics(QList<IndexGroupSource> topics) {
    StorageProvider* storage = store();
    if (!storage) co_return;
    refresh(storage, QStringLiteral("topic"), true, [&](const QString&, int n) { return inList(topics, n); });
    co_return;
}

QCoro::Task<> IndexGroupCache::refreshIndexGroupCacheForJuz(QMap<int, QStringList> juz) {
    StorageProvider* storage = store();
    if (!storage) co_return;
    refresh(storage, QStringLiteral("juz"), true, [&](const QString&, int n) -> std::optional<Fresh> {
        // Without this test a missing number would read as an empty list and wipe the group's
        // roots.
        if (!juz.contains(n)) return std::nullopt;
        // The name is rebuilt from the number, so a record with id "5" becomes "الجزء 5".
        return Fresh{juz.value(n), QStringLiteral("الجزء ") + QString::number(n)};
    });
    co_return;
}

QCoro::Task<> IndexGroupCache::refreshIndexGroupCacheForJuzDistinct(QMap<int, QStringList> juz) {
    StorageProvider* storage = store();
    if (!storage) co_return;
    refresh(storage, QStringLiteral("juz_distinct"), true, [&](const QString&, int n) -> std::optional<Fresh> {
        if (!juz.contains(n)) return std::nullopt;
        return Fresh{juz.value(n), QStringLiteral("الجزء ") + QString::number(n) + QStringLiteral(" - جذور مميزة")};
    });
    co_return;
}

QCoro::Task<> IndexGroupCache::refreshIndexGroupCacheForLetters(QMap<QString, QStringList> letters) {
    StorageProvider* storage = store();
    if (!storage) co_return;
    refresh(storage, QStringLiteral("letter"), false, [&](const QString& id, int) -> std::optional<Fresh> {
        if (!letters.contains(id)) return std::nullopt;
        // Only the shown name changes to the hamza form; the lookup and the stored id keep the
        // bare alef.
        const QString shown = id == QStringLiteral("ا") ? QStringLiteral("أ") : id;
        return Fresh{letters.value(id), QStringLiteral("حرف ") + shown};
    });
    co_return;
}

QCoro::Task<> IndexGroupCache::refreshIndexGroupCacheForFreq(QMap<int, QStringList> counts) {
    StorageProvider* storage = store();
    if (!storage) co_return;
    // The record's id is the count itself, so n both selects the roots and forms the phrase used
    // as the name.
    refresh(storage, QStringLiteral("freq"), true, [&](const QString&, int n) -> std::optional<Fresh> {
        if (!counts.contains(n)) return std::nullopt;
        return Fresh{counts.value(n), arabicCount(n, nouns::repetition())};
    });
    co_return;
}

}  // namespace app
