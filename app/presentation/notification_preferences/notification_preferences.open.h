#pragma once
// What others host of the notification preferences: their pane (the settings' detail column
// shows it).

class QWidget;

namespace app {

QWidget* makeNotificationPreferencesPane(QWidget* parent = nullptr);

}  // namespace app
