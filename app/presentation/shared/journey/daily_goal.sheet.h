#pragma once
// The daily goal: how many roots one learning or review session takes, picked from five fixed
// options in a bottom sheet. The sheet only answers the choice; its callers store and apply it.

#include "app/infrastructure/widgets/tap.widget.h"

#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace platform {
class TweenRunner;
}

namespace app {

class DailyGoalOption;
class DailyGoalConfirmButton;

inline const QList<int> kDailyGoalOptions{5, 10, 15, 20, 30};

// The sheet's content. Arrow keys move the choice, Enter confirms.
class DailyGoalSheetContent : public QWidget {
    Q_OBJECT
public:
    // initialGoal outside the options opens at 10.
    DailyGoalSheetContent(int initialGoal, std::function<void(int)> onConfirm, QWidget* parent = nullptr);

    int selected() const { return selected_; }
    void select(int goal);
    void confirm();
    QString confirmLabel() const;
    DailyGoalOption* option(int goal) const;
    DailyGoalConfirmButton* confirmButton() const { return confirm_; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void place();
    int headerTop() const;

    int selected_;
    std::function<void(int)> onConfirm_;
    QList<DailyGoalOption*> options_;
    DailyGoalConfirmButton* confirm_ = nullptr;
    QWidget* grabber_ = nullptr;
};

// One option: its number large with "جذر" under it; the selected look fades in over 180 ms.
class DailyGoalOption : public QWidget {
    Q_OBJECT
public:
    DailyGoalOption(int value, bool selected, std::function<void()> onTap, QWidget* parent = nullptr);
    int value() const { return value_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    // 0 (plain) .. 1 (selected): where the change of look stands.
    double selectedness() const { return t_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int value_;
    bool selected_;
    double t_;
    std::function<void()> onTap_;
    platform::TweenRunner* runner_ = nullptr;
};

// The full-width button in the primary colour.
class DailyGoalConfirmButton : public ActionTapWidget {
    Q_OBJECT
public:
    DailyGoalConfirmButton(std::function<void()> onTap, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

// Completes with the chosen goal, or none when the sheet was dismissed. review shows it in the
// revision colours; the texts stay the same.
QCoro::Task<std::optional<int>> showDailyGoalSheet(std::optional<int> current, bool review = false);

}  // namespace app
