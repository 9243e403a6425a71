/*
 * Builds two guided tours and installs the function that starts them. The home tour's steps are
 * plain texts made by homeStep; the root tour's are assembled in flow, where each step ties an id
 * and a key to blocks above or below the cut-out. A block only stores its builder, which gets the
 * coach controller when it is called, so panel can measure the overlay then and fit its list to
 * the free band. The step id links the parts: it picks the entries in RootCoachData::data, names
 * the panel and goes to nextAction.
 */
#include "app/presentation/roots/root_tutorial.tour.h"

#include "app/infrastructure/layout/shell_insets.h"
#include "app/infrastructure/utils/asset_path.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/shared/coaching/coach_keys.h"
#include "app/presentation/roots/widgets/roots.tour.h"
#include "platform/async/detach.h"

#include <QLabel>

#include <QPainter>
#include <QScrollArea>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {

constexpr int kPanelGap = 10;
constexpr int kFill = 100000;  // a picture asks for all the room its block has

// A picture that fills its block, kept in proportion and centred.
class CoachPicture : public QWidget {
public:
    explicit CoachPicture(const QString& file) : renderer_(file) {}
    QSize sizeHint() const override { return {kFill, kFill}; }
    bool isValid() const { return renderer_.isValid(); }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!renderer_.isValid()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The drawing meets the block's edges on one axis and the rest of the other axis is split
        // in two: a 200 by 100 picture in a 300 by 300 block becomes 300 by 150, drawn from y =
        // 75.
        QSizeF s = renderer_.defaultSize();
        s.scale(size(), Qt::KeepAspectRatio);
        renderer_.render(&p, QRectF(QPointF((width() - s.width()) / 2, (height() - s.height()) / 2), s));
    }

private:
    QSvgRenderer renderer_;
};

int screenHeight(platform::CoachMarkController& coach) {
    // A controller that is not a widget gives 0, which also makes the list's share in panel 0.
    auto* w = dynamic_cast<QWidget*>(&coach);
    return w ? w->height() : 0;
}

// The height of the band a block gets above or below the cut-out, less its insets (the whole
// screen when the overlay cannot say).
int bandHeight(platform::CoachMarkController& coach, platform::CoachAlign align, bool safeBottom) {
    auto* overlay = dynamic_cast<platform::CoachMarkOverlay*>(&coach);
    if (!overlay) return screenHeight(coach);
    const QRectF target = overlay->targetRect();
    // The circle is sized by the target's longer side, so it reaches further past the top and
    // bottom of a wide target: 100 by 40 gives 50 + kPadding - 20, that is 30 + kPadding. A target
    // at least as tall as it is wide gives plain kPadding.
    const double padding = overlay->currentShape() == platform::CoachShape::circle
                               ? std::max(target.width(), target.height()) / 2 + platform::CoachMarkOverlay::kPadding - target.height() / 2
                               : platform::CoachMarkOverlay::kPadding;
    // Only the band below the cut-out loses the bottom padding; the top case does not use this
    // value.
    const int bottom = overlay->height() - (safeBottom ? int(GetSizes::bottomPadding()) : 0);
    const int band = align == platform::CoachAlign::top ? int(target.top() - padding) : bottom - int(target.bottom() + padding);
    // Both the upper and the lower inset come off, so a band of 30 would give -10; it is held at
    // 0.
    return std::max(0, band - 2 * RootTutorialCoach::kInset);
}

