#pragma once
// The frame every share poster stands in (360 × 640 design units, right to left, its own light or
// dark theme, clipped, never scaled by the user's text settings) and the decorations the posters
// are drawn with: brand, glow, blob, diamond, logo mark, watermark, tagline, band, jewel dots,
// frosted glass panel. Also the verse-size fitting the verse and root posters share.
//
// A poster is painted, not laid out: it renders itself into an image at any pixel ratio, so the
// preview, the thumbnails and the 1080 × 1920 export all come from the same drawing code.

#include "app/presentation/shared/ayah_spans.h"

#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <memory>

class QTextDocument;

namespace app {

inline constexpr double kPosterWidth = 360;
inline constexpr double kPosterHeight = 640;
inline constexpr double kPosterCaptureRatio = 3.0;

// ARGB with the opacity replaced by a fraction.
QColor shareColor(quint32 argb, double alpha = -1);

// ---- text ----

// A line or a short block of poster text; sizes in design units.
struct PosterFont {
    QString family;
    double size = 10;
    int weight = 400;
    double lineHeight = 1.4;
    double letterSpacing = 0;
    bool tabular = false;
};

using SpansBuilder = std::function<QList<AyahSpan>(double fontSize)>;

// One centred right-to-left paragraph of the spans, laid out at `width` with fractional sizes.
std::unique_ptr<QTextDocument> layoutSpans(const QList<AyahSpan>& spans, double width, bool shadowPass = false);
// The laid-out size of the spans at `width`.
QSizeF measureSpans(const QList<AyahSpan>& spans, double width);
// Draws the laid-out spans with their top-left at `topLeft` (glow of highlighted words included).
void drawSpans(QPainter& p, const QList<AyahSpan>& spans, double width, QPointF topLeft);

bool ayahShareOverflows(const SpansBuilder& spans, double fontSize, double availableHeight, double availableWidth);
double fitAyahShareFontSize(const SpansBuilder& spans, double availableHeight, double startSize, double availableWidth,
                            double minFontSize = 13);
// The same over the laid-out size of the spans at a font size (at the available width), for a
// caller that keeps the sizes it has measured.
using SpansMeasure = std::function<QSizeF(double fontSize)>;
bool ayahShareOverflows(const SpansMeasure& measure, double fontSize, double availableHeight, double availableWidth);
double fitAyahShareFontSize(const SpansMeasure& measure, double availableHeight, double startSize, double availableWidth,
                            double minFontSize = 13);

// Height of `text` laid out centred and right to left at `width` (at most `maxLines` when > 0).
double measureText(const QString& text, const PosterFont& font, double width, int maxLines = 0);
// Draws `text` in `rect`: wrapped and centred (maxLines 0 = no limit), or a single elided line.
void drawText(QPainter& p, const QString& text, const PosterFont& font, const QColor& color, const QRectF& rect,
              Qt::Alignment align = Qt::AlignCenter, int maxLines = 1);
// The natural width of a single line.
double textWidth(const QString& text, const PosterFont& font);

// ---- the canvas a poster paints on ----

class PosterCanvas {
public:
    PosterCanvas(QImage& image, double ratio);
    ~PosterCanvas();
    QPainter& p() { return *painter_; }
    double ratio() const { return ratio_; }
    // Blurs and saturates what was painted under `shape` so far (the frosted glass backdrop).
    void frost(const QPainterPath& shape, double sigma, double saturation);

private:
    void begin();
    QImage& image_;
    double ratio_;
    std::unique_ptr<QPainter> painter_;
};

// ---- decorations (positions in design units) ----

namespace ShareChrome {
void brand(PosterCanvas& c, double width, bool dark, double bottom);
void glow(PosterCanvas& c, const QRectF& rect, const QColor& color);
// Soft round blobs: circles in `rect` (the smaller side), blurred by sigma, laid at an opacity.
struct Blob {
    QRectF rect;
    QColor color;
    double sigma = 0;
    double opacity = 1;
};
// Blended together at a low density and laid on the poster in one go.
void blobs(PosterCanvas& c, std::initializer_list<Blob> list);
// The four blobs behind the glass looks' panel.
void glassBlobs(PosterCanvas& c);
void diamond(PosterCanvas& c, double left, double top, double size, const QColor& color);
void markLogo(PosterCanvas& c, QPointF topLeft, double width, bool dark);
double markLogoHeight(double width);
QColor markColor(int part, bool dark);  // by the painting order of the mark's parts
void watermark(PosterCanvas& c, const QColor& color);
void tagline(PosterCanvas& c, double top, const QColor& color, double fontSize);
QRectF band();  // the standard content area: 32 from the sides, 100 from top and bottom
void jewelDots(PosterCanvas& c, QPointF centre);
inline constexpr double kJewelDotsWidth = 32;
inline constexpr double kJewelDotsHeight = 14.0 / 3;
// Shadow, frosted backdrop, fill and border; the content is painted by the caller inside.
void glassPanel(PosterCanvas& c, const QRectF& rect);
// The slanted lower edge of the split style's blue block.
QPainterPath seamClip(double width);
// A soft shadow of a shape (Gaussian of `blur` radius), offset.
void shapeShadow(PosterCanvas& c, const QPainterPath& shape, const QColor& color, double blurRadius, QPointF offset);
}  // namespace ShareChrome

// ---- the frame ----

// A poster widget: paints its poster scaled to fit its own rectangle (the preview, a thumbnail),
// and renders it at any ratio for export. The widget is what the sheet keeps as its capture key.
class SharePosterFrame : public QWidget {
    Q_OBJECT
public:
    SharePosterFrame(bool dark, QWidget* parent = nullptr);
    bool dark() const { return dark_; }
    // The 360 × 640 poster at that pixel ratio.
    QImage render(double ratio) const;
    QSize sizeHint() const override { return QSize(int(kPosterWidth), int(kPosterHeight)); }

protected:
    void paintEvent(QPaintEvent*) override;
    virtual void paintPoster(PosterCanvas& canvas) const = 0;
    void setDark(bool dark);
    void invalidate();

private:
    bool dark_;
    mutable QImage cache_;
};

}  // namespace app
