#pragma once
// "تعلّمك اليوم": the roots learned today against the daily goal, a chip per root that flips out
// a card with its definitions, and one call to action into the learning path. It follows the
// learning service's progress list, so a root learned meanwhile shows at once.

#include "app/data/models/learning_progress.model.h"
#include "app/data/models/offline/offline_records.model.h"
#include "app/infrastructure/errors/failures.h"
#include "app/presentation/learning_path/learning_path.open.h"
#include "platform/views/ticker.h"

#include <QAbstractButton>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace platform {
class DraggableSheet;
}

namespace app {

class FlowLayout;

// The daily goal the learning path keeps (10 while none is stored).
int effectiveDailyGoal();

// The green button of the sheet: its label and a lightning bolt, or a spinner until plan
// learning has opened.
class QuickLearnButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 48;
    explicit QuickLearnButton(QString label, bool arrow = false, QWidget* parent = nullptr);
    bool isBusy() const { return busy_; }
    QSize sizeHint() const override { return {240, kHeight}; }
    // The action run on a tap while idle; the button is busy until it completes.
    std::function<QCoro::Task<>()> action;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QCoro::Task<> go();
    bool busy_ = false;
    bool arrow_ = false;
    platform::Ticker spin_{this};
};

class DailyHarvestSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb kGreen = 0xFF2E9E46;
    static constexpr double kInitial = 0.72, kMin = 0.45, kMax = 0.92;
    explicit DailyHarvestSheet(int goal, QWidget* parent = nullptr);

    int goal() const { return goal_; }
    int count() const { return count_; }
    QStringList chipRoots() const;
    QString countLine() const;
    QString buttonLabel() const;
    QAbstractButton* bottomButton() const { return button_; }
    double chipsEntrance() const { return entrance_; }
    // The definitions of a root for the flip card; only answers that arrived are kept.
    static QCoro::Task<Result<QList<RootDefinitionModel>>> definitionsFor(QString root);

    // As a bottom sheet, the draggable sheet it lives in (none as a dialog or side panel).
    platform::DraggableSheet* draggable() const { return sheet_; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent* e) override;

private:
    void placeContent();
    void rebuild();
    QWidget* makeChip(const ProgressLevel& entry, int index, int count);

    int goal_;
    int count_ = -1;
    QWidget* content_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    platform::DraggableSheet* sheet_ = nullptr;
    bool placed_ = false;
    QWidget* header_ = nullptr;
    QWidget* strip_ = nullptr;
    QLabel* line_ = nullptr;
    QWidget* chips_ = nullptr;
    FlowLayout* flow_ = nullptr;
    QWidget* empty_ = nullptr;
    QAbstractButton* button_ = nullptr;
    QWidget* buttonHost_ = nullptr;
    double entrance_ = 1;
    platform::TweenRunner entranceRunner_{this};
};

// Opens the sheet through the app's sheet presenter with the goal, or the stored daily goal.
QCoro::Task<> showDailyHarvestSheet(std::optional<int> goal = std::nullopt);

}  // namespace app
