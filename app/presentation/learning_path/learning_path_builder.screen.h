#pragma once
// The plan builder on "/learning-path/builder" (argument {"purpose": "LEARN" | "REVIEW"}): the
// learner names a custom plan, composes its rail of stages (topics or whole topic types), decides
// whether a learn plan ends with the remaining roots, watches what the stages cover and creates
// it, which starts its first session. From 900 wide the topic picker stands in a side pane; below
// it opens as a sheet from the add row. A view over the route's LearningPathBuilderController.
//
// Opening it: openPlanBuilder(purpose) (learning_path.open.h), or push
// LearningPathBuilderScreen::kRoute with {"purpose": wire string}.

#include "app/presentation/learning_path/learning_path.layout.h"
#include "app/presentation/learning_path/widgets/topic_picker.sheet.h"
#include "platform/navigation/nav.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QLineEdit;
class QScrollArea;
class QHBoxLayout;

namespace app {

class LearningPathBuilderController;

class LearningPathBuilderScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr const char kRoute[] = "/learning-path/builder";
    // The route table's entry, with the binding that makes the controller of the route's purpose.
    static platform::Page page();

    explicit LearningPathBuilderScreen(QWidget* parent = nullptr);
    ~LearningPathBuilderScreen() override;

    LearningPathBuilderController& controller() const { return *controller_; }
    LearningPathLayout layoutNow() const { return layout_; }
    // The picker standing in the side pane (two-pane layouts only).
    TopicPickerSheet* embeddedPicker() const { return pane_; }
    QLineEdit* nameField() const { return nameField_; }
    QScrollArea* railScroll() const { return scroll_; }
    QWidget* saveBar() const { return saveBar_; }
    // The callbacks that wire a picker to the controller.
    TopicPickerCallbacks pickerCallbacks();
    void openPicker();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout(bool force = false);
    QWidget* buildRailItems();
    QWidget* buildSaveBar();
    void placeSaveBar();

    std::shared_ptr<LearningPathBuilderController> controller_;
    LearningPathLayout layout_;
    bool editControls_ = true;
    QWidget* body_ = nullptr;
    QHBoxLayout* row_ = nullptr;
    QWidget* railArea_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLineEdit* nameField_ = nullptr;
    QWidget* saveBar_ = nullptr;
    QPointer<TopicPickerSheet> pane_;
    std::optional<qint64> shownRemaining_;  // the remaining number last shown, animated from
};

}  // namespace app
