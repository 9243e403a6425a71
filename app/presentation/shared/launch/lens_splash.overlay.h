#pragma once
// The launch splash: a lens shows the calligraphy, shrinks into the circle of the logo mark, the
// other parts grow in around it with the tagline below, then the whole overlay fades away to
// reveal the first route. It plays at most once per process; `playing` tells the onboarding
// screen when it has gone.

#include "platform/registry/rx.h"
#include "platform/views/ticker.h"

#include <QImage>
#include <QRectF>
#include <QWidget>

namespace app {

class LensSplashOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSequenceMs = 2400;
    static constexpr int kFadeMs = 350;
    static constexpr int kReducedHoldMs = 450;

    explicit LensSplashOverlay(QWidget* parent = nullptr);
    ~LensSplashOverlay() override;

    // True from the first overlay's creation until its fade ends or it is removed.
    static const platform::Rx<bool>& playing();
    // Forgets that the splash has played (tests only: one process runs many cases).
    static void resetPlayedForTests();

    bool isDone() const { return done_; }
    bool isFading() const { return fading_; }
    double sequenceValue() const { return seq_; }
    double fadeValue() const { return fade_; }
    // Whether its background hides everything below, which then is not painted at all: from its
    // creation until the sequence comes to rest (or the fade starts; with reduced motion, until
    // the first frame is drawn). The screen below is thus painted once, while nothing moves,
    // before it is revealed, and the first frame draws the splash alone.
    bool coversBelow() const { return covering_; }
    // The sequence's time from which nothing moves until the fade.
    static constexpr int kRestMs = 2070;

    // Scene geometry, from the overlay's size and its bottom safe inset.
    struct Scene {
        double side = 0;
        QPointF centre;
        QRectF lensBox;
        double lensRadius = 0;
        double markScale = 0;
        QRectF markRect;
        QPointF circleTarget;
        double circleRadius = 0;
        QPointF drift;
        double finalTint = 0;
    };
    static Scene sceneFor(QSizeF size, bool dark);

    // The calligraphy image as its alpha only, loaded once into the process cache (null when it
    // cannot be read).
    // The lens is closed on the first frame, so the image is decoded on a worker from
    // `preloadCalligraphy()` on (the start begins it once that frame is on screen); `calligraphy()`
    // waits for that decode only if it is still running.
    static const QImage& calligraphy();
    static void preloadCalligraphy();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // A key pressed anywhere in its window while it plays skips it, as a tap does; the key goes
    // no further (the screen below is not shown yet).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void start();
    void startFade();
    void skip();
    void finish();
    void setSeq(double v);
    void setCovering(bool covering);
    void stopTakingKeys();

    bool owner_ = false;  // the overlay that set `playing`
    bool done_ = false;
    bool started_ = false;
    bool fading_ = false;
    bool fadeFinished_ = false;
    bool covering_ = false;
    bool takingKeys_ = false;
    double seq_ = 0;
    double fade_ = 0;
    platform::TweenRunner seqRunner_;
    platform::TweenRunner fadeRunner_;
};

// Draws the calligraphy as a silhouette in `ink` inside `box` (fitted, keeping proportions).
void paintCalligraphySilhouette(QPainter& p, const QRectF& box, const QColor& ink, double opacity);

}  // namespace app
