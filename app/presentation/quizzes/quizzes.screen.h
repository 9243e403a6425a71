#pragma once
// The screen of "/quizzes": a loading state, the question under the violet band with the
// progress line and the clock, the verdict on the tiles and the pause before the next question,
// the summary, and the states for no question and for a failed request. Every back request
// (the system's, Escape, the back links) asks before a running quiz is ended; with no question
// on screen there is no quiz to end, and back leaves.

#include "app/presentation/shared/questions/question_run.h"
#include "platform/navigation/nav.h"
#include "platform/navigation/route_pop_guard.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

namespace app {

class QuizzesController;

class QuizzesScreen : public QWidget {
    Q_OBJECT
public:
    explicit QuizzesScreen(QWidget* parent = nullptr);
    ~QuizzesScreen() override;

    QuizzesController* controller() const { return controller_; }
    QWidget* body() const { return body_; }
    bool isRevealing() const { return pause_.isRunning(); }
    // The back request: asks "إنهاء الاختبار؟" while a question is on screen, else leaves. Once the
    // user ends the quiz, afterEnd (a navigation that met the question) runs.
    QCoro::Task<> handleBack(std::function<void()> afterEnd = {});
    // The route's entry in the table.
    static platform::Page page();

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    enum class Kind { loading, question, summary, empty, error };
    void follow();
    void build(Kind kind);
    void onAnswerResult();
    void leave();
    // A question is on screen: back asks before ending the quiz.
    bool quizRunning() const;
    QWidget* buildQuestion();
    QWidget* buildSummary();

    QuizzesController* controller_;
    QPointer<QWidget> body_;
    std::optional<Kind> kind_;
    AnswerPause pause_{this};
    bool builtPhone_ = false;
    LeaveRunQuestion leaveQuestion_;
    platform::RoutePopGuard guard_;
};

}  // namespace app
