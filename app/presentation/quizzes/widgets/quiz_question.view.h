#pragma once
// The parts of a question on screen: the question card (a new question slides in from the end
// side while the old one leaves toward the start), the choices in rows of two, and the band's
// progress line with the question counter and the quiz clock (red near the end, pulsing in the
// last ten seconds of a time limit).

#include "app/data/models/root_question.model.h"
#include "app/presentation/shared/questions/quiz_choice_tile.h"
#include "platform/views/ticker.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QGridLayout;
class QLabel;
class QScrollArea;

namespace app {

class QuizChoiceTile;
class QuizzesController;

class QuizQuestionHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int kChangeMs = 420;
    explicit QuizQuestionHeader(QuizzesController* controller, QWidget* parent = nullptr);
    QString shownText() const;
    bool isChanging() const { return change_.isRunning(); }
    // The change's linear progress t (0…1).
    double changeProgress() const { return t_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void onQuestion();
    void capText();
    QuizzesController* controller_;
    QWidget* card_;
    QScrollArea* scroll_;
    QLabel* text_;
    std::optional<qint64> shownId_;
    QPixmap old_, new_;
    double t_ = 1;
    platform::TweenRunner change_{this};
};

class QuizChoicesGrid : public ChoicesGrid {
    Q_OBJECT
public:
    explicit QuizChoicesGrid(QuizzesController* controller, QWidget* parent = nullptr);
};

class QuizProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit QuizProgressBar(QuizzesController* controller, QWidget* parent = nullptr);
    double fill() const { return fill_; }
    QString counterText() const;
    QString clockText() const;
    QColor clockColor() const;
    bool isPulsing() const { return pulse_.isActive(); }
    double pulseScale() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();
    double targetFill() const;
    QuizzesController* controller_;
    double fill_ = 0;
    platform::TweenRunner fillTween_{this};
    platform::Ticker pulse_{this};
};

// The question area's keys: 1 to 6 (main row or keypad) answer the first to sixth choice.
class QuizAnswerKeys : public QWidget {
    Q_OBJECT
public:
    QuizAnswerKeys(QuizzesController* controller, QWidget* child, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    QuizzesController* controller_;
    bool focused_ = false;
};

}  // namespace app
