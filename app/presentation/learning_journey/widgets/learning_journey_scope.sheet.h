#pragma once
// The question asked before a journey over roots of which some are known: only the new ones, all
// of them, a mix of statuses of the learner's own choosing, or (pairs and difference groups) the
// list of groups instead. A grid of choices and a custom stage with one chip per status.

#include "app/data/models/learning_progress.model.h"
#include "app/presentation/learning_journey/learning_journey.open.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QPushButton;

namespace platform {
class TweenRunner;
}

namespace app {

// The sheet's content; answers through onAnswer (the sheet closes with it).
class LearningJourneyScopeSheetContent : public QWidget {
    Q_OBJECT
public:
    LearningJourneyScopeSheetContent(bool showBrowseGroupsOption, std::optional<QString> title, QStringList roots,
                                     std::optional<QList<ProgressLevel>> progress,
                                     std::function<void(LearningJourneyScopeSelection)> onAnswer,
                                     QWidget* parent = nullptr);
    ~LearningJourneyScopeSheetContent() override;

    bool isCustomStage() const { return custom_; }
    const QSet<LearningJourneyRootStatus>& selectedStatuses() const { return selected_; }
    // The status counts, computed once at their first use.
    const QHash<LearningJourneyRootStatus, int>& counts();
    QString contextLine();

    void openCustomStage();
    void backToGrid();
    void toggleStatus(LearningJourneyRootStatus status);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildStage();
    QWidget* buildGrid();
    QWidget* buildCustomStage();
    QWidget* buildHeader();
    void switchStage();
    void refreshStartButton(QPushButton* start);
    void placeStage();
    int stageHeightFor(QWidget* stage, int width) const;
    bool hasCounts() const { return !roots_.isEmpty(); }
    int newCount() { return counts().value(LearningJourneyRootStatus::unlearned); }
    int selectedTotal();

    bool showBrowse_;
    std::optional<QString> title_;
    QStringList roots_;
    std::optional<QList<ProgressLevel>> progress_;
    std::function<void(LearningJourneyScopeSelection)> onAnswer_;
    bool custom_ = false;
    QSet<LearningJourneyRootStatus> selected_;
    std::optional<QHash<LearningJourneyRootStatus, int>> counts_;

    QWidget* stage_ = nullptr;
    // The switch between stages: the old and the new stage painted as pictures while they fade.
    platform::TweenRunner* runner_ = nullptr;
    QPixmap fromPicture_;
    QPixmap toPicture_;
    double progressT_ = 1.0;
    int fromHeight_ = 0;
    int toHeight_ = 0;
};

// showLearningJourneyScopeSheet, the sheet's way in, is declared in the door.

}  // namespace app
