#pragma once
// The round-end sheet most games show: stars, a headline, the team ranking in a team round, the
// score counting up, badges (a new best), the roots found and missed, and the buttons for a new
// round (Enter too), a retry or leaving the game. The frame that holds it takes Enter for the
// new round and lets every other key go on to the app.

#include "app/presentation/games/shared/arcade_palette.h"

#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;

namespace app {

class GameKeyboardScope;

// Three stars, the first `rating` filled.
class StarRating : public QWidget {
    Q_OBJECT
public:
    explicit StarRating(int rating, QWidget* parent = nullptr);
    int rating() const { return rating_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int rating_ = 0;
};

// One side per team (at most four) under "فاز …" or "تعادل!".
class TeamResultBoard : public QWidget {
    Q_OBJECT
public:
    explicit TeamResultBoard(QList<int> scores, QWidget* parent = nullptr);
    // "تعادل!" on a shared top, else "فاز " and the first top team's name.
    static QString headlineFor(const QList<int>& scores);
    QLabel* headline() const { return headline_; }

private:
    QLabel* headline_ = nullptr;
};

// The frame of every round-end sheet: the sheet colour, the game's border, and Enter for its action.
class ResultSheetFrame : public QWidget {
    Q_OBJECT
public:
    ResultSheetFrame(ArcadePalette palette, QWidget* child, std::function<void()> onEnter, QWidget* parent = nullptr);
    GameKeyboardScope* keyboardScope() const { return scope_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    ArcadePalette palette_;
    GameKeyboardScope* scope_ = nullptr;
};

struct GameResultInputs {
    ArcadePalette palette;
    QString title;
    std::optional<QString> subtitle;
    int score = 0;
    int stars = 0;
    bool isNewBest = false;
    QStringList foundRoots;
    QString foundTitle;
    QStringList missedRoots;
    std::optional<QString> missedTitle;
    QList<int> teamScores;
    std::function<void()> onNewRound;
    std::function<void()> onShowSolutions;
    std::function<void()> onRetry;
    // What "إنهاء" does when there is no retry: by default the sheet and the game close.
    std::function<void()> onFinish;
};

class GameResultSheet : public QWidget {
    Q_OBJECT
public:
    explicit GameResultSheet(GameResultInputs inputs, QWidget* parent = nullptr);
    ResultSheetFrame* frame() const { return frame_; }
    QList<QWidget*> rootChips() const;
    QWidget* newRoundButton() const { return newRound_; }
    QWidget* secondaryButton() const { return secondary_; }

private:
    GameResultInputs inputs_;
    ResultSheetFrame* frame_ = nullptr;
    QWidget* newRound_ = nullptr;
    QWidget* secondary_ = nullptr;
};

// Shows the round-end view through the app's sheet presenter; completes when it closes.
QCoro::Task<> showRoundEndSheet(std::function<QWidget*()> builder);

}  // namespace app