// A titled panel: the heading, the entries in a list of a fixed share of the screen's height,
// then (where the panel has them) the buttons, centred. On a short screen the list gives up
// height first, so that the heading and the buttons stay whole.
QWidget* panel(platform::CoachMarkController& coach, const char* title, const QString& stepId, double listShare, bool buttons,
               platform::CoachAlign align) {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("coach.panel.") + stepId);
    auto* column = cardColumn(w, {0, 0, 0, 0}, kPanelGap);
    QLabel* heading = coachTitle(QString::fromUtf8(title));
    column->addWidget(heading);
    QScrollArea* list = coachScroll(coachEntries(RootCoachData::data(stepId)));
    column->addWidget(list);
    QWidget* actions = nullptr;
    if (buttons) {
        actions = coachActions(coach, FlowTutorial::nextAction(coach, stepId, {}), /*centred=*/true);
        column->addWidget(actions);
    }
    // The floor of 1 keeps the heading measured against a positive width, even when the coach is
    // narrower than its two insets.
    const int width = std::max(1, dynamic_cast<QWidget*>(&coach) ? dynamic_cast<QWidget*>(&coach)->width() - 2 * RootTutorialCoach::kInset : 1);
    // Height of everything but the list, with one gap per neighbour. Anything added to the column
    // has to be counted here, or the list takes its room.
    const int fixed = heading->heightForWidth(width) + kPanelGap + (actions ? actions->sizeHint().height() + kPanelGap : 0);
    const int share = int(screenHeight(coach) * listShare);
    // On a screen 1000 high, a share of 0.30 allows 300; with a band of 350 and 120 fixed, the
    // list gets 230. A band smaller than the fixed part gives 0.
    list->setFixedHeight(std::clamp(bandHeight(coach, align, /*safeBottom=*/true) - fixed, 0, share));
    return w;
}

platform::CoachContent block(platform::CoachAlign align, std::function<QWidget*(platform::CoachMarkController&)> builder) {
    platform::CoachContent c;
    c.align = align;
    // bandHeight subtracts this same inset twice, so the two have to change together or panels
    // stop fitting their band.
    c.inset = QMargins(RootTutorialCoach::kInset, RootTutorialCoach::kInset, RootTutorialCoach::kInset, RootTutorialCoach::kInset);
    c.builder = std::move(builder);
    return c;
}

QString picture(const char* name) { return assetPath(QStringLiteral("assets/images/") + QString::fromLatin1(name)); }

// The title is converted at once, but the body's lambda keeps the bare text pointer and reads it
// on each build. The text therefore has to live as long as the tour, as a literal does.
FlowStep homeStep(QString id, QString key, const char* title, const char* text) {
    return FlowTutorial::step(
        [text](QVBoxLayout* c) { c->addWidget(coachText(QString::fromUtf8(text), Qt::AlignHCenter | Qt::AlignVCenter, true)); },
        std::move(id), std::move(key), {}, QString::fromUtf8(title));
}

}  // namespace

// Ids are matched exactly with those set in flow. An unknown id gives an empty list, so a mismatch
// shows as a heading without entries, not as an error.
QList<CoachEntry> RootCoachData::data(const QString& stepId) {
    auto entry = [](const char* t, const char* d, QString icon = {}) { return CoachEntry{QString::fromUtf8(t), QString::fromUtf8(d), icon}; };
    if (stepId == QLatin1String("root_statistic"))
        return {entry("التكرار", "عدد تكرارات الجذر في القرآن الكريم"),
                entry("الآيات", "عدد الآيات التي ورد فيها هذا الجذر بأحد تصريفاته"),
                entry("تصريف", "عدد تصريفات الجذر بكل أنواعها، تصريفات فعلية و اسمية"),
                entry("اسم", "عدد التصريفات الاسمية فقط"),
                entry("أفعال", "عدد التصريفات الفعلية فقط")};
    if (stepId == QLatin1String("root_filter"))
        return {entry("تحديد التصريفات", "يمكنك تحديد التصريف الذي تبحث عن آياته"),
                entry("تصنيف متقدم للتصريفات", "يمكنك تحديد نوع التصريف إلى أدق التفاصيل"),
                entry("تحديد المجال", "يمكنك تحديد المجال من القرآن الكريم من سور أو أجزاء"),
                entry("تحديد سياق", "البحث ضمن سياق معنى الآيات عن طريق الذكاء الصنعي")};
    if (stepId == QLatin1String("root_ayahs"))
        return {entry("الجذر المتكرر", "هذه العلامة تدل على أنه في هذه السورة هناك آية تحوي تكرار للجذر مرتين أو أكثر ",
                      assetPath(QStringLiteral("assets/icons/keyframes.svg"))),
                entry("الإطار الملون", "و لمعرفة الآية بسهولة تمت إحاطة الآية بإطار ملون لسهولة التمييز")};
    return {};
}

