/*
 * Lays a page body over the whole widget and floats an app bar above it. The body is built once
 * and told how far down its content must start, while the bar is thrown away and rebuilt whenever
 * the theme changes. The refresh key reaches the page through keyPressEvent, so the page takes the
 * focus when it is shown and nothing visible holds it.
 */
#include "app/presentation/download_manager/widgets/download_page_scaffold.widget.h"

#include "app/infrastructure/layout/physical_keys.h"
#include "app/infrastructure/layout/shell_insets.h"
#include "app/infrastructure/widgets/floating_app_bar.widget.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/pull_to_refresh.h"
#include "app/presentation/download_manager/widgets/download_scroll_list.widget.h"
#include "platform/navigation/nav.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

namespace app {

namespace {
// The back button
constexpr int kBackIcon = 22, kBackBox = 36;
}  // namespace

DownloadPageScaffold::DownloadPageScaffold(QString title, AccentOf accent, BodyBuilder body, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), accent_(std::move(accent)) {
    setObjectName(QStringLiteral("downloadPageScaffold"));
    // Set before rebuildBar, which picks the back arrow by the layout direction.
    setLayoutDirection(Qt::RightToLeft);
    setFocusPolicy(Qt::ClickFocus);
    // The inset is handed over once, as it is now; a later change of the safe area doesn't reach
    // the body from here. A builder must return a widget, since the result is used at once.
    body_ = body ? body(this, topInset()) : new QWidget(this);
    // setParent hides a widget, so the show below is needed after it.
    if (body_->parentWidget() != this) body_->setParent(this);
    body_->show();
    rebuildBar();
    // The bar's outline is a colour given at construction: it is made again when the theme settles.
    onThemeChanged(this, [this] { rebuildBar(); });
}

double DownloadPageScaffold::topInset() { return WindowInsets::viewPadding().peek().top() + kBarHeight + kBarGap; }

void DownloadPageScaffold::rebuildBar() {
    // Deleted later because a rebuild may come while an event of the old bar is still being
    // handled.
    if (bar_) bar_->deleteLater();
    auto* back = new IconButton(isRightToLeft() ? QStringLiteral("arrow-right") : QStringLiteral("arrow-left"), kBackIcon, kBackBox,
                                [](const ThemeData& t) { return t.colorScheme.onSurfaceVariant; });
    back->setObjectName(QStringLiteral("downloadPage.back"));
    back->setToolTip(QStringLiteral("رجوع"));
    back->setAccessibleName(QStringLiteral("رجوع"));
    connect(back, &QAbstractButton::clicked, this, [] {
        if (auto* nav = platform::Nav::tryInstance()) nav->maybePop();
    });
    back_ = back;
    QLabel* title = textLabel(title_, appTextTheme().titleMedium.withWeight(700), TextTone::onSurface, Qt::AlignCenter, false);
    title->setObjectName(QStringLiteral("downloadPage.title"));
    FloatingAppBarOptions o;
    o.leading = back;
    o.title = title;
    if (accent_) o.borderColor = accent_(AppTheme::of(this));
    o.moreMenu = false;
    o.showFade = true;
    o.hasRail = false;
    bar_ = new FloatingAppBar(o, this);
    bar_->show();
    bar_->raise();
}

void DownloadPageScaffold::resizeEvent(QResizeEvent*) {
    body_->setGeometry(rect());
    if (bar_) bar_->place();
}

void DownloadPageScaffold::refreshLists() {
    // The search goes through all depths, so it also finds lists on hidden tabs; those are skipped
    // and don't reload.
    for (DownloadScrollList* list : findChildren<DownloadScrollList*>())
        if (list->isVisible()) list->pull()->refreshNow();
}

void DownloadPageScaffold::keyPressEvent(QKeyEvent* e) {
    if (isRefreshKey(*e)) {
        refreshLists();
        return;
    }
    QWidget::keyPressEvent(e);
}

void DownloadPageScaffold::showEvent(QShowEvent*) {
    // Keys reach the page (F5, Tab into the lists) without a click first.
    QTimer::singleShot(0, this, [this] {
        // Looked up one turn of the event loop after the show, when a child may have taken the
        // focus. A visible holder keeps it. The timer is tied to the page and doesn't fire once
        // the page is gone.
        QWidget* focus = QApplication::focusWidget();
        if (isVisible() && (!focus || !focus->isVisible())) setFocus(Qt::OtherFocusReason);
    });
}

}  // namespace app
