#pragma once
// What others host of the download manager: its view (the settings' detail column shows it).

class QWidget;

namespace app {

QWidget* makeDownloadManagerView(double topInset, QWidget* parent = nullptr);

}  // namespace app
