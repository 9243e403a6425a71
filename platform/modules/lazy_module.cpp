#include "platform/modules/lazy_module.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMutex>

#include <memory>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace platform {

namespace {

// The folder of the binary this code is linked into (the app library, or a test program).
QString ownFolder() {
#if defined(Q_OS_WIN)
    HMODULE self = nullptr;
    wchar_t path[MAX_PATH];
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&ownFolder), &self) &&
        GetModuleFileNameW(self, path, MAX_PATH))
        return QFileInfo(QString::fromWCharArray(path)).absolutePath();
#else
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ownFolder), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
#endif
    return {};
}

// Next to the app library in the data folder; programs in the build tree find it from theirs.
std::unique_ptr<QLibrary> load(const QString& module) {
    const QString exe = QCoreApplication::applicationDirPath();
    QString why;
    for (const QString& folder : {ownFolder(), exe + QStringLiteral("/data"), exe + QStringLiteral("/../data")}) {
        if (folder.isEmpty()) continue;
        auto library = std::make_unique<QLibrary>(folder + QLatin1Char('/') + module);
        library->setLoadHints(QLibrary::PreventUnloadHint);
        if (library->load()) return library;
        if (why.isEmpty()) why = library->errorString();
    }
    qWarning("The module %s could not be loaded: %s", qPrintable(module), qPrintable(why));
    return nullptr;
}

}  // namespace

QFunctionPointer moduleFunction(const QString& module, const char* function) {
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<QLibrary>> loaded;  // null: tried and missing
    QMutexLocker lock(&mutex);
    auto it = loaded.find(module);
    if (it == loaded.end()) it = loaded.insert(module, std::shared_ptr<QLibrary>(load(module)));
    return *it ? (*it)->resolve(function) : nullptr;
}

}  // namespace platform
