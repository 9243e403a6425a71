#pragma once
// The route names, for every layer; the table itself lives in app/composition/routes/routes.h.

#include "platform/navigation/nav.h"

#include <QList>
#include <QString>

namespace app {

struct Routes {
    static constexpr const char kMain[] = "/main";
    static constexpr const char kMushaf[] = "/mushaf";
    static constexpr const char kOnboarding[] = "/onboarding";
    static constexpr const char kAuth[] = "/auth";
    static constexpr const char kAbout[] = "/about";
    static constexpr const char kUpdateRequired[] = "/update-required";
    static constexpr const char kSettings[] = "/settings";
    static constexpr const char kProfile[] = "/profile";

    // "/main" once onboarding was finished, else "/onboarding". Reads the registered
    // StorageProvider, so it runs after the registry is complete.
    static QString initialRoute();
};

// The stored flag that onboarding sets when it is finished or skipped.
inline constexpr const char kFinishedOnboardingKey[] = "finished_onboarding";

// Whether a page of that name is in the route table.
bool isNamedRoute(const QString& name);

// Reports every change to a named route of the table as "screen_view" while analytics is
// registered; dialogs and sheets are not screens.
class ScreenViewObserver final : public platform::NavObserver {
public:
    void didPush(const platform::Route& route, const platform::Route& previous) override;
    void didPop(const platform::Route& route, const platform::Route& previous) override;
    void didReplace(const platform::Route& newRoute, const platform::Route& oldRoute) override;
    void didRemove(const platform::Route& route, const platform::Route& previous) override;

private:
    static void report(const platform::Route& current);
};

}  // namespace app
