#pragma once
// Motion shared by the root index panels: whether animations run (the theme's reduced motion
// shows end states at once), the haptic calls (no motor here; tests count them), and the veil
// that cross-fades a replaced panel: a picture of the old panel laid over the new one, fading
// and sliding away on the platform clock.

#include "app/infrastructure/services/game_haptics.service.h"
#include "platform/views/ticker.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace app {

// False while the user asks for reduced motion.
bool indexAnimates();

// Moves `value` (a member of the runner's owner) to `target` along the tween, calling apply
// after each step; without motion it stops the runner and lands there at once.
void indexTween(platform::TweenRunner& runner, double& value, double target, qint64 ms, platform::CubicBezier curve,
                std::function<void()> apply);

// A haptic request of the index; a no-op that keeps the call (a test may listen).
void indexHaptic(HapticImpact impact);
std::function<void(HapticImpact)>& indexHapticListener();

// Cross-fades `target` from its look before a change to its look after it. Call `capture`
// before the change and `play` after it; without motion, or without a capture, nothing shows.
class IndexSwitchVeil : public QWidget {
    Q_OBJECT
public:
    struct Motion {
        qint64 durationMs = 120;
        double outgoingSlide = 0;  // fraction of the width the old picture moves while it fades
        double incomingSlide = 0;  // fraction of the width the new panel enters from
    };
    // A veil over `target`'s area inside `host` (which outlives the panels it replaces).
    explicit IndexSwitchVeil(QWidget* host);
    void capture(QWidget* target);
    // Plays over `target` (the new panel, or the same region rebuilt).
    void play(QWidget* target, Motion motion);
    // From the capture's play until the new panel has fully come in.
    bool isRunning() const { return runner_.isRunning() || isVisible(); }
    double progress() const { return t_; }
    const Motion& motion() const { return motion_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPixmap old_;
    QPixmap fresh_;
    Motion motion_;
    double t_ = 1;
    platform::TweenRunner runner_{this};
};

}  // namespace app
