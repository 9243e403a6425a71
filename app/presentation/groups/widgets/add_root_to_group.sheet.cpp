/*
 * Lets the learner put one root into one of their groups or into a new group.
 * showAddRootToGroupPickerSheet() checks the root and the login, loads the groups if none are
 * held, and opens AddRootToGroupSheet. The sheet rebuilds its rows from GroupService whenever the
 * list, the loading state or the failure changes. A tap copies the root, closes the sheet and
 * starts one of two coroutines that no longer depend on the widget and report through snackbars.
 * Local copies are updated only from a list the service has returned or accepted.
 */
#include "app/presentation/groups/widgets/add_root_to_group.sheet.h"

#include "app/infrastructure/utils/counted_phrases.h"
#include "app/data/services/group.service.h"
#include "app/infrastructure/errors/message.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/load_error_state.widget.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/infrastructure/theme/revision_theme.h"
#include "app/infrastructure/widgets/draggable_sheet_body.h"
#include "app/infrastructure/widgets/ink_text.widget.h"
#include "app/infrastructure/widgets/loading_arc.widget.h"
#include "app/presentation/shared/roots/root_actions_ports.h"
#include "app/infrastructure/widgets/islamic_icon_set.h"
#include "app/infrastructure/widgets/page_text.h"
#include "platform/registry/registry.h"
#include "platform/registry/shared_lookup.h"
#include "platform/views/svg_icon.h"
#include "platform/views/ticker.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

namespace {

// A stored name is drawn through the group icon set; an unknown one gets the folder.
QString groupIconName(const std::optional<QString>& key) {
    const std::optional<OutlineIcon> icon = key ? islamicIcon(*key) : std::nullopt;
    return icon ? icon->asset() : QStringLiteral("folder");
}

// The group screens and this sheet read the group service's list: the group changes there in place.
void syncGroupRootsLocally(qint64 id, const QStringList& roots) {
    if (auto* groups = platform::tryFind<GroupService>()) groups->replaceRootsLocally(id, roots);
    // The refresh is started but not awaited, so the caller's snackbar does not wait for it;
    // openCreateGroupWithRoot() does wait.
    if (auto* lens = platform::Registry::instance().tryFind<UserGroupsLensPort>()) lens->refreshUserGroups();
}

// Opens the new-group sheet with the root already in it, then reloads the groups, refreshes the
// lens and reports success, in that order, so the message appears after both have finished. A
// cancelled sheet ends it silently. The root is taken by value because the coroutine outlives its
// caller's frame.
QCoro::Task<> openCreateGroupWithRoot(QString root) {
    auto* sheet = platform::Registry::instance().tryFind<GroupSheetPort>();
    if (!sheet) co_return;
    auto shown = sheet->showNewCustomGroup(QStringList{root});
    const bool saved = co_await std::move(shown);
    if (!saved) co_return;
    // Holding a shared pointer keeps the service alive across the await.
    if (std::shared_ptr<GroupService> groups = platform::tryFindShared<GroupService>()) {
        auto refetch = groups->loadGroups();
        co_await std::move(refetch);
    }
    if (auto* lens = platform::Registry::instance().tryFind<UserGroupsLensPort>()) {
        auto refresh = lens->refreshUserGroups();
        co_await std::move(refresh);
    }
    GetSnackbars::shortSnackbar(QStringLiteral("تم إنشاء المجموعة وإضافة الجذر بنجاح"));
}

}  // namespace

bool canAddRootToGroup(const GroupModel& group) {
    // Without an id there is no group to address in the update that addRootToExistingGroup()
    // sends.
    if (!group.id) return false;
    // An absent type compares unequal here, so a group without a type passes on to the last test.
    if (group.type == QLatin1String(GroupModel::kDynamicType)) return false;
    // What is left is refused only when type and typeId are both set. A group with no type is
    // accepted, and so is one with a type but no typeId.
    return !group.type || !group.typeId;
}

