#pragma once
// The reader's tour over its chrome: the menu button, the colour legend, a word of the page, the
// player and the minimap. It keeps its own seen store ("mushaf_tut_" + the step's id) and a skip
// marks every step of that showing.

#include "platform/views/coach_marks.h"

#include <QList>
#include <QString>

class QWidget;

namespace app {

struct MushafTourStep {
    QString id;
    QString key;  // empty for the page-area step
    QString title;
    QString body;
    platform::CoachShape shape = platform::CoachShape::roundedRect;
    platform::CoachAlign align = platform::CoachAlign::bottom;
    bool pageArea = false;
};

struct MushafTour {
    // The page-area rectangle and where its centre lies on the screen's height.
    static constexpr int kAreaWidth = 180, kAreaHeight = 90;
    static constexpr double kAreaCentre = 0.42;
    static constexpr int kInset = 20;
    static constexpr double kBodyLineHeight = 1.6;

    // The five steps, the first titled by what the menu button opens.
    static QList<MushafTourStep> steps();
    static bool seen(const QString& id);
    static void mark(const QString& id);
    // Shows the steps over the reader; a skip marks every one of them.
    static platform::CoachMarkOverlay* show(QWidget* context, const QList<MushafTourStep>& steps);
};

// Lets the reader's start and its view options run the tour.
void installMushafTour();

}  // namespace app
