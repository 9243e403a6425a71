#pragma once
// The certificate's look on the competition's own surfaces: the paper palette that follows the
// light or dark theme, the three-colour band, the short red rule, the corner diamonds and the
// gold seal (our own drawing), and the one filled or outlined button the competition screens use.

#include "app/infrastructure/widgets/painted_button.widget.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <functional>

class QPainter;

namespace app {

struct ThemeData;

inline constexpr QRgb kCompetitionOrange = 0xFFE65100;
inline constexpr QRgb kCompetitionAmber = 0xFFFFB300;
inline constexpr QRgb kCompetitionBlue = 0xFF4363D8;
inline constexpr QRgb kCompetitionGreen = 0xFF1DB88A;

// The paper's colours; each depends only on whether the theme is dark.
struct CertPaper {
    explicit CertPaper(bool dark) : dark_(dark) {}
    // From the theme in effect at that widget.
    static CertPaper of(const QWidget* widget);

    QColor foil() const;
    QColor ink() const;
    QColor groundFrom() const;
    QColor groundTo() const;
    QColor inkFaint() const;
    QColor frame() const;
    QColor watermark() const;
    QColor shadow() const;
    QColor border() const;
    bool isDark() const { return dark_; }

private:
    bool dark_;
};

// Painters, usable inside any paintEvent.
namespace CertArt {
// Three equal bands in reading order #3CB44B, #4363D8, #F25D5A, top corners rounded.
void paintTriBar(QPainter& p, const QRectF& box, double radius, Qt::LayoutDirection direction);
// A bar `width` long and 2 high, #F25D5A, corners rounded by 2, from its top-left corner.
void paintRule(QPainter& p, QPointF topLeft, double width);
// A 7 × 7 square of the colour turned by 45 degrees about the centre.
void paintDiamond(QPainter& p, QPointF centre, const QColor& color);
// The gold seal in a square area: glow, fourteen-scalloped rosette, inner ring.
void paintSeal(QPainter& p, const QRectF& area);
// The radii of the seal for a width (tests read them): glow, rosette min and max, ring.
struct SealRadii {
    double glow, rosetteMin, rosetteMax, ring, glowDrop;
};
SealRadii sealRadii(double width);
}  // namespace CertArt

// The band, the rule and the diamond as widgets of fixed shape.
class CertTriBar : public QWidget {
    Q_OBJECT
public:
    CertTriBar(double height, double radius, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double height_, radius_;
};

class CertRule : public QWidget {
    Q_OBJECT
public:
    explicit CertRule(double width, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

class CertDiamond : public QWidget {
    Q_OBJECT
public:
    explicit CertDiamond(QColor color, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor color_;
};

// The seal with an icon in its centre (the icon's size is given; white).
class SealPainter : public QWidget {
    Q_OBJECT
public:
    SealPainter(double size, QString icon, double iconSize, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString icon_;
    double iconSize_;
};

// A button of the competition screens: filled (white on the colour) or outlined (the colour on the
// page, its outline at 50 %); an icon and a bold label, rounded corners.
class CompetitionButton : public PaintedButton {
    Q_OBJECT
public:
    CompetitionButton(QString icon, QString label, bool filled, QColor color = QColor::fromRgba(kCompetitionOrange),
                      QWidget* parent = nullptr);
    void setIconName(QString icon);
    void setLabel(QString label);
    void setMinimumHeightHint(int h) { minHeight_ = h; updateGeometry(); }
    void setRadius(double r) { radius_ = r; update(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QString icon_;
    bool filled_;
    QColor color_;
    int minHeight_ = 48;
    double radius_ = 14;
};

}  // namespace app
