#pragma once
// The page every game is built on: a dark backdrop with a halo in the game's colour (the current
// team's while a team round runs) and a field of slowly rising glowing particles, a title bar
// with a back button, and the body inside the game keyboard scope, whose Escape closes the page.
// Also the arrangement of a round: info pane and board side by side on wide windows, stacked
// on narrow ones.

#include "app/presentation/shared/games/arcade.style.h"
#include "app/presentation/shared/games/game_keyboard_scope.h"

#include <QColor>
#include <QImage>
#include <QRegion>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace app {

class GameScaffold : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kDriftMs = 24000;
    static constexpr int kParticles = 26;

    GameScaffold(QString title, ArcadePalette palette, QWidget* body, QWidget* trailing = nullptr, QWidget* parent = nullptr);
    ~GameScaffold() override;

    GameKeyboardScope* keyboardScope() const { return scope_; }
    QLabel* titleLabel() const { return title_; }
    // What Back and Escape do: by default the navigator closes the page (which it may refuse).
    std::function<void()> onBack;
    // Another game's look (a page that follows a choice of game); the halo blends over.
    void setArcadePalette(ArcadePalette palette);
    const ArcadePalette& arcadePalette() const { return palette_; }
    // The drift phase, 0 to 1 (tests set it to paint a chosen frame).
    void setDriftPhase(double t);
    double driftPhase() const { return phase_; }

    struct Particle {
        QPointF centre;
        double radius;
        bool white;
        double opacity;
    };
    static QList<Particle> particlesAt(double t, QSizeF size);
    // The backdrop's top colour for a tint (blended over the base) or none.
    static QColor topColorFor(const std::optional<QColor>& tint);

    bool isDrifting() const;
    // The backdrop's top colour and halo as painted now (a turn colour blends in over 420 ms).
    QColor shownTopColor() const;
    QColor shownHaloColor() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void scheduleDrift();
    void drift(qint64 ms);
    bool blendingAt(qint64 ms) const;
    QRegion particleRegion() const;
    void back();
    void tintChanged();

    ArcadePalette palette_;
    GameKeyboardScope* scope_ = nullptr;
    QLabel* title_ = nullptr;
    // The next drift frame on the Clock, and when the drift began.
    std::optional<quint64> driftFrame_;
    qint64 driftStart_ = 0;
    double phase_ = 0;
    // The tint blend: from, to, and when it began on the drift clock.
    QColor topFrom_, topTo_, haloFrom_, haloTo_;
    double haloAlphaFrom_ = 0.28, haloAlphaTo_ = 0.28;
    qint64 blendStart_ = -1;
    qint64 now_ = 0;
    QRegion lastDots_;
    // The settled backdrop (base and halo) as painted for a size and colours, so that a frame of
    // the dots blits it back under them instead of filling gradients again; and one soft dot per
    // particle (its radius and colour at full strength), drawn at the particle's opacity.
    QImage backdrop_;
    QString backdropKey_;
    QList<QImage> dots_;
    QString dotsKey_;
    void paintBackdrop(QPainter& p, QSize size, const QColor& top, const QColor& halo, double haloAlpha) const;
};

struct GameStageLayout {
    static constexpr double kMaxWidth = 1100;
    static bool isWide(QSizeF available);
    static double infoPaneWidthFor(double width);
    // The board field's height in the stacked arrangement.
    static double stackedFieldHeight(double height, double boardShare);
};

}  // namespace app
