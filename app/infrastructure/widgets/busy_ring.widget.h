#pragma once
// A turning progress ring on the frame clock, in a colour read from the theme when it paints.

#include "app/infrastructure/theme/app_theme.h"
#include "platform/views/ticker.h"

#include <QWidget>

#include <functional>

namespace app {

class BusyRing : public QWidget {
    Q_OBJECT
public:
    using ColorOf = std::function<QColor(const ThemeData&)>;
    explicit BusyRing(int size = 36, double stroke = 3.5, ColorOf color = {}, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    platform::Ticker ticker_{this};
    double stroke_;
    ColorOf color_;
};

}  // namespace app
