#pragma once
// A push button that shows a small spinner in place of its label while its request runs. The
// look comes from the app style sheet ("variant" property); the spinner takes the label's colour.

#include <QPushButton>
#include <QString>

namespace platform {
class Ticker;
}

namespace app {

class BusyButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr int kSpinnerSize = 20;
    explicit BusyButton(const QString& label, QWidget* parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return busy_; }
    // The label, also while the spinner hides it.
    QString label() const { return label_; }
    void setLabel(const QString& label);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString label_;
    QIcon icon_;  // put aside while busy
    bool busy_ = false;
    platform::Ticker* ticker_;
};

}  // namespace app
