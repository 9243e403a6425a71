#pragma once
// A sign-in or a sign-out of the session, told once per change (a re-published flag of the same
// value tells nothing), for the services that fetch for the signed-in user and forget at sign-out.

#include "app/data/services/auth.service.h"

#include <functional>
#include <memory>

namespace app {

// For the life of `context`.
inline void onSessionChange(AuthService& auth, QObject* context, std::function<void(bool signedIn)> changed) {
    auto wasSignedIn = std::make_shared<bool>(auth.isLoggedIn.peek());
    platform::ever(auth.isLoggedIn, context, [a = &auth, wasSignedIn, changed = std::move(changed)] {
        const bool now = a->isLoggedIn.peek();
        if (now == *wasSignedIn) return;
        *wasSignedIn = now;
        changed(now);
    });
}

}  // namespace app
