/*
 * Builds the two views of a root group, a full screen with an app bar and a pane with its own
 * header row, around the same body. Both take their edit and delete buttons from groupInfoActions
 * and differ in what happens after a delete. The views keep no group data of their own: they read
 * it from a GroupInfoController, which the screen finds through its route's binding and the pane
 * creates itself and shares by tag. An edit runs through the group sheet, reloads the service's
 * list and hands the fresh group back to the controller, whose observers then update the title.
 */
#include "app/presentation/groups/group_info.screen.h"

#include "app/data/services/auth.service.h"
#include "app/data/services/group.service.h"
#include "app/data/services/learning.service.h"
#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/simple_app_bar.widget.h"
#include "app/presentation/groups/controllers/group_info.controller.h"
#include "app/presentation/groups/controllers/group_sheet.controller.h"
#include "app/presentation/groups/widgets/group_info_parts.h"
#include "app/presentation/groups/widgets/group_kit.h"
#include "app/presentation/groups/widgets/group_roots.h"
#include "platform/registry/registry.h"
#include "platform/registry/shared_lookup.h"
#include "platform/widgets/rebuild_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace app {

namespace {

// The actions
constexpr int kActionIcon = 22;
constexpr int kActionBox = 40;
// The delete sheet
constexpr int kSheetPad = 24;
// The pane's header row
constexpr int kPaneStart = 24, kPaneTop = 12, kPaneEnd = 12, kPaneBottom = 4;

// Null when no controller is registered under the tag, which callers have to check.
GroupInfoController* controllerOf(const QString& tag) { return platform::tryFind<GroupInfoController>(tag); }

// A title that follows the group's name and holds the full text in its tooltip. Without a
// controller it stays empty.
QLabel* groupTitle(GroupInfoController* c, const TextStyle& style) {
    auto* title = textLabel(QString(), style, TextTone::textStrong, Qt::AlignLeading | Qt::AlignVCenter, false);
    title->setTextFormat(Qt::PlainText);
    title->setObjectName(QStringLiteral("groupTitle"));
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);  // takes the row; long names are cut
    if (c) {
        platform::observe(title, [title, c] {
            const QString name = c->group().name.value_or(QString());
            // The floor of 200 keeps the name readable when the label is still narrower than that,
            // for example before its row has been laid out.
            title->setText(title->fontMetrics().elidedText(name, Qt::ElideRight, std::max(title->width(), 200)));
            title->setToolTip(name);
        });
    }
    return title;
}

// Asks before deleting. The sheet's builder and its remove button both hold the controller through
// alive, because the view that opened the sheet may go away while the sheet is up. onDeleted
// travels through to the controller's deleteGroup.
void showDeleteGroupSheet(GroupInfoController* controller, std::function<void()> onDeleted) {
    if (!controller) return;
    std::shared_ptr<platform::Controller> alive = controller->keepAlive();
    showRemovalSheet([alive, onDeleted] {
        auto* c = static_cast<GroupInfoController*>(alive.get());
        auto* sheet = new QWidget;
        sheet->setObjectName(QStringLiteral("deleteGroupSheet"));
        auto* col = cardColumn(sheet, QMargins(kSheetPad, 8, kSheetPad, kSheetPad), 12);
        col->addWidget(new SheetGrabber, 0, Qt::AlignHCenter);
        col->addWidget(removalPicture(), 0, Qt::AlignHCenter);
        col->addWidget(textLabel(QStringLiteral("حذف مجموعة"), appTextTheme().titleMedium.withWeight(700), TextTone::textStrong,
                                 Qt::AlignCenter));
        col->addWidget(textLabel(QStringLiteral("هل حقاََ تود حذف هذه المجموعة "), appTextTheme().bodyMedium, TextTone::onSurface,
                                 Qt::AlignCenter));
        col->addWidget(textLabel(QStringLiteral("إن إتمام عملية الحذف هي عملية لا يمكن التراجع عنها لاحقاََ"), appTextTheme().bodySmall,
                                 TextTone::onSurfaceVariant, Qt::AlignCenter));
        col->addLayout(removalButtons(sheet, {.removeName = QStringLiteral("confirmDeleteGroup"),
                                              .backName = QStringLiteral("cancelDeleteGroup"),
                                              .backInk = [](const ThemeData& t) { return t.colorScheme.primary; },
                                              .onRemove = [c, alive, onDeleted] {
                                                  // The sheet stays while the service works; success closes it through onDeleted.
                                                  c->deleteGroup(onDeleted);
                                              }}));
        return sheet;
    });
}

