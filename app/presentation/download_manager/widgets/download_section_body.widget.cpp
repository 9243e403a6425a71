/*
 * Lays out the body of one download section and redraws it from the controller's current values.
 * Nothing is built until the first resizeEvent, which picks one or two panes and calls arrange();
 * that replaces the whole widget tree under frame_ and ends with fill(). From then on a change in
 * a followed value runs fill() again, which turns the values into keyed entries and hands them to
 * the list. The widget pointers are renewed with each arrangement, while selected_ outlives them,
 * so a chosen reciter comes back when the width returns to two panes.
 */
#include "app/presentation/download_manager/widgets/download_section_body.widget.h"

#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/pull_to_refresh.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/download_manager/controllers/download_manager_section.controller.h"
#include "app/presentation/download_manager/download_manager_panes.h"
#include "app/presentation/download_manager/widgets/download_all_bar.widget.h"
#include "app/presentation/download_manager/widgets/download_book_tabs.widget.h"
#include "app/presentation/download_manager/widgets/download_rows.widget.h"
#include "app/presentation/download_manager/widgets/download_scroll_list.widget.h"
#include "app/presentation/download_manager/widgets/download_section_entries.h"
#include "platform/async/detach.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

namespace {
// The two-pane recitations
constexpr const char* kPickReciter = "اختر قارئًا لعرض سوره";
// The single column
constexpr double kColumnMaxWidth = 600;
constexpr int kColumnSide = 16;
constexpr int kDownloadSectionBodyHeaderGap = 8;
constexpr int kDownloadSectionBodyListTop = 8;

}  // namespace

// Creates no widgets, only subscriptions. A change that arrives before the first resize is
// harmless, because fill() returns while list_ is null and arrange() calls fill() itself.
DownloadSectionBody::DownloadSectionBody(DownloadManagerSectionController* controller, double topInset, QWidget* parent)
    : QWidget(parent), controller_(controller), topInset_(topInset) {
    setObjectName(QStringLiteral("downloadSectionBody"));
    if (!controller_) return;
    followDownloadValues(this,
                         {&controller_->items, &controller_->bookTabs, &controller_->reciterGroups, &controller_->booksNotice,
                          &controller_->definitionsNotice, &controller_->indexesNotice, &controller_->recitersNotice,
                          &controller_->catalogueFailure,
                          &controller_->loading, &controller_->showOnlyDownloaded, &controller_->batchRunning,
                          &controller_->batchDone, &controller_->batchTotal},
                         [this] { fill(); });
}

DownloadSectionBody::~DownloadSectionBody() = default;

DownloadReciterPane* DownloadSectionBody::reciterPane() const { return pane_; }

// isVisibleTo() asks whether the books frame is hidden relative to this body, so the answer is
// right even while the body itself is not on screen, when isVisible() would be false.
DownloadScrollList* DownloadSectionBody::list() const {
    if (tabPages_ && booksFrame_ && booksFrame_->isVisibleTo(const_cast<DownloadSectionBody*>(this)))
        return qobject_cast<DownloadScrollList*>(tabPages_->currentWidget());
    return list_;
}

void DownloadSectionBody::refresh() {
    if (DownloadScrollList* l = list()) l->pull()->refreshNow();
}

void DownloadSectionBody::resizeEvent(QResizeEvent*) {
    // Measured on this widget's own width, not the window's. Recitations at 720 get two panes and
    // at 719 one column; every other section stays in one column at any width.
    const bool two = controller_ && controller_->section == DownloadSection::quranAudio && width() >= kTwoPaneFrom;
    // twoPane_ starts false, so a narrow first resize would look like no change; arranged_ forces
    // that first build. Later resizes within the same mode only move the frame, which keeps the
    // scroll position and the open pane.
    if (!arranged_ || two != twoPane_) {
        twoPane_ = two;
        arrange();
    }
    if (frame_) frame_->setGeometry(rect());
}

