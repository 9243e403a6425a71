#include "plugins/audio_libraries/audio_libraries_plugin.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QDir>
#include <QFile>

namespace plugins {

namespace {

class AudioLibrariesPlugin final : public engine::Plugin {
public:
    explicit AudioLibrariesPlugin(engine::PluginRegistrar* registrar)
        : channel_(registrar->messenger(), kAudioLibrariesChannel) {
        channel_.setMethodCallHandler([](const engine::MethodCall& call, engine::MethodReply reply) {
            if (call.method == "libmpvPath") {
                const QString path = findLibmpv();
                reply.success(QVariantMap{{"path", path.isEmpty() ? QVariant() : QVariant(path)}});
            } else {
                reply.notImplemented();
            }
        });
    }

private:
    engine::MethodChannel channel_;
};

#if !defined(_WIN32)
// The folders the dynamic loader searches, in its order: the variable, its configuration, then
// the usual defaults.
QStringList systemLibraryFolders() {
    QStringList folders;
    for (const QString& f : qEnvironmentVariable("LD_LIBRARY_PATH").split(u':', Qt::SkipEmptyParts)) folders << f;
    QStringList confs{QStringLiteral("/etc/ld.so.conf")};
    const QDir confDir(QStringLiteral("/etc/ld.so.conf.d"));
    for (const QString& name : confDir.entryList({QStringLiteral("*.conf")}, QDir::Files, QDir::Name))
        confs << confDir.filePath(name);
    for (const QString& conf : confs) {
        QFile file(conf);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) continue;
        for (const QByteArray& raw : file.readAll().split('\n')) {
            const QString line = QString::fromLocal8Bit(raw).trimmed();
            if (line.startsWith(u'/')) folders << line;
        }
    }
    folders << QStringLiteral("/lib") << QStringLiteral("/usr/lib") << QStringLiteral("/lib64")
            << QStringLiteral("/usr/lib64");
    folders.removeDuplicates();
    return folders;
}
#endif

}  // namespace

QString findLibmpv() {
#if defined(_WIN32)
    const char* bundled[] = {"libmpv-2.dll", "mpv-2.dll", "mpv-1.dll"};
#else
    const char* bundled[] = {"libmpv.so.2", "libmpv.so.1"};
#endif
    const QString dir = QCoreApplication::applicationDirPath();
    for (const char* name : bundled) {
        const QFileInfo beside(dir + QLatin1Char('/') + QLatin1String(name));
        if (beside.isFile()) return beside.absoluteFilePath();
    }
#if !defined(_WIN32)
    // Looked up on disk in the loader's own folders rather than loaded: loading libmpv to learn
    // its path costs a large part of the start-up, and the app loads it once, later.
    for (const QString& folder : systemLibraryFolders()) {
        for (const char* name : bundled) {
            const QFileInfo candidate(folder + QLatin1Char('/') + QLatin1String(name));
            if (candidate.isFile()) return candidate.absoluteFilePath();
        }
    }
#endif
    return {};
}

void RegisterAudioLibrariesPlugin(engine::PluginRegistrar* registrar) {
    // The app's loader looks at this variable first.
    if (!qEnvironmentVariableIsSet("LIBMPV_LIBRARY_PATH")) {
        const QString path = findLibmpv();
        if (!path.isEmpty() && QFileInfo(path).isAbsolute()) qputenv("LIBMPV_LIBRARY_PATH", QFile::encodeName(path));
    }
    registrar->addPlugin(std::make_unique<AudioLibrariesPlugin>(registrar));
}

}  // namespace plugins