// Edits the group and brings the result back into the view: the sheet must report a save, then the
// list is reloaded and the entry with the same id goes to refreshGroupData. The shared pointer is
// a by-value parameter, so the coroutine's frame keeps the controller through both waits. If the
// id is no longer in the list, the view keeps what it shows.
QCoro::Task<> editGroup(std::shared_ptr<platform::Controller> alive) {
    auto* c = static_cast<GroupInfoController*>(alive.get());
    // A copy, because the controller's group can change while the sheet is open and the id is
    // needed after it.
    const GroupModel g = c->group();
    // The colour goes in as eight ARGB digits, padded because a small alpha loses its leading
    // zero: 0x0a112233 prints as "a112233" and becomes "0a112233".
    auto showing = showGroupSheet(GroupSheetOptions::editing(g, QString::number(g.color.rgba(), 16).rightJustified(8, QLatin1Char('0'))));
    const bool saved = co_await std::move(showing);
    // A closed controller has no view left to refresh, so the check follows each wait.
    if (!saved || c->isClosed()) co_return;
    std::shared_ptr<GroupService> groups = platform::tryFindShared<GroupService>();
    if (!groups) co_return;
    auto loading = groups->loadGroups();
    co_await std::move(loading);
    if (c->isClosed()) co_return;
    for (const GroupModel& fresh : groups->groups.peek()) {
        if (fresh.id == g.id) {
            c->refreshGroupData(fresh);
            co_return;
        }
    }
}

}  // namespace

// Gives the edit and delete buttons for a group the user owns, and an empty list for any other
// group or without a controller. Ownership is checked once, when the buttons are made. They are
// created without a parent; the caller has to put them into a layout.
QList<QWidget*> groupInfoActions(QWidget* context, GroupInfoController* controller, std::function<void()> onDeleted) {
    (void)context;
    if (!controller || !controller->isUserGroup()) return {};
    auto* edit = new IconButton(QStringLiteral("pencil"), kActionIcon, kActionBox);
    edit->setObjectName(QStringLiteral("editGroup"));
    edit->setToolTip(QStringLiteral("تعديل المجموعة"));
    // Reads back the tooltip, so it has to be set first.
    edit->setAccessibleName(edit->toolTip());
    std::shared_ptr<platform::Controller> alive = controller->keepAlive();
    // The click starts the edit and does not wait for it. The captured pointer keeps the
    // controller for as long as the button exists.
    QObject::connect(edit, &QAbstractButton::clicked, edit, [alive] { editGroup(alive); });
    auto* remove = new IconButton(QStringLiteral("trash-2"), kActionIcon, kActionBox,
                                  [](const ThemeData& t) { return t.appColors.danger; });
    remove->setObjectName(QStringLiteral("deleteGroup"));
    remove->setToolTip(QStringLiteral("حذف المجموعة"));
    remove->setAccessibleName(remove->toolTip());
    QObject::connect(remove, &QAbstractButton::clicked, remove,
                     [controller, onDeleted] { showDeleteGroupSheet(controller, onDeleted); });
    return {edit, remove};
}

// --- GroupInfoBody ---------------------------------------------------------------------------

GroupInfoBody::GroupInfoBody(QString tag, QWidget* parent) : QWidget(parent), tag_(std::move(tag)) {
    // The part above the list is made by a builder inside top_, while the list stands outside it,
    // so making the top part anew does not replace the list.
    setObjectName(QStringLiteral("groupInfoBody"));
    auto* col = cardColumn(this, {}, 0);
    top_ = new platform::RebuildBox([this] {
        auto* host = new QWidget;
        auto* l = cardColumn(host, QMargins(0, kScrollInset, 0, 0), 0);
        GroupInfoController* c = controller();
        // Without a controller the top part is an empty widget and not null.
        if (!c) return host;
        const GroupModel& g = c->group();
        // An unset goal flag counts as no goal, so the goal header is left out.
        if (g.isGoal.value_or(false)) {
            l->addWidget(new GroupHeader(tag_));
            l->addSpacing(kGapAfterHeader);
        }
        // An own group leads with its roots header, then the hint when its roots can be edited and
        // the source card when there is one. Any other group shows its system information first
        // and has neither hint nor card.
        if (c->isUserGroup()) {
            l->addWidget(new GroupRootsHeader(tag_));
            l->addSpacing(kGapAfterRootsHeader);
            if (c->canEditRoots()) l->addWidget(new GroupHintText(tag_));
            if (QWidget* card = groupSourceCard(c)) {
                l->addSpacing(kGapBeforeSource);
                l->addWidget(card);
            }
        } else {
            l->addWidget(new GroupSystemInfo(tag_));
            l->addSpacing(kGapAfterSystemInfo);
            l->addWidget(new GroupRootsHeader(tag_));
        }
        return host;
    });
    col->addWidget(top_);
    col->addSpacing(kGapBeforeList);
    list_ = new GroupRootsList(tag_, QMargins(kScrollInset, 0, kScrollInset, kScrollInset), false);
    col->addWidget(list_, 1);
}

