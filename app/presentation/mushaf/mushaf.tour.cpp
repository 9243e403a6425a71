/*
 * Builds the tour's steps, turns them into coach-mark overlay steps and installs the function that
 * starts a showing. A showing takes the list from the installed runner, drops steps already seen
 * unless all were asked for, and hands the rest to the overlay. Seen marks live in the coach
 * service under the step's id and are written as the user moves on or skips, so a half-finished
 * tour resumes with what is left. The runner has to be installed before the tutorial is asked to
 * run.
 */
#include "app/presentation/mushaf/mushaf.tour.h"

#include "app/data/services/coach.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/shared/coaching/flow_tutorial.h"
#include "app/presentation/shared/coaching/coach_keys.h"
#include "app/presentation/shared/coaching/coach_targets.h"
#include "app/presentation/shared/coaching/coach_content.h"
#include "app/presentation/mushaf/controllers/mushaf.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_view.controller.h"
#include "app/presentation/mushaf/modes/page_mode.view.h"
#include "app/presentation/mushaf/modes/mushaf_page_slot.widget.h"
#include "app/presentation/mushaf/screen/mushaf_tutorial.h"
#include "platform/registry/registry.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace app {

namespace {

constexpr char kLater[] = "سأراه لاحقًا";
constexpr int kMushafTourGap = 10;

// Peeks at the setting without subscribing to it. With no view controller registered the answer is
// false, so the tour falls back to the general menu wording.
bool menuOpensIndex() {
    auto* view = platform::tryFind<MushafViewController>();
    return view && view->menuButtonTarget.peek() == MushafMenuButtonTarget::indexSheet;
}

}  // namespace

QList<MushafTourStep> MushafTour::steps() {
    using platform::CoachAlign;
    using platform::CoachShape;
    // Read anew on each call, so the first step's title and text follow what the menu button opens
    // at that moment.
    const bool index = menuOpensIndex();
    auto s = [](const char* id, QString key, const char* title, const char* body, CoachShape shape, CoachAlign align) {
        return MushafTourStep{QString::fromLatin1(id), std::move(key), QString::fromUtf8(title), QString::fromUtf8(body), shape, align, false};
    };
    MushafTourStep menu =
        s("index", MushafKeys::menuKey, index ? "الفهرس" : "القائمة",
          index ? "من هنا يفتح فهرس السور والأجزاء — وعلى الشاشات الواسعة يثبت بجانب الصفحة — اضغط على أي سورة أو جزء للانتقال إليه مباشرة. ومن زر القائمة في أعلى الفهرس تصل إلى ختمتك وخيارات العرض والتلوين والاستماع."
                : "من هنا تصل إلى البحث والانتقال إلى سورة أو جزء وختمتك، وإلى خيارات العرض والتلوين والاستماع.",
          CoachShape::circle, CoachAlign::bottom);
    MushafTourStep word = s("word", QString(), "التحديد الكلمي",
                            "اضغط مطولاً على أي كلمة في الصفحة — أو انقر عليها بالزر الأيمن — لعرض جذرها وتفسير الآية وإعرابها، وستتلوّن الكلمة فور لمسها.",
                            CoachShape::roundedRect, CoachAlign::bottom);
    // The word step has no key to look up; this flag makes show() compute a rectangle instead of
    // searching for a widget.
    word.pageArea = true;
    return {menu,
            s("legend", MushafKeys::legendKey, "التكرارات والمتشابهات",
              "ألوان الكلمات حسب تكرار جذورها — اضغط على أي لون لتخصيص التلوين حسب التكرار أو الجذر أو المجموعات.", CoachShape::roundedRect,
              CoachAlign::bottom),
            word,
            s("player", MushafKeys::playerKey, "الاستماع",
              "اختر القارئ وابدأ التلاوة — وتتبّع الكلمة المقروءة على الصفحة. من خيارات المشغّل حدد نطاق التلاوة والتكرار والسرعة.",
              CoachShape::roundedRect, CoachAlign::top),
            s("minimap", MushafKeys::minimapKey, "التنقل السريع",
              "اسحب على الشريط لتقليب الصفحات صفحة صفحة، أو اضغط مطولاً ثم اسحب للانتقال عبر المصحف كاملاً.", CoachShape::roundedRect,
              CoachAlign::top)};
}

bool MushafTour::seen(const QString& id) {
    return CoachService::app().seen(CoachSettings::readerTourStepSeen, id);
}

