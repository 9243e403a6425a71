/*
 * Derives a side drawer from one number, the progress from 0 (closed) to 1 (open): the panel's
 * place, the dimming, the shrunken picture of the screen and the stretch past 1. Mouse events
 * caught on the scrim, panel and edge become dragStart, dragUpdate and dragEnd, in that order,
 * since dragUpdate adds to the value dragStart sets. dragEnd, open and close hand over to settle,
 * which reports the new state and then starts the motion. Its value changes call place, which lays
 * the child widgets out again.
 */
#include "app/infrastructure/widgets/fluid_drawer_host.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "platform/time/clock.h"

#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace app {

namespace {
// The host that reported itself open last; notify and the destructor clear it, so that it does not
// point to a deleted host.
FluidDrawerHost* g_open = nullptr;
}  // namespace

// Dims the screen behind the drawer and, while motion is allowed, shows the screen's picture
// shrunk and rounded by the progress; the screen itself is not touched while the drawer moves.
class FluidDrawerHost::Scrim : public QWidget {
public:
    explicit Scrim(FluidDrawerHost* host) : QWidget(host), host_(host) {}

protected:
    void paintEvent(QPaintEvent*) override {
        const double p = std::clamp(host_->progress(), 0.0, 1.0);
        if (p <= 0) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const ThemeData& theme = AppTheme::of(this);
        if (!host_->reduced() && !host_->contentShot_.isNull()) {
            // The real content still stands behind the scrim, so it is painted over first;
            // otherwise it would show around the shrunken picture.
            painter.fillRect(rect(), theme.scaffoldBackground.isValid() ? theme.scaffoldBackground : theme.colorScheme.surface);
            // At p = 1 the scale is 0.96, so a 400 px wide screen is drawn 384 px wide with 8 px
            // free on either side.
            const double s = 1 - kContentShrink * p;
            const QSizeF size(width() * s, height() * s);
            const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
            QPainterPath clip;
            clip.addRoundedRect(target, kContentRadius * p, kContentRadius * p);
            painter.setClipPath(clip);
            painter.drawPixmap(target, host_->contentShot_, QRectF(host_->contentShot_.rect()));
            painter.setClipping(false);
        }
        // The dimming is drawn even without a picture; under reduced motion it lies directly over
        // the live content.
        QColor scrim(Qt::black);
        scrim.setAlphaF(p * (theme.isDark() ? kScrimDark : kScrimLight));
        painter.fillRect(rect(), scrim);
    }

private:
    FluidDrawerHost* host_;
};

// Both widgets must be non-null, as they are reparented here and belong to the host from then on.
// The creation order is the stacking order: content, scrim, panel, edge.
FluidDrawerHost::FluidDrawerHost(QWidget* drawer, QWidget* content, std::function<void(bool)> onOpenChanged,
                                 QWidget* parent)
    : QWidget(parent), drawer_(drawer), content_(content), onOpenChanged_(std::move(onOpenChanged)) {
    setObjectName(QStringLiteral("fluidDrawerHost"));
    content_->setParent(this);
    scrim_ = new Scrim(this);
    scrim_->setObjectName(QStringLiteral("fluidDrawer.scrim"));
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("fluidDrawer.panel"));
    drawer_->setParent(panel_);
    edge_ = new QWidget(this);
    edge_->setObjectName(QStringLiteral("fluidDrawer.edge"));
    for (QWidget* w : {static_cast<QWidget*>(scrim_), panel_, edge_}) w->installEventFilter(this);
    connect(&progress_, &platform::SpringMotion::valueChanged, this, [this] { place(); });
    connect(&progress_, &platform::SpringMotion::settled, this, [this] {
        // A motion that stopped more than 0.01 short of its target was caught on the way, and
        // jumping to the target would tear the drawer from the hand.
        if (std::abs(progress_.value() - progress_.target()) > 0.01) return;  // interrupted
        progress_.jumpTo(progress_.target());
        place();
    });
    // The screen's picture behind an open drawer is retaken in the new colours once the screen
    // has taken them, so that a theme switch from the drawer does not leave the old one behind.
    onThemeChanged(this, [this] {
        scrim_->update();
        // Queued, so that the content's own theme handlers run before it is grabbed; a closed
        // drawer needs no picture.
        QMetaObject::invokeMethod(this, [this] {
            if (progress_.value() > 0 && content_) contentShot_ = content_->grab();
            scrim_->update();
        }, Qt::QueuedConnection);
    });
    place();
}