// Looked up by tag on each call instead of being stored, so the result can be null and has to be
// checked each time.
GroupInfoController* GroupInfoBody::controller() const { return controllerOf(tag_); }

void GroupInfoBody::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    place();
}

// Runs on every resize. The top part and the list get the same left and right padding, worked out
// from the current width and kMaxContentWidth, so their edges stay in line.
void GroupInfoBody::place() {
    const QMarginsF pad = WidthLimiter::scrollPadding(width(), QMarginsF(kScrollInset, 0, kScrollInset, 0), kMaxContentWidth);
    top_->setContentsMargins(int(pad.left()), 0, int(pad.right()), 0);
    list_->setInsets(QMargins(int(pad.left()), 0, int(pad.right()), kScrollInset));
    // Compares the window classes by their enum values: the list is aligned from medium upwards.
    list_->setAligned(int(WindowClasses::fromConstraints(width())) >= int(WindowClass::medium));
}

// --- GroupInfoScreen -------------------------------------------------------------------------

GroupInfoScreen::GroupInfoScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("groupInfoScreen"));
    setLayoutDirection(Qt::RightToLeft);
    auto* col = cardColumn(this, {}, 0);
    // Looked up without a tag: this is the controller that the page's binding provides, in
    // contrast to the pane's tagged one. If there is none, the bar keeps an empty title and gets
    // no buttons.
    GroupInfoController* c = platform::tryFind<GroupInfoController>();
    auto* bar = new SimpleAppBar(QString());
    title_ = bar->titleLabel();
    title_->setTextFormat(Qt::PlainText);
    if (c) {
        platform::observe(title_, [this, c] { title_->setText(c->group().name.value_or(QString())); });
        // The callback runs only after the service has answered, and the screen may be destroyed
        // by then; the guarded pointer turns null in that case and only the sheet is popped.
        QPointer<GroupInfoScreen> self(this);
        actions_ = groupInfoActions(this, c, [self] {
            // The delete sheet, then this screen.
            auto* nav = platform::Nav::tryInstance();
            if (!nav) return;
            nav->pop();
            if (self) nav->closeRouteOf(self);
        });
        // A group the user does not own has no actions, so the bar gets no trailing box.
        if (!actions_.isEmpty()) {
            auto* box = new QWidget;
            auto* h = cardRow(box, {}, 0);
            for (QWidget* a : actions_) h->addWidget(a);
            bar->setTrailing(box);
        }
    }
    col->addWidget(bar);
    body_ = new GroupInfoBody();
    col->addWidget(body_, 1);
}

// --- GroupInfoPane ---------------------------------------------------------------------------

GroupInfoPane::GroupInfoPane(GroupModel group, std::function<void()> onDeleted, QWidget* parent)
    : QWidget(parent), controller_([group] {
          // The pane has no route to bring a controller, so it makes one for the given group with
          // the services found in the registry.
          return std::make_shared<GroupInfoController>(
              group, platform::tryFindShared<GroupService>(),
              platform::tryFindShared<AuthService>(),
              platform::tryFindShared<LearningService>());
      }),
      groupId_(group.id.value_or(0)) {
    setObjectName(QStringLiteral("groupInfoPane"));
    setLayoutDirection(Qt::RightToLeft);
    GroupInfoController* c = controller_.get();
    auto* col = cardColumn(this, {}, 0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(kPaneStart, kPaneTop, kPaneEnd, kPaneBottom);  // mirrored: the start is the right
    header->addWidget(groupTitle(c, appTextTheme().titleMedium.withWeight(700)), 1);
    // After a delete the pane closes just the delete sheet; what becomes of the pane itself is
    // left to the owner's onDeleted, which may be empty.
    actions_ = groupInfoActions(this, c, [onDeleted] {
        if (auto* nav = platform::Nav::tryInstance()) nav->pop();  // the delete sheet
        if (onDeleted) onDeleted();
    });
    for (QWidget* a : actions_) header->addWidget(a);
    col->addLayout(header);
    // The tag leads the body and its parts to this pane's controller and not to one registered for
    // another view.
    body_ = new GroupInfoBody(controller_.tag());
    col->addWidget(body_, 1);
}

GroupInfoPane::~GroupInfoPane() = default;

GroupInfoController* GroupInfoPane::controller() { return controller_.get(); }

// Ties the route to the screen and to the binding that makes a controller from the route's group.
// The screen's constructor looks that controller up, so the two belong together.
platform::Page groupInfoPage() {
    return platform::Page{QString::fromLatin1(kGroupInfoScreenRoute), [] { return new GroupInfoScreen; },
                          GroupInfoController::binding(), std::nullopt};
}

}  // namespace app
