/*
 * Makes the entries that the section bodies put in their lists, and the helper that tells a body
 * when to rebuild them. An entry carries a key, a function that builds its widget, an optional
 * function that updates a widget already built, and the gap before it. Where there is an updater,
 * the key names the place or the item and the content may change under it; where there is none,
 * the content is fixed or is part of the key. The functions run later than the call that made the
 * entry, so they capture copies, and hold the controller through a QPointer.
 */
#include "app/presentation/download_manager/widgets/download_section_entries.h"

#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/load_error_state.widget.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/download_manager/controllers/download_manager_section.controller.h"
#include "app/presentation/download_manager/widgets/download_rows.widget.h"
#include "platform/async/detach.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

// Does not call fn at the start, only after a change. The flag is shared because the lambda is
// copied into each connection: if three values change in one turn, the first queues the timer and
// the other two find the flag set, so fn runs once.
void followDownloadValues(QObject* context, const QList<const platform::RxBase*>& values, std::function<void()> fn) {
    auto scheduled = std::make_shared<bool>(false);
    const auto schedule = [context, scheduled, fn] {
        if (*scheduled) return;
        *scheduled = true;
        // The flag is cleared before fn runs, so a change made by fn itself queues another pass
        // instead of being lost. With context as the receiver, a queued call is dropped when
        // context is destroyed.
        QTimer::singleShot(0, context, [scheduled, fn] {
            *scheduled = false;
            fn();
        });
    };
    for (const platform::RxBase* rx : values) QObject::connect(rx, &platform::RxBase::changed, context, schedule);
}

// Painted: the style sheet's dividers are horizontal lines of one pixel's height.
QWidget* downloadVerticalDivider() {
    auto* line = new Hairline(Qt::Vertical, Hairline::outlineVariant);
    line->setObjectName(QStringLiteral("downloadVerticalDivider"));
    // Keeps its own width and stretches to the full height of the row.
    line->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    return line;
}

QWidget* downloadEmptyLine(const QString& text) {
    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("downloadEmptyLine"));
    auto* col = new QVBoxLayout(area);
    col->setContentsMargins(0, kDownloadEmptyTop, 0, 0);
    QLabel* label = textLabel(text, appTextTheme().bodyMedium, TextTone::onSurfaceVariant, Qt::AlignHCenter);
    label->setObjectName(QStringLiteral("downloadEmptyLine.text"));
    col->addWidget(label);
    // Takes up the spare height, so the text stays at the top instead of drifting to the middle.
    col->addStretch(1);
    return area;
}

// The key and content are constant, so repeated fills during loading yield the same entry and need
// no updater.
DownloadListEntry downloadSkeletonEntry() {
    return {QStringLiteral("skeleton"), [] { return new DownloadListSkeleton(6); }, {}, 0};
}

DownloadListEntry downloadNoticeEntry(const QString& notice) {
    // The box cannot change its text, so a new notice is a new entry.
    return {QStringLiteral("notice:") + notice, [notice] {
                auto* box = new WipBadgeWidget(notice);
                box->setObjectName(QStringLiteral("downloadNotice"));
                return static_cast<QWidget*>(box);
            },
            {}, 0};
}

// As with a notice, the text is part of the key: switching the filter changes the wording and so
// makes a new entry.
DownloadListEntry downloadEmptyEntry(const QString& text) {
    return {QStringLiteral("empty:") + text, [text] { return downloadEmptyLine(text); }, {}, 0, true};
}

// A failure takes precedence over the notice, which is then not shown at all.
std::optional<DownloadListEntry> downloadCatalogueHead(DownloadManagerSectionController* controller, const QString& notice) {
    const std::optional<Failure>& failure = controller->catalogueFailure.peek();
    if (!failure) {
        if (notice.isEmpty()) return std::nullopt;
        return downloadNoticeEntry(notice);
    }
    QPointer<DownloadManagerSectionController> owner(controller);
    // Copied, because the builder runs later, when the controller's value may have changed or been
    // cleared. The key holds the failure's text, so a different failure gets its own entry.
    const Failure shown = *failure;
    return DownloadListEntry{QStringLiteral("error:") + shown.toString(), [owner, shown] {
                                 LoadErrorState::Options o;
                                 o.retry = [owner] {
                                     if (owner) owner->refreshList();
                                 };
                                 o.offline = QStringLiteral("ما نزّلته على هذا الجهاز يبقى متاحًا دون اتصال");
                                 o.compact = true;
                                 return static_cast<QWidget*>(new LoadErrorState(shown, std::move(o)));
                             },
                             {}, 0};
}

// The key is the same for every spec, so progress during a batch reaches the existing bar through
// setSpec(). A list can therefore hold only one such bar.
DownloadListEntry downloadAllBarEntry(const DownloadAllBarSpec& spec, int gapBefore) {
    return {QStringLiteral("bar"), [spec] { return new DownloadAllBar(spec); },
            [spec](QWidget* w) { static_cast<DownloadAllBar*>(w)->setSpec(spec); }, gapBefore};
}

// The caller chooses the key, which lets a heading change its title in place: the recitations pass
// "group:0", "group:1" and so on by position.
DownloadListEntry downloadHeaderEntry(const QString& title, bool first, const QString& key) {
    return {key, [title, first] { return new DownloadCategoryHeader(title, first); },
            [title, first](QWidget* w) { static_cast<DownloadCategoryHeader*>(w)->setHeading(title, first); }, 0};
}

// An update passes on only the item; a kept row goes on using the tap and remove it was built
// with. Both must therefore stay valid across rebuilds and take what they need from the row they
// are given. With firstGap 12, three rows get gaps of 12, 8 and 8.
void appendDownloadRows(QList<DownloadListEntry>& entries, const QList<DownloadListItem>& rows, DownloadRowAction tap,
                        DownloadRowAction remove, int firstGap) {
    bool first = true;
    for (const DownloadListItem& row : rows) {
        entries << DownloadListEntry{QStringLiteral("row:") + row.assetKey,
                                     [row, tap, remove] { return new DownloadListRow(row, tap, remove); },
                                     [row](QWidget* w) { static_cast<DownloadListRow*>(w)->setItem(row); },
                                     first ? firstGap : kDownloadRowGap};
        first = false;
    }
}

void appendSectionRows(QList<DownloadListEntry>& entries, const QList<DownloadListItem>& rows,
                       DownloadManagerSectionController* controller, int firstGap) {
    // Rows may outlive the controller, so both actions check this pointer and do nothing once it
    // is null.
    QPointer<DownloadManagerSectionController> owner(controller);
    appendDownloadRows(
        entries, rows,
        [owner](const DownloadListItem& row) {
            if (owner) owner->onRowTap(row);
        },
        [owner](const DownloadListItem& row) {
            if (!owner) return;
            platform::detach(owner->removeItem(row));
        },
        firstGap);
}

}  // namespace app
