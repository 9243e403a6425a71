#pragma once
// The reader's own search: the query, the match mode (exact, contains, starts with) and the
// consecutive-words option, up to three surahs whose names match and every matching verse
// grouped by surah; and how far the panel is revealed by the pull on the pages. Typing waits
// for 350 ms of quiet before the verse search; option changes search at once. Searches are
// numbered and only the newest one's answer is shown.

#include "app/data/models/quran/quran_ayah.model.h"
#include "app/data/models/quran/quran_surah.model.h"
#include "app/data/services/quran.service.h"
#include "app/presentation/mushaf/modes/mushaf_scroll_gate.h"
#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

namespace app {

class MushafPageService;

// The verses found, by surah name in the order their first verse arrived.
using MushafSearchGroups = QList<std::pair<QString, QList<QuranAyah>>>;

class MushafSearchController : public platform::Controller, public MushafPullSearchSink {
    Q_OBJECT
public:
    static constexpr qint64 kDebounceMs = 350;
    static constexpr int kMaxSurahMatches = 3;

    MushafSearchController(QuranService* quran, MushafPageService* pages, QObject* parent = nullptr);
    ~MushafSearchController() override;

    // The query field's text.
    platform::Rx<QString> queryText;
    // 0 exact, 1 contains, 2 starts with.
    platform::Rx<int> searchModeIndex = 1;
    platform::Rx<bool> consecutiveWords = false;
    platform::Rx<int> resultCount = 0;
    platform::Rx<MushafSearchGroups> resultsBySurah;
    platform::RxList<QuranSurah> surahMatches;
    platform::Rx<bool> isOpen = false;
    // How far the panel is revealed, 0..1.
    platform::Rx<double> pullProgressRx = 0.0;

    void onClose() override;

    void open();
    void close() override;
    void dragUpdate(double fraction) override;
    void dragEnd(bool open) override;
    double pullProgress() const override { return pullProgressRx.peek(); }

    void onSearchTextChanged(const QString& text);
    void setSearchModeIndex(int index);
    void toggleConsecutiveWords();
    QCoro::Task<> searchAyahs(QString query, bool consecutive, SearchMode mode);

    SearchMode searchMode() const;
    bool debouncePending() const { return debounceTimer_.has_value(); }
    // How many verse searches were sent to the Quran service.
    int searchesStarted() const { return searchesStarted_; }

private:
    void updateSurahMatches(const QString& text);
    void cancelDebounce();
    QString trimmedQuery() const { return queryText.peek().trimmed(); }
    void startSearch(const QString& query);

    QuranService* quran_;
    MushafPageService* pages_;
    std::optional<quint64> debounceTimer_;
    int searchRequest_ = 0;
    int searchesStarted_ = 0;
};

}  // namespace app
