#pragma once
// The picture of the app under a see-through overlay, blurred once, the first time the overlay
// paints it.

#include <QImage>
#include <QPixmap>

class QPainter;
class QRect;

namespace app {

class BlurredBackdrop {
public:
    BlurredBackdrop(QImage behind, double sigma) : behind_(std::move(behind)), sigma_(sigma) {}
    // Fills the box with the blurred picture; nothing where there is none.
    void paint(QPainter& p, const QRect& box);

private:
    QImage behind_;
    QPixmap blurred_;
    double sigma_;
};

}  // namespace app
