#pragma once
// Frosted-glass surfaces of the floating chrome: a translucent fill over a blurred backdrop, a
// thin rim, a sheen and soft shadows; an opaque surface with an outline while "remove
// transparency" is on (switched live).

#include <QImage>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QPainterPath;

namespace app {

struct GlassPalette;

// A soft shadow of a rounded box (the radius capped at half its height), drawn offset from it;
// cached per size, radius, colour and blur.
void paintGlassShadow(QPainter& p, const QRectF& box, double radius, const QColor& color, QPointF offset, double blur);

inline constexpr double kGlassSheetSheenStop = 0.28;  // where the sheen has faded out, of the height
inline constexpr double kGlassSheetBorderWidth = 1;
// A sheet (a side drawer, a reader sheet) over r: the palette's sheet fill from top to bottom on
// shape, its sheen over the top (when sheen), and its rim on rim.
void paintGlassSheet(QPainter& p, const QRectF& r, const QPainterPath& shape, const QPainterPath& rim,
                     const GlassPalette& palette, bool sheen);

class GlassBase : public QWidget {
    Q_OBJECT
public:
    // The child sits inside the inner spacing; the shadow margins are extra room around the
    // shape for the soft shadows (the shape itself is the rect minus them).
    GlassBase(QWidget* child, QMargins padding, QMargins shadowMargins, QWidget* parent);

    // Opaque while "remove transparency" is on; a surface with a look of its own may say otherwise.
    virtual bool isOpaque() const;
    QRectF shapeRect() const;
    QWidget* child() const { return child_; }
    void setChild(QWidget* child);
    void setPadding(QMargins padding);
    QMargins shadowMargins() const { return shadowMargins_; }

protected:
    void paintEvent(QPaintEvent*) override;
    virtual void paintGlass(QPainter& p, const QRectF& shape) = 0;
    virtual void paintOpaque(QPainter& p, const QRectF& shape) = 0;
    virtual double cornerRadius(const QRectF& shape) const = 0;
    // Paints the blurred backdrop clipped to the shape; optional saturation.
    void paintBackdrop(QPainter& p, const QRectF& shape, double sigma, std::optional<double> saturation = {});
    void paintShadow(QPainter& p, const QRectF& shape, const QColor& color, QPointF offset, double blur, double spread);
    bool dark() const;
    // What lies behind this surface moves with it (a chip on a card): the blurred backdrop is
    // kept until the surface's size or place in its window, the pixel ratio or the theme change,
    // so that a repaint blits it instead of capturing and blurring the window again.
    void setStillBackdrop(bool still) { stillBackdrop_ = still; }

private:
    bool stillBackdrop_ = false;
    QString backdropKey_;
    QImage backdrop_;
    QPointer<QWidget> child_;
    QBoxLayout* layout_;
    QMargins padding_, shadowMargins_;
};

// A card for snack-bar content.
class LiquidGlass : public GlassBase {
    Q_OBJECT
public:
    static constexpr double kRadius = 22;
    static constexpr double kBlurSigma = 24;
    static constexpr double kSaturation = 1.7;
    explicit LiquidGlass(QWidget* child, QWidget* parent = nullptr);

    double radius = kRadius;
    double blurSigma = kBlurSigma;
    double saturation = kSaturation;

protected:
    void paintGlass(QPainter& p, const QRectF& shape) override;
    void paintOpaque(QPainter& p, const QRectF& shape) override;
    double cornerRadius(const QRectF&) const override { return radius; }
};

// A panel or a circle (no radius), optionally tinted, for larger floating chrome.
class GlassSurface : public GlassBase {
    Q_OBJECT
public:
    static constexpr double kBlurSigma = 18;
    GlassSurface(QWidget* child, std::optional<double> radius = {}, QMargins padding = {},
                 std::optional<QColor> tint = {}, QWidget* parent = nullptr);
    bool isCircle() const { return !radius_; }
    QColor rimColor() const;
    void setTint(std::optional<QColor> tint) {
        tint_ = tint;
        update();
    }
    std::optional<QColor> tint() const { return tint_; }

protected:
    void paintGlass(QPainter& p, const QRectF& shape) override;
    void paintOpaque(QPainter& p, const QRectF& shape) override;
    double cornerRadius(const QRectF& shape) const override;

private:
    std::optional<double> radius_;
    std::optional<QColor> tint_;
};

// A small label or button.
class GlassPill : public GlassBase {
    Q_OBJECT
public:
    struct Style {
        double radius = 16;
        QMargins padding{12, 6, 12, 6};
        double blurSigma = 5;
        std::optional<QColor> borderColor;
        double borderWidth = 0.5;
        double shadowBlur = 20;
        std::optional<double> fillOpacity;
        bool blur = true;
        bool circle = false;
        // The backdrop moves with the pill (see setStillBackdrop).
        bool stillBackdrop = false;
    };
    GlassPill(QWidget* child, Style style, QWidget* parent = nullptr);
    explicit GlassPill(QWidget* child, QWidget* parent = nullptr) : GlassPill(child, Style{}, parent) {}

    QColor fillColor() const;
    QColor rimColor() const;
    const Style& style() const { return style_; }
    // A new white fill share (none: the theme's standard one), painted at once.
    void setFillOpacity(std::optional<double> opacity);
    // A new outline colour (none: the theme's outline), painted at once.
    void setBorderColor(std::optional<QColor> color);

protected:
    void paintGlass(QPainter& p, const QRectF& shape) override;
    void paintOpaque(QPainter& p, const QRectF& shape) override;
    double cornerRadius(const QRectF& shape) const override;

private:
    Style style_;
};

}  // namespace app
