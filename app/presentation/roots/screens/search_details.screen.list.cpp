// Walking the list a root was opened from: the stepper above the header (medium windows and two
// panes without the list column), the list column of wide two-pane windows whose keyboard cursor
// the page follows, the quick steps that open only the row reached 250 ms after the last one, and
// the topic column that a topic chip loads from the offline database.
#include "app/infrastructure/errors/app_log.h"
#include "app/infrastructure/layout/focus.h"
#include "app/presentation/roots/controllers/roots.controller.h"
#include "app/presentation/roots/screens/search_details.screen.h"
#include "app/presentation/roots/screens/search_details/capped_box.h"
#include "app/presentation/roots/widgets/root_list_sheets.h"
#include "app/presentation/roots/widgets/root_group_list.widget.h"
#include "platform/async/detach.h"
#include "platform/time/clock.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>

namespace app {

namespace {
constexpr int kStepperBelow = 4;
constexpr double kListFrom = 1280;
constexpr int kListEndGap = 16;
constexpr int kListHeaderTop = 8;
constexpr int kListItemExtent = 44;

QString countedSubtitle(qsizetype n) { return QStringLiteral("جذور المجموعة (") + QString::number(n) + QStringLiteral(")"); }
}  // namespace

// A topic still loading counts as a list, so the answer is true even while the list context is
// empty.
bool SearchDetailsScreen::hasList() const { return controller_->listContext.peek().isNotEmpty() || pendingTopic_; }

// The row waiting to open wins over the controller's position, so quick steps add up: from row 5,
// two steps down within the delay make 6 and then 7 pending, and only 7 is opened.
int SearchDetailsScreen::listRow() const { return pendingListRow_ ? *pendingListRow_ : controller_->listPosition(); }

void SearchDetailsScreen::stepList(int delta) {
    const int row = listRow();
    if (row < 0) return;
    // A step to a row the list does not have is dropped and leaves a waiting row and its timer as
    // they were.
    if (controller_->listContext.peek().rowAt(row + delta)) requestListRow(row + delta, true);
}

void SearchDetailsScreen::requestListRow(int row, bool debounce) {
    // Cancelled on both paths, so a row still waiting from an earlier step cannot open after a row
    // that was opened at once.
    if (listRowTimer_) platform::Clock::current().cancel(listRowTimer_);
    listRowTimer_ = 0;
    if (!debounce) {
        pendingListRow_.reset();
        // The controller and the row are passed as parameters because the coroutine frame keeps
        // those, while captures would die with the temporary lambda at the first suspension.
        platform::detach([](std::shared_ptr<RootsController> c, int row) -> QCoro::Task<> {
            QCoro::Task<bool> opening = c->openListRow(row);
            co_await std::move(opening);
        }(controller_, row));
        return;
    }
    pendingListRow_ = row;
    listRowTimer_ = platform::Clock::current().singleShot(kListStepDebounceMs, this, [this] {
        listRowTimer_ = 0;
        if (!pendingListRow_) return;
        const int target = *pendingListRow_;
        // Set before the open starts, because the root may change while openListRow is still
        // running.
        nextFromList_ = true;
        platform::detach([](QPointer<SearchDetailsScreen> self, std::shared_ptr<RootsController> c, int row) -> QCoro::Task<> {
            QCoro::Task<bool> opening = c->openListRow(row);
            const bool opened = co_await std::move(opening);
            // The screen may be destroyed during the wait. A successful open leaves both members
            // set here; a failed one clears them, so a later root is not taken for a list step and
            // listRow() returns to the controller's position.
            if (!self || opened) co_return;
            self->nextFromList_ = false;
            self->pendingListRow_.reset();
        }(this, controller_, target));
    });
}

void SearchDetailsScreen::refreshStepper() {
    if (!stepperBox_) return;
    const RootListContext& list = controller_->listContext.peek();
    const int position = controller_->listPosition();
    const bool show = layout_.roomy && layout_.listWidth <= 0 && list.isNotEmpty() && position >= 0;
    RootGroupStepper* old = stepper_;
    stepper_ = nullptr;
    if (show) {
        RootGroupStepper::Options o;
        o.label = list.title();
        // Positions count from 0 and the label from 1: position 0 in a list of 12 reads as 1 of
        // 12.
        o.position = position + 1;
        o.total = int(list.rows().size());
        o.onStep = [this](int delta) { stepList(delta); };
        o.onOpenList = [this] {
            // The column can return only in two panes at least 1280 wide; at 1279 the list opens
            // as a sheet instead.
            if (layout_.isTwoPane() && layout_.width >= kListFrom) {
                listHidden_ = false;
                relayout();
                return;
            }
            showListContextSheet(controller_.get());
        };
        if (const auto previous = list.rowAt(position - 1)) o.previousRoot = previous->root.value_or(QString());
        if (const auto next = list.rowAt(position + 1)) o.nextRoot = next->root.value_or(QString());
        auto* holder = new QWidget;
        holder->setObjectName(QStringLiteral("rootDetails.stepperHolder"));
        auto* column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 0, 0, kStepperBelow);
        stepper_ = new RootGroupStepper(std::move(o));
        column->addWidget(stepper_);
        stepperBox_->setChild(holder);
    } else {
        stepperBox_->setChild(nullptr);
    }
    // The old stepper may be the sender of the step being handled, so its holder is hidden now and
    // deleted later. The holder is reached through the old stepper, so setChild must not delete
    // the child it replaces.
    if (old) {
        QWidget* holder = old->parentWidget();
        holder->hide();
        holder->deleteLater();
    }
    stepperBox_->setVisible(show);
}

