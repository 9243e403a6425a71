#pragma once
// Outline SVG icons tinted at draw time: "currentColor" in the file becomes the given colour.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace platform {

class SvgIcon {
public:
    // Renders the file at size (logical pixels) and device pixel ratio, tinted with color.
    // A missing or broken file gives a null pixmap. Results are cached per file, size and colour.
    static QPixmap pixmap(const QString& path, const QColor& color, QSize size, qreal dpr = 1.0);
    static QIcon icon(const QString& path, const QColor& color, QSize size = {24, 24});
    // Paints the icon into rect.
    static void paint(QPainter& p, const QString& path, const QColor& color, const QRectF& rect);
    static QByteArray tinted(const QString& path, const QColor& color);
};

// A widget showing one tinted icon.
class SvgIconView : public QWidget {
    Q_OBJECT
public:
    SvgIconView(QString path, QColor color, int size = 24, QWidget* parent = nullptr);
    void setColor(const QColor& c);
    void setPath(const QString& path);
    QColor color() const { return color_; }
    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString path_;
    QColor color_;
    int size_;
};

}  // namespace platform
