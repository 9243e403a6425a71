#pragma once
// The settings screen of route "/settings": the profile, notes, groups, notifications, offline
// data, appearance and sign-out. Below 840 it is one scrolling list whose rows open screens and
// sheets; from 840 the list stands at the start and a detail pane shows the chosen destination.

#include "app/presentation/settings/controllers/settings.controller.h"

#include <QWidget>

namespace app {

class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit SettingsScreen(QWidget* parent = nullptr);
    SettingsController* controller() const { return controller_; }

    static constexpr const char kRouteName[] = "/settings";

private:
    SettingsController* controller_;
};

// The list: the account header or the sign-in card, then the sections. With a selection (the
// wide layout) rows with a destination select it; without one they open their screen or sheet.
class SettingsList : public QWidget {
    Q_OBJECT
public:
    SettingsList(SettingsController* controller, std::optional<SettingsDestination> selected, QWidget* parent = nullptr);

private:
    SettingsController* controller_;
    std::optional<SettingsDestination> selected_;
};

// The wide layout's pane of one destination: its title and its content.
class SettingsDetail : public QWidget {
    Q_OBJECT
public:
    explicit SettingsDetail(SettingsDestination destination, QWidget* parent = nullptr);
    SettingsDestination destination() const { return destination_; }

private:
    SettingsDestination destination_;
};

// The sign-out confirmation, then the sign-out and its snack bar.
QCoro::Task<> confirmAndSignOut();

}  // namespace app
