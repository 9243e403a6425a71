#pragma once
// The Quranic sort page: the set-up gate, then a round view that owns one Quranic sort round: the
// HUD, the card on show with its pips, the two sort boxes, the recap of what was right, the arrow
// keys and the round-end sheet.

#include "app/presentation/shared/games/game_keyboard_scope.h"
#include "app/presentation/games/shared/game_round.view.h"

#include <QWidget>

class QKeyEvent;
class QScrollArea;

namespace app {

class QuranicCardFace;
class QuranicGameController;
class QuranicRecapPanel;
class QuranicSortBoxes;
struct GameSetupResult;
struct QuranicRecapEntry;

// The horizontal arrows sort the card into the box on their side, on key-down only; during a
// reveal they are swallowed; everything else is passed on.
GameKeyResult quranicGameScreenOnKey(QuranicGameController& controller, const QKeyEvent& event, Qt::LayoutDirection direction);

class QuranicRoundView : public RoundViewOf<QuranicGameController> {
    Q_OBJECT
public:
    explicit QuranicRoundView(const GameSetupResult& setup, QWidget* parent = nullptr);
    QuranicCardFace* cardFace() const { return card_; }
    QuranicSortBoxes* boxes() const { return boxes_; }
    QuranicRecapPanel* recap() const { return recap_; }
    QList<QuranicRecapEntry> recapEntries() const;

protected:
    void refresh() override;
    QWidget* buildEndSheet() override;
    GameKeyResult onKey(const QKeyEvent& event) override;
    bool showsExtraInfo() const override;
    int progressTotal() const override;
    std::optional<QString> progressLabel() const override;
    QString restingMessage() const override;

private:
    QuranicCardFace* card_ = nullptr;
    QuranicSortBoxes* boxes_ = nullptr;
    QuranicRecapPanel* recap_ = nullptr;
    QScrollArea* recapScroll_ = nullptr;
};

}  // namespace app
