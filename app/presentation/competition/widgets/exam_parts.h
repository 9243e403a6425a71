#pragma once
// The parts of the exam screen: the counter and timer pills, the question card (a new question
// fades in from 6 % of its width), the choices two to a row, and the summary with its score ring
// and stat cards.

#include "app/data/models/root_question.model.h"
#include "app/presentation/shared/questions/quiz_choice_tile.h"
#include "platform/views/ticker.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QGridLayout;
class QLabel;

namespace app {

class CompetitionExamController;
class QuizChoiceTile;
class CompetitionButton;

inline constexpr QRgb kExamAccent = 0xFFE65100;

// "السؤال " + number, with " من " + total once the total is known.
QString examQuestionPillText(qint64 number, qint64 total);

class ExamCounterTimerRow : public QWidget {
    Q_OBJECT
public:
    explicit ExamCounterTimerRow(CompetitionExamController* controller, QWidget* parent = nullptr);
    QString questionText() const;
    QString timeText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    CompetitionExamController* controller_;
};

class ExamQuestionCard : public QWidget {
    Q_OBJECT
public:
    explicit ExamQuestionCard(CompetitionExamController* controller, QWidget* parent = nullptr);
    QString shownText() const;
    bool isChanging() const { return change_.isRunning(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void onQuestion();
    void paintCard(QPainter& p, const QRectF& box, const QString& text) const;

    CompetitionExamController* controller_;
    std::optional<qint64> shownId_;
    QString shown_;
    QString leaving_;
    double t_ = 1;
    platform::TweenRunner change_{this};
};

class ExamChoicesGrid : public ChoicesGrid {
    Q_OBJECT
public:
    explicit ExamChoicesGrid(CompetitionExamController* controller, QWidget* parent = nullptr);
};

// The summary: mark, passed, whether a certificate is held, the counts and the time.
struct ExamSummaryFigures {
    qint64 mark = 0;
    bool passed = false;
    bool hasCertificate = false;
    qint64 correctCount = 0;
    qint64 wrongCount = 0;
    qint64 elapsedSeconds = 0;
    bool operator==(const ExamSummaryFigures&) const = default;
};

class ExamScoreRing : public QWidget {
    Q_OBJECT
public:
    explicit ExamScoreRing(QWidget* parent = nullptr);
    void setState(double progress, QColor color);
    double progress() const { return progress_; }
    QString centreText() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double progress_ = 0;
    QColor color_;
};

class ExamSummaryView : public QWidget {
    Q_OBJECT
public:
    ExamSummaryView(ExamSummaryFigures figures, std::function<void()> onBack, std::function<void()> onRetry,
                    std::function<void()> onCertificate, QWidget* parent = nullptr);
    // Read afresh on every rebuild of the screen: the ring's animation is not restarted.
    void setFigures(ExamSummaryFigures figures);
    const ExamSummaryFigures& figures() const { return figures_; }
    ExamScoreRing* ring() const { return ring_; }
    CompetitionButton* mainAction() const { return main_; }
    CompetitionButton* backAction() const { return back_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void refresh();
    ExamSummaryFigures figures_;
    std::function<void()> onRetry_, onCertificate_;
    ExamScoreRing* ring_;
    QLabel* headline_;
    QLabel* line_;
    QList<QWidget*> stats_;  // correct, wrong, mark, time
    CompetitionButton* main_;
    CompetitionButton* back_;
    platform::TweenRunner anim_{this};
    bool started_ = false;
    double progress_ = 0;
};

}  // namespace app
