#pragma once
// One topic of the competition on its screen: where the learner stands on the topic's road (learn
// every root, pass the exam with 80 or more, get the certificate), the stage chip and goal chip,
// the animated progress row with the last result, the goal button, and the exam and certificate
// buttons. The card only draws and reports: every action is given to it.

#include "app/data/models/competition.model.h"
#include "app/data/models/group.model.h"
#include "platform/views/ticker.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>

namespace app {

enum class CompetitionTopicStage { inProgress, readyForExam, examFailed, licenseAvailable, licensed };

// "_TopicStage." followed by the value's name.
QString toString(CompetitionTopicStage stage);
QString stageChipText(CompetitionTopicStage stage);

struct CompetitionTopicState {
    qint64 id = 0;
    QString title;
    QStringList roots;
    qint64 learned = 0;
    qint64 total = 0;
    std::optional<qint64> mark;
    std::optional<qint64> attemptId;
    std::optional<CompetitionCertificate> certificate;

    static CompetitionTopicState from(const CompetitionTopic& topic);
    CompetitionTopicStage stage() const;
    bool canGetLicense() const { return mark.value_or(0) >= kCompetitionPassMark && !certificate; }
    bool isThematic() const;
    double learnProgress() const;
    bool isComplete() const { return total >= 1 && learned >= total; }
    bool operator==(const CompetitionTopicState&) const = default;
};

// The filled or outlined action of a card, pulsing when it asks for attention.
class CompetitionCardActionButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Spec {
        QString icon;
        QString label;
        bool enabled = false;
        bool primary = false;
        bool done = false;
        bool pulse = false;
        QColor accent, deepAccent;
        QString disabledHint;
    };
    CompetitionCardActionButton(Spec spec, std::function<void()> action, QWidget* parent = nullptr);
    const Spec& spec() const { return spec_; }
    // The glow now: 0.25..0.55 while pulsing, else 0.3.
    double glowOpacity() const;
    bool isPulsing() const { return pulse_.isActive(); }
    QSize sizeHint() const override;
    // A tap: the action when enabled, the hint as a tooltip otherwise.
    void activate();

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void followPulse();
    Spec spec_;
    std::function<void()> action_;
    platform::Ticker pulse_{this};
};

class CompetitionTopicCard : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> journey, goal, exam, certificate;
    };
    CompetitionTopicCard(CompetitionTopicState topic, std::optional<GroupModel> goal, Actions actions, bool showGoalButton,
                         QWidget* parent = nullptr);

    const CompetitionTopicState& topic() const { return topic_; }
    QColor accent() const;
    QColor deepAccent() const;
    QString iconName() const;
    // The progress shown now (animated towards learnProgress).
    double shownProgress() const { return shown_; }
    QString progressText() const;
    // Empty without a mark.
    QString resultText() const;
    QStringList chipTexts() const;
    QString affordanceText() const;
    QAbstractButton* goalButton() const { return goalButton_; }
    CompetitionCardActionButton* examButton() const { return exam_; }
    CompetitionCardActionButton* certificateButton() const { return certificate_; }
    QWidget* upperPart() const { return upper_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    friend class TopicUpperPart;
    void layoutChildren();
    int upperHeight() const;

    CompetitionTopicState topic_;
    std::optional<GroupModel> goal_;
    Actions actions_;
    bool showGoalButton_;
    QWidget* upper_;
    QAbstractButton* goalButton_ = nullptr;
    CompetitionCardActionButton* exam_;
    CompetitionCardActionButton* certificate_;
    double shown_ = 0;
    bool started_ = false;
    platform::TweenRunner progressTween_{this};
};

}  // namespace app
