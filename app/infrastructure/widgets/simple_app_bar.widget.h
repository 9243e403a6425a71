#pragma once
// The flat bar at the top of a pushed screen: a back button at the start (a chevron pointing
// right, the back direction right to left) and the title centred. Back pops the screen, or
// replaces it with "/main" when it is the only one.

#include <QWidget>

#include <functional>

class QLabel;

namespace app {

class IconButton;

class SimpleAppBar : public QWidget {
    Q_OBJECT
public:
    explicit SimpleAppBar(QString title, std::function<void()> onBack = {}, QWidget* parent = nullptr);
    IconButton* backButton() const { return back_; }
    QLabel* titleLabel() const { return title_; }
    // An action at the end of the bar (the bar takes it).
    void setTrailing(QWidget* action);
    QSize sizeHint() const override;

private:
    IconButton* back_;
    QLabel* title_;
};

}  // namespace app
