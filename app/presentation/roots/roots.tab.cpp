#include "app/presentation/roots/roots.tab.h"

#include "app/presentation/roots/controllers/roots.controller.h"
#include "app/presentation/roots/roots.open.h"
#include "app/presentation/shared/search/search_field.widget.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/async/detach.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {
// The page
constexpr int kSideInset = 24;
constexpr int kNoticeHeight = 120;  // the notice above the search line
constexpr int kSearchMaxWidth = 480;

// The main search in its main form: suggestions from the roots controller, a choice opens the
// root's page (whose search records it among the recent searches).
SearchField* rootsSearchField(QWidget* page) {
    auto* text = new SearchTextController(page);
    SearchField::Options o;
    o.controller = text;
    o.isMain = true;
    o.onIndex = [] {
        if (auto* roots = platform::tryFind<RootsController>()) roots->openIndex();
    };
    o.suggestions = [](QString query) -> QCoro::Task<QList<QuranWord>> {
        if (auto* roots = platform::tryFind<RootsController>()) {
            QCoro::Task<QList<QuranWord>> asking = roots->autoComplete(query);
            QList<QuranWord> words = co_await std::move(asking);
            co_return words;
        }
        co_return QList<QuranWord>();
    };
    o.onSelected = [text](QString root, WordCategory category) {
        text->setText(root);
        openRootDetails(std::move(root), category);
    };
    o.onClear = [text] { text->setText(QString()); };
    auto* field = new SearchField(o);
    field->setObjectName(QStringLiteral("shell.roots.search"));
    field->setMaximumWidth(kSearchMaxWidth);
    field->setMinimumWidth(kSearchMaxWidth / 2);
    QObject::connect(text, &SearchTextController::textChanged, field,
                     [field](const QString& t) { field->setShowClear(!t.isEmpty()); });
    return field;
}
}  // namespace

QWidget* PendingRootsTab::makePage() {
    // Until the roots tab is built: its notice, and the app's root search, whose choices open a
    // root's own page.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("shell.tab.roots"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(kSideInset, 0, kSideInset, 0);
    auto* notice = makeComingTabPage(QString::fromUtf8("الجذور"),
                                     QString::fromUtf8("صفحة البحث في الجذور لم تُضَف إلى التطبيق بعد، لكن صفحة الجذر جاهزة."));
    notice->setFixedHeight(kNoticeHeight);
    column->addStretch(1);
    column->addWidget(notice);
    column->addWidget(rootsSearchField(page), 0, Qt::AlignHCenter);
    auto* advanced = new QPushButton(QString::fromUtf8("البحث المتقدم"));
    advanced->setObjectName(QStringLiteral("shell.roots.advancedSearch"));
    advanced->setProperty("variant", "text");
    QObject::connect(advanced, &QPushButton::clicked, page, [] {
        if (auto* nav = platform::Nav::tryInstance()) platform::detach(nav->push(QStringLiteral("/advanced-search")));
    });
    column->addWidget(advanced, 0, Qt::AlignHCenter);
    column->addStretch(2);
    return makeShellTabScaffold(ShellTab::roots, page);
}

// A root asked of the tab opens on its own page meanwhile; the opening runs on by itself.
QCoro::Task<> PendingRootsTab::search(QString root, WordCategory category) {
    openRootDetails(std::move(root), category);
    co_return;
}
QCoro::Task<> PendingRootsTab::searchRootById(qint64 rootId) {
    openRootDetailsById(rootId);
    co_return;
}
QCoro::Task<> PendingRootsTab::showDailyHarvestSheet() { co_return; }

}  // namespace app
