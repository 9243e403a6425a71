#include "app/presentation/mushaf/screen/mushaf_lifecycle.h"

#include "app/data/services/mushaf_color_config.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/mushaf/controllers/mushaf.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_view.controller.h"
#include "app/presentation/mushaf/layout/mushaf_line.layout.h"
#include "app/presentation/mushaf/screen/mushaf_tutorial.h"
#include "app/presentation/mushaf/widgets/mushaf_line.painter.h"
#include "platform/async/detach.h"
#include "platform/power/wake_lock.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"

namespace app {

namespace {

using platform::detach;

// The brightness the app shows: its mode, or the platform's when it follows the system.
MushafBrightness appBrightness() {
    auto& theme = AppTheme::instance();
    const ThemeMode mode = theme.mode.peek();
    const bool dark = mode == ThemeMode::dark || (mode == ThemeMode::system && theme.platformDark.peek());
    return dark ? MushafBrightness::dark : MushafBrightness::light;
}

}  // namespace

MushafLifecycle::MushafLifecycle(QWidget* screen, MushafViewController* view, MushafColorConfigService* colors)
    : QObject(screen), screen_(screen), view_(view), colors_(colors) {
    if (auto* lock = platform::tryFind<platform::WakeLock>()) lock->enable(QStringLiteral("Reading the Quran"));
    if (view_) view_->syncSystemUiMode();
    platform::Clock::current().singleShot(kTourDelayMs, this, [this] {
        // A reader opened for a verse of another screen is there to show that verse: the tour
        // waits for an opening of its own (by the tab, the khatma, a page). A sheet opened over
        // the reader holds the route, and the tour waits for that too.
        auto* reader = platform::tryFind<MushafController>();
        if (screen_ && !(reader && reader->showsAVerseFromElsewhere())) MushafTutorial::maybeStart(screen_);
    });
    auto& theme = AppTheme::instance();
    platform::ever(theme.mode, this, [this] { syncBrightness(); });
    platform::ever(theme.platformDark, this, [this] { syncBrightness(); });
    syncBrightness();
}

MushafLifecycle::~MushafLifecycle() {
    if (auto* lock = platform::tryFind<platform::WakeLock>()) lock->disable();
    MushafLayoutCache::instance().evictAll();
    // The kept line bitmaps are found by their shaped lines, gone now: none could be shown again.
    MushafLinePainter::dropTextBitmaps();
    if (view_) view_->restoreSystemChrome();
}

void MushafLifecycle::syncBrightness() {
    const MushafBrightness now = appBrightness();
    if (lastBrightness_ == now) return;
    lastBrightness_ = now;
    // Not awaited: the reload is synchronous underneath, and the pages rebuild on its version.
    if (colors_) detach(colors_->refreshForBrightness(now));
}

}  // namespace app
