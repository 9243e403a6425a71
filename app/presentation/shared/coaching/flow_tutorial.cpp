/*
 * Runs guided tours that point out one control at a time, with a band of content above it and one
 * below. start picks the steps, createTutorial turns them into overlay steps, and showCoachOverlay
 * puts the overlay up and remembers it, so that start does not open a second tour over a running
 * one. The next button marks its step seen and moves on; a navigator change stops a tour that the
 * navigator hosts. The two bands of a step share a flag, so the upper one must be built before the
 * lower.
 */
#include "app/presentation/shared/coaching/flow_tutorial.h"

#include "app/data/services/coach.service.h"
#include "app/infrastructure/layout/shell_insets.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/shared/coaching/coach_targets.h"
#include "app/presentation/shared/coaching/coach_content.h"
#include "app/presentation/shared/filters/filters_widgets.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"

#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace app {

namespace {

constexpr int kSide = 16;   // the bands' side room
constexpr int kGap = 10;    // between a band's items
constexpr int kEdge = 12;   // between the control and the band's nearest item

// A tour belongs to the screen it was started over: any move of the navigator ends it there.
class EndOnRouteChange : public QObject, public platform::NavObserver {
public:
    // Parented to the overlay, so it goes and unregisters with it. nav_ is guarded because the
    // navigator may be destroyed first.
    EndOnRouteChange(platform::Nav* nav, platform::CoachMarkOverlay* overlay) : QObject(overlay), nav_(nav), overlay_(overlay) {
        nav_->addObserver(this);
    }
    ~EndOnRouteChange() override {
        if (nav_) nav_->removeObserver(this);
    }
    void didPush(const platform::Route&, const platform::Route&) override { end(); }
    void didPop(const platform::Route&, const platform::Route&) override { end(); }
    void didReplace(const platform::Route&, const platform::Route&) override { end(); }
    void didRemove(const platform::Route&, const platform::Route&) override { end(); }

private:
    void end() {
        QPointer<platform::CoachMarkOverlay> o = overlay_;
        // Queued, so the overlay is stopped after the navigator has finished its current
        // notification rather than in the middle of it.
        QMetaObject::invokeMethod(this, [o] {
            if (o) o->stop();
        }, Qt::QueuedConnection);
    }
    QPointer<platform::Nav> nav_;
    QPointer<platform::CoachMarkOverlay> overlay_;
};

QPointer<platform::CoachMarkOverlay>& running() {
    static QPointer<platform::CoachMarkOverlay> overlay;
    return overlay;
}

// The control's top edge and height in the overlay; both 0 when it could not be measured.
std::pair<int, int> measured(const QRectF& target) {
    // An empty rect leaves the upper band no height and starts the lower one at the overlay's top.
    if (target.isEmpty()) return {0, 0};
    return {int(target.top()), int(target.height())};
}

// The height a band's content asks for at a width.
int neededHeight(QWidget* w, int width) {
    // Wrapped labels grow taller as the width shrinks, so the layout is asked for its height at
    // this width, not for its plain size hint.
    QLayout* layout = w->layout();
    if (layout && layout->hasHeightForWidth()) return layout->totalHeightForWidth(width);
    return layout ? layout->totalSizeHint().height() : w->sizeHint().height();
}

QWidget* band(QVBoxLayout*& column) {
    auto* w = new QWidget;
    w->setLayoutDirection(Qt::RightToLeft);
    column = cardColumn(w, {kSide, 0, kSide, 0}, kGap);
    return w;
}

}  // namespace

