/*
 * Makes the manager view and returns it as a plain QWidget, so a host needs no knowledge of its
 * class.
 */
#include "app/presentation/download_manager/download_manager.open.h"

#include "app/presentation/download_manager/download_manager.screen.h"

namespace app {

QWidget* makeDownloadManagerView(double topInset, QWidget* parent) { return new DownloadManagerView(topInset, parent); }

}  // namespace app
