#include "app/presentation/groups/widgets/group_list.sheet.h"

#include "app/infrastructure/errors/app_log.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_sheet.h"
#include "app/presentation/learning_journey/learning_journey.open.h"
#include "app/presentation/roots/controllers/roots.controller.h"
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
constexpr int kShadowBlur = 16;

const QString& emptyText() {
    static const QString t = QStringLiteral("لا توجد جذور مسجّلة لهذا الموضوع.");
    return t;
}

QString countedSubtitle(qsizetype n) { return QStringLiteral("جذور المجموعة (") + QString::number(n) + QStringLiteral(")"); }

AppSheetOptions groupSheetOptions() {
    AppSheetOptions o;
    o.presentation = AppSheetPresentation::autoPanel;
    o.panelWidth = GroupListSheet::kPanelWidth;
    o.isScrollControlled = true;
    o.backgroundColor = QColor(Qt::transparent);
    QColor barrier(Qt::black);
    barrier.setAlphaF(kBarrierOpacity);
    o.barrierColor = barrier;
    return o;
}

std::shared_ptr<RootsController> rootsController() {
    auto& r = platform::Registry::instance();
    return r.tryFind<RootsController>() ? r.findShared<RootsController>() : nullptr;
}

}  // namespace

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
    if (!built_ && (e->type() == QEvent::ParentChange || e->type() == QEvent::Show || e->type() == QEvent::Polish)) build();
    return QWidget::event(e);
}

RootGroupList::Options GroupListSheet::listOptions() const {
    RootGroupList::Options l;
    l.title = o_.title;
    l.rows = o_.rows;
    l.onOpen = o_.onOpen;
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
    if (!bottom_) l.itemExtent = kItemExtent;
    return l;
}

void GroupListSheet::build() {
    if (built_) return;
    built_ = true;
    bottom_ = AppSheetScope::of(this) == AppSheetPresentation::bottom;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("groupListSheet.content"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, kTopSpace, 0, 0);
    column->setSpacing(0);
    if (bottom_) {
        column->addWidget(new SheetGrabber, 0, Qt::AlignHCenter);
        column->addSpacing(kGrabberSpace);
    }
    list_ = new RootGroupList(listOptions());
    column->addWidget(list_, 1);
    if (bottom_) {
        addDraggableSheetBody(this, content, kInitial, kMin, kMax);
    } else {
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(content);
    }
}

void GroupListSheet::setOptions(Options options) {
    o_ = std::move(options);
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
    path.moveTo(r.left(), r.bottom() + 1);
    path.lineTo(r.left(), r.top() + kGroupListTopRadius);
    path.quadTo(r.topLeft(), QPointF(r.left() + kGroupListTopRadius, r.top()));
    path.lineTo(r.right() - kGroupListTopRadius, r.top());
    path.quadTo(r.topRight(), QPointF(r.right(), r.top() + kGroupListTopRadius));
    path.lineTo(r.right(), r.bottom() + 1);
    path.closeSubpath();
    // A soft shadow above the rounded top.
    QColor shade(0, 0, 0, 28);
    for (int i = 1; i <= 3; ++i) {
        QPen pen(shade, i * 2.0);
        p.strokePath(path.translated(0, -1), pen);
        shade.setAlpha(shade.alpha() / 2);
    }
    p.fillPath(path, fill);
}

void showListContextSheet(RootsController* controller) {
    if (!controller || !controller->listContext.peek().isNotEmpty()) return;
    const RootListContext list = controller->listContext.peek();
    const auto& shown = controller->root.peek();
    const std::optional<QString> current = shown ? shown->root : std::nullopt;
    std::function<QWidget*()> build = [list, current] {
        GroupListSheet::Options o;
        o.title = list.title();
        o.rows = list.rows();
        o.currentRoot = current;
        auto* sheet = new GroupListSheet(std::move(o));
        QPointer<GroupListSheet> self(sheet);
        GroupListSheet::Options withOpen;
        withOpen.title = list.title();
        withOpen.rows = list.rows();
        withOpen.currentRoot = current;
        withOpen.onOpen = [self, list](const RootModel& row) {
            if (self) closeAppSheet(self);
            const int index = list.indexOf(row.root);
            std::shared_ptr<RootsController> c = rootsController();
            if (index < 0 || !c) return;
            platform::detach([](std::shared_ptr<RootsController> c, int index) -> QCoro::Task<> {
                QCoro::Task<bool> opening = c->openListRow(index);
                co_await std::move(opening);
            }(c, index));
        };
        sheet->setOptions(std::move(withOpen));
        return sheet;
    };
    showAppSheet(build, groupSheetOptions());
}

void showTopicRootsBottomSheet(RootTopicRoot topic) {
    std::function<QWidget*()> build = [topic] { return new TopicRootsSheet(topic); };
    showAppSheet(build, groupSheetOptions());
}

// --- the topic's roots ------------------------------------------------------------------------

TopicRootsSheet::TopicRootsSheet(RootTopicRoot topic, QWidget* parent)
    : GroupListSheet(Options{topic.topic, {}, {}, std::nullopt, true, false, {}}, parent), topic_(std::move(topic)) {
    setObjectName(QStringLiteral("topicRootsSheet"));
    load();
}

QCoro::Task<> TopicRootsSheet::load() {
    QPointer<TopicRootsSheet> self(this);
    const RootTopicRoot topic = topic_;
    TopicGroupRoots answer;
    try {
        QCoro::Task<TopicGroupRoots> loading = loadTopicGroupRoots(topic);
        answer = co_await std::move(loading);
    } catch (const std::exception& e) {
        AppLog::debug(QStringLiteral("TopicRootsSheet"), QStringLiteral("topic roots not loaded"), QString::fromUtf8(e.what()));
        answer.unavailable = true;
    }
    if (!self) co_return;
    roots_ = answer.roots;
    loaded_ = true;
    Options o;
    o.title = topic_.topic;
    o.rows = roots_;
    o.onOpen = [this](const RootModel& row) { openRoot(row); };
    if (auto* c = platform::Registry::instance().tryFind<RootsController>(); c && c->root.peek())
        o.currentRoot = c->root.peek()->root;
    o.loading = false;
    o.unavailable = answer.unavailable;
    o.onLearn = learnRootsAction(topic_.topic, roots_);
    setOptions(std::move(o));
}

void TopicRootsSheet::openRoot(const RootModel& row) {
    const TopicGroupList list(topic_, roots_);
    const QString text = row.root.value_or(QString()).trimmed();
    closeAppSheet(this);
    std::shared_ptr<RootsController> c = rootsController();
    if (text.isEmpty() || !c) return;
    platform::detach([](std::shared_ptr<RootsController> c, QString text, RootListContext list) -> QCoro::Task<> {
        QCoro::Task<> searching = c->search(text, WordCategory::root, list);
        co_await std::move(searching);
    }(c, text, list));
}

}  // namespace app
