#pragma once
// Small views that the path screen, its side pane and the plans sheet share: a thin progress
// bar, a state chip, a turned gem holding a child, and a plan's due line.

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

namespace app {

// 5 high, fully rounded; from the start edge a bar of clamp(fraction, 0, 1) of the width.
class ThinBar : public QWidget {
    Q_OBJECT
public:
    ThinBar(double fraction, QList<QColor> colors, QWidget* parent = nullptr);
    void setFraction(double fraction);
    double fraction() const { return fraction_; }
    QSize sizeHint() const override { return {120, kHeight}; }
    static constexpr int kHeight = 5;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double fraction_;
    QList<QColor> colors_;
};

class StateChip : public QWidget {
    Q_OBJECT
public:
    StateChip(QString text, QColor textColor, QColor fillColor, QWidget* parent = nullptr);
    QString text() const { return text_; }
    // The text colour as drawn: made readable on the tint laid over the theme's surface (the deep
    // accents are too dark on the dark theme's cards).
    QColor shownInk() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor textColor_, fillColor_;
};

// A square turned into a diamond with a gradient and a shadow of its first colour; the child text
// stands upright.
class RotatedGem : public QWidget {
    Q_OBJECT
public:
    RotatedGem(double size, QColor from, QColor to, QString child = {}, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double size_;
    QColor from_, to_;
    QString child_;
};

// The due line of a plan: primary colour, semi-bold, tabular figures, one line with an ellipsis.
class PlanDueText : public QWidget {
    Q_OBJECT
public:
    PlanDueText(QString text, double fontSize, QWidget* parent = nullptr);
    QString text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font() const;
    QString text_;
    double size_;
};

}  // namespace app
