#pragma once
// The download-all bar at the head of a list: what is still missing and its size, a confirmation
// before it queues them, and while it queues, a spinning ring and "done of total". A busy bar
// ignores taps, so one bar never starts a second batch.

#include "app/presentation/download_manager/models/download_list.model.h"
#include "app/presentation/download_manager/widgets/download_tap_target.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace app {

class ProgressRing;

struct DownloadAllBarSpec {
    QString title;
    QString subtitle;
    QString confirmText;
    std::function<void()> onConfirm;
    bool busy = false;
    QString busyText;
};

class DownloadAllBar : public DownloadTapTarget {
    Q_OBJECT
public:
    explicit DownloadAllBar(DownloadAllBarSpec spec, QWidget* parent = nullptr);
    void setSpec(DownloadAllBarSpec spec);
    const DownloadAllBarSpec& spec() const { return spec_; }
    // The first line as shown: the title, or the busy text.
    QString headline() const { return spec_.busy ? spec_.busyText : spec_.title; }
    // Asks, and runs the action on "تنزيل" only. Nothing while busy.
    void activate() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    DownloadAllBarSpec spec_;
    ProgressRing* ring_;
};

// The bar of a section list for its tally, or none when nothing is missing and no batch runs.
std::optional<DownloadAllBarSpec> sectionDownloadAllBar(const DownloadTally& tally, const std::function<QString(qint64)>& countLabel,
                                                        const QString& title, std::function<void()> action, bool batchRunning,
                                                        int batchDone, int batchTotal);
// The busy text: "جارٍ الإضافة إلى قائمة التنزيل… done من total".
QString downloadBatchBusyText(int done, int total);

}  // namespace app
