/*
 * Draws moving overlays above ordinary widgets and lets mouse events pass through them. A
 * repeating tick moves the shimmer's phase, which a child widget reads when it paints. Firing
 * confetti fills a particle list and starts a ticker; each tick advances the list for the paint
 * code to draw, until the duration is over and the list is emptied. The page stack switches to the
 * new page at once, under a temporary layer of two pictures that a tween animates and then
 * removes.
 */
#include "platform/views/effects.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace platform {

// --- Shimmer ----------------------------------------------------------------------------------

class Shimmer::Band : public QWidget {
public:
    explicit Band(Shimmer* s) : QWidget(s), s_(s) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const double w = width();
        // With a width of 200 the centre runs from -100 at phase 0 to 300 at phase 1, so it is
        // outside the edges when the phase wraps. The gradient pads outwards with its transparent
        // end colours.
        const double centre = -w * 0.5 + s_->phase_ * w * 2.0;
        QLinearGradient g(centre - w * 0.25, 0, centre + w * 0.25, height() * 0.3);
        QColor clear = s_->highlight_;
        clear.setAlpha(0);
        g.setColorAt(0, clear);
        g.setColorAt(0.5, s_->highlight_);
        g.setColorAt(1, clear);
        p.fillRect(rect(), g);
    }

private:
    Shimmer* s_;
};

Shimmer::Shimmer(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    if (child_) l->addWidget(child_);
    // Created after the child, so it is stacked above it; it is not in the layout, so
    // resizeEvent() has to size it.
    band_ = new Band(this);
    connect(&ticker_, &Ticker::tick, this, [this](qint64 ms) {
        // With a period of 1500, 1800 ms gives 300 / 1500 = 0.2. The setter's floor of 100 keeps
        // the divisor above zero.
        phase_ = double(ms % period_) / period_;
        band_->update();
    });
}

void Shimmer::setColors(QColor base, QColor highlight) {
    base_ = base;
    highlight_ = highlight;
    update();
}

void Shimmer::setRunning(bool on) {
    running_ = on;
    syncTicker();
}

void Shimmer::syncTicker() {
    // Hidden, or under a hidden ancestor, there is nothing to draw: no frames until shown again.
    const bool sweep = running_ && isVisible();
    if (sweep && !ticker_.isActive()) ticker_.start();
    if (!sweep) ticker_.stop();
}

void Shimmer::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    syncTicker();
}

void Shimmer::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    syncTicker();
}

void Shimmer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), base_);
    // A widget paints before its children, so the base colour lies behind the content; the band
    // must be topmost or a child added later would cover it.
    band_->raise();
}

void Shimmer::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    band_->setGeometry(rect());
}

// --- ConfettiBurst ----------------------------------------------------------------------------

ConfettiBurst::ConfettiBurst(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
    connect(&ticker_, &Ticker::tick, this, [this](qint64 ms) { step(ms); });
}

bool ConfettiBurst::eventFilter(QObject* o, QEvent* e) {
    if (o == parentWidget() && e->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(o, e);
}

void ConfettiBurst::fire(QPointF origin, const Throw& blast) {
    constexpr double kFramesPerSecond = 60;
    constexpr double kFastestFall = 3000;
    duration_ = blast.durationMs;
    gravity_ = blast.gravity * kFastestFall;
    // Turns the loss per frame into the rate step() uses: 0.05 gives -ln(0.95) * 60, about 3.08
    // per second, and exp(-3.08 / 60) is 0.95 again. The clamp keeps the logarithm finite for a
    // drag of 1 or more and turns a negative drag into none.
    dragPerSecond_ = -std::log(std::clamp(1.0 - blast.drag, 0.01, 1.0)) * kFramesPerSecond;
    particles_.clear();
    for (int i = 0; i < blast.count; ++i) {
        const double a = blast.explosive ? random_.generateDouble() * 2 * M_PI
                                         : (-90 + (random_.generateDouble() - 0.5) * 100) * M_PI / 180;
        const double force = blast.minForce + random_.generateDouble() * (blast.maxForce - blast.minForce);
        const double speed = force * kFramesPerSecond;
        Particle p;
        p.pos = origin;
        p.velocity = QPointF(std::cos(a) * speed, std::sin(a) * speed);
        p.angle = random_.generateDouble() * 360;
        p.spin = (random_.generateDouble() - 0.5) * 720;
        // One random share serves both width and height: 0.5 with the default sizes gives 25 x
        // 12.5.
        const double k = random_.generateDouble();
        p.size = QSizeF(blast.minSize.width() + k * (blast.maxSize.width() - blast.minSize.width()),
                        blast.minSize.height() + k * (blast.maxSize.height() - blast.minSize.height()));
        p.color = colors_.value(int(random_.bounded(colors_.size())));
        particles_.push_back(p);
    }
    opacity_ = 1;
    last_ = 0;
    show();
    raise();
    ticker_.start();
}

void ConfettiBurst::fire(QPointF origin, int count, int durationMs) {
    duration_ = durationMs;
    gravity_ = blast_.gravity;
    dragPerSecond_ = blast_.drag;
    particles_.clear();
    for (int i = 0; i < count; ++i) {
        // Upwards in a cone of the blast's spread.
        const double a = (-90 + (random_.generateDouble() - 0.5) * blast_.spreadDegrees) * M_PI / 180;
        const double speed = blast_.minSpeed + random_.generateDouble() * (blast_.maxSpeed - blast_.minSpeed);
        Particle p;
        p.pos = origin;
        p.velocity = QPointF(std::cos(a) * speed, std::sin(a) * speed);
        p.angle = random_.generateDouble() * 360;
        p.spin = (random_.generateDouble() - 0.5) * 720;
        const double w = blast_.minSize.width() + random_.generateDouble() * (blast_.maxSize.width() - blast_.minSize.width());
        p.size = QSizeF(w, blast_.minSize.height() + random_.generateDouble() * (blast_.maxSize.height() - blast_.minSize.height()));
        p.color = colors_.value(int(random_.bounded(colors_.size())));
        particles_.push_back(p);
    }
    opacity_ = 1;
    last_ = 0;
    show();
    raise();
    ticker_.start();
}

// Takes the time since the burst began, not since the last tick. With a duration of 2200 the fade
// begins near 1467 ms and is at half opacity near 1833 ms.
void ConfettiBurst::step(qint64 ms) {
    const double dt = (ms - last_) / 1000.0;
    last_ = ms;
    for (Particle& p : particles_) {
        p.velocity.ry() += gravity_ * dt;
        // Exponential decay does not depend on the tick interval: two 8 ms steps scale a velocity
        // by the same factor as one of 16 ms. Falling speed levels off near gravity / drag, 1400 /
        // 1.6 = 875 by default.
        p.velocity *= std::exp(-dragPerSecond_ * dt);
        p.pos += p.velocity * dt;
        p.angle += p.spin * dt;
    }
    // The last third fades out.
    opacity_ = std::clamp((duration_ - ms) / (duration_ / 3.0), 0.0, 1.0);
    update();
    if (ms >= duration_) {
        ticker_.stop();
        particles_.clear();
        hide();
        // Emitted last, after the clearing and hiding, so a slot may call fire() again without its
        // new particles being wiped.
        emit finished();
    }
}

void ConfettiBurst::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity_);
    p.setPen(Qt::NoPen);
    for (const Particle& c : particles_) {
        p.save();
        p.translate(c.pos);
        p.rotate(c.angle);
        p.setBrush(c.color);
        p.drawRect(QRectF(-c.size.width() / 2, -c.size.height() / 2, c.size.width(), c.size.height()));
        p.restore();
    }
}

