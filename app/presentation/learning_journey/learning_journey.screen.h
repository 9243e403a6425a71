#pragma once
// The screen of "/learning-journey": a view over the route's journey controller. A single journey
// is a swipe deck with its action bar; pairs, groups and difference groups show their cards and
// a pager; the ending shows what was learned and what comes next. Keys follow the deck's map.

#include "app/presentation/learning_journey/widgets/swipe_deck.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace app {

class LearningJourneyController;

class LearningJourneyScreen : public QWidget {
    Q_OBJECT
public:
    explicit LearningJourneyScreen(std::shared_ptr<LearningJourneyController> controller = nullptr, QWidget* parent = nullptr);
    ~LearningJourneyScreen() override;

    LearningJourneyController* controller() const { return controller_.get(); }
    SwipeDeck* deck() const { return deck_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    enum class View { none, loading, message, session, ended };
    void scheduleRebuild();
    void rebuild();
    QWidget* buildSingle();
    QWidget* buildChunk();
    QWidget* buildActionBar();
    QWidget* buildPager();
    QWidget* buildCompletion();
    QWidget* rootCard(int index, bool stack);
    void refreshChrome();
    bool handleKey(QKeyEvent* event);

    std::shared_ptr<LearningJourneyController> controller_;
    QLabel* title_ = nullptr;
    QPushButton* close_ = nullptr;
    QVBoxLayout* body_ = nullptr;
    QWidget* content_ = nullptr;
    QPointer<SwipeDeck> deck_;
    QPointer<QLabel> progress_;
    QPointer<QLabel> hint_;
    QString builtKey_;
    bool rebuildPending_ = false;
};

}  // namespace app
