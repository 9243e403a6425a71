#pragma once
// Whether a session token is kept on this device, asked of the session's own store.

namespace app {

class AuthService;

bool hasStoredSessionToken(const AuthService& auth);

}  // namespace app