FlowStep FlowTutorial::step(Items body, QString id, QString key, OnNext onNext, QString title, bool backUpsection,
                            Items upButton) {
    FlowStep s;
    s.id = id;
    s.key = std::move(key);
    s.shape = platform::CoachShape::roundedRect;
    // Whether this showing put the upper items below the control (the band above was too short).
    auto movedDown = std::make_shared<bool>(false);

    // Above the control: the title, the extra items and (with backUpsection) the buttons, at the
    // band's lower edge.
    platform::CoachContent above;
    above.align = platform::CoachAlign::custom;
    above.customRect = [](QSize overlay, QRectF target) {
        const auto [top, height] = measured(target);
        Q_UNUSED(height);
        // With a control at top 300 and height 60, in an overlay 800 high with a bottom inset of
        // 34, this band covers 0 to 300 and the lower one starts at 360 and is 406 high.
        return QRect(0, 0, overlay.width(), std::max(top, 0));
    };
    above.builder = [title, upButton, backUpsection, id, onNext, movedDown](platform::CoachMarkController& coach) -> QWidget* {
        QVBoxLayout* column = nullptr;
        QWidget* w = band(column);
        column->setContentsMargins(kSide, 0, kSide, kEdge);
        column->addStretch(1);
        column->addWidget(coachTitle(title));
        // upButton can run twice for one showing, here and in the lower band, so it must create
        // new widgets on each call.
        if (upButton) upButton(column);
        if (backUpsection) column->addWidget(coachActions(coach, nextAction(coach, id, onNext)));
        // A control near the top leaves too little room above it: the items then lead the band
        // below instead of being cut off at the screen's edge.
        *movedDown = false;
        if (auto* overlay = dynamic_cast<platform::CoachMarkOverlay*>(&coach)) {
            const int room = measured(overlay->targetRect()).first;
            // A control at top 90 with a band that needs 140 ends up here. So does an unmeasured
            // control: its room is 0, and the edge margin alone asks for more.
            if (neededHeight(w, overlay->width()) > room) {
                *movedDown = true;
                // Drops the trial band with its children; the lower band then builds the title,
                // extras and buttons itself.
                delete w;
                return nullptr;
            }
        }
        return w;
    };

    // Below the control: the body in a scroll column that takes the free height, then the
    // buttons; the device's bottom inset stays clear.
    platform::CoachContent below;
    below.align = platform::CoachAlign::custom;
    below.customRect = [](QSize overlay, QRectF target) {
        const auto [top, height] = measured(target);
        const int y = top + height;
        const int h = overlay.height() - y - int(GetSizes::bottomPadding());
        return QRect(0, y, overlay.width(), std::max(h, 0));
    };
    below.builder = [body, title, upButton, backUpsection, id, onNext, movedDown](platform::CoachMarkController& coach) -> QWidget* {
        QVBoxLayout* column = nullptr;
        QWidget* w = band(column);
        column->setContentsMargins(kSide, kEdge, kSide, kSide);
        auto* items = new QWidget;
        auto* itemsColumn = cardColumn(items, {0, 0, 0, 0}, kGap);
        if (*movedDown) {
            itemsColumn->addWidget(coachTitle(title));
            if (upButton) upButton(itemsColumn);
        }
        if (body) body(itemsColumn);
        itemsColumn->addStretch(1);
        column->addWidget(coachScroll(items), 1);
        // The buttons appear once per step: here, unless the upper band kept them.
        if (!backUpsection || *movedDown) column->addWidget(coachActions(coach, nextAction(coach, id, onNext)));
        return w;
    };
    s.contents = {above, below};
    return s;
}

bool FlowTutorial::markSeenId(const QString& id) {
    CoachService coach = CoachService::app();
    if (!coach.isOpen()) return false;
    try {
        coach.markSeen(CoachSettings::flowTutorialStepSeen, id);
    } catch (...) {
        return false;  // the step stays unseen
    }
    // Read back, so true means the step is stored as seen and not just that no error was thrown.
    return isSeen(id);
}

bool FlowTutorial::isSeen(const QString& id) {
    return CoachService::app().seen(CoachSettings::flowTutorialStepSeen, id);
}

std::function<void()> FlowTutorial::nextAction(platform::CoachMarkController& coach, QString id, OnNext onNext) {
    // A controller that is not a QObject leaves this null, and proceeding then does nothing. The
    // raw pointer is used only while this one is set.
    QPointer<QObject> alive(dynamic_cast<QObject*>(&coach));
    platform::CoachMarkController* target = &coach;
    return [alive, target, id, onNext] {
        // Marked before onNext runs, so the step counts as seen even if onNext never calls
        // proceed; without that call this action does not advance the tour.
        markSeenId(id);
        auto proceed = [alive, target] {
            if (alive) target->next();
        };
        if (onNext) onNext(proceed);
        else proceed();
    };
}

QList<FlowStep> FlowTutorial::unseenSteps() const {
    QList<FlowStep> out;
    for (const FlowStep& s : steps)
        if (!isSeen(s.id)) out << s;
    return out;
}

