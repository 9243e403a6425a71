// The Quran settings of the key-value store: typed values as text, maps as JSON objects.
#include "app/data/repositories/quran.repository.h"

#include "app/infrastructure/helpers/json_values.h"
#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/storage_provider.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace app {

namespace {

const QString kLastPage = QString::fromUtf8("last_page");
const QString kKhatmaaBookmarkPage = QString::fromUtf8("khatmaa_bookmark_page");
const QString kShowOccurrenceNumbers = QString::fromUtf8("show_occurrence_numbers");
const QString kShowOccurrenceNumbersForFunctional = QString::fromUtf8("show_occurrence_numbers_for_functional");
const QString kColorFunctionalWords = QString::fromUtf8("color_functional_words");
const QString kFunctionalWordsColor = QString::fromUtf8("functional_words_color");
const QString kOccurrenceNumbersTextColor = QString::fromUtf8("occurrence_numbers_text_color");
const QString kAyahEndingsColor = QString::fromUtf8("ayah_endings_color");
const QString kRootEnabled = QString::fromUtf8("root_enabled");
const QString kRootColors = QString::fromUtf8("root_colors");
const QString kOccurrencesColors = QString::fromUtf8("occurrences_colors");
const QString kColorOccurences = QString::fromUtf8("color_occurences");
const QString kQuranThemeLight = QString::fromUtf8("quran_theme_light");
const QString kQuranThemeDark = QString::fromUtf8("quran_theme_dark");
const QString kAyahShareStyle = QString::fromUtf8("ayah_share_style");
const QString kRootShareStyle = QString::fromUtf8("root_share_style");
const QString kAyahShareReciter = QString::fromUtf8("ayah_share_reciter");

std::optional<QJsonObject> readObject(const StorageProvider* storage, const QString& key) {
    const auto text = storage->getString(key);
    if (!text) return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        throw ParsingException(QString::fromUtf8("stored \"%1\" is not a JSON object").arg(key));
    }
    return doc.object();
}

void writeObject(StorageProvider* storage, const QString& key, const QJsonObject& object) {
    storage->setString(key, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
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

std::optional<qint64> QuranRepository::getLastPage() const { return storage_->getInt(kLastPage); }
void QuranRepository::saveLastPage(int page) { storage_->setInt(kLastPage, page); }
std::optional<qint64> QuranRepository::getKhatmaaBookmarkPage() const { return storage_->getInt(kKhatmaaBookmarkPage); }
void QuranRepository::saveKhatmaaBookmarkPage(int page) { storage_->setInt(kKhatmaaBookmarkPage, page); }
void QuranRepository::clearKhatmaaBookmarkPage() { storage_->remove(kKhatmaaBookmarkPage); }

bool QuranRepository::getShowOccurrenceNumbers() const {
    return storage_->getBool(kShowOccurrenceNumbers).value_or(false);
}
QCoro::Task<> QuranRepository::saveShowOccurrenceNumbers(bool value) {
    storage_->setBool(kShowOccurrenceNumbers, value);
    co_return;
}
bool QuranRepository::getShowOccurrenceNumbersForFunctional() const {
    return storage_->getBool(kShowOccurrenceNumbersForFunctional).value_or(false);
}
QCoro::Task<> QuranRepository::saveShowOccurrenceNumbersForFunctional(bool value) {
    storage_->setBool(kShowOccurrenceNumbersForFunctional, value);
    co_return;
}
bool QuranRepository::getColorFunctionalWords() const { return storage_->getBool(kColorFunctionalWords).value_or(false); }
QCoro::Task<> QuranRepository::saveColorFunctionalWords(bool value) {
    storage_->setBool(kColorFunctionalWords, value);
    co_return;
}
std::optional<qint64> QuranRepository::getFunctionalWordsColor() const { return storage_->getInt(kFunctionalWordsColor); }
QCoro::Task<> QuranRepository::saveFunctionalWordsColor(quint32 argb) {
    storage_->setInt(kFunctionalWordsColor, argb);
    co_return;
}
std::optional<qint64> QuranRepository::getOccurrenceNumbersTextColor() const {
    return storage_->getInt(kOccurrenceNumbersTextColor);
}
QCoro::Task<> QuranRepository::saveOccurrenceNumbersTextColor(quint32 argb) {
    storage_->setInt(kOccurrenceNumbersTextColor, argb);
    co_return;
}
std::optional<qint64> QuranRepository::getAyahEndingsColor() const { return storage_->getInt(kAyahEndingsColor); }
QCoro::Task<> QuranRepository::saveAyahEndingsColor() {
    storage_->remove(kAyahEndingsColor);
    co_return;
}

QCoro::Task<QMap<QString, bool>> QuranRepository::getRootEnabled() const {
    const auto o = readObject(storage_, kRootEnabled);
    co_return o ? boolMap(*o, kRootEnabled) : QMap<QString, bool>{};
}
QCoro::Task<> QuranRepository::saveRootEnabled(QMap<QString, bool> value) {
    writeObject(storage_, kRootEnabled, toObject(value));
    co_return;
}
QCoro::Task<QMap<QString, quint32>> QuranRepository::getRootColors() const {
    const auto o = readObject(storage_, kRootColors);
    co_return o ? colorMap(*o, kRootColors) : QMap<QString, quint32>{};
}
QCoro::Task<> QuranRepository::saveRootColors(QMap<QString, quint32> value) {
    writeObject(storage_, kRootColors, toObject(value));
    co_return;
}
QCoro::Task<QMap<QString, quint32>> QuranRepository::getOccurrencesColors() const {
    const auto o = readObject(storage_, kOccurrencesColors);
    co_return o ? colorMap(*o, kOccurrencesColors) : QMap<QString, quint32>{};
}
QCoro::Task<> QuranRepository::saveOccurrencesColors(QMap<QString, quint32> value) {
    writeObject(storage_, kOccurrencesColors, toObject(value));
    co_return;
}
QCoro::Task<QMap<QString, bool>> QuranRepository::getSelectedColorOccurences() const {
    const auto o = readObject(storage_, kColorOccurences);
    if (!o) {
        co_return QMap<QString, bool>{{"1", true}, {"2", true}, {"3", true}, {"4", true}, {"5", true}};
    }
    co_return boolMap(*o, kColorOccurences);
}
QCoro::Task<> QuranRepository::saveColorOccurences(QMap<QString, bool> value) {
    writeObject(storage_, kColorOccurences, toObject(value));
    co_return;
}

std::optional<qint64> QuranRepository::getQuranThemeLight() const { return storage_->getInt(kQuranThemeLight); }
std::optional<qint64> QuranRepository::getQuranThemeDark() const { return storage_->getInt(kQuranThemeDark); }

QCoro::Task<std::optional<QString>> QuranRepository::getAyahShareStyle() const { co_return storage_->getString(kAyahShareStyle); }
QCoro::Task<> QuranRepository::saveAyahShareStyle(QString name) {
    storage_->setString(kAyahShareStyle, name);
    co_return;
}
QCoro::Task<std::optional<QString>> QuranRepository::getRootShareStyle() const { co_return storage_->getString(kRootShareStyle); }
QCoro::Task<> QuranRepository::saveRootShareStyle(QString name) {
    storage_->setString(kRootShareStyle, name);
    co_return;
}
QCoro::Task<std::optional<QString>> QuranRepository::getAyahShareReciter() const {
    co_return storage_->getString(kAyahShareReciter);
}
QCoro::Task<> QuranRepository::saveAyahShareReciter(QString id) {
    storage_->setString(kAyahShareReciter, id);
    co_return;
}

}  // namespace app