FluidDrawerHost::~FluidDrawerHost() {
    if (g_open == this) g_open = nullptr;
    // The bar must not stay hidden behind a drawer that is gone.
    if (reportedOpen_ && onOpenChanged_) onOpenChanged_(false);
}

FluidDrawerHost* FluidDrawerHost::currentOpen() { return g_open; }

// Walks up from the widget itself, so a host passed in finds itself; null gives null.
FluidDrawerHost* FluidDrawerHost::maybeOf(const QWidget* w) {
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (auto* host = qobject_cast<FluidDrawerHost*>(const_cast<QWidget*>(p))) return host;
    return nullptr;
}

void FluidDrawerHost::closeFrom(const QWidget* w) {
    if (auto* host = maybeOf(w)) host->close();
}

const platform::SpringMotion* FluidDrawerHost::progressOf(const QWidget* w) {
    auto* host = maybeOf(w);
    return host ? &host->progress_ : nullptr;
}

// Leaves 56 px of the window free until the maximum applies: a 320 px window gives 264, a 400 px
// one gives 304.
double FluidDrawerHost::drawerWidth() const { return std::min(width() - kWindowGap, kMaxWidth); }

bool FluidDrawerHost::reduced() const { return AppTheme::instance().reduceMotion.peek(); }

void FluidDrawerHost::open() {
    if (enabled_) settle(1);
}

void FluidDrawerHost::setDrawerEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    edge_->setVisible(enabled);
    // settle(0) reports the closing, then the jump skips its animation; place hides the panel and
    // drops the picture at once.
    if (!enabled && (reportedOpen_ || progress_.value() > 0)) {
        settle(0);
        progress_.jumpTo(0);
        place();
    }
}
void FluidDrawerHost::close() { settle(0); }

// Runs the callback only on a real change, and after the state is stored, so that the callback
// already reads the new values.
void FluidDrawerHost::notify(bool open) {
    if (open == reportedOpen_) return;
    reportedOpen_ = open;
    if (open) g_open = this;
    else if (g_open == this) g_open = nullptr;
    if (onOpenChanged_) onOpenChanged_(open);
}

void FluidDrawerHost::settle(double target, double speed) {
    notify(target > 0);
    // The picture is taken only when leaving the closed state; a drawer that turns round midway
    // keeps the one it has.
    if (progress_.value() <= 0 && target > 0 && content_) contentShot_ = content_->grab();
    if (reduced()) {
        progress_.tweenTo(target, kReducedMs, platform::Curves::easeOut);
        return;
    }
    // Only a fling of more than 2 drawer widths per second towards open may overshoot. With ratio
    // 1 the spring is critically damped, so a gentle opening or a closing comes to rest without
    // swinging.
    const double ratio = (target == 1 && std::abs(speed) > kBounceSpeed) ? kBounceRatio : 1.0;
    progress_.springTo(target, speed, platform::SpringDescription::withDampingRatio(1, kStiffness, ratio));
}

void FluidDrawerHost::dragStart() {
    if (!enabled_) return;
    progress_.stop();
    // An overshoot above 1 is not carried into the drag, which starts from 1 at most.
    dragValue_ = std::clamp(progress_.value(), 0.0, 1.0);
    openAtDragStart_ = progress_.value() > 0.5;
    if (progress_.value() <= 0 && content_) contentShot_ = content_->grab();
    // Counts as open from the first movement; if the drag ends closed, settle takes the report
    // back.
    notify(true);
}

void FluidDrawerHost::dragUpdate(double deltaPx) {
    if (!enabled_) return;
    const double w = drawerWidth();
    // dragValue_ follows the hand linearly up to 1.6, apart from the progress shown, so the
    // damping below is never fed back into itself.
    dragValue_ = std::clamp(dragValue_ + deltaPx / w, 0.0, kMaxDrag);
    double shown = dragValue_;
    if (dragValue_ > 1) {
        // Past fully open the drawer yields less and less. With w = 304 and dragValue_ = 1.5, c is
        // 152 px and shown is 1 + 0.035 * 152 / 312, about 1.017.
        const double c = (dragValue_ - 1) * w;
        shown = 1 + kRubberReach * c / (c + kRubberSoftness);
    }
    progress_.jumpTo(shown);
}

