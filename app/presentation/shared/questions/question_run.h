#pragma once
// What a run of multiple-choice questions against the service does alike, whether a quiz or a
// competition exam: the revision event of an answer, the pause on the verdict before the next
// question, and the question asked before a running set is left.

#include "app/data/models/root_question.model.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

class QFrame;
class QPushButton;
class QWidget;

namespace app {

// For a signed-in learner, queues the answer's revision event (a right answer grades higher);
// none for a question of no root.
void enqueueAnswerRevision(const RootQuestion& question, bool correct);

// The verdict stays on screen a moment, longer after a wrong answer so the right one is read.
class AnswerPause {
public:
    static constexpr int kAfterRightMs = 700;
    static constexpr int kAfterWrongMs = 2000;

    // The pause runs only while `owner` (which holds it) lives.
    explicit AnswerPause(QWidget* owner) : owner_(owner) {}
    bool isRunning() const { return running_; }
    // Unless one runs or the owner is hidden; at its end `advance` runs if the owner is shown
    // (hidden, the next show starts the pause again).
    void start(bool correct, std::function<void()> advance);

private:
    QWidget* owner_;
    bool running_ = false;
};

// The words and object names of the question before leaving.
struct LeaveRunWords {
    QString dialogName;
    QString buttonName;  // the buttons are "<name>.stay" and "<name>.confirm"
    QString title;
    QString text;
    QString confirm;
};

// Lays the question out in `d` (the caller's frame, which may take keys of its own): the title,
// the line, "متابعة الاختبار" (given back) and the red confirming button, each closing the dialog
// with its answer.
QPushButton* fillLeaveRunDialog(QFrame* d, const LeaveRunWords& words);

// Asks one question at a time, in a dialog that only its buttons close.
class LeaveRunQuestion {
public:
    // True once leaving is confirmed. False at once while asking already or with no navigation,
    // and whenever `owner` (which holds this) is gone by the answer.
    QCoro::Task<bool> ask(QWidget* owner, QString route, std::function<QWidget*()> build);

private:
    bool asking_ = false;
};

}  // namespace app
