/*
 * Declares two tappable cards over one list of mode descriptions. PracticeModeCard holds its own
 * spec and fits its height to its width; PracticeEntryCard has a fixed height, reads
 * practiceModes() itself and so needs only the callback. Both pass that callback to
 * ActionTapWidget.
 */
#pragma once
// The practice hub's large mode card, and the compact entry card that advertises the hub
// elsewhere (a small deck of the mode gradients).

#include "app/infrastructure/widgets/tap.widget.h"
#include "platform/views/ticker.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

namespace app {

struct PracticeModeSpec {
    QList<QColor> gradient;  // three colours
    QColor accent;
    // A name, not a path: the cards turn it into one with appIconPath().
    QString icon;
    QString badge;
    QString title;
    QString description;
    QString action;
};

// The four hub cards in their order: quiz, review, flashcards, reflection.
const QList<PracticeModeSpec>& practiceModes();

class PracticeModeCard : public ActionTapWidget {
    Q_OBJECT
public:
    PracticeModeCard(PracticeModeSpec spec, std::function<void()> onTap, QWidget* parent = nullptr);
    const PracticeModeSpec& spec() const { return spec_; }
    // Does what a tap does, without a mouse event.
    void click() { tapped(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

protected:
    void paintEvent(QPaintEvent*) override;
    // Hover is not stored; the repaint reads underMouse() anew.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    PracticeModeSpec spec_;
};

class PracticeEntryCard : public ActionTapWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 158;
    static constexpr qint64 kPressMs = 140;
    explicit PracticeEntryCard(std::function<void()> onTap, QWidget* parent = nullptr);
    bool pressed() const { return pressed_; }
    bool focusHighlighted() const { return focused_; }
    double pressProgress() const { return press_; }
    QSize sizeHint() const override { return {360, kHeight}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void setPressed(bool on);
    bool pressed_ = false;
    bool focused_ = false;
    // From 0 at rest to 1 fully pressed; it trails pressed_ while runner_ moves it over kPressMs.
    double press_ = 0;
    platform::TweenRunner runner_{this};
};

}  // namespace app
