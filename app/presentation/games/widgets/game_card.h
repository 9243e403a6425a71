#pragma once
// The games hub's card of one game: its art (or its icon while the art is missing), its title
// and the best score to beat, with a soft glow in the game's colour; it shrinks to 95 % over
// 140 ms while pressed, grows back on release and opens the game.

#include "app/presentation/games/games_registry.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace platform {
class Ticker;
}

namespace app {

class GameCard : public QWidget {
    Q_OBJECT
public:
    GameCard(const GameInfo& game, std::optional<qint64> bestScore, std::function<void()> onTap, QWidget* parent = nullptr);

    // "أفضل نتيجة: N" for a best above 0, else "العب الآن!".
    static QString scoreStripText(std::optional<qint64> best);
    void setBestScore(std::optional<qint64> best);
    std::optional<qint64> bestScore() const { return best_; }
    // The corner radius for the card's size.
    static double radiusFor(QSizeF size);
    bool isPressed() const { return pressed_; }
    // The card's scale now: 1 at rest, easing to 0.95 while pressed.
    double shownScale() const { return scale_; }
    QSize sizeHint() const override { return {180, 220}; }
    // How many times the face at rest was drawn into its picture.
    int faceRenders() const { return faceRenders_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    GameInfo game_;
    std::optional<qint64> best_;
    std::function<void()> onTap_;
    void setPressed(bool pressed);
    void paintFace(QPainter& p);
    bool pressed_ = false;
    QPixmap art_;
    // The art fitted to the card's art box, kept until the box changes.
    QPixmap fitted_;
    QSize fittedFor_;
    // The face at rest, kept until its size, pixel ratio, focus or best score change.
    QPixmap face_;
    QString faceKey_;
    int faceRenders_ = 0;
    platform::Ticker* press_ = nullptr;
    double scale_ = 1, scaleFrom_ = 1;
};

}  // namespace app
