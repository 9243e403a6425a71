#include "app/infrastructure/theme/ui_fonts.h"

#include "app/infrastructure/utils/asset_path.h"

#include <QDir>
#include <QFontDatabase>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace app::ui_fonts {

namespace {

Registered registerAll(const QString& folder) {
    Registered r;
    QDir dir(folder);
    const QStringList files = dir.entryList({"*.woff2", "*.woff", "*.ttf", "*.otf"}, QDir::Files, QDir::Name);
    for (const QString& f : files) {
        const int id = QFontDatabase::addApplicationFont(dir.filePath(f));
        if (id < 0) {
            qWarning("Could not load the UI font %s", qPrintable(dir.filePath(f)));
            continue;
        }
        ++r.count;
        for (const QString& family : QFontDatabase::applicationFontFamilies(id)) r.families.insert(family);
    }
    return r;
}

QFuture<Registered>& registration() {
    static QFuture<Registered> future;
    return future;
}

}  // namespace

void preload() {
    QFuture<Registered>& future = registration();
    if (future.isValid()) return;
    future = QtConcurrent::run(registerAll, assetPath(QStringLiteral("assets/fonts/ui")));
}

const Registered& await() {
    preload();
    static const Registered registered = registration().result();
    return registered;
}

}  // namespace app::ui_fonts
