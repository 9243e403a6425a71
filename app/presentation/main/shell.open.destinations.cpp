/*
 * Builds the entries of the shell's menus, pairing an id, an icon and a label with the action run
 * on a tap. The actions look up the navigator, the controller and the tabs when tapped, so an
 * entry can be built before any of these exists. Entries that take a close action keep their own
 * copy and run it around their work. A route or hub page that the app lacks ends in a short
 * message. The functions at the end choose a tab's colour and the asset names for a theme.
 */
#include "app/presentation/main/shell.open.h"

#include "app/infrastructure/analytics/track.h"
#include "app/infrastructure/navigation/route_names.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/presentation/groups/groups.tab.h"
#include "app/presentation/heatmap/heatmap.open.h"
#include "app/presentation/main/controllers/main.controller.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/async/detach.h"

#include <QVariantMap>

namespace app {

namespace {

const char* const kNotYet = "هذه الصفحة لم تُضَف إلى التطبيق بعد";

void run(const CloseAction& close) {
    // An empty close action is allowed, for a menu with nothing to close; calling an empty
    // std::function would throw.
    if (close) close();
}

// Shows the roots tab unless it is shown already, so a reselection logs no screen view.
void showRootsTab() {
    auto* main = platform::tryFind<MainController>();
    if (main && main->currentTab.peek() != ShellTab::roots) main->changeTab(ShellTab::roots);
}

ShellRootsTab* rootsTab() {
    // The controller's own tab comes first; a tab registered by itself serves when there is no
    // controller. With neither the result is null, so callers must check it.
    if (auto* main = platform::tryFind<MainController>()) return &main->roots();
    return platform::tryFind<ShellRootsTab>();
}

ShellToolsTab* toolsTab() {
    if (auto* main = platform::tryFind<MainController>()) return &main->tools();
    return platform::tryFind<ShellToolsTab>();
}

void sayNotYet() {
    if (auto* nav = platform::Nav::tryInstance()) nav->showSnackBar(QString::fromUtf8(kNotYet));
}

// The groups learning hub, a page of the groups feature pushed unnamed.
void openGroupsLearningHub() {
    auto* nav = platform::Nav::tryInstance();
    if (!nav) return;
    // The hub's screen is empty until something sets it. The test comes before the push so that no
    // page without a screen is opened.
    if (!rootGroupsPages().learningHub) return sayNotYet();
    platform::Page page;
    page.name = QStringLiteral("/groups-learning-hub");
    page.screen = rootGroupsPages().learningHub;
    nav->pushPage(page);
}

ShellDestination make(const char* id, const char* icon, const char* label, std::function<void()> tap,
                      const char* railLabel = nullptr) {
    // Ids and icon names are plain ASCII, but the labels are Arabic in UTF-8, which fromLatin1
    // would turn into one wrong character per byte. The nullopt fills railLabel's position so that
    // the tap lands in onTap.
    ShellDestination d{QString::fromLatin1(id), QString::fromLatin1(icon), QString::fromUtf8(label), std::nullopt,
                       std::move(tap)};
    if (railLabel) d.railLabel = QString::fromUtf8(railLabel);
    return d;
}

}  // namespace

QString ShellDestination::iconPath() const { return appIconPath(iconName); }

QPixmap ShellDestination::icon(const QColor& color, int size) const {
    return platform::SvgIcon::pixmap(iconPath(), color, QSize(size, size));
}

void pushShellRoute(const QString& name, const QVariant& argument) {
    auto* nav = platform::Nav::tryInstance();
    if (!nav) return;
    // An unknown name is answered here and never reaches push.
    if (!nav->hasRoute(name)) return sayNotYet();
    // push gives a task; detaching it lets the tap handler return without waiting for it.
    platform::detach(nav->push(name, argument));
}

QList<ShellDestination> rootsShellDestinations(CloseAction close) {
    return {
        make("roots.home", "house", "الصفحة الرئيسية",
             [close] {
                 // The tab and its content are reset first and the menu closes last. The entries
                 // that push a page do the reverse, so that the close runs before the new page is
                 // asked for.
                 showRootsTab();
                 if (auto* roots = rootsTab()) {
                     roots->setIndexOpen(false);
                     roots->clearSearch();
                 }
                 run(close);
             }),
        make("roots.advancedSearch", "text-search", "البحث المتقدم",
             [close] {
                 run(close);
                 pushShellRoute(QStringLiteral("/advanced-search"));
             }),
        make("roots.index", "book", "الفهارس",
             [close] {
                 showRootsTab();
                 // Unlike the home entry, this one does not clear the current search.
                 if (auto* roots = rootsTab()) roots->openIndex();
                 run(close);
                 // Logged on each tap, also when no roots tab was found.
                 Track::rootIndexOpened(QStringLiteral("roots_menu"));
             }),
        make("roots.notes", "clipboard-list", "الملاحظات",
             [close] {
                 run(close);
                 pushShellRoute(QStringLiteral("/notes"), QVariantMap{{QStringLiteral("initial_tab"), QStringLiteral("roots")}});
             }),
    };
}

QList<ShellDestination> toolsShellDestinations(bool competitionLoaded, CloseAction close) {
    // The learning hub and the heatmap are pages of their own features, pushed unnamed.
    QList<ShellDestination> list{
        make("tools.learning", "graduation-cap", "التعلم",
             [close] {
                 run(close);
                 openGroupsLearningHub();
             },
             "مجموعات التعلّم"),
        make("tools.map", "map-folded", "خريطة الجذور",
             [close] {
                 run(close);
                 openFullHeatmap();
             }),
    };
    // The flag is read once, while the list is built: false gives two entries, true gives three. A
    // list already handed out does not follow later changes, so the caller has to ask for a new
    // one.
    if (competitionLoaded) {
        list.append(make("tools.competition", "trophy", "مسابقات التعلم", [close] {
            run(close);
            // Looked up at the tap; without a tools tab the tap just closes the menu.
            if (auto* tools = toolsTab()) tools->openCompetitionTopicsSheet();
        }));
    }
    return list;
}

ShellDestination shellChatDestination() {
    // There is no close action here, so the tap leaves the menu as it is and only pushes the
    // route.
    return make("footer.chat", "messages-square", "المحادثة", [] { pushShellRoute(QStringLiteral("/chat")); });
}

ShellDestination shellSettingsDestination(CloseAction close) {
    return make("footer.settings", "settings", "الإعدادات", [close] {
        run(close);
        pushShellRoute(QString::fromLatin1(Routes::kSettings));
    });
}

ShellDestination shellAboutDestination() {
    return make("footer.about", "square-info", "عن التطبيق", [] { pushShellRoute(QString::fromLatin1(Routes::kAbout)); });
}

ShellDestination shellSignInDestination() {
    return make("footer.signIn", "log-in", "تسجيل الدخول", [] { pushShellRoute(QString::fromLatin1(Routes::kAuth)); });
}

}  // namespace app

namespace app {

QColor shellTabColor(const ThemeData& theme, ShellTab tab) {
    const ColorScheme& s = theme.colorScheme;
    if (tab == ShellTab::roots) return s.primary;
    return s.tertiary.isValid() ? s.tertiary : s.secondary;
}

QString themedAsset(const ThemeData& theme, const QString& base) {
    // In the dark theme the base "assets/icons/tavrel" becomes "assets/icons/tavrel_dark.svg"
    // before assetPath resolves it.
    return assetPath(base + theme.darkExt() + QStringLiteral(".svg"));
}

QString tavrelMarkAsset(const ThemeData& theme) { return themedAsset(theme, QStringLiteral("assets/icons/tavrel")); }

}  // namespace app
