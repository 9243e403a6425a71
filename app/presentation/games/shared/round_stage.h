#pragma once
// How a round screen is arranged: the info pane and the board field side by side on wide
// windows and stacked on narrow ones (the field tinted in the current team's colour), the team
// bar above the board in a team round, the strip of found roots, and the review of every
// solution of an ended round.

#include "app/presentation/shared/games/arcade.style.h"
#include "app/presentation/games/shared/multi_team_round.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPainter;
class QScrollArea;
class QVBoxLayout;

namespace app {

class ChipFlow;
class GameButton;
class PlayerTurnBar;

// Where a round screen's parts stand in a view of a size. Beside: the info pane at the start
// (the right) and the board field at the end, centred under the widest width. Stacked: the
// column, centred under its own widest width, with the info pane from kPaneTop.
struct StagePlaces {
    static constexpr int kPaneTop = 4;
    QRect pane;
    QRect field;
    static StagePlaces beside(QSize size);
    static QRect stackedColumn(QSize size);
};

// The board field beside the info pane: a rounded card filled top-down and bordered in the
// current team's tint, else in the game's glow and accent.
void paintBesideField(QPainter& p, const QRect& field, std::optional<QColor> tint, QColor accent, QColor glow);

// An info pane and a stage, beside each other in a wide size (the stage in the field card at
// the end), else stacked in one column; the arrangement follows the size it is given. Each
// view places the stage in the field and lays out its stacked column its own way.
class PaneStageView : public QWidget {
    Q_OBJECT
public:
    bool isBeside() const { return beside_; }
    QRect fieldRect() const { return field_; }

protected:
    PaneStageView(QWidget* info, QWidget* stage, QWidget* parent);
    void arrange();
    // The arrangement is chosen, nothing placed yet; turned: it is not the one before.
    virtual void besideChosen(bool turned) = 0;
    // The stage's box in the beside field.
    virtual QRect stageBeside(const QRect& field) const = 0;
    // Places the pane, the field and the stage in the stacked column.
    virtual void arrangeStacked(QSize size) = 0;
    void resizeEvent(QResizeEvent* e) override;
    QWidget* info_;
    QWidget* stage_;
    std::optional<QColor> tint_;
    QRect field_;
    bool beside_ = false;
};

// The round's info pane and stage field.
class GameStageView : public PaneStageView {
    Q_OBJECT
public:
    GameStageView(QWidget* info, QWidget* stage, ArcadePalette palette, double stageShare, QWidget* parent = nullptr);
    void setTint(std::optional<QColor> tint);
    using PaneStageView::isBeside;
    // The nearest view at or above the widget, for boards that size themselves by the arrangement.
    static bool isBeside(const QWidget* widget);

signals:
    // The arrangement turned from stacked to beside or back.
    void besideChanged(bool beside);

protected:
    void besideChosen(bool turned) override;
    QRect stageBeside(const QRect& field) const override;
    void arrangeStacked(QSize size) override;
    void paintEvent(QPaintEvent* e) override;

private:
    ArcadePalette palette_;
    double share_;
};

// The board alone, or under the team bar in a team round.
class PlayerStageFrame : public QWidget {
    Q_OBJECT
public:
    PlayerStageFrame(QWidget* board, QWidget* parent = nullptr);
    void setTeams(bool teamMode, int turn, QList<int> balances, QList<int> streaks, std::optional<TurnVerdict> verdict);
    PlayerTurnBar* turnBar() const { return bar_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void arrange();
    QWidget* board_;
    PlayerTurnBar* bar_;
    bool teamMode_ = false;
};

class CentringScroller;

// The found roots as chips, then hidden chips for the roots still asked for (at most 24): in
// centred lines while the round runs, in one line 58 high that keeps the newest in view once
// it has ended. A root found since the last change pops in; the chips of earlier finds stay.
class FoundRootsStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxHidden = 24;
    static constexpr int kLineHeight = 58;
    FoundRootsStrip(std::function<void(QString)> openRoot, QWidget* parent = nullptr);
    void setRoots(const QStringList& found, int slotCount, bool wrap = true);
    int chipCount() const;
    int hiddenCount() const;
    bool wraps() const { return wrap_; }
    CentringScroller* line() const { return line_; }

private:
    // The chips for found_: a root already among `shown` keeps its chip, a root not in `before`
    // pops in.
    QList<QWidget*> makeChips(const QList<QWidget*>& shown, const QStringList& before) const;
    std::function<void(QString)> openRoot_;
    ChipFlow* flow_;
    CentringScroller* line_;
    QStringList found_;
    int slots_ = -1;
    bool wrap_ = true;
};

// Every solution of the ended round: tap one to see it on the board.
class SolutionsReviewPanel : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(QString)> select;
        std::function<void()> close;
        std::function<void()> newRound;
    };
    SolutionsReviewPanel(ArcadePalette palette, Actions actions, QWidget* parent = nullptr);
    void setSolutions(const QStringList& found, const QStringList& missed, const QString& selected, const QString& meaning);
    QString headline() const;
    QList<QWidget*> chips() const;
    QWidget* closeButton() const { return close_; }

private:
    ArcadePalette palette_;
    Actions actions_;
    QLabel* headline_;
    QWidget* close_;
    QLabel* explanation_;
    QWidget* explanationCard_;
    QWidget* openRoot_;
    QLabel* foundLabel_;
    QLabel* missedLabel_;
    ChipFlow* foundFlow_;
    ChipFlow* missedFlow_;
    QString selected_;
};

}  // namespace app
