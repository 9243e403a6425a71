#pragma once
// The full screen on which a competition topic's exam is sat. It owns one exam controller for its
// whole life and shows, by the run's phase, a loading ring, the question with its choices two to
// a row, the error view or the summary (the score ring, the counts, retake, back and the
// certificate). Every pop the system or the keyboard asks for goes to handleBack, which asks
// before a running exam is left. Digits 1 to 9 answer by position.

#include "app/data/models/competition.model.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/competition/controllers/competition_exam.controller.h"
#include "app/presentation/shared/questions/question_run.h"
#include "platform/navigation/route_pop_guard.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QKeyEvent;

namespace platform {
class Nav;
}

namespace app {

class GameKeyboardScope;
enum class GameKeyResult;

class CompetitionExamScreen : public QWidget {
    Q_OBJECT
public:
    CompetitionExamScreen(qint64 topicId, QString title, QWidget* parent = nullptr);
    ~CompetitionExamScreen() override;

    CompetitionExamController* controller() { return controller_.get(); }
    GameKeyboardScope* keyboardScope() const { return scope_; }
    QWidget* body() const { return body_; }
    bool isAdvancing() const { return pause_.isRunning(); }
    // The certificate obtained here, else the one the competition already knows for the topic.
    std::optional<CompetitionCertificate> certificate() const;

    // Leaves at once from the summary or the error view, else asks "الخروج من الاختبار؟".
    QCoro::Task<> handleBack();
    GameKeyResult onKey(const QKeyEvent& event);

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent* e) override;

private:
    void follow();
    void build();
    void onAnswerResult();
    QCoro::Task<> onLicensePressed();
    void leave();
    QWidget* buildQuestion();
    QWidget* buildSummary();
    QWidget* buildError();

    qint64 topicId_;
    QString title_;
    OwnedControllerState<CompetitionExamController> controller_;
    GameKeyboardScope* scope_ = nullptr;
    QWidget* holder_ = nullptr;
    QWidget* titleBar_ = nullptr;
    class QLabel* titleLabel_ = nullptr;
    QPointer<QWidget> body_;
    std::optional<CompetitionExamPhase> builtFor_;
    AnswerPause pause_{this};
    LeaveRunQuestion leaveQuestion_;
    std::optional<CompetitionCertificate> issuedCertificate_;
    platform::RoutePopGuard guard_;
};

}  // namespace app
