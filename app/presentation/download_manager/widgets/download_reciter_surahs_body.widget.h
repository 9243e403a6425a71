#pragma once
// One reciter's surahs: the download-all bar while surahs are missing, then a row per surah with
// its status, made as the list scrolls; placeholders until the first load ends, and a line when
// there are no surahs. Pulling the list (or F5) reloads the rows.

#include "app/presentation/download_manager/controllers/download_manager_audio_reciter.controller.h"

#include <QPointer>
#include <QWidget>

namespace app {

class DownloadScrollList;

class DownloadReciterSurahsBody : public QWidget {
    Q_OBJECT
public:
    DownloadReciterSurahsBody(DownloadManagerAudioReciterController* controller, double topInset, QWidget* parent = nullptr);
    DownloadScrollList* list() const { return list_; }
    DownloadManagerAudioReciterController* controller() const { return controller_; }
    int fillCount() const { return fills_; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void fill();
    QPointer<DownloadManagerAudioReciterController> controller_;
    DownloadScrollList* list_;
    int fills_ = 0;
};

}  // namespace app
