/*
 * Saves image data into one folder for the callers of a method channel. Both calls meet in
 * saveImage, which has the image reader identify the bytes, builds a name with safeImageFileName
 * and hands bytes and name to write. The bytes reach the disk unchanged; nothing is re-encoded. A
 * failed save is still sent as a success reply, so callers must look at isSuccess in the returned
 * map.
 */
#include "plugins/gallery_saver/gallery_saver_plugin.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStorageInfo>

namespace plugins {

namespace {

// errorKind: "accessDenied" (the folder cannot be written), "noSpace" (the disk is full), "other".
QVariantMap failure(const QString& why, const QString& kind = QStringLiteral("other")) {
    return {{"isSuccess", false}, {"filePath", QVariant()}, {"errorMessage", why}, {"errorKind", kind}};
}

class GallerySaverPlugin final : public engine::Plugin {
public:
    GallerySaverPlugin(engine::PluginRegistrar* registrar, QString folder)
        : folder_(std::move(folder)), channel_(registrar->messenger(), kGallerySaverChannel) {
        channel_.setMethodCallHandler([this](const engine::MethodCall& call, engine::MethodReply reply) {
            if (call.method == "saveImage") reply.success(saveImage(call.argument("bytes").toByteArray(), call.argument("name").toString()));
            else if (call.method == "saveFile") reply.success(saveFile(call.argument("path").toString(), call.argument("name").toString()));
            else reply.notImplemented();
        });
    }

private:
    QVariantMap saveImage(const QByteArray& bytes, const QString& name) {
        QBuffer buffer;
        buffer.setData(bytes);
        QImageReader reader(&buffer);
        const QByteArray format = reader.format().toLower();
        // canRead judges the content, not the requested name, so plain text sent as a.png ends
        // here.
        if (bytes.isEmpty() || !reader.canRead()) return failure("The data is not an image");
        const QString extension = format == "jpeg" ? QStringLiteral("jpg") : QString::fromLatin1(format);
        return write(bytes, safeImageFileName(name, extension));
    }

    QVariantMap saveFile(const QString& path, const QString& name) {
        const QFileInfo info(path);
        // A relative path would depend on the process's working directory; isFile also rules out
        // folders.
        if (!info.isAbsolute() || !info.isFile()) return failure("No such file");
        QFile file(info.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly)) return failure("The file cannot be read");
        // The source's suffix is dropped because the content decides the new one: holiday.png
        // holding JPEG data is saved as holiday.jpg.
        return saveImage(file.readAll(), name.isEmpty() ? info.completeBaseName() : name);
    }

    QVariantMap write(const QByteArray& bytes, const QString& fileName) {
        // folder_ is empty when the system names no Pictures folder; mkpath also succeeds when the
        // folder already exists.
        if (folder_.isEmpty() || !QDir().mkpath(folder_)) return failure("The Pictures folder is not available", "accessDenied");
        const QDir dir(folder_);
        if (!QFileInfo(folder_).isWritable()) return failure("The Pictures folder cannot be written", "accessDenied");
        const QStorageInfo volume(folder_);
        // A negative count means the free space is unknown, so the write is tried anyway.
        if (volume.isValid() && volume.bytesAvailable() >= 0 && volume.bytesAvailable() < bytes.size())
            return failure("Not enough space for the image", "noSpace");
        const QFileInfo wanted(fileName);
        QString target = dir.filePath(fileName);
        // With cat.png and cat (1).png taken, n reaches 2 and the target is cat (2).png. Names
        // from safeImageFileName hold no percent sign, so the chained arg calls cannot take part
        // of a name for a placeholder.
        for (int n = 1; QFileInfo::exists(target); ++n)
            target = dir.filePath(QStringLiteral("%1 (%2).%3").arg(wanted.completeBaseName()).arg(n).arg(wanted.suffix()));
        // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves
        // no partial image under the target name.
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            return failure("The image cannot be written",
                           out.error() == QFileDevice::ResourceError ? QStringLiteral("noSpace") : QStringLiteral("other"));
        return {{"isSuccess", true}, {"filePath", target}, {"errorMessage", QVariant()}};
    }

    QString folder_;
    engine::MethodChannel channel_;
};

}  // namespace

// For "..\pics\a:b.jpg" and "jpg" the folders go first, then the extension, then the colon becomes
// an underscore, which gives a_b.jpg. Backslashes become slashes first because outside Windows
// QFileInfo does not split on them.
QString safeImageFileName(const QString& requested, const QString& extension) {
    QString base = QFileInfo(QString(requested).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    const QString ext = QLatin1Char('.') + extension;
    if (base.endsWith(ext, Qt::CaseInsensitive)) base.chop(ext.size());
    static const QRegularExpression unsafe(QStringLiteral("[^\\w .\\-]"), QRegularExpression::UseUnicodePropertiesOption);
    base.replace(unsafe, QStringLiteral("_"));
    while (base.startsWith(QLatin1Char('.'))) base.remove(0, 1);
    // Cut before the extension goes on, so a long name keeps it.
    base = base.trimmed().left(120);
    // A name such as "..." is used up by the steps above; the UTC time to the millisecond replaces
    // it.
    if (base.isEmpty())
        base = QStringLiteral("tavrel_") + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd_HHmmss_zzz"));
    return base + ext;
}

void RegisterGallerySaverPlugin(engine::PluginRegistrar* registrar) {
    RegisterGallerySaverPlugin(registrar, QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
}

void RegisterGallerySaverPlugin(engine::PluginRegistrar* registrar, QString folder) {
    registrar->addPlugin(std::make_unique<GallerySaverPlugin>(registrar, std::move(folder)));
}

}  // namespace plugins
