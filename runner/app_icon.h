#pragma once
// The app's icon: the images the build draws from the logo mark into the data folder, one per
// size, and on Windows the same images as the executable's icon resource.

#include <QIcon>
#include <QImage>
#include <QList>
#include <QString>

#include <array>

class QWidget;

namespace host {

inline constexpr std::array<int, 7> kAppIconSizes = {16, 24, 32, 48, 64, 128, 256};

// The icon from "<assets>/app_icon/tavrel-<size>.png"; sizes whose file is missing are left out.
QIcon LoadAppIcon(const QString& assetsFolder);
// The same in two steps: the images, read on any thread, and the icon made of them, on the UI thread.
QList<QImage> ReadAppIconImages(const QString& assetsFolder);
QIcon AppIconFrom(const QList<QImage>& images);

}  // namespace host
