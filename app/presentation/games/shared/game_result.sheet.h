#pragma once
// The round-end sheet most games show: stars, a headline, the team ranking in a team round, the
// score counting up, the points the round added to the player's balance, badges (the best streak,
// a new best), the roots found and missed, confetti for a good round, and the buttons for a new
// round (Enter too), a retry or leaving the game. The frame that holds it takes Enter for the
// new round and lets every other key go on to the app. Games with a sheet of their own build it
// from the same frame, body, stars, count-up, balance panel, team board and confetti.

#include "app/presentation/shared/games/arcade.style.h"
#include "app/presentation/games/shared/game_hud.h"
#include "platform/views/effects.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QLayout;
class QScrollArea;

namespace app {

class GameKeyboardScope;

// Three stars, the first `rating` filled; each filled star pops in after the one before it.
class StarRating : public QWidget {
    Q_OBJECT
public:
    explicit StarRating(int rating, QWidget* parent = nullptr);
    int rating() const { return rating_; }
    QSize sizeHint() const override;
    // The scale of star i at ms into the pop-in (an outlined star is always 1).
    double scaleAt(int i, qint64 ms) const;
    double currentScale(int i) const { return scaleAt(i, elapsed_); }

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    int rating_ = 0;
    platform::Ticker* ticker_ = nullptr;
    qint64 elapsed_ = 0;
};

// A number counting from 0 to its value with an ease-out cubic curve (900 ms in the sheets).
class ArcadeCountUp : public QWidget {
    Q_OBJECT
public:
    ArcadeCountUp(int value, QFont font, QColor colour, qint64 durationMs = 900, QWidget* parent = nullptr);
    int value() const { return value_; }
    // The number shown ms after the count began.
    int shownAt(qint64 ms) const;
    int shown() const { return shownAt(elapsed_); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    int value_;
    QColor colour_;
    qint64 duration_;
    platform::Ticker* ticker_ = nullptr;
    qint64 elapsed_ = 0;
};

// What the last settled round added to the player's balance, and the balance; it takes no space
// while no points service is registered and follows the service's values live.
class RoundBalancePanel : public QWidget {
    Q_OBJECT
public:
    explicit RoundBalancePanel(QWidget* parent = nullptr);
    // "+7", "+0", or a true minus sign and the absolute number.
    static QString netText(int net);
    static QColor netColour(int net);
    QString netShown() const;
    QString totalShown() const;
    bool hasService() const { return hasService_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    bool hasService_ = false;
    int net_ = 0;
    int total_ = 0;
};

// The burst of a good round: explosive, from the top centre of the sheet, 1.4 s of paper in the
// games' colours, laid over the sheet without taking touches.
class ArcadeConfetti : public platform::ConfettiBurst {
    Q_OBJECT
public:
    static constexpr int kBurstMs = 1400;
    static platform::ConfettiBurst::Throw arcadeThrow();
    explicit ArcadeConfetti(QWidget* sheet);
    void burst();
    int bursts() const { return bursts_; }

private:
    int bursts_ = 0;
};

// "نتيجة قياسية جديدة!" with a gold trophy, under a gold-white-gold sweep every 1.6 s.
class NewBestBadge : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kSweepMs = 1600;
    explicit NewBestBadge(QWidget* parent = nullptr);
    // Where the sweep is, 0 to 1.
    double phase() const { return phase_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    platform::Ticker* ticker_ = nullptr;
    double phase_ = 0;
};

// A scrolling content column over a fixed row of actions, with a band that fades the content
// into the sheet colour above the actions; its scroll bar is the games' dark one.
class ResultSheetBody : public QWidget {
    Q_OBJECT
public:
    ResultSheetBody(QWidget* content, QLayout* actions, QWidget* parent = nullptr);
    QScrollArea* scrollArea() const { return scroll_; }
    // As tall as the whole content and the actions at the body's width: a scroll area alone asks
    // for a fraction of its content, which left the dialog short and scrolling. The sheet around
    // it caps it. (A size hint, not a height for width: layouts ask a widget's own layout for
    // that, and this one's scroll area has none.)
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    int heightFor(int width) const;
    QScrollArea* scroll_ = nullptr;
    QLayout* actions_ = nullptr;
    int hintedWidth_ = -1;
    QWidget* fade_ = nullptr;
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

// The frame of every round-end sheet: the sheet colour, the game's border, and Enter for its
// action. At the bottom of the window it shows a grabber, rounds only its top corners and takes
// at most 85 % of the window's height; as a dialog or panel it is bordered all round.
class ResultSheetFrame : public QWidget {
    Q_OBJECT
public:
    ResultSheetFrame(ArcadePalette palette, QWidget* child, std::function<void()> onEnter, QWidget* parent = nullptr);
    // The frame around the child, filling the sheet, whose text is then white Cairo 14.
    static ResultSheetFrame* fill(QWidget* sheet, ArcadePalette palette, QWidget* child, std::function<void()> onEnter);
    GameKeyboardScope* keyboardScope() const { return scope_; }
    // The enclosing sheet is presented at the bottom (also when there is none).
    static bool showsGrabber(const QWidget* inside);
    bool grabberShown() const;
    // The system's bottom inset plus 26.
    static int resultSheetBottomInset(const QWidget* inside);

protected:
    void paintEvent(QPaintEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void place();
    ArcadePalette palette_;
    GameKeyboardScope* scope_ = nullptr;
    QWidget* grabber_ = nullptr;
    QPointer<QWidget> watchedWindow_;
    bool bottom_ = true;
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
    // Titles both root sections by their labels, each with its count.
    void titleSections(const QString& foundLabel, const QString& missedLabel);
    QList<int> teamScores;
    // Extra badges, built when the sheet is (a StreakBadge of the round's best streak, say); the
    // new-best badge follows them by itself when isNewBest is set.
    QList<std::function<QWidget*()>> badges;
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
    RoundBalancePanel* balancePanel() const { return balance_; }
    ArcadeConfetti* confetti() const { return confetti_; }
    ResultSheetBody* body() const { return body_; }
    // Stars 2 or more, or a new best.
    bool firesConfetti() const { return inputs_.stars >= 2 || inputs_.isNewBest; }
    QList<QWidget*> badgeViews() const { return badges_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    GameResultInputs inputs_;
    ResultSheetFrame* frame_ = nullptr;
    ResultSheetBody* body_ = nullptr;
    QWidget* newRound_ = nullptr;
    QWidget* secondary_ = nullptr;
    RoundBalancePanel* balance_ = nullptr;
    ArcadeConfetti* confetti_ = nullptr;
    QList<QWidget*> badges_;
    bool burstScheduled_ = false;
};

// The roots of a round as chips in wrapped lines, found (green) or missed; a tap opens the
// root's page.
QWidget* resultRootChips(const QStringList& roots, bool found);

// Shows the round-end view through the app's sheet presenter; completes when it closes. When the
// window is resized across the width that turns a bottom sheet into a dialog or panel (or back),
// the sheet closes and a fresh view from the builder opens in the new presentation.
QCoro::Task<> showRoundEndSheet(std::function<QWidget*()> builder);

}  // namespace app
