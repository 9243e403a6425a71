#pragma once
// A logo drawn from its SVG file at a fixed height, as wide as the drawing's proportions make it,
// and the drawers' header row built around it.

#include <QMargins>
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

// A drawer's header: the logo at the start, the theme mode button at the end.
QWidget* drawerLogoHeader(const QString& logoPath, int logoHeight, QMargins padding, QWidget* parent);

}  // namespace app
