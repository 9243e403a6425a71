#pragma once
// The first card of the progress dashboard: the learned-words count read live from the learning
// service, the level reached with what remains to the next one, a six-week line of learned roots,
// the streak and this week's gain. A tap runs the dashboard's action or opens the statistics.

#include "app/data/models/learning_level_progression.model.h"
#include "app/infrastructure/widgets/tap.widget.h"
#include "app/presentation/progress/progress_history_stats.h"
#include "platform/views/ticker.h"

#include <QWidget>

#include <functional>

namespace app {

// "كلمة واحدة", "كلمتان", "3 كلمات" … "10 كلمات", "11 كلمة" (and "0 كلمة").
QString wordsCount(int n);

class ProgressHeroCard : public TapWidget {
    Q_OBJECT
public:
    static constexpr int kTrackMs = 700;
    static constexpr int kPressMs = 140;

    explicit ProgressHeroCard(QWidget* parent = nullptr);

    void setStats(const ProgressHistoryStats& stats);
    // The history could not be fetched: the chart's area says so instead of its no-data hint.
    void setHistoryFailed(bool failed);
    bool showsHistoryFailure() const { return (historyFailed_ && !stats_.loaded) || (countUnknown_ && !showsChart()); }
    const ProgressHistoryStats& stats() const { return stats_; }
    // Without an action a tap opens the statistics screen.
    void setOnTap(std::function<void()> onTap) { onTap_ = std::move(onTap); }
    bool hasTapAction() const { return bool(onTap_); }
    void setChartHeight(int height);
    int chartHeight() const { return chartHeight_; }

    // What the card shows (read by tests and by assistive technology).
    int count() const { return count_; }
    // The progress could not be fetched: no count, level or remaining words are claimed.
    bool countUnknown() const { return countUnknown_; }
    QString countText() const;
    const LevelProgressInfo& info() const { return info_; }
    QString levelTitle() const;
    QString remainingText() const;
    QString streakPillText() const;  // empty: no pill
    QString weekPillText() const;    // empty: no pill
    QString footerStartText() const;
    QString footerEndText() const;
    bool showsChartHint() const;
    bool showsChart() const;
    double trackFraction() const { return track_; }
    double pressScale() const { return scale_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {280, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void tapped() override;

private:
    void recount();
    void press(bool down);
    void paintSparkline(QPainter& p, const QRectF& area) const;
    void paintPill(QPainter& p, const QRectF& at, const QString& icon, const QString& text, bool alignEnd) const;

    ProgressHistoryStats stats_;
    bool historyFailed_ = false;
    bool countUnknown_ = false;
    std::function<void()> onTap_;
    int chartHeight_ = 46;
    int count_ = 0;
    LevelProgressInfo info_;
    double track_ = 0;
    bool trackStarted_ = false;
    double scale_ = 1;
    bool pressed_ = false;
    platform::TweenRunner trackRunner_;
    platform::TweenRunner pressRunner_;
};

}  // namespace app
