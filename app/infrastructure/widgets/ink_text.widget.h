#pragma once
// A line (or a wrapped paragraph) of text painted in a colour read from the theme at paint time,
// optionally scaled down as a whole to fit its width, with a soft glow behind it. The root's
// name, chips and tiles are drawn with it so that a theme switch never rebuilds them.

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/text.style.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

namespace app {

class InkText : public QWidget {
    Q_OBJECT
public:
    using ColorOf = std::function<QColor(const ThemeData&)>;
    InkText(QString text, TextStyle style, ColorOf color, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return text_; }
    void setAlignment(Qt::Alignment a) { align_ = a; update(); }
    // Wrapped text takes its height from the width; one-line text never wraps.
    void setWrap(bool wrap);
    // One line scaled down (never up) until it fits the width.
    void setShrinkToFit(bool on) { shrink_ = on; update(); }
    void setLetterSpacing(double px);
    void setGlow(ColorOf color, double sigma);
    void setOpacity(double o) { opacity_ = o; update(); }
    // The scale the last paint used (1 when the text fits).
    double fittedScale() const;
    QColor currentColor() const;
    QFont textFont() const { return font_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return wrap_; }
    int heightForWidth(int w) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int glowPad() const;
    // The blurred glow of the last paint: blurring is most of the cost of a paint, and the glow
    // only changes with what is written, its size, the screen's pixel ratio and the colour.
    const QImage& glowImage(const QSizeF& box, int flags, const QColor& color);
    QString glowKey_;
    QImage glowImage_;
    QString text_;
    TextStyle style_;
    QFont font_;
    ColorOf color_;
    ColorOf glow_;
    double glowSigma_ = 0;
    double opacity_ = 1;
    Qt::Alignment align_ = Qt::AlignCenter;
    bool wrap_ = false;
    bool shrink_ = false;
};

}  // namespace app
