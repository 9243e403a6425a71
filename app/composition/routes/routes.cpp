/*
 * Holds the application's page table, picks the first route at start-up and reports screen views
 * to analytics. The table is a function-local static that joins inline entries with pages built by
 * the features, and its first use also installs the competition page builder. The observer's
 * callbacks all funnel into one report step, which checks the route's name against that same
 * table, so a page added there is reported without further work.
 */
#include "app/composition/routes/routes.h"

#include "app/infrastructure/navigation/route_names.h"

#include "app/infrastructure/analytics/analytics.service.h"
#include "app/data/services/coach.service.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "app/presentation/advanced_search/advanced_search.screen.h"
#include "app/presentation/advanced_search/controllers/advanced_search.controller.h"
#include "app/composition/auth.binding.h"
#include "app/presentation/competition/competition.screen.h"
#include "app/presentation/chat/chat.binding.h"
#include "app/presentation/download_manager/download_manager.binding.h"
#include "app/presentation/groups/group_info.screen.h"
#include "app/presentation/groups/user_groups.screen.h"
#include "app/presentation/launch/route_placeholder.screen.h"
#include "app/presentation/learning_journey/learning_journey.binding.h"
#include "app/presentation/learning_path/learning_path.binding.h"
#include "app/presentation/learning_path/learning_path_builder.screen.h"
#include "app/composition/main.binding.h"
#include "app/presentation/main/main.screen.h"
#include "app/presentation/membership/levels_roadmap.screen.h"
#include "app/composition/mushaf.binding.h"
#include "app/presentation/mushaf/screen/mushaf.screen.h"
#include "app/presentation/launch/update_required.screen.h"
#include "app/presentation/map/map.open.h"
#include "app/presentation/onboarding/onboarding.screen.h"
#include "app/presentation/practice/practice_hub.screen.h"
#include "app/presentation/profile/profile.screen.h"
#include "app/presentation/progress/statistics.screen.h"
#include "app/presentation/quizzes/quizzes.screen.h"
#include "app/presentation/quick_learning/quick_learning.screen.h"
#include "app/presentation/root_index/root_index.open.h"
#include "app/presentation/roots/roots.open.h"
#include "app/composition/settings.binding.h"
#include "app/presentation/share_picker/share_picker.screen.h"
#include "app/presentation/tools/controllers/tools.controller.h"
#include "platform/registry/registry.h"

#include <algorithm>

namespace app {

QString Routes::initialRoute() {
    // The storage provider has to be registered before the initial route is asked for. Until the
    // finishedOnboarding flag is marked as seen, each start leads to onboarding.
    const CoachService coach(platform::find<StorageProvider>());
    return coach.seen(CoachSettings::finishedOnboarding) ? QString::fromLatin1(kMain) : QString::fromLatin1(kOnboarding);
}

// The returned reference stays valid for the rest of the run, and later calls return the same
// list. Entries are built on the first call, but their screens are not: each inline entry holds a
// lambda that creates its screen when invoked.
const QList<platform::Page>& appRoutes() {
    // The competition's page is pushed by the tools controller with the competition it holds.
    static const bool competitionPage = [] {
        // Tied to a static initialiser so that it runs exactly once, however often the table is
        // requested. Until appRoutes() is first called, this builder is not set.
        ToolsController::setCompetitionPageBuilder([](const CompetitionModel& m) { return new CompetitionScreen(m); });
        return true;
    }();
    // The variable exists only for the side effect of its initialiser; this keeps the compiler
    // from warning that it is unused.
    Q_UNUSED(competitionPage);
    // Screens that later parts of the app bring are added here, at their place in the table.
    static const QList<platform::Page> routes = {
        {QString::fromLatin1(Routes::kMain), [] { return new MainScreen; }, mainBinding(), std::nullopt},
        OnboardingScreen::page(),
        {QString::fromLatin1(Routes::kUpdateRequired), [] { return new UpdateRequiredScreen; }, nullptr, std::nullopt},
        rootDetailsPage(),
        rootIndexPage(),
        {QString::fromLatin1(Routes::kMushaf), [] { return new MushafScreen; }, mushafBinding(), std::nullopt},
        authPage(),
        profilePage(),
        {QStringLiteral("/advanced-search"), [] { return new AdvancedSearchScreen; }, advancedSearchControllerBinding(),
         std::nullopt},
        settingsPage(),
        aboutPage(),
        notesPage(),
        notificationPreferencesPage(),
        learningJourneyPage(),
        learningPathPage(),
        LearningPathBuilderScreen::page(),
        QuizzesScreen::page(),
        quickLearningPage(),
        practiceHubPage(),
        mapPage(),
        downloadManagerPage(),
        downloadManagerSectionPage(),
        downloadManagerAudioReciterPage(),
        statisticsPage(),
        levelsRoadmapPage(),
        groupInfoPage(),
        userGroupsPage(),
        SharePickerScreen::page(),
        chatPage(),
    };
    return routes;
}

// Matches the whole name exactly, by a linear scan of the table. A name with anything appended,
// such as "/main/x", doesn't match "/main". The first call may build the table.
bool isNamedRoute(const QString& name) {
    if (name.isEmpty()) return false;
    const QList<platform::Page>& table = appRoutes();
    return std::any_of(table.begin(), table.end(), [&](const platform::Page& p) { return p.name == name; });
}

// Takes the route that is on show after a navigation change and logs it only if it is a valid page
// from the table.
void ScreenViewObserver::report(const platform::Route& current) {
    // Dialogs and sheets carry the navigator's own names, which are no screens of the app.
    if (!current.isValid() || !current.isPage() || !isNamedRoute(current.name)) return;
    // Analytics is optional: when the service isn't registered, navigation goes on and nothing is
    // logged.
    if (auto* analytics = platform::tryFind<AnalyticsService>()) analytics->logRoute(current.name);
}

// A push or a replacement reports the new route, a pop or a removal the one given as previous.
// Opening "/auth" over "/main" logs "/auth", and going back logs "/main" again, so the counts are
// of views, not of distinct screens.
void ScreenViewObserver::didPush(const platform::Route& route, const platform::Route&) { report(route); }
void ScreenViewObserver::didPop(const platform::Route&, const platform::Route& previous) { report(previous); }
void ScreenViewObserver::didReplace(const platform::Route& newRoute, const platform::Route&) { report(newRoute); }
// The removed route itself is ignored; only the route handed over as its predecessor is
// considered.
void ScreenViewObserver::didRemove(const platform::Route&, const platform::Route& previous) { report(previous); }

}  // namespace app
