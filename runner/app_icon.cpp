#include "runner/app_icon.h"

#include <QDir>
#include <QFileInfo>

namespace host {

QIcon LoadAppIcon(const QString& assetsFolder) {
    QIcon icon;
    const QDir folder(QDir(assetsFolder).filePath(QStringLiteral("app_icon")));
    for (int size : kAppIconSizes) {
        const QString file = folder.filePath(QStringLiteral("tavrel-%1.png").arg(size));
        if (QFileInfo::exists(file)) icon.addFile(file, QSize(size, size));
    }
    return icon;
}

}  // namespace host
