// The app library's entry point, called by the engine: an empty themed right-to-left root view
// until the app's own start-up takes its place.
#include "engine/app_host.h"

#include <QGuiApplication>
#include <QPalette>
#include <QWidget>

namespace app {
namespace {

constexpr QRgb kLightSurface = 0xFFFBF8FF;
constexpr QRgb kDarkSurface = 0xFF121318;

bool systemIsDark() {
    const QPalette p = QGuiApplication::palette();
    return p.color(QPalette::Window).lightness() < p.color(QPalette::WindowText).lightness();
}

}  // namespace
}  // namespace app

extern "C" TAVREL_APP_ENTRY void tavrel_app_main(engine::AppHost* host) {
    engine::installAppHost(host);
    auto* root = new QWidget;
    root->setObjectName("appRoot");
    root->setLayoutDirection(Qt::RightToLeft);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(app::systemIsDark() ? app::kDarkSurface : app::kLightSurface));
    root->setPalette(palette);
    root->setAutoFillBackground(true);
    host->runApp(root);
}
