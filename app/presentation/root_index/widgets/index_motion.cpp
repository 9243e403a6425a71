/*
 * Animates changes in the index panels, or jumps to the end state under reduced motion. The veil
 * works in steps: capture pictures the old panel, play lays that picture over the region, and
 * after the next frame the new panel is pictured and a tween runs from 0 to 1. Painting derives
 * the opacity and offset of both pictures from that one progress value. When the tween ends the
 * veil hides and lets go of the pictures.
 */
#include "app/presentation/root_index/widgets/index_motion.h"

#include "app/infrastructure/theme/app_theme.h"
#include "platform/async/frame.h"

#include <QPainter>

namespace app {

namespace {
// A panel's picture over the screen's own background (a grab would fill it with the palette's).
QPixmap pictureOf(QWidget* w) {
    const qreal dpr = w->devicePixelRatioF();
    // Sized in device pixels and then tagged with the ratio, so the picture stays sharp on dense
    // screens yet draws at the widget's logical size.
    QPixmap pm(w->size() * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(AppTheme::of(w).scaffoldBackground);
    w->render(&pm, QPoint(), QRegion(), QWidget::DrawChildren);
    return pm;
}
}  // namespace

bool indexAnimates() { return !AppTheme::instance().reduceMotion.peek(); }

void indexTween(platform::TweenRunner& runner, double& value, double target, qint64 ms, platform::CubicBezier curve,
                std::function<void()> apply) {
    if (!indexAnimates()) {
        // Stops a tween still in flight, which would otherwise overwrite the target on its next
        // step.
        runner.stop();
        value = target;
        apply();
        return;
    }
    // Starts from the current value, so a new target given midway continues without a jump. The
    // reference to value must stay valid while the runner runs.
    runner.run(platform::Tween{value, target, ms, curve}, [&value, apply = std::move(apply)](double v) {
        value = v;
        apply();
    });
}

std::function<void(HapticImpact)>& indexHapticListener() {
    static std::function<void(HapticImpact)> listener;
    return listener;
}

void indexHaptic(HapticImpact impact) {
    if (const auto& listener = indexHapticListener()) listener(impact);
}

IndexSwitchVeil::IndexSwitchVeil(QWidget* host) : QWidget(host) {
    // Lets clicks reach the new panel while the veil still covers it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void IndexSwitchVeil::capture(QWidget* target) {
    // Cleared before the checks, so a capture that fails leaves no stale picture for play to use.
    old_ = QPixmap();
    if (!target || !indexAnimates() || !target->isVisible() || target->width() <= 0 || target->height() <= 0) return;
    old_ = pictureOf(target);
}

void IndexSwitchVeil::play(QWidget* target, Motion motion) {
    runner_.stop();
    if (old_.isNull() || !target || !indexAnimates()) {
        hide();
        old_ = QPixmap();
        return;
    }
    motion_ = motion;
    fresh_ = QPixmap();
    t_ = 0;
    // The old picture covers the region until the new panel has its geometry.
    setGeometry(QRect(parentWidget()->mapFromGlobal(target->mapToGlobal(QPoint(0, 0))), old_.deviceIndependentSize().toSize()));
    show();
    raise();
    update();
    QPointer<QWidget> panel(target);
    QPointer<IndexSwitchVeil> self(this);
    // The wait gives the new panel time to be laid out. Until then progress is 0 and the old
    // picture is drawn at full opacity. Either widget may be deleted meanwhile, hence the guarded
    // pointers.
    platform::afterNextFrame(this, [self, panel] {
        if (!self) return;
        if (!panel || !panel->isVisible()) {
            self->hide();
            return;
        }
        self->setGeometry(QRect(self->parentWidget()->mapFromGlobal(panel->mapToGlobal(QPoint(0, 0))), panel->size()));
        self->fresh_ = pictureOf(panel);
        // Linear, because painting applies a separate curve to each picture.
        self->runner_.run(platform::Tween{0, 1, self->motion_.durationMs, platform::Curves::linear},
                          [self](double v) {
                              if (!self) return;
                              self->t_ = v;
                              self->update();
                          },
                          [self] {
                              if (!self) return;
                              self->hide();
                              self->old_ = QPixmap();
                              self->fresh_ = QPixmap();
                          });
    });
}

void IndexSwitchVeil::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // An opaque base hides the live panel underneath, which would otherwise show through the
    // half-faded pictures.
    p.fillRect(rect(), AppTheme::of(this).scaffoldBackground);
    const double w = width();
    const double in = platform::Curves::easeOutCubic.transform(t_);
    const double out = platform::Curves::easeInCubic.transform(t_);
    if (!fresh_.isNull()) {
        p.setOpacity(in);
        // With incomingSlide 0.1 and a width of 400, the new picture starts 40 pixels to the right
        // and settles at 0; a negative slide enters from the left.
        p.drawPixmap(QPointF(motion_.incomingSlide * (1 - in) * w, 0), fresh_);
    }
    if (!old_.isNull()) {
        p.setOpacity(1 - out);
        p.drawPixmap(QPointF(motion_.outgoingSlide * out * w, 0), old_);
    }
}

}  // namespace app
