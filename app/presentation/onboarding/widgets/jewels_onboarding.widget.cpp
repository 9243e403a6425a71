/*
 * Runs the tour's timeline and input: an entrance, then a change of jewel, scene and text for each
 * page. The first show starts the entrance, which waits for the launch splash, moves the slot and
 * ends in land(); until landed_ is set, controls, keys and flings do nothing. Input never changes
 * the page here: it calls the owner's actions, and the owner answers with setIndex(). From there
 * syncVisibility() fades scenes and texts and syncScenes() starts or stops their loops. Reduced
 * motion skips the timeline and sets end states directly.
 */
#include "app/presentation/onboarding/widgets/jewels_onboarding.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/shared/launch/lens_splash.overlay.h"
#include "app/presentation/onboarding/widgets/onboarding_controls.widget.h"
#include "platform/async/frame.h"
#include "platform/time/clock.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace app {

namespace {
constexpr int kTextInMs = 1000;
constexpr double kTextInDelay = 0.35;
constexpr int kTextOutMs = 200;
constexpr int kRevealMs = 1100, kRevealSlowMs = 1500;
constexpr double kRevealDelay = 0.5, kRevealSlowDelay = 0.6;
constexpr int kRevealOutMs = 260;
constexpr int kCountMs = 1750;
constexpr int kPopMs = 900;
constexpr double kReducedBeat = 0.6;
constexpr qint64 kFlingWindowMs = 100;

// The order matters: these values index reveals_ and the scene-to-page table in syncVisibility().
enum Scene { kMushaf, kOrbit, kStats, kGates };
constexpr int kSceneCount = 4;
}  // namespace

JewelsOnboarding::JewelsOnboarding(QList<OnboardingPageModel> pages, int index, Actions actions, QWidget* parent)
    : QWidget(parent), pages_(std::move(pages)), index_(index), actions_(std::move(actions)) {
    setObjectName("jewelsOnboarding");
    setLayoutDirection(Qt::RightToLeft);
    setFocusPolicy(Qt::StrongFocus);
    for (auto& j : jewels_) {
        j.raw = new AnimatedValue(0, this);
        connect(j.raw, &AnimatedValue::changed, this, qOverload<>(&QWidget::update));
    }
    for (int i = 0; i < kSceneCount; ++i) {
        reveals_[i].value = new AnimatedValue(0, this);
        reveals_[i].slow = i == kStats;
        connect(reveals_[i].value, &AnimatedValue::changed, this, qOverload<>(&QWidget::update));
    }
    for (auto& t : texts_) {
        t = new AnimatedValue(0, this);
        connect(t, &AnimatedValue::changed, this, qOverload<>(&QWidget::update));
    }
    for (QObject* o : std::initializer_list<QObject*>{&slot_, &count_, &pop_}) {
        connect(static_cast<AnimatedValue*>(o), &AnimatedValue::changed, this, qOverload<>(&QWidget::update));
    }
    connect(&beat_, &LoopValue::changed, this, qOverload<>(&QWidget::update));
    connect(&spin_, &LoopValue::changed, this, qOverload<>(&QWidget::update));
    // The slot's progress moves the controls as well as the painting, so it has this second
    // connection beside the repaint above.
    connect(&slot_, &AnimatedValue::changed, this, [this] { layoutControls(); });
    connect(&controls_, &AnimatedValue::changed, this, [this] { syncControls(false); });
    connect(&dotPos_, &AnimatedValue::changed, this, [this] { syncControls(false); });

    // Dots are made once from the pages given here; setPages() replaces texts but adds or removes
    // no dot.
    for (int i = 0; i < int(pages_.size()); ++i) {
        auto* dot = new OnboardingDot(i, this);
        dot->onActivate = [this, i] {
            if (landed_ && actions_.goTo) actions_.goTo(i);
        };
        dots_ << dot;
    }
    button_ = new OnboardingPrimaryButton(this);
    button_->onActivate = [this] {
        if (landed_ && actions_.next) actions_.next();
    };
    skip_ = new OnboardingSkipButton(this);
    skip_->onActivate = [this] {
        if (landed_ && actions_.finish) actions_.finish();
    };
    // Set without animation, so a tour opened on a later page starts with its dot already in
    // place.
    dotPos_.set(index_);
    onThemeChanged(this, [this] { syncControls(false); });
    syncControls(false);
}

