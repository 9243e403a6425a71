#pragma once
// What the long-lived services hold of the signed-in account in memory (the games balance and the
// day's points, the assistant's agent list) goes with a sign-out, so that the next account to sign
// in never sees it. Services that watch the session themselves (learning, the tools hub, the
// root index, challenges) are not listed here.

namespace app {

class AuthService;

// Watches the session for the life of `auth`.
void watchSessionForAccountCaches(AuthService& auth);

}  // namespace app
