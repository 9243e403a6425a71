#pragma once
// The progress dashboard, the body of the tools hub's progress section: the hero, words
// journey, goals, learning log, level donut (in a frame that can glow) and numbers cards in one of
// three layouts by width. The same card widgets move between layouts and keep their state. It
// sweeps the learning history when first shown and keeps the hero's weekly figures current.

#include "app/presentation/progress/progress_history_stats.h"
#include "platform/views/ticker.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

class QScrollArea;

namespace app {

class LearningLogCard;
class LevelDonutCard;
class NumbersCard;
class ProgressHeroCard;
class WordsJourneyCard;
class GoalsOverviewCard;

enum class ProgressDashboardTier { column, twoColumns, rows };

// The names the tools tour finds its targets by, put on the cards' outer boxes.
struct ToolTourKeys {
    QString heatmap = QStringLiteral("tools.tour.heatmap");
    QString chart = QStringLiteral("tools.tour.chart");
    QString group = QStringLiteral("tools.tour.group");
};

// The donut's frame: a rounded border that glows once on every trigger.
class ProgressSpotlight : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGlowMs = 900;
    explicit ProgressSpotlight(QWidget* child, QWidget* parent = nullptr);
    void play();
    double glow() const { return glow_; }
    bool isGlowing() const { return runner_.isRunning(); }
    // The border's opacity now: sin(π·t) × 0.8.
    double borderOpacity() const;
    QWidget* child() const { return child_; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    class Overlay;
    QWidget* child_;
    Overlay* overlay_;
    double glow_ = 0;
    platform::TweenRunner runner_;
};

class ProgressTabBody : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRevealMs = 450;
    static constexpr int kTwoColumnsFrom = 720;
    static constexpr int kRowsFrom = 1040;

    explicit ProgressTabBody(ToolTourKeys keys = {}, QWidget* parent = nullptr);
    ~ProgressTabBody() override;

    static ProgressDashboardTier tierFor(int availableWidth);
    ProgressDashboardTier tier() const { return tier_; }
    const ProgressHistoryStats& stats() const { return stats_; }
    bool hasSwept() const { return swept_; }
    bool historyFailed() const { return historyFailed_; }
    int spotlightTrigger() const { return trigger_; }

    ProgressHeroCard* hero() const { return hero_; }
    WordsJourneyCard* journey() const { return journey_; }
    GoalsOverviewCard* goals() const { return goals_; }
    LearningLogCard* log() const { return log_; }
    LevelDonutCard* donut() const;
    ProgressSpotlight* spotlight() const { return spotlight_.data(); }
    NumbersCard* numbers() const;

    // The hero's tap in the two wide layouts: bring the donut into view, then let it glow.
    void revealDonut();
    bool isRevealing() const { return scrollRunner_.isRunning(); }

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    QCoro::Task<> loadHistory();
    void applyHistory();
    void arrange(ProgressDashboardTier tier);
    void updateGutter();
    void retainNumbersHalf(bool retain);
    QScrollArea* scrollArea() const;

    ToolTourKeys keys_;
    ProgressDashboardTier tier_ = ProgressDashboardTier::column;
    bool arranged_ = false;
    bool started_ = false;
    bool swept_ = false;  // the sweep this dashboard started has ended
    bool historyFailed_ = false;  // that sweep failed and no history has come since
    ProgressHistoryStats stats_;
    int trigger_ = 0;
    ProgressHeroCard* hero_ = nullptr;
    WordsJourneyCard* journey_ = nullptr;
    GoalsOverviewCard* goals_ = nullptr;
    LearningLogCard* log_ = nullptr;
    QPointer<ProgressSpotlight> spotlight_;
    QPointer<NumbersCard> numbers_;
    platform::TweenRunner scrollRunner_;
};

// The progress section's scrolling body: the dashboard under the section's floating bar.
QWidget* progressSectionBody(QWidget* parent, double topInset);

}  // namespace app
