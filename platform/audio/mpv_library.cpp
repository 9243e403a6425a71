/*
 * Finds libmpv at run time and fills a table of its functions. load() does the work once under a
 * mutex and keeps the outcome in a single static State, which the other accessors read.
 * loadInBackground runs the same load() on a pool thread and posts the result to the application
 * object's thread.
 */
#include "platform/audio/mpv_library.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QMutex>
#include <QPointer>
#include <QThreadPool>

namespace platform::audio {

namespace {

struct State {
    bool tried = false;
    bool loaded = false;
    QString error;
    QString from;
    MpvApi api;
    QLibrary library;
};

State& state() {
    static State s;
    return s;
}

template <typename F>
bool resolve(QLibrary& lib, const char* name, F& out) {
    // The target type comes from the MpvApi field, so each pointer gets the signature declared in
    // libmpv's header.
    out = reinterpret_cast<F>(lib.resolve(name));
    return out != nullptr;
}

bool resolveAll(QLibrary& lib, MpvApi& api) {
    // The chain stops at the first missing function and leaves the rest of the table null, so a
    // false result means the table must not be used.
    return resolve(lib, "mpv_create", api.create) && resolve(lib, "mpv_initialize", api.initialize) &&
           resolve(lib, "mpv_terminate_destroy", api.terminateDestroy) &&
           resolve(lib, "mpv_set_option_string", api.setOptionString) &&
           resolve(lib, "mpv_set_property_string", api.setPropertyString) &&
           resolve(lib, "mpv_set_property", api.setProperty) && resolve(lib, "mpv_get_property", api.getProperty) &&
           resolve(lib, "mpv_command", api.command) && resolve(lib, "mpv_command_async", api.commandAsync) &&
           resolve(lib, "mpv_observe_property", api.observeProperty) &&
           resolve(lib, "mpv_wait_event", api.waitEvent) &&
           resolve(lib, "mpv_set_wakeup_callback", api.setWakeupCallback) &&
           resolve(lib, "mpv_error_string", api.errorString) && resolve(lib, "mpv_free", api.free) &&
           resolve(lib, "mpv_client_api_version", api.clientApiVersion);
}

}  // namespace

QStringList MpvLibrary::candidateNames() {
#ifdef _WIN32
    return {QStringLiteral("libmpv-2.dll"), QStringLiteral("mpv-2.dll"), QStringLiteral("mpv-1.dll")};
#else
    return {QStringLiteral("libmpv.so.2"), QStringLiteral("libmpv.so.1")};
#endif
}

bool MpvLibrary::load(QString* error) {
    static QMutex mutex;
    // Held for the whole search, so a second caller waits and then gets the same result.
    QMutexLocker lock(&mutex);
    State& s = state();
    if (!s.tried) {
        // Set before the search, so a failure is final for this process and the candidates are not
        // tried again.
        s.tried = true;
        QStringList tries;
        const QString fromEnv = qEnvironmentVariable("LIBMPV_LIBRARY_PATH");
        if (!fromEnv.isEmpty()) tries << fromEnv;
        tries << candidateNames();
        QStringList reasons;
        for (const QString& name : tries) {
            s.library.setFileName(name);
            if (!s.library.load()) {
                reasons << s.library.errorString();
                continue;
            }
            // A fresh table for each candidate keeps pointers from a rejected library out of the
            // shared one.
            MpvApi api;
            if (!resolveAll(s.library, api)) {
                reasons << name + QStringLiteral(": missing functions");
                s.library.unload();
                continue;
            }
            s.api = api;
            s.loaded = true;
            s.from = name;
            break;
        }
        if (!s.loaded) s.error = QStringLiteral("libmpv not found (") + reasons.join(QStringLiteral("; ")) + u')';
    }
    if (!s.loaded && error) *error = s.error;
    return s.loaded;
}

void MpvLibrary::loadInBackground(std::function<void(bool, const QString&)> done) {
    QPointer<QCoreApplication> app(QCoreApplication::instance());
    QThreadPool::globalInstance()->start([app, done = std::move(done)] {
        QString error;
        const bool loaded = load(&error);
        // The load has been done even if there is no callback; only the report is dropped when the
        // application object is gone.
        if (!app || !done) return;
        QMetaObject::invokeMethod(app, [done, loaded, error] { done(loaded, error); }, Qt::QueuedConnection);
    });
}

bool MpvLibrary::isLoaded() { return state().loaded; }

const MpvApi& MpvLibrary::api() { return state().api; }

QString MpvLibrary::loadedFrom() { return state().from; }

}  // namespace platform::audio
