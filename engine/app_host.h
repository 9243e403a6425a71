#pragma once
// What the engine offers the app library. The app's entry point receives it; the app reaches
// native code only through its messenger.
//
//   extern "C" TAVREL_APP_ENTRY void tavrel_app_main(engine::AppHost* host);
//
// It may also offer a preparation, which the engine runs on the thread that loaded the library,
// once the load has ended, while the host makes its window and possibly while the entry point
// already runs: it starts background work that the app's start waits for later. It must not
// touch widgets or make objects of the UI thread, and must be safe to run beside the entry.
//
//   extern "C" TAVREL_APP_ENTRY void tavrel_app_prepare();

#include "engine/channels.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

#if defined(_WIN32)
#define TAVREL_APP_ENTRY __declspec(dllexport)
#else
#define TAVREL_APP_ENTRY __attribute__((visibility("default")))
#endif

namespace engine {

inline constexpr const char kDefaultEntryPoint[] = "tavrel_app_main";
inline constexpr const char kPrepareEntryPoint[] = "tavrel_app_prepare";

class AppHost {
public:
    virtual ~AppHost() = default;
    // The app's end of the channels.
    virtual BinaryMessenger& messenger() = 0;
    // The entry-point arguments, in order.
    virtual QStringList arguments() const = 0;
    // The folder of the app's assets.
    virtual QString assetsPath() const = 0;
    // Hands the root view to the engine, which draws the first frame with it. The engine owns it.
    virtual void runApp(QWidget* root) = 0;
};

using AppEntryPoint = void (*)(AppHost* host);
using AppPrepareEntryPoint = void (*)();

// The app's own record of its host, set by its entry point (tests of app code may install a fake).
void installAppHost(AppHost* host);
AppHost* appHost();
// The app's end of the channels; requires an installed host.
BinaryMessenger& appMessenger();

}  // namespace engine