// Takes both arguments by value, since the sheet that started it is closed while it runs. Nothing
// local changes until the service has answered, so a failed fetch or send leaves the lists on
// screen as they were.
QCoro::Task<> addRootToExistingGroup(GroupModel group, QString root) {
    // A quick answer from the copy at hand, which saves the request; the same test is repeated
    // below on the fetched list.
    if (group.rootsOrEmpty().contains(root)) {
        GetSnackbars::shortSnackbar(QStringLiteral("الجذر موجود بالفعل في هذه المجموعة"));
        co_return;
    }
    GroupService* service = platform::Registry::instance().tryFind<GroupService>();
    if (!service || !group.id) co_return;
    // The service's copy just before the change: the list sent replaces the stored one.
    auto fresh = service->fetchGroups();
    Result<QList<GroupModel>> latest = co_await std::move(fresh);
    // Stops here rather than going on with the old copy. Say the sheet knew roots a and b while
    // the service holds a, b and c: adding d to the old copy would send a, b, d and drop c, while
    // the fetched copy gives a, b, c, d.
    if (!latest) {
        GetSnackbars::shortSnackbar(FailureMessage::userMessage(latest.error()));
        co_return;
    }
    // The caller's roots are the starting value and stay in use if the fetched list does not
    // contain this group.
    QStringList roots = group.rootsOrEmpty();
    for (const GroupModel& g : *latest)
        if (g.id == group.id) roots = g.rootsOrEmpty();
    // The root was added elsewhere since the sheet read the group. There is nothing to send, but
    // the local copy is behind, so it is brought up to date before the message.
    if (roots.contains(root)) {
        syncGroupRootsLocally(*group.id, roots);
        GetSnackbars::shortSnackbar(QStringLiteral("الجذر موجود بالفعل في هذه المجموعة"));
        co_return;
    }
    roots.append(root);
    // The complete list is sent, not just the new root.
    auto send = service->toggleRootGroup(*group.id, roots);
    Result<void> sent = co_await std::move(send);
    if (!sent) {
        GetSnackbars::shortSnackbar(FailureMessage::userMessage(sent.error()));
        co_return;
    }
    syncGroupRootsLocally(*group.id, roots);
    GetSnackbars::shortSnackbar(QStringLiteral("تمت إضافة الجذر إلى المجموعة بنجاح"));
}

// Returns without a sheet for a blank root and shows the login dialog to a signed-out learner.
// Otherwise it may load the groups first, then opens the sheet and waits for it.
QCoro::Task<> showAddRootToGroupPickerSheet(QString root, bool review) {
    root = root.trimmed();
    if (root.isEmpty()) co_return;
    if (!AuthState::isLoggedIn().peek()) {
        showAuthRequiredDialog(QStringLiteral("يجب تسجيل الدخول لإضافة الجذر إلى مجموعة"));
        co_return;
    }
    std::shared_ptr<GroupService> held = platform::tryFindShared<GroupService>();
    // Loads only when nothing is held and no fetch is running. With a fetch already on its way the
    // sheet opens at once and shows its spinner. The outcome is not examined here, because the
    // sheet reads groupsFailure itself.
    if (held && held->groups.peek().isEmpty() && !held->isLoadingGroups.peek()) {
        auto load = held->loadGroups();
        co_await std::move(load);
    }
    AppSheetOptions options;
    // The sheet may come up as a bottom sheet or as a dialog; placeContent() finds out which and
    // arranges itself to suit. The maximum width below concerns the dialog form.
    options.presentation = AppSheetPresentation::autoChoice;
    options.dialogMaxWidth = 480;
    options.isScrollControlled = true;
    options.surfaceBackground = true;
    options.shapeRadius = 24;
    const ThemeData& theme = AppTheme::instance().current();
    // Falls back to black when the theme has no valid shadow colour, so the barrier still dims the
    // page.
    options.barrierColor = withAlpha(theme.colorScheme.shadow.isValid() ? theme.colorScheme.shadow : QColor(Qt::black), 0.45);
    // Opened from a review, the sheet takes the revision colours.
    std::function<QWidget*()> build = [root, review] {
        // The root and the flag are captured by value, and the colours are applied before the
        // sheet is handed over to be shown.
        auto* sheet = new AddRootToGroupSheet(root);
        RevisionTheme::apply(sheet, review);
        return sheet;
    };
    auto shown = showAppSheet(build, options);
    co_await std::move(shown);
}

// --- rows ------------------------------------------------------------------------------------

