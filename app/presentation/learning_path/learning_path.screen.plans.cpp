// Choosing and changing plans: the picker shown without an active plan, and the plans panel of
// the plans sheet and of the side pane (the active plan, the other plans with swipe-to-delete,
// the platform's plans not joined yet, the create card and the daily goal).
#include "app/presentation/learning_path/learning_path.screen.h"

#include "app/infrastructure/utils/counted_phrases.h"
#include "app/data/services/learning_path.service.h"
#include "app/infrastructure/layout/focus.h"
#include "app/infrastructure/layout/shell_insets.h"
#include "app/infrastructure/services/haptics.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/load_error_state.widget.h"
#include "app/infrastructure/widgets/tap.widget.h"
#include "app/presentation/learning_path/controllers/learning_path.controller.h"
#include "app/presentation/learning_path/learning_path.screen.parts.h"
#include "app/presentation/learning_path/learning_path.open.h"
#include "app/presentation/shared/journey/daily_goal.sheet.h"
#include "app/presentation/learning_path/widgets/dashed_add_card.h"
#include "app/presentation/learning_path/widgets/journey_rail.h"
#include "app/presentation/learning_path/widgets/plan_views.h"
#include "app/presentation/revision/revision.open.h"
#include "app/infrastructure/theme/revision_theme.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/registry/rx.h"
#include "platform/views/swipe_dismiss.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// The picker.
constexpr int kPickerSide = 16;
constexpr int kPickerTop = 8;
constexpr int kPickerBottom = 24;
constexpr int kPickerMaxWidth = 720;
constexpr int kPickerGap = 14;
constexpr int kEmptyIcon = 44;
constexpr int kCreateCardHeight = 96;
// The plan card.
constexpr double kPlanCardRadius = 20;
constexpr int kPlanCardPad = 16;
constexpr double kPlanGem = 40;
constexpr double kPlanGemDark = 0.35;
constexpr int kPlanGemIcon = 18;
constexpr int kJoinHeight = 44;
// The sheet.
constexpr double kSheetHeightFactor = 0.78;
constexpr double kSheetRadius = 26;
constexpr int kGrabberWidth = 38;
constexpr int kGrabberHeight = 4;
constexpr int kPanelPad = 16;
// The hero card.
constexpr double kHeroRadius = 20;
constexpr double kHeroGem = 30;
constexpr int kHeroGemIcon = 12;
// The least filled share of the hero bar, so that a plan just begun still shows a little colour.
// The percentage beside it is not raised.
constexpr double kMinBar = 0.03;
constexpr int kHeroBar = 8;
// The tag, the labels and the rows.
constexpr int kTagIcon = 10;
constexpr double kLearningPathPlansSectionSize = 11;
constexpr double kSectionSpacing = 0.3;
constexpr int kLearningPathPlansRowGap = 9;
constexpr double kRowRadius = 15;
constexpr double kRowGem = 18;
constexpr int kRowHeight = 54;
constexpr double kCreateRadius = 15;
constexpr double kCreateOutlineAlpha = 0.55;

QColor learningPathPlansRgb(QRgb c) { return QColor::fromRgba(c); }
// The bright teal on the dark theme, the deep one on the light theme.
QColor tealFor(const QWidget* w) { return AppTheme::of(w).isDark() ? learningPathPlansRgb(kPathTeal) : learningPathPlansRgb(kPathTealDeep); }
// Returns a function rather than a colour, so the theme is looked up through the widget when the
// function is called.
PathColor muted() {
    return [](const QWidget* w) { return AppTheme::of(w).colorScheme.onSurfaceVariant; };
}

// A missing controller counts as learning, so callers can use this before their own null check.
bool isReview(const LearningPathController* c) { return c && c->purpose == LearningPathPurpose::review; }

// A gem with an icon standing upright over it.
QWidget* gemWithIcon(RailGemStyle style, double size, const QString& icon, int iconSize) {
    // Gem and icon are placed by hand as children of the box, which takes the gem's size. Mouse
    // events pass through the box, so a press on the gem reaches the card or row below it.
    auto* box = new QWidget;
    auto* gem = new RailGem(style, size, {}, box);
    box->setFixedSize(gem->size());
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (!icon.isEmpty()) {
        auto* i = new AppIcon(icon, iconSize, [](const ThemeData&) { return QColor(Qt::white); }, box);
        i->setFixedSize(iconSize, iconSize);
        i->move((box->width() - iconSize) / 2, (box->height() - iconSize) / 2);
    }
    return box;
}

// A tappable box whose look the caller paints through a function.
class TapBox : public ActionTapWidget {
public:
    using Painter = std::function<void(QPainter&, const QWidget*)>;
    // An empty onTap makes the box a mere painted container, without the pointing cursor or a
    // place in the focus order. The test reads the member onTap_, because the parameter has been
    // moved from by then.
    TapBox(Painter painter, std::function<void()> onTap) : ActionTapWidget(std::move(onTap)), painter_(std::move(painter)) {
        if (!onTap_) {
            unsetCursor();
            setFocusPolicy(Qt::NoFocus);
        }
        onThemeChanged(this);
    }
    // Height for width is handed on to the layout inside, so a box with wrapping text gets taller
    // when it gets narrower. Without a layout, -1 is Qt's answer for no such relation.
    bool hasHeightForWidth() const override { return layout() && layout()->hasHeightForWidth(); }
    int heightForWidth(int w) const override { return layout() ? layout()->totalHeightForWidth(w) : -1; }

protected:
    // The caller's look goes first and the focus ring over it; child widgets are painted after
    // both. The ring has the radius of a row, whatever shape the painter draws.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (painter_) painter_(p, this);
        if (hasFocus()) {
            QPainterPath ring;
            ring.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kRowRadius, kRowRadius);
            p.strokePath(ring, QPen(withAlpha(AppTheme::of(this).colorScheme.primary, 0.5), 1.5));
        }
    }

private:
    Painter painter_;
};

// An outline left at its default is an invalid colour, and no outline is drawn. Callers with an
// outline pass a rectangle inset by half a pixel to keep the 1 px line inside the widget.
void roundedFill(QPainter& p, const QRectF& r, double radius, const QColor& fill, const QColor& outline = {}) {
    QPainterPath shape;
    shape.addRoundedRect(r, radius, radius);
    p.fillPath(shape, fill);
    if (outline.isValid()) p.strokePath(shape, QPen(outline, 1));
}

