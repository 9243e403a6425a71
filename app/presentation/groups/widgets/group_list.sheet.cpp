/*
 * Shows a titled list of roots in a sheet that is either a self-drawn bottom sheet or a flat panel
 * of fixed width. The widget keeps its options and builds its children once, on the first
 * parent-change, show or polish event, when it can learn which shape it is in; later options go to
 * the list already made. One opener gives it finished rows, while the topic sheet starts in a
 * loading state, fetches its rows in a coroutine and then replaces its options. A pick closes the
 * sheet first and then calls the caller's callback.
 */
#include "app/presentation/groups/widgets/group_list.sheet.h"

#include "app/infrastructure/errors/app_log.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/learning_journey/learning_journey.open.h"
#include "app/infrastructure/widgets/draggable_sheet_body.h"
#include "platform/async/detach.h"
#include "platform/registry/registry.h"
#include "platform/views/blur.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <exception>

namespace app {

namespace {
// The sheet
constexpr double kGroupListTopRadius = 24;
constexpr int kTopSpace = 10;
constexpr int kGrabberSpace = 16;
constexpr int kSide = 16;
constexpr int kListVertical = 8;
constexpr double kBarrierOpacity = 0.45;
// Half of this, 8 pixels, stays free above the bottom sheet's fill, so the shadow strokes have
// room inside the widget.
constexpr int kShadowBlur = 16;

const QString& emptyText() {
    static const QString t = QStringLiteral("لا توجد جذور مسجّلة لهذا الموضوع.");
    return t;
}

QString countedSubtitle(qsizetype n) { return QStringLiteral("جذور المجموعة (") + QString::number(n) + QStringLiteral(")"); }

AppSheetOptions groupSheetOptions() {
    AppSheetOptions o = AppSheetOptions::selfDrawn(AppSheetPresentation::autoPanel, kBarrierOpacity);
    o.panelWidth = GroupListSheet::kPanelWidth;
    return o;
}

}  // namespace

// An empty function means there are no roots to learn or no journey to open. Title and roots are
// captured by value, so the action does not depend on the sheet's own copies.
std::function<void()> learnRootsAction(QString title, QList<RootModel> roots) {
    if (roots.isEmpty() || !learningJourneyAvailable()) return {};
    return [title, roots] { openLearningJourneyWithRootModelsAsync(title, roots); };
}

// --- the sheet --------------------------------------------------------------------------------

GroupListSheet::GroupListSheet(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
    setObjectName(QStringLiteral("groupListSheet"));
    setLayoutDirection(Qt::RightToLeft);
    onThemeChanged(this);
}

bool GroupListSheet::event(QEvent* e) {
    // The scope lookup in build needs the widget in its place in the sheet, so the constructor
    // does not build. Whichever of these events comes first does, and built_ turns the later ones
    // away.
    if (!built_ && (e->type() == QEvent::ParentChange || e->type() == QEvent::Show || e->type() == QEvent::Polish)) build();
    return QWidget::event(e);
}

RootGroupList::Options GroupListSheet::listOptions() const {
    RootGroupList::Options l;
    l.title = o_.title;
    l.rows = o_.rows;
    l.onOpen = o_.onOpen;
    // While loading, the subtitle stays unset, so no count of 0 appears for rows that have yet to
    // arrive.
    if (!o_.loading) l.subtitle = countedSubtitle(o_.rows.size());
    l.currentRoot = o_.currentRoot;
    l.onLearn = o_.onLearn;
    l.onClose = [this] { closeAppSheet(this); };
    l.closeTooltip = QStringLiteral("إغلاق");
    l.loading = o_.loading;
    l.unavailable = o_.unavailable;
    l.emptyText = emptyText();
    l.listPadding = QMargins(kSide, kListVertical, kSide, kListVertical);
    l.headerPadding = QMargins(kSide, 0, kSide, 0);
    // bottom_ is true until build reads the scope, so the fixed row height of 44 for the panel can
    // be decided only after that.
    if (!bottom_) l.itemExtent = kItemExtent;
    return l;
}

void GroupListSheet::build() {
    if (built_) return;
    built_ = true;
    // Must come before the layout and before listOptions, which both depend on it.
    bottom_ = AppSheetScope::of(this) == AppSheetPresentation::bottom;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("groupListSheet.content"));
    auto* column = cardColumn(content, QMargins(0, kTopSpace, 0, 0), 0);
    if (bottom_) {
        column->addWidget(new SheetGrabber, 0, Qt::AlignHCenter);
        column->addSpacing(kGrabberSpace);
    }
    list_ = new RootGroupList(listOptions());
    column->addWidget(list_, 1);
    if (bottom_) {
        addDraggableSheetBody(this, content, kInitial, kMin, kMax);
    } else {
        auto* l = cardColumn(this, {});
        l->addWidget(content);
    }
}

void GroupListSheet::setOptions(Options options) {
    o_ = std::move(options);
    // Before build there is no list; the options are just stored, and build reads them later.
    if (list_) list_->setOptions(listOptions());
}

void GroupListSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = AppTheme::of(this).colorScheme.surface;
    if (!bottom_) {
        p.fillRect(rect(), fill);
        return;
    }
    const QRectF r = QRectF(rect()).adjusted(0, kShadowBlur / 2.0, 0, 0);
    QPainterPath path;
    // The path starts and ends one pixel below the widget, so the fill leaves no seam at the
    // bottom edge. Each top corner is a quadratic curve with the square corner as its control
    // point, beginning 24 pixels away from it.
    path.moveTo(r.left(), r.bottom() + 1);
    path.lineTo(r.left(), r.top() + kGroupListTopRadius);
    path.quadTo(r.topLeft(), QPointF(r.left() + kGroupListTopRadius, r.top()));
    path.lineTo(r.right() - kGroupListTopRadius, r.top());
    path.quadTo(r.topRight(), QPointF(r.right(), r.top() + kGroupListTopRadius));
    path.lineTo(r.right(), r.bottom() + 1);
    path.closeSubpath();
    // A soft shadow above the rounded top.
    QColor shade(0, 0, 0, 28);
    // Strokes of width 2, 4 and 6 with alpha 28, 14 and 7 overlap, so the shade fades outwards.
    // The fill comes last and covers their inner half.
    for (int i = 1; i <= 3; ++i) {
        QPen pen(shade, i * 2.0);
        p.strokePath(path.translated(0, -1), pen);
        shade.setAlpha(shade.alpha() / 2);
    }
    p.fillPath(path, fill);
}

void showRootListSheet(QString title, QList<RootModel> rows, std::optional<QString> currentRoot,
                       std::function<void(const RootModel&)> open) {
    std::function<QWidget*()> build = [title, rows, currentRoot, open] {
        GroupListSheet::Options o;
        o.title = title;
        o.rows = rows;
        o.currentRoot = currentRoot;
        // The pick handler has to close this very sheet, so the sheet is made first without it and
        // then given full options that hold a guarded pointer to it.
        auto* sheet = new GroupListSheet(std::move(o));
        QPointer<GroupListSheet> self(sheet);
        GroupListSheet::Options withOpen;
        withOpen.title = title;
        withOpen.rows = rows;
        withOpen.currentRoot = currentRoot;
        withOpen.onOpen = [self, open](const RootModel& row) {
            // Closing may destroy the sheet together with this closure, so the callback is copied
            // to the stack before the close.
            const auto opening = open;
            if (self) closeAppSheet(self);
            if (opening) opening(row);
        };
        sheet->setOptions(std::move(withOpen));
        return sheet;
    };
    showAppSheet(build, groupSheetOptions());
}

void showTopicRootsSheet(RootTopicRoot topic, std::function<std::optional<QString>()> currentRoot,
                         std::function<void(const RootModel&, const QList<RootModel>&)> open) {
    std::function<QWidget*()> build = [topic, currentRoot, open] { return new TopicRootsSheet(topic, currentRoot, open); };
    showAppSheet(build, groupSheetOptions());
}

// --- the topic's roots ------------------------------------------------------------------------

TopicRootsSheet::TopicRootsSheet(RootTopicRoot topic, std::function<std::optional<QString>()> currentRoot,
                                 std::function<void(const RootModel&, const QList<RootModel>&)> open, QWidget* parent)
    : GroupListSheet(Options{topic.topic, {}, {}, std::nullopt, true, false, {}}, parent), topic_(std::move(topic)),
      currentRoot_(std::move(currentRoot)), open_(std::move(open)) {
    setObjectName(QStringLiteral("topicRootsSheet"));
    // The base was given loading as true and no rows. The task is not awaited here; should it
    // finish before the list is built, setOptions just stores the result.
    load();
}

QCoro::Task<> TopicRootsSheet::load() {
    // The sheet can be closed during the wait, so the load uses its own copy of the topic, and no
    // member is touched afterwards until this pointer has been checked.
    QPointer<TopicRootsSheet> self(this);
    const RootTopicRoot topic = topic_;
    TopicGroupRoots answer;
    try {
        QCoro::Task<TopicGroupRoots> loading = loadTopicGroupRoots(topic);
        answer = co_await std::move(loading);
    } catch (const std::exception& e) {
        AppLog::debug(QStringLiteral("TopicRootsSheet"), QStringLiteral("topic roots not loaded"), QString::fromUtf8(e.what()));
        // A failed load is logged and turns into a default answer marked unavailable, so the sheet
        // still leaves its loading state.
        answer.unavailable = true;
    }
    if (!self) co_return;
    roots_ = answer.roots;
    loaded_ = true;
    Options o;
    o.title = topic_.topic;
    o.rows = roots_;
    o.onOpen = [this](const RootModel& row) { openRoot(row); };
    // Asked after the load and not at opening, so the highlight follows the root that is current
    // by now.
    if (currentRoot_) o.currentRoot = currentRoot_();
    o.loading = false;
    o.unavailable = answer.unavailable;
    o.onLearn = learnRootsAction(topic_.topic, roots_);
    setOptions(std::move(o));
}

void TopicRootsSheet::openRoot(const RootModel& row) {
    // Roots and callback are copied before the close, which may destroy the sheet and its members.
    const QList<RootModel> roots = roots_;
    const auto opening = open_;
    closeAppSheet(this);
    if (opening) opening(row, roots);
}

}  // namespace app
