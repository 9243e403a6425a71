/*
 * Hosts the roots tab: a stack of index, home and root page under a floating bar, with a drawer
 * around them. The controller's values are the single source of what is shown. Changes to them are
 * gathered into one refresh(), which picks the pane and calls rebuildBar() to make a new bar for
 * that state; scrolling and theme changes just retouch the existing bar through applyHomeLook().
 * RootsShellTab is the shell's way in and forwards its calls to the same controller, so the screen
 * follows through the signals.
 */
#include "app/presentation/roots/screens/roots.screen.h"

#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/services/app_review_prompt.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/asset_path.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/floating_app_bar.widget.h"
#include "app/infrastructure/widgets/fluid_drawer_host.widget.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/shared/coaching/coach_keys.h"
#include "app/presentation/shared/coaching/coach_targets.h"
#include "app/presentation/main/shell.open.h"
#include "app/presentation/roots/controllers/roots.controller.h"
#include "app/presentation/roots/screens/empty_search.screen.h"
#include "app/presentation/roots/screens/search_details.screen.h"
#include "app/presentation/roots/widgets/home/daily_harvest.sheet.h"
#include "app/presentation/roots/widgets/home/roots_home_logic.h"
#include "app/presentation/roots/widgets/roots_drawer.widget.h"
#include "app/presentation/roots/widgets/roots.tour.h"
#include "app/presentation/shared/search/search_field.widget.h"
#include "app/presentation/roots/roots.open.h"
#include "app/presentation/roots/roots.tab.h"
#include "platform/async/detach.h"
#include "platform/async/frame.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QSvgRenderer>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

