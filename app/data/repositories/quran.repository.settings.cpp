// The Quran settings of the key-value store, through their declarations in quran_settings.h.
#include "app/data/repositories/quran.repository.h"

#include "app/data/repositories/quran_settings.h"
#include "app/infrastructure/helpers/json_values.h"
#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/storage_provider.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace app {

namespace {

std::optional<QJsonObject> readObject(const StorageProvider& storage, const QString& key) {
    const auto text = storage.getString(key);
    if (!text) return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        throw ParsingException(QString::fromUtf8("stored \"%1\" is not a JSON object").arg(key));
    }
    return doc.object();
}

void writeObject(StorageProvider& storage, const QString& key, const QJsonObject& object) {
    storage.setString(key, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

QMap<QString, bool> boolMap(const QJsonObject& object, const QString& key) {
    QMap<QString, bool> out;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it->isBool()) throw ParsingException(QString::fromUtf8("stored \"%1\": %2 is not a bool").arg(key, it.key()));
        out.insert(it.key(), it->toBool());
    }
    return out;
}

QMap<QString, quint32> colorMap(const QJsonObject& object, const QString& key) {
    QMap<QString, quint32> out;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!json::isInteger(*it)) {
            throw ParsingException(QString::fromUtf8("stored \"%1\": %2 is not an int").arg(key, it.key()));
        }
        out.insert(it.key(), quint32(it->toInteger()));
    }
    return out;
}

QJsonObject toObject(const QMap<QString, bool>& map) {
    QJsonObject o;
    for (auto it = map.begin(); it != map.end(); ++it) o.insert(it.key(), it.value());
    return o;
}

QJsonObject toObject(const QMap<QString, quint32>& map) {
    QJsonObject o;
    for (auto it = map.begin(); it != map.end(); ++it) o.insert(it.key(), qint64(it.value()));
    return o;
}

}  // namespace

namespace {

template <typename T>
std::optional<T> read(const StorageProvider* storage, const Setting<T>& setting) {
    return SettingCodec<T>::read(*storage, setting.storageKey());
}
template <typename T>
T readOr(const StorageProvider* storage, const Setting<T>& setting) {
    return read(storage, setting).value_or(setting.fallback);
}
template <typename T>
void write(StorageProvider* storage, const Setting<T>& setting, const T& value) {
    SettingCodec<T>::write(*storage, setting.storageKey(), value);
}

// The repository's map view of the ordered word-colour settings: strict, and written in key
// order, as it always was.
QMap<QString, bool> readBoolMap(const StorageProvider* storage, const Setting<OrderedJsonMembers>& setting) {
    if (const auto o = readObject(*storage, setting.storageKey())) return boolMap(*o, setting.storageKey());
    QMap<QString, bool> out;
    for (const auto& [k, v] : setting.fallback) out.insert(k, v.toBool());
    return out;
}
QMap<QString, quint32> readColorMap(const StorageProvider* storage, const Setting<OrderedJsonMembers>& setting) {
    if (const auto o = readObject(*storage, setting.storageKey())) return colorMap(*o, setting.storageKey());
    return {};
}
template <typename V>
void writeMap(StorageProvider* storage, const Setting<OrderedJsonMembers>& setting, const QMap<QString, V>& value) {
    writeObject(*storage, setting.storageKey(), toObject(value));
}

namespace Q = QuranSettings;

}  // namespace

std::optional<qint64> QuranRepository::getLastPage() const { return read(storage_, Q::lastPage); }
void QuranRepository::saveLastPage(int page) { write<qint64>(storage_, Q::lastPage, page); }
std::optional<qint64> QuranRepository::getKhatmaaBookmarkPage() const { return read(storage_, Q::khatmaaBookmarkPage); }
void QuranRepository::saveKhatmaaBookmarkPage(int page) { write<qint64>(storage_, Q::khatmaaBookmarkPage, page); }
void QuranRepository::clearKhatmaaBookmarkPage() { storage_->remove(Q::khatmaaBookmarkPage.storageKey()); }

