#pragma once
// The small controls of the tree screen: the round zoom buttons, the footer with the level legend
// and its hint line, and the leaf that flies between the tree and the leaf card.

#include "platform/views/ticker.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointF>
#include <QWidget>

#include <optional>

namespace app {

// A small raised round button in the surface colour; without an action it is disabled, flat,
// and its icon is drawn at 0.38.
class TreeZoomButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kSize = 40, kIconSize = 20;
    static constexpr double kDisabledOpacity = 0.38;
    TreeZoomButton(QString iconName, QString tooltip, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {kSize, kSize}; }
    QString iconName() const { return icon_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    QString icon_;
};

// The legend of the leaf colours (and of buds when there are any), over one hint line that
// cross-fades when it changes.
class TreeFooter : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kFadeMs = 220;
    explicit TreeFooter(QWidget* parent = nullptr);
    void setValues(int shown, int total, bool zoomed, bool hasBuds, bool buttonHint = true);
    QString hint() const { return hint_; }
    bool hasBudEntry() const { return hasBuds_; }
    QStringList legend() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString hint_, previousHint_;
    bool hasBuds_ = false;
    double fade_ = 1;
    platform::TweenRunner fader_{this};
};

// The leaf in flight: a disc in the root's colour with its first character, following a curve
// between two points of its parent, drawn over everything and deaf to the pointer.
class FlyingLeaf : public QWidget {
    Q_OBJECT
public:
    static constexpr double kDiameter = 46;
    explicit FlyingLeaf(QWidget* parent = nullptr);
    void setFlight(QPointF from, QPointF to, bool back, QColor colour, QString letter, double leafDiameter);
    void setValue(double t);
    double value() const { return t_; }
    // Where the disc's centre is, its scale, rotation and the letter's opacity at a flight value.
    struct Pose {
        QPointF centre;
        double scale, rotation, labelOpacity;
    };
    static Pose poseAt(double value, QPointF from, QPointF to, bool back, double leafDiameter);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPointF from_, to_;
    bool back_ = false;
    QColor colour_;
    QString letter_;
    double diameter_ = 0, t_ = 0;
};

}  // namespace app
