#pragma once
// The badge's medal as a coin in perspective, with a visible rim, that a sideways drag turns
// about its vertical axis. Let go, it coasts and settles with a spring on the nearest face: the
// front (the badge medal) or the back (an engraved face with the badge's title). A soft glare
// slides across the face as it turns.

#include "platform/views/spring_motion.h"

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QPainter;

namespace app {

struct TiltMedalLook {
    QColor color, darkColor;  // grey for a badge without progress
    int stars = 0;
    bool locked = false;
    QString icon;
    QString title;
    bool inDevelopment = false;
};

class TiltMedal : public QWidget {
    Q_OBJECT
public:
    static constexpr double kDesign = 250;
    static constexpr double kPerspective = 0.0012, kRadiansPerPixel = 0.011, kFriction = 0.08;
    static constexpr double kSpringMass = 1, kSpringStiffness = 110, kSpringRatio = 0.9;

    explicit TiltMedal(TiltMedalLook look, QWidget* parent = nullptr);
    void setSide(double side);
    double side() const { return side_; }
    double angle() const { return angle_; }
    // The shown face: the folded angle (−π/2..π/2) and whether the back shows.
    static std::pair<double, bool> foldSpin(double angle);
    // Where a release at this angle and speed (radians per second) comes to rest.
    static double restingTarget(double angle, double velocity);
    bool isSettling() const { return motion_.isAnimating(); }
    // The hero: hidden while its flight is on screen.
    void setFlying(bool flying);
    const TiltMedalLook& look() const { return look_; }

    // Paints the coin at a turn into a square box (the flight draws with it too).
    void paintCoin(QPainter& p, const QRectF& box, double angle, bool withGlare) const;
    // The drag handlers, in logical pixels and pixels per second.
    void dragStart();
    void dragBy(double dx);
    void dragEnd(double velocityX);

    QSize sizeHint() const override { return {int(side_), int(side_)}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    const QPixmap& face(bool back, qreal scale) const;
    TiltMedalLook look_;
    double side_ = kDesign;
    double angle_ = 0;
    platform::SpringMotion motion_{0, this};
    bool dragging_ = false;
    bool flying_ = false;
    double lastX_ = 0;
    qint64 lastMs_ = 0;
    double velocity_ = 0;
    mutable QPixmap front_, back_;
    mutable qreal cachedScale_ = 0;
};

}  // namespace app
