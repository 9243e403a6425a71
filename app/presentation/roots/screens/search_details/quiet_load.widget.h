#pragma once
// The quiet loading veil of the roomy root page: while a search started from a list step runs
// without the loading overlay, the content fades under a veil of the pane background and a thin
// progress line runs across its top. Pointers pass through it.

#include "platform/views/ticker.h"

#include <QWidget>

namespace platform {
class RxBase;
}

namespace app {

class QuietLoadVeil : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 120;
    static constexpr double kVeilOpacity = 0.6;
    static constexpr int kLineHeight = 2;
    explicit QuietLoadVeil(QWidget* parent = nullptr);

    // On while the flag is set; off at once when the layout is not roomy.
    void setLoading(bool loading);
    void setEnabledForLayout(bool roomy);
    bool isLoading() const { return loading_; }
    // 0 clear .. 1 fully veiled, as drawn now.
    double opacity() const { return opacity_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void animateTo(double target);
    bool loading_ = false;
    bool roomy_ = true;
    double opacity_ = 0;
    platform::TweenRunner fade_;
    platform::Ticker line_;
};

}  // namespace app