// Raising the generation makes any step still pending in later() stale, and the splash signal is
// cut because its sender does not belong to this widget.
JewelsOnboarding::~JewelsOnboarding() {
    ++generation_;
    if (splashConnection_) disconnect(splashConnection_);
}

// The raw value runs linearly and is shaped only when read, with one curve for coming in and
// another for going out. That leaves raw as plain progress, which runJewel() needs to work out the
// remaining time.
double JewelsOnboarding::eased(MarkPart jewel) const {
    const int i = jewel == MarkPart::green ? 0 : jewel == MarkPart::blue ? 1 : 2;
    const Jewel& j = jewels_[i];
    const double v = j.raw->value();
    return j.forward ? OnboardingCurves::onboarding.transform(v) : platform::Curves::fastOutSlowIn.transform(v);
}

double JewelsOnboarding::jewelValue(MarkPart jewel) const { return isJewel(jewel) ? eased(jewel) : 0; }

void JewelsOnboarding::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setFocus();
    if (!initialised_) intro();
}

void JewelsOnboarding::intro() {
    // Set before anything else, so hiding and showing the widget again does not replay the
    // entrance.
    initialised_ = true;
    reduceMotion_ = AppTheme::instance().reduceMotion.peek();
    button_->setReduceMotion(reduceMotion_);
    // With reduced motion the slot and the current page's jewel take their final values at once,
    // and the tour counts as landed without waiting for the splash.
    if (reduceMotion_) {
        slot_.set(1);
        jewels_[index_].raw->set(1);
        begun_ = landed_ = true;
        syncControls(false);
        syncVisibility();
        return;
    }
    // The splash state is read one frame later, not during the show event. If it is playing, the
    // entrance waits for its change signal; otherwise it begins at once.
    platform::afterNextFrame(this, [this] {
        if (LensSplashOverlay::playing().peek()) {
            waiting_ = true;
            splashConnection_ = connect(&LensSplashOverlay::playing(), &platform::RxBase::changed, this,
                                        [this] { onSplashChanged(); });
        } else {
            begin();
        }
    });
}

void JewelsOnboarding::onSplashChanged() {
    // A change that leaves the splash playing is ignored. Once it stops, the connection is cut
    // first so the entrance begins only once.
    if (LensSplashOverlay::playing().peek()) return;
    disconnect(splashConnection_);
    waiting_ = false;
    begin();
}

void JewelsOnboarding::begin() {
    later(kBeginDelayMs, [this] {
        begun_ = true;
        controls_.animateTo(1, 500, OnboardingCurves::of(OnboardingCurves::onboarding));
        // Landing hangs on the end of the slot's animation, so input stays closed until the slot
        // has arrived.
        slot_.animateTo(1, kSlotMs, OnboardingCurves::of(platform::Curves::linear), [this] { land(); });
    });
}

void JewelsOnboarding::land() {
    if (landed_) return;
    landed_ = true;
    // Uses the index as it is now, so a page change made during the entrance lands on the new
    // page.
    runJewel(jewelOfPage(index_), true);
    syncControls(false);
    syncVisibility();
}

// Keeps one pending step at a time: each call takes a new generation number, and an older timer
// finds its number outdated and does nothing. Going quickly from page 0 to 1 to 2 therefore drops
// the delayed entry of page 1's jewel. The entrance cannot be cancelled this way by setIndex(),
// which calls this only after landing.
void JewelsOnboarding::later(int ms, std::function<void()> action) {
    const int mine = ++generation_;
    platform::Clock::current().singleShot(ms, this, [this, mine, action = std::move(action)] {
        if (generation_ == mine) action();
    });
}

