#pragma once
// The card above the seek board naming what to find: a search icon, the target root's letters
// spaced out (glowing in the team's colour on turn) and, beside a thin divider, its meaning. Each
// new target fades in with a slight scale.

#include "app/presentation/shared/games/arcade.style.h"

#include <QWidget>

#include <optional>

namespace platform {
class Ticker;
}

namespace app {

class SeekTargetCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 56;
    static constexpr qint64 kEnterMs = 320;

    explicit SeekTargetCard(ArcadePalette palette, QWidget* parent = nullptr);
    void setTarget(const QString& root, const QString& meaning, std::optional<QColor> tint);
    const QString& root() const { return root_; }
    const QString& meaning() const { return meaning_; }
    double enterValue() const { return enter_; }
    QSize sizeHint() const override { return {360, kHeight + 8}; }
    QSize minimumSizeHint() const override { return {120, kHeight + 8}; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    ArcadePalette palette_;
    QString root_, meaning_;
    std::optional<QColor> tint_;
    platform::Ticker* ticker_ = nullptr;
    double enter_ = 1;
};

}  // namespace app
