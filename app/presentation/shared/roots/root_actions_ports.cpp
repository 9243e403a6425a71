/*
 * Sends the add-to-group action to the registered picker when the learner is signed in, and
 * otherwise offers sign-in.
 */
#include "app/presentation/shared/roots/root_actions_ports.h"

#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/shared/guest_sign_in.sheet.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/async/detach.h"

namespace app {

void openAddRootToGroup(const QString& root, bool review) {
    if (AuthState::isLoggedIn().peek()) {
        // Without a registered picker nothing opens, and the return still keeps the guest sheet
        // away.
        if (auto* picker = platform::Registry::instance().tryFind<AddRootToGroupPort>()) picker->showPicker(root, review);
        return;
    }
    // The navigator is looked up when the callback runs, not when the sheet opens.
    showGuestProgressSignInSheet([] { if (auto* nav = platform::Nav::tryInstance()) platform::detach(nav->push(QStringLiteral("/auth"))); },
                                 QStringLiteral("سجّل الدخول لإنشاء المجموعات"),
                                 QStringLiteral("لإضافة هذا الجذر إلى مجموعة وإنشاء مجموعاتك المخصصة وتنظيم جذورك، يلزم "
                                                "تسجيل الدخول."));
}

}  // namespace app