// "من Tavrel", in the teal of the progress figures.
QWidget* platformPlanTag() {
    // A TapBox used for its painter alone: it has no tap action, and mouse events go through it to
    // the row or card that holds it.
    auto* tag = new TapBox(
        [](QPainter& p, const QWidget* w) {
            roundedFill(p, QRectF(w->rect()).adjusted(0.5, 0.5, -0.5, -0.5), w->height() / 2.0, withAlpha(learningPathPlansRgb(kPathTeal), 0.12),
                        withAlpha(learningPathPlansRgb(kPathTeal), 0.35));
        },
        {});
    tag->setObjectName(QStringLiteral("platformPlanTag"));
    tag->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* l = cardRow(tag, {8, 2, 8, 2}, 4);
    // The icon's colour function receives the theme but no widget, so tag is captured for tealFor.
    // The icon is a child of tag and does not outlive it.
    l->addWidget(new AppIcon(QStringLiteral("diamond"), kTagIcon, [tag](const ThemeData&) { return tealFor(tag); }));
    l->addWidget(new PathText(QStringLiteral("من Tavrel"), 10.5, 700, [](const QWidget* w) { return tealFor(w); }));
    tag->setFixedHeight(20);
    tag->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return tag;
}

QWidget* sectionLabel(const QString& text) {
    auto* label = new QLabel(text);
    // PlansPanel::sectionLabels() finds the labels by this name.
    label->setObjectName(QStringLiteral("sheetSectionLabel"));
    QFont f = pathFont(nullptr, kLearningPathPlansSectionSize, 700);
    f.setLetterSpacing(QFont::AbsoluteSpacing, kSectionSpacing);
    label->setFont(f);
    setTextTone(label, TextTone::outlineVariant);
    return label;
}

// Joins a plan and goes on into a session. Both parameters are taken by value, so the plan lives
// as long as the coroutine and the controller is watched rather than kept alive.
QCoro::Task<> joinAndStart(QPointer<LearningPathController> controller, LearningPlan plan) {
    if (!controller) co_return;
    // Read before the wait, since the controller may be gone when enroll() finishes; nothing after
    // the wait uses it.
    const LearningPathPurpose purpose = controller->purpose;
    QCoro::Task<bool> joining = controller->enroll(plan);
    const bool joined = co_await std::move(joining);
    // A join that did not succeed ends here, with no session started.
    if (!joined) co_return;
    QCoro::Task<> starting = startPurposeSession(purpose, true);
    co_await std::move(starting);
}

// One platform plan in the picker.
QWidget* planCard(LearningPathController* c, const LearningPlan& plan) {
    // Builds the card inside PlanPicker's tracked rebuild, so the totals and the enrolling state
    // it reads lead to new cards when they change.
    const bool review = isReview(c);
    auto* card = new TapBox(
        [](QPainter& p, const QWidget* w) {
            const ThemeData& t = AppTheme::of(w);
            PathCardLook look;
            look.radius = kPlanCardRadius;
            look.fill = t.colorScheme.surface;
            look.outline = withAlpha(t.colorScheme.onSurface, 0.07);
            look.shadow = withAlpha(Qt::black, t.isDark() ? 0.16 : 0.06);
            // The larger inset at the bottom leaves the card's shadow room inside the widget,
            // outside which nothing is painted.
            paintPathCard(p, QRectF(w->rect()).adjusted(2, 2, -2, -4), look, false, t.colorScheme.primary);
        },
        {});
    card->setObjectName(QStringLiteral("planCard"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    card->setSizePolicy(policy);
    auto* col = cardColumn(card, {kPlanCardPad, kPlanCardPad, kPlanCardPad, kPlanCardPad + 2}, 10);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    const ThemeData& t = AppTheme::of(nullptr);
    auto* gemBox = new QWidget;
    auto* gem = new RotatedGem(kPlanGem, t.colorScheme.primary, lerpColor(t.colorScheme.primary, Qt::black, kPlanGemDark), {}, gemBox);
    gemBox->setFixedSize(gem->size());
    auto* icon = new AppIcon(QStringLiteral("diamond"), kPlanGemIcon, [](const ThemeData&) { return QColor(Qt::white); }, gemBox);
    icon->setFixedSize(kPlanGemIcon, kPlanGemIcon);
    icon->move((gemBox->width() - kPlanGemIcon) / 2, (gemBox->height() - kPlanGemIcon) / 2);
    top->addWidget(gemBox);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(new PathText(plan.name, 16, 800, {}, 2));
    const QHash<qint64, qint64> totals = c->service().planTotals.get();
    // The number of roots when this plan's total is known, otherwise a general line by purpose. A
    // total that arrives later replaces the line through a rebuild.
    const QString rootsLine = totals.contains(plan.id) ? arabicCount(totals.value(plan.id), nouns::root())
                              : review                 ? QStringLiteral("خطة مراجعة")
                                                       : QStringLiteral("رحلة متسلسلة");
    auto* line = new PathText(rootsLine, 12.5, 600, muted());
    line->setObjectName(QStringLiteral("planCardRoots"));
    texts->addWidget(line);
    top->addLayout(texts, 1);
    col->addLayout(top);
    // A description that is missing or just blanks adds no text, so it leaves no empty gap in the
    // card.
    if (plan.description && !plan.description->trimmed().isEmpty())
        col->addWidget(new PathText(*plan.description, 13, 400, muted(), 0));
    PathButton::Look look;
    look.fill = [](const QWidget* w) { return AppTheme::of(w).colorScheme.primary; };
    look.ink = [](const QWidget* w) { return AppTheme::of(w).colorScheme.onPrimary; };
    look.height = kJoinHeight;
    look.radius = 14;
    auto* join = new PathButton(review ? QStringLiteral("اعتمد خطة المراجعة") : QStringLiteral("انضمّ إلى الرحلة"), look);
    join->setObjectName(QStringLiteral("planCardJoin"));
    // The flag belongs to the controller, not to one plan, so while one join runs the buttons of
    // all cards are disabled and busy. That holds back a second join.
    const bool enrolling = c->isEnrolling();
    join->setEnabled(!enrolling);
    join->setBusy(enrolling);
    // The plan is captured by value because the parameter refers to the list in rebuild(), which
    // is gone by the time of a click.
    QObject::connect(join, &QAbstractButton::clicked, join, [controller = QPointer<LearningPathController>(c), plan] {
        Haptics::mediumImpact();
        joinAndStart(controller, plan);
    });
    col->addWidget(join);
    return card;
}

}  // namespace

// --- PlanPicker ----------------------------------------------------------------------------

PlanPicker::PlanPicker(LearningPathController* controller, QWidget* parent) : QWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("planPicker"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    // Comes last, as rebuild() adds its content to column_.
    platform::observe(this, [this] { rebuild(); });
}

bool PlanPicker::isEmptyState() const { return empty_; }

// Looks the buttons up by name in the present content; the pointers are good until the next
// rebuild replaces it.
QList<QAbstractButton*> PlanPicker::joinButtons() const {
    QList<QAbstractButton*> out;
    if (content_)
        for (PathButton* b : content_->findChildren<PathButton*>(QStringLiteral("planCardJoin"))) out.append(b);
    return out;
}

// Chooses between the empty state and the list of plans, builds it whole, and then puts it in the
// place of the old content.
void PlanPicker::rebuild() {
    LearningPathController* c = controller_;
    if (!c) return;
    const QList<LearningPlan> plans = c->defaultPlans().get();
    // These two results are dropped: the reads make the picker follow both values. planCard reads
    // them too, but with no plans there is no card to do so.
    c->service().planTotals.get();
    c->isEnrolling();
    const bool review = isReview(c);
    QWidget* next = nullptr;
    if (plans.isEmpty()) {
        // Tracking is off for this branch alone. The other branch stays tracked while planCard
        // reads the controller.
        platform::ReadTracker untracked;
        empty_ = true;
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("pickerEmpty"));
        auto* l = cardColumn(box, {32, 24, 32, 24}, 10);
        l->addStretch(1);
        l->addWidget(new AppIcon(QStringLiteral("diamond"), kEmptyIcon,
                                 [](const ThemeData& t) { return withAlpha(t.colorScheme.onSurfaceVariant, 0.45); }),
                     0, Qt::AlignHCenter);
        auto* first = new PathText(QStringLiteral("لا توجد رحلات منشورة بعد"), 16, 700, {}, 0);
        first->setAlignment(Qt::AlignCenter);
        l->addWidget(first);
        auto* second = new PathText(QStringLiteral("ستظهر هنا رحلات التعلم فور توفرها"), 13, 500, muted(), 0);
        second->setAlignment(Qt::AlignCenter);
        l->addWidget(second);
        l->addStretch(1);
        next = box;
    } else {
        empty_ = false;
        auto* scroll = plainScrollArea();
        scroll->setObjectName(QStringLiteral("pickerList"));
        auto* outer = new QWidget;
        outer->setAutoFillBackground(false);
        auto* inner = new QWidget;
        auto* col = cardColumn(inner, {0, 0, 0, 0}, kPickerGap);
        col->addWidget(new PathText(review ? QStringLiteral("اختر خطة مراجعتك") : QStringLiteral("اختر رحلتك"), 22, 800, {}));
        col->addWidget(new PathText(review ? QStringLiteral("اختر ما تراجعه: كل ما تعلّمته، أو ما تختاره من الفهارس")
                                           : QStringLiteral("رحلة التعلم ترتّب جذور القرآن مراحل متسلسلة، وتكمل معك حتى آخر جذر"),
                                    13.5, 500, muted(), 0));
        for (const LearningPlan& plan : plans) col->addWidget(planCard(c, plan));
        // Copied so that the create card needs no controller when it is tapped later.
        const LearningPathPurpose purpose = c->purpose;
        auto* create = new DashedAddCard(review ? QStringLiteral("أنشئ خطة مراجعتك الخاصة") : QStringLiteral("أنشئ رحلتك الخاصة"),
                                         QStringLiteral("رتّب مراحلك بنفسك من الفهارس"),
                                         [purpose] { openPlanBuilder(purpose); }, kCreateCardHeight);
        create->setObjectName(QStringLiteral("pickerCreate"));
        col->addWidget(create);
        col->addStretch(1);
        auto* row = cappedColumn(inner, kPickerMaxWidth);
        auto* ol = new QVBoxLayout(outer);
        ol->setContentsMargins(kPickerSide, kPickerTop, kPickerSide, kPickerBottom);
        ol->addLayout(row);
        scroll->setWidget(outer);
        next = scroll;
    }
    // Deleted later rather than at once, because a join button in the old content may still be
    // inside its click when the enrolling flag changes and brings about this rebuild.
    if (content_) content_->deleteLater();
    content_ = next;
    column_->addWidget(next);
}

