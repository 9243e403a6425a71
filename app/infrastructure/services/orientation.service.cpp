/*
 * Keeps the edge-to-edge and orientation policies as process-wide state and sends their requests
 * through one replaceable PlatformUiRequests. restoreAppDefault makes the orientation follow the
 * display size and installs a watcher; from then on a metrics change leads to a new request only
 * if the large-or-small decision flips. allowRotation and lockLandscape switch that following off
 * until restoreAppDefault is called again. The UI mode is separate: it is asked for until one
 * request reports completion.
 */
#include "app/infrastructure/services/orientation.service.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace app {

namespace {

// Returns the slot itself, so that setPlatformUiRequests can replace its content. It is not null,
// since the setter puts the desktop requests in place of a null argument.
std::shared_ptr<PlatformUiRequests>& _requests() {
    static std::shared_ptr<PlatformUiRequests> requests = std::make_shared<DesktopUiRequests>();
    return requests;
}

bool _uiModeApplied = false;
bool _followsDefault = false;
// The decision behind the latest default request, which _metricsChanged compares against to avoid
// repeating it.
bool _lastDecision = false;
bool _watcherInstalled = false;

// Tells the policy of every change of the displays' metrics.
class _AppDefaultOrientationWatcher : public QObject {
public:
    // Without a QGuiApplication nothing is connected. Otherwise the application becomes the parent
    // and deletes the watcher.
    _AppDefaultOrientationWatcher() {
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        if (!app) return;
        setParent(app);
        auto watch = [this](QScreen* s) {
            connect(s, &QScreen::geometryChanged, this, &_AppDefaultOrientationWatcher::didChangeMetrics);
            connect(s, &QScreen::logicalDotsPerInchChanged, this, &_AppDefaultOrientationWatcher::didChangeMetrics);
        };
        // Covers the screens present now; those plugged in later are hooked up in screenAdded.
        for (QScreen* s : QGuiApplication::screens()) watch(s);
        connect(app, &QGuiApplication::screenAdded, this, [this, watch](QScreen* s) {
            watch(s);
            didChangeMetrics();
        });
        connect(app, &QGuiApplication::screenRemoved, this, &_AppDefaultOrientationWatcher::didChangeMetrics);
        connect(app, &QGuiApplication::primaryScreenChanged, this, &_AppDefaultOrientationWatcher::didChangeMetrics);
    }
    void didChangeMetrics() { OrientationService::_metricsChanged(); }
};

QCoro::Task<> _request(const OrientationSet& set) {
    // The copy keeps this implementation alive until its answer arrives, even if another is
    // installed meanwhile.
    auto requests = _requests();
    co_await requests->setPreferredOrientations(set);
}

}  // namespace

QCoro::Task<bool> DesktopUiRequests::setEdgeToEdge() { co_return true; }

QCoro::Task<> DesktopUiRequests::setPreferredOrientations(OrientationSet) { co_return; }

double DesktopUiRequests::screenShortestSide() {
    // The view: the focused window, else the first top-level window.
    QWindow* view = QGuiApplication::focusWindow();
    if (!view) {
        const auto windows = QGuiApplication::topLevelWindows();
        if (!windows.isEmpty()) view = windows.first();
    }
    // Zero counts as a small display, so without a window the default is portrait.
    if (!view) return 0;
    // The display the view is on decides, not the window's own size.
    if (QScreen* screen = view->screen(); screen && !QGuiApplication::screens().isEmpty()) {
        const QSize size = screen->size();
        if (size.width() > 0 && size.height() > 0) return std::min(size.width(), size.height());
    }
    // Falls back to the window's own size when no usable screen size is known: 800 by 500 gives
    // 500.
    const QSize size = view->size();
    if (size.width() > 0 && size.height() > 0) return std::min(size.width(), size.height());
    return 0;
}

PlatformUiRequests& platformUiRequests() { return *_requests(); }

void setPlatformUiRequests(std::shared_ptr<PlatformUiRequests> requests) {
    _requests() = requests ? std::move(requests) : std::make_shared<DesktopUiRequests>();
}

// ---------------------------------------------------------------------------------------------

QCoro::Task<> WindowChrome::applyUiMode() {
    auto requests = _requests();
    if (co_await requests->setEdgeToEdge()) _uiModeApplied = true;
}

void WindowChrome::reassertUiMode() {
    // The task is not awaited; the flag is set when it completes, so a call made before then sends
    // another request.
    if (!_uiModeApplied) applyUiMode();
}

bool WindowChrome::uiModeApplied() { return _uiModeApplied; }

void WindowChrome::resetForTests() { _uiModeApplied = false; }

// ---------------------------------------------------------------------------------------------

const OrientationSet& OrientationService::rotationSet() {
    static const OrientationSet set{DeviceOrientation::portraitUp, DeviceOrientation::landscapeLeft,
                                    DeviceOrientation::landscapeRight};
    return set;
}

const OrientationSet& OrientationService::portraitSet() {
    static const OrientationSet set{DeviceOrientation::portraitUp};
    return set;
}

const OrientationSet& OrientationService::landscapeSet() {
    static const OrientationSet set{DeviceOrientation::landscapeLeft, DeviceOrientation::landscapeRight};
    return set;
}

bool OrientationService::rotatesByDefault() {
    // The limit itself counts as large: a 1920 by 1080 display gives 1080 and rotates, a 360 by
    // 800 one gives 360 and stays portrait.
    return _requests()->screenShortestSide() >= kLargeDisplayShortestSide;
}

bool OrientationService::followsDefault() { return _followsDefault; }

QCoro::Task<> OrientationService::restoreAppDefault() {
    _followsDefault = true;
    if (!_watcherInstalled) {
        _watcherInstalled = true;
        new _AppDefaultOrientationWatcher();
    }
    // Stored before the wait, so a metrics change during it is compared with the decision just
    // made.
    _lastDecision = rotatesByDefault();
    co_await _request(_lastDecision ? rotationSet() : portraitSet());
}

QCoro::Task<> OrientationService::allowRotation() {
    _followsDefault = false;
    co_await _request(rotationSet());
}

QCoro::Task<> OrientationService::lockLandscape() {
    _followsDefault = false;
    co_await _request(landscapeSet());
}

void OrientationService::_metricsChanged() {
    if (!_followsDefault) return;
    const bool large = rotatesByDefault();
    // Going from 1080 to 720 keeps the decision and sends nothing; going on to 480 flips it and
    // asks for portrait.
    if (large == _lastDecision) return;
    _lastDecision = large;
    _request(large ? rotationSet() : portraitSet());
}

void OrientationService::resetForTests() {
    // _watcherInstalled is left alone, because the watcher still exists and a second one would
    // double each notification.
    _followsDefault = false;
    _lastDecision = false;
}

}  // namespace app
