#pragma once
// The engine of the tools and roots tours: a tour's ordered steps, the content of each step (the
// title above the control, the explanation and the buttons below it), the store of seen steps,
// and the start rule: the unseen steps on screen, or the whole tour again after asking, or
// nothing when none of its controls is on screen.

#include "platform/views/coach_marks.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

#include <functional>

class QVBoxLayout;
class QWidget;

namespace app {

struct FlowStep {
    QString id;
    // The control's name (markCoachTarget or an object name); empty: no control.
    QString key;
    platform::CoachShape shape = platform::CoachShape::roundedRect;
    // The step's content, given the coach, the overlay and the control's rectangle in it.
    QList<platform::CoachContent> contents;
};

class FlowTutorial {
public:
    // Fills a column with a step's items.
    using Items = std::function<void(QVBoxLayout*)>;
    // Runs before the overlay moves on; calls proceed when done.
    using OnNext = std::function<void(std::function<void()> proceed)>;

    FlowTutorial(QList<FlowStep> steps, bool useSafeArea) : steps(std::move(steps)), useSafeArea(useSafeArea) {}

    // One step: the title (and the upButton items) above the control, the body items below it;
    // the action row below, or above with backUpsection.
    static FlowStep step(Items body, QString id, QString key, OnNext onNext, QString title, bool backUpsection = false,
                         Items upButton = {});

    // Stores "true" under the id; false when the store could not take it (the step stays unseen).
    static bool markSeenId(const QString& id);
    static bool isSeen(const QString& id);
    // The "next" of a step: mark it, run onNext, then move on.
    static std::function<void()> nextAction(platform::CoachMarkController& coach, QString id, OnNext onNext);

    QList<FlowStep> unseenSteps() const;
    QList<FlowStep> mountedSteps(const QWidget* context, const QList<FlowStep>& list) const;

    QCoro::Task<> start(QWidget* context);
    // The overlay over the context's window with those steps, started.
    platform::CoachMarkOverlay* createTutorial(QWidget* context, const QList<FlowStep>& list) const;

    QList<FlowStep> steps;
    bool useSafeArea = false;
};

// The overlay the running tour shows, if any (tests and the second start look at it).
platform::CoachMarkOverlay* currentCoachOverlay();
// Shows an overlay over the navigator's root (or the context's window) and starts it.
platform::CoachMarkOverlay* showCoachOverlay(QWidget* context, QList<platform::CoachMarkStep> steps,
                                             platform::CoachMarkOptions options);

}  // namespace app
