#pragma once
// The learner's path ("/learning-path", learn or review): the active plan as a journey rail of
// stages under a hero card, with the add-stage row, the remaining roots and, once all is learned,
// the completion card; from 900 wide a side pane beside the rail shows the selected stage's
// roots or the plan list. Without an active plan the screen offers the platform's plans. Every
// change of a plan goes through the route's LearningPathController; the screen keeps only what
// is selected, which tab the pane shows and the entry animation.

#include "app/data/models/learning_path.model.h"
#include "app/infrastructure/widgets/painted_button.widget.h"
#include "app/infrastructure/widgets/tap.widget.h"
#include "app/presentation/learning_path/learning_path.layout.h"
#include "platform/views/ticker.h"

#include <QAbstractButton>
#include <QColor>
#include <QLayout>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace platform {
class ReorderableColumn;
class SwipeDismissRow;
class Effect;
}  // namespace platform

namespace app {

class IconButton;
class LearningPathController;
class PlanSidePane;
class PlansPanel;
class StageCard;
class PlanHero;
class RemainingRailCard;
class RemainingOffCard;
class CompletionCard;

// Colours a view picks at paint time, from the theme and rail accents at its place.
using PathColor = std::function<QColor(const QWidget*)>;

// A line (or a few) of text painted in a colour of the theme at its place; elided at maxLines.
class PathText : public QWidget {
    Q_OBJECT
public:
    PathText(QString text, double size, int weight, PathColor color, int maxLines = 1, QWidget* parent = nullptr);
    QString text() const { return text_; }
    void setText(const QString& text);
    void setAlignment(Qt::Alignment alignment);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return maxLines_ != 1; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font() const;
    // One line's height as its fonts lay it out (never less than the leading face's line spacing).
    double lineStep() const;
    QString text_;
    double size_;
    int weight_;
    PathColor color_;
    int maxLines_;
    Qt::Alignment alignment_ = Qt::AlignLeading | Qt::AlignVCenter;
};

// A rounded button painted in colours read at paint time; with busy on it shows a small spinner.
class PathButton : public PaintedButton {
    Q_OBJECT
public:
    struct Look {
        PathColor fill;     // none: transparent
        PathColor ink;
        PathColor outline;  // none: no outline
        int height = 40;
        double fontSize = 14;
        double radius = -1;  // -1: fully rounded
        int padding = 16;
    };
    PathButton(QString text, Look look, QWidget* parent = nullptr);
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }
    // The label's colour at this moment.
    QColor ink() const { return look_.ink(this); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
    bool busy_ = false;
    platform::Ticker spin_{this};
};

// --- The screen ----------------------------------------------------------------------------

class LearningPathScreen : public QWidget {
    Q_OBJECT
public:
    enum class BodyKind { none, loading, error, plan, picker };
    explicit LearningPathScreen(LearningPathController* controller, QWidget* parent = nullptr);

    LearningPathController* controller() const { return controller_; }
    BodyKind bodyKind() const { return kind_; }
    QWidget* body() const { return body_; }
    class PlanBody* planBody() const;
    IconButton* createButton() const { return create_; }
    QString title() const;

private:
    void refreshBody();

    QPointer<LearningPathController> controller_;
    QVBoxLayout* column_ = nullptr;
    IconButton* create_ = nullptr;
    QPointer<QWidget> body_;
    BodyKind kind_ = BodyKind::none;
};

// The plan on its rail (and the side pane in two-pane layouts).
class PlanBody : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kEntryMs = 900;
    static inline const QString kRemainingKey = QStringLiteral("remaining");

    explicit PlanBody(LearningPathController* controller, QWidget* parent = nullptr);

    LearningPathLayout layoutNow() const { return layout_; }
    bool editControls() const;
    // The key the pane shows (two-pane layouts): a stage key, "remaining", or "".
    QString resolveSelection() const;
    std::optional<QString> selectedKey() const { return selectedKey_; }
    void select(const QString& key);
    bool showPlans() const { return showPlans_; }
    void setShowPlans(bool on);
    // The hero's and the completion card's action.
    void openPlans();

