#pragma once
// The panes of the wide layouts, each owning its controller under a tag of its own: a section
// beside the manager's rail, and a reciter's surahs beside the recitations list. A pane's
// controller starts loading when the pane is made and is closed when the pane goes.

#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/download_manager/controllers/download_manager_audio_reciter.controller.h"
#include "app/presentation/download_manager/controllers/download_manager_section.controller.h"

#include <QWidget>

namespace app {

class DownloadSectionBody;
class DownloadReciterSurahsBody;

class DownloadSectionPane : public QWidget {
    Q_OBJECT
public:
    DownloadSectionPane(DownloadSection section, double topInset, QWidget* parent = nullptr);
    DownloadSection section() const { return section_; }
    DownloadManagerSectionController* controller() { return controller_.get(); }
    const QString& controllerTag() const { return controller_.tag(); }
    DownloadSectionBody* body() const { return body_; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    DownloadSection section_;
    OwnedControllerState<DownloadManagerSectionController> controller_;
    DownloadSectionBody* body_;
};

class DownloadReciterPane : public QWidget {
    Q_OBJECT
public:
    static constexpr double kHeadingMaxWidth = 600;
    explicit DownloadReciterPane(DownloadAudioReciter reciter, QWidget* parent = nullptr);
    const DownloadAudioReciter& reciter() const { return reciter_; }
    DownloadManagerAudioReciterController* controller() { return controller_.get(); }
    const QString& controllerTag() const { return controller_.tag(); }
    DownloadReciterSurahsBody* body() const { return body_; }

private:
    DownloadAudioReciter reciter_;
    OwnedControllerState<DownloadManagerAudioReciterController> controller_;
    DownloadReciterSurahsBody* body_;
};

}  // namespace app
