#pragma once
// The memory pairs board: one card tile per card, laid out row by row in reading order (the first
// card at the top right) in the grid that fits the space, each row centred. Each tile turns over in
// 3D when the controller turns its card, dims once matched, shows the root's meaning when matched
// or picked in the review, and glows gold while hinted. Arrows move a keyboard cursor in their own
// direction on screen; Enter or Space turns the card under it.

#include "app/presentation/games/engine/card_engines.h"
#include "app/presentation/shared/games/arcade.style.h"
#include "app/presentation/shared/games/game_keyboard_scope.h"

#include <QSet>
#include <QTransform>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

namespace platform {
class Ticker;
}

namespace app {

class MemoryCardTile : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kFlipMs = 320;
    static constexpr qint64 kDimMs = 420;
    static constexpr double kPerspective = 0.0012;

    MemoryCardTile(MemoryCard card, ArcadePalette palette, QWidget* parent = nullptr);

    struct Flags {
        bool faceUp = false;
        bool matched = false;
        bool hinted = false;
        bool selected = false;
        bool focused = false;
        std::optional<QColor> tint;
        bool operator==(const Flags&) const = default;
    };
    void setFlags(const Flags& flags);
    const Flags& flags() const { return flags_; }
    void setTap(std::function<void()> tap);
    const MemoryCard& card() const { return card_; }
    double flipValue() const { return flip_; }
    // The root's and meaning's sizes and the meaning's lines for a card size (lines 0: root alone).
    struct FaceText {
        double rootSize = 0;
        double meaningSize = 0;
        int meaningLines = 0;
    };
    static FaceText faceTextFor(double width, double height, bool withMeaning);
    // The card's turn about its vertical axis at flip value v, around the card's centre.
    static QTransform flipTransform(double v, QSizeF size);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void animate(qint64 ms);
    void paintBack(QPainter& p, const QRectF& box) const;
    void paintFace(QPainter& p, const QRectF& box) const;

    MemoryCard card_;
    ArcadePalette palette_;
    Flags flags_;
    std::function<void()> tap_;
    platform::Ticker* ticker_ = nullptr;
    double flip_ = 0, flipFrom_ = 0, flipTo_ = 0;
    double dim_ = 1, dimFrom_ = 1, dimTo_ = 1;
    qint64 flipStart_ = 0, dimStart_ = 0;
};

class MemoryBoard : public QWidget {
    Q_OBJECT
public:
    static constexpr double kGap = 8;

    MemoryBoard(ArcadePalette palette, std::function<void(int)> onCardTap, QWidget* parent = nullptr);

    struct Inputs {
        QList<MemoryCard> cards;
        QSet<int> faceUpIds;
        QSet<int> matchedPairIds;
        QSet<int> hintedIds;
        std::optional<int> selectedPairId;
        std::optional<QColor> tint;
        bool interactive = false;
    };
    void setInputs(const Inputs& inputs);
    const Inputs& inputs() const { return in_; }
    std::optional<int> cursor() const { return cursor_; }
    int columns() const { return columns_; }
    const QList<MemoryCardTile*>& tiles() const { return tiles_; }
    MemoryCardTile* tileFor(int cardId) const;
    GameKeyResult onKey(const QKeyEvent& event);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void rebuild();
    void arrange();
    void applyFlags();

    ArcadePalette palette_;
    std::function<void(int)> onCardTap_;
    Inputs in_;
    QList<MemoryCardTile*> tiles_;
    std::optional<int> cursor_;
    int columns_ = 1;
    GameKeyListener* keys_ = nullptr;
};

}  // namespace app
