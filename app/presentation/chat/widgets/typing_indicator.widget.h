#pragma once
// Three dots that bounce one after the other while the assistant has not written anything yet.

#include "platform/views/ticker.h"

#include <QWidget>

namespace app {

class TypingIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kPeriodMs = 1200;
    static constexpr double kDotDelay = 0.15;
    explicit TypingIndicator(double dotSize = 6, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    // How far dot i stands above the baseline at the animation value t (0..1).
    static double lift(double dotSize, int i, double t);

protected:
    void paintEvent(QPaintEvent*) override;
    // Ticks only while it can be seen.
    void showEvent(QShowEvent*) override { ticker_.start(); }
    void hideEvent(QHideEvent*) override { ticker_.stop(); }

private:
    double dot_;
    platform::Ticker ticker_{this};
};

}  // namespace app