    // The entry animation (0..1) and what rail item i of n shows of it.
    double entry() const { return entry_; }
    static double slotValue(double entry, int index, int count);
    int railItemCount() const { return itemCount_; }

    QScrollArea* rail() const { return rail_; }
    platform::ReorderableColumn* stageColumn() const { return stages_; }
    PlanSidePane* sidePane() const { return pane_; }
    PlanHero* hero() const { return hero_; }
    QList<StageCard*> stageCards() const;
    StageCard* stageCard(const QString& key) const;
    RemainingRailCard* remainingCard() const;
    RemainingOffCard* remainingOffCard() const;
    CompletionCard* completionCard() const;
    QLabel* reorderHint() const;
    QWidget* addRow() const { return addRow_; }
    int rebuildCount() const { return rebuilds_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void relayout();
    void rebuildRail();
    void rebuildPane();
    void applySelection();
    void applyEntry();
    QWidget* animated(QWidget* item, int index);
    // Rail item i inside its entry slot, the slot a child of parent, the item made by make(slot).
    QWidget* animated(int index, QWidget* parent, const std::function<QWidget*(QWidget*)>& make);
    void onReorder(int from, int to);
    void onLongPress(int index);

    QPointer<LearningPathController> controller_;
    LearningPathLayout layout_;
    std::optional<QString> selectedKey_;
    bool showPlans_ = false;
    bool edit_ = false;
    double entry_ = 0;
    bool entryStarted_ = false;
    platform::Ticker entryTicker_{this};
    int itemCount_ = 0;
    int rebuilds_ = 0;

    QScrollArea* rail_ = nullptr;
    QWidget* railContent_ = nullptr;
    QVBoxLayout* railColumn_ = nullptr;
    PlanHero* hero_ = nullptr;
    platform::ReorderableColumn* stages_ = nullptr;
    QWidget* header_ = nullptr;  // the completion card's place
    QWidget* footer_ = nullptr;
    QPointer<CompletionCard> completion_;
    QPointer<RemainingRailCard> remaining_;
    QPointer<RemainingOffCard> remainingOff_;
    QPointer<QLabel> hint_;
    QPointer<QWidget> addRow_;
    QList<QPointer<QWidget>> entrySlots_;
    PlanSidePane* pane_ = nullptr;
    QWidget* paneHolder_ = nullptr;
    platform::Effect* railEffect_ = nullptr;
    platform::Effect* paneEffect_ = nullptr;
};

// --- Rail cards ----------------------------------------------------------------------------

// A card whose layout sets its height for a width; it asks for at least minWidth across. Its base
// is a plain widget, or the kit's tap widget for a card that is one tap target.
template <class Base = QWidget>
class LaidOutCardOf : public Base {
public:
    template <class... BaseArgs>
    explicit LaidOutCardOf(int minWidth, BaseArgs&&... args) : Base(std::forward<BaseArgs>(args)...), minWidth_(minWidth) {}
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return this->layout() ? this->layout()->totalHeightForWidth(width) : 0; }
    QSize sizeHint() const override {
        const int w = std::max(minWidth_, this->width());
        return {w, heightForWidth(w)};
    }

private:
    int minWidth_;
};
using LaidOutCard = LaidOutCardOf<>;