void DownloadSectionBody::arrange() {
    arranged_ = true;
    // Deletion waits for the event loop, so the QPointers to the old widgets would not turn null
    // by themselves yet. They are cleared by hand below to keep list(), showDetail() and the fills
    // off the outgoing tree.
    if (frame_) frame_->deleteLater();
    // The pane goes with the old arrangement: its controller closes with it.
    pane_ = nullptr;
    tabPages_ = nullptr;
    booksFrame_ = nullptr;
    tabBar_ = nullptr;
    tabIdentity_.clear();
    auto* frame = new QWidget(this);
    frame_ = frame;
    // A lambda coroutine's captures live in the closure, not in the coroutine frame. c is
    // therefore read only before the first suspension, and the task is held in a local, which does
    // live in the frame.
    auto refresh = [c = controller_]() -> QCoro::Task<> {
        if (!c) co_return;
        QCoro::Task<> refreshing = c->refreshList();
        co_await std::move(refreshing);
    };
    header_ = new DownloadInstalledHeader(controller_);
    if (twoPane_) {
        auto* row = cardRow(frame, {0, int(topInset_), 0, 0}, 0);
        auto* column = new QWidget;
        // The list keeps 340 and the detail takes the rest through its stretch of 1: at 720 wide
        // that leaves 380, less the divider.
        column->setFixedWidth(kListColumnWidth);
        auto* col = cardColumn(column, {kColumnSide, kDownloadSectionBodyHeaderGap, kColumnSide, 0}, 0);
        col->addWidget(header_);
        list_ = new DownloadScrollList(kDownloadSectionBodyListTop, refresh);
        col->addWidget(list_, 1);
        row->addWidget(column);
        row->addWidget(downloadVerticalDivider());
        detail_ = new QWidget;
        detail_->setObjectName(QStringLiteral("downloadSectionBody.detail"));
        // The constructor installs the layout on detail_. It must exist before showDetail() runs,
        // which empties and refills it.
        new QVBoxLayout(detail_);
        detail_->layout()->setContentsMargins(0, 0, 0, 0);
        row->addWidget(detail_, 1);
        // Opens a new pane for a reciter chosen before this rearrangement, or shows the prompt
        // when there is none.
        showDetail();
    } else {
        auto* col = cardColumn(frame, {0, int(topInset_), 0, 0}, 0);
        auto* capped = new QWidget;
        auto* headerRow = new QVBoxLayout(capped);
        headerRow->setContentsMargins(kColumnSide, kDownloadSectionBodyHeaderGap, kColumnSide, 0);
        headerRow->addWidget(header_);
        // A row with stretches rather than a width limiter: the header grows and shrinks as the
        // summary comes and goes, and the row follows it.
        col->addLayout(cappedColumn(capped, int(kColumnMaxWidth)));
        list_ = new DownloadScrollList(kDownloadSectionBodyListTop, refresh);
        col->addWidget(list_, 1);
        // The tabs' frame shares the column with the plain list and starts hidden, so list()
        // answers with list_ until the frame is shown.
        if (controller_->section == DownloadSection::books) {
            auto* books = new QWidget;
            booksFrame_ = books;
            cardColumn(books, {0, 0, 0, 0}, 0);
            col->addWidget(books, 1);
            books->hide();
        }
    }
    // The frame is in no layout, so it gets its size here and in resizeEvent. A child added to a
    // parent that is already visible stays hidden until show() is called.
    frame->setGeometry(rect());
    frame->show();
    fill();
}

// Brings the detail side in line with selected_. A pane that already shows that reciter is left
// alone; otherwise the old content is dropped and either the prompt or a new pane takes its place.
void DownloadSectionBody::showDetail() {
    if (!detail_) return;
    auto* layout = detail_->layout();
    if (selected_ && pane_ && pane_->reciter().sameReciter(*selected_)) return;
    clearLayout(layout, DroppedWidgets::leftShown);
    pane_ = nullptr;
    if (!selected_) {
        auto* empty = downloadEmptyLine(QString::fromUtf8(kPickReciter));
        empty->setObjectName(QStringLiteral("downloadSectionBody.pickReciter"));
        layout->addWidget(empty);
        return;
    }
    pane_ = new DownloadReciterPane(*selected_);
    layout->addWidget(pane_);
}

// In one column a tap hands over to the controller and leaves selected_ untouched; in two panes it
// changes the selection here.
void DownloadSectionBody::onReciterTap(const DownloadAudioReciter& reciter) {
    if (!controller_) return;
    if (!twoPane_) {
        controller_->openReciterSurahs(reciter);
        return;
    }
    if (selected_ && selected_->sameReciter(reciter)) return;
    // Set before both calls: showDetail() reads it to open the pane, and fill() reads it to move
    // the highlight from the old row to the new one.
    selected_ = reciter;
    showDetail();
    fill();
}

void DownloadSectionBody::fill() {
    if (!controller_ || !list_) return;
    switch (controller_->section) {
    case DownloadSection::definitions:
    case DownloadSection::indexes: fillFlat(); break;
    case DownloadSection::books: fillBooks(); break;
    case DownloadSection::quranAudio: fillRecitations(); break;
    }
}