FlowTutorial& RootTutorial::tutorial() {
    static FlowTutorial tour(
        {homeStep(QStringLiteral("root.tour.search"), RootKeys::searchKey, "البحث السريع في القرآن",
                  "للبحث عن أي جذر أو أحد تصريفاته في القرآن الكريم... استخدم البحث السريع للوصول إلى الآية أو الجذر الذي تريد"),
         homeStep(QStringLiteral("root.tour.index"), RootKeys::indexKey, "الفهارس",
                  "لرؤية كل الجذور بالترتيب الذي تريده... ادخل للفهرس ورتب الجذور بحسب السورة أو الترتيب الأبجدي والكثير من التصنيفات الأخرى")},
        /*useSafeArea=*/false);
    return tour;
}

QCoro::Task<> RootTutorial::startShow(QWidget* context) { return tutorial().start(context); }

QList<FlowStep> RootTutorialCoach::flow() {
    using platform::CoachAlign;
    FlowStep statistic;
    statistic.id = QStringLiteral("root_statistic");
    statistic.key = RootCoachKeys::statisticKey;
    statistic.shape = platform::CoachShape::roundedRect;
    // The align given to block and the one given to panel have to agree: the first goes into the
    // block's content, the second picks the band that limits the list's height.
    statistic.contents = {block(CoachAlign::bottom, [](platform::CoachMarkController& coach) {
        return panel(coach, "إحصائيات الجذر", QStringLiteral("root_statistic"), kStatisticList, true, CoachAlign::bottom);
    })};

    FlowStep filter;
    filter.id = QStringLiteral("root_filter");
    filter.key = RootCoachKeys::filterKey;
    filter.shape = platform::CoachShape::circle;
    filter.contents = {block(CoachAlign::top, [](platform::CoachMarkController&) -> QWidget* { return new CoachPicture(picture("filter_coaching.svg")); }),
                       block(CoachAlign::bottom, [](platform::CoachMarkController& coach) {
                           return panel(coach, "فلترة الآيات", QStringLiteral("root_filter"), kFilterList, true, CoachAlign::bottom);
                       })};

    FlowStep ayahs;
    ayahs.id = QStringLiteral("root_ayahs");
    ayahs.key = RootCoachKeys::ayahsKey;
    ayahs.shape = platform::CoachShape::roundedRect;
    ayahs.contents = {block(CoachAlign::top, [](platform::CoachMarkController& coach) {
                          // No buttons here, because the lower block of this step carries them.
                          return panel(coach, "آيات الجذر", QStringLiteral("root_ayahs"), kAyahsList, false, CoachAlign::top);
                      }),
                      block(CoachAlign::bottom, [](platform::CoachMarkController& coach) -> QWidget* {
                          auto* w = new QWidget;
                          auto* column = cardColumn(w, {0, 0, 0, 0}, kPanelGap);
                          // The stretch gives the picture the height that the buttons leave over.
                          column->addWidget(new CoachPicture(picture("ayah_coaching.svg")), 1);
                          column->addWidget(coachActions(coach, FlowTutorial::nextAction(coach, QStringLiteral("root_ayahs"), {}), true));
                          return w;
                      })};
    return {statistic, filter, ayahs};
}

FlowTutorial& RootTutorialCoach::tutorial() {
    // flow runs once, on the first call. Panel heights are still worked out in the builders, not
    // fixed here.
    static FlowTutorial tour(flow(), /*useSafeArea=*/true);
    return tour;
}

QCoro::Task<> RootTutorialCoach::startShow(QWidget* context) { return tutorial().start(context); }

void installRootTutorials() {
    RootsTour::runner() = [](QWidget* context, RootsTour::Kind kind) {
        // The runner returns nothing while startShow gives a task, so the task is detached to run
        // on by itself. A kind other than home starts the shown root's tour.
        platform::detach(kind == RootsTour::Kind::home ? RootTutorial::startShow(context)
                                                        : RootTutorialCoach::startShow(context));
    };
}

}  // namespace app
