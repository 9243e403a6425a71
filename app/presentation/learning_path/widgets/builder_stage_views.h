#pragma once
// The plan builder's own cards: the name hero, a stage card with its edit controls, the card of
// the remaining roots with its animated number, the save bar and its create button.

#include "app/infrastructure/widgets/tap.widget.h"
#include "app/presentation/learning_path/controllers/learning_path_builder.controller.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QLabel;
class QMenu;
class QAction;

namespace platform {
class TweenRunner;
}

namespace app {

class BusyRing;
class PathText;
class RailRemainderSwitch;

// "اسم الرحلة" / "اسم الخطة" over a borderless field bound to the controller's name.
class BuilderNameHero : public QWidget {
    Q_OBJECT
public:
    explicit BuilderNameHero(LearningPathBuilderController& controller, QWidget* parent = nullptr);
    QLineEdit* field() const { return field_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* field_;
};

class BuilderStageCard : public QWidget {
    Q_OBJECT
public:
    BuilderStageCard(plan_builder::BuilderStage stage, std::optional<qint64> effective, int index, int count, bool editControls,
                     QWidget* parent = nullptr);
    std::function<void()> onRemove;
    std::function<void(int)> onMove;

    QString countLine() const { return countLine_; }
    bool hasHandle() const { return handle_ != nullptr; }
    bool hasMenu() const { return menu_ != nullptr; }
    QAction* moveUpAction() const { return up_; }
    QAction* moveDownAction() const { return down_; }
    QWidget* removeButton() const { return remove_; }
    QWidget* handle() const { return handle_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString countLine_;
    QWidget* handle_ = nullptr;
    QMenu* menu_ = nullptr;
    QAction* up_ = nullptr;
    QAction* down_ = nullptr;
    QWidget* remove_ = nullptr;
};

// The remaining roots: the number animates from the one shown before over 500 ms.
class BuilderRemainingCard : public TapWidget {
    Q_OBJECT
public:
    BuilderRemainingCard(LearningPathBuilderController& controller, std::optional<qint64> shownBefore, QWidget* parent = nullptr);
    QString numberText() const;
    bool isIncluded() const { return included_; }
    RailRemainderSwitch* toggle() const { return switch_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void tapped() override;

private:
    LearningPathBuilderController& controller_;
    bool included_;
    std::optional<qint64> target_;
    double shown_ = 0;
    PathText* number_;
    RailRemainderSwitch* switch_;
    platform::TweenRunner* tween_;
};

// 48 high: a teal gradient when enabled, flat grey when not, a spinner before the label while busy.
class CreateJourneyButton : public ActionTapWidget {
    Q_OBJECT
public:
    CreateJourneyButton(bool enabled, bool busy, QString label, std::function<void()> onTap, QWidget* parent = nullptr);
    QString label() const { return label_; }
    bool isBusy() const { return busy_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    bool busy_;
    BusyRing* spinner_ = nullptr;
};

// The coverage line (or the preview's failure) over the create button, fading the rail under it.
class BuilderSaveBar : public QWidget {
    Q_OBJECT
public:
    BuilderSaveBar(LearningPathBuilderController& controller, double columnWidth, QWidget* parent = nullptr);
    QString lineText() const;
    CreateJourneyButton* button() const { return button_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double columnWidth_;
    QLabel* line_ = nullptr;
    CreateJourneyButton* button_;
};

}  // namespace app