void FluidDrawerHost::dragEnd(double speed) {
    if (!enabled_) return;
    const double w = drawerWidth();
    // Estimates where the drawer would coast to. The speed in widths per millisecond is multiplied
    // by 0.998 / 0.002 = 499: let go at 0.2 with 304 px/s on a 304 px drawer, it gives 0.2 + 0.001
    // * 499, about 0.70, and opens.
    const double projection = std::min(dragValue_, 1.0) + (speed / w / 1000) * kDeceleration / (1 - kDeceleration);
    const double target = projection >= 0.5 ? 1 : 0;
    settle(target, speed / w);
}

// Lays everything out from the current progress and can be called at any time. Closed, it hides
// the scrim and panel and leaves only the edge strip to catch a drag.
void FluidDrawerHost::place() {
    const double w = drawerWidth();
    const double raw = progress_.value();
    const double p = std::clamp(raw, 0.0, 1.0);
    const double o = reduced() ? 0 : std::max(raw - 1, 0.0);
    if (content_) content_->setGeometry(rect());
    scrim_->setGeometry(rect());
    scrim_->setVisible(p > 0);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Overshoot widens the panel instead of moving it, so no gap opens at the screen's edge.
    const double shownWidth = w * (1 + o);
    // How far the panel is pushed out: with w = 304 and p = 0.25 it is 228 px, so x is -228 left
    // to right. Reduced motion keeps the panel in place and fades it.
    const double hidden = reduced() ? 0 : (1 - p) * w;
    // Anchored at its outer edge: the start edge of the screen.
    const double x = rtl ? width() - shownWidth + hidden : -hidden;
    panel_->setGeometry(QRect(int(std::round(x)), 0, int(std::round(shownWidth)), height()));
    if (drawer_) drawer_->setGeometry(panel_->rect());
    panel_->setVisible(p > 0);
    if (reduced()) {
        // Faded in: the panel's picture at opacity p.
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(panel_->graphicsEffect());
        if (!effect) panel_->setGraphicsEffect(effect = new QGraphicsOpacityEffect(panel_));
        effect->setOpacity(p);
    } else if (panel_->graphicsEffect()) {
        // Setting null deletes the fade effect, which matters when reduced motion is switched off
        // while the host lives.
        panel_->setGraphicsEffect(nullptr);
    }
    edge_->setGeometry(QRect(rtl ? int(width() - kEdgeStrip) : 0, 0, int(kEdgeStrip), height()));
    edge_->setVisible(enabled_);
    edge_->raise();
    // A closed drawer keeps no picture, so the next opening grabs the content as it then looks.
    if (p <= 0) contentShot_ = QPixmap();
    scrim_->update();
}

void FluidDrawerHost::resizeEvent(QResizeEvent*) { place(); }

void FluidDrawerHost::paintEvent(QPaintEvent*) {}

// Turns mouse events into drags and scrim clicks. Scrim and edge consume what they get, while the
// panel passes on presses and small moves.
bool FluidDrawerHost::eventFilter(QObject* watched, QEvent* event) {
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() != Qt::LeftButton) break;
        if (watched == panel_) progress_.stop();  // a touch catches a moving drawer
        pressed_ = true;
        dragging_ = false;
        pressPos_ = lastPos_ = m->globalPosition();
        lastAt_ = platform::Clock::current().elapsedMs();
        speed_ = 0;
        return watched != panel_;
    }
    case QEvent::MouseMove: {
        if (!pressed_) break;
        auto* m = static_cast<QMouseEvent*>(event);
        const QPointF pos = m->globalPosition();
        // Under 8 px sideways it is still a click. lastPos_ stays at the press point meanwhile, so
        // the first dragUpdate carries the whole distance and the drawer does not lag behind.
        if (!dragging_ && std::abs(pos.x() - pressPos_.x()) < 8) return watched != panel_;
        if (!dragging_) {
            dragging_ = true;
            dragStart();
        }
        // Mirrored for right-to-left, so that positive always means opening.
        const double dx = (pos.x() - lastPos_.x()) * (rtl ? -1 : 1);
        const qint64 now = platform::Clock::current().elapsedMs();
        // Two moves within the same millisecond keep the earlier speed, which avoids a division by
        // zero.
        if (now > lastAt_) speed_ = dx * 1000.0 / double(now - lastAt_);
        lastPos_ = pos;
        lastAt_ = now;
        dragUpdate(dx);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!pressed_) break;
        pressed_ = false;
        if (dragging_) {
            dragging_ = false;
            dragEnd(speed_);
            return true;
        }
        // A press and release on the scrim without a drag closes the drawer.
        if (watched == scrim_) {
            close();
            return true;
        }
        return watched != panel_;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace app
