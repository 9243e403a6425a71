/*
 * Shows the learner's own groups as cards, with the open group's information beside the list when
 * there is room, and starts the creation of a new group. The data lives in GroupService: its
 * signals for the list, the loading state and the failure all lead to UserGroupsView::rebuild(),
 * which reads the service afresh and replaces the whole list widget. A click on a card goes to
 * tapped(), which either changes selectedId_ and rebuilds or pushes the info screen, depending on
 * sideBySide_ as the last rebuild left it. The side pane survives list rebuilds as long as the
 * same group stays open.
 */
#include "app/presentation/groups/user_groups.screen.h"

#include "app/infrastructure/layout/physical_keys.h"
#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/asset_path.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/load_error_state.widget.h"
#include "app/infrastructure/widgets/progress_ring.widget.h"
#include "app/infrastructure/widgets/simple_app_bar.widget.h"
#include "app/presentation/groups/controllers/group_sheet.controller.h"
#include "app/presentation/groups/group_info.screen.h"
#include "app/data/services/group.service.h"
#include "app/infrastructure/widgets/page_text.h"
#include "platform/registry/registry.h"
#include "platform/registry/shared_lookup.h"
#include "platform/async/detach.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

namespace {

// The list
constexpr int kWidePad = 16;
// Side padding of the narrow list before WidthLimiter adapts it to the view's width; side by side,
// kWidePad is used on all four edges instead.
constexpr int kSidePad = 24;
constexpr int kTopPad = 16;
constexpr int kHintGap = 8;
constexpr int kAfterHint = 32;
constexpr int kCardGap = 10;
constexpr int kLoadingRingSize = 28;
constexpr double kLoadingRingStroke = 3;
// The card
constexpr int kCardSide = 16;
// The empty state
constexpr double kEmptyOpacity = 0.5;
constexpr int kEmptyImage = 160;

}  // namespace

std::shared_ptr<platform::Binding> UserGroupsController::binding() {
    return platform::makeBinding([] {
        // Registers a factory rather than an instance, so attaching the binding to the page does
        // not itself construct the controller.
        platform::Registry::instance().lazyPut<UserGroupsController>([] { return std::make_shared<UserGroupsController>(); });
    });
}

// Waits for the sheet to close and refetches the groups if something was saved. Nothing is
// returned to the screen: the reloaded list reaches the view through the service's signals.
QCoro::Task<> createUserGroup() {
    GroupSheetOptions options;
    options.customRootsOnly = true;
    auto showing = showGroupSheet(options);
    const bool saved = co_await std::move(showing);
    if (!saved) co_return;
    // Looked up after the sheet has closed, and held as a shared pointer so that the service stays
    // alive while loadGroups() is awaited.
    if (std::shared_ptr<GroupService> groups = platform::tryFindShared<GroupService>()) {
        auto loading = groups->loadGroups();
        co_await std::move(loading);
    }
}

// --- GroupCard -------------------------------------------------------------------------------

GroupCard::GroupCard(GroupModel group, int position, bool selected, QWidget* parent)
    : PaintedButton(group.name.value_or(QStringLiteral("مجموعة بلا اسم")), parent), group_(std::move(group)), position_(position), selected_(selected) {
    // The base class is initialised before the members, so the name is read from group before
    // group is moved into group_.
    setObjectName(QStringLiteral("groupCard"));
    // Strong focus takes both Tab and clicks, which is what makes the focus outline in
    // paintEvent() reachable from the keyboard.
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kHeight);
}

