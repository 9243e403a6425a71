#pragma once
// The onboarding's controls: a page dot, the main button and the skip pill. Each takes keyboard
// focus, runs its action on a tap or on Enter and Space, and draws a focus ring while focused.

#include "app/presentation/onboarding/widgets/onboarding_motion.h"

#include <QColor>
#include <QWidget>

#include <functional>

namespace app {

class OnboardingPressable : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingPressable(QWidget* parent = nullptr);
    std::function<void()> onActivate;
    // Ignores pointer and keyboard until the tour is interactive.
    void setInert(bool inert);
    // Footer and skip fade in as a whole; hidden while fully transparent.
    void setOpacity(double opacity);
    double opacity() const { return opacity_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // The focus ring, over the control's own shape.
    void paintFocusRing(QPainter& p, const QRectF& shape, double radius, const QColor& colour) const;
    virtual void pressedChanged(bool) {}
    bool pressed_ = false;
    double opacity_ = 1;

private:
    void activate();
};

class OnboardingDot : public OnboardingPressable {
    Q_OBJECT
public:
    static constexpr int kHitH = 3, kHitV = 8;
    OnboardingDot(int page, QWidget* parent = nullptr);
    // width: 8..26 as it animates; colour: the accent at its opacity.
    void setLook(double width, QColor colour, bool current);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double width_ = 8;
    QColor colour_;
    bool current_ = false;
};

class OnboardingPrimaryButton : public OnboardingPressable {
    Q_OBJECT
public:
    explicit OnboardingPrimaryButton(QWidget* parent = nullptr);
    void setLabel(const QString& label);
    QString label() const { return label_; }
    void setColour(QColor colour);
    void setReduceMotion(bool on) { reduceMotion_ = on; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void pressedChanged(bool down) override;

private:
    QString label_;
    QColor colour_;
    AnimatedValue scale_{1.0};
    bool reduceMotion_ = false;
};

class OnboardingSkipButton : public OnboardingPressable {
    Q_OBJECT
public:
    explicit OnboardingSkipButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace app
