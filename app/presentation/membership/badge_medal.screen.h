#pragma once
// One badge full screen on a dark stage: the medal as a coin the learner turns with a drag, the
// badge's title and caption, its four milestones, and the calls to action that close the screen
// and lead where the badge's counter grows. Pushed as a see-through page by the membership tiles
// and by the roots home's nearest star; the medal flies in from the opener's medal.

#include "app/presentation/membership/membership.open.h"
#include "app/data/models/achievements.model.h"
#include "platform/navigation/nav.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;

namespace app {

class IconButton;
class KitButton;
class MilestonePanel;
class TiltMedal;

class BadgeMedalScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTopBar = 56, kSplitFrom = 700, kCompactBelow = 600;
    static constexpr double kStackedMedal = 250, kSplitMedalShare = 0.55, kSplitMedalMax = 360, kDetailsMax = 460;

    BadgeMedalScreen(BadgeState badge, std::function<void()> onOpenAll = {}, QWidget* parent = nullptr);
    const BadgeState& badge() const { return badge_; }
    bool isSplit() const { return split_; }
    QRect stageRect() const;
    TiltMedal* medal() const { return medal_; }
    QScrollArea* details() const { return scroll_; }
    MilestonePanel* milestones() const { return milestones_; }
    QList<KitButton*> ctaButtons() const { return ctas_; }
    KitButton* allBadgesChip() const { return chip_; }
    QColor accent() const;
    QColor darkAccent() const;
    double glowAlpha() const;
    // Flies the medal in from a rectangle of the window (the opener's medal) over ms.
    void flyFrom(QRect fromInWindow, int ms);
    // The opener for the learning behind a call: closes this screen first, then runs it.
    std::function<void()> dismissThen(std::function<QCoro::Task<>()> action);
    QSize sizeHint() const override { return {100000, 100000}; }  // the whole window

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void arrange();
    void close();
    BadgeState badge_;
    std::function<void()> onOpenAll_;
    IconButton* closeButton_ = nullptr;
    KitButton* chip_ = nullptr;
    TiltMedal* medal_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* column_ = nullptr;
    MilestonePanel* milestones_ = nullptr;
    QList<KitButton*> ctas_;
    bool split_ = false;
};

// The see-through route's fade: in 480 ms from the roots home, 650 ms from a tile; out in 380.
platform::Transition badgeMedalTransition(bool fromHome);


}  // namespace app
