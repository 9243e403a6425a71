#pragma once
// The timeline card of a run: a header that names the running step (live) or counts the steps
// (finished) and expands the list of step rows below it.

#include "app/data/models/agents/agent.model.h"
#include "platform/views/ticker.h"

#include <QWidget>

class QVBoxLayout;

namespace app {

class TimelineHeader;

class RunTimeline : public QWidget {
    Q_OBJECT
public:
    RunTimeline(QList<AgentRunStepPtr> steps, bool live, QWidget* parent = nullptr);

    // The live view hands each new copy of the steps to the same timeline, which keeps its state.
    void setSteps(QList<AgentRunStepPtr> steps);
    bool isExpanded() const { return expanded_; }
    void toggle();
    QString headerLabel() const;
    int stepRowCount() const;

    // Below a second in milliseconds ("م.ث"), else whole seconds rounded half away from zero
    // ("ث"), in Arabic-Indic digits.
    static QString formatLatency(qint64 ms);
    static QString headerLabelFor(const QList<AgentRunStepPtr>& steps, bool live);

private:
    void rebuildRows();
    void animateBody(bool expanding);

    QList<AgentRunStepPtr> steps_;
    bool live_;
    bool expanded_ = false;
    TimelineHeader* header_;
    QWidget* body_;
    QVBoxLayout* rows_;
    platform::TweenRunner bodyTween_{this};
};

}  // namespace app
