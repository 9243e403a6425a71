#pragma once
// The onboarding stage: its geometry from the screen size, and the painting of what stands
// behind the texts: the calligraphy watermark, the logo mark gliding into its slot with the
// current page's jewel flying out to back its scene, and the tagline that follows the mark.

#include "app/infrastructure/widgets/tavrel_mark.painter.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QRectF>
#include <QSizeF>

class QPainter;

namespace app {

struct ThemeData;
struct TextStyle;

// A theme text style at the size and weight the onboarding gives it.
QFont onboardingFont(const TextStyle& style, double size, int weight);

struct StageTarget {
    QPointF centre;
    double scale = 1;  // pixels per design unit
};

struct OnboardingGeometry {
    double w = 0, h = 0;
    double base = 0;
    QRectF introMark;
    QRectF slotMark;
    double slotMarkScale = 0;
    double introTagTop = 0;
    double slotTagTop = 0;
    double footBottom = 0;
    double textTop = 0;
    double stageCy = 0;
    double skipEnd = 0;
    double cx() const { return w / 2; }

    static OnboardingGeometry of(QSizeF size, double topInset = 0, double bottomInset = 0);
    StageTarget stageOf(MarkPart part) const;
};

// The jewel of each page: green, blue, red.
MarkPart jewelOfPage(int page);
QColor jewelColor(MarkPart jewel, const ThemeData& theme);

struct StageFrame {
    double slot = 0;                      // 0..1, linear
    QHash<MarkPart, double> jewelValues;  // 0..1, eased
};

// Layer 1 of the screen: watermark, mark and tagline.
void paintOnboardingStage(QPainter& p, const OnboardingGeometry& g, const ThemeData& theme, const StageFrame& frame);

// The mark alone, in markRect; jewels with a value above 0.001 fly to their stage targets.
void paintMarkWithJewels(QPainter& p, const QRectF& markRect, double slotMarkScale, const ThemeData& theme,
                         const QHash<MarkPart, double>& jewelValues, const OnboardingGeometry& g);

}  // namespace app
