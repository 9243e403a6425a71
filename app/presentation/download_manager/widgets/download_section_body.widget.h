#pragma once
// What a download section shows: the installed summary with the filter, then the section's list
// (sources or indexes with their download-all bar, books in tabs by type, or reciters in groups),
// with placeholders while the catalogue loads and an empty line when there is nothing. From 720
// wide the recitations show the reciter list beside the chosen reciter's surahs. The body draws
// the controller's current values and calls its operations; it keeps only the chosen reciter.

#include "app/presentation/download_manager/controllers/download_manager_section.controller.h"
#include "app/presentation/download_manager/models/download_list.model.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QStackedWidget;

namespace app {

class DownloadScrollList;
class DownloadReciterPane;

// The summary of what is on the device and the "available offline" filter pill.
class DownloadInstalledHeader : public QWidget {
    Q_OBJECT
public:
    DownloadInstalledHeader(DownloadManagerSectionController* controller, QWidget* parent = nullptr);
    QWidget* filterPill() const { return filter_; }
    QString summary() const;

private:
    void refresh();
    QPointer<DownloadManagerSectionController> controller_;
    QWidget* stat_;
    QWidget* filter_;
};

class DownloadSectionBody : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTwoPaneFrom = 720;
    static constexpr int kListColumnWidth = 340;

    DownloadSectionBody(DownloadManagerSectionController* controller, double topInset, QWidget* parent = nullptr);
    ~DownloadSectionBody() override;

    DownloadManagerSectionController* controller() const { return controller_; }
    bool isTwoPane() const { return twoPane_; }
    const std::optional<DownloadAudioReciter>& selectedReciter() const { return selected_; }
    // The reciter pane beside the list, when one is shown.
    DownloadReciterPane* reciterPane() const;
    // The list that scrolls (the current tab's page in the books section).
    DownloadScrollList* list() const;
    DownloadInstalledHeader* installedHeader() const { return header_; }
    // Tab labels and the selected tab of the books section.
    QStringList tabLabels() const;
    int currentTab() const;
    void selectTab(int index);
    // Reloads the list as a pull does.
    void refresh();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void arrange();
    void fill();
    void fillFlat();
    void fillBooks();
    void fillRecitations();
    void onReciterTap(const DownloadAudioReciter& reciter);
    void showDetail();
    QWidget* buildTabBar(const QList<DownloadBookTypeTab>& tabs);

    QPointer<DownloadManagerSectionController> controller_;
    double topInset_;
    bool twoPane_ = false;
    bool arranged_ = false;
    std::optional<DownloadAudioReciter> selected_;
    QPointer<QWidget> frame_;
    QPointer<DownloadInstalledHeader> header_;
    QPointer<DownloadScrollList> list_;
    QPointer<QWidget> detail_;
    QPointer<DownloadReciterPane> pane_;
    QPointer<QWidget> booksFrame_;
    QPointer<QWidget> tabBar_;
    QPointer<QStackedWidget> tabPages_;
    QString tabIdentity_;
    int tab_ = 0;
};

}  // namespace app
