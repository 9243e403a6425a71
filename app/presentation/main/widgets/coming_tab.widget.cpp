#include "app/presentation/main/widgets/coming_tab.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/main/shell.open.h"
#include "app/presentation/main/widgets/shell_tab_scaffold.widget.h"

#include <QPainter>

namespace app {

namespace {
// The page
constexpr int kGap = 8;
constexpr int kSideInset = 24;
}  // namespace

ComingTabPage::ComingTabPage(QString title, QString message, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), message_(std::move(message)) {
    setLayoutDirection(Qt::RightToLeft);
    onThemeChanged(this);
}

QWidget* makeComingTabPage(QString title, QString message, QWidget* parent) {
    // With a null parent the caller owns the page.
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
    // Measured with the same width, font and wrapping as the drawing below; if they differed, the
    // message could be cut off or sit off centre.
    const QRect body = QFontMetrics(bodyFont).boundingRect(column, Qt::AlignHCenter | Qt::TextWordWrap, message_);
    // In a page 600 high, with a title of 28 and a message of 40, the block starts at (600 - 28 -
    // 8 - 40) / 2 = 262 and the message at 298, leaving 262 below.
    const int top = (height() - titleH - kGap - body.height()) / 2;
    p.setFont(titleFont);
    p.setPen(theme.colorScheme.onSurface);
    drawPageText(p, QRect(column.left(), top, column.width(), titleH), Qt::AlignCenter, title_, layoutDirection());
    p.setFont(bodyFont);
    p.setPen(theme.colorScheme.onSurfaceVariant);
    drawPageText(p, QRect(column.left(), top + titleH + kGap, column.width(), body.height()),
                 Qt::AlignHCenter | Qt::TextWordWrap, message_, layoutDirection());
}

// ---------------------------------------------------------------------------------------------

QWidget* PendingToolsTab::makePage() {
    auto* page = new ComingTabPage(QString::fromUtf8("الوسائل"),
                                   QString::fromUtf8("لوحة الوسائل والتعلّم لم تُضَف إلى التطبيق بعد."));
    page->setObjectName(QStringLiteral("shell.tab.tools"));
    return new ShellTabScaffold(ShellTab::tools, page);
}

// The bare co_return makes this a coroutine, so callers get a real task to await that ends without
// doing anything.
QCoro::Task<> PendingToolsTab::refreshGroupsIfStale() { co_return; }

}  // namespace app
