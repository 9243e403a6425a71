#pragma once
// The round view each game builds on: it owns the round controller (registered under the view's
// own tag, deleted from the registry with the view), watches the phase (the end sheet when it
// ends) and the found roots (a score pop-up on the score pill), and lays out the page every round
// shares: the scaffold with the set-up button, a spinner while loading, the game's error panel,
// and the meaning question over the info pane and the board.

#include "app/presentation/shared/games/arcade.style.h"
#include "app/presentation/shared/games/game_keyboard_scope.h"
#include "app/presentation/games/shared/game_round.controller.h"
#include "platform/registry/registry.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QKeyEvent;
class QStackedLayout;
class QStackedWidget;
class QVBoxLayout;

namespace app {

class FoundRootsStrip;
struct GameResultInputs;
class GameButton;
class GameMessageLine;
class GameProgressLine;
class GameScaffold;
class GameStageView;
class HintButton;
class HudScorePill;
class MeaningQuestionHost;
class PlayerStageFrame;
class RoundTimer;
class ScorePopupHost;
class ShakeOnTrigger;
class SolutionsReviewPanel;

class GameRoundView : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QString title;
        ArcadePalette palette;
        QString errorText;
        double stageShare = 0.58;
        // The end buttons' review action.
        QString solutionsLabel = QStringLiteral("الحلول");
        // A control of the game's own before the set-up button in the title bar (the view owns it).
        QWidget* trailingLead = nullptr;
    };
    // A game's look from its set-up entry (its title and palette), with the text of its error panel.
    static Look lookOf(const QString& gameId, QString errorText = QStringLiteral("تعذّر تحميل قاعدة الجذور المحلية"));
    ~GameRoundView() override;

    // The view's identity as decimal text: the controller's registry tag.
    const QString& tag() const { return tag_; }
    GameRoundController* roundController() const { return controller_.get(); }
    GameScaffold* scaffold() const { return scaffold_; }
    ScorePopupHost* popupHost() const { return popups_; }
    HudScorePill* scorePill() const { return pill_; }
    RoundTimer* roundTimer() const { return timer_; }
    HintButton* hintButton() const { return hint_; }
    GameMessageLine* messageLine() const { return message_; }
    GameProgressLine* progressLine() const { return progress_; }
    FoundRootsStrip* foundStrip() const { return strip_; }
    SolutionsReviewPanel* reviewPanel() const { return review_; }
    MeaningQuestionHost* questionHost() const { return host_; }
    PlayerStageFrame* stageFrame() const { return frame_; }
    GameStageView* stageView() const { return stageView_; }
    QWidget* endButtons() const { return endButtons_; }
    // How many times the end sheet was opened (tests).
    int endSheetsShown() const { return sheetsShown_; }
    // The end sheet on screen, if any.
    QWidget* openEndSheet() const { return openSheet_; }
    // What a wrong move shakes (the board, mostly), if the game has one.
    ShakeOnTrigger* shake() const { return shake_; }

    // The round-end sheet, built by the game; shown by the phase watcher and "عرض النتيجة".
    void showEndSheet();
    GameKeyResult handleKey(const QKeyEvent& event) { return onKey(event); }

