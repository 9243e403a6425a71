#pragma once
// The small parts of the journey screen: the title chip, the pocket map back to the plan, the
// pager's two actions and its pill buttons, the back-swipe hint, the quick-check chip, rows of
// equal card columns, and the deck's insets under the measured bottom controls.

#include <QMargins>
#include <QString>
#include <QWidget>

#include <functional>
#include <utility>

namespace app {

class LearningJourneyController;
class TapRipple;

// 16 at the sides, 10 at the top, the controls' height + 12 at the bottom.
QMargins journeyDeckInsets(double bottomControlsHeight);

// (previous, next): none when ended; in review mode none past the first or the last chunk.
std::pair<std::function<void()>, std::function<void()>> journeyPagerActions(LearningJourneyController* c);

// The title in a chip tinted with the primary colour; with a tap, a down arrow follows it.
QWidget* journeyTitleChip(const QString& title, std::function<void()> onTap, bool bold = true);

// "رحلتي" (learn) or "خطة مراجعتي" (review): pushes "/learning-path" with the purpose.
QWidget* journeyPocketMapButton(bool review);

// A chevron and a label in a row (mirrored: the other way round); muted and inert without action.
class ActionPillButton : public QWidget {
    Q_OBJECT
public:
    ActionPillButton(QString icon, QString label, std::function<void()> onTap, bool mirrored, QWidget* parent = nullptr);
    bool hasAction() const { return bool(onTap_); }
    QString label() const { return label_; }
    QSize sizeHint() const override;
    TapRipple* ripple() const { return ripple_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    TapRipple* ripple_;
    QString icon_, label_;
    std::function<void()> onTap_;
    bool mirrored_;
};

class BackSwipeHint : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 250;
    explicit BackSwipeHint(QWidget* parent = nullptr);
    void setShown(bool shown);
    double value() const { return t_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double t_ = 0;
    bool shown_ = false;
    class QObject* tween_;
};

QWidget* journeyQuickCheckChip();

// The cards in rows of `columns` equal columns 12 apart, the last row filled with empty cells.
QWidget* journeyCardRows(const QList<QWidget*>& cards, int columns);

}  // namespace app