namespace {

// The back control.
constexpr int kBackMin = 40, kBackPadStart = 8, kBackPadEnd = 14, kBackIcon = 20;
constexpr double kBackText = 14;
// The logo.
constexpr int kLogoHeight = 44;
// The home look of the bar.
constexpr QRgb kHomeFadeLight = 0xFFEAF3FF, kHomeFadeDark = 0xFF1B2430;
// The search pill's opacity goes from the top value to the rest value over the first 100 pixels of
// scrolling, with a separate pair for the dark theme.
constexpr double kPillTop = 0.85, kPillTopDark = 0.14, kPillRest = 0.4, kPillRestDark = 0.06, kPillRange = 100;
constexpr double kHomeFadeExtra = 40, kRootFadeExtra = 80;
constexpr double kRowLimitRoot = 1280, kRowLimit = 712;

// The roots controller, or none where it is not registered or its services are missing (a
// shell started without the dictionary's services).
std::shared_ptr<RootsController> controller() {
    auto& r = platform::Registry::instance();
    if (!r.isRegistered<RootsController>()) return nullptr;
    try {
        // The lookup may have to make the controller and can throw; callers then get null, the
        // same as when it is not registered.
        return r.findShared<RootsController>();
    } catch (const std::exception&) {
        return nullptr;
    }
}

QColor secondaryInk(const ThemeData& t) {
    // A theme without a valid secondary colour falls back to the main text colour.
    return t.colorScheme.onSurfaceVariant.isValid() ? t.colorScheme.onSurfaceVariant : t.colorScheme.onSurface;
}

class Logo : public QWidget {
public:
    explicit Logo(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("roots.logo"));
        // A fixed policy makes layouts hold to sizeHint(), which is worked out from the asset.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        onThemeChanged(this);
    }
    // The bar lays its title out by its hint, which a fixed size alone leaves invalid. The width is
    // the asset's own at the logo's height: a narrower box cut the mark at its end off.
    QSize sizeHint() const override {
        const QSize s = QSvgRenderer(assetPath(QStringLiteral("assets/images/tavrel_logo.svg"))).defaultSize();
        // An asset of 120 by 60 gives 120 * 44 / 60 = 88 by 44. Rounding up keeps a fraction of a
        // pixel from being cut. An asset that reports no height gives a 44 by 44 square, which
        // also avoids dividing by zero.
        return {s.height() > 0 ? int(std::ceil(double(s.width()) * kLogoHeight / s.height())) : kLogoHeight, kLogoHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        // The theme's suffix picks the file here, while sizeHint() measures the one without a
        // suffix.
        QSvgRenderer svg(assetPath(QStringLiteral("assets/images/tavrel_logo") + t.darkExt() + ".svg"));
        if (!svg.isValid()) return;
        QPainter p(this);
        // Whole inside the box, whatever room the bar leaves it.
        const QSizeF s = svg.defaultSize().scaled(size(), Qt::KeepAspectRatio);
        svg.render(&p, QRectF((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height()));
    }
};

}  // namespace

RootsBackControl::RootsBackControl(std::optional<QString> label, QWidget* parent) : QWidget(parent), label_(std::move(label)) {
    setCursor(Qt::PointingHandCursor);
    if (label_) setToolTip(QStringLiteral("الرجوع إلى ") + *label_);
    setAccessibleName(label_ ? QStringLiteral("الرجوع إلى ") + *label_ : QStringLiteral("رجوع"));
    // The size is fixed once from the label, which does not change afterwards; another destination
    // needs a new control, made by rebuildBar().
    setFixedSize(sizeHint());
    onThemeChanged(this);
}

QSize RootsBackControl::sizeHint() const {
    // Without a label the control is the icon with 8 pixels to spare, 28 by 40.
    if (!label_) return {kBackIcon + 8, kBackMin};
    QFont f = AppTheme::of(this).font();
    // Has to match the font in paintEvent(), or the text would be cut short or leave a hole.
    f.setPixelSize(int(kBackText));
    f.setWeight(QFont::Bold);
    // A label 50 pixels wide gives 8 + 20 + 6 + 50 + 14 = 98; the next line keeps the result
    // between kBackMin and kMaxWidth.
    const int w = kBackPadStart + kBackIcon + 6 + int(std::ceil(QFontMetricsF(f).horizontalAdvance(*label_))) + kBackPadEnd;
    return {std::clamp(w, kBackMin, kMaxWidth), kBackMin};
}

void RootsBackControl::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = secondaryInk(t);
    if (underMouse()) {
        QColor wash = ink;
        wash.setAlphaF(0.08f);
        p.setPen(Qt::NoPen);
        p.setBrush(wash);
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
    // The back arrow points right in a right-to-left layout.
    const int x = label_ ? width() - kBackPadStart - kBackIcon : (width() - kBackIcon) / 2;
    platform::SvgIcon::paint(p, appIconPath(QStringLiteral("arrow-right")), ink, QRectF(x, (height() - kBackIcon) / 2.0, kBackIcon, kBackIcon));
    if (!label_) return;
    QFont f = t.font();
    f.setPixelSize(int(kBackText));
    f.setWeight(QFont::Bold);
    p.setFont(f);
    p.setPen(ink);
    // The space left of the icon. In a control 98 wide the icon starts at 70, so the text gets 70
    // - 6 - 14 = 50 pixels, just what sizeHint() reserved.
    const QRectF text(kBackPadEnd, 0, x - 6 - kBackPadEnd, height());
    // Shortening matters for labels that sizeHint() capped at kMaxWidth.
    drawPageText(p, text, Qt::AlignRight | Qt::AlignVCenter, QFontMetricsF(f).elidedText(*label_, Qt::ElideRight, text.width()), layoutDirection());
}

void RootsBackControl::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint())) return;
    // The shell is asked first, and if it handled the press nothing more happens here.
    if (shellBackPress()) return;
    // With no earlier step left in the roots, going back means clearing the search.
    if (auto c = controller(); c && !c->goBackInRoots()) c->clearSearch();
}