protected:
    GameRoundView(Look look, QWidget* parent = nullptr);

    // Holds the round controller: the view is its one owner.
    void hold(std::shared_ptr<GameRoundController> controller) { controller_ = std::move(controller); }
    // Registers the held controller, of type C, under the view's tag, which runs its start
    // (before buildPage).
    template <typename C>
    void adopt() {
        platform::Registry::instance().put<C>(std::static_pointer_cast<C>(controller_), tag_);
        unregister_ = [tag = tag_] { platform::Registry::instance().remove<C>(tag, true); };
        installWatchers();
    }
    // Builds the stage around the game's board and the info zone's parts. extraInfo, when given,
    // is a page of the info zone the game shows in place of the HUD column (the anagram's guess);
    // underHud, when given, stands between the HUD row and the progress line (a target card).
    void buildPage(QWidget* board, QWidget* leadingControls, QWidget* extraInfo = nullptr, QWidget* underHud = nullptr);
    // For a game that arranges its own info zone and board (the crossword): its play page stands
    // in for buildPage's, and refresh only chooses between loading, error and that page.
    void buildOwnPage(QWidget* play);
    // Every refresh reads the observables it shows, so that any change runs it again.
    virtual void refresh();
    virtual QWidget* buildEndSheet() = 0;
    virtual GameKeyResult onKey(const QKeyEvent&) { return GameKeyResult::ignored; }
    virtual bool showsExtraInfo() const { return false; }
    virtual int progressTotal() const = 0;
    virtual std::optional<QString> progressLabel() const { return std::nullopt; }
    // The timer's full length: by default the controller's round clock.
    virtual int roundLimitSeconds() const;
    virtual int stripSlots() const { return 0; }
    virtual bool stageIsBonus() const { return false; }
    // Whether a hint may be bought now, beside the round playing (odd one out: not once answered).
    virtual bool hintsOpen() const { return true; }
    // What the message line says while no hint or notice is pending.
    virtual QString restingMessage() const { return {}; }
    void confirmEarlyEnd();
    // The end sheet's inputs every game starts from: its palette, the stars, the meaning score
    // line as subtitle, the score and new best, the found and missed roots, the best-streak
    // badge, the team balances of a team round, and the "new round" and review actions (each
    // closes the open sheet, then asks the round controller; nothing once the view is gone).
    GameResultInputs roundResultInputs();

    Look look_;
    ShakeOnTrigger* shake_ = nullptr;

private:
    void installWatchers();
    QString tag_;
    std::shared_ptr<GameRoundController> controller_;
    std::function<void()> unregister_;
    GameScaffold* scaffold_ = nullptr;
    QStackedLayout* states_ = nullptr;
    QWidget* spinner_ = nullptr;
    QWidget* error_ = nullptr;
    QWidget* play_ = nullptr;
    QStackedWidget* info_ = nullptr;
    QWidget* hudColumn_ = nullptr;
    QWidget* extraInfo_ = nullptr;
    QWidget* reviewPage_ = nullptr;
    ScorePopupHost* popups_ = nullptr;
    HudScorePill* pill_ = nullptr;
    RoundTimer* timer_ = nullptr;
    HintButton* hint_ = nullptr;
    GameMessageLine* message_ = nullptr;
    GameProgressLine* progress_ = nullptr;
    FoundRootsStrip* strip_ = nullptr;
    SolutionsReviewPanel* review_ = nullptr;
    MeaningQuestionHost* host_ = nullptr;
    PlayerStageFrame* frame_ = nullptr;
    GameStageView* stageView_ = nullptr;
    QWidget* endButtons_ = nullptr;
    QPointer<QWidget> openSheet_;
    int sheetsShown_ = 0;
    bool earlyEndAsking_ = false;

protected:
    void resizeEvent(QResizeEvent* e) override;
    // A round that opens takes the keyboard, so that keys reach the game without a click first.
    void showEvent(QShowEvent* e) override;
    void placePopups();

private:
    bool focusedOnce_ = false;
};

// A game's round view over its own controller type, for the game's typed reads and moves.
template <typename C>
class RoundViewOf : public GameRoundView {
public:
    C* controller() const { return static_cast<C*>(roundController()); }

protected:
    using GameRoundView::GameRoundView;
    // Takes the game's controller, to build the page over it before adopt registers it.
    C* own(std::shared_ptr<C> c) {
        hold(std::move(c));
        return controller();
    }
    void adopt() { GameRoundView::adopt<C>(); }
};

// A round towards a goal of roots (the wheel, the grid, the builder, the letter swap): the
// progress line and the strip count the goal, and the goal met turns the line to bonus time.
template <typename C>
class GoalRoundViewOf : public RoundViewOf<C> {
protected:
    using RoundViewOf<C>::RoundViewOf;
    int progressTotal() const override { return this->controller()->goalCount(); }
    int stripSlots() const override { return this->controller()->goalCount(); }
    bool stageIsBonus() const override { return this->controller()->hasMetRequirement(); }
};

}  // namespace app
