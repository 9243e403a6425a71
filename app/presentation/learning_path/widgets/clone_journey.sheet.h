#pragma once
// The sheet shown when the learner tries to change a platform plan: why it cannot be edited, a
// preview of the original and the copy, and the button that makes the copy (the caller's action,
// which answers true once the copy is made and loaded). Dismissing it answers false.

#include "app/data/models/learning_path.model.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class QPushButton;

namespace app {

// The plan's name, then " — نسختي"; a copy of a copy gets the suffix again.
QString cloneNameFor(const LearningPlan& plan);

class CloneJourneySheetContent : public QWidget {
    Q_OBJECT
public:
    using CloneAction = std::function<QCoro::Task<bool>()>;
    CloneJourneySheetContent(LearningPlan plan, CloneAction clone, std::function<void(bool)> onAnswer,
                             QWidget* parent = nullptr);

    bool isBusy() const { return busy_; }
    QWidget* cloneButton() const { return cloneButton_; }
    QPushButton* notNowButton() const { return notNow_; }
    QCoro::Task<> clone();

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setBusy(bool busy);

    LearningPlan plan_;
    CloneAction clone_;
    std::function<void(bool)> onAnswer_;
    bool busy_ = false;
    QWidget* cloneButton_ = nullptr;
    QPushButton* notNow_ = nullptr;
};

// Completes with true when the copy was made, false otherwise (dismissed, "ليس الآن").
QCoro::Task<bool> showCloneJourneySheet(CloneJourneySheetContent::CloneAction clone, bool review, LearningPlan plan);

}  // namespace app
