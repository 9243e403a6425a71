#pragma once
// The body of the onboarding screen: the stage with the mark and its jewels, the scenes, the
// page texts, the dots, the main button and skip; the intro that waits for the launch splash,
// the page-change choreography, the keyboard and horizontal flings.

#include "app/presentation/onboarding/controllers/onboarding.controller.h"
#include "app/presentation/onboarding/widgets/onboarding_motion.h"
#include "app/presentation/onboarding/widgets/onboarding_stage.painter.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

namespace app {

class OnboardingDot;
class OnboardingPrimaryButton;
class OnboardingSkipButton;

class JewelsOnboarding : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> next, previous;
        std::function<void(int)> goTo;
        std::function<void()> finish;
    };
    static constexpr int kSlotMs = 800;
    static constexpr int kJewelForwardMs = 850;
    static constexpr int kJewelBackwardMs = 600;
    static constexpr int kBeginDelayMs = 200;
    static constexpr int kNextJewelDelayMs = 160;
    static constexpr double kFlingVelocity = 200;

    JewelsOnboarding(QList<OnboardingPageModel> pages, int index, Actions actions, QWidget* parent = nullptr);
    ~JewelsOnboarding() override;

    void setIndex(int index);
    int index() const { return index_; }
    // The pages' texts and the scenes' counts, once the data has given them.
    void setPages(QList<OnboardingPageModel> pages);
    void setFacts(OnboardingFacts facts);
    const QList<OnboardingPageModel>& pages() const { return pages_; }
    const OnboardingFacts& facts() const { return facts_; }

    bool isBegun() const { return begun_; }
    bool isLanded() const { return landed_; }
    bool isWaiting() const { return waiting_; }
    double slotValue() const { return slot_.value(); }
    double jewelValue(MarkPart jewel) const;
    const OnboardingGeometry& stageGeometry() const { return geometry_; }
    // The release velocity along x of a drag that ends a fling (tests drive it directly too).
    void fling(double velocityX);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Jewel {
        AnimatedValue* raw = nullptr;
        bool forward = true;
    };
    struct Reveal {
        AnimatedValue* value = nullptr;
        bool visible = false;
        bool slow = false;
    };

    void intro();
    void onSplashChanged();
    void begin();
    void land();
    void later(int ms, std::function<void()> action);
    void runJewel(MarkPart jewel, bool forward);
    void syncVisibility();
    void syncScenes();
    void syncControls(bool animate);
    void layoutControls();
    double eased(MarkPart jewel) const;

    QList<OnboardingPageModel> pages_;
    OnboardingFacts facts_;
    int index_;
    Actions actions_;
    OnboardingGeometry geometry_;

    AnimatedValue slot_{0};
    std::array<Jewel, 3> jewels_;  // green, blue, red
    std::array<Reveal, 4> reveals_;  // mushaf, orbit, stats, gates
    std::array<AnimatedValue*, 3> texts_{};
    std::array<bool, 3> textVisible_{};
    std::array<bool, 3> textComingIn_{};
    AnimatedValue controls_{0};   // footer and skip opacity
    AnimatedValue dotPos_{0};     // the current dot, animated between pages
    LoopValue beat_{4400};
    LoopValue spin_{18000};
    AnimatedValue count_{0};
    AnimatedValue pop_{0};

    bool reduceMotion_ = false;
    bool initialised_ = false;
    bool begun_ = false;
    bool landed_ = false;
    bool waiting_ = false;
    int generation_ = 0;
    QMetaObject::Connection splashConnection_;

    QList<OnboardingDot*> dots_;
    OnboardingPrimaryButton* button_ = nullptr;
    OnboardingSkipButton* skip_ = nullptr;

    bool dragging_ = false;
    QList<QPair<qint64, double>> dragSamples_;
};

}  // namespace app