void JewelsOnboarding::runJewel(MarkPart jewel, bool forward) {
    Jewel& j = jewels_[jewel == MarkPart::green ? 0 : jewel == MarkPart::blue ? 1 : 2];
    j.forward = forward;
    // The duration shrinks with the distance left, keeping the speed constant when a run is
    // reversed midway. A jewel at 0.25 going forward takes 75% of the full forward time, and going
    // back 25% of the backward time.
    const double left = forward ? 1 - j.raw->value() : j.raw->value();
    const int ms = int((forward ? kJewelForwardMs : kJewelBackwardMs) * left);
    j.raw->animateTo(forward ? 1 : 0, ms, OnboardingCurves::of(platform::Curves::linear));
}

void JewelsOnboarding::setPages(QList<OnboardingPageModel> pages) {
    if (pages == pages_) return;
    pages_ = std::move(pages);
    update();
}

void JewelsOnboarding::setFacts(OnboardingFacts facts) {
    if (facts == facts_) return;
    facts_ = facts;
    update();
}

void JewelsOnboarding::setIndex(int index) {
    if (index == index_) return;
    const int old = index_;
    index_ = index;
    if (reduceMotion_) {
        for (int i = 0; i < 3; ++i) jewels_[i].raw->set(i == index ? 1 : 0);
    } else if (landed_) {
        // Jewels that belong to neither the old nor the new page are cleared at once, so a quick
        // series of moves leaves no third jewel half shown.
        for (int i = 0; i < 3; ++i) {
            if (i != old && i != index) jewels_[i].raw->set(0);
        }
        runJewel(jewelOfPage(old), false);
        // The new jewel starts after a delay, letting the old one begin to leave first. Before
        // landing neither runs, as land() starts the right one.
        later(kNextJewelDelayMs, [this, index] { runJewel(jewelOfPage(index), true); });
    }
    dotPos_.animateTo(index, reduceMotion_ ? 0 : 500, OnboardingCurves::of(OnboardingCurves::onboarding));
    syncControls(false);
    syncVisibility();
}

void JewelsOnboarding::syncVisibility() {
    const auto run = [this](AnimatedValue* v, bool visible, int inMs, double delay) {
        if (reduceMotion_) {
            v->set(visible ? 1 : 0);
        } else if (visible) {
            v->animateTo(1, inMs, OnboardingCurves::delayedOnboarding(delay));
        } else {
            v->animateTo(0, kRevealOutMs, OnboardingCurves::of(platform::Curves::easeIn));
        }
    };
    // Maps each scene to its page; the orbit and the stats share page 1. Going from page 1 to 2
    // fades both out and the gates in, and leaves the mushaf scene untouched.
    const int sceneOf[kSceneCount] = {0, 1, 1, 2};
    for (int i = 0; i < kSceneCount; ++i) {
        const bool visible = landed_ && index_ == sceneOf[i];
        // A scene already heading for the right value is skipped, so a repeated sync does not
        // restart its fade.
        if (visible == reveals_[i].visible && reveals_[i].value->target() == (visible ? 1 : 0)) continue;
        reveals_[i].visible = visible;
        if (reveals_[i].slow) {
            run(reveals_[i].value, visible, kRevealSlowMs, kRevealSlowDelay);
        } else {
            run(reveals_[i].value, visible, kRevealMs, kRevealDelay);
        }
    }
    for (int i = 0; i < 3; ++i) {
        const bool visible = landed_ && index_ == i;
        if (visible == textVisible_[i]) continue;
        textVisible_[i] = visible;
        textComingIn_[i] = visible;
        if (reduceMotion_) {
            texts_[i]->set(visible ? 1 : 0);
        } else if (visible) {
            texts_[i]->animateTo(1, kTextInMs, OnboardingCurves::delayedOnboarding(kTextInDelay));
        } else {
            texts_[i]->animateTo(0, kTextOutMs, OnboardingCurves::of(platform::Curves::easeIn));
        }
    }
    syncScenes();
}

