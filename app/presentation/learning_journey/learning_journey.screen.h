#pragma once
// The screen of "/learning-journey": a view over the route's journey controller. A single
// journey is a swipe deck with its strip, move bar and counts (and, from 900 wide, the meaning
// pane beside it); pairs, groups and difference groups show their cards in columns by width with
// a pager pill; reading mode, the first-run tutorial and the confetti lie over the body; the
// ending shows what comes next. The keys follow one precedence table.

#include "app/data/models/offline/root_search_result.model.h"
#include "app/presentation/learning_journey/journey.layout.h"
#include "app/presentation/shared/journey/swipe_deck.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>

class QLabel;
class QVBoxLayout;

namespace platform {
class ConfettiBurst;
}

namespace app {

class IconButton;
class LearningJourneyController;
class ReadingOverlay;
class ReadingPane;
class SingleTutorialOverlay;

class LearningJourneyScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kConfettiParticles = 100;
    explicit LearningJourneyScreen(std::shared_ptr<LearningJourneyController> controller = nullptr, QWidget* parent = nullptr);
    ~LearningJourneyScreen() override;

    LearningJourneyController* controller() const { return controller_.get(); }
    SwipeDeck* deck() const { return deck_; }
    ReadingOverlay* readingOverlay() const;
    ReadingPane* meaningPane() const;
    SingleTutorialOverlay* tutorial() const;
    platform::ConfettiBurst* confetti() const { return confetti_; }
    JourneyLayout layout() const;
    bool usesMeaningPane() const;
    // The deck column's start margin and width in the current window.
    std::pair<double, double> deckColumn() const;
    // Opens the roots of the session on the browse screen; completes when it closes.
    QCoro::Task<> openSingleRootsBrowse();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    enum class View { loading, message, session, ended };
    View view() const;
    bool sessionShowing() const;
    void scheduleRebuild();
    void rebuild();
    void refreshChrome();
    void refreshLayers();
    void placeLayers();
    QWidget* buildSingle();
    QWidget* buildChunk();
    QWidget* buildBottomControls();
    QWidget* buildPager();
    QWidget* stackCard(const RootSearchResult& root);
    // Runs the key's action (or, with dryRun, only tells whether there is one).
    bool handleKey(QKeyEvent* event, bool dryRun = false);
    void fireConfetti();
    void balanceBar();

    std::shared_ptr<LearningJourneyController> controller_;
    QWidget* bar_ = nullptr;
    IconButton* close_ = nullptr;
    QWidget* titleChip_ = nullptr;
    QWidget* barAction_ = nullptr;
    QWidget* barLead_ = nullptr;
    QWidget* body_ = nullptr;
    QWidget* column_ = nullptr;
    QVBoxLayout* columnLayout_ = nullptr;
    QWidget* content_ = nullptr;
    QPointer<QWidget> controls_;
    QPointer<QWidget> measured_;
    QPointer<QWidget> glows_;
    QPointer<SwipeDeck> deck_;
    QPointer<ReadingPane> pane_;
    QPointer<ReadingOverlay> overlay_;
    QPointer<SingleTutorialOverlay> tutorial_;
    platform::ConfettiBurst* confetti_ = nullptr;
    QString builtKey_;
    bool rebuildPending_ = false;
    int lastColumns_ = -1;
    bool lastPane_ = false;
};

}  // namespace app
