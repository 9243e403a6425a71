/*
 * Turns a reciter controller's state into the entries of one scrolling list. Each change of a
 * followed value calls fill, which reads the controller afresh and replaces the whole entry list,
 * so no row state is kept here. Taps, removals, the batch and the pull to reload go back to the
 * controller as detached tasks, and their results return through the followed values. The
 * controller is not owned, and every callback checks that it still exists.
 */
#include "app/presentation/download_manager/widgets/download_reciter_surahs_body.widget.h"

#include "app/presentation/download_manager/controllers/download_manager_audio_reciter.controller.h"
#include "app/presentation/download_manager/widgets/download_section_entries.h"
#include "platform/async/detach.h"

#include <QTimer>

namespace app {

namespace {
constexpr int kListTop = 8;
}  // namespace

DownloadReciterSurahsBody::DownloadReciterSurahsBody(DownloadManagerAudioReciterController* controller, double topInset, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("downloadReciterSurahsBody"));
    QPointer<DownloadManagerAudioReciterController> owner(controller);
    // The start offset drops the inset's fraction and adds 8: an inset of 56.5 gives 64.
    list_ = new DownloadScrollList(int(topInset) + kListTop, [owner]() -> QCoro::Task<> {
        if (!owner) co_return;
        QCoro::Task<> loading = owner->load();
        co_await std::move(loading);
    }, this);
    // Without a controller the list stays empty and nothing is followed.
    if (!controller_) return;
    followDownloadValues(this,
                         {&controller_->items, &controller_->loading, &controller_->batchRunning, &controller_->batchDone,
                          &controller_->batchTotal},
                         [this] { fill(); });
    fill();
}

void DownloadReciterSurahsBody::resizeEvent(QResizeEvent*) { list_->setGeometry(rect()); }

void DownloadReciterSurahsBody::fill() {
    if (!controller_) return;
    ++fills_;
    DownloadManagerAudioReciterController* c = controller_;
    const QList<DownloadListItem>& rows = c->items.peek();
    QList<DownloadListEntry> entries;
    // With no rows the list shows one entry, placeholders while loading and the empty line
    // otherwise, and returns before the bar, so a bar never stands above nothing.
    if (rows.isEmpty()) {
        entries << (c->loading.peek() ? downloadSkeletonEntry() : downloadEmptyEntry(QStringLiteral("لا توجد سور")));
        list_->setEntries(entries);
        return;
    }
    const int pending = c->pendingSurahCount();
    // The last surah may stop being pending while the batch still runs; the bar then stays, busy,
    // until batchRunning turns false.
    if (c->batchRunning.peek() || pending > 0) {
        const QString phrase = surahCountLabelAr(pending);
        QPointer<DownloadManagerAudioReciterController> owner(c);
        DownloadAllBarSpec spec;
        spec.title = QStringLiteral("تنزيل كل السور");
        spec.subtitle = phrase;
        spec.confirmText = QStringLiteral("سيبدأ تنزيل ") + phrase + QStringLiteral(" بصوت ") + c->reciter.name +
                           QStringLiteral(" للاستماع دون اتصال. التلاوات كبيرة الحجم — يُفضّل استخدام شبكة Wi-Fi. "
                                          "تُنزَّل السور واحدة تلو الأخرى، ويمكنك إلغاء أي سورة على حدة.");
        // The confirmation may be answered after the controller is gone, so it is held weakly
        // here.
        spec.onConfirm = [owner] {
            if (!owner) return;
            platform::detach(owner->downloadAllSurahs());
        };
        spec.busy = c->batchRunning.peek();
        spec.busyText = downloadBatchBusyText(c->batchDone.peek(), c->batchTotal.peek());
        entries << downloadAllBarEntry(spec, 0);
    }
    QPointer<DownloadManagerAudioReciterController> owner(c);
    // The last argument depends on what is already in the list: 0 when the rows come first,
    // kDownloadRowGap when the bar is above them.
    appendDownloadRows(
        entries, rows,
        [owner](const DownloadListItem& row) {
            if (!owner) return;
            platform::detach(owner->onSurahTap(row));
        },
        [owner](const DownloadListItem& row) {
            if (!owner) return;
            platform::detach(owner->removeSurah(row));
        },
        entries.isEmpty() ? 0 : kDownloadRowGap);
    // Up to 114 rows: made as the list scrolls towards them.
    list_->setEntries(entries, /*lazy=*/true);
}

}  // namespace app
