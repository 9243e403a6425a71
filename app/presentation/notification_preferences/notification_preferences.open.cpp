/*
 * Creates the pane behind a plain QWidget pointer, so that callers need not include the screen's
 * header.
 */
#include "app/presentation/notification_preferences/notification_preferences.open.h"

#include "app/presentation/notification_preferences/notification_preferences.screen.h"

namespace app {

QWidget* makeNotificationPreferencesPane(QWidget* parent) { return new NotificationPreferencesPane(parent); }

}  // namespace app
