/*
 * Describes the tools tour as three steps (roots grid, statistics, goals) and installs the runner
 * that starts it. flow() pairs each step with a key from ToolTourKeys and with functions that fill
 * its text columns. The statistics step also carries a hook that finds the goals card and hands it
 * to scrollIntoView(), which reports back through a callback once the card is in place.
 */
#include "app/presentation/tools/tool_tutorial.tour.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/shared/coaching/coach_targets.h"
#include "app/presentation/shared/coaching/coach_content.h"
#include "app/presentation/tools/widgets/tools.tour.h"
#include "platform/async/detach.h"
#include "platform/views/ticker.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace app {

namespace {

struct ChartText {
    const char* title;
    const char* description;
};
// flow() picks these by index: entry 2 opens the statistics step, and entries 0 and 1 follow in
// its second column. Reordering the array changes what is shown where.
constexpr ChartText kCharts[] = {
    {"مخطط الأقل والأكثر تكراراََ", "يعرض لك نسبة الجذور التي تعلمتها من مجموع الجذور الأقل والأكثر تكراراً في القرآن"},
    {"مخطط مجموع الكلمات", "هو عدد مرات ورود تصريفات الجذور التي تعلّمتها في القرآن"},
    {"مخطط الجذور التي تعلمتها", "يعرض لك نسبة الجذور التي تعلمتها من مجموع الجذور الكلي"},
};
constexpr int kChartGap = 4;
constexpr int kScrollRoom = 16;  // kept above the card once it has been scrolled to

void centred(QVBoxLayout* column, const char* text) {
    column->addWidget(coachText(QString::fromUtf8(text), Qt::AlignHCenter | Qt::AlignVCenter, true));
}

void chart(QVBoxLayout* column, const ChartText& c) {
    auto* title = coachText(QString::fromUtf8(c.title), Qt::AlignLeading | Qt::AlignVCenter, false);
    QFont f = title->font();
    f.setWeight(QFont::Bold);
    title->setFont(f);
    column->addWidget(title);
    column->addWidget(coachText(QString::fromUtf8(c.description), Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, true));
    column->addSpacing(kChartGap);
}

// The nearest scroll area above the widget; a null widget or one outside any scroll area gives
// null.
QScrollArea* scrollerOf(QWidget* w) {
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* s = qobject_cast<QScrollArea*>(p)) return s;
    return nullptr;
}

}  // namespace

void ToolFlow::scrollIntoView(QWidget* card, std::function<void()> done) {
    QScrollArea* scroll = scrollerOf(card);
    // With nothing to scroll, done still runs, so the caller is never left waiting.
    if (!card || !scroll || !scroll->widget()) return done();
    QScrollBar* bar = scroll->verticalScrollBar();
    // Measured in the scrolled content, not in the viewport, so it compares directly with the
    // bar's value.
    const int top = card->mapTo(scroll->widget(), QPoint(0, 0)).y();
    const int view = scroll->viewport()->height();
    const int from = bar->value();
    // A card already in full view keeps the position. With a view of 600 at 0, a card at 500 that
    // is 300 high ends at 800, so the target is min(484, 216) = 216 and 16 pixels stay free below
    // it. A card 700 high gives min(484, 616) = 484: its top wins over its bottom.
    int to = from;
    if (top < from) to = top - kScrollRoom;
    else if (top + card->height() > from + view) to = std::min(top - kScrollRoom, top + card->height() - view + kScrollRoom);
    to = std::clamp(to, bar->minimum(), bar->maximum());
    if (to == from) return done();
    if (AppTheme::instance().reduceMotion.peek()) {
        bar->setValue(to);
        return done();
    }
    // The runner is a child of the scroll area and goes with it. When the tween ends it is deleted
    // later, not at once, because its own callback is still running.
    auto* runner = new platform::TweenRunner(scroll);
    QPointer<QScrollBar> alive(bar);
    runner->run(platform::Tween{double(from), double(to), kScrollMs, platform::Curves::easeInOut},
                [alive](double v) {
                    if (alive) alive->setValue(int(std::lround(v)));
                },
                [runner, done] {
                    runner->deleteLater();
                    done();
                });
}

QList<FlowStep> ToolFlow::flow(const ToolTourKeys& keys, QWidget* context) {
    // The hook below runs later, when the context may be gone; it then passes a null card and the
    // tour simply proceeds without scrolling.
    QPointer<QWidget> scope(context);
    const QString groupKey = keys.group;
    FlowStep heatmap = FlowTutorial::step([](QVBoxLayout* c) { centred(c, "هذه الشبكة هي عبارة عن نظرة مجملة للجذور التي تعلمتها"); },
                                          QStringLiteral("tools.tour.heatmap"), keys.heatmap, {}, QString::fromUtf8("شبكة الجذور"));
    FlowStep charts = FlowTutorial::step([](QVBoxLayout* c) { chart(c, kCharts[2]); }, QStringLiteral("tools.tour.chart"), keys.chart,
                                         [scope, groupKey](std::function<void()> proceed) {
                                             scrollIntoView(scope ? findCoachTarget(scope, groupKey) : nullptr, std::move(proceed));
                                         },
                                         QString::fromUtf8("الإحصائيات"), false, [](QVBoxLayout* c) {
                                             chart(c, kCharts[0]);
                                             chart(c, kCharts[1]);
                                         });
    FlowStep goals = FlowTutorial::step({}, QStringLiteral("tools.tour.group"), keys.group, {}, QString::fromUtf8("الأهداف"),
                                        /*backUpsection=*/true, [](QVBoxLayout* c) {
                                            c->addWidget(coachText(QString::fromUtf8("هذه المهام التي يجب عليك تحقيقها أو حققتها بالفعل ") +
                                                                       QStringLiteral("\n") +
                                                                       QString::fromUtf8(" ليس فقط ذلك بل و يمكنك إنشاء هدفك الخاص متى شئت "),
                                                                   Qt::AlignHCenter | Qt::AlignVCenter, true));
                                        });
    return {heatmap, charts, goals};
}

void installToolTutorial() {
    ToolTutorial::runner() = [](QWidget* context, const ToolTourKeys& keys) {
        // A tour per start: the keys belong to the screen that asked.
        FlowTutorial tour(ToolFlow::flow(keys, context), /*useSafeArea=*/false);
        platform::detach(tour.start(context));
    };
}

}  // namespace app
