#pragma once
// What others host of the profile: its pane (the settings' detail column shows it).

class QWidget;

namespace app {

QWidget* makeProfilePane(QWidget* parent = nullptr);

}  // namespace app
