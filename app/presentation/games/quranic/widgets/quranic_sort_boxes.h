#pragma once
// The two boxes of the Quranic sort, side by side in reading order: "ورد في القرآن" at the start
// side and "لم يرد في القرآن" beside it. While a placement is revealed the chosen box turns green
// or red and, after a wrong choice, the other box shows itself as the answer.

#include "app/presentation/shared/games/arcade.style.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>

namespace platform {
class TweenRunner;
}

namespace app {

enum class SortBoxState { idle, right, wrong, answer, inert };

class QuranicSortBox : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kMinHeight = 64;
    QuranicSortBox(QString label, QString icon, ArcadePalette palette, QWidget* parent = nullptr);
    void setInputs(int count, SortBoxState state);
    SortBoxState state() const { return state_; }
    QString label() const { return label_; }
    // "فارغ", "1 جذر", "3 جذور", "11 جذرًا".
    static QString tallyOf(int count);
    QString tallyText() const { return tallyOf(count_); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    struct Look {
        QColor tint;
        QColor fillTop, fillBottom;
        QColor border;
        double borderWidth = 0;
        QColor glow;
        QColor ink;
    };
    Look lookOf(SortBoxState s) const;

    QString label_;
    QString icon_;
    ArcadePalette palette_;
    int count_ = 0;
    SortBoxState state_ = SortBoxState::idle;
    SortBoxState from_ = SortBoxState::idle;
    double blend_ = 1;
    platform::TweenRunner* tween_ = nullptr;
};

class QuranicSortBoxes : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        bool enabled = false;
        std::optional<bool> revealedPlacement;
        std::optional<bool> revealedVerdict;
        int placedInQuran = 0;
        int placedOutsideQuran = 0;
    };
    QuranicSortBoxes(ArcadePalette palette, std::function<void(bool)> onPlace, QWidget* parent = nullptr);
    void setInputs(const Inputs& inputs);
    // The states of the two boxes: (in the Quran, not in the Quran).
    static std::pair<SortBoxState, SortBoxState> statesOf(const Inputs& inputs);
    QuranicSortBox* quranBox() const { return quran_; }
    QuranicSortBox* otherBox() const { return other_; }

private:
    QuranicSortBox* quran_ = nullptr;
    QuranicSortBox* other_ = nullptr;
    std::function<void(bool)> onPlace_;
};

}  // namespace app
