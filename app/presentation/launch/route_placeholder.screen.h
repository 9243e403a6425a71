#pragma once
// A plain page that names its route, shown for the screens that are not built yet.

#include <QWidget>

namespace app {

class RoutePlaceholderScreen : public QWidget {
    Q_OBJECT
public:
    RoutePlaceholderScreen(QString route, QString title, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace app