GroupPickRow::GroupPickRow(QString title, QString subtitle, QColor badge, QString iconName, bool subtitleOutline,
                           QWidget* parent)
    : PaintedButton({}, parent), title_(std::move(title)), subtitle_(std::move(subtitle)), icon_(std::move(iconName)),
      badge_(badge), outline_(subtitleOutline) {
    // The base button is given an empty text because the row paints its own, so the name for
    // assistive technology has to be set by hand.
    setAccessibleName(title_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // One line of text needs 52; a subtitle raises the row to 60.
    setFixedHeight(subtitle_.isEmpty() ? 52 : 60);
}

// Draws badge, icon and text by hand, mirrored by layout direction: the badge stands on the
// leading side and the text fills the rest.
void GroupPickRow::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    const ColorScheme& cs = t.colorScheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so it dims the whole row. rebuildList() disables the rows of
    // groups that already hold the root.
    if (!isEnabled()) p.setOpacity(0.6);
    if (underMouse() && isEnabled()) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(cs.onSurface, 0.05));
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double d = 40;
    // At 400 wide and 60 high, right to left, the badge spans 352 to 392 and 10 to 50; left to
    // right it spans 8 to 48.
    const QRectF badge(rtl ? width() - 8 - d : 8, (height() - d) / 2, d, d);
    // The row that creates a group passes an invalid badge colour, so its disc and icon take theme
    // colours instead.
    const bool plus = icon_ == QLatin1String("plus");
    p.setPen(Qt::NoPen);
    p.setBrush(plus ? cs.primaryContainer : withAlpha(badge_, 0.15));
    p.drawEllipse(badge);
    const QColor ink = plus ? cs.primary : badge_;
    platform::SvgIcon::paint(p, appIconPath(icon_), ink, QRectF(badge.center() - QPointF(11, 11), QSizeF(22, 22)));
    const double textStart = 8 + d + 12;
    // Continuing at 400 wide: textStart is 60 and the text is 332 wide, from 8 to 340 right to
    // left or from 60 to 392 left to right. Either way 12 separates it from the badge.
    const QRectF text(rtl ? 8 : textStart, 0, width() - textStart - 8, height());
    const Qt::Alignment lead = Qt::AlignLeading | Qt::AlignVCenter;
    p.setFont(t.textTheme.bodyLarge.withWeight(600).font());
    p.setPen(cs.onSurface);
    if (subtitle_.isEmpty()) {
        drawPageText(p, text, lead, title_, layoutDirection());
        return;
    }
    // The two lines meet around the middle. In a row 60 high the title sits at the bottom of the
    // band from 8 to 30 and the subtitle at the top of the band from 32 to 60.
    drawPageText(p, text.adjusted(0, 8, 0, -height() / 2.0), Qt::AlignLeading | Qt::AlignBottom, title_, layoutDirection());
    p.setFont(t.textTheme.bodySmall.font());
    p.setPen(outline_ ? cs.outline : cs.onSurfaceVariant);
    drawPageText(p, text.adjusted(0, height() / 2.0 + 2, 0, 0), Qt::AlignLeading | Qt::AlignTop, subtitle_, layoutDirection());
}

// --- sheet -----------------------------------------------------------------------------------

AddRootToGroupSheet::AddRootToGroupSheet(QString root, QWidget* parent) : QWidget(parent), root_(std::move(root)) {
    // Builds the content but gives the sheet itself no layout yet. The header is made once; the
    // rows live in list_, a layout of their own, so rebuildList() can empty it without touching
    // the header.
    setObjectName(QStringLiteral("addRootToGroupSheet"));
    // The content goes into place once the sheet's presentation is known (placeContent).
    content_ = new QWidget(this);
    auto* col = cardColumn(content_, QMargins(16, 8, 16, 16), 8);
    // Made in either case and hidden by placeContent() when the sheet is shown as a dialog.
    grabber_ = new SheetGrabber(QMargins(0, 4, 0, 4));
    col->addWidget(grabber_, 0, Qt::AlignHCenter);

    auto* head = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new InkText(QStringLiteral("اختر مجموعة لإضافة هذا الجذر إليها"),
                              appTextTheme().titleMedium.withWeight(700), [](const ThemeData& t) { return t.colorScheme.onSurface; });
    title->setWrap(true);
    title->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    title->setObjectName(QStringLiteral("sheetTitle"));
    auto* sub = new InkText(QStringLiteral("أو أنشئ مجموعة جديدة به"), appTextTheme().bodySmall,
                            [](const ThemeData& t) { return t.colorScheme.onSurfaceVariant; });
    sub->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    titles->addWidget(title);
    titles->addWidget(sub);
    head->addLayout(titles, 1);
    auto* close = new IconButton(QStringLiteral("x"), 20, 36);
    close->setObjectName(QStringLiteral("sheetClose"));
    close->setToolTip(QStringLiteral("إغلاق"));
    connect(close, &QAbstractButton::clicked, this, [this] { closeAppSheet(this); });
    head->addWidget(close, 0, Qt::AlignTop);
    col->addLayout(head);

    list_ = new QVBoxLayout;
    list_->setSpacing(4);
    col->addLayout(list_);
    // Keeps the header and rows at the top when the sheet is taller than its content.
    col->addStretch(1);

    if (auto* held = platform::tryFind<GroupService>()) {
        connect(&held->groups, &platform::RxBase::changed, this, [this] { rebuildList(); });
        connect(&held->isLoadingGroups, &platform::RxBase::changed, this, [this] { rebuildList(); });
        connect(&held->groupsFailure, &platform::RxBase::changed, this, [this] { rebuildList(); });
    }
    // Fills the list from the service's present state; the signals above report later changes
    // only.
    rebuildList();
}

