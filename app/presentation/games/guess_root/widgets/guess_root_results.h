#pragma once
// After a turn and after the match: the round-end summary that hands the device to the next team,
// the results board that ranks the teams (every first place highlighted, medals for the first
// three ranks), and the read-only review of every root played.

#include "app/presentation/games/guess_root/widgets/guess_root_identity.h"
#include "app/presentation/games/shared/look_fade.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace app {

class GameButton;

class RoundEndView : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString teamName;
        TeamStyle style;
        bool endedByClock = false;
        int correct = 0, skipped = 0, points = 0, total = 0;
        QList<GuessRootPlay> plays;
        std::optional<QString> nextName;
        std::optional<TeamStyle> nextStyle;
        std::function<void()> next;
    };
    explicit RoundEndView(Inputs inputs, QWidget* parent = nullptr);
    QString headline() const;
    GameButton* nextButton() const { return next_; }
    QStringList statTexts() const;
    int cardCount() const { return cards_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void fillCards(bool landscape);
    Inputs in_;
    QWidget* content_ = nullptr;
    QWidget* cardsHost_ = nullptr;
    bool cardsLandscape_ = false;
    GameButton* next_ = nullptr;
    QList<QLabel*> stats_;
    int cards_ = 0;
};

class RootsReviewList : public QWidget {
    Q_OBJECT
public:
    RootsReviewList(QList<GuessRootPlay> plays, std::function<QString(int)> teamName, ArcadePalette palette, std::function<void()> back,
                    QWidget* parent = nullptr);
    QList<QAbstractButton*> rows() const { return rows_; }

private:
    QList<QAbstractButton*> rows_;
};

// A team's row on the results board: its medal (or rank), name and score; a first place is
// highlighted (a brighter gradient, a bolder border, a glow, larger text and a trophy). A new
// standing's look comes over 260 ms.
class GuessRootTeamRow : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kLookMs = 260;
    GuessRootTeamRow(const QString& name, int score, int rank, TeamStyle style, QWidget* parent = nullptr);
    void setStanding(const QString& name, int score, int rank);
    bool highlighted() const { return rank_ == 1; }
    // How highlighted the row is drawn now (1 a first place at rest, 0 the others).
    double highlightShown() const { return highlight_.at(); }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int rank_ = 0;
    TeamStyle style_;
    LookFader* looks_ = nullptr;
    LookFade highlight_{0};
};

class ResultsBoard : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QList<int> standings;
        QList<int> ranks;
        QList<int> scores;
        std::function<QString(int)> teamName;
        QString headline;
        int stars = 0;
        bool isNewBest = false;
        int previousBest = 0;
        int totalCorrect = 0, totalShown = 0;
        ArcadePalette palette;
        std::function<void()> playAgain, review, home;
    };
    explicit ResultsBoard(Inputs inputs, QWidget* parent = nullptr);
    // The medal of a rank: "🥇", "🥈", "🥉", none beyond.
    static QString medalOf(int rank);
    QList<QWidget*> teamRows() const { return rows_; }
    // Whether the row of that team is highlighted (every team of rank 1).
    bool isHighlighted(int row) const;
    QString previousBestText() const;
    GameButton* playAgainButton() const { return again_; }
    GameButton* reviewButton() const { return review_; }
    GameButton* homeButton() const { return home_; }

private:
    Inputs in_;
    QList<QWidget*> rows_;
    QLabel* previous_ = nullptr;
    GameButton* again_ = nullptr;
    GameButton* review_ = nullptr;
    GameButton* home_ = nullptr;
};

}  // namespace app
