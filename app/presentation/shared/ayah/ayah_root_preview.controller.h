#pragma once
// The study state of one verse, registered under a tag ("ayah_root_" + verse key for the
// reader's sheet): the root of the word being looked at (looked up once per text and word type,
// the newest word winning), the opening recorded once for a signed-in learner who is online, and
// the verse's tafsir and sciences books with a valid choice in each, remembered across verses and
// restarts. The sheet, the book section and the picker find it by its tag.

#include "app/data/models/offline/offline_records.model.h"
#include "app/data/models/offline/root_search_result.model.h"
#include "app/data/models/quran/quran_word.model.h"
#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace app {

class LearningService;
template <typename T>
struct Setting;
class QuranService;
class SearchService;

class AyahRootPreviewController : public platform::Controller {
    Q_OBJECT
public:
    static constexpr const char* kTagPrefix = "ayah_root_";
    static constexpr const char* kTafsirType = "tafsir";
    static constexpr const char* kI3rabType = "3olom";
    static constexpr double kFontSizeDefault = 18;
    static constexpr double kFontSizeMin = 12;
    static constexpr double kFontSizeMax = 32;
    static constexpr double kFontSizeStep = 2;

    static QString tagFor(const QString& verseKey) { return QString::fromLatin1(kTagPrefix) + verseKey; }

    AyahRootPreviewController(SearchService* search, LearningService* learning, QuranService* quran,
                              QObject* parent = nullptr);

    platform::Rx<std::optional<RootSearchResult>> root;
    platform::Rx<bool> isLoading{false};
    platform::Rx<std::optional<QString>> error;
    platform::RxList<TafsirModel> tafsirs;
    platform::Rx<bool> isBooksLoading{false};
    platform::Rx<std::optional<QString>> booksError;
    platform::Rx<QString> offlineNotice;
    platform::Rx<bool> isOffline{false};
    platform::Rx<QSet<qint64>> installedBookIds;
    platform::Rx<std::optional<QString>> selectedTafsirSlug;
    platform::Rx<std::optional<QString>> selectedI3rabSlug;
    platform::Rx<double> tafsirFontSize{kFontSizeDefault};

    QCoro::Task<> loadIfNeeded(QString rootText, WordType type);
    QCoro::Task<> loadBooksIfNeeded(QString verseKey);
    QCoro::Task<> reloadBooks();

    // The entries whose book's type is exactly the given one (none counts as ""), in order.
    QList<TafsirModel> booksOfType(const QString& type) const;
    // Online everything is available; offline only the installed books.
    bool isBookAvailable(std::optional<qint64> bookId) const;
    static bool isAlI3rabAlMuyassar(const std::optional<BookModel>& book);
    static bool isWajizBook(const std::optional<BookModel>& book);
    // The entry's book id: its own, else its book's.
    static std::optional<qint64> bookIdOf(const TafsirModel& entry);

    // The choices are shown at once and stored without waiting.
    void selectTafsirBook(const QString& slug);
    void selectI3rabBook(const QString& slug);
    std::optional<TafsirModel> selectedTafsirModel() const;
    std::optional<TafsirModel> selectedI3rabModel() const;
    void increaseTafsirFontSize();
    void decreaseTafsirFontSize();

    // The previewed root's learning level, or none.
    std::optional<double> currentProgressLevel() const;
    const std::optional<QString>& booksVerseKey() const { return booksVerseKey_; }

private:
    QCoro::Task<> recordRootOpened();
    void ensureSelections();
    std::optional<QString> resolveSlug(const std::optional<QString>& current,
                                       const std::function<bool(const std::optional<BookModel>&)>& matcher,
                                       const Setting<QString>& lastChoice, const QString& type) const;
    std::optional<TafsirModel> selectedOf(const std::optional<QString>& slug) const;
    void storeChoice(const Setting<QString>& lastChoice, const QString& slug);

    SearchService* search_;
    LearningService* learning_;
    QuranService* quran_;
    std::optional<QString> rootKey_;
    int rootRequest_ = 0;
    std::optional<QString> booksVerseKey_;
    int booksRequest_ = 0;
    QSet<QString> recordedRoots_;
};

}  // namespace app
