#pragma once
// The actions a root offers in its fan, in order, with their looks and what each does: add to a
// group, share, export, note, relation maps and a report mail to the maker. Also the verse a
// root's share card carries.

#include "app/data/models/offline/root_search_result.model.h"
#include "app/data/models/quran/quran_ayah.model.h"
#include "app/presentation/roots/widgets/root_actions_fan.widget.h"
#include "app/presentation/shared/roots/root_actions_ports.h"

#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QWidget;

namespace app {

QList<RootFanAction> rootFanActions(const QWidget* context, const RootSearchResult& result,
                                    std::function<QString()> sourceTitle, std::function<void()> onExtract = {},
                                    bool review = false);

// The first verse in mushaf order of the verses the root page has loaded, when the page shows
// this very entry; none otherwise.
std::optional<QuranAyah> rootPageWitness(const RootSearchResult& result);

// The report link: "mailto:" + address + "?subject=" + subject + "&body=" + body, both encoded
// as one URI component each.
QString rootReportMailSubject();
QString rootReportMailBody(const QString& sourceTitle, const std::optional<QString>& root);
QUrl rootReportMailLink(const QString& address, const QString& sourceTitle, const std::optional<QString>& root);
QString rootReportContactAddress();

// How the report opens its link (true when a mail application took it); replaceable in tests.
using RootReportMailLauncher = std::function<QCoro::Task<bool>(QUrl)>;
RootReportMailLauncher& launchRootReportMail();
// Builds and opens the report; without a mail application the address goes to the clipboard.
QCoro::Task<> sendRootReport(QString sourceTitle, std::optional<QString> root);

}  // namespace app