// Paints the root count in a cell at the left edge and the name against the right edge, with the
// goal icon just left of the name as drawn. The name gets what is left over, so a long one is
// elided instead of running into the icon or the count.
void GroupCard::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, so the one-pixel outline falls on whole pixels and is not cut
    // off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Selection wins over the alternating fill: an unselected card at position 0 or 2 gets the
    // soft surface, one at 1 or 3 the plain one.
    QColor fill = selected_ ? withAlpha(t.colorScheme.primary, kSelectedTint)
                  : position_ % 2 == 0 ? t.appColors.surfaceSoft
                                       : t.colorScheme.surface;
    p.setPen(QPen(withAlpha(t.colorScheme.outlineVariant, 0.6), 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, kRadius, kRadius);
    // A second pass over the same box, before any text, so the tint lies under the writing. Hover
    // alone adds the tint; focus adds a stronger outline as well.
    if (underMouse() || hasFocus()) {
        p.setBrush(withAlpha(t.colorScheme.primary, 0.05));
        p.setPen(hasFocus() ? QPen(withAlpha(t.colorScheme.primary, 0.6), 1.5) : Qt::NoPen);
        p.drawRoundedRect(box, kRadius, kRadius);
    }
    QFont name = appTextTheme().bodyMedium.withWeight(selected_ ? 700 : 500).font();
    name.setFamilies(t.fontFamilies);
    QFont small = appTextTheme().bodyMedium.withWeight(600).font();
    small.setFamilies(t.fontFamilies);
    // An absent count is drawn as a dash, so that it cannot be read as a group with 0 roots.
    const QString count = group_.rootsCount ? QString::number(*group_.rootsCount) : QStringLiteral("–");
    const double countWidth = QFontMetrics(small).horizontalAdvance(count) + 2 * kCardSide;
    p.setFont(small);
    p.setPen(t.colorScheme.onSurfaceVariant);
    drawPageText(p, QRectF(box.left(), box.top(), countWidth, box.height()), Qt::AlignCenter, count, layoutDirection());
    const bool goal = group_.isGoal.value_or(false);
    const double textRight = box.right() - kCardSide;
    // Example for a card 320 wide with a goal icon and a count 8 wide: the box runs from 0.5 to
    // 319.5, countWidth is 8 + 32 = 40, textRight is 303.5, and room is 303.5 - 0.5 - 40 - 24 =
    // 239.
    const double room = textRight - box.left() - countWidth - (goal ? kGoalIcon + 8 : 0);
    const QFontMetrics fm(name);
    const QString shown = fm.elidedText(text(), Qt::ElideRight, int(room));
    p.setFont(name);
    p.setPen(selected_ ? t.colorScheme.primary : t.colorScheme.onSurfaceVariant);
    drawPageText(p, QRectF(textRight - room, box.top(), room, box.height()), Qt::AlignRight | Qt::AlignVCenter, shown, layoutDirection());
    if (goal) {
        // Measured from the elided text, so the icon follows the name as drawn. With textRight at
        // 303.5 and a name 100 wide it starts at 179.5; a name filling all 239 puts it at 40.5,
        // exactly where the count's cell ends.
        const double x = textRight - fm.horizontalAdvance(shown) - 8 - kGoalIcon;
        platform::SvgIcon::paint(p, appIconPath(QStringLiteral("target-arrow")), t.appColors.primary,
                                 QRectF(x, box.center().y() - kGoalIcon / 2.0, kGoalIcon, kGoalIcon));
    }
}

// --- EmptyGroupWidget ------------------------------------------------------------------------

