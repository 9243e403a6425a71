#pragma once
// The screen of "/update-required": this version may no longer be used. No button, no way out
// but closing the app.

#include <QWidget>

class QLabel;
class QSvgWidget;

namespace app {

class UpdateRequiredScreen : public QWidget {
    Q_OBJECT
public:
    explicit UpdateRequiredScreen(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyTheme();
    QSvgWidget* logo_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* message_ = nullptr;
};

}  // namespace app
