#include "app/presentation/main/widgets/coming_tab.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/main/controllers/main.controller.h"
#include "app/presentation/main/widgets/shell_tab_scaffold.widget.h"
#include "app/presentation/roots/roots.open.h"
#include "app/presentation/roots/controllers/roots.controller.h"
#include "app/presentation/shared/search/search_field.widget.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"

#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {
// The page
constexpr int kGap = 8;
constexpr int kSideInset = 24;
constexpr int kNoticeHeight = 120;  // the roots tab's notice above its search line
}  // namespace

ComingTabPage::ComingTabPage(QString title, QString message, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), message_(std::move(message)) {
    setLayoutDirection(Qt::RightToLeft);
    onThemeChanged(this);
}

QWidget* makeComingTabPage(QString title, QString message, QWidget* parent) {
    return new ComingTabPage(std::move(title), std::move(message), parent);
}

void ComingTabPage::paintEvent(QPaintEvent*) {
    const ThemeData& theme = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont titleFont = theme.textTheme.titleLarge.font();
    const QFont bodyFont = theme.textTheme.bodyMedium.font();
    const QRect column = rect().adjusted(kSideInset, 0, -kSideInset, 0);
    const int titleH = QFontMetrics(titleFont).height();
    const QRect body = QFontMetrics(bodyFont).boundingRect(column, Qt::AlignHCenter | Qt::TextWordWrap, message_);
    const int top = (height() - titleH - kGap - body.height()) / 2;
    p.setFont(titleFont);
    p.setPen(theme.colorScheme.onSurface);
    p.drawText(QRect(column.left(), top, column.width(), titleH), Qt::AlignCenter, title_);
    p.setFont(bodyFont);
    p.setPen(theme.colorScheme.onSurfaceVariant);
    p.drawText(QRect(column.left(), top + titleH + kGap, column.width(), body.height()),
               Qt::AlignHCenter | Qt::TextWordWrap, message_);
}

// ---------------------------------------------------------------------------------------------

namespace {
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
    auto* notice = new ComingTabPage(QString::fromUtf8("الجذور"),
                                     QString::fromUtf8("صفحة البحث في الجذور لم تُضَف إلى التطبيق بعد، لكن صفحة الجذر جاهزة."));
    notice->setFixedHeight(kNoticeHeight);
    column->addStretch(1);
    column->addWidget(notice);
    column->addWidget(rootsSearchField(page), 0, Qt::AlignHCenter);
    auto* advanced = new QPushButton(QString::fromUtf8("البحث المتقدم"));
    advanced->setObjectName(QStringLiteral("shell.roots.advancedSearch"));
    advanced->setProperty("variant", "text");
    QObject::connect(advanced, &QPushButton::clicked, page, [] {
        if (auto* nav = platform::Nav::tryInstance()) nav->push(QStringLiteral("/advanced-search"));
    });
    column->addWidget(advanced, 0, Qt::AlignHCenter);
    column->addStretch(2);
    return new ShellTabScaffold(ShellTab::roots, page);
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

QWidget* PendingToolsTab::makePage() {
    auto* page = new ComingTabPage(QString::fromUtf8("الوسائل"),
                                   QString::fromUtf8("لوحة الوسائل والتعلّم لم تُضَف إلى التطبيق بعد."));
    page->setObjectName(QStringLiteral("shell.tab.tools"));
    return new ShellTabScaffold(ShellTab::tools, page);
}

QCoro::Task<> PendingToolsTab::refreshGroupsIfStale() { co_return; }

}  // namespace app