EmptyGroupWidget::EmptyGroupWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("emptyGroupWidget"));
    auto* col = cardColumn(this, QMargins(0, 16, 0, 24), 0);
    auto* image = new QLabel;
    image->setObjectName(QStringLiteral("emptyGroupImage"));
    image->setPixmap(QPixmap(assetPath(QStringLiteral("assets/icons/empty_group.png")))
                         .scaled(kEmptyImage, kEmptyImage, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // The label takes ownership of the effect, which fades the picture without touching the texts
    // below it.
    auto* fade = new QGraphicsOpacityEffect(image);
    fade->setOpacity(kEmptyOpacity);
    image->setGraphicsEffect(fade);
    col->addWidget(image, 0, Qt::AlignHCenter);
    col->addSpacing(12);
    col->addWidget(textLabel(QStringLiteral("ما من مجموعات حالياََ "), appTextTheme().titleSmall.withWeight(600), TextTone::textStrong,
                             Qt::AlignCenter));
    col->addSpacing(8);
    col->addWidget(textLabel(QStringLiteral("و لإنشاء مجموعات جديدة اضغط + "), appTextTheme().bodySmall, TextTone::onSurfaceVariant,
                             Qt::AlignCenter));
}

// --- UserGroupsView --------------------------------------------------------------------------

UserGroupsView::UserGroupsView(QWidget* parent) : QWidget(parent) {
    // Builds the fixed frame once: list, divider and pane host in a right-to-left row, so the list
    // stands on the right. What goes inside the list and the host is left to rebuild().
    setObjectName(QStringLiteral("userGroupsView"));
    setLayoutDirection(Qt::RightToLeft);
    auto* row = cardRow(this, {}, 0);
    listScroll_ = plainScrollArea();
    listScroll_->setObjectName(QStringLiteral("userGroupsList"));
    row->addWidget(listScroll_, 1);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedWidth(1);
    divider_ = divider;
    row->addWidget(divider_);
    paneHost_ = new QWidget;
    paneHost_->setObjectName(QStringLiteral("paneHost"));
    // Gives the host the layout that rebuild() later fetches through paneHost_->layout() to insert
    // the pane.
    cardColumn(paneHost_, {});
    row->addWidget(paneHost_, 1);
    // With this as the context object, the connections end when the view is destroyed. They are
    // made only if the service is registered by now, whereas rebuild() looks it up again on each
    // run.
    if (auto* held = platform::tryFind<GroupService>()) {
        connect(&held->groups, &platform::RxBase::changed, this, [this] { rebuild(); });
        connect(&held->isLoadingGroups, &platform::RxBase::changed, this, [this] { rebuild(); });
        connect(&held->groupsFailure, &platform::RxBase::changed, this, [this] { rebuild(); });
    }
    // The signals report changes only, so the first content has to be built by hand.
    rebuild();
}

std::optional<GroupModel> UserGroupsView::openGroup(const QList<GroupModel>& groups, std::optional<qint64> selectedId) {
    // The check on selectedId matters because two empty optionals compare equal: without it, a
    // group with no id would match when nothing is selected. With groups 4, 7 and 9, a selected 7
    // gives 7, while a selected 5 that no longer exists gives 4.
    for (const GroupModel& g : groups)
        if (selectedId && g.id == selectedId) return g;
    if (groups.isEmpty()) return std::nullopt;
    return groups.first();
}

void UserGroupsView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Already side by side, the list has a fixed width and a resize changes nothing in it, so the
    // rebuild is skipped. Narrow, the list's padding depends on the view's width and has to be
    // worked out again at each resize. A wide view without groups also rebuilds, because
    // sideBySide_ stays false there.
    const bool wide = width() >= kWideFrom;
    if (wide != sideBySide_ || !wide) rebuild();
}

// Searches the list widget now in place, so cards of a replaced list that still awaits deletion
// are not returned.
QList<GroupCard*> UserGroupsView::cards() const {
    return listScroll_->widget() ? listScroll_->widget()->findChildren<GroupCard*>() : QList<GroupCard*>();
}

QLabel* UserGroupsView::summaryLabel() const {
    // Null also while the loading ring or the load error is shown, since groupsList() returns
    // before it makes the summary.
    return listScroll_->widget() ? listScroll_->widget()->findChild<QLabel*>(QStringLiteral("groupsSummary")) : nullptr;
}

void UserGroupsView::tapped(const GroupModel& group) {
    // The mode comes from the last rebuild, not from the current width, so the click acts on the
    // layout the learner sees.
    if (sideBySide_) {
        selectedId_ = group.id;
        rebuild();
        return;
    }
    // Narrow, the group travels as the route's argument and selectedId_ stays as it was. Without a
    // navigator or a registered route the click does nothing.
    if (auto* nav = platform::Nav::tryInstance(); nav && nav->hasRoute(QString::fromLatin1(kGroupInfoScreenRoute)))
        platform::detach(nav->push(QString::fromLatin1(kGroupInfoScreenRoute), QVariant::fromValue(group)));
}

