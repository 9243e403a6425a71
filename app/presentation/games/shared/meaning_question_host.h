#pragma once
// The meaning question over a round's stage: a barrier the player cannot dismiss and a card with
// the root and its four options, answered by a tap or a digit key (above the game's own keys,
// only while a question is open; Escape still reaches the page). Also the label of a team's last
// answer and the count of hidden chips of the found-roots strip.

#include "app/presentation/games/engine/meaning_question.h"
#include "app/presentation/shared/games/arcade.style.h"
#include "app/presentation/games/shared/multi_team_round.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace app {

class GameKeyListener;

// "ك ت ب +15", "ك ت ب −3" (with U+2212), "صحيح" or "خطأ".
QString lastAnswerLabel(const TurnVerdict& verdict);
// Slots not found yet, 0 to 24.
int hiddenRootChips(int found, int slotCount);

class MeaningQuestionHost : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kKeyPriority = 100;
    static constexpr qint64 kOptionBlendMs = 200;

    MeaningQuestionHost(QWidget* stage, ArcadePalette palette, std::function<void(int)> answer, QWidget* parent = nullptr);

    // Shows the question (or none) with the chosen option and, in team mode, whose turn it is.
    void show(const std::optional<MeaningQuestion>& question, std::optional<int> choice, std::optional<QString> turnName = {},
              std::optional<QColor> turnColor = {});
    bool isOpen() const { return question_.has_value(); }
    QWidget* card() const { return card_; }
    // The option rows, in the question's order (tests).
    QList<QWidget*> options() const;
    enum class OptionState { open, correct, wrong, dimmed };
    static OptionState stateOf(int index, const MeaningQuestion& question, std::optional<int> choice);
    // The state an option row shows and how far its blend into it has come (tests).
    std::optional<OptionState> shownState(int index) const;
    double optionBlend(int index) const;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void rebuild();
    std::function<void()> tapFor(int index);
    void placeOverlay();

    QWidget* stage_ = nullptr;
    QWidget* overlay_ = nullptr;
    QWidget* card_ = nullptr;
    QVBoxLayout* cardLayout_ = nullptr;
    ArcadePalette palette_;
    std::function<void(int)> answer_;
    std::optional<MeaningQuestion> question_;
    std::optional<int> choice_;
    std::optional<QString> turnName_;
    std::optional<QColor> turnColor_;
    GameKeyListener* keys_ = nullptr;
};

}  // namespace app
