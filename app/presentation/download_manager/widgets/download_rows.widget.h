#pragma once
// The rows of the download lists: a package or surah row with its status, progress and its
// cancel, delete or retry affordances; a reciter row; a category heading; the loading
// placeholders; and the removal confirmation. Rows keep no data of their own beyond the record
// they draw, so a list updates them in place when the controller's rows change.

#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/presentation/download_manager/models/download_list.model.h"
#include "app/presentation/download_manager/widgets/download_tap_target.h"
#include "platform/views/ticker.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace app {

class DownloadListRow : public DownloadTapTarget {
    Q_OBJECT
public:
    using Action = std::function<void(const DownloadListItem&)>;
    DownloadListRow(DownloadListItem row, Action onTap, Action onRemove, QWidget* parent = nullptr);

    void setItem(const DownloadListItem& row);
    const DownloadListItem& item() const { return row_; }
    bool isBusy() const { return row_.isBusy(); }
    // "38%" while determinate, else empty.
    QString percentText() const;
    // The cross while busy, the trash when installed or failed, else none.
    IconButton* actionButton() const { return action_; }
    // Asks before a delete; the cross cancels at once.
    void runRemove();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void activate() override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    struct Layout;
    Layout layoutFor(int width) const;
    int trailingWidth() const;
    void syncControls();
    void syncTicker();
    DownloadListItem row_;
    Action onTap_, onRemove_;
    QPointer<IconButton> action_;
    platform::Ticker ticker_{this};
};

// Removal confirmation of a row: true only when "حذف" was pressed.
QCoro::Task<bool> confirmDownloadRemoval(DownloadListItem row);

class DownloadCategoryHeader : public QWidget {
    Q_OBJECT
public:
    DownloadCategoryHeader(QString title, bool first, QWidget* parent = nullptr);
    void setHeading(const QString& title, bool first);
    QString title() const { return title_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString title_;
    bool first_;
};

class DownloadReciterRow : public DownloadTapTarget {
    Q_OBJECT
public:
    using Action = std::function<void(const DownloadAudioReciter&)>;
    DownloadReciterRow(DownloadAudioReciter reciter, Action onTap, bool highlighted, QWidget* parent = nullptr);
    void setReciter(const DownloadAudioReciter& reciter, bool highlighted);
    const DownloadAudioReciter& reciter() const { return reciter_; }
    bool isHighlighted() const { return highlighted_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void activate() override;
    void paintEvent(QPaintEvent*) override;

private:
    DownloadAudioReciter reciter_;
    Action onTap_;
    bool highlighted_;
};

// Six placeholder rows pulsing while a list loads.
class DownloadListSkeleton : public QWidget {
    Q_OBJECT
public:
    explicit DownloadListSkeleton(int rows = 6, QWidget* parent = nullptr);
};

}  // namespace app
