#pragma once
// The card on show in the Quranic sort: the root in large spaced letters with a soft glow (the
// tally once the round is over), cross-fading whenever the shown text changes, and under it one
// pip per card of the round, green or red once that card is sorted.

#include "app/presentation/shared/games/arcade.style.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

namespace platform {
class TweenRunner;
}

namespace app {

class QuranicCardFace : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString root;  // empty: the tally is shown
        QList<std::optional<bool>> verdicts;
        QString tally;
        std::optional<QColor> glow;  // the turn colour; the palette's glow with one team
        bool operator==(const Inputs&) const = default;
    };
    explicit QuranicCardFace(ArcadePalette palette, QWidget* parent = nullptr);
    void setInputs(const Inputs& inputs);
    const Inputs& inputs() const { return in_; }
    // The text as drawn: the root's letters spaced, or the tally.
    QString shownText() const { return shown_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    ArcadePalette palette_;
    Inputs in_;
    QString shown_;
    QString previous_;
    QList<std::optional<bool>> previousVerdicts_;
    double textFade_ = 1;
    double pipFade_ = 1;
    platform::TweenRunner* textTween_ = nullptr;
    platform::TweenRunner* pipTween_ = nullptr;
};

}  // namespace app
