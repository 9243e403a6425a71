/*
 * Draws a fading veil with a sliding progress line, driven by two clocks: a tween that moves
 * opacity_ and a ticker that repaints the line. Loading changes go through animateTo(), while a
 * layout without room skips the fade and clears both clocks at once. Painting reads just the
 * current opacity and the ticker's elapsed time. The ticker keeps running until a fade-out has
 * ended, so the line still moves while the veil disappears.
 */
#include "app/presentation/roots/screens/search_details/quiet_load.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/presentation/shared/roots/details.style.h"

#include <QPainter>

namespace app {

namespace {
constexpr int kLineCycleMs = 1200;
constexpr double kLineShare = 0.35;
constexpr double kTrackOpacity = 0.15;
}  // namespace

QuietLoadVeil::QuietLoadVeil(QWidget* parent) : QWidget(parent), fade_(this), line_(this) {
    setObjectName(QStringLiteral("rootDetails.quietLoad"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    connect(&line_, &platform::Ticker::tick, this, [this](qint64) { update(); });
    hide();
    onThemeChanged(this);
}

void QuietLoadVeil::setEnabledForLayout(bool roomy) {
    roomy_ = roomy;
    if (!roomy_) {
        fade_.stop();
        line_.stop();
        opacity_ = 0;
        hide();
        return;
    }
    setLoading(loading_);
}

void QuietLoadVeil::setLoading(bool loading) {
    const bool changed = loading != loading_;
    loading_ = loading;
    if (!roomy_) return;
    // A loading flag set while the layout was not roomy was only stored. When room returns, the
    // same value comes in again unchanged, with opacity_ at 0 and no fade running, and the second
    // condition starts the fade-in.
    if (changed || (loading_ && opacity_ < 1 && !fade_.isRunning())) animateTo(loading_ ? 1 : 0);
}

void QuietLoadVeil::animateTo(double target) {
    if (target > 0) {
        show();
        raise();
        if (!line_.isActive()) line_.start();
    }
    auto finish = [this] {
        if (opacity_ <= 0) {
            line_.stop();
            hide();
        }
        update();
    };
    if (AppTheme::instance().reduceMotion.peek()) {
        fade_.stop();
        opacity_ = target;
        finish();
        return;
    }
    fade_.run(platform::Tween{opacity_, target, kFadeMs, platform::Curves::easeOut},
              [this](double v) {
                  opacity_ = v;
                  update();
              },
              finish);
}

void QuietLoadVeil::paintEvent(QPaintEvent*) {
    if (opacity_ <= 0) return;
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setOpacity(opacity_);
    p.fillRect(rect(), withAlpha(details_style::paneSurface(t), kVeilOpacity));
    // An indeterminate line: a segment sliding across a faint track.
    const QColor primary = t.colorScheme.primary;
    p.fillRect(QRectF(0, 0, width(), kLineHeight), withAlpha(primary, kTrackOpacity));
    // At width 1000 the segment is 350 wide and x runs from -350 through 325 at half a cycle
    // towards 1000, so it enters and leaves out of sight. Right to left mirrors it.
    const double phase = double(line_.elapsed() % kLineCycleMs) / kLineCycleMs;
    const double w = width() * kLineShare;
    const double x = -w + phase * (width() + w);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    p.fillRect(QRectF(rtl ? width() - x - w : x, 0, w, kLineHeight), primary);
}

}  // namespace app
