#pragma once
// The hand of letter cards: the cards in hand order, wrapped in centred lines 10 apart and read
// from the right. A picked card rises by 8 % of its height and grows to 1.05, glows (in the
// team's colour in a team round) and carries its place in the pick, 1 to 3.

#include "app/presentation/games/engine/card_engines.h"
#include "app/presentation/shared/games/arcade.style.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>

namespace platform {
class Ticker;
}

namespace app {

struct CardHandInputs {
    QList<LetterCard> cards;
    QList<int> selection;
    bool interactive = false;
    std::optional<QColor> tint;
};

// One card: its letter on the face, the pick badge, the lift.
class LetterCardView : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kWidth = 72;
    static constexpr int kHeight = 96;
    static constexpr qint64 kLiftMs = 160;

    LetterCardView(LetterCard card, ArcadePalette palette, QWidget* parent = nullptr);
    const LetterCard& card() const { return card_; }
    int order() const { return order_; }
    void setState(int order, bool interactive, std::optional<QColor> tint);
    // 0 at rest, 1 fully raised.
    double lift() const { return lift_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    LetterCard card_;
    ArcadePalette palette_;
    int order_ = -1;
    bool interactive_ = false;
    std::optional<QColor> tint_;
    platform::Ticker* motion_ = nullptr;
    double lift_ = 0, liftFrom_ = 0, liftTo_ = 0;
};

class CardHand : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 10;

    CardHand(ArcadePalette palette, std::function<void(int)> onToggle, QWidget* parent = nullptr);
    void setInputs(const CardHandInputs& inputs);
    const CardHandInputs& inputs() const { return inputs_; }
    QList<LetterCardView*> cards() const { return views_; }
    LetterCardView* cardById(int id) const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void arrange();
    ArcadePalette palette_;
    std::function<void(int)> onToggle_;
    CardHandInputs inputs_;
    QList<LetterCardView*> views_;
};

}  // namespace app
