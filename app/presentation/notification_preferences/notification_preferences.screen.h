#pragma once
// The user's notification switches, with one body in two places: the screen of route
// "/notification-preferences" and the notifications pane of the wide settings screen, which owns
// a controller of its own. The body follows the controller's phase: a skeleton, a sign-in
// prompt, a retry message, an empty message or the list of switches.

#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/notification_preferences/controllers/notification_preferences.controller.h"

#include <QWidget>

#include <functional>

namespace platform {
class ToggleSwitch;
}

namespace app {


class NotificationPreferencesBody : public QWidget {
    Q_OBJECT
public:
    explicit NotificationPreferencesBody(NotificationPreferencesController* controller, QWidget* parent = nullptr);
    NotificationPreferencesController* controller() const { return controller_; }

private:
    QWidget* build();
    NotificationPreferencesController* controller_;
};

class NotificationPreferencesScreen : public QWidget {
    Q_OBJECT
public:
    explicit NotificationPreferencesScreen(QWidget* parent = nullptr);
    static constexpr const char kRouteName[] = "/notification-preferences";
};

class NotificationPreferencesPane : public QWidget {
    Q_OBJECT
public:
    explicit NotificationPreferencesPane(QWidget* parent = nullptr);
    NotificationPreferencesController* controller() { return owned_.get(); }

private:
    OwnedControllerState<NotificationPreferencesController> owned_;
};

// A centred message: icon, title, text and an optional action that can show it is busy.
class NotificationPreferencesMessage : public QWidget {
    Q_OBJECT
public:
    NotificationPreferencesMessage(QString icon, QString title, QString text, QString actionLabel = {},
                                   std::function<void()> action = {}, bool busy = false, QWidget* parent = nullptr);
};

// The loading placeholder: a heading bar and rows of two bars beside a switch.
class NotificationPreferencesSkeleton : public QWidget {
    Q_OBJECT
public:
    explicit NotificationPreferencesSkeleton(int rows = 5, QWidget* parent = nullptr);
};

// One switch row; moving the switch or tapping the row sets the value.
class NotificationPreferenceRow : public QWidget {
    Q_OBJECT
public:
    NotificationPreferenceRow(NotificationPreferencesController* controller, const NotificationPreference& preference,
                              QWidget* parent = nullptr);
    platform::ToggleSwitch* toggle() const { return switch_; }
    qint64 journeyId() const { return journeyId_; }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    void flip();
    NotificationPreferencesController* controller_;
    qint64 journeyId_;
    platform::ToggleSwitch* switch_;
};

}  // namespace app
