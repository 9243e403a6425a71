#pragma once
// The learned roots as a ring of three mastery stages (reading, understanding, mastery) beside
// the level their total reaches. A stage can be pointed at or tapped on the ring or in its legend
// to show its count in the ring's centre; a button opens the levels roadmap.

#include "app/data/models/learning_progress.model.h"
#include "platform/views/ticker.h"

#include <QColor>
#include <QWidget>

#include <array>
#include <optional>

class QLabel;
class QPushButton;

namespace app {

struct DonutStage {
    QString label;
    QColor color;
    int count = 0;
    bool known = true;  // false while the progress could not be fetched: no count is claimed
    QString countText() const;
};

struct DonutCounts {
    int reading = 0;
    int understanding = 0;
    int mastery = 0;
    int total = 0;
    bool operator==(const DonutCounts&) const = default;
};

// The familiar level 0.5 is shown as understanding, an absent level as reading.
DonutCounts donutCountsOf(const QList<ProgressLevel>& progress);
// The stage under a position of the 136 × 136 ring area, from the full (not animated) fractions.
std::optional<int> donutSliceAt(QPointF pos, const std::array<DonutStage, 3>& stages, int total);

class DonutRing;
class DonutLegendChip;

class LevelDonutCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGrowMs = 900;
    static constexpr int kFadeMs = 220;

    explicit LevelDonutCard(QWidget* parent = nullptr);

    const std::array<DonutStage, 3>& stages() const { return stages_; }
    int total() const { return total_; }
    // The progress could not be fetched: the card shows no counts and no level.
    bool countUnknown() const { return countUnknown_; }
    std::optional<int> selected() const { return selected_; }
    std::optional<int> hovered() const { return hovered_; }
    double growth() const { return growth_; }
    QString centreNumber() const;
    QString centreCaption() const;
    QString levelTitle() const;
    QString hintText() const;
    QWidget* ring() const;
    QList<QWidget*> legendChips() const;
    QPushButton* roadmapButton() const { return roadmap_; }

    void tapRing(QPointF pos);
    void hoverRing(std::optional<QPointF> pos);
    void toggleStage(int index);

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void recount();
    void refresh();

    std::array<DonutStage, 3> stages_;
    int total_ = 0;
    bool countUnknown_ = false;
    std::optional<int> selected_;
    std::optional<int> hovered_;
    double growth_ = 0;
    bool grown_ = false;
    double fade_ = 1;  // the centre's cross-fade
    DonutRing* ring_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* hint_ = nullptr;
    std::array<DonutLegendChip*, 3> chips_{};
    QPushButton* roadmap_ = nullptr;
    platform::TweenRunner growRunner_;
    platform::TweenRunner fadeRunner_;

    friend class DonutRing;
};

}  // namespace app