bool QuranRepository::getShowOccurrenceNumbers() const { return readOr(storage_, Q::showOccurrenceNumbers); }
QCoro::Task<> QuranRepository::saveShowOccurrenceNumbers(bool value) {
    write(storage_, Q::showOccurrenceNumbers, value);
    co_return;
}
bool QuranRepository::getShowOccurrenceNumbersForFunctional() const { return readOr(storage_, Q::showOccurrenceNumbersForFunctional); }
QCoro::Task<> QuranRepository::saveShowOccurrenceNumbersForFunctional(bool value) {
    write(storage_, Q::showOccurrenceNumbersForFunctional, value);
    co_return;
}
bool QuranRepository::getColorFunctionalWords() const { return readOr(storage_, Q::colorFunctionalWords); }
QCoro::Task<> QuranRepository::saveColorFunctionalWords(bool value) {
    write(storage_, Q::colorFunctionalWords, value);
    co_return;
}
std::optional<qint64> QuranRepository::getFunctionalWordsColor() const { return read(storage_, Q::functionalWordsColor); }
QCoro::Task<> QuranRepository::saveFunctionalWordsColor(quint32 argb) {
    write<qint64>(storage_, Q::functionalWordsColor, argb);
    co_return;
}
std::optional<qint64> QuranRepository::getOccurrenceNumbersTextColor() const { return read(storage_, Q::occurrenceNumbersTextColor); }
QCoro::Task<> QuranRepository::saveOccurrenceNumbersTextColor(quint32 argb) {
    write<qint64>(storage_, Q::occurrenceNumbersTextColor, argb);
    co_return;
}
std::optional<qint64> QuranRepository::getAyahEndingsColor() const { return read(storage_, Q::ayahEndingsColor); }
QCoro::Task<> QuranRepository::saveAyahEndingsColor() {
    storage_->remove(Q::ayahEndingsColor.storageKey());
    co_return;
}

QCoro::Task<QMap<QString, bool>> QuranRepository::getRootEnabled() const { co_return readBoolMap(storage_, Q::rootEnabled); }
QCoro::Task<> QuranRepository::saveRootEnabled(QMap<QString, bool> value) {
    writeMap(storage_, Q::rootEnabled, value);
    co_return;
}
QCoro::Task<QMap<QString, quint32>> QuranRepository::getRootColors() const { co_return readColorMap(storage_, Q::rootColors); }
QCoro::Task<> QuranRepository::saveRootColors(QMap<QString, quint32> value) {
    writeMap(storage_, Q::rootColors, value);
    co_return;
}
QCoro::Task<QMap<QString, quint32>> QuranRepository::getOccurrencesColors() const { co_return readColorMap(storage_, Q::occurrencesColors); }
QCoro::Task<> QuranRepository::saveOccurrencesColors(QMap<QString, quint32> value) {
    writeMap(storage_, Q::occurrencesColors, value);
    co_return;
}
QCoro::Task<QMap<QString, bool>> QuranRepository::getSelectedColorOccurences() const { co_return readBoolMap(storage_, Q::colorOccurrences); }
QCoro::Task<> QuranRepository::saveColorOccurences(QMap<QString, bool> value) {
    writeMap(storage_, Q::colorOccurrences, value);
    co_return;
}

std::optional<qint64> QuranRepository::getQuranThemeLight() const { return read(storage_, Q::quranThemeLight); }
std::optional<qint64> QuranRepository::getQuranThemeDark() const { return read(storage_, Q::quranThemeDark); }

QCoro::Task<std::optional<QString>> QuranRepository::getAyahShareStyle() const { co_return read(storage_, Q::ayahShareStyle); }
QCoro::Task<> QuranRepository::saveAyahShareStyle(QString name) {
    write(storage_, Q::ayahShareStyle, name);
    co_return;
}
QCoro::Task<std::optional<QString>> QuranRepository::getRootShareStyle() const { co_return read(storage_, Q::rootShareStyle); }
QCoro::Task<> QuranRepository::saveRootShareStyle(QString name) {
    write(storage_, Q::rootShareStyle, name);
    co_return;
}
QCoro::Task<std::optional<QString>> QuranRepository::getAyahShareReciter() const { co_return read(storage_, Q::ayahShareReciter); }
QCoro::Task<> QuranRepository::saveAyahShareReciter(QString id) {
    write(storage_, Q::ayahShareReciter, id);
    co_return;
}

}  // namespace app