RootsScreen::RootsScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("screen:roots"));
    setLayoutDirection(Qt::RightToLeft);
    // Made without a parent; it is handed to the drawer host further down.
    auto* content = content_ = new QWidget;
    stack_ = new QStackedWidget(content);
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(stack_);
    indexSlot_ = new QWidget(stack_);
    home_ = new EmptySearchScreen(stack_);
    // The order of adding sets the pane numbers that refresh() relies on: 0 is the index slot, 1
    // the home, and 2 the root page that ensureDetails() appends later.
    stack_->addWidget(indexSlot_);
    stack_->addWidget(home_);
    // The root page is made once the first frame is out (or when a root is shown before that):
    // the home is what a start shows, and the page is the largest part of this screen. A turn
    // after the frame, so that it runs after the other work that waits for that frame.
    platform::afterNextFrame(this, [this] { platform::endOfTurn(this, [this] { ensureDetails(); }); });

    auto* frame = new RootsDrawer([this] {
        // The drawer's frame is made before drawer_ is assigned, so the callback looks the pointer
        // up when it runs.
        if (drawer_) drawer_->close();
    });
    drawer_ = new FluidDrawerHost(frame, content, [](bool open) {
        setShellNavBarVisible(!open);
    }, this);
    drawer_->setLayoutDirection(Qt::RightToLeft);

    // Owned by the screen and not by the bar, so the typed text survives each new bar. It has to
    // exist before the first refresh(), which passes it to the search field.
    search_ = new SearchTextController(this);
    if (auto c = controller()) {
        // Opening a root can change several of these values in one go. The flag turns them into
        // one refresh on the next turn of the event loop.
        auto later = [this] {
            if (pending_) return;
            pending_ = true;
            QTimer::singleShot(0, this, [this] {
                // Reset first, so a change made during refresh() is queued and not dropped.
                pending_ = false;
                refresh();
            });
        };
        connect(&c->isIndexOpen, &platform::RxBase::changed, this, later);
        connect(&c->root, &platform::RxBase::changed, this, later);
        connect(&c->backHandler, &platform::RxBase::changed, this, later);
        // A scroll step changes one opacity of the bar, never the bar.
        connect(&c->homeScrollOffset, &platform::RxBase::changed, this, [this] { applyHomeLook(); });
        // Copies the controller's text into the field; the captured pointer keeps the controller
        // alive with this connection.
        connect(&c->searchText, &platform::RxBase::changed, this, [this, c] { search_->setText(c->searchText.peek()); });
    }
    // Called directly, so that pane and bar exist before the first show. It works without a
    // controller too and then shows the home.
    refresh();
    onThemeChanged(this, [this] { applyHomeLook(); });
}

RootsScreen::~RootsScreen() = default;

FloatingAppBar* RootsScreen::bar() const { return bar_.data(); }

int RootsScreen::currentPane() const { return stack_->currentIndex(); }

bool RootsScreen::hasRail() const { return WindowClasses::isWide(WindowClasses::ofWindow(this)); }

// Works out the name of the place the back control leads to, from the history and the steps that
// would stay on the current page. Without a controller there is none.
std::optional<QString> RootsScreen::backLabel() {
    auto c = controller();
    if (!c) return std::nullopt;
    const bool indexSteps = c->indexBackStep.peek() != nullptr;
    const std::optional<QString> stays = rootsBackStaysOn(c->isIndexOpen.peek(), c->root.peek(), bool(c->backHandler.peek()), indexSteps);
    return rootsBackDestination(c->viewHistory(), stays);
}

void RootsScreen::ensureDetails() {
    // Both the delayed start and refresh() call this, in either order, so the second call has to
    // do nothing. A second page would be appended at index 3 and stay unseen.
    if (details_) return;
    details_ = new SearchDetailsScreen(true, false, stack_);
    stack_->addWidget(details_);
}

void RootsScreen::refresh() {
    auto c = controller();
    const bool indexOpen = c && c->isIndexOpen.peek();
    const bool rootShown = c && c->root.peek().has_value();
    // The index page comes from a host function that may not be set; the slot then stays as it is.
    if (indexOpen && rootsTabIndexHost()) rootsTabIndexHost()(indexSlot_);
    // Has to come before the switch below, because a stacked widget has no pane 2 until the page
    // is added.
    if (rootShown) ensureDetails();
    // An open index wins over a root, so a root can stay set behind it.
    stack_->setCurrentIndex(indexOpen ? 0 : rootShown ? 2 : 1);
    rebuildBar();
    // A root page just shown may owe the review prompt; it is asked after that frame.
    const QString shown = rootShown ? c->root.peek()->root.value_or(QString()) : QString();
    // True when a root page appears that was not the one last recorded. Refreshing root A again,
    // say after a new back handler, does not count, but going home and back to A does, because the
    // next line clears the record in between.
    const bool rootPageChanged = !indexOpen && rootShown && (!promptedRoot_ || *promptedRoot_ != shown);
    promptedRoot_ = !indexOpen && rootShown ? std::optional<QString>(shown) : std::nullopt;
    if (rootPageChanged)
        QTimer::singleShot(0, this, [] {
            platform::detach(AppReviewPromptService::instance().maybePromptIfPendingRootView());
        });
}

