/*
 * Builds the page entries for settings, About, notes and notification preferences. Each entry
 * pairs a screen factory with a binding, and the binding registers a lazy factory, so a controller
 * is constructed only when it is first looked up. Notes differ from the rest: their registration
 * is shared with the main shell and is skipped if already present.
 */
#include "app/composition/settings.binding.h"

#include "app/data/services/auth.service.h"
#include "app/data/services/notification_preferences.service.h"
#include "app/presentation/about/about.screen.h"
#include "app/presentation/about/controllers/about.controller.h"
#include "app/presentation/notes/controllers/notes.controller.h"
#include "app/composition/notes.binding.h"
#include "app/presentation/notes/notes.screen.h"
#include "app/presentation/notification_preferences/controllers/notification_preferences.controller.h"
#include "app/presentation/notification_preferences/notification_preferences.screen.h"
#include "app/presentation/settings/settings.screen.h"
#include "platform/registry/registry.h"

namespace app {

platform::Page settingsPage() {
    return {QString::fromLatin1(SettingsScreen::kRouteName), [] { return new SettingsScreen; },
            platform::makeBinding([] {
                // Registered without the extra flag that the notes registration passes to have its
                // controller made again after removal.
                platform::Registry::instance().lazyPut<SettingsController>([] { return std::make_shared<SettingsController>(); });
            }),
            std::nullopt};
}

platform::Page aboutPage() {
    return {QString::fromLatin1(AboutScreen::kRouteName), [] { return new AboutScreen; },
            platform::makeBinding([] {
                platform::Registry::instance().lazyPut<AboutController>([] { return std::make_shared<AboutController>(); });
            }),
            std::nullopt};
}

platform::Page notesPage() {
    // The notes controller comes with "/main"; a link that opens the screen first registers it too.
    return {QString::fromLatin1(NotesScreen::kRouteName), [] { return new NotesScreen; },
            platform::makeBinding([] {
                auto& r = platform::Registry::instance();
                // registerNotesController adds the controller and both of its adapters together,
                // so finding the controller is taken to mean that all three are there. Without the
                // check, opening the screen from the shell would register them a second time.
                if (!r.isRegistered<NotesController>()) registerNotesController(r);
            }),
            std::nullopt};
}

platform::Page notificationPreferencesPage() {
    return {QString::fromLatin1(NotificationPreferencesScreen::kRouteName), [] { return new NotificationPreferencesScreen; },
            platform::makeBinding([] {
                platform::Registry::instance().lazyPut<NotificationPreferencesController>([] {
                    auto& r = platform::Registry::instance();
                    // Both services are looked up when the controller is made, not when the page
                    // entry is built, so the route table can be created before they are
                    // registered. AuthService may be null here.
                    return std::make_shared<NotificationPreferencesController>(r.findShared<NotificationPreferencesService>(),
                                                                               r.tryFind<AuthService>());
                });
            }),
            std::nullopt};
}

}  // namespace app
