#pragma once
// What a finished session shows: the ordinary ending (the headline alone, then the next steps —
// the same group again, a composed topic group continued, suggested groups, or a sign-in prompt
// for a guest — in one to three columns by width), the revision ending (another round, an early
// one when nothing is due, or enough for today) and the plan ending (the plan's next batch).

#include "platform/views/ticker.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace app {

class LearningJourneyController;

// 3 from 1100 wide, 2 from 720, else 1.
int completionColumns(double width);
// 100 in a compact window; else 16 + the shell's nav top + the bottom safe area when there is no top inset.
double completionBottomPadding(const QWidget* context, double width);

class LearningJourneyCompletionView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSettleMs = 1600;
    static constexpr int kOptionsMs = 700;
    static constexpr int kFadeMs = 550;
    static constexpr int kMoveMs = 650;
    enum class Ending { ordinary, revision, plan };

    explicit LearningJourneyCompletionView(std::shared_ptr<LearningJourneyController> controller, QWidget* parent = nullptr);
    ~LearningJourneyCompletionView() override;
    Ending ending() const { return ending_; }
    bool settled() const { return settled_; }
    bool optionsShown() const { return optionsShown_; }
    double optionsOpacity() const { return fade_; }
    int columns() const;
    // When the view was made, on the current clock.
    qint64 createdAtMs() const { return createdAt_; }
    // Revision ending.
    bool busy() const { return busy_; }
    bool nothingDue() const { return nothingDue_; }
    QString revisionLine() const;
    QCoro::Task<> anotherRound(bool ahead);
    QCoro::Task<> enough();
    // Plan ending: the stored goal, else the number of cards.
    int planCount() const;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void buildOrdinary();
    void buildEnding();
    void rebuildOptions();
    void placeOrdinary();
    void refreshRevision();
    QWidget* restartCard();
    QWidget* composeCard();
    QWidget* suggestionCard(int index);
    QWidget* suggestionsBlock();
    QWidget* guestPrompt();

    std::shared_ptr<LearningJourneyController> c_;
    Ending ending_ = Ending::ordinary;
    qint64 createdAt_ = 0;
    bool settled_ = false;
    bool optionsShown_ = false;
    double fade_ = 0;
    double move_ = 0;
    platform::TweenRunner fadeTween_{this};
    platform::TweenRunner moveTween_{this};
    QScrollArea* scroll_ = nullptr;
    QWidget* page_ = nullptr;
    QWidget* headline_ = nullptr;
    QPointer<QWidget> options_;
    int builtColumns_ = -1;
    // Revision ending.
    bool busy_ = false;
    bool nothingDue_ = false;
    std::optional<qint64> daysToNextDue_;
    QWidget* line_ = nullptr;
    QWidget* again_ = nullptr;
    QWidget* stop_ = nullptr;
};

}  // namespace app
