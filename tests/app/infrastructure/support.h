#pragma once
// Shared set-up of the infrastructure tests: the data folder of the build, a clean theme, and a
// count of a widget's repaints.

#include "app/infrastructure/theme/app_theme.h"

#include <QEvent>
#include <QObject>
#include <QString>
#include "test_dirs.h"

namespace app::test {

inline void useBuildDataDir() { qputenv("TAVREL_DATA_DIR", testdirs::data().toUtf8()); }

// Puts the app-wide theme state back to its defaults.
inline void resetTheme() {
    auto& t = AppTheme::instance();
    t.transitionMs = 0;
    t.mode = ThemeMode::system;
    t.platformDark = false;
    t.removeTransparency = false;
    t.reduceMotion = false;
    t.transitionMs = 0;
    t.mode = ThemeMode::system;  // applied at once
}

// Counts the paint events of the widgets it is installed on.
struct PaintCounter : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++count;
        return false;
    }
};

}  // namespace app::test
