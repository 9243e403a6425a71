/*
 * Asks the auth service's repository, so callers need only the forward declaration of AuthService.
 */
#include "app/data/services/stored_session.h"

#include "app/data/repositories/auth.repository.h"
#include "app/data/services/auth.service.h"

namespace app {

bool hasStoredSessionToken(const AuthService& auth) { return auth.repository().hasStoredAuthToken(); }

}  // namespace app
