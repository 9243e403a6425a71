#pragma once
// Two process-wide policies asked of the platform through the toolkit: the edge-to-edge system
// UI mode, and the preferred device orientations (free rotation on a large display, portrait on
// a small one, unless a screen asks otherwise). A desktop has neither, so the default requests
// answer at once and change nothing; the app still makes them everywhere alike.

#include <QCoro/QCoroTask>

#include <QObject>

#include <functional>
#include <memory>

namespace app {

enum class DeviceOrientation { portraitUp, portraitDown, landscapeLeft, landscapeRight };
using OrientationSet = QList<DeviceOrientation>;

// The platform side of both policies.
class PlatformUiRequests {
public:
    virtual ~PlatformUiRequests() = default;
    // True when the request completed.
    virtual QCoro::Task<bool> setEdgeToEdge() = 0;
    virtual QCoro::Task<> setPreferredOrientations(OrientationSet orientations) = 0;
    // The shortest side of the display the app's window is on, in logical pixels; 0 when none.
    virtual double screenShortestSide() = 0;
};

// The toolkit's own answers: no system bars or rotation to change here.
class DesktopUiRequests final : public PlatformUiRequests {
public:
    QCoro::Task<bool> setEdgeToEdge() override;
    QCoro::Task<> setPreferredOrientations(OrientationSet orientations) override;
    double screenShortestSide() override;
};

// The platform requests in use (tests install their own; nullptr restores the desktop's).
PlatformUiRequests& platformUiRequests();
void setPlatformUiRequests(std::shared_ptr<PlatformUiRequests> requests);

class WindowChrome {
public:
    static QCoro::Task<> applyUiMode();
    // Asks again (without waiting) until one request has completed.
    static void reassertUiMode();
    static bool uiModeApplied();
    static void resetForTests();
};

class OrientationService {
public:
    static const OrientationSet& rotationSet();
    static const OrientationSet& portraitSet();
    static const OrientationSet& landscapeSet();
    static constexpr double kLargeDisplayShortestSide = 600;

    static QCoro::Task<> restoreAppDefault();
    static QCoro::Task<> allowRotation();
    static QCoro::Task<> lockLandscape();
    static bool rotatesByDefault();
    static bool followsDefault();

    // Re-evaluates the default policy after a change of the display metrics.
    static void _metricsChanged();
    static void resetForTests();
};

}  // namespace app
