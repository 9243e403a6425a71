#pragma once
// The crossword's page: the set-up gate, then a round view that owns a crossword round. Wide
// windows put the clue list in a side pane beside the board; narrow ones put the clue strip above
// it. Under the board stands the letter keyboard; the hardware keys type letters, erase, move the
// cursor in right-to-left terms, step through the entries with Tab and turn a crossing with Space.

#include "app/presentation/shared/games/game_keyboard_scope.h"
#include "app/presentation/games/shared/game_round.view.h"
#include "app/presentation/games/shared/round_stage.h"

#include <QWidget>

class QKeyEvent;
class QLabel;

namespace app {

class CrosswordClueList;
class CrosswordClueStrip;
class CrosswordGameController;
class CrosswordKeyboard;
class CrosswordStage;
class HudScorePill;
class MeaningQuestionHost;
class PlayerStageFrame;
class RoundTimer;
struct GameSetupResult;

// The crossword key map; ignored while there is no deal or the round is not being played.
GameKeyResult onCrosswordKey(CrosswordGameController& controller, const QKeyEvent& event, Qt::LayoutDirection direction);

// The info zone and the stage side by side when the space is wide, else stacked in one column.
class CrosswordArrangement : public PaneStageView {
    Q_OBJECT
public:
    CrosswordArrangement(QWidget* info, QWidget* stage, std::function<void(bool)> onWide, QWidget* parent = nullptr);
    void setTint(std::optional<QColor> tint, QColor accent, QColor glow);
    // Lays out again (the info zone's natural height changed).
    void rearrange() { arrange(); }

protected:
    void besideChosen(bool turned) override;
    QRect stageBeside(const QRect& field) const override;
    void arrangeStacked(QSize size) override;
    void paintEvent(QPaintEvent* e) override;

private:
    std::function<void(bool)> onWide_;
    QColor accent_, glow_;
};

class CrosswordRoundView : public RoundViewOf<CrosswordGameController> {
    Q_OBJECT
public:
    explicit CrosswordRoundView(const GameSetupResult& setup, QWidget* parent = nullptr);
    CrosswordStage* stage() const { return stage_; }
    CrosswordKeyboard* keyboard() const { return keyboard_; }
    CrosswordClueList* clueList() const { return list_; }
    CrosswordClueStrip* clueStrip() const { return strip_; }
    CrosswordArrangement* arrangement() const { return arrangement_; }
    MeaningQuestionHost* crosswordQuestionHost() const { return host_; }
    HudScorePill* crosswordScorePill() const { return pill_; }
    RoundTimer* crosswordTimer() const { return timer_; }
    QLabel* caption() const { return caption_; }
    QWidget* afterRoundButtons() const { return after_; }

protected:
    void refresh() override;
    QWidget* buildEndSheet() override;
    GameKeyResult onKey(const QKeyEvent& event) override;
    int progressTotal() const override { return 0; }

private:
    void setWide(bool wide);
    CrosswordStage* stage_ = nullptr;
    CrosswordKeyboard* keyboard_ = nullptr;
    CrosswordClueList* list_ = nullptr;
    CrosswordClueStrip* strip_ = nullptr;
    CrosswordArrangement* arrangement_ = nullptr;
    MeaningQuestionHost* host_ = nullptr;
    PlayerStageFrame* frame_ = nullptr;
    HudScorePill* pill_ = nullptr;
    RoundTimer* timer_ = nullptr;
    QLabel* caption_ = nullptr;
    QWidget* after_ = nullptr;
};

}  // namespace app
