#pragma once
// The parts of the wide desk: the read-out of one root (also under the index column), the root
// search field, the index of the seven bands, and the small tinted pill they share.

#include "app/presentation/heatmap/heatmap_bands.h"
#include "app/infrastructure/widgets/glass_panel.widget.h"

#include <QLineEdit>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QLabel;

namespace app {

// Bold text in its colour on the same colour at 16 %.
class HeatmapPill : public QWidget {
    Q_OBJECT
public:
    explicit HeatmapPill(QWidget* parent = nullptr);
    void set(QString text, QColor color);
    QString text() const { return text_; }
    QColor color() const { return color_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    QColor color_;
};

class RootsMapInspector : public GlassPanel {
    Q_OBJECT
public:
    explicit RootsMapInspector(std::optional<QString> title = {}, QWidget* parent = nullptr);
    // No root: the hint. A root: its text, count, level and band pills and its action.
    void setRoot(const std::optional<RootModel>& root, int level, const std::optional<HeatmapSectionConfig>& band);
    std::optional<RootModel> root() const { return root_; }
    QString rootText() const;
    QString actionText() const;
    HeatmapPill* levelPill() const { return levelPill_; }
    HeatmapPill* bandPill() const { return bandPill_; }
    GlassButton* action() const { return action_; }

signals:
    void learnRequested(const app::RootModel& root);
    void openRequested(const QString& root);

private:
    void applyTheme();
    QLabel* title_ = nullptr;
    QLabel* hint_;
    QWidget* details_;
    QLabel* rootLabel_;
    QLabel* count_;
    HeatmapPill* levelPill_;
    HeatmapPill* bandPill_;
    GlassButton* action_;
    std::optional<RootModel> root_;
    int level_ = 0;
    std::optional<HeatmapSectionConfig> band_;
};

class MapSearchField : public QLineEdit {
    Q_OBJECT
public:
    explicit MapSearchField(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

private:
    void applyTheme();
};

class BandIndexPanel : public GlassPanel {
    Q_OBJECT
public:
    explicit BandIndexPanel(QWidget* parent = nullptr);
    void setBands(const QList<HeatmapBand>& bands);
    QWidget* row(int band) const { return rows_[band]; }

signals:
    void revealRequested(int band);
    void learnRequested(int band);

private:
    std::array<QWidget*, kHeatmapBandCount> rows_{};
};

}  // namespace app
