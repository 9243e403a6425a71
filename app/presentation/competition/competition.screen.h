#pragma once
// The topics of the current learning competition, one card per topic, under a header drawn like a
// certificate with the competition's name and the certificates earned. Each topic leads to the
// learning journey, a learning goal, the exam and its certificate; the topics are reloaded after
// the exam screen closes, the journey returns and a certificate is issued.

#include "app/data/models/competition.model.h"
#include "app/data/models/group.model.h"
#include "app/presentation/competition/widgets/competition_topic_card.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace app {

// "لا شهادات بعد", "شهادة واحدة", "شهادتان", n " شهادات" for 3 to 10, n " شهادة" above.
QString competitionCertificatesLabel(int count);
// The topic's goal among the groups, in their order: a goal of type "topic" whose type id is the
// topic's id or whose trimmed name is the trimmed title.
std::optional<GroupModel> competitionGoalFor(const CompetitionTopicState& topic, const QList<GroupModel>& groups);
// A colour as the group sheet takes it: 32-bit ARGB in lowercase hexadecimal, no prefix.
QString competitionGoalColorText(const QColor& color);

// The header: the paper, the band, the frame with its diamonds, the seal, the name, the rule, the
// invitation and the certificates row.
class CompetitionHeader : public QWidget {
    Q_OBJECT
public:
    CompetitionHeader(QString name, int certificates, QWidget* parent = nullptr);
    QString certificatesText() const { return competitionCertificatesLabel(certificates_); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString name_;
    int certificates_;
};

class CompetitionScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGridFrom = 900;
    static constexpr int kGoalButtonsFrom = 600;

    explicit CompetitionScreen(CompetitionModel competition, QWidget* parent = nullptr);

    const QList<CompetitionTopicState>& topics() const { return topics_; }
    QList<CompetitionTopicCard*> cards() const;
    CompetitionHeader* header() const { return header_; }
    bool isGrid() const { return grid_; }
    int licensesEarned() const;
    std::optional<GroupModel> goalForTopic(const CompetitionTopicState& topic) const;

    QCoro::Task<> openJourney(CompetitionTopicState topic);
    QCoro::Task<> convertToGoal(CompetitionTopicState topic);
    QCoro::Task<> examPressed(CompetitionTopicState topic);
    QCoro::Task<> getLicensePressed(CompetitionTopicState topic);
    QCoro::Task<> refresh();
    void syncFromController();
    // Builds the list again for the width now.
    void rebuild();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void followWidth();
    QString name_;
    QList<CompetitionTopicState> topics_;
    QScrollArea* scroll_;
    QPointer<QWidget> content_;
    CompetitionHeader* header_ = nullptr;
    bool grid_ = false;
    int builtWidth_ = -1;
};

}  // namespace app