void RootsScreen::rebuildBar() {
    auto c = controller();
    const bool indexOpen = c && c->isIndexOpen.peek();
    const bool rootShown = c && c->root.peek().has_value();
    const bool onHome = !indexOpen && !rootShown;
    const bool rail = hasRail();
    // The rebuild may be running because of something inside the old bar, so the bar is deleted
    // once control is back in the event loop.
    if (bar_) bar_->deleteLater();
    FloatingAppBarOptions o;
    o.hasRail = rail;
    if (!onHome) {
        // The label needs room, so it is worked out for layouts with a rail, and elsewhere the
        // control is a bare arrow.
        back_ = new RootsBackControl(rail ? backLabel() : std::nullopt);
        o.leading = back_;
    } else {
        // The old control goes away with the old bar, so the pointer must not outlive it.
        back_ = nullptr;
    }
    // With two or more entries in the history, going back one at a time takes several presses;
    // this button clears the search in one.
    if (c && c->viewHistory().size() >= 2) {
        auto* home = new IconButton(QStringLiteral("house"), 22, 40);
        home->setToolTip(QStringLiteral("الصفحة الرئيسية"));
        connect(home, &QAbstractButton::clicked, this, [] {
            if (auto cc = controller()) cc->clearSearch();
        });
        homeButton_ = home;
        o.secondLeading = home;
    } else {
        homeButton_ = nullptr;
    }
    o.title = new Logo(nullptr);
    // The index has no search field in the bar, which is why openSearch() finds none while it is
    // open.
    if (!indexOpen) {
        SearchField::Options so;
        so.controller = search_;
        so.isMain = true;
        so.onIndex = [] {
            if (auto* roots = platform::tryFind<RootsController>()) roots->openIndex();
        };
        so.showClear = rootShown;
        so.onSelected = [](QString text, WordCategory category) {
            if (auto cc = controller()) {
                platform::detach(cc->search(text, category));
            }
        };
        so.suggestions = [](QString text) -> QCoro::Task<QList<QuranWord>> {
            auto cc = controller();
            // The controller may be missing by the time the user types, and an empty list then
            // means no suggestions.
            if (!cc) co_return QList<QuranWord>{};
            QCoro::Task<QList<QuranWord>> asking = cc->autoComplete(text);
            // cc and text live in the coroutine's frame, so both remain valid while it is
            // suspended.
            QList<QuranWord> words = co_await std::move(asking);
            co_return words;
        };
        // Empties the text and nothing else: the root on show stays.
        so.onClear = [this] { search_->setText(QString()); };
        o.searchField = new SearchField(so);
        markCoachTarget(o.searchField, RootKeys::searchKey);
    }
    o.menuEntries = {FloatingAppBarPopupMenuButton{QStringLiteral("chat"), QStringLiteral("المحادثة"), [] {
                         if (auto* nav = platform::Nav::tryInstance()) {
                             platform::detach(nav->push(QStringLiteral("/chat")));
                         }
                     }}};
    if (!indexOpen)
        o.menuEntries.append(FloatingAppBarPopupMenuButton{QStringLiteral("circle-help"), QStringLiteral("المساعدة"), [this, rootShown] {
            // The value is captured when the bar is made. That is enough, because a change of root
            // leads to a new bar.
            if (rootShown) RootsTour::startRootPage(this);
            else RootsTour::startHome(this);
        }});
    if (onHome) {
        // The home look: an opaque fade and pills that thin out as the home scrolls.
        o.fadeColorOf = [](const ThemeData& theme) { return QColor::fromRgba(theme.isDark() ? kHomeFadeDark : kHomeFadeLight); };
        o.borderColor = QColor(Qt::white);
        if (!rail) o.extraFadeHeight = kHomeFadeExtra;
    } else if (rootShown && !rail) {
        o.extraFadeHeight = kRootFadeExtra;
    }
    // The wide limit of 1280 applies to a root page beside a rail; the other cases keep 712.
    o.rowWidthLimit = rail && rootShown ? kRowLimitRoot : kRowLimit;
    // Inside the drawer's content, so that its menu button finds the drawer.
    bar_ = new FloatingAppBar(o, content_);
    // Has to be set before applyHomeLook(), which chooses by it whether to tint the bar or reset
    // it.
    onHome_ = onHome;
    applyHomeLook();
    // A child added to a parent already on screen stays hidden until it is shown, and raising it
    // puts it above the stack.
    bar_->show();
    bar_->raise();
    bar_->place();
    // The drawer is switched off where the rail is there.
    drawer_->setDrawerEnabled(!rail);
}

