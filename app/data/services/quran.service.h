#pragma once
// The one facade through which features reach the Quran text: surahs, verses, words, pages,
// verse search with highlighting, the last page, the khatma bookmark, the colouring and share
// settings, the index groups and the tafsir of one verse.

#include "app/data/models/quran/quran_ayah.model.h"
#include "app/data/models/quran/quran_surah.model.h"
#include "app/data/models/quran/quran_word.model.h"
#include "app/data/models/tafsir/tafsir_bundle.model.h"
#include "app/data/repositories/quran.repository.h"
#include "app/data/services/index_group_cache.h"
#include "app/infrastructure/errors/failures.h"
#include "platform/registry/lifecycle.h"
#include "platform/registry/rx.h"

#include <QColor>
#include <QMap>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace app {

enum class SearchMode { exact, contains, startsWith };

// Word numbers of a verse's plain-text tokens: a standalone "يا" shares its number with the
// token after it.
QList<int> tokenWordNumbers(const QStringList& tokens);

// The highlighted word numbers of a verse for the query words, or none when the verse does not
// match (the core of the verse search).
std::optional<QList<int>> matchVerseWords(const QStringList& tokens, const QStringList& queryWords, SearchMode mode,
                                          bool consecutiveWords);

class QuranService : public platform::Lifecycle {
public:
    explicit QuranService(QuranRepository* repository);
    ~QuranService() override;

    // --- the text
    // Reloads the chapter table on every call into the observable list and returns it.
    QCoro::Task<platform::RxList<QuranSurah>*> surahs();
    platform::RxList<QuranSurah>& surahList() { return surahs_; }
    QCoro::Task<QList<QuranAyah>> getAyahsById(int id);
    QCoro::Task<QList<QuranAyah>> getAyahsByVerseKey(QStringList verseKeys);
    QCoro::Task<QList<QuranWord>> getWordRange(int firstId, int lastId);
    QCoro::Task<QMap<int, PageStartInfo>> getPageStartInfo();
    QCoro::Task<int> getPageByAyah(int surah, int ayah);
    // Never throws.
    QCoro::Task<Result<QList<QuranAyah>>> searchAyahs(QString query, SearchMode mode = SearchMode::contains,
                                                      bool consecutiveWords = false);

    // The tafsir of one verse (verseId is its number in the whole Quran): online, else from the
    // books on the device. Never throws.
    QCoro::Task<Result<TafsirDataBundle>> getTafsir(int surah, int verseId);
    // The tafsir book catalogue, once its service exists.
    void setTafsirCatalog(TafsirCatalogLink link) { tafsirCatalog_ = std::move(link); }

    // --- last page and khatma bookmark
    int getLastPage() const;
    void saveLastPage(int page);
    platform::Rx<int>& lastOpenedPage();
    platform::Rx<std::optional<int>>& khatmaaBookmarkPage();
    void saveKhatmaaBookmarkPage(int page);
    void clearKhatmaaBookmarkPage();
    void toggleKhatmaaBookmarkForPage(int page);

    // --- settings
    bool getShowOccurrenceNumbers() const;
    QCoro::Task<> saveShowOccurrenceNumbers(bool value);
    bool getShowOccurrenceNumbersForFunctional() const;
    QCoro::Task<> saveShowOccurrenceNumbersForFunctional(bool value);
    bool getColorFunctionalWords() const;
    QCoro::Task<> saveColorFunctionalWords(bool value);
    std::optional<QColor> getFunctionalWordsColor() const;
    QCoro::Task<> saveFunctionalWordsColor(QColor color);
    std::optional<QColor> getOccurrenceNumbersTextColor() const;
    QCoro::Task<> saveOccurrenceNumbersTextColor(QColor color);
    std::optional<QColor> getAyahEndingsColor() const;
    QCoro::Task<> saveAyahEndingsColor();
    // The word-colour maps in entry order (QuranRepository).
    QCoro::Task<OrderedEntries<bool>> getRootEnabled();
    QCoro::Task<> saveRootEnabled(OrderedEntries<bool> value);
    QCoro::Task<OrderedEntries<QColor>> getRootColors();
    QCoro::Task<> saveRootColors(OrderedEntries<QColor> value);
    QCoro::Task<OrderedEntries<QColor>> getOccurrencesColors();
    QCoro::Task<> saveOccurrencesColors(OrderedEntries<QColor> value);
    QCoro::Task<OrderedEntries<bool>> getSelectedColorOccurences();
    QCoro::Task<> saveColorOccurences(OrderedEntries<bool> value);
    std::optional<int> getQuranThemeLight() const;
    std::optional<int> getQuranThemeDark() const;
    QCoro::Task<std::optional<QString>> getAyahShareStyle();
    QCoro::Task<> saveAyahShareStyle(QString name);
    QCoro::Task<std::optional<QString>> getRootShareStyle();
    QCoro::Task<> saveRootShareStyle(QString name);
    QCoro::Task<std::optional<QString>> getAyahShareReciter();
    QCoro::Task<> saveAyahShareReciter(QString id);

    // --- index groups
    QCoro::Task<QMap<QString, QColor>> getIndexGroupColors();
    QCoro::Task<QMap<QString, QStringList>> getIndexGroupRoots();
    QCoro::Task<QMap<QString, QString>> getIndexGroupNames();
    QCoro::Task<QMap<QString, QString>> getIndexGroupType();
    QCoro::Task<QMap<QString, QString>> getIndexGroupId();
    QCoro::Task<QMap<QString, bool>> getIndexGroupEnabled();
    QCoro::Task<> saveIndexGroupColors(QMap<QString, QColor> colors);
    QCoro::Task<> saveIndexGroupsFull(QMap<QString, QColor> colors, QMap<QString, QStringList> roots,
                                      QMap<QString, QString> names, QMap<QString, QString> kinds,
                                      QMap<QString, QString> ids);
    QCoro::Task<> saveIndexGroupEnabled(QMap<QString, bool> enabled);
    IndexGroupCache& indexGroups() { return *indexGroups_; }

    QuranRepository* repository() const { return repository_; }

private:
    QCoro::Task<QList<QuranAyah>> searchAyahsUnguarded(QString query, SearchMode mode, bool consecutiveWords);
    enum class OfflineReason { offline, serviceFailed };
    QCoro::Task<TafsirDataBundle> getTafsirUnguarded(int surah, int verseId);
    QCoro::Task<TafsirDataBundle> offlineTafsirBundle(int surah, int verseId, OfflineReason reason);

    QuranRepository* repository_;
    std::unique_ptr<IndexGroupCache> indexGroups_;
    TafsirCatalogLink tafsirCatalog_;
    platform::RxList<QuranSurah> surahs_;
    std::unique_ptr<platform::Rx<int>> lastOpenedPage_;
    std::unique_ptr<platform::Rx<std::optional<int>>> khatmaaBookmarkPage_;
    // False once the service is destroyed: a call resuming later throws OwnerClosed.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace app