// Brings list, divider and pane in line with the service, the selection and the width. It may run
// from a signal, a resize, a card's click or the pane's callback, so it must not destroy at once a
// widget that could still be handling that event.
void UserGroupsView::rebuild() {
    GroupService* held = platform::tryFind<GroupService>();
    const QList<GroupModel> groups = held ? held->userGroups() : QList<GroupModel>();
    const std::optional<GroupModel> open = openGroup(groups, selectedId_);
    // Two columns need a group to fill the second one: at 900 wide with no groups the view stays
    // in a single column.
    const bool wide = width() >= kWideFrom && open.has_value();
    sideBySide_ = wide;
    // Read before the swap, since the scroll bar starts over with a new widget.
    const int scrollPos = listScroll_->verticalScrollBar() ? listScroll_->verticalScrollBar()->value() : 0;
    QWidget* old = listScroll_->takeWidget();
    // takeWidget() hands ownership back, so the old list must be disposed of here. Deletion is
    // deferred because the card whose click led to this rebuild sits inside it and is still
    // emitting.
    if (old) old->deleteLater();
    listScroll_->setWidget(groupsList(groups, wide, wide && open ? open->id : std::nullopt));
    // QScrollArea::setWidget() switches this on; it is turned off again so that the background
    // behind the list shows through.
    listScroll_->widget()->setAutoFillBackground(false);
    listScroll_->verticalScrollBar()->setValue(scrollPos);
    if (wide) {
        listScroll_->setFixedWidth(kListWidth);
        divider_->show();
        paneHost_->show();
        // A pane for the same group is kept, so a refetch or a change in the list does not throw
        // away its state. Another group gets a new pane.
        if (!pane_ || paneGroupId_ != open->id) {
            delete pane_.data();
            paneGroupId_ = open->id;
            QPointer<UserGroupsView> self(this);
            // The callback drops the selection and puts the rebuild off to the next turn of the
            // event loop, because that rebuild may delete the very pane that is calling. The
            // guarded pointer covers a view that is gone by the time the callback runs.
            pane_ = new GroupInfoPane(*open, [self] {
                if (!self) return;
                self->selectedId_.reset();  // the first remaining group opens
                QTimer::singleShot(0, self, [self] {
                    if (self) self->rebuild();
                });
            });
            paneHost_->layout()->addWidget(pane_);
        }
    } else {
        // Undoes setFixedWidth(), which had set both the minimum and the maximum to kListWidth.
        listScroll_->setMinimumWidth(0);
        listScroll_->setMaximumWidth(QWIDGETSIZE_MAX);
        divider_->hide();
        paneHost_->hide();
        if (pane_) {
            pane_->deleteLater();
            pane_ = nullptr;
            // Cleared together with pane_, so the next wide layout builds a new pane even for the
            // same group.
            paneGroupId_.reset();
        }
    }
}

