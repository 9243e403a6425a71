#pragma once
// The tool cards of the prayer screen: the adhkar as a featured card, then the tasbih and the
// qibla, the timer and the calendar as pairs of mini cards, the notification choices while a
// user is signed in (no gap otherwise), and sharing as a featured card. Mini cards shrink to
// 0.96 while held down.

#include "app/presentation/prayer/widgets/prayer_tool_parts.h"

#include <QColor>
#include <QWidget>

#include <functional>

namespace platform {
class TweenRunner;
}

namespace app {

struct QuickTool {
    QColor color;  // gradient start, tints and shadows
    QColor dark;   // gradient end
    QString icon;  // an outline icon's name
    QString label;
    QString sub;
    std::function<void()> open;
};

class QuickToolCard : public ToolTapButton {
    Q_OBJECT
public:
    static constexpr double kPressedScale = 0.96;
    static constexpr int kPressMs = 140;

    QuickToolCard(QuickTool tool, bool featured, QWidget* parent = nullptr);
    const QuickTool& tool() const { return tool_; }
    bool isFeatured() const { return featured_; }
    bool isPressed() const { return pressed_; }
    double scale() const { return scale_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void setPressed(bool pressed);
    QuickTool tool_;
    bool featured_;
    bool pressed_ = false;
    double scale_ = 1.0;
    platform::TweenRunner* press_;
};

class PrayerQuickActions : public QWidget {
    Q_OBJECT
public:
    explicit PrayerQuickActions(QWidget* parent = nullptr);
    // The seven tools in the order of the cards (the notifications card included).
    static QList<QuickTool> tools();
    QList<QuickToolCard*> cards() const { return cards_; }
    QuickToolCard* notificationsCard() const { return notifications_; }

private:
    QList<QuickToolCard*> cards_;
    QuickToolCard* notifications_ = nullptr;
};

}  // namespace app
