#pragma once
// The stage of the user's active learning plan that is next to be finished, with how many of its
// roots are learned; or, without such a stage, an invitation to start or choose a plan. Everything
// it shows comes from the learning-path and learning services' observables.

#include "app/data/models/learning_path.model.h"
#include "app/presentation/progress/widgets/jewel.widget.h"

#include <QSet>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace app {

class GoalsStageView;

class GoalsOverviewCard : public JewelCard {
    Q_OBJECT
public:
    explicit GoalsOverviewCard(QWidget* parent = nullptr);

    // What the card shows.
    bool showsStage() const { return stage_.has_value(); }
    const std::optional<PlanBlock>& stage() const { return stage_; }
    int done() const { return done_; }
    double fraction() const;
    QString countText() const;
    bool isCompletedState() const { return completed_; }
    QString emptyTitle() const;
    QString emptyText() const;
    QString emptyButtonText() const;
    QPushButton* emptyButton() const { return button_; }
    AnimatedFill* stageFill() const;
    QWidget* stageView() const;

protected:
    void showEvent(QShowEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    void recompute();
    void applyButtonIcon();
    QCoro::Task<> warmUp();
    QSet<QString> learnedRoots() const;

    QStackedWidget* stack_ = nullptr;
    GoalsStageView* stageView_ = nullptr;
    QWidget* emptyView_ = nullptr;
    QLabel* emptyTitle_ = nullptr;
    QLabel* emptyText_ = nullptr;
    QPushButton* button_ = nullptr;
    std::optional<PlanBlock> stage_;
    int done_ = 0;
    bool completed_ = false;
    bool warmed_ = false;
};

}  // namespace app
