#pragma once
// libmpv, loaded at run time. One table of the functions the player uses; the app runs without
// audio when the library is missing.

#include <QString>
#include <QStringList>

#include <functional>

#include <mpv/client.h>

namespace platform::audio {

struct MpvApi {
    decltype(&::mpv_create) create = nullptr;
    decltype(&::mpv_initialize) initialize = nullptr;
    decltype(&::mpv_terminate_destroy) terminateDestroy = nullptr;
    decltype(&::mpv_set_option_string) setOptionString = nullptr;
    decltype(&::mpv_set_property_string) setPropertyString = nullptr;
    decltype(&::mpv_set_property) setProperty = nullptr;
    decltype(&::mpv_get_property) getProperty = nullptr;
    decltype(&::mpv_command) command = nullptr;
    decltype(&::mpv_command_async) commandAsync = nullptr;
    decltype(&::mpv_observe_property) observeProperty = nullptr;
    decltype(&::mpv_wait_event) waitEvent = nullptr;
    decltype(&::mpv_set_wakeup_callback) setWakeupCallback = nullptr;
    decltype(&::mpv_error_string) errorString = nullptr;
    decltype(&::mpv_free) free = nullptr;
    decltype(&::mpv_client_api_version) clientApiVersion = nullptr;
};

class MpvLibrary {
public:
    // The names tried, in order, after the "LIBMPV_LIBRARY_PATH" variable.
    static QStringList candidateNames();
    // Loads the first candidate that loads and has every function. Returns false (with a reason)
    // when none does. Later calls return the first result.
    static bool load(QString* error = nullptr);
    // Starts load() on a worker thread; done(loaded, error) runs on the main thread afterwards.
    // A load() asked meanwhile waits for this one and shares its result.
    static void loadInBackground(std::function<void(bool, const QString&)> done);
    static bool isLoaded();
    // The table; valid only after a successful load().
    static const MpvApi& api();
    // The file that was loaded.
    static QString loadedFrom();
};

}  // namespace platform::audio
