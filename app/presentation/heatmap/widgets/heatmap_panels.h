#pragma once
// The level legend that doubles as the level filter, and the collapsible glass panel of one
// band with its mosaic.

#include "app/presentation/heatmap/heatmap_bands.h"
#include "app/infrastructure/widgets/glass_panel.widget.h"
#include "platform/views/ticker.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QLabel;

namespace app {

class HeatmapController;
class MosaicGrid;

// One chip of the legend: swatch, label and count; the selected one is tinted in its level
// colour, the others fade while a filter is on.
class LegendChip : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr qint64 kFadeMs = 220;
    explicit LegendChip(int level, QWidget* parent = nullptr);
    void setState(int count, std::optional<int> filter);
    int level() const { return level_; }
    bool isSelected() const { return selected_; }
    double fade() const { return fade_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int level_;
    int count_ = 0;
    bool selected_ = false;
    double fade_ = 1;
    double fadeTarget_ = 1;
    platform::TweenRunner tween_{this};
};

class LegendChips : public QWidget {
    Q_OBJECT
public:
    LegendChips(bool stacked, std::function<void(int level)> onToggle, QWidget* parent = nullptr);
    void setState(const std::array<int, 3>& counts, std::optional<int> filter);
    LegendChip* chip(int level) const { return chips_[level - 1]; }

private:
    std::array<LegendChip*, 3> chips_{};
};

// The band's header: swatch, title, totals, learn button and chevron.
class BandHeader : public QWidget {
    Q_OBJECT
public:
    explicit BandHeader(QWidget* parent = nullptr);
    void setBand(const HeatmapBand& band);
    void setChevron(double turn);
    GlassButton* learnButton() const { return learn_; }
    QString statsText() const;

signals:
    void toggled();

protected:
    void mouseReleaseEvent(QMouseEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void applyTheme();
    QLabel* title_;
    QLabel* stats_;
    GlassButton* learn_;
    QWidget* chevron_;
    QRgb color_ = 0;
    QString titleText_, labelText_;
    double turn_ = 0;
};

class BandPanel : public GlassPanel {
    Q_OBJECT
public:
    static constexpr qint64 kResizeMs = 260;
    static constexpr qint64 kChevronMs = 200;

    // interaction: the wide desk's controller (hover, pin, grid), or null in the narrow list.
    BandPanel(int band, HeatmapController* interaction, QWidget* parent = nullptr);
    // expanded: the panel's own flag, shared with the screen so that it outlives a rebuild.
    void setState(const HeatmapBand& band, std::optional<int> filter, bool compact, bool* expanded);
    bool isOpen() const;
    void toggle();
    MosaicGrid* mosaic() const;
    BandHeader* header() const { return header_; }
    int band() const { return band_; }
    // The body's share of its open height (0 closed, 1 open).
    double openness() const { return openness_; }

signals:
    void learnRequested(int band);
    void cellActivated(int band, int index);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void sync(bool animate);
    void layoutBody();
    void setOpenness(double t);

    int band_;
    HeatmapController* interaction_;
    BandHeader* header_;
    QWidget* body_;
    QPointer<MosaicGrid> grid_;
    HeatmapBand data_;
    std::optional<int> filter_;
    bool compact_ = false;
    bool* expanded_ = nullptr;
    bool ownExpanded_ = false;
    double openness_ = 0;
    bool shownOpen_ = false;
    bool synced_ = false;
    platform::TweenRunner resize_{this};
    platform::TweenRunner chevron_{this};
};

}  // namespace app