void SearchDetailsScreen::refreshListColumn() {
    const RootListContext& list = controller_->listContext.peek();
    if (!layout_.isTwoPane() || layout_.listWidth <= 0) {
        if (listColumn_) listColumn_->hide();
        return;
    }
    const auto& shown = controller_->root.peek();
    RootGroupList::Options o;
    // While a topic loads, its title stands over the previous list's rows, so the count and the
    // learn action, which would describe those rows, are left out below.
    o.title = pendingTopic_ ? pendingTopic_->topic : list.title();
    o.rows = list.rows();
    o.onOpen = [this](const RootModel& row) {
        // Looked up by root at the moment of the click, since the list may have been replaced
        // since these options were built; a root no longer in it opens nothing.
        const int index = controller_->listContext.peek().indexOf(row.root);
        if (index >= 0) requestListRow(index, false);
    };
    if (!pendingTopic_) o.subtitle = countedSubtitle(list.rows().size());
    o.currentRoot = shown ? shown->root : std::nullopt;
    if (!pendingTopic_) o.onLearn = rootListLearnAction(list.title(), list.rows());
    o.onClose = [this] {
        listHidden_ = true;
        relayout();
    };
    o.closeTooltip = QStringLiteral("طي القائمة");
    o.closeIcon = QStringLiteral("panel-right-close");
    o.loading = pendingTopic_.has_value();
    o.emptyText = QStringLiteral("لا توجد جذور مسجّلة لهذا الموضوع.");
    o.listPadding = QMargins(0, 0, 0, int(chrome_.dockClearance + kListEndGap + chrome_.safeBottom));
    o.headerPadding = QMargins(0, kListHeaderTop, 0, 0);
    // Cursor moves are debounced, unlike a click, so holding an arrow key does not open every row
    // passed.
    o.onCursorChanged = [this](int row) { requestListRow(row, true); };
    o.onActivate = [this] { focusMeaningPane(); };
    o.itemExtent = kListItemExtent;
    o.focusName = QStringLiteral("root details group list");
    if (!listColumn_) {
        listColumn_ = new RootGroupList(std::move(o), this);
        listColumn_->setObjectName(QStringLiteral("rootDetails.listColumn"));
    } else {
        listColumn_->setOptions(std::move(o));
    }
    listColumn_->show();
}

std::function<void(QWidget*, const RootTopicRoot&)> SearchDetailsScreen::openTopicAction() {
    if (!layout_.listFits()) return {};
    // The returned task is dropped: a QCoro task starts at once and runs on without its handle.
    return [this](QWidget* context, const RootTopicRoot& topic) { openTopicColumn(context, topic); };
}

// The topic is taken by value because the coroutine outlives the caller's reference.
QCoro::Task<> SearchDetailsScreen::openTopicColumn(QWidget* context, RootTopicRoot topic) {
    QPointer<SearchDetailsScreen> self(this);
    QPointer<QWidget> ctx(context);
    listHidden_ = false;
    pendingTopic_ = topic;
    relayout();
    refreshListColumn();
    TopicGroupRoots answer;
    try {
        QCoro::Task<TopicGroupRoots> loading = loadTopicGroupRoots(topic);
        answer = co_await std::move(loading);
    } catch (const std::exception& e) {
        AppLog::debug(QStringLiteral("SearchDetailsScreen"), QStringLiteral("topic roots not loaded"), QString::fromUtf8(e.what()));
        // A failed load takes the same path as an unavailable answer.
        answer.unavailable = true;
    }
    // No member may be touched after the wait before this check.
    if (!self) co_return;
    // Cleared before the new list is set, so a refresh that follows shows its rows and count
    // rather than the loading state.
    pendingTopic_.reset();
    if (!answer.unavailable && !answer.roots.isEmpty()) {
        controller_->listContext = TopicGroupList(topic, answer.roots);
        co_return;
    }
    // With nothing to show, the list context was never replaced, so the column goes back to the
    // earlier list and the topic opens as a sheet, provided the widget that asked still exists.
    relayout();
    refreshListColumn();
    if (ctx) showTopicRootsBottomSheet(topic);
}

void SearchDetailsScreen::focusMeaningPane() {
    activePane_ = 0;
    mainScroll_->setFocus(Qt::OtherFocusReason);
}

}  // namespace app
