#pragma once
// One reciter's 114 surahs in the download manager: whether each is saved, queued, downloading
// or failed; a tap downloads it (whole-surah files through the background queue, per-ayah
// reciters through the per-ayah downloader), removal cancels or deletes, and download all queues
// every surah that is still missing, one after another.

#include "app/data/models/quran/quran_surah.model.h"
#include "app/presentation/download_manager/models/download_list.model.h"
#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

namespace app {

class DownloadManagerAudioReciterController : public platform::Controller {
    Q_OBJECT
public:
    static constexpr qint64 kRefreshDelayMs = 400;

    explicit DownloadManagerAudioReciterController(std::optional<DownloadAudioReciter> reciter = std::nullopt);
    ~DownloadManagerAudioReciterController() override;

    DownloadAudioReciter reciter;
    platform::RxList<DownloadListItem> items;
    platform::Rx<bool> loading = true;
    platform::Rx<bool> batchRunning = false;
    platform::Rx<int> batchDone = 0;
    platform::Rx<int> batchTotal = 0;

    void onInit() override;
    void onClose() override;

    // A reciter, or the reciter picker's map ("reciter" wire form, "name"); else the placeholder.
    static DownloadAudioReciter reciterFromArguments(const QVariant& arguments);

    QCoro::Task<> onSurahTap(DownloadListItem row);
    QCoro::Task<> removeSurah(DownloadListItem row);
    QCoro::Task<> downloadAllSurahs();
    int pendingSurahCount() const;
    QCoro::Task<> load();
    // The surah list to use instead of the mushaf's (given before the first load).
    void useSurahs(QList<QuranSurah> surahs) { surahs_ = std::move(surahs); }
    int loadCount() const { return loads_; }

    static QString ayahCountLabelAr(int n);
    static QString extensionOf(const QString& url);

private:
    bool downloadsAvailable() const;
    QCoro::Task<std::pair<std::optional<QString>, bool>> enqueueSurah(DownloadListItem row);
    void scheduleRefresh();

    std::optional<DownloadAudioReciter> initial_;
    QList<QuranSurah> surahs_;
    bool refreshPending_ = false;
    bool loadInProgress_ = false;
    int loads_ = 0;
    QMetaObject::Connection updates_;
};

}  // namespace app
