// The Quran settings of the key-value store, through their declarations in quran_settings.h.
#include "app/data/repositories/quran.repository.h"

#include "app/data/repositories/quran_settings.h"
#include "app/infrastructure/helpers/json_values.h"
#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "app/infrastructure/utils/ordered_json.h"

#include <algorithm>
#include <type_traits>

namespace app {

namespace {

// The members of a stored object in their stored order; a text that is no object throws.
std::optional<OrderedJsonMembers> readMembers(const StorageProvider& storage, const QString& key) {
    const auto text = storage.getString(key);
    // An absent key is not an error: nullopt lets each caller choose its own default, while text
    // that is present but unusable throws below.
    if (!text) return std::nullopt;
    auto members = parseOrderedJsonObject(*text);
    if (!members) throw ParsingException(QString::fromUtf8("stored \"%1\" is not a JSON object").arg(key));
    return members;
}

// The key serves only to name the setting in the error. One wrong member rejects the whole map, so
// callers never receive a partial one; 0 and 1 are not accepted as bools.
OrderedEntries<bool> boolEntries(const OrderedJsonMembers& members, const QString& key) {
    OrderedEntries<bool> out;
    for (const auto& [name, value] : members) {
        if (!value.isBool()) throw ParsingException(QString::fromUtf8("stored \"%1\": %2 is not a bool").arg(key, name));
        out.append({name, value.toBool()});
    }
    return out;
}

OrderedEntries<quint32> colorEntries(const OrderedJsonMembers& members, const QString& key) {
    OrderedEntries<quint32> out;
    for (const auto& [name, value] : members) {
        // Checked before the conversion because toInteger would quietly return its default for a
        // value that is not an integer.
        if (!json::isInteger(value)) {
            throw ParsingException(QString::fromUtf8("stored \"%1\": %2 is not an int").arg(key, name));
        }
        // The cast keeps the low 32 bits, so a colour stored as the signed number -1 reads back as
        // 4294967295, which is 0xFFFFFFFF.
        out.append({name, quint32(value.toInteger())});
    }
    return out;
}

// In the caller's order; a repeated key keeps its first place and its last value, as a read does.
template <typename V>
OrderedJsonMembers toMembers(const OrderedEntries<V>& entries) {
    OrderedJsonMembers out;
    for (const auto& [key, value] : entries) {
        QJsonValue json;
        // The branch is chosen at compile time, so flags are written as JSON booleans and colours
        // as integers, the types boolEntries and colorEntries insist on. Widening to qint64 keeps
        // an opaque colour positive: 0xFF000000 is written as 4278190080.
        if constexpr (std::is_same_v<V, bool>) json = value;
        else json = qint64(value);
        // For a=1, b=2, a=3 the result is a=3, b=2: the second "a" overwrites the value in place
        // instead of being appended. The search is linear for each entry, which preserves order
        // without a separate index but grows with the square of the list size.
        const auto seen = std::find_if(out.begin(), out.end(), [&](const auto& m) { return m.first == key; });
        if (seen != out.end()) seen->second = json;
        else out.append({key, json});
    }
    return out;
}

}  // namespace

namespace {

// The repository's view of the ordered word-colour settings: strict, in entry order.
OrderedEntries<bool> readBoolEntries(const StorageProvider* storage, const Setting<OrderedJsonMembers>& setting) {
    // Reads the text directly by storage key, so a malformed value throws ParsingException here
    // instead of being replaced by the fallback.
    if (const auto m = readMembers(*storage, setting.storageKey())) return boolEntries(*m, setting.storageKey());
    // The fallback passes through the same bool check as stored data.
    return boolEntries(setting.fallback, setting.storageKey());
}
OrderedEntries<quint32> readColorEntries(const StorageProvider* storage, const Setting<OrderedJsonMembers>& setting) {
    // Unlike the bool reader, an absent colour map gives an empty list and the setting's fallback
    // is not used.
    if (const auto m = readMembers(*storage, setting.storageKey())) return colorEntries(*m, setting.storageKey());
    return {};
}
template <typename V>
void writeEntries(StorageProvider* storage, const Setting<OrderedJsonMembers>& setting, const OrderedEntries<V>& value) {
    // Duplicates are merged before storing, so what is written already has unique keys.
    SettingStore(storage).set(setting, toMembers(value));
}

namespace Q = QuranSettings;

}  // namespace

// Getters built on stored() return an optional, leaving the caller to decide what an unset value
// means; those built on get() return a plain value.
std::optional<qint64> QuranRepository::getLastPage() const { return SettingStore(storage_).stored(Q::lastPage); }
void QuranRepository::saveLastPage(int page) { SettingStore(storage_).set<qint64>(Q::lastPage, page); }
std::optional<qint64> QuranRepository::getKhatmaaBookmarkPage() const { return SettingStore(storage_).stored(Q::khatmaaBookmarkPage); }
void QuranRepository::saveKhatmaaBookmarkPage(int page) { SettingStore(storage_).set<qint64>(Q::khatmaaBookmarkPage, page); }
// Removes the key rather than writing a special page number, so the getter reports no bookmark
// afterwards.
void QuranRepository::clearKhatmaaBookmarkPage() { storage_->remove(Q::khatmaaBookmarkPage.storageKey()); }

bool QuranRepository::getShowOccurrenceNumbers() const { return SettingStore(storage_).get(Q::showOccurrenceNumbers); }
// The body awaits nothing; co_return is what makes it a coroutine and lets it return a task. The
// other task-returning setters here follow the same pattern.
QCoro::Task<> QuranRepository::saveShowOccurrenceNumbers(bool value) {
    SettingStore(storage_).set(Q::showOccurrenceNumbers, value);
    co_return;
}
bool QuranRepository::getShowOccurrenceNumbersForFunctional() const { return SettingStore(storage_).get(Q::showOccurrenceNumbersForFunctional); }
QCoro::Task<> QuranRepository::saveShowOccurrenceNumbersForFunctional(bool value) {
    SettingStore(storage_).set(Q::showOccurrenceNumbersForFunctional, value);
    co_return;
}
bool QuranRepository::getColorFunctionalWords() const { return SettingStore(storage_).get(Q::colorFunctionalWords); }
QCoro::Task<> QuranRepository::saveColorFunctionalWords(bool value) {
    SettingStore(storage_).set(Q::colorFunctionalWords, value);
    co_return;
}
std::optional<qint64> QuranRepository::getFunctionalWordsColor() const { return SettingStore(storage_).stored(Q::functionalWordsColor); }
QCoro::Task<> QuranRepository::saveFunctionalWordsColor(quint32 argb) {
    // The explicit qint64 widens the unsigned colour before it is stored, so 0xFFFFFFFF is kept as
    // 4294967295 and not as -1.
    SettingStore(storage_).set<qint64>(Q::functionalWordsColor, argb);
    co_return;
}
std::optional<qint64> QuranRepository::getOccurrenceNumbersTextColor() const { return SettingStore(storage_).stored(Q::occurrenceNumbersTextColor); }
QCoro::Task<> QuranRepository::saveOccurrenceNumbersTextColor(quint32 argb) {
    // Widened like the functional words colour, so the top alpha bit does not become a sign.
    SettingStore(storage_).set<qint64>(Q::occurrenceNumbersTextColor, argb);
    co_return;
}
std::optional<qint64> QuranRepository::getAyahEndingsColor() const { return SettingStore(storage_).stored(Q::ayahEndingsColor); }
QCoro::Task<> QuranRepository::saveAyahEndingsColor() {
    // There is no value to pass: after this call the getter finds nothing stored.
    storage_->remove(Q::ayahEndingsColor.storageKey());
    co_return;
}

// A malformed stored map does not throw at the call itself: the exception is held in the task and
// reaches the caller on co_await.
QCoro::Task<OrderedEntries<bool>> QuranRepository::getRootEnabled() const { co_return readBoolEntries(storage_, Q::rootEnabled); }
QCoro::Task<> QuranRepository::saveRootEnabled(OrderedEntries<bool> value) {
    writeEntries(storage_, Q::rootEnabled, value);
    co_return;
}
// An empty list can mean either that nothing is stored or that an empty object is.
QCoro::Task<OrderedEntries<quint32>> QuranRepository::getRootColors() const { co_return readColorEntries(storage_, Q::rootColors); }
QCoro::Task<> QuranRepository::saveRootColors(OrderedEntries<quint32> value) {
    writeEntries(storage_, Q::rootColors, value);
    co_return;
}
QCoro::Task<OrderedEntries<quint32>> QuranRepository::getOccurrencesColors() const { co_return readColorEntries(storage_, Q::occurrencesColors); }
QCoro::Task<> QuranRepository::saveOccurrencesColors(OrderedEntries<quint32> value) {
    writeEntries(storage_, Q::occurrencesColors, value);
    co_return;
}
// When the key is absent the entries come from the setting's own fallback, whereas a stored empty
// object stays empty.
QCoro::Task<OrderedEntries<bool>> QuranRepository::getSelectedColorOccurences() const { co_return readBoolEntries(storage_, Q::colorOccurrences); }
QCoro::Task<> QuranRepository::saveColorOccurences(OrderedEntries<bool> value) {
    writeEntries(storage_, Q::colorOccurrences, value);
    co_return;
}

// The two theme values are read-only in this class, which offers no matching save methods.
std::optional<qint64> QuranRepository::getQuranThemeLight() const { return SettingStore(storage_).stored(Q::quranThemeLight); }
std::optional<qint64> QuranRepository::getQuranThemeDark() const { return SettingStore(storage_).stored(Q::quranThemeDark); }

// The store is read synchronously inside the task; nullopt means that no style has been saved, and
// no default name is substituted.
QCoro::Task<std::optional<QString>> QuranRepository::getAyahShareStyle() const { co_return SettingStore(storage_).stored(Q::ayahShareStyle); }
QCoro::Task<> QuranRepository::saveAyahShareStyle(QString name) {
    SettingStore(storage_).set(Q::ayahShareStyle, name);
    co_return;
}
QCoro::Task<std::optional<QString>> QuranRepository::getRootShareStyle() const { co_return SettingStore(storage_).stored(Q::rootShareStyle); }
QCoro::Task<> QuranRepository::saveRootShareStyle(QString name) {
    SettingStore(storage_).set(Q::rootShareStyle, name);
    co_return;
}
QCoro::Task<std::optional<QString>> QuranRepository::getAyahShareReciter() const { co_return SettingStore(storage_).stored(Q::ayahShareReciter); }
// The id is taken by value, so the coroutine owns its copy for as long as it runs. It is stored as
// given, without a check that such a reciter exists.
QCoro::Task<> QuranRepository::saveAyahShareReciter(QString id) {
    SettingStore(storage_).set(Q::ayahShareReciter, id);
    co_return;
}

}  // namespace app