// Failure to store is swallowed because this runs from button and skip handlers, where a throw
// would keep the tour from advancing.
void MushafTour::mark(const QString& id) {
    try {
        CoachService::app().markSeen(CoachSettings::readerTourStepSeen, id);
    } catch (...) {
        // Not recorded: the step is offered again next time.
    }
}

platform::CoachMarkOverlay* MushafTour::show(QWidget* context, const QList<MushafTourStep>& list) {
    // An empty list, as when all steps were seen, or a coach overlay already on screen gives null
    // and changes nothing.
    if (list.isEmpty() || currentCoachOverlay()) return nullptr;
    // The closures below run later, while the overlay is up; the guarded pointer lets them notice
    // that the reader has gone.
    QPointer<QWidget> scope(context);
    QList<platform::CoachMarkStep> overlaySteps;
    QStringList ids;
    for (const MushafTourStep& step : list) {
        ids << step.id;
        platform::CoachMarkStep o;
        o.id = step.id;
        o.shape = step.pageArea ? platform::CoachShape::roundedRect : step.shape;
        if (step.pageArea) {
            o.area = [scope](QSize overlay) {
                // On an overlay of 400 by 800 the centre is (200, 336), which gives a rectangle
                // from (110, 291), 180 wide and 90 high.
                QPointF centre(overlay.width() / 2.0, overlay.height() * kAreaCentre);
                // The middle of a two-page spread is its spine: point at the current page's words.
                auto* pages = scope ? scope->findChild<PageModeView*>() : nullptr;
                auto* reader = platform::tryFind<MushafController>();
                // The centre moves only for a visible two-page view whose current page has a
                // visible slot; otherwise the overlay's middle stays. Just x changes, taken in
                // window coordinates, so the height is the same in both layouts.
                if (pages && reader && pages->isVisible() && pages->pageStep() == 2)
                    if (auto* slot = pages->slotFor(reader->currentPage().peek()); slot && slot->isVisible())
                        centre.setX(slot->mapTo(slot->window(), slot->rect().center()).x());
                return QRectF(centre - QPointF(kAreaWidth / 2.0, kAreaHeight / 2.0), QSizeF(kAreaWidth, kAreaHeight));
            };
        } else {
            // The widget is looked up when the overlay asks, not now, so a target built or
            // replaced after this call can still be found. A closed reader gives null.
            o.target = [scope, key = step.key]() -> QWidget* { return scope ? findCoachTarget(scope, key) : nullptr; };
        }
        platform::CoachContent content;
        content.align = step.align;
        content.inset = QMargins(kInset, kInset, kInset, kInset);
        content.builder = [step](platform::CoachMarkController& coach) -> QWidget* {
            auto* w = new QWidget;
            w->setLayoutDirection(Qt::RightToLeft);
            auto* column = cardColumn(w, {0, 0, 0, 0}, kMushafTourGap);
            column->addWidget(coachTitle(step.title, /*extraBold=*/true));
            column->addWidget(coachText(step.body, Qt::AlignLeading | Qt::AlignVCenter, false, kBodyLineHeight));
            // The button's handler may outlive the coach controller, so a QPointer on its QObject
            // side guards the raw pointer used for next().
            QPointer<QObject> alive(dynamic_cast<QObject*>(&coach));
            platform::CoachMarkController* c = &coach;
            column->addWidget(coachActions(coach, [alive, c, id = step.id] {
                // Marked before advancing, so the step counts as seen even when the controller has
                // gone.
                mark(id);
                if (alive) c->next();
            }, false, QString::fromUtf8(kLater)));
            return w;
        };
        o.contents = {content};
        overlaySteps << o;
    }
    platform::CoachMarkOptions options;
    options.useSafeArea = true;
    // Holds the ids of this showing, so a skip also marks the steps not reached yet but leaves
    // alone those filtered out earlier.
    options.onSkip = [ids] {
        for (const QString& id : ids) mark(id);
    };
    return showCoachOverlay(context, overlaySteps, options);
}

void installMushafTour() {
    MushafTutorial::runner() = [](QWidget* context, bool allSteps) {
        QList<MushafTourStep> list = MushafTour::steps();
        // Asking for all steps bypasses the seen store, but not the removal of the menu step
        // below.
        if (!allSteps) list.removeIf([](const MushafTourStep& s) { return MushafTour::seen(s.id); });
        // A reader opened for a page of another screen has a back button where the menu button
        // stands: that step waits, unseen, for an opening by the reader's tab.
        auto* reader = platform::tryFind<MushafController>();
        if (reader && !reader->keepsPlace.peek())
            list.removeIf([](const MushafTourStep& s) { return s.id == QLatin1String("index"); });
        MushafTour::show(context, list);
    };
}

}  // namespace app
