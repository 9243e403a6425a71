#pragma once
// A sheet's scroll view: as tall as its content at the width it is given, up to its maximum
// height, so that a sheet sizes itself to its content and scrolls only once its limit is reached.

#include <QScrollArea>

namespace app {

class ContentHeightScroll : public QScrollArea {
    Q_OBJECT
public:
    struct Fit {
        // Passes the content's layout changes on to the sheet (a scroll area keeps them to itself).
        bool followsContent = true;
        // Asks for no minimum: one measured at another width leaves a blank band under wrapped text.
        bool noMinimum = false;
    };
    explicit ContentHeightScroll(QWidget* content, Fit fit, QWidget* parent = nullptr);
    explicit ContentHeightScroll(QWidget* content, QWidget* parent = nullptr) : ContentHeightScroll(content, Fit{}, parent) {}
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Fit fit_;
};

}  // namespace app
