#pragma once
// A logo drawn from its SVG file at a fixed height, as wide as the drawing's proportions make it
// (the drawers' headers use it).

#include <QSvgRenderer>
#include <QWidget>

namespace app {

class SvgLogo : public QWidget {
public:
    SvgLogo(const QString& path, int height, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QSvgRenderer svg_;
};

}  // namespace app
