#pragma once
// The small round button beside a root's name that fans the root's actions out as labelled
// stones in rows of three below it, over a dimmed and blurred page on the navigator's overlay.
// A tap on a stone closes the fan and runs its action; a tap elsewhere, the close pivot or
// Escape closes it; a window resize closes it; the focus goes back where it was.

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace platform {
class Ticker;
}

namespace app {

struct RootFanAction {
    QString label;
    QColor color;
    // Builds the icon in the given colour (the actions draw 22-pixel icons).
    std::function<QWidget*(const QColor&)> icon;
    std::function<void()> onTap;
};

class RootFanOverlay;

class RootActionsFan : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOpenMs = 420;
    static constexpr int kCloseMs = 200;
    static constexpr double kMaxSpacing = 96;

    explicit RootActionsFan(QList<RootFanAction> actions, QWidget* anchor = nullptr, QWidget* parent = nullptr);
    ~RootActionsFan() override;

    bool isOpen() const { return bool(overlay_); }
    bool isClosing() const { return direction_ < 0; }
    double value() const { return value_; }
    const QList<RootFanAction>& actions() const { return actions_; }
    QWidget* overlay() const;
    QPointF anchorPoint() const { return anchor_; }
    double centerX() const { return centerX_; }
    double spacing() const { return spacing_; }
    // Where stone i rests when the fan is open, and where it is drawn now, in overlay coordinates.
    QPointF stoneTarget(int i) const;
    QPointF stoneCenter(int i) const;
    double stoneProgress(int i) const;

    void open();
    void close();
    void toggle();
    void runAction(int i);

    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class RootFanOverlay;
    void animateTo(int direction);
    void onTick(qint64 elapsed);
    void finishClose();
    void measure();
    const QPixmap& iconOf(int i);

    QList<RootFanAction> actions_;
    QPointer<QWidget> anchorWidget_;
    QPointer<QWidget> overlay_;  // a RootFanOverlay
    QPointer<QWidget> previousFocus_;
    QPointer<QWidget> window_;
    platform::Ticker* ticker_;
    QList<QPixmap> icons_;
    double value_ = 0;
    double startValue_ = 0;
    int direction_ = 0;  // 1 opening, -1 closing, 0 at rest
    QPointF anchor_;
    double centerX_ = 0;
    double spacing_ = kMaxSpacing;
    bool hovered_ = false;
};

}  // namespace app
