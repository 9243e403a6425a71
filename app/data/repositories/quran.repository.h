#pragma once
// Every query on the Quran text (surahs, verses, words, verse and word search), the Quran
// settings kept in the key-value store and the tafsir request of one verse. Queries wait until
// the database is ready; their errors reach the caller unchanged. Every value is bound.

#include "app/data/models/quran/quran_ayah.model.h"
#include "app/data/models/quran/quran_surah.model.h"
#include "app/data/models/quran/quran_word.model.h"

#include <QColor>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace app {

class DatabaseProvider;
class StorageProvider;
class HttpHelper;

struct PageStartInfo {
    int surah = 0;
    int ayah = 0;
    bool operator==(const PageStartInfo&) const = default;
};

// A word-colour map as its entries were added: saved in the caller's order, loaded in the stored
// one (the colour service reads the same settings in that order).
template <typename V>
using OrderedEntries = QList<std::pair<QString, V>>;

class QuranRepository {
public:
    QuranRepository(DatabaseProvider* database, StorageProvider* storage, HttpHelper* http = nullptr);
    virtual ~QuranRepository() = default;

    // --- the database
    // In surah order (callers index it by surah number minus 1).
    QCoro::Task<QList<QuranSurah>> getQuranSurahs();
    QCoro::Task<QList<QuranAyah>> getAyahsById(int id);
    // One per existing key, in the database's order.
    QCoro::Task<QList<QuranAyah>> getAyahsByVerseKey(QStringList verseKeys);
    QCoro::Task<QList<QuranWord>> getQuranWords(int firstId, int lastId);
    // The first verse of every page.
    QCoro::Task<QMap<int, PageStartInfo>> getPageStartInfo();
    // 1 when the verse does not exist.
    QCoro::Task<int> getPageByAyah(int surah, int ayah);
    // Verses whose text contains every word as a substring, by id.
    QCoro::Task<QList<QuranAyah>> searchAyahs(QStringList words);
    // The query is already normalised by the caller. Served from the word search index that
    // ships in the database; a copy without it is scanned instead, with the same results.
    QCoro::Task<QList<QuranWord>> searchWords(QString query, bool justRoots = false);
    // The same four passes as plain scans of the word table: the reference the index is checked
    // and measured against.
    QCoro::Task<QList<QuranWord>> searchWordsByScan(QString query, bool justRoots = false);

    // --- the tafsir of one verse on the app's service: the decoded JSON object of the answer.
    // Throws ServerException / ParsingException.
    virtual QCoro::Task<QJsonObject> getTafsirOfVerse(int verseId);

    // --- settings (keys of the Quran service)
    std::optional<qint64> getLastPage() const;
    void saveLastPage(int page);
    std::optional<qint64> getKhatmaaBookmarkPage() const;
    void saveKhatmaaBookmarkPage(int page);
    void clearKhatmaaBookmarkPage();

    bool getShowOccurrenceNumbers() const;
    QCoro::Task<> saveShowOccurrenceNumbers(bool value);
    bool getShowOccurrenceNumbersForFunctional() const;
    QCoro::Task<> saveShowOccurrenceNumbersForFunctional(bool value);
    bool getColorFunctionalWords() const;
    QCoro::Task<> saveColorFunctionalWords(bool value);
    std::optional<qint64> getFunctionalWordsColor() const;
    QCoro::Task<> saveFunctionalWordsColor(quint32 argb);
    std::optional<qint64> getOccurrenceNumbersTextColor() const;
    QCoro::Task<> saveOccurrenceNumbersTextColor(quint32 argb);
    std::optional<qint64> getAyahEndingsColor() const;
    // Only removes the stored colour.
    QCoro::Task<> saveAyahEndingsColor();

    // JSON objects in entry order; a stored value of the wrong shape throws ParsingException. A
    // key given twice keeps its first place and its last value.
    QCoro::Task<OrderedEntries<bool>> getRootEnabled() const;
    QCoro::Task<> saveRootEnabled(OrderedEntries<bool> value);
    QCoro::Task<OrderedEntries<quint32>> getRootColors() const;
    QCoro::Task<> saveRootColors(OrderedEntries<quint32> value);
    QCoro::Task<OrderedEntries<quint32>> getOccurrencesColors() const;
    QCoro::Task<> saveOccurrencesColors(OrderedEntries<quint32> value);
    // {"1".."5": true} when nothing is stored.
    QCoro::Task<OrderedEntries<bool>> getSelectedColorOccurences() const;
    QCoro::Task<> saveColorOccurences(OrderedEntries<bool> value);

    std::optional<qint64> getQuranThemeLight() const;
    std::optional<qint64> getQuranThemeDark() const;

    QCoro::Task<std::optional<QString>> getAyahShareStyle() const;
    QCoro::Task<> saveAyahShareStyle(QString name);
    QCoro::Task<std::optional<QString>> getRootShareStyle() const;
    QCoro::Task<> saveRootShareStyle(QString name);
    QCoro::Task<std::optional<QString>> getAyahShareReciter() const;
    QCoro::Task<> saveAyahShareReciter(QString id);

    StorageProvider* storage() const { return storage_; }
    DatabaseProvider* database() const { return database_; }

private:
    QCoro::Task<QList<QuranWord>> searchWordsByIndex(QString query, bool justRoots);

    DatabaseProvider* database_;
    StorageProvider* storage_;
    HttpHelper* http_;
    // Whether the open database carries the word search index; asked once.
    std::optional<bool> hasWordIndex_;
    // Held weakly by the searches that await more than once: the repository may go while a query
    // runs, and what follows the query must then touch nothing of it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace app
