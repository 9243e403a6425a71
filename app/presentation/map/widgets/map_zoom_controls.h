#pragma once
// The map's zoom buttons stacked from top to bottom: zoom in, zoom out, fit the graph to view.

#include <QWidget>

#include <functional>

namespace app {

class IconButton;

class MapZoomControls : public QWidget {
    Q_OBJECT
public:
    MapZoomControls(std::function<void()> zoomIn, std::function<void()> zoomOut, std::function<void()> fit,
                    QWidget* parent = nullptr);
    IconButton* zoomInButton() const { return in_; }
    IconButton* zoomOutButton() const { return out_; }
    IconButton* fitButton() const { return fit_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    IconButton* in_;
    IconButton* out_;
    IconButton* fit_;
};

}  // namespace app
