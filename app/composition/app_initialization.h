#pragma once
// Start-up: the steps that run, strictly in order, before the first screen, and the one place
// where every long-lived object is made and registered.

#include <QCoro/QCoroTask>

#include <functional>

namespace engine {
class BinaryMessenger;
}

namespace app {

class AppInitialization {
public:
    static constexpr int kPlatformRequestBoundMs = 1000;

    // Run once the main container is registered and the Quran asset checked, and awaited: the
    // start shows its first frame (the splash) there, and the steps after it run behind it.
    using FirstFrameStep = std::function<QCoro::Task<>()>;

    // Every step awaited before the next; the error of a failing step escapes.
    static QCoro::Task<> initialize(engine::BinaryMessenger& messenger, FirstFrameStep firstFrame = {});
    // The registration sequence, in its fixed order.
    static QCoro::Task<> registerDependencies(engine::BinaryMessenger& messenger, FirstFrameStep firstFrame = {});
    // Loads the audio back end found by the start-up, off the main thread; called once the first
    // frame is shown, since the library is large and nothing on that frame plays.
    static void loadAudioBackEnd();

private:
    static QCoro::Task<> initializeCloudApp(engine::BinaryMessenger& messenger);
    static QCoro::Task<> initializeAudio(engine::BinaryMessenger& messenger);
    static void initializeBackgroundAudio();
};

}  // namespace app
