#pragma once
// Animated effects: a shimmer over loading skeletons, a confetti burst, and a stack of pages
// that changes with a transition.

#include "platform/views/ticker.h"

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QRandomGenerator>
#include <QStackedWidget>
#include <QWidget>

#include <vector>

namespace platform {

// Paints its child and sweeps a soft highlight band across it, over and over, while it is shown:
// a shimmer out of sight (its screen covered or hidden) wakes nothing.
class Shimmer : public QWidget {
    Q_OBJECT
public:
    explicit Shimmer(QWidget* child, QWidget* parent = nullptr);
    void setColors(QColor base, QColor highlight);
    void setPeriodMs(int ms) { period_ = std::max(100, ms); }
    // 0..1: where the band is in the current sweep.
    double phase() const { return phase_; }
    void setRunning(bool on);
    bool isSweeping() const { return ticker_.isActive(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    class Band;
    void syncTicker();
    bool running_ = true;
    QPointer<QWidget> child_;
    Band* band_;
    Ticker ticker_{this};
    QColor base_ = QColor(0, 0, 0, 0x14), highlight_ = QColor(255, 255, 255, 0x90);
    int period_ = 1500;
    double phase_ = 0;
};

// Elements of paper thrown up from a point that fall under gravity and fade; it covers its
// parent, ignores the pointer and hides itself when done.
class ConfettiBurst : public QWidget {
    Q_OBJECT
public:
    struct Particle {
        QPointF pos, velocity;  // pixels, pixels per second
        double angle = 0, spin = 0;
        QSizeF size;
        QColor color;
    };
    // How the elements leave the origin and move: a cone of spread degrees around straight up
    // (360 throws them every way), speeds in pixels per second, sizes, gravity in pixels per
    // second squared and drag as a rate per second.
    struct Blast {
        double spreadDegrees = 100;
        double minSpeed = 450, maxSpeed = 1000;
        QSizeF minSize{6, 4}, maxSize{12, 8};
        double gravity = 1400, drag = 1.6;
    };
    // One throw of paper: how many, in which directions, how hard, how they fall and how big.
    struct Throw {
        int count = 100;
        bool explosive = true;           // every direction; otherwise an upward cone
        double minForce = 5, maxForce = 20;  // pixels per frame at 60 frames per second
        double gravity = 0.22;           // a share of the fastest fall (1 is 3000 px/s²)
        double drag = 0.05;              // the share of speed lost per frame at 60 frames per second
        QSizeF minSize{20, 10}, maxSize{30, 15};
        int durationMs = 3000;
    };
    explicit ConfettiBurst(QWidget* parent);
    void setColors(QList<QColor> colors) { colors_ = std::move(colors); }
    void setBlast(Blast blast) { blast_ = blast; }
    const Blast& blast() const { return blast_; }
    void setSeed(quint32 seed) { random_.seed(seed); }
    // Throws count elements from origin (in this widget's coordinates).
    void fire(QPointF origin, int count = 80, int durationMs = 2200);
    void fire(QPointF origin, const Throw& blast);
    bool isRunning() const { return ticker_.isActive(); }
    const std::vector<Particle>& particles() const { return particles_; }

signals:
    void finished();

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void step(qint64 ms);
    std::vector<Particle> particles_;
    QList<QColor> colors_ = {QColor(0x43, 0x63, 0xD8), QColor(0x3C, 0xB4, 0x4B), QColor(0xF2, 0x5D, 0x5A),
                             QColor(0xFF, 0xCC, 0x00), QColor(0x22, 0xAF, 0xFF)};
    QRandomGenerator random_{20251};
    Blast blast_;
    Ticker ticker_{this};
    qint64 last_ = 0;
    int duration_ = 2200;
    double gravity_ = 1400;       // px/s²
    double dragPerSecond_ = 1.6;  // exponential rate
    double opacity_ = 1;
};

// A stack whose page changes with a transition drawn from pictures of the two pages.
class TransitionStack : public QStackedWidget {
    Q_OBJECT
public:
    enum class Kind { fade, slideFromEnd, slideUp, fadeScale };
    explicit TransitionStack(QWidget* parent = nullptr);
    void setTransition(Kind kind, int durationMs = 250);
    void showPage(int index);
    bool isAnimating() const { return runner_.isRunning(); }

private:
    class Layer;
    Kind kind_ = Kind::fade;
    int duration_ = 250;
    TweenRunner runner_;
    QPointer<Layer> layer_;
};

}  // namespace platform
