#pragma once
// The kit of the games statistics: a glass panel (one shared frame under a StatsPanelScope,
// opaque while transparency is off), metric tiles, inline pairs, section titles, pill buttons,
// the sign-in invite, the retry panel, the pulsing skeleton and a game's thumbnail.

#include "app/infrastructure/widgets/glass.h"
#include "app/presentation/games/games_registry.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace app {

class KitButton;

namespace stats_colors {
inline const QColor gold{0xE8, 0xB2, 0x3F};
inline const QColor waiting{0x7B, 0xD3, 0xF7};
inline const QColor opaqueFill{0x20, 0x1D, 0x3A};
}  // namespace stats_colors

// Marks a subtree whose panels blend into one shared frame.
class StatsPanelScope : public QWidget {
    Q_OBJECT
public:
    explicit StatsPanelScope(QWidget* child, QWidget* parent = nullptr);
    static bool of(const QWidget* w);
};

class StatsPanel : public GlassBase {
    Q_OBJECT
public:
    static constexpr double kRadius = 20;
    static constexpr double kBlur = 14;

    StatsPanel(QWidget* child, std::function<void()> tap = {}, QMargins padding = {16, 14, 16, 14},
               std::optional<QColor> tint = std::nullopt, QWidget* parent = nullptr);
    bool isTappable() const { return bool(tap_); }
    QColor tint() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void paintGlass(QPainter& p, const QRectF& shape) override;
    void paintOpaque(QPainter& p, const QRectF& shape) override;
    double cornerRadius(const QRectF&) const override { return kRadius; }
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    void paintRipple(QPainter& p, const QRectF& shape);
    std::function<void()> tap_;
    std::optional<QColor> tint_;
    bool pressed_ = false;
    bool hovered_ = false;
};

// A tile: the value (shrunk to fit) over its dimmed label.
QWidget* statsMetric(const QString& value, const QString& label, std::optional<QColor> color = std::nullopt);
// "label value" on one line.
QWidget* statsMicroStat(const QString& label, const QString& value);
QWidget* statsSectionTitle(const QString& title, const QString& trailing);

// A pill with a label: gold (primary) or a faint white glass.
KitButton* statsPillButton(const QString& label, std::function<void()> tap, bool primary);

QWidget* statsSignInInvite(std::function<void()> signIn, int waitingRounds);
QWidget* statsRetryPanel(const QString& message, std::function<void()> retry);
QWidget* statsSkeleton(bool full);

class GameStatThumb : public QWidget {
    Q_OBJECT
public:
    GameStatThumb(const GameInfo* game, QColor color, int size, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {size_, size_}; }
    // What it shows: "art", "icon" or "generic".
    QString content() const { return content_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor color_;
    int size_;
    QPixmap art_;
    QString iconName_;
    QString content_;
};

// The opacity a pulse phase gives (0.45 to 0.85 over 950 ms each way).
QLabel* statsLabel(const QString& text, double size, QColor color, int weight = 400);

}  // namespace app
