/*
 * Takes a root from request to screen. An opening looks up the shared RootsController, awaits its
 * search and then hands over to pushDetails, which shows the page and returns the controller to
 * its earlier view once the page has gone. The search has to come first, because it leaves the
 * history entry that pushDetails reads as the view to return to. RootDetailsPage is given no root:
 * it reads the controller's current one, and refreshes its title when that changes or the page is
 * resized.
 */
#include "app/presentation/roots/roots.open.h"

#include "app/presentation/shared/roots/root_page_port.h"

#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/roots/controllers/roots.controller.h"
#include "app/presentation/roots/screens/search_details.screen.h"
#include "platform/registry/registry.h"
#include "platform/registry/shared_lookup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace app {

namespace {
// The top bar
constexpr int kBarHeight = 56;
constexpr int kBarSideInset = 8;
constexpr int kBackIcon = 24, kBackBox = 40;

// Null when no controller is registered. The coroutines below keep the shared pointer in their
// frames, so the object stays alive while they are suspended.
std::shared_ptr<RootsController> rootsController() {
    return platform::tryFindShared<RootsController>();
}
}  // namespace

platform::Page rootDetailsPage() {
    return platform::Page{QString::fromLatin1(kRootDetailsRoute), [] { return new RootDetailsPage; }, nullptr,
                          std::nullopt};
}

// The root is taken by value so that the coroutine's frame owns the text during the search; a
// reference could dangle once the caller has returned.
QCoro::Task<> openRootDetails(QString root, WordCategory category, std::optional<RootListContext> listContext) {
    if (root.isEmpty()) co_return;
    std::shared_ptr<RootsController> controller = rootsController();
    if (!controller) co_return;
    QCoro::Task<> searching = controller->search(root, category, std::move(listContext));
    co_await std::move(searching);
    QCoro::Task<> pushing = pushDetails(controller);
    co_await std::move(pushing);
}

QCoro::Task<> openRootDetailsById(qint64 id) {
    std::shared_ptr<RootsController> controller = rootsController();
    if (!controller) co_return;
    QCoro::Task<> searching = controller->searchRootById(id);
    co_await std::move(searching);
    QCoro::Task<> pushing = pushDetails(controller);
    co_await std::move(pushing);
}

QCoro::Task<> closeAndShowRoot(QString root) {
    // The pop comes before the checks, so an empty root or an absent controller still closes the
    // page.
    if (auto* nav = platform::Nav::tryInstance()) nav->pop();
    if (root.isEmpty()) co_return;
    std::shared_ptr<RootsController> controller = rootsController();
    if (!controller) co_return;
    QCoro::Task<> searching = controller->search(root, WordCategory::root);
    co_await std::move(searching);
}

RootListContext shownRootListContext() {
    std::shared_ptr<RootsController> controller = rootsController();
    return controller ? controller->listContext.peek() : NoRootList;
}

QCoro::Task<> showRootInRootsTab(QString root, WordCategory category, RootListContext list) {
    std::shared_ptr<RootsController> controller = rootsController();
    if (!controller) co_return;
    QCoro::Task<> searching = controller->search(root, category, std::move(list), true);
    co_await std::move(searching);
}

void setRootsIndexBackStep(std::function<bool()> step) {
    if (auto* controller = platform::tryFind<RootsController>()) controller->indexBackStep = std::move(step);
}

void registerRootsPorts() {
    // An opener already in place is kept, so a second call changes nothing. Roots opened through
    // it carry no list context.
    if (!rootPageOpener())
        rootPageOpener() = [](QString root, WordCategory category) { return openRootDetails(std::move(root), category); };
}

// Callers assign through the returned reference. Test it before calling, since invoking an empty
// std::function throws.
std::function<void(QWidget* slot)>& rootsTabIndexHost() {
    static std::function<void(QWidget*)> host;
    return host;
}

QCoro::Task<> pushDetails(std::shared_ptr<RootsController> controller) {
    if (!controller) co_return;
    auto* nav = platform::Nav::tryInstance();
    if (!nav) co_return;
    // Both openings stored the view they left as the history's last entry.
    const RootsViewSnapshotPtr before = controller->viewHistory().isEmpty() ? nullptr : controller->viewHistory().last();
    // A page already on top shows the new root itself; this call then restores nothing.
    if (nav->current().name == QLatin1String(kRootDetailsRoute)) co_return;
    QCoro::Task<QVariant> pushed = nav->push(QString::fromLatin1(kRootDetailsRoute));
    co_await std::move(pushed);
    // The page may have been open for long and the controller closed meanwhile; the shared pointer
    // keeps the object, not its open state.
    if (controller->isClosed()) co_return;
    // If the history ended in A, B before the push, B is the target, whatever was searched on the
    // page. With an empty history, or when returnToView reports false, the controller goes back
    // one step instead.
    if (!before || !controller->returnToView(before)) controller->goBackInRoots();
}

// ---------------------------------------------------------------------------------------------

RootDetailsPage::RootDetailsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("screen:/root-details"));
    setLayoutDirection(Qt::RightToLeft);
    auto* column = cardColumn(this, {0, 0, 0, 0}, 0);

    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("rootDetails.bar"));
    bar->setFixedHeight(kBarHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(kBarSideInset, 0, kBarSideInset, 0);
    // The arrow points to the start side, which is the right in this layout.
    auto* back = new IconButton(QStringLiteral("arrow-right"), kBackIcon, kBackBox);
    back->setObjectName(QStringLiteral("rootDetails.back"));
    back->setToolTip(QString::fromUtf8("رجوع"));
    connect(back, &QAbstractButton::clicked, this, [] {
        // A back step: an open study surface closes first.
        if (auto* nav = platform::Nav::tryInstance()) nav->maybePop();
    });
    row->addWidget(back);
    title_ = textLabel(QString(), AppTheme::of(this).textTheme.titleLarge, TextTone::onSurface, Qt::AlignCenter, false);
    title_->setObjectName(QStringLiteral("rootDetails.title"));
    row->addWidget(title_, 1);
    // A blank as wide as the back button balances it, so the centred title is not pushed to one
    // side.
    row->addSpacing(kBackBox);
    column->addWidget(bar);
    column->addWidget(new SearchDetailsScreen(/*inShell=*/false, /*standalone=*/true), 1);

    // Only a controller registered by now is watched; one that comes later reaches the title
    // through a resize alone.
    if (std::shared_ptr<RootsController> c = rootsController()) platform::ever(c->root, this, [this] { refreshTitle(); });
    // Covers the root that was found before the page was pushed.
    refreshTitle();
}

QString RootDetailsPage::title() const { return title_->text(); }

void RootDetailsPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // A new width can move the window into or out of the wide class, which decides whether the
    // title shows.
    refreshTitle();
}

void RootDetailsPage::refreshTitle() {
    // Starts empty and is set on each run, so a narrow window, an absent root or a blank name
    // clears the earlier title.
    QString text;
    // The window's class, not the local width: a narrow pane never shows the title.
    if (WindowClasses::isWide(WindowClasses::ofWindow(this))) {
        if (std::shared_ptr<RootsController> c = rootsController(); c && c->root.peek()) {
            const RootSearchResult& r = *c->root.peek();
            const QString name = r.root.value_or(QString()).trimmed();
            // Only a root has its letters split; a word of another category is shown joined.
            if (!name.isEmpty())
                text = r.category == WordCategory::root ? AppUtils::splitRootLetters(name) : name;
        }
    }
    title_->setText(text);
}

}  // namespace app
