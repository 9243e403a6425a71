#pragma once
// The roots tab's two tours: the home's (quick search, the indexes) and the shown root's
// (statistics, the verse filter, the verse list). Each keeps one tour for the whole process.

#include "app/presentation/shared/coaching/flow_tutorial.h"
#include "app/presentation/shared/coaching/coach_content.h"


namespace app {

struct RootCoachData {
    // The panels' entries by step id, in their order.
    static QList<CoachEntry> data(const QString& stepId);
};

struct RootTutorial {
    static QCoro::Task<> startShow(QWidget* context);
    static FlowTutorial& tutorial();
};

struct RootTutorialCoach {
    static QCoro::Task<> startShow(QWidget* context);
    static FlowTutorial& tutorial();
    static QList<FlowStep> flow();
    static bool setMarker(const QString& stepId) { return FlowTutorial::markSeenId(stepId); }
    // The panels' list heights as fractions of the screen height.
    static constexpr double kStatisticList = 0.38, kFilterList = 0.32, kAyahsList = 0.30;
    static constexpr int kInset = 20;
};

// Lets the roots screen's help entry run the tours.
void installRootTutorials();

}  // namespace app