void RootsScreen::applyHomeLook() {
    if (!bar_) return;
    if (!onHome_) {
        // Empty values drop the home's overrides, so the bar returns to its own colours.
        bar_->setFadeColor(std::nullopt);
        bar_->setSearchFillOpacity(std::nullopt);
        return;
    }
    const bool dark = AppTheme::of(this).isDark();
    auto c = controller();
    // k runs from 0 to 1 and is clamped, so scrolling beyond 100 or a negative offset goes no
    // further. At 50 it is 0.5, which gives 0.625 in the light theme and 0.10 in the dark one.
    const double k = std::clamp((c ? c->homeScrollOffset.peek() : 0) / kPillRange, 0.0, 1.0);
    bar_->setFadeColor(QColor::fromRgba(dark ? kHomeFadeDark : kHomeFadeLight));
    bar_->setSearchFillOpacity(dark ? kPillTopDark + (kPillRestDark - kPillTopDark) * k : kPillTop + (kPillRest - kPillTop) * k);
}

void RootsScreen::resizeEvent(QResizeEvent*) {
    drawer_->setGeometry(rect());
    const bool rail = hasRail();
    // The bar's label, fades and row width depend on the rail, so it is rebuilt when the rail
    // comes or goes; other resizes just place it again.
    if (int(rail) != railState_) {
        railState_ = int(rail);
        rebuildBar();
    }
    if (bar_) bar_->place();
}

void RootsScreen::openSearch() {
    auto* field = bar_ ? bar_->findChild<SearchField*>() : nullptr;
    // Does nothing without a field, as on the index, or when the suggestions are already open.
    if (field && !field->isViewOpen()) field->openView();
}

QWidget* RootsShellTab::makePage() {
    // Without a controller the tab shows the pending page, and page_ is left unset, which
    // openSearchSuggestions() allows for.
    if (!controller()) return PendingRootsTab().makePage();
    page_ = new RootsScreen;
    return page_;
}
void RootsShellTab::openSearchSuggestions() {
    if (page_) page_->openSearch();
}
bool RootsShellTab::isIndexOpen() const {
    auto c = controller();
    return c && c->isIndexOpen.peek();
}
void RootsShellTab::setIndexOpen(bool open) {
    // Writes the observed value itself; the screen's connection to it then brings the refresh.
    if (auto c = controller()) c->isIndexOpen = open;
}
bool RootsShellTab::hasRootResult() const {
    auto c = controller();
    return c && c->root.peek().has_value();
}
bool RootsShellTab::canGoBackInRoots() const {
    auto c = controller();
    return c && c->canGoBackInRoots();
}
bool RootsShellTab::goBackInRoots() {
    // False also stands for a missing controller, so a caller can treat both as no step taken.
    auto c = controller();
    return c && c->goBackInRoots();
}
void RootsShellTab::openIndex() {
    if (auto c = controller()) c->openIndex();
}
void RootsShellTab::clearSearch() {
    if (auto c = controller()) c->clearSearch();
}
QCoro::Task<> RootsShellTab::search(QString root, WordCategory category) {
    auto c = controller();
    // Without a controller the task finishes at once, with no error reported.
    if (!c) co_return;
    // The local c keeps the controller alive until the search is done, even if the registry lets
    // go of it meanwhile.
    QCoro::Task<> searching = c->search(root, category);
    co_await std::move(searching);
}
QCoro::Task<> RootsShellTab::searchRootById(qint64 rootId) {
    auto c = controller();
    if (!c) co_return;
    QCoro::Task<> searching = c->searchRootById(rootId);
    co_await std::move(searching);
}
QCoro::Task<> RootsShellTab::showDailyHarvestSheet() {
    // The app:: prefix is needed: the bare name would find this method first, and it would call
    // itself without end.
    QCoro::Task<> showing = app::showDailyHarvestSheet();
    co_await std::move(showing);
}

}  // namespace app
