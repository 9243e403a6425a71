#pragma once
// Why a request failed, in the few kinds a user can act on: no connection, the service out of
// reach, a feature this build was made without, or the service's own refusal or fault. Screens
// name the cause with it (the error state's icon and title, the account actions' texts).

#include "app/infrastructure/errors/failures.h"

#include <QString>

#include <optional>

namespace app {

enum class FailureCause { noConnection, unreachable, notConfigured, service };

FailureCause failureCauseOf(const Failure& failure);

// The words the service itself sent with a refusal (a 4xx answer's "message", or the error's
// "messageAr"), when it sent any; a bare status code is not words, and a fault's (5xx) are not
// shown.
std::optional<QString> serviceWordsOf(const Failure& failure);

// The text an account action (sign-in, registration, Google, verification, profile) shows for
// a failure: no connection, the service unreachable, Google sign-in not configured in this build,
// the service's own message, or the service unavailable (a fault without words shown); fallback
// when the failure names none of these.
QString accountFailureText(const Failure& failure, const QString& fallback);
// The same with the failure's own user text as the fallback.
QString accountFailureText(const Failure& failure);

}  // namespace app