// --- TransitionStack --------------------------------------------------------------------------

class TransitionStack::Layer : public QWidget {
public:
    Layer(QWidget* parent, QPixmap from, QPixmap to, Kind kind, bool rtl)
        : QWidget(parent), from_(std::move(from)), to_(std::move(to)), kind_(kind), rtl_(rtl) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(parent->rect());
    }
    double t = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF r = rect();
        switch (kind_) {
        case Kind::fade:
            p.setOpacity(1 - t);
            p.drawPixmap(r, from_, from_.rect());
            p.setOpacity(t);
            p.drawPixmap(r, to_, to_.rect());
            break;
        case Kind::slideFromEnd: {
            // The old page drifts by 30% of the width while the new one travels all of it: at
            // width 400 and t = 0.5 they stand at -60 and 200, or 60 and -200 right to left.
            const double dir = rtl_ ? -1 : 1;
            p.drawPixmap(r.translated(-dir * r.width() * t * 0.3, 0), from_, from_.rect());
            p.drawPixmap(r.translated(dir * r.width() * (1 - t), 0), to_, to_.rect());
            break;
        }
        case Kind::slideUp:
            p.drawPixmap(r, from_, from_.rect());
            p.drawPixmap(r.translated(0, r.height() * (1 - t)), to_, to_.rect());
            break;
        case Kind::fadeScale: {
            p.setOpacity(1 - t);
            p.drawPixmap(r, from_, from_.rect());
            const double s = 0.96 + 0.04 * t;
            QRectF target(0, 0, r.width() * s, r.height() * s);
            target.moveCenter(r.center());
            p.setOpacity(t);
            p.drawPixmap(target, to_, to_.rect());
            break;
        }
        }
    }

private:
    QPixmap from_, to_;
    Kind kind_;
    bool rtl_;
};

TransitionStack::TransitionStack(QWidget* parent) : QStackedWidget(parent) {}

void TransitionStack::setTransition(Kind kind, int durationMs) {
    kind_ = kind;
    duration_ = durationMs;
}

void TransitionStack::showPage(int index) {
    // A page is current as soon as its transition starts, so asking for it again midway changes
    // nothing.
    if (index == currentIndex() || index < 0 || index >= count()) return;
    runner_.stop();
    if (layer_) layer_->deleteLater();
    QWidget* next = widget(index);
    if (!isVisible() || duration_ <= 0 || !currentWidget()) {
        setCurrentIndex(index);
        return;
    }
    // The old page is pictured while it is still current. The new one is resized before its
    // picture, as a page not yet shown may not have the stack's size.
    const QPixmap from = currentWidget()->grab();
    next->resize(size());
    const QPixmap to = next->grab();
    setCurrentIndex(index);
    auto* layer = new Layer(this, from, to, kind_, layoutDirection() == Qt::RightToLeft);
    layer_ = layer;
    layer->show();
    layer->raise();
    // The step callback holds its own QPointer, so it does nothing once its layer is gone, even if
    // layer_ already points to a newer one. Removing the layer uncovers the live page.
    runner_.run(
        Tween{0, 1, duration_, Curves::easeOutCubic},
        [layer = QPointer<Layer>(layer)](double v) {
            if (!layer) return;
            layer->t = v;
            layer->update();
        },
        [this] {
            if (layer_) layer_->deleteLater();
        });
}

}  // namespace platform
