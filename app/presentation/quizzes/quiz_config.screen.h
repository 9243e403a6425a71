#pragma once
// Before a quiz: the topic (random or one picked from the topic indexes), the number of
// questions and the time limit, then "ابدأ الاختبار", which replaces this screen with the quiz.

#include "app/data/models/quiz_settings.h"
#include "app/presentation/shared/questions/quiz.style.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

namespace app {


class QuizConfigScreen : public QWidget {
    Q_OBJECT
public:
    explicit QuizConfigScreen(QWidget* parent = nullptr);

    // The settings the current choices make.
    QuizSettings settings() const;
    QuizSegmentedTrack* topicControl() const { return topic_; }
    QuizSegmentedTrack* countControl() const { return count_; }
    QuizSegmentedTrack* durationControl() const { return duration_; }

    void selectRandom();
    QCoro::Task<> pickTopic();
    // Replaces this screen with "/quizzes" carrying the settings.
    void start();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refreshTopic();

    std::optional<int> questionLimit_;
    std::optional<qint64> timeLimitSeconds_;
    std::optional<qint64> topicId_;
    std::optional<QString> topicName_;
    QPointer<QuizSegmentedTrack> topic_;
    QPointer<QuizSegmentedTrack> count_;
    QPointer<QuizSegmentedTrack> duration_;
    bool picking_ = false;
};

}  // namespace app
