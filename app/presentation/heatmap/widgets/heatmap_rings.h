#pragma once
// The three level rings: the drawing (RingsView), the small public rings of the roots home's
// map tile (LearningLevelRings) and the heatmap's rings hero with the learned count.

#include "app/presentation/heatmap/heatmap_bands.h"
#include "app/infrastructure/widgets/glass_panel.widget.h"
#include "app/presentation/heatmap/widgets/heatmap_painters.h"
#include "platform/views/ticker.h"

#include <QPixmap>
#include <QWidget>

#include <array>

class QLabel;

namespace app {

// The rings in the heatmap palette, drawn again only when their values or palette change; an
// optional centre text.
class RingsView : public QWidget {
    Q_OBJECT
public:
    explicit RingsView(int side, QWidget* parent = nullptr);
    void setValues(std::array<double, 3> values);
    std::array<double, 3> values() const { return values_; }
    void setCentreText(QString text);
    QString centreText() const { return centre_; }
    int rasterCount() const { return rasters_; }
    QSize sizeHint() const override { return {side_, side_}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    RingsPainter painterFor() const;
    int side_;
    std::array<double, 3> values_{0, 0, 0};
    QString centre_;
    RingsPainter drawn_;
    QPixmap cache_;
    bool stale_ = true;
    int rasters_ = 0;
};

// Shares of reading-or-above, understanding-or-above and mastery; with animate they grow from 0
// in 900 ms, again whenever they change.
class LearningLevelRings : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kGrowMs = 900;
    LearningLevelRings(std::array<double, 3> values, int size, bool animate, QWidget* parent = nullptr);
    void setValues(std::array<double, 3> values);
    // The values as drawn now.
    std::array<double, 3> shownValues() const { return view_->values(); }

private:
    void applyShare(double t);
    RingsView* view_;
    std::array<double, 3> values_;
    bool animate_;
    bool grown_ = false;
    platform::TweenRunner tween_{this};
};

// The rings with the learned share in their centre and the learned count beside them.
class RingsHero : public GlassPanel {
    Q_OBJECT
public:
    static constexpr int kRingsSide = 104;
    static constexpr qint64 kGrowMs = 900;
    explicit RingsHero(QWidget* parent = nullptr);
    // Values before the entry are drawn empty; the first showing after it grows; later changes
    // are drawn at once.
    void setTotals(const HeatmapTotals& totals, bool entered);
    RingsView* rings() const { return rings_; }
    QString learnedText() const;
    QString totalText() const;

private:
    void grow(double t);
    RingsView* rings_;
    QLabel* learned_;
    QLabel* total_;
    HeatmapTotals totals_;
    bool grown_ = false;
    platform::TweenRunner tween_{this};
};

}  // namespace app