// Each scene's own animation follows its active flag: counts and gates replay on every visit.
void JewelsOnboarding::syncScenes() {
    const bool mushaf = landed_ && index_ == 0;
    const bool orbit = landed_ && index_ == 1;
    const bool gates = landed_ && index_ == 2;
    // Loops rest at fixed positions and one-shot animations sit at their end, so each scene shows
    // as a complete still picture.
    if (reduceMotion_) {
        beat_.stopAt(kReducedBeat);
        spin_.stopAt(0);
        count_.set(1);
        pop_.set(1);
        return;
    }
    if (mushaf) beat_.loop();
    else beat_.stopAt(0);
    if (orbit) {
        spin_.loop();
        // A count already heading for 1 is left to run; otherwise it starts again from zero.
        if (count_.target() != 1) {
            count_.set(0);
            count_.animateTo(1, kCountMs, OnboardingCurves::of(platform::Curves::linear));
        }
    } else {
        spin_.stopAt(0);
        count_.set(0);
    }
    if (gates) {
        if (pop_.target() != 1) {
            pop_.set(0);
            pop_.animateTo(1, kPopMs, OnboardingCurves::of(platform::Curves::linear));
        }
    } else {
        pop_.set(0);
    }
}

void JewelsOnboarding::keyPressEvent(QKeyEvent* event) {
    // Auto-repeat is passed on, so holding a key moves one page and does not race through the
    // tour.
    if (event->isAutoRepeat()) {
        QWidget::keyPressEvent(event);
        return;
    }
    std::function<void()> action;
    switch (event->key()) {
        // Left means next because the tour reads right to left.
        case Qt::Key_Left:
        case Qt::Key_PageDown: action = actions_.next; break;
        case Qt::Key_Right:
        case Qt::Key_PageUp: action = actions_.previous; break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Key events that a focused child ignores propagate to this widget, so Enter advances
            // only when the focus is here and not on a dot or button.
            if (hasFocus()) action = actions_.next;
            break;
        default: break;
    }
    if (!action) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();  // consumed even before landing
    if (landed_) action();
}

// The velocity is in pixels per second and negative to the left. Leftward calls next and rightward
// previous; a speed at or below the threshold does nothing.
void JewelsOnboarding::fling(double v) {
    if (!landed_) return;
    if (v < -kFlingVelocity && actions_.next) actions_.next();
    else if (v > kFlingVelocity && actions_.previous) actions_.previous();
}

void JewelsOnboarding::mousePressEvent(QMouseEvent* event) {
    dragging_ = true;
    dragSamples_.clear();
    dragSamples_ << qMakePair(platform::Clock::current().elapsedMs(), event->position().x());
}

void JewelsOnboarding::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return;
    dragSamples_ << qMakePair(platform::Clock::current().elapsedMs(), event->position().x());
}

void JewelsOnboarding::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_) return;
    dragging_ = false;
    const qint64 now = platform::Clock::current().elapsedMs();
    dragSamples_ << qMakePair(now, event->position().x());
    // The velocity over the last moments of the drag; none when the pointer rested.
    auto first = dragSamples_.constBegin();
    while (first + 1 != dragSamples_.constEnd() && now - first->first > kFlingWindowMs) ++first;
    // Measured from the oldest sample inside the 100 ms window. With samples at 850, 920 and 1000
    // ms and release at 1000, the first is dropped; 60 pixels leftward since 920 gives -60 * 1000
    // / 80 = -750. After a longer rest only the release sample remains, so dt is 0 and the
    // velocity is 0.
    const qint64 dt = now - first->first;
    const double v = dt > 0 ? (event->position().x() - first->second) * 1000.0 / dt : 0;
    fling(v);
}

}  // namespace app
