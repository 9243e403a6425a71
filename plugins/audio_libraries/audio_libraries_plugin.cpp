#include "plugins/audio_libraries/audio_libraries_plugin.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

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
    for (int version : {2, 1}) {
        QLibrary library(QStringLiteral("mpv"), version);
        if (library.load()) {
            const QString found = library.fileName();
            library.unload();
            return found;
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
