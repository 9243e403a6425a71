// The baseline of the start-up benchmark: a bare Qt window started the same way as the app,
// reporting the time to its first frame on screen and its memory then.
#include "platform/diagnostics/process_stats.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace {

// The first frame counts once its paint on screen is done, as the app's does.
class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent* event) override {
        QWidget::paintEvent(event);
        if (reported_ || !windowHandle() || !windowHandle()->isExposed()) return;
        reported_ = true;
        QTimer::singleShot(0, [] {
            platform::startupStep("first-frame");
            std::printf("first-frame-ms=%.1f rss-kb=%lld\n", platform::msSinceProcessStart(),
                        static_cast<long long>(platform::residentKb()));
            std::fflush(stdout);
            QApplication::quit();
        });
    }

private:
    bool reported_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    // The same step names as the app's where the two do the same.
    platform::startupStep("host");
    QApplication app(argc, argv);
    platform::startupStep("qapplication");
    Window window;
    window.setWindowTitle("baseline");
    window.resize(1280, 860);
    window.show();
    platform::startupStep("window");
    return app.exec();
}
