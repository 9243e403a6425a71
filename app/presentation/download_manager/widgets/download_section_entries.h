#pragma once
// The entries the download lists are made of (rows, headings, bars, notices, placeholders and
// empty lines), each keyed so that a rebuild keeps what stays and updates it in place.

#include "app/presentation/download_manager/models/download_list.model.h"
#include "app/presentation/download_manager/widgets/download_all_bar.widget.h"
#include "app/presentation/download_manager/widgets/download_scroll_list.widget.h"
#include "platform/registry/rx.h"

#include <functional>
#include <optional>

class QLabel;

namespace app {

class DownloadManagerSectionController;

inline constexpr int kDownloadRowGap = 8;
inline constexpr int kDownloadBarGap = 12;
inline constexpr int kDownloadNoticeGap = 12;
inline constexpr int kDownloadEmptyTop = 24;

// Runs fn on the next turn of the event loop after any of the values changed, once for a burst of
// changes; it ends with the context.
void followDownloadValues(QObject* context, const QList<const platform::RxBase*>& values, std::function<void()> fn);

// A vertical line 1 wide in the outline colour, between a list and its detail.
QWidget* downloadVerticalDivider();

// The text centred in medium body text of the secondary colour, 24 below the top of its area.
QWidget* downloadEmptyLine(const QString& text);

DownloadListEntry downloadSkeletonEntry();
DownloadListEntry downloadNoticeEntry(const QString& notice);
DownloadListEntry downloadEmptyEntry(const QString& text);
// What heads a section's list: the error state with a retry when its catalogue failed (what the
// device holds stays listed below it), else the section's notice; none without either.
std::optional<DownloadListEntry> downloadCatalogueHead(DownloadManagerSectionController* controller, const QString& notice);
DownloadListEntry downloadAllBarEntry(const DownloadAllBarSpec& spec, int gapBefore);
DownloadListEntry downloadHeaderEntry(const QString& title, bool first, const QString& key);

using DownloadRowAction = std::function<void(const DownloadListItem&)>;
// One row per item, 8 apart, the first after firstGap.
void appendDownloadRows(QList<DownloadListEntry>& entries, const QList<DownloadListItem>& rows, DownloadRowAction tap,
                        DownloadRowAction remove, int firstGap);
// Rows wired to a section controller's tap and removal.
void appendSectionRows(QList<DownloadListEntry>& entries, const QList<DownloadListItem>& rows,
                       DownloadManagerSectionController* controller, int firstGap);

}  // namespace app
