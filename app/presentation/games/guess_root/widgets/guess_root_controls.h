#pragma once
// The controls the guess-the-root set-up steps and turn views are built from: the step page with
// its dots, chips, the seconds stepper, the meaning switch row, the mode cards, the team-name
// field, the team name plate, the mode badge and the how-to panel. None keeps game state: each is
// given what it shows and calls back.

#include "app/presentation/games/guess_root/widgets/guess_root_identity.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace platform {
class ToggleSwitch;
class TweenRunner;
}  // namespace platform

namespace app {

class GameButton;

// One selectable chip of a choice.
class GuessRootChip : public QAbstractButton {
    Q_OBJECT
public:
    GuessRootChip(QString label, ArcadePalette palette, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    ArcadePalette palette_;
    bool selected_ = false;
    double blend_ = 0;
    platform::TweenRunner* tween_ = nullptr;
};

// A titled row of chips in a centred wrap, and its caption.
class GuessRootChips : public QWidget {
    Q_OBJECT
public:
    GuessRootChips(QString title, QStringList labels, std::optional<int> selected, std::function<void(int)> onSelect,
                   ArcadePalette palette, QString caption = {}, QWidget* parent = nullptr);
    const QList<GuessRootChip*>& chips() const { return chips_; }
    QString caption() const;

private:
    QList<GuessRootChip*> chips_;
    QLabel* caption_ = nullptr;
};

class GuessRootStepper : public QWidget {
    Q_OBJECT
public:
    GuessRootStepper(int value, QString caption, ArcadePalette palette, std::function<void()> minus, std::function<void()> plus,
                     QWidget* parent = nullptr);
    QAbstractButton* minusButton() const { return minus_; }
    QAbstractButton* plusButton() const { return plus_; }
    QString valueText() const;
    QString caption() const;

private:
    QAbstractButton* minus_ = nullptr;
    QAbstractButton* plus_ = nullptr;
    QLabel* value_ = nullptr;
    QLabel* caption_ = nullptr;
};

class GuessRootSwitchRow : public QWidget {
    Q_OBJECT
public:
    GuessRootSwitchRow(bool on, ArcadePalette palette, std::function<void(bool)> onChange, QWidget* parent = nullptr);
    platform::ToggleSwitch* toggle() const { return switch_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    platform::ToggleSwitch* switch_ = nullptr;
};

class GuessRootChoiceCard : public QAbstractButton {
    Q_OBJECT
public:
    GuessRootChoiceCard(GuessRootMode mode, bool selected, ArcadePalette palette, QWidget* parent = nullptr);
    bool isSelected() const { return selected_; }
    GuessRootMode mode() const { return mode_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    GuessRootMode mode_;
    bool selected_;
    ArcadePalette palette_;
};

// A team's name row: its dot, the field (the screen's own editor, kept across rebuilds) and its number.
class TeamNameField : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 18;
    TeamNameField(int team, QLineEdit* editor, QWidget* parent = nullptr);
    QLineEdit* editor() const { return editor_; }
    // Gives the editor back to its owner before the row goes.
    void release(QWidget* keeper);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int team_;
    QLineEdit* editor_;
};

// A team's name in its colour, shrunk to fit one line, with its points under it when given.
class TeamNamePlate : public QWidget {
    Q_OBJECT
public:
    TeamNamePlate(QString name, TeamStyle style, double size, std::optional<int> score = std::nullopt, QWidget* parent = nullptr);
    QString name() const { return name_; }
    QString scoreLine() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString name_;
    TeamStyle style_;
    double size_;
    std::optional<int> score_;
};

class ModeBadge : public QWidget {
    Q_OBJECT
public:
    ModeBadge(GuessRootMode mode, TeamStyle style, bool large, QWidget* parent = nullptr);
    QString text() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    GuessRootMode mode_;
    TeamStyle style_;
    bool large_;
};

// The panel at the top of the first step: how a turn is played, in three numbered lines.
class GuessRootHowTo : public QWidget {
    Q_OBJECT
public:
    explicit GuessRootHowTo(ArcadePalette palette, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    ArcadePalette palette_;
};

// A set-up step: back arrow and step dots, title, subtitle, the body in a scroll area, and the
// primary button at the bottom.
class GuessRootStep : public QWidget {
    Q_OBJECT
public:
    GuessRootStep(QString title, QString subtitle, int step, int steps, ArcadePalette palette, std::function<void()> back,
                  QWidget* body, QString primaryLabel, std::function<void()> primary, QWidget* parent = nullptr);
    GameButton* primaryButton() const { return primary_; }
    QAbstractButton* backButton() const { return back_; }
    QWidget* body() const { return body_; }
    // Shown after the page of another step: the dots grow, shrink and change colour from that
    // step's look to this one's over 220 ms.
    static constexpr qint64 kDotsMs = 220;
    void arriveFrom(int step);
    double dotWidthShown(int step) const;
    QColor dotColourShown(int step) const;

private:
    class GuessRootStepDots* dots_ = nullptr;
    GameButton* primary_ = nullptr;
    QAbstractButton* back_ = nullptr;
    QWidget* body_ = nullptr;
};

}  // namespace app