// A stage on the rail: its state's look, title row with chip and controls, count line, bar and,
// on the current stage, the start button.
class StageCard : public LaidOutCardOf<TapWidget> {
    Q_OBJECT
public:
    struct Input {
        PlanBlock block;
        int learned = 0;
        bool current = false;
        bool done = false;
        bool review = false;
        bool selected = false;
        std::function<void()> onTap;
        std::function<void()> onStart;
        QWidget* controls = nullptr;
    };
    explicit StageCard(Input input, QWidget* parent = nullptr);
    const PlanBlock& block() const { return in_.block; }
    bool isCurrent() const { return in_.current; }
    bool isDone() const { return in_.done; }
    bool isSelected() const { return in_.selected; }
    void setSelected(bool selected);
    QString countLine() const;
    static QString countLine(bool review, bool done, int learned, qint64 total);
    QString chipText() const;
    PathButton* startButton() const { return start_; }
    QWidget* controls() const { return in_.controls; }
    double barFraction() const;
    void tap();


protected:
    void paintEvent(QPaintEvent* event) override;
    void tapped() override { tap(); }

private:
    Input in_;
    PathButton* start_ = nullptr;
};

// The handle and the menu at the end of a stage card's title row.
class StageControls : public QWidget {
    Q_OBJECT
public:
    enum class Action { moveUp, moveDown, remove, copy };
    StageControls(LearningPathController* controller, PlanBlock block, int index, int count, bool custom,
                  QWidget* parent = nullptr);
    QWidget* handle() const { return handle_; }
    QAbstractButton* menuButton() const { return menuButton_; }
    // The menu's choices in order, with whether each is enabled.
    QList<std::pair<Action, bool>> actions() const;
    void run(Action action);
    static QString label(Action action);

private:
    QPointer<LearningPathController> controller_;
    PlanBlock block_;
    int index_, count_;
    bool custom_;
    QWidget* handle_ = nullptr;
    QAbstractButton* menuButton_ = nullptr;
};

// The plan's hero: name, the switch pill, the progress line, and the percentage counted up.
class PlanHero : public LaidOutCard {
    Q_OBJECT
public:
    static constexpr qint64 kCountUpMs = 800;
    PlanHero(LearningPathController* controller, std::function<void()> openPlans, QWidget* parent = nullptr);
    void refresh();
    double shownFraction() const { return shown_; }
    double targetFraction() const { return target_; }
    QString percentText() const;
    QString progressLine() const;
    QWidget* switchArea() const { return switchArea_; }


protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<LearningPathController> controller_;
    std::function<void()> openPlans_;
    QWidget* switchArea_ = nullptr;
    PathText* name_ = nullptr;
    PathText* line_ = nullptr;
    QWidget* due_ = nullptr;
    QHBoxLayout* under_ = nullptr;
    double shown_ = 0;
    double target_ = 0;
    platform::TweenRunner counter_{this};
};

