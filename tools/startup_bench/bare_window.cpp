// The baseline of the start-up benchmark: a bare Qt window started the same way as the app,
// reporting the time to its first frame and its memory then.
#include "platform/diagnostics/process_stats.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv) {
    // The same step names as the app's where the two do the same.
    platform::startupStep("host");
    QApplication app(argc, argv);
    platform::startupStep("qapplication");
    QWidget window;
    window.setWindowTitle("baseline");
    window.resize(1280, 860);
    window.show();
    platform::startupStep("window");
    QTimer::singleShot(0, [] {
        QTimer::singleShot(0, [] {
            platform::startupStep("first-frame");
            std::printf("first-frame-ms=%.1f rss-kb=%lld\n", platform::msSinceProcessStart(),
                        static_cast<long long>(platform::residentKb()));
            std::fflush(stdout);
            QApplication::quit();
        });
    });
    return app.exec();
}
