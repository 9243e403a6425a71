#pragma once
// The jewel kit that gives the progress cards their common look: a jewel is a pair of colours, a
// jewel card frames content in it, a jewel chip is a small square filled with its gradient, and an
// animated fill grows a fraction from zero. Shared by the goals and words journey cards.

#include "app/infrastructure/widgets/tap.widget.h"
#include "platform/views/ticker.h"

#include <QColor>
#include <QLinearGradient>
#include <QMargins>
#include <QWidget>

#include <functional>

class QBoxLayout;

namespace app {

struct Jewel {
    QColor base;
    QColor deep;
    // base → deep, top-left to bottom-right of the rectangle.
    QLinearGradient gradient(const QRectF& r) const;
    // deep → base, left to right whatever the text direction.
    QLinearGradient barGradient(const QRectF& r) const;

    static Jewel blue();
    static Jewel cyan();
};

// Soft shadows and small shared drawing steps of the progress cards.
// Drawn from a picture made once for its size, colour and place within a pixel.
void paintSoftShadow(QPainter& p, const QRectF& rect, double radius, QColor color, double dy, double blur);
// The same shadow drawn straight, rectangle by rectangle: what its picture holds.
void paintSoftShadowSteps(QPainter& p, const QRectF& rect, double radius, QColor color, double dy, double blur);
// How many shadow pictures were drawn in this run.
int softShadowPicturesMade();
// One piece of card text in the card's own direction, never clipped to its box. A painter guesses
// the direction from the text (a leading U+200E reads as left to right, which puts "400" after
// "يومًا"), and a clipped box cuts the dots under a final "ي", which reach below the font's descent.
// The alignment is taken as absolute: callers already place start and end by the direction.
void drawCardText(QPainter& p, const QRectF& box, int flags, const QString& text, Qt::LayoutDirection direction);

// What the progress cards show while the learned roots could not be fetched: no count, and why.
inline QString unknownCountText() { return QStringLiteral("—"); }
inline QString progressLoadFailedText() { return QStringLiteral("تعذّر تحميل سجلّ تعلّمك"); }

class JewelCard : public ActionTapWidget {
    Q_OBJECT
public:
    JewelCard(Jewel jewel, QWidget* child, QMargins inset, QWidget* parent = nullptr);
    void setWatermark(const QString& iconName);  // empty: none
    QString watermark() const { return icon_; }
    void setOnTap(std::function<void()> onTap);
    bool isTappable() const { return bool(onTap_); }
    const Jewel& jewel() const { return jewel_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    Jewel jewel_;
    QString icon_;
    // Held down by the pointer: tinted, as while the keyboard brought the focus.
    bool pressed_ = false;
};

class JewelIconChip : public QWidget {
    Q_OBJECT
public:
    JewelIconChip(Jewel jewel, int size, QWidget* child, QWidget* parent = nullptr);
    double cornerRadius() const { return 0.3 * size_; }
    QSize sizeHint() const override { return {size_ + 6, size_ + 8}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QRectF square() const;
    Jewel jewel_;
    int size_;
    QWidget* child_;
};

// Grows a fraction from 0 to its value (clamped to 0..1) over 700 ms; later values animate from
// the shown fraction. The painter draws the current fraction in the widget's rectangle.
class AnimatedFill : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDurationMs = 700;
    using Painter = std::function<void(QPainter&, const QRectF&, double fraction)>;
    explicit AnimatedFill(Painter painter, QWidget* parent = nullptr);
    void setValue(double value);
    double value() const { return target_; }
    double current() const { return current_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void animate();
    Painter painter_;
    double target_ = 0;
    double current_ = 0;
    bool shown_ = false;
    platform::TweenRunner runner_;
};

}  // namespace app