// Definitions and indexes share this path and differ only in notice, wording and the download
// operation. The order is head, bar, rows, and each return on the way must still call setEntries,
// or the list would keep its former content.
void DownloadSectionBody::fillFlat() {
    DownloadManagerSectionController* c = controller_;
    const bool definitions = c->section == DownloadSection::definitions;
    const QString notice = definitions ? c->definitionsNotice.peek() : c->indexesNotice.peek();
    const QList<DownloadListItem>& rows = c->items.peek();
    QList<DownloadListEntry> entries;
    // Placeholders appear only when there is nothing to show. A reload with rows present leaves
    // them on screen.
    if (rows.isEmpty() && c->loading.peek()) {
        entries << downloadSkeletonEntry();
        list_->setEntries(entries);
        return;
    }
    if (auto head = downloadCatalogueHead(c, notice)) entries << *head;
    if (rows.isEmpty()) {
        // A failed catalogue is not "none": the error state above says so.
        if (c->catalogueFailure.peek() && !c->showOnlyDownloaded.peek()) {
            list_->setEntries(entries);
            return;
        }
        // Reached without a failure, or with the filter on. After a failure with the filter on,
        // the error state and the "nothing downloaded" line appear together, since the line then
        // speaks of the device and not of the catalogue.
        const QString empty = c->showOnlyDownloaded.peek()
                                  ? (definitions ? QStringLiteral("لا توجد معاجم محمّلة على هذا الجهاز بعد.")
                                                 : QStringLiteral("لا توجد فهارس محمّلة على هذا الجهاز بعد."))
                                  : (definitions ? QStringLiteral("لا توجد مصادر") : QStringLiteral("لا توجد فهارس"));
        entries << downloadEmptyEntry(empty);
        list_->setEntries(entries);
        return;
    }
    // The entry keeps the callback, which may be called after the controller has gone, so it holds
    // a guarded pointer and checks it.
    QPointer<DownloadManagerSectionController> owner(c);
    const auto bar = sectionDownloadAllBar(
        c->pendingDefinitions(), definitions ? &DownloadManagerSectionController::definitionCountLabelAr : &DownloadManagerSectionController::indexCountLabelAr,
        definitions ? QStringLiteral("تنزيل كل المصادر") : QStringLiteral("تنزيل كل الفهارس"),
        [owner, definitions] {
            if (!owner) return;
            platform::detach(definitions ? owner->downloadAllDefinitions() : owner->downloadAllIndexes());
        },
        c->batchRunning.peek(), c->batchDone.peek(), c->batchTotal.peek());
    // The gap counts only when something stands above: a bar after a notice gets 12, a bar at the
    // top gets 0. The rows below follow the same rule, whether a bar or just the head precedes
    // them.
    if (bar) entries << downloadAllBarEntry(*bar, entries.isEmpty() ? 0 : kDownloadNoticeGap);
    appendSectionRows(entries, rows, c, entries.isEmpty() ? 0 : kDownloadBarGap);
    list_->setEntries(entries);
}

void DownloadSectionBody::fillRecitations() {
    DownloadManagerSectionController* c = controller_;
    const auto& groups = c->reciterGroups.peek();
    QList<DownloadListEntry> entries;
    if (groups.isEmpty() && c->loading.peek()) {
        entries << downloadSkeletonEntry();
        list_->setEntries(entries);
        return;
    }
    const QString notice = c->recitersNotice.peek();
    if (auto head = downloadCatalogueHead(c, notice)) entries << *head;
    const bool failed = c->catalogueFailure.peek().has_value();
    // With no groups, a failure with the filter off shows the error state alone; a failure with
    // the filter on, or no failure, adds the empty line.
    if (groups.isEmpty() && (!failed || c->showOnlyDownloaded.peek()))
        entries << downloadEmptyEntry(c->showOnlyDownloaded.peek() ? QStringLiteral("لا توجد تلاوات محمّلة على هذا الجهاز بعد.")
                                                                   : QStringLiteral("لا يوجد قراء"));
    QPointer<DownloadSectionBody> self(this);
    const auto tap = [self](const DownloadAudioReciter& r) {
        if (self) self->onReciterTap(r);
    };
    // One column marks no row, even though selected_ may still hold a choice made in two panes.
    const std::optional<DownloadAudioReciter> highlight = twoPane_ ? selected_ : std::nullopt;
    for (int g = 0; g < groups.size(); ++g) {
        // True only for a heading at the very top of the list. With a notice or an error state
        // above it, even group 0 is not first.
        const bool first = g == 0 && notice.isEmpty() && !failed;
        entries << downloadHeaderEntry(groups[g].title, first, QStringLiteral("group:%1").arg(g));
        bool firstRow = true;
        for (const DownloadAudioReciter& r : groups[g].items) {
            const bool on = highlight && highlight->sameReciter(r);
            // The key leaves out the highlight, so a new selection updates both rows through
            // setReciter() instead of rebuilding them. The cast relies on entries with this prefix
            // being built as DownloadReciterRow.
            entries << DownloadListEntry{QStringLiteral("reciter:") + r.ref.encode(),
                                         [r, tap, on] { return new DownloadReciterRow(r, tap, on); },
                                         [r, on](QWidget* w) { static_cast<DownloadReciterRow*>(w)->setReciter(r, on); },
                                         firstRow ? 0 : kDownloadRowGap};
            firstRow = false;
        }
    }
    list_->setEntries(entries);
}

}  // namespace app
