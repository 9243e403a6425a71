#pragma once
// A circular progress indicator: an arc for a known fraction, or a turning arc while the amount
// is unknown. The colour is read from the theme at paint time unless given.

#include "app/infrastructure/theme/app_theme.h"
#include "platform/views/ticker.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace app {

class ProgressRing : public QWidget {
    Q_OBJECT
public:
    using ColorOf = std::function<QColor(const ThemeData&)>;
    explicit ProgressRing(int size = 20, double stroke = 2, ColorOf color = {}, QWidget* parent = nullptr);

    // 0..1, or none for an indeterminate ring.
    void setValue(std::optional<double> value);
    std::optional<double> value() const { return value_; }
    bool isIndeterminate() const { return !value_.has_value(); }
    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void sync();
    int size_;
    double stroke_;
    ColorOf color_;
    std::optional<double> value_;
    platform::Ticker ticker_{this};
    qint64 phase_ = 0;
};

}  // namespace app
