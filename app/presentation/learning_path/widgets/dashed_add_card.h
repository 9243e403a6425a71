#pragma once
// The dashed card that offers to add something (a stage, a plan), and the painter of its dashed
// rounded outline, which the rail's add card shares.

#include <QColor>
#include <QSizeF>
#include <QString>
#include "app/infrastructure/widgets/tap.widget.h"

#include <functional>

class QPainter;

namespace app {

// Dashes of 7 with gaps of 6 along each contour of a rounded rectangle, 1.6 wide, round caps.
class DashedRRectPainter {
public:
    static constexpr double kStroke = 1.6;
    static constexpr double kDash = 7;
    static constexpr double kGap = 6;

    DashedRRectPainter(QColor color, double radius) : color_(std::move(color)), radius_(radius) {}
    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const DashedRRectPainter& old) const { return old.color_ != color_ || old.radius_ != radius_; }
    // The dashes' start and end distances along a contour of this length.
    static QList<std::pair<double, double>> dashes(double length);

private:
    QColor color_;
    double radius_;
};

class DashedAddCard : public ActionTapWidget {
    Q_OBJECT
public:
    DashedAddCard(QString title, QString subtitle, std::function<void()> onTap, int height, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_, subtitle_;
    int height_;
};

}  // namespace app