bool AddRootToGroupSheet::event(QEvent* e) {
    // Whichever of these events comes first with a parent in place triggers the placement, since
    // the presentation is looked up from this widget's place in the tree. placed_ keeps it to a
    // single run, and the event still goes on to the base class.
    if (!placed_ && (e->type() == QEvent::ParentChange || e->type() == QEvent::Show || e->type() == QEvent::Polish) && parentWidget())
        placeContent();
    return QWidget::event(e);
}

void AddRootToGroupSheet::placeContent() {
    // Set before the layout work, so an event raised by that work cannot start a second placement.
    placed_ = true;
    // As a bottom sheet: a draggable sheet with its handle; as a dialog: the content at its height.
    const bool bottom = AppSheetScope::of(this) == AppSheetPresentation::bottom;
    grabber_->setVisible(bottom);
    if (bottom) {
        sheet_ = addDraggableSheetBody(this, content_, kInitialExtent, kMinExtent, kMaxExtent);
        return;
    }
    // A dialog needs no dragging, so a plain column holds the content.
    auto* l = cardColumn(this, {});
    l->addWidget(content_);
}

bool AddRootToGroupSheet::showsSpinner() const { return spinner_ && !spinner_->isHidden(); }

// Returns the group rows still alive and skips pointers whose row has been deleted. The row that
// creates a group is kept apart in create_ and is not included.
QList<GroupPickRow*> AddRootToGroupSheet::rows() const {
    QList<GroupPickRow*> out;
    for (const auto& r : rows_)
        if (r) out.append(r.data());
    return out;
}

// Empties list_ and builds it again from the service. While the first load runs the spinner stands
// alone; after a failure the message comes first; then come the eligible groups and, last, the row
// that creates one.
void AddRootToGroupSheet::rebuildList() {
    clearLayout(list_, DroppedWidgets::leftShown);
    // These still refer to the widgets just dropped, so they are reset before anything new is
    // added or the function returns early.
    rows_.clear();
    spinner_ = nullptr;
    GroupService* held = platform::tryFind<GroupService>();
    const QList<GroupModel> mine = held ? held->userGroups() : QList<GroupModel>();
    // With groups already held, a refetch leaves the rows in place instead of replacing them with
    // a spinner.
    if (held && held->isLoadingGroups.peek() && mine.isEmpty()) {
        spinner_ = new LoadingArc(QStringLiteral("groupsSpinner"));
        list_->addWidget(spinner_, 0, Qt::AlignHCenter);
        return;
    }
    if (held && mine.isEmpty() && held->groupsFailure.peek()) {
        // The groups could not be fetched: said, with a retry, above the row that creates one.
        list_->addWidget(LoadErrorState::compact(
            *held->groupsFailure.peek(),
            [] {
                // The service is looked up when the button is pressed, so the callback keeps no
                // pointer from the time the list was built.
                if (auto* again = platform::tryFind<GroupService>()) again->loadGroups();
            },
            QStringLiteral("groupsFailed")));
    }
    for (const GroupModel& g : mine) {
        // Groups that cannot take a root are left out rather than shown disabled. If none
        // qualifies, the row that creates a group stands alone.
        if (!canAddRootToGroup(g)) continue;
        // Such a row stays visible but disabled, and says that the root is already there in place
        // of the root count.
        const bool holds = g.rootsOrEmpty().contains(root_);
        const QString second = holds ? QStringLiteral("الجذر موجود في المجموعة")
                                     : arabicCount(g.rootsOrEmpty().size(), nouns::root());
        auto* row = new GroupPickRow(g.name.value_or(QStringLiteral("مجموعة")), second, g.color, groupIconName(g.icon), holds);
        row->setObjectName(QStringLiteral("groupRow"));
        row->setEnabled(!holds);
        // The row's handler keeps its own copy of the group, taken when the list was built;
        // addRootToExistingGroup() fetches the current one before it sends.
        connect(row, &QAbstractButton::clicked, this, [this, g] { pick(g); });
        rows_.append(row);
        list_->addWidget(row);
    }
    auto* create = new GroupPickRow(QStringLiteral("إنشاء مجموعة جديدة بهذا الجذر"), QString(), QColor(),
                                    QStringLiteral("plus"), false);
    create->setObjectName(QStringLiteral("createGroupRow"));
    connect(create, &QAbstractButton::clicked, this, [this] { createWithRoot(); });
    create_ = create;
    list_->addWidget(create);
}

void AddRootToGroupSheet::pick(const GroupModel& group) {
    // Copied before the close, so nothing has to be read from this sheet afterwards.
    const QString root = root_;
    closeAppSheet(this);
    // Not awaited: the task runs on after the sheet has closed.
    addRootToExistingGroup(group, root);
}

void AddRootToGroupSheet::createWithRoot() {
    const QString root = root_;
    // The picker is closed before the new-group sheet is opened, so the two are not stacked.
    closeAppSheet(this);
    openCreateGroupWithRoot(root);
}

}  // namespace app
