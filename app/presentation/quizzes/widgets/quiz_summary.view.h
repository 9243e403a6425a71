#pragma once
// What the quiz screen shows once a quiz has ended: the share of right answers as a ring that
// fills once over a second, the verdict, why the quiz ended, four figures and two buttons.

#include "platform/views/ticker.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace app {

// The ring's colour and figure for an animated share p (0…1): green from 70 %.
int quizScorePercent(double share);
QColor quizScoreColor(double share);
// The verdict by the exact share of right answers.
QString quizVerdict(int correct, int incorrect);

class QuizScoreRing : public QWidget {
    Q_OBJECT
public:
    explicit QuizScoreRing(QWidget* parent = nullptr);
    void setValue(double p);
    double value() const { return p_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double p_ = 0;
};

class QuizSummaryView : public QWidget {
    Q_OBJECT
public:
    QuizSummaryView(int correctCount, int incorrectCount, qint64 elapsedSeconds, std::optional<QString> subtitle,
                    std::function<void()> onBack, std::function<void()> onRestart, QWidget* parent = nullptr);
    // New figures rebuild the numbers and the verdict; the ring's animation is not restarted.
    void setFigures(int correctCount, int incorrectCount, qint64 elapsedSeconds, std::optional<QString> subtitle);
    QuizScoreRing* ring() const { return ring_; }
    QString verdict() const;
    // The four figures as shown: right, wrong, total, time.
    QStringList figures() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void refresh();
    int correct_, incorrect_;
    qint64 seconds_;
    std::optional<QString> subtitle_;
    QuizScoreRing* ring_;
    QLabel* verdict_;
    QLabel* subtitleLabel_;
    QList<QLabel*> values_;
    platform::TweenRunner fill_{this};
    bool started_ = false;
};

}  // namespace app