// Builds the scroll area's content and hands it over without a parent; rebuild() passes it to
// setWidget(), which takes ownership. Loading and failure are tested in that order and only for an
// empty list, so groups already held stay visible during a refetch or after a failed one.
QWidget* UserGroupsView::groupsList(const QList<GroupModel>& groups, bool wide, std::optional<qint64> selected) {
    auto* host = new QWidget;
    QMarginsF pad(kSidePad, kTopPad, kSidePad, kTopPad);
    if (wide) pad = QMarginsF(kWidePad, kWidePad, kWidePad, kWidePad);
    else pad = WidthLimiter::scrollPadding(std::max(width(), 1), pad, kMaxListWidth);
    auto* col = cardColumn(host, {int(pad.left()), int(pad.top()), int(pad.right()), int(pad.bottom())}, 0);
    GroupService* held = platform::tryFind<GroupService>();
    if (held && groups.isEmpty() && held->isLoadingGroups.peek()) {
        // A fetch on its way: neither an earlier failure nor "no groups" is true yet.
        auto* ring = new ProgressRing(kLoadingRingSize, kLoadingRingStroke);
        ring->setObjectName(QStringLiteral("groupsLoading"));
        col->addStretch(1);
        col->addWidget(ring, 0, Qt::AlignHCenter);
        col->addStretch(1);
        return host;
    }
    if (held && groups.isEmpty() && held->groupsFailure.peek()) {
        // The groups could not be fetched: not "no groups" and not "0 groups".
        std::weak_ptr<GroupService> owner = platform::tryFindShared<GroupService>();
        LoadErrorState::Options o;
        o.retry = [owner] {
            if (auto live = owner.lock()) live->loadGroups();
        };
        col->addWidget(new LoadErrorState(*held->groupsFailure.peek(), std::move(o)));
        col->addStretch(1);
        return host;
    }
    if (!held || held->groups.peek().isEmpty()) col->addWidget(new EmptyGroupWidget);
    const int goals = held ? held->userTargetGroupsCount() : 0;
    auto* summary = textLabel(QStringLiteral("لديك ") + arabicCount(groups.size(), nouns::group(), ArabicCase::accusative) + QStringLiteral(" حالياََ منها ") +
                                  QString::number(goals) + QStringLiteral(" على أنها هدف "),
                              appTextTheme().bodyMedium, TextTone::onSurfaceVariant, Qt::AlignLeading);
    summary->setObjectName(QStringLiteral("groupsSummary"));
    col->addWidget(summary);
    col->addSpacing(kHintGap);
    auto* hint = textLabel(QStringLiteral("و لإنشاء مجموعات جديدة اضغط + "), appTextTheme().bodySmall, TextTone::outlineVariant,
                           Qt::AlignLeading);
    hint->setObjectName(QStringLiteral("groupsHint"));
    col->addWidget(hint);
    col->addSpacing(kAfterHint);
    for (int i = 0; i < groups.size(); ++i) {
        const GroupModel g = groups[i];
        // The index picks the alternating fill. The test on selected keeps a group without an id
        // from being marked when nothing is selected.
        auto* card = new GroupCard(g, i, selected && g.id == selected);
        // The lambda keeps its own copy of the group, as g ends with this pass of the loop.
        connect(card, &QAbstractButton::clicked, this, [this, g] { tapped(g); });
        col->addWidget(card);
        // Gaps go between cards only: three cards get two gaps.
        if (i + 1 < groups.size()) col->addSpacing(kCardGap);
    }
    // Takes up spare height so that a short list stays at the top.
    col->addStretch(1);
    return host;
}

// --- UserGroupsScreen ------------------------------------------------------------------------

UserGroupsScreen::UserGroupsScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("userGroupsScreen"));
    setLayoutDirection(Qt::RightToLeft);
    auto* col = cardColumn(this, {}, 0);
    auto* bar = new SimpleAppBar(QStringLiteral("مجموعاتي"));
    auto* plus = new IconButton(QStringLiteral("plus"), 22, 40);
    plus->setObjectName(QStringLiteral("newUserGroup"));
    plus->setToolTip(QStringLiteral("مجموعة جديدة"));
    plus->setAccessibleName(plus->toolTip());
    // The task is not awaited: the click handler returns at once and the sheet runs on its own.
    connect(plus, &QAbstractButton::clicked, this, [] { createUserGroup(); });
    bar->setTrailing(plus);
    plus_ = plus;
    col->addWidget(bar);
    view_ = new UserGroupsView;
    col->addWidget(view_, 1);
    // The list shows what the group service holds; bring it in when nothing was fetched yet.
    if (auto* held = platform::tryFind<GroupService>(); held && !held->lastGroupsFetchAt()) held->refreshGroupsIfStale();
}

void UserGroupsScreen::keyPressEvent(QKeyEvent* event) {
    if (isCommandChord(*event, PhysicalKey::n)) {
        // Goes through the button, so the chord and the click share one path. Accepting the event
        // keeps it from travelling on to the parent widgets.
        plus_->click();
        return event->accept();
    }
    QWidget::keyPressEvent(event);
}

platform::Page userGroupsPage() {
    // The factory makes a new screen when the page is opened; the binding goes along with the
    // page.
    return platform::Page{QString::fromLatin1(kUserGroupsRoute), [] { return new UserGroupsScreen; }, UserGroupsController::binding(),
                          std::nullopt};
}

}  // namespace app
