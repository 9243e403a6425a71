#pragma once
// The app's entry: start-up, the first route, the root view, and the required-update check.

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace engine {
class AppHost;
}

namespace app {

class Main {
public:
    static constexpr int kUpdateCheckBoundMs = 3000;

    explicit Main(QString initialRoute) : initialRoute_(std::move(initialRoute)) {}
    const QString& initialRoute() const { return initialRoute_; }
    // The root view: the route stack with its overlays, themed and right to left.
    QWidget* build() const;
    // The same for the start, whose first frame draws the launch splash alone: the first route
    // opens, the routes under the splash show and the style sheet is applied at `reveal`, after
    // that frame. The root is thus styled once, in the host's view (a styled tree put into
    // another is styled again whole), and laid out while the splash plays.
    static QWidget* buildBehindSplash();
    static void reveal(QWidget* root, const QString& initialRoute);

private:
    QString initialRoute_;
};

// Starts what the start waits for later on a worker (the splash's picture); once per process,
// from any thread. The engine may run it from the thread that loaded the library, before or while
// main starts. (The fonts and the offline database are begun once the first frame is shown.)
void prepareStart();

// Awaits start-up, handing the root with the splash to the host once the main container is open
// (the later steps run behind that first frame), opens the first route and schedules the update
// check. Throws when a start-up step fails; a step before the splash leaves the root never handed
// over.
QCoro::Task<> main(engine::AppHost& host);

// Runs once after the first frame: asks whether this version must be updated (bounded to
// 3 seconds) and, if so, replaces every route with "/update-required".
QCoro::Task<> _checkRequiredUpdate();

}  // namespace app