QList<FlowStep> FlowTutorial::mountedSteps(const QWidget* context, const QList<FlowStep>& list) const {
    QList<FlowStep> out;
    QWidget* host = context ? context->window() : nullptr;
    for (const FlowStep& s : list)
        if (s.key.isEmpty() || platform::CoachMarkOverlay::isOnScreen(findCoachTarget(context, s.key), host)) out << s;
    return out;
}

QCoro::Task<> FlowTutorial::start(QWidget* context) {
    // Guards the screen across the wait below, during which it may be closed and deleted.
    QPointer<QWidget> screen(context);
    if (!screen || currentCoachOverlay()) co_return;
    const FlowTutorial self = *this;  // the dialog may outlast whoever holds the tour
    QList<FlowStep> list = self.mountedSteps(screen, self.unseenSteps());
    // Either the steps on screen were all seen already, which leads to the question, or none can
    // be shown, which ends quietly.
    if (list.isEmpty()) {
        if (self.mountedSteps(screen, self.steps).isEmpty()) co_return;  // none of its controls is on screen
        QCoro::Task<std::optional<bool>> asking =
            askConfirmation(QString::fromUtf8("لقد إطلعت عليه سابقاََ"), QString::fromUtf8("نود تذكتك أنك اطلعت على الخطوات الارشادية سابقاََ"),
                            QString::fromUtf8("إلغاء"), QString::fromUtf8("أريد رأيته مجدداََ"));
        const std::optional<bool> again = co_await std::move(asking);
        // No answer counts as a refusal, the same as false. After a yes the steps on screen are
        // shown again, seen ones included.
        if (!screen || again != true) co_return;
        list = self.mountedSteps(screen, self.steps);
    }
    // Checked again because the screen may have been hidden or another tour started while the
    // dialog was open.
    if (list.isEmpty() || !screen || !screen->isVisible() || currentCoachOverlay()) co_return;
    self.createTutorial(screen, list);
}

platform::CoachMarkOverlay* FlowTutorial::createTutorial(QWidget* context, const QList<FlowStep>& list) const {
    QList<platform::CoachMarkStep> overlaySteps;
    QPointer<QWidget> scope(context);
    for (const FlowStep& s : list) {
        platform::CoachMarkStep o;
        o.id = s.id;
        o.shape = s.shape;
        o.contents = s.contents;
        // Looked up anew each time the overlay asks, so a control rebuilt meanwhile can still be
        // found; a destroyed screen gives none.
        if (!s.key.isEmpty()) o.target = [scope, key = s.key]() -> QWidget* { return scope ? findCoachTarget(scope, key) : nullptr; };
        overlaySteps << o;
    }
    platform::CoachMarkOptions options;
    options.useSafeArea = useSafeArea;
    options.safeArea = QMargins(0, 0, 0, int(GetSizes::bottomPadding()));
    return showCoachOverlay(context, overlaySteps, options);
}

platform::CoachMarkOverlay* currentCoachOverlay() {
    platform::CoachMarkOverlay* o = running();
    return o && !o->isFinished() ? o : nullptr;
}

platform::CoachMarkOverlay* showCoachOverlay(QWidget* context, QList<platform::CoachMarkStep> steps,
                                             platform::CoachMarkOptions options) {
    auto* nav = platform::Nav::tryInstance();
    // The navigator's overlay area comes first, then the window of context. In the second case no
    // route observer is attached, so moves of the navigator do not end the tour from here.
    QWidget* host = nav && nav->overlayContext() ? nav->overlayContext() : (context ? context->window() : nullptr);
    if (!host) return nullptr;
    options.reduceMotion = AppTheme::instance().reduceMotion.peek();
    auto* overlay = new platform::CoachMarkOverlay(std::move(steps), std::move(options), host);
    overlay->setLayoutDirection(Qt::RightToLeft);
    // Set before start, so code that runs during it already sees this tour. An earlier overlay is
    // not stopped here; FlowTutorial::start checks for one beforehand.
    running() = overlay;
    if (nav && host == nav->overlayContext()) {
        nav->insertOverlay(overlay, /*fill=*/true);
        new EndOnRouteChange(nav, overlay);
    }
    overlay->start();
    return overlay;
}

}  // namespace app