class RemainingRailCard : public LaidOutCard {
    Q_OBJECT
public:
    RemainingRailCard(int learned, qint64 total, std::function<void()> onTap, bool selected, bool mayExclude,
                      std::function<void()> onExclude, QWidget* parent = nullptr);
    QString countLine() const;
    QWidget* remainderSwitch() const { return switch_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    void tap();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int learned_;
    qint64 total_;
    std::function<void()> onTap_;
    bool selected_;
    QWidget* switch_ = nullptr;
};

class RemainingOffCard : public QWidget {
    Q_OBJECT
public:
    RemainingOffCard(qint64 outside, std::function<void()> onInclude, QWidget* parent = nullptr);
    QString countLine() const;
    QWidget* remainderSwitch() const { return switch_; }
    bool isEnabledCard() const { return bool(onInclude_); }
    void tap();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    qint64 outside_;
    std::function<void()> onInclude_;
    QWidget* switch_ = nullptr;
};

// Learn plans only: everything in the plan is learned.
class CompletionCard : public LaidOutCard {
    Q_OBJECT
public:
    CompletionCard(LearningPathController* controller, std::function<void()> openPlans, QWidget* parent = nullptr);
    PathButton* buildButton() const { return build_; }
    PathButton* browseButton() const { return browse_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PathButton* build_ = nullptr;
    PathButton* browse_ = nullptr;
};

// --- Side pane -----------------------------------------------------------------------------

class PaneTab : public PaintedButton {
    Q_OBJECT
public:
    PaneTab(QString label, bool selected, QWidget* parent = nullptr);
    void setSelectedTab(bool selected);
    bool isSelectedTab() const { return selected_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool selected_;
    double t_;
    platform::TweenRunner runner_{this};
};

class StageDetail;

class PlanSidePane : public QWidget {
    Q_OBJECT
public:
    PlanSidePane(LearningPathController* controller, QString key, bool showPlans, bool editControls,
                 std::function<void(bool)> setShowPlans, QWidget* parent = nullptr);
    PaneTab* stageTab() const { return stageTab_; }
    PaneTab* plansTab() const { return plansTab_; }
    StageDetail* detail() const { return detail_; }
    PlansPanel* plansPanel() const { return plans_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PaneTab* stageTab_ = nullptr;
    PaneTab* plansTab_ = nullptr;
    StageDetail* detail_ = nullptr;
    PlansPanel* plans_ = nullptr;
};

class StageRootChip : public PaintedButton {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 104;
    static constexpr int kHeight = 40;
    StageRootChip(QString root, bool learned, QWidget* parent = nullptr);
    QString root() const { return root_; }
    bool isLearned() const { return learned_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString root_;
    bool learned_;
};

// The selected stage's (or the remaining roots') title, progress, button and root tiles.
class StageDetail : public QWidget {
    Q_OBJECT
public:
    StageDetail(LearningPathController* controller, QString key, QWidget* parent = nullptr);
    QString key() const { return key_; }
    bool isEmptyDetail() const;
    QString titleText() const;
    QString countLine() const;
    QString buttonText() const;
    PathButton* button() const;
    QList<StageRootChip*> chips() const;
    QWidget* rootsState() const;  // the spinner or the empty line, when shown

private:
    void rebuild();
    QPointer<LearningPathController> controller_;
    QString key_;
    QScrollArea* scroll_ = nullptr;
};

// --- Picker and plans sheet ----------------------------------------------------------------

// The screen's body without an active plan: the platform's plans and the builder card.
class PlanPicker : public QWidget {
    Q_OBJECT
public:
    explicit PlanPicker(LearningPathController* controller, QWidget* parent = nullptr);
    bool isEmptyState() const;
    QList<QAbstractButton*> joinButtons() const;

private:
    void rebuild();
    QPointer<LearningPathController> controller_;
    QVBoxLayout* column_ = nullptr;
    QPointer<QWidget> content_;
    bool empty_ = false;
};

// The learner's plans: the active one, the others (swipe to delete), the platform's plans not
// joined yet, the create card and the daily goal. In the plans sheet and in the side pane.
class PlansPanel : public QWidget {
    Q_OBJECT
public:
    PlansPanel(LearningPathController* controller, bool showDelete, std::function<void()> close, bool grabber,
               bool fillHeight, QWidget* parent = nullptr);
    QList<platform::SwipeDismissRow*> planRows() const;
    QWidget* heroCard() const;
    QStringList sectionLabels() const;
    QString hintText() const;
    QWidget* goalPill() const;
    QWidget* createCard() const;
    QList<QWidget*> joinableRows() const;
    int rebuildCount() const { return rebuilds_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

private:
    void rebuild();
    QPointer<LearningPathController> controller_;
    bool showDelete_;
    std::function<void()> close_;
    bool grabber_, fillHeight_;
    QVBoxLayout* column_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* list_ = nullptr;
    QPointer<QWidget> goal_;
    int rebuilds_ = 0;
};

// Opens the plans panel as a sheet (bottom under 840 wide, at most 78 % of the window high; an
// end panel from 840).
QCoro::Task<> showPlansSheet(LearningPathController* controller);
// Asks before a plan is deleted (custom) or left (platform); true once it is gone from the
// learner's plans.
QCoro::Task<bool> confirmRemovePlan(LearningPathController* controller, LearningPlan plan);

}  // namespace app