// --- Plans panel ---------------------------------------------------------------------------

namespace {

// The daily goal: the stored number (or "هدفك اليومي") and " · تغيير"; a tap asks for a new one.
class GoalPill : public TapWidget {
public:
    explicit GoalPill(LearningPathController* controller) : controller_(controller) {
        setObjectName(QStringLiteral("goalPill"));
        setFixedHeight(32);
        auto* l = cardRow(this, {12, 0, 12, 0}, 6);
        l->addWidget(new AppIcon(QStringLiteral("flag"), 14, [](const ThemeData& t) { return t.colorScheme.primary; }));
        // Created empty; refresh() at the end of the constructor gives it its text, so both labels
        // have to exist by then.
        value_ = new PathText({}, 12.5, 700, {});
        value_->setObjectName(QStringLiteral("goalPillValue"));
        value_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        l->addWidget(value_);
        change_ = new PathText(QStringLiteral(" · تغيير"), 12.5, 700, [](const QWidget* w) { return AppTheme::of(w).colorScheme.primary; });
        change_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        l->addWidget(change_);
        refresh();
        onThemeChanged(this);
    }
    // The two labels as one string, which also serves as the accessible name.
    QString text() const { return value_->text() + change_->text(); }
    // Called by the constructor, after a change made through the pill, and on each rebuild of the
    // panel that holds it. No stored goal, or no controller, shows the general caption.
    void refresh() {
        // Read afresh every time: another screen may have changed the goal.
        const std::optional<int> goal = controller_ ? controller_->service().dailyGoal() : std::nullopt;
        value_->setText(goal ? arabicCount(*goal, nouns::root()) + QStringLiteral(" يومياً") : QStringLiteral("هدفك اليومي"));
        setAccessibleName(text());
        // The new text may be wider or narrower, so the surrounding layout is told to ask for the
        // size again.
        updateGeometry();
    }
    // Asks for a goal, stores it, then brings the running session in line with it. Pill and
    // controller can both go while the sheet is open, so each is held through a QPointer and
    // tested after the wait, and members are not touched directly from there on.
    QCoro::Task<> change() {
        QPointer<GoalPill> self(this);
        QPointer<LearningPathController> c = controller_;
        if (!c) co_return;
        const std::optional<int> stored = c->service().dailyGoal();
        QCoro::Task<std::optional<int>> asking = showDailyGoalSheet(stored, isReview(c));
        const std::optional<int> chosen = co_await std::move(asking);
        // No choice means the sheet was left without an answer; the stored goal then stays as it
        // was.
        if (!chosen || !c) co_return;
        // Stored before the session is synced, as syncActiveSessionWithGoal() is not handed the
        // new number.
        c->service().setDailyGoal(*chosen);
        QCoro::Task<> syncing = syncActiveSessionWithGoal();
        co_await std::move(syncing);
        // The message below appears even if the pill has gone, since the goal has been stored by
        // then.
        if (self) self->refresh();
        GetSnackbars::shortSnackbar(QStringLiteral("اعتُمد هدفك اليومي: ") + arabicCount(*chosen, nouns::root()) + QStringLiteral(" في كل جلسة"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QColor primary = AppTheme::of(this).colorScheme.primary;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        roundedFill(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, withAlpha(primary, 0.08),
                    withAlpha(primary, hasFocus() ? 0.6 : 0.25));
    }
    void tapped() override { change(); }

private:
    QPointer<LearningPathController> controller_;
    PathText* value_ = nullptr;
    PathText* change_ = nullptr;
};

// The plans list: it asks for its content's whole height, so that a bottom sheet grows with the
// plans that arrive after it opened (a plain scroll area asks for at most 24 lines), and it may
// be given less, under the sheet's cap, and scroll.
class PlansListArea : public QScrollArea {
public:
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override {
        QWidget* content = widget();
        if (!content) return 0;
        // Measures the content rather than the viewport, which is what makes the area ask for its
        // full height. Content without a layout falls back to its size hint.
        return content->layout() ? content->layout()->totalHeightForWidth(w) : content->sizeHint().height();
    }
    QSize sizeHint() const override {
        // Before the first layout the width can be 0; the floor of 1 keeps the question
        // meaningful.
        const int w = std::max(width(), 1);
        return {w, heightForWidth(w)};
    }
    // Lets a layout shrink the area below its content's height, at which point it scrolls.
    QSize minimumSizeHint() const override { return {0, 0}; }
};

class Grabber : public QWidget {
public:
    Grabber() { setFixedSize(kGrabberWidth, kGrabberHeight); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        roundedFill(p, QRectF(rect()), height() / 2.0, withAlpha(AppTheme::of(this).colorScheme.onSurface, 0.22));
    }
};

// Shows the active plan. The card is built from the values of the moment, and
// PlansPanel::rebuild() makes a new one when they change.
QWidget* sheetHeroCard(LearningPathController* c, const LearningPlan& plan, std::function<void()> close) {
    const bool review = isReview(c);
    // A review shows no progress, and neither does a plan whose total is still 0. The count, the
    // percentage and the bar all hang on this one flag, so they appear or stay away together.
    const bool showProgress = c->planRootsTotal() >= 1 && !review;
    auto* card = new TapBox(
        [](QPainter& p, const QWidget* w) {
            const ThemeData& t = AppTheme::of(w);
            const QRectF r = QRectF(w->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
            QPainterPath shape;
            shape.addRoundedRect(r, kHeroRadius, kHeroRadius);
            QLinearGradient g(r.topRight(), r.bottomLeft());
            g.setColorAt(0, lerpColor(t.colorScheme.surface, railAccentOf(w).accent, 0.10));
            g.setColorAt(1, lerpColor(t.colorScheme.surface, learningPathPlansRgb(kPathTeal), 0.08));
            p.fillPath(shape, g);
            p.strokePath(shape, QPen(withAlpha(railAccentOf(w).accent, 0.25), 1));
        },
        {});
    card->setObjectName(QStringLiteral("sheetHeroCard"));
    auto* col = cardColumn(card, {14, 14, 14, 14}, 10);
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(gemWithIcon(RailGemStyle::current, kHeroGem, QStringLiteral("diamond"), kHeroGemIcon));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(new PathText(plan.name, 15, 800, {}));
    if (showProgress) {
        auto* count = new PathText(arabicLearnedOfRoots(c->planLearnedCount(), c->planRootsTotal()),
                                   12, 600, muted());
        count->setObjectName(QStringLiteral("sheetHeroCount"));
        texts->addWidget(count);
    }
    // A review may have a due line in place of the count; revisionPlanDueLine() can return none,
    // and then the name stands alone.
    if (review)
        if (const std::optional<QString> due = revisionPlanDueLine(plan.dueCount)) texts->addWidget(new PlanDueText(*due, 11));
    top->addLayout(texts, 1);
    if (showProgress) {
        auto* percent = new PathText(QString::number(int(std::round(c->coverageFraction() * 100))) + QStringLiteral("%"), 24, 800,
                                     [](const QWidget* w) { return tealFor(w); });
        percent->setObjectName(QStringLiteral("sheetHeroPercent"));
        percent->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        top->addWidget(percent);
    }
    col->addLayout(top);
    if (showProgress) {
        // Raised to at least 3 %: a coverage of 0.01 reads as 1 % in the figure but fills 0.03 of
        // the bar.
        const double fraction = std::max(kMinBar, c->coverageFraction());
        // The bar takes a function, but here it returns a fixed number, as new progress comes with
        // a new card.
        auto* bar = new PathProgressBar([fraction] { return fraction; }, kHeroBar);
        bar->setObjectName(QStringLiteral("sheetHeroBar"));
        bar->setProperty("fraction", fraction);
        col->addWidget(bar);
    }
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(6);
    // Shared by the badge's fill and its ink, so the ink is chosen against the very tint that is
    // painted.
    const auto badgeTint = [](const QWidget* w) { return withAlpha(railAccentOf(w).accent, 0.14); };
    auto* badge = new PathButton(QStringLiteral("رحلتك الحالية"),
                                 PathButton::Look{badgeTint,
                                                  [badgeTint](const QWidget* w) {
                                                      // The deep accent reads on the tint in the light theme only.
                                                      return readableInk(railAccentOf(w).accentDeep,
                                                                         composite(badgeTint(w), AppTheme::of(w).colorScheme.surface));
                                                  },
                                                  {}, 22, 10.5, -1, 10});
    badge->setObjectName(QStringLiteral("currentPlanBadge"));
    // The badge is a button for its look alone: it takes neither the mouse nor the focus.
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    badge->setFocusPolicy(Qt::NoFocus);
    bottom->addWidget(badge);
    if (!plan.isCustom()) bottom->addWidget(platformPlanTag());
    bottom->addStretch(1);
    auto* go = new PathButton(review ? QStringLiteral("راجع الآن") : QStringLiteral("تابع التعلّم"),
                              PathButton::Look{[](const QWidget* w) { return railAccentOf(w).accent; },
                                               [](const QWidget*) { return QColor(Qt::white); }, {}, 32, 12.5, -1, 16});
    go->setObjectName(QStringLiteral("sheetHeroGo"));
    // The surface closes first and the session starts after it. In the side pane, close means
    // going back to the stage tab.
    QObject::connect(go, &QAbstractButton::clicked, go, [close, review] {
        if (close) close();
        platform::detach(startPurposeSession(review ? LearningPathPurpose::review : LearningPathPurpose::learn));
    });
    bottom->addWidget(go);
    col->addLayout(bottom);
    return card;
}

// A row for a plan that is not the active one: a tap switches to it, while a swipe or the delete
// button asks to remove it. Both ways of removal go through confirmRemovePlan(), so the question
// and the outcome are the same.
QWidget* sheetPlanRow(LearningPathController* c, const LearningPlan& plan, std::function<void()> close, bool showDelete) {
    const bool review = isReview(c);
    const bool custom = plan.isCustom();
    QPointer<LearningPathController> controller(c);
    auto* content = new TapBox(
        [](QPainter& p, const QWidget* w) {
            const ThemeData& t = AppTheme::of(w);
            roundedFill(p, QRectF(w->rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRowRadius, t.colorScheme.surface,
                        withAlpha(t.colorScheme.onSurface, 0.09));
        },
        [close, controller, plan] {
            // Closes before switching. close, controller and plan were all copied into the lambda,
            // since a rebuild of the panel replaces the list they came from.
            if (close) close();
            if (controller) controller->switchToPlan(plan);
        });
    content->setObjectName(QStringLiteral("sheetPlanRowContent"));
    content->setMinimumHeight(kRowHeight);
    auto* row = cardRow(content, {12, 6, 8, 6}, 10);
    // The gem's style tells the two kinds of plan apart here, the user's own from the platform's;
    // it says nothing about progress.
    row->addWidget(new RailGem(custom ? RailGemStyle::todo : RailGemStyle::done, kRowGem));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new PathText(plan.name, 14, 700, {}));
    if (review)
        if (const std::optional<QString> due = revisionPlanDueLine(plan.dueCount)) texts->addWidget(new PlanDueText(*due, 11));
    row->addLayout(texts, 1);
    if (!custom) row->addWidget(platformPlanTag());
    if (showDelete) {
        // An extra way to remove a plan. The swipe set up below works with or without it.
        auto* del = new IconButton(QStringLiteral("trash-2"), 18, 34, [](const ThemeData& t) { return t.colorScheme.error; });
        del->setObjectName(QStringLiteral("sheetPlanDelete"));
        // The wording follows the kind of plan: one's own plan is deleted, while a platform plan
        // is merely left and can be joined again.
        del->setToolTip(custom ? QStringLiteral("حذف الرحلة") : QStringLiteral("الانسحاب"));
        del->setAccessibleName(del->toolTip());
        QObject::connect(del, &QAbstractButton::clicked, del, [controller, plan] {
            // The answer is not needed here. Once the plan has left myPlans(), which rebuild()
            // tracks, the list is made again without this row.
            if (controller) confirmRemovePlan(controller, plan);
        });
        row->addWidget(del);
    }
    row->addWidget(new AppIcon(QStringLiteral("chevron-left"), 18, [](const ThemeData& t) { return t.colorScheme.onSurfaceVariant; }));
    // Wraps the finished content. It is this outer row, named after the plan's id, that goes into
    // the list and that planRows() finds.
    auto* swipe = new platform::SwipeDismissRow(content);
    swipe->setObjectName(QStringLiteral("sheet-plan-") + QString::number(plan.id));
    swipe->setBackground([swipe](QPainter& p, const QRectF& revealed, platform::SwipeDismissRow::Direction, double) {
        const QRectF whole(swipe->rect());
        QPainterPath clip;
        clip.addRoundedRect(whole.adjusted(0.5, 0.5, -0.5, -0.5), kRowRadius, kRowRadius);
        // Keeps the red area within the row's rounded corners.
        p.setClipPath(clip);
        p.fillRect(revealed, AppTheme::of(swipe).colorScheme.error);
        // The icon sits at the side the swipe uncovers.
        const double size = 20;
        // The side is worked out from the uncovered rectangle, so the direction arguments stay
        // unused. In a row 360 wide the icon starts at 18 when the left side is uncovered, and at
        // 360 - 18 - 20 = 322 otherwise.
        const bool fromLeft = revealed.left() <= whole.left() + 0.5;
        const QRectF at(fromLeft ? whole.left() + 18 : whole.right() - 18 - size, whole.center().y() - size / 2, size, size);
        QPen pen(Qt::white, 2);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        // A bin: lid, handle and body.
        p.drawLine(QPointF(at.left(), at.top() + 5), QPointF(at.right(), at.top() + 5));
        p.drawLine(QPointF(at.left() + 7, at.top() + 5), QPointF(at.left() + 7, at.top() + 2));
        p.drawLine(QPointF(at.left() + 7, at.top() + 2), QPointF(at.right() - 7, at.top() + 2));
        p.drawLine(QPointF(at.right() - 7, at.top() + 2), QPointF(at.right() - 7, at.top() + 5));
        QPainterPath body;
        body.moveTo(at.left() + 3, at.top() + 5);
        body.lineTo(at.left() + 4.5, at.bottom());
        body.lineTo(at.right() - 4.5, at.bottom());
        body.lineTo(at.right() - 3, at.top() + 5);
        p.drawPath(body);
    });
    // Gives the swipe its verdict: true once the plan is gone, false when the user declines or the
    // plan is still there. The captures live in the lambda, which the row holds, not in the
    // coroutine; the list may be rebuilt during the wait, so after it nothing but the local result
    // is used.
    swipe->setConfirm([controller, plan](platform::SwipeDismissRow::Direction) -> QCoro::Task<bool> {
        if (!controller) co_return false;
        QCoro::Task<bool> asking = confirmRemovePlan(controller, plan);
        const bool gone = co_await std::move(asking);
        co_return gone;
    });
    // One tick for each change of the armed state, whether the swipe becomes armed or is drawn
    // back.
    QObject::connect(swipe, &platform::SwipeDismissRow::armedChanged, swipe, [](bool) { Haptics::selectionClick(); });
    QObject::connect(swipe, &platform::SwipeDismissRow::dismissed, swipe, [swipe] {
        Haptics::lightImpact();
        // Takes the row out of the list's layout at once; it is deleted with the old list at the
        // next rebuild.
        swipe->hide();
    });
    return swipe;
}

// A platform plan not joined yet. The row itself has no tap action; joining goes through the
// button.
QWidget* sheetJoinableRow(LearningPathController* c, const LearningPlan& plan, std::function<void()> close) {
    QPointer<LearningPathController> controller(c);
    auto* content = new TapBox(
        [](QPainter& p, const QWidget* w) {
            roundedFill(p, QRectF(w->rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRowRadius, withAlpha(learningPathPlansRgb(kPathTeal), 0.06),
                        withAlpha(learningPathPlansRgb(kPathTeal), 0.3));
        },
        {});
    content->setObjectName(QStringLiteral("sheetJoinableRow"));
    content->setMinimumHeight(kRowHeight);
    auto* row = cardRow(content, {12, 6, 10, 6}, 10);
    row->addWidget(new RailGem(RailGemStyle::done, kRowGem));
    row->addWidget(new PathText(plan.name, 14, 700, {}), 1);
    // An empty fill, with ink and outline in the same teal.
    auto* join = new PathButton(QStringLiteral("انضمّ"), PathButton::Look{{}, [](const QWidget* w) { return tealFor(w); },
                                                                          [](const QWidget* w) { return tealFor(w); }, 30, 12.5, -1, 18});
    join->setObjectName(QStringLiteral("sheetJoin"));
    QObject::connect(join, &QAbstractButton::clicked, join, [close, controller, plan] {
        if (close) close();
        // Joins without starting a session, unlike joinAndStart() behind the picker's button.
        if (controller) controller->enroll(plan);
    });
    row->addWidget(join);
    return content;
}

// Takes the purpose instead of the controller, since opening the builder needs nothing more.
QWidget* sheetCreateCard(LearningPathPurpose purpose, std::function<void()> close) {
    const bool review = purpose == LearningPathPurpose::review;
    auto* card = new TapBox(
        [](QPainter& p, const QWidget* w) {
            const ThemeData& t = AppTheme::of(w);
            const QRectF r = QRectF(w->rect()).adjusted(1, 1, -1, -1);
            roundedFill(p, r, kCreateRadius, withAlpha(railAccentOf(w).accent, 0.04));
            p.save();
            // The dashed painter is given a size but no position, so the origin is moved to the
            // inset rectangle for its call and restored afterwards.
            p.translate(r.topLeft());
            DashedRRectPainter(withAlpha(t.colorScheme.primary, kCreateOutlineAlpha), kCreateRadius).paint(p, r.size());
            p.restore();
        },
        [close, purpose] {
            if (close) close();
            openPlanBuilder(purpose);
        });
    card->setObjectName(QStringLiteral("sheetCreateCard"));
    card->setFixedHeight(52);
    auto* row = new QHBoxLayout(card);
    row->setSpacing(8);
    row->addStretch(1);
    row->addWidget(new AppIcon(QStringLiteral("plus"), 18, [](const ThemeData& t) { return t.colorScheme.primary; }));
    auto* label = new PathText(review ? QStringLiteral("ابنِ خطة مراجعة جديدة") : QStringLiteral("ابنِ رحلة جديدة"), 14, 700,
                               [](const QWidget* w) { return AppTheme::of(w).colorScheme.primary; });
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Fixed at the text's own width, so that the two stretches keep icon and label together in the
    // middle.
    label->setFixedWidth(label->sizeHint().width());
    row->addWidget(label);
    row->addStretch(1);
    return card;
}

}  // namespace

PlansPanel::PlansPanel(LearningPathController* controller, bool showDelete, std::function<void()> close, bool grabber,
                       bool fillHeight, QWidget* parent)
    : QWidget(parent), controller_(controller), showDelete_(showDelete), close_(std::move(close)), grabber_(grabber),
      fillHeight_(fillHeight) {
    // Lays down the parts that stay: the grabber if wanted, the header and the list area, in that
    // order. rebuild() relies on the order, as it counts these items to know what it may remove.
    setObjectName(QStringLiteral("plansPanel"));
    // In the side pane the panel takes all the height offered; in a sheet it asks for its natural
    // height.
    QSizePolicy policy(QSizePolicy::Preferred, fillHeight_ ? QSizePolicy::Expanding : QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    column_ = cardColumn(this, {0, 0, 0, 0}, 12);
    if (grabber_) column_->addWidget(new Grabber, 0, Qt::AlignHCenter);
    auto* header = new QHBoxLayout;
    const bool review = isReview(controller_);
    header->addWidget(new PathText(review ? QStringLiteral("خطط مراجعتك") : QStringLiteral("رحلاتك"), 18, 800, {}), 1);
    auto* goal = new GoalPill(controller_);
    // Kept so that rebuild() can refresh the pill in place; the header is not made again.
    goal_ = goal;
    header->addWidget(goal);
    column_->addLayout(header);
    scroll_ = new PlansListArea;
    scroll_->setObjectName(QStringLiteral("plansList"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Leaves the surface painted behind the panel visible through the list area.
    scroll_->viewport()->setAutoFillBackground(false);
    column_->addWidget(scroll_, 1);
    // The platform's plans may not be loaded yet (a plan was followed from the start).
    if (controller_) controller_->preparePlansSheet();
    // Comes last, because rebuild() uses column_, scroll_ and goal_.
    platform::observe(this, [this] { rebuild(); });
}

// Reads what the panel depends on, turns tracking off, then replaces the list, the create card and
// the hint. Header, pill and scroll area stay the same widgets throughout.
void PlansPanel::rebuild() {
    LearningPathController* c = controller_;
    if (!c) return;
    const std::optional<LearningPlan> active = c->plan();
    const QList<LearningPlan> mine = c->myPlans();
    const QList<LearningPlan> joinable = c->joinableDefaults();
    const std::optional<Failure> platformFailure = c->plansSheetFailure.get();
    // Reads for tracking, with the results dropped. sheetHeroCard() asks for the same counts later
    // with tracking off, so without these lines new progress would not reach the card. The goal
    // revision does the same for the pill.
    c->planLearnedCount();
    c->planRootsTotal();
    c->service().goalRevision.get();
    ++rebuilds_;
    platform::ReadTracker untracked;
    // The plans the user has joined, less the active one, which has its own card at the top.
    // Without an active plan, all of them are listed.
    QList<LearningPlan> others;
    for (const LearningPlan& p : mine)
        if (!active || p.id != active->id) others.append(p);
    // The list, then the create card and the hint, made afresh below the header.
    while (column_->count() > (grabber_ ? 3 : 2)) {
        // Taken from the end, so the items that stay keep their places. Deleting a layout item
        // does not delete its widget, hence the two deletes.
        QLayoutItem* item = column_->takeAt(column_->count() - 1);
        delete item->widget();
        delete item;
    }
    // The static cast holds because the constructor stores a GoalPill in goal_; any other widget
    // put there would break it.
    if (auto* pill = static_cast<GoalPill*>(goal_.data())) pill->refresh();
    auto* list = new QWidget;
    list->setAutoFillBackground(false);
    auto* col = cardColumn(list, {0, 0, 0, 0}, kLearningPathPlansRowGap);
    if (active) col->addWidget(sheetHeroCard(c, *active, close_));
    if (!others.isEmpty()) {
        col->addSpacing(4);
        col->addWidget(sectionLabel(isReview(c) ? QStringLiteral("خططك الأخرى — اضغط للتبديل")
                                                : QStringLiteral("رحلاتك الأخرى — اضغط للتبديل")));
        for (const LearningPlan& p : others) col->addWidget(sheetPlanRow(c, p, close_, showDelete_));
    }
    // Plans that can be joined come before a failure: the error and its retry show just when there
    // is nothing to offer, so a failed reload does not hide plans already there.
    if (!joinable.isEmpty()) {
        col->addSpacing(4);
        col->addWidget(sectionLabel(QStringLiteral("منصة Tavrel")));
        for (const LearningPlan& p : joinable) col->addWidget(sheetJoinableRow(c, p, close_));
    } else if (platformFailure) {
        col->addSpacing(4);
        col->addWidget(sectionLabel(QStringLiteral("منصة Tavrel")));
        QPointer<LearningPathController> owner(c);
        col->addWidget(LoadErrorState::compact(*platformFailure, [owner] {
            // The retry runs the same loading as the constructor. Its outcome comes back through
            // joinableDefaults() and plansSheetFailure, both tracked above.
            if (owner) owner->preparePlansSheet();
        }, QStringLiteral("sheetPlatformFailed")));
    }
    col->addStretch(1);
    // Read before setWidget(), which deletes the old list. The first time there is no list, and
    // the position is 0.
    const int keep = scroll_->widget() ? scroll_->verticalScrollBar()->value() : 0;
    scroll_->setWidget(list);
    scroll_->updateGeometry();
    // The scroll bar cuts the old position to its range, so a list that has become shorter ends up
    // at its new end.
    scroll_->verticalScrollBar()->setValue(keep);
    list_ = list;
    column_->addWidget(sheetCreateCard(c->purpose, close_));
    // The hint is about swiping, so it is left out when there is no row to swipe. Its wording
    // names the delete icon when the rows have one.
    if (!others.isEmpty()) {
        auto* hint = new PathText(showDelete_ ? QStringLiteral("اسحب أي رحلة جانباً أو اضغط رمز الحذف لحذفها")
                                              : QStringLiteral("اسحب أي رحلة جانباً لحذفها"),
                                  11.5, 500, muted(), 0);
        hint->setObjectName(QStringLiteral("plansHint"));
        hint->setAlignment(Qt::AlignCenter);
        column_->addWidget(hint);
    }
    // The natural height changes with the list, so the parent's layout has to ask heightForWidth()
    // again.
    updateGeometry();
}

// Searches the current list, so rows are found in plan order and a dismissed but not yet deleted
// row is still among them.
QList<platform::SwipeDismissRow*> PlansPanel::planRows() const {
    return list_ ? list_->findChildren<platform::SwipeDismissRow*>() : QList<platform::SwipeDismissRow*>();
}

QWidget* PlansPanel::heroCard() const { return list_ ? list_->findChild<QWidget*>(QStringLiteral("sheetHeroCard")) : nullptr; }

QStringList PlansPanel::sectionLabels() const {
    QStringList out;
    if (list_)
        for (QLabel* l : list_->findChildren<QLabel*>(QStringLiteral("sheetSectionLabel"))) out << l->text();
    return out;
}

// Searches the whole panel, because the hint sits below the list and not in it. The same goes for
// createCard().
QString PlansPanel::hintText() const {
    auto* hint = findChild<PathText*>(QStringLiteral("plansHint"));
    return hint ? hint->text() : QString();
}

QWidget* PlansPanel::goalPill() const { return goal_; }
QWidget* PlansPanel::createCard() const { return findChild<QWidget*>(QStringLiteral("sheetCreateCard")); }

QList<QWidget*> PlansPanel::joinableRows() const {
    QList<QWidget*> out;
    if (list_)
        for (QWidget* w : list_->findChildren<QWidget*>(QStringLiteral("sheetJoinableRow"))) out.append(w);
    return out;
}

int PlansPanel::heightForWidth(int width) const {
    // The natural height: the header and the list's whole content, the create card and the hint.
    int h = 0;
    // Adds up the items of column_, whose margins are 0, with the spacing before each item but the
    // first. Say a header of 32, a list of 300 and a create card of 52: 384 plus two gaps of 12
    // gives 408.
    for (int i = 0; i < column_->count(); ++i) {
        QLayoutItem* item = column_->itemAt(i);
        if (item->widget() == scroll_) {
            // The list is measured through its own layout instead of its scroll area, so the
            // answer is the height at which nothing has to scroll.
            if (list_) h += list_->layout()->totalHeightForWidth(width);
        } else {
            h += item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
        }
        if (i > 0) h += column_->spacing();
    }
    return h;
}

QSize PlansPanel::sizeHint() const {
    // Until the panel has been laid out its width says little, and wrapping text measured at a
    // tiny width would come out far too tall; 360 is the least width used.
    const int w = std::max(360, width());
    return {w, heightForWidth(w)};
}

// --- The sheet -----------------------------------------------------------------------------

namespace {

// The sheet's surface: as a bottom sheet at most 78 % of the window high with rounded top corners,
// otherwise as tall as the panel wants and square.
class PlansSheet : public QWidget {
public:
    // Holds one PlansPanel and sets it up by presentation. A bottom sheet gets the grabber and the
    // height cap; any other gets neither, but has the delete buttons in every case.
    PlansSheet(LearningPathController* controller, AppSheetPresentation presentation) : bottom_(presentation == AppSheetPresentation::bottom) {
        setObjectName(QStringLiteral("plansSheet"));
        RevisionTheme::apply(this, isReview(controller));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        auto* l = new QVBoxLayout(this);
        // The cap decides the height; the list scrolls in what is left.
        l->setSizeConstraint(QLayout::SetNoConstraint);
        l->setContentsMargins(kPanelPad, bottom_ ? 10 : kPanelPad, kPanelPad, kPanelPad + int(GetSizes::bottomPadding()));
        QPointer<PlansSheet> self(this);
        // Pointer affordances are always there on the desktop; a panel shows the buttons anyway.
        const bool showDelete = hoverPointerAvailable() || !bottom_;
        // The callback goes into the rows and cards of the panel, so it holds the sheet through a
        // QPointer and does nothing once the sheet has gone.
        panel_ = new PlansPanel(controller, showDelete, [self] {
            if (self) closeAppSheet(self);
        }, bottom_, false);
        l->addWidget(panel_);
        // Layouts ask a widget's own layout for its height, so the cap is a maximum height.
        if (bottom_) setMaximumHeight(int(windowHeight() * kSheetHeightFactor));
        onThemeChanged(this);
    }
    PlansPanel* panel() const { return panel_; }
    bool hasHeightForWidth() const override { return true; }
    // The panel is asked at the width left between the margins, and the margins are added back to
    // its height. With a window 800 high the cap is 624: a bottom sheet that wants 1000 gets 624,
    // one that wants 400 keeps 400.
    int heightForWidth(int w) const override {
        const QMargins m = layout()->contentsMargins();
        int h = panel_->heightForWidth(w - m.left() - m.right()) + m.top() + m.bottom();
        if (bottom_) h = std::min(h, int(windowHeight() * kSheetHeightFactor));
        return h;
    }
    QSize sizeHint() const override {
        const int w = std::max(360, width());
        return {w, heightForWidth(w)};
    }
    // Lets the sheet be made smaller than its content, leaving the list to scroll.
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        // For a bottom sheet the rounded shape reaches 26 below the widget, so the lower corners
        // fall outside the painted area and just the top ones look round.
        QPainterPath shape;
        if (bottom_)
            shape.addRoundedRect(r.adjusted(0, 0, 0, kSheetRadius), kSheetRadius, kSheetRadius);
        else
            shape.addRect(r);
        p.fillPath(shape, AppTheme::of(this).colorScheme.surface);
    }

private:
    // The height of the navigator's overlay, on which the sheet is sized; 800 stands in when there
    // is no navigator or overlay.
    int windowHeight() const {
        auto* nav = platform::Nav::tryInstance();
        QWidget* root = nav ? nav->overlayContext() : nullptr;
        return root ? root->height() : 800;
    }
    bool bottom_;
    PlansPanel* panel_ = nullptr;
};

}  // namespace

// Opens the sheet and finishes when it has closed; the sheet's result is not used.
QCoro::Task<> showPlansSheet(LearningPathController* controller) {
    if (!controller) co_return;
    QPointer<LearningPathController> c(controller);
    controller->preparePlansSheet();
    auto* nav = platform::Nav::tryInstance();
    QWidget* root = nav ? nav->overlayContext() : nullptr;
    // Worked out once and given to both the options and the sheet, so the way it is shown agrees
    // with the corners, grabber and cap it draws. Without an overlay the width counts as 0.
    const AppSheetPresentation presentation =
        AppSheetPresentations::resolve(AppSheetPresentation::autoPanel, root ? root->width() : 0);
    AppSheetOptions options = AppSheetOptions::selfDrawn(presentation);
    // The builder holds the controller through a QPointer, as it runs later, from within
    // showAppSheet().
    std::function<QWidget*()> builder = [c, presentation]() -> QWidget* { return new PlansSheet(c, presentation); };
    QCoro::Task<QVariant> shown = showAppSheet(builder, options);
    co_await std::move(shown);
}

// Asks, removes and then checks. True means the plan is gone, which the swipe row takes as leave
// to dismiss itself. The plan is taken by value to last through both waits.
QCoro::Task<bool> confirmRemovePlan(LearningPathController* controller, LearningPlan plan) {
    QPointer<LearningPathController> c(controller);
    // The dialog's buttons close it through Nav::instance(), so without a navigator the question
    // is not asked and the answer is no.
    if (!c || !platform::Nav::tryInstance()) co_return false;
    const bool custom = plan.isCustom();
    const bool review = isReview(c);
    const AppSheetOptions options = AppSheetOptions::unframed(AppSheetPresentation::dialog, QStringLiteral("/confirm-remove-plan"));
    auto builder = [custom, review, plan]() -> QWidget* {
        auto* d = new QFrame;
        d->setObjectName(QStringLiteral("confirmRemovePlan"));
        d->setProperty("role", "dialog");
        d->setMinimumWidth(300);
        d->setMaximumWidth(420);
        RevisionTheme::apply(d, review);
        auto* col = cardColumn(d, QMargins(24, 22, 24, 18), 0);
        col->addWidget(textLabel(custom ? QStringLiteral("حذف الرحلة؟") : QStringLiteral("الانسحاب من الرحلة؟"),
                                 appTextTheme().titleMedium.withWeight(700), TextTone::onSurface));
        col->addSpacing(12);
        // Tells the user what is lost: one's own plan is deleted for good, a platform plan can be
        // joined again, and progress is kept in both cases.
        const QString text = custom ? QStringLiteral("ستُحذف «") + plan.name + QStringLiteral("» نهائياً. تقدمك في الجذور نفسها محفوظ ولا يتأثر.")
                                    : QStringLiteral("ستنسحب من «") + plan.name +
                                          QStringLiteral("». يمكنك الانضمام إليها مجدداً في أي وقت، وتقدمك محفوظ.");
        auto* body = textLabel(text, appTextTheme().bodyMedium, TextTone::onSurfaceVariant);
        body->setObjectName(QStringLiteral("confirmRemoveText"));
        col->addWidget(body);
        col->addSpacing(18);
        auto* actions = new QHBoxLayout;
        actions->addStretch(1);
        auto* cancel = new QPushButton(QStringLiteral("إلغاء"));
        cancel->setObjectName(QStringLiteral("confirmRemoveCancel"));
        cancel->setProperty("variant", "text");
        cancel->setProperty("tone", "plain");
        auto* yes = new PathButton(custom ? QStringLiteral("حذف") : QStringLiteral("انسحاب"),
                                   PathButton::Look{[](const QWidget* w) { return AppTheme::of(w).colorScheme.error; },
                                                    [](const QWidget* w) { return AppTheme::of(w).colorScheme.onError; }, {}, 38, 13.5, -1, 18});
        yes->setObjectName(QStringLiteral("confirmRemoveYes"));
        // Each button closes the dialog's route with its answer, which the wait on askInSheet()
        // receives.
        QObject::connect(cancel, &QAbstractButton::clicked, d, [d] { platform::Nav::instance().closeRouteOf(d, false); });
        QObject::connect(yes, &QAbstractButton::clicked, d, [d] { platform::Nav::instance().closeRouteOf(d, true); });
        actions->addWidget(cancel);
        actions->addWidget(yes);
        col->addLayout(actions);
        return d;
    };
    QCoro::Task<std::optional<bool>> asking = askInSheet<bool>(builder, options);
    const std::optional<bool> answer = co_await std::move(asking);
    // A dialog dismissed without an answer counts as no. The controller is tested again, as it may
    // have gone while the dialog was open.
    if (!answer.value_or(false) || !c) co_return false;
    QCoro::Task<> removing = c->removePlan(plan);
    co_await std::move(removing);
    // With the controller gone after the removal there is no list left to check, so the plan
    // counts as removed.
    if (!c) co_return true;
    // removePlan() returns no result, so success is read from the list: if the plan is still
    // there, the answer is false and a swiped row stays.
    for (const LearningPlan& p : c->myPlans())
        if (p.id == plan.id) co_return false;
    co_return true;
}

}  // namespace app
