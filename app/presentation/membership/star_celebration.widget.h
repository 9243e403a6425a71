#pragma once
// The star celebration over the blurred app: the badge's medal wobbles and pops, then the line
// telling which star was earned rises into place. A tap closes it, else it closes itself after
// 3.6 s; with reduced motion it shows its end state at once and plays no haptic pulse.

#include "app/data/models/achievements.model.h"
#include "app/presentation/membership/widgets/membership_effects.h"
#include "platform/views/ticker.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace app {

class StarCelebrationView : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kPlayMs = 2000, kAutoCloseMs = 3600, kEntranceMs = 260;
    static constexpr double kBlurSigma = 6;

    // `behind` is the picture of the app under the overlay (blurred here).
    StarCelebrationView(BadgeState badge, int star, QImage behind, QWidget* parent = nullptr);
    // The controller's value now, 0 to 1.
    double progress() const { return t_; }
    int star() const { return star_; }
    const BadgeState& badge() const { return badge_; }
    QString headline() const;
    QString badgeLine() const;
    // The medal's turn (radians) and scale at controller value t.
    static double wobbleAt(double t);
    static double popAt(double t);
    static double textOpacityAt(double t);
    QSize sizeHint() const override { return {100000, 100000}; }  // the whole root

protected:
    void showEvent(QShowEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void start();
    void close();
    BadgeState badge_;
    int star_;
    BlurredBackdrop backdrop_;
    QPixmap medal_;
    platform::Ticker ticker_{this};
    double t_ = 0;
    bool started_ = false;
    bool pressed_ = false;
    quint64 closeTimer_ = 0;
};

}  // namespace app
