/*
 * Computes fades from the clock on demand: a fade stores its end points and start time, and at()
 * derives the current value. LookFader's retarget() overloads set those fields, and its single
 * ticker repaints the board until the latest end time has passed. Colour and text fades run on an
 * inner progress from 0 to 1.
 */
#include "app/presentation/games/shared/look_fade.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "platform/time/clock.h"
#include "platform/views/ticker.h"

#include <QWidget>

#include <algorithm>

namespace app {

namespace {
qint64 nowMs() { return platform::Clock::current().elapsedMs(); }
}  // namespace

double LookFade::at() const {
    if (since < 0 || ms <= 0) return to;
    const qint64 t = nowMs() - since;
    if (t >= ms) return to;
    return from + (to - from) * curve.transform(double(std::max<qint64>(0, t)) / double(ms));
}

bool LookFade::moving() const { return since >= 0 && nowMs() - since < ms; }

QColor ColourFade::at() const {
    const double k = t.at();
    // A colour that was never set has nothing to blend from, so the target shows at once.
    if (k >= 1 || !from.isValid()) return to;
    return lerpColor(from, to, k);
}

LookFader::LookFader(QWidget* board) : QObject(board), board_(board), ticker_(new platform::Ticker(this)) {
    connect(ticker_, &platform::Ticker::tick, this, [this] {
        // The ticker stops before the last changed(), which still paints the fades at rest on
        // their targets.
        if (nowMs() >= until_) ticker_->stop();
        changed();
    });
}

void LookFader::changed() {
    board_->update();
    if (onFrame_) onFrame_();
}

bool LookFader::motionReduced() { return AppTheme::instance().reduceMotion.peek(); }

bool LookFader::isRunning() const { return ticker_->isActive(); }

void LookFader::runFor(qint64 ms) {
    // The latest end wins, so a short fade cannot cut off a longer one.
    until_ = std::max(until_, nowMs() + ms);
    if (!ticker_->isActive()) ticker_->start();
}

void LookFader::retarget(LookFade& fade, double to, qint64 ms, bool animated, platform::CubicBezier curve) {
    // An unanimated request for the same target still goes on if the fade is moving, to finish it
    // at once.
    if (fade.to == to && (animated || !fade.moving())) return;
    if (!animated || ms <= 0 || motionReduced()) {
        fade = LookFade(to);
        changed();
        return;
    }
    // Read before any field changes, since at() depends on all of them.
    const double from = fade.at();
    fade.from = from;
    fade.to = to;
    fade.since = nowMs();
    fade.ms = ms;
    fade.curve = curve;
    runFor(ms);
    changed();
}

void LookFader::retarget(ColourFade& fade, const QColor& to, qint64 ms, bool animated) {
    if (fade.to == to && (animated || !fade.t.moving())) return;
    const QColor from = fade.at();
    fade.from = from;
    fade.to = to;
    // Progress must go back to 0: left bound for 1, the call below would return early and the
    // colour would jump.
    fade.t = LookFade(0);
    retarget(fade.t, 1, ms, animated);
}

void LookFader::retarget(TextFade& fade, const QString& to, qint64 ms, bool animated) {
    if (fade.to == to) return;
    // Midway through a swap the text on its way in becomes the one that leaves.
    fade.from = fade.t.at() >= 0.5 ? fade.to : fade.from;
    fade.to = to;
    fade.t = LookFade(0);
    retarget(fade.t, 1, ms, animated);
}

}  // namespace app
