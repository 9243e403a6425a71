#pragma once
// The games hub's card of one game: its art (or its icon while the art is missing), its title
// and the best score to beat; it shrinks a little while pressed and opens the game on release.

#include "app/presentation/games/games_registry.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace app {

class GameCard : public QWidget {
    Q_OBJECT
public:
    GameCard(const GameInfo& game, std::optional<qint64> bestScore, std::function<void()> onTap, QWidget* parent = nullptr);

    // "أفضل نتيجة: N" for a best above 0, else "العب الآن!".
    static QString scoreStripText(std::optional<qint64> best);
    // The corner radius for the card's size.
    static double radiusFor(QSizeF size);
    bool isPressed() const { return pressed_; }
    QSize sizeHint() const override { return {180, 220}; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    GameInfo game_;
    std::optional<qint64> best_;
    std::function<void()> onTap_;
    bool pressed_ = false;
    QPixmap art_;
};

}  // namespace app
