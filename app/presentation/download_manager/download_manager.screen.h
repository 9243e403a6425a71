#pragma once
// The three download pages: the manager with its four sections (cards on a narrow window, a rail
// beside the chosen section from 840 wide), a section's page, and one reciter's surahs.

#include "app/presentation/download_manager/models/download_list.model.h"
#include "app/presentation/download_manager/widgets/download_tap_target.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace app {

class DownloadPageScaffold;
class DownloadSectionPane;
class DownloadScrollList;

// The manager's sections, always in this order.
QList<DownloadSection> downloadManagerSections();
QString downloadSectionSubtitleAr(DownloadSection section);
QString downloadSectionGlyph(DownloadSection section);

// A section as a card (narrow) or a rail tile (wide); the whole of it is the tap target.
class DownloadSectionTile : public DownloadTapTarget {
    Q_OBJECT
public:
    enum class Kind { card, railTile };
    DownloadSectionTile(DownloadSection section, Kind kind, bool selected, std::function<void()> onTap, QWidget* parent = nullptr);
    DownloadSection section() const { return section_; }
    bool isSelected() const { return selected_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void activate() override;
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    DownloadSection section_;
    Kind kind_;
    bool selected_;
    std::function<void()> onTap_;
};

class DownloadManagerView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kWideFrom = 840;
    static constexpr int kRailWidth = 280;
    DownloadManagerView(double topInset, QWidget* parent = nullptr);
    bool isWide() const { return wide_; }
    DownloadSection selected() const { return selected_; }
    void select(DownloadSection section);
    DownloadSectionPane* pane() const;
    QList<DownloadSectionTile*> tiles() const;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void arrange();
    void showPane();
    double topInset_;
    bool wide_ = false;
    bool arranged_ = false;
    DownloadSection selected_ = DownloadSection::definitions;
    QPointer<QWidget> frame_;
    QPointer<QWidget> paneHost_;
    QPointer<DownloadSectionPane> pane_;
    QPointer<QWidget> rail_;
};

// A download page: its scaffold (the bar over the body) filling the screen.
class DownloadScaffoldScreen : public QWidget {
    Q_OBJECT
public:
    DownloadPageScaffold* scaffold() const { return scaffold_; }

protected:
    using QWidget::QWidget;
    void resizeEvent(QResizeEvent*) override;
    DownloadPageScaffold* scaffold_ = nullptr;
};

class DownloadManagerScreen : public DownloadScaffoldScreen {
    Q_OBJECT
public:
    explicit DownloadManagerScreen(QWidget* parent = nullptr);
    DownloadManagerView* view() const { return view_; }

private:
    DownloadManagerView* view_ = nullptr;
};

class DownloadSectionBody;
class DownloadReciterSurahsBody;

class DownloadManagerSectionScreen : public DownloadScaffoldScreen {
    Q_OBJECT
public:
    explicit DownloadManagerSectionScreen(QWidget* parent = nullptr);
    DownloadSectionBody* body() const { return body_; }

private:
    DownloadSectionBody* body_ = nullptr;
};

class DownloadManagerAudioReciterScreen : public DownloadScaffoldScreen {
    Q_OBJECT
public:
    explicit DownloadManagerAudioReciterScreen(QWidget* parent = nullptr);
    DownloadReciterSurahsBody* body() const { return body_; }

private:
    DownloadReciterSurahsBody* body_ = nullptr;
};

}  // namespace app
