#include "runner/app_icon.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>

namespace host {

QList<QImage> ReadAppIconImages(const QString& assetsFolder) {
    QList<QImage> images;
    const QDir folder(QDir(assetsFolder).filePath(QStringLiteral("app_icon")));
    for (int size : kAppIconSizes) {
        const QString file = folder.filePath(QStringLiteral("tavrel-%1.png").arg(size));
        if (!QFileInfo::exists(file)) continue;
        // Named as PNG: left to guess, the reader would ask every image-format plugin.
        QImageReader reader(file, "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull()) images.append(image);
    }
    return images;
}

QIcon AppIconFrom(const QList<QImage>& images) {
    // From pixmaps, not files: a file's suffix sends the icon through the icon-engine plugins.
    QIcon icon;
    for (const QImage& image : images) icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

QIcon LoadAppIcon(const QString& assetsFolder) { return AppIconFrom(ReadAppIconImages(assetsFolder)); }

}  // namespace host
