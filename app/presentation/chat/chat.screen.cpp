/*
 * Lays out the chat page over a ChatController that must already be registered when ChatScreen is
 * constructed. The screen puts an app bar above a body that depends on the width; buildLayout
 * fills that body with a ChatThread, alone or beside the conversations pane. In the thread,
 * ChatMessageArea watches the controller's messages and isRunning and turns their changes into one
 * delayed rebuild, which reuses message views where it can. It also hands its scroll bar to the
 * controller's scroll controller, so that the controller can move the thread.
 */
#include "app/presentation/chat/chat.screen.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/infrastructure/widgets/simple_app_bar.widget.h"
#include "app/presentation/chat/controllers/chat.controller.h"
#include "app/presentation/chat/widgets/agent_picker.widget.h"
#include "app/presentation/chat/widgets/chat_bubbles.widget.h"
#include "app/presentation/chat/widgets/chat_empty_state.widget.h"
#include "app/presentation/chat/widgets/chat_input.widget.h"
#include "app/presentation/chat/widgets/conversations_sheet.widget.h"
#include "platform/registry/registry.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

namespace {
// The page.
const QString kTitle = QStringLiteral("المساعد الذكي");
const QString kWallTitle = QStringLiteral("تسجيل الدخول مطلوب");
const QString kWallMessage = QStringLiteral("يجب تسجيل الدخول للوصول إلى المساعد الذكي");
constexpr int kBarIcon = 22;
constexpr int kBarBox = 40;
// The layout by window class.
constexpr int kPaneWidth = 320;
// The cap is smaller when the pane shares the page with the thread than when the thread has it
// alone.
constexpr double kWideThreadWidth = 720;
constexpr double kNarrowThreadWidth = 800;
// The thread.
constexpr QMargins kListPadding{16, 12, 16, 12};
constexpr int kItemGap = 16;
// Scrolling to within this distance of the top builds the next batch of older messages.
constexpr int kOlderThresholdPx = 200;

// The thin line between the pane and the thread, in the theme's outline variant.
QWidget* paneDivider() {
    auto* line = new Hairline(Qt::Vertical, Hairline::outlineVariant);
    line->setObjectName(QStringLiteral("chatPaneDivider"));
    return line;
}

// A column centred in its row and no wider than maxWidth.
QWidget* capped(QWidget* child, double maxWidth) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    child->setMaximumWidth(int(maxWidth));
    // The factor 1000 against 1 and 1 gives the child nearly the whole row until it meets its
    // maximum width; the stretches then share the rest. In a row of 1000 with a cap of 720, 140 is
    // left on each side.
    row->addWidget(child, 1000);
    row->addStretch(1);
    return box;
}
}  // namespace

ChatMessageArea::ChatMessageArea(ChatController* c, double maxWidth, QWidget* parent)
    : QWidget(parent), c_(c), maxWidth_(maxWidth) {
    setObjectName(QStringLiteral("chatMessageArea"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget;
    l->addWidget(stack_);
    scroll_ = plainScrollArea();
    scroll_->setObjectName(QStringLiteral("chatThreadScroll"));
    column_ = new QWidget;
    column_->setAutoFillBackground(false);
    auto* outer = new QVBoxLayout(column_);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QWidget;
    items_ = cardColumn(inner, kListPadding, kItemGap);
    outer->addStretch(1);  // a short thread sits at the bottom, as a reversed list does
    outer->addWidget(capped(inner, maxWidth_));
    scroll_->setWidget(column_);
    stack_->addWidget(scroll_);
    QScrollBar* bar = scroll_->verticalScrollBar();
    // A later thread attaches its own bar in the same way, and the controller then drives that
    // one.
    c_->scrollController()->attach(bar);
    // The newest end stays in view while the reader is there, as offset 0 of a reversed list.
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int v) {
        // Kept as a flag because the old value stops being the maximum once the content grows. At
        // 500 of 500 it is true, so when the range grows to 620 the handler below moves the bar to
        // 620; a reader at 300 stays there.
        atNewest_ = v >= bar->maximum();
        // The count is tested too, so reaching the top of a fully built thread does no work.
        if (v < kOlderThresholdPx && built_ < c_->messages.peek().size()) buildOlder();
    });
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int max) {
        if (atNewest_) bar->setValue(max);
    });
    platform::ever(c_->messages, this, [this] { schedule(); });
    platform::ever(c_->isRunning, this, [this] { schedule(); });
    rebuild();
}

bool ChatMessageArea::showsEmptyState() const { return stack_->currentWidget() == empty_ && empty_; }

// Changes that arrive before the timer fires, such as the last message and isRunning at the end of
// a run, share one rebuild. The flag is cleared first, so a change made during the rebuild can
// schedule another.
void ChatMessageArea::schedule() {
    if (scheduled_) return;
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        scheduled_ = false;
        rebuild();
    });
}

// Grows the window by one batch and restores the distance from the end, which items added above do
// not change. At 150 of 1000 that distance is 850; if the maximum becomes 2500, the bar is set to
// 1650.
void ChatMessageArea::buildOlder() {
    QScrollBar* bar = scroll_->verticalScrollBar();
    const int fromEnd = bar->maximum() - bar->value();
    built_ += kBatch;
    rebuild();
    // Older items above the reader keep what they see in place.
    column_->adjustSize();
    bar->setValue(bar->maximum() - fromEnd);
}

// Makes the view match the controller: it picks the empty page or the thread, empties the layout,
// refills it with the newest built_ messages, deletes the views that fell out, and puts the live
// run last. The controller's values are only peeked at; the watchers set in the constructor decide
// when this runs.
void ChatMessageArea::rebuild() {
    const QList<AgentChatMessagePtr>& messages = c_->messages.peek();
    const bool running = c_->isRunning.peek();
    if (messages.isEmpty() && !running) {
        if (!empty_) {
            empty_ = new ChatEmptyState(c_);
            stack_->addWidget(empty_);
        }
        stack_->setCurrentWidget(empty_);
    } else {
        stack_->setCurrentWidget(scroll_);
        if (empty_) {
            // removeWidget only takes the page out of the stack and does not delete it, so that is
            // done separately.
            stack_->removeWidget(empty_);
            empty_->deleteLater();
            empty_ = nullptr;
        }
    }
    // Deleting a layout item leaves its widget alive under the same parent. It is hidden so that
    // it does not stay painted at its old place, and shown again below if it is reused.
    while (QLayoutItem* item = items_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->hide();
        delete item;
    }
    QHash<const AgentChatMessage*, QPointer<QWidget>> keep;
    QHash<const AgentChatMessage*, bool> keepLatest;
    const qsizetype n = messages.size();
    // With 60 messages and 24 built, first is 36; with 10 messages it is held at 0.
    const qsizetype first = std::max<qsizetype>(0, n - built_);
    for (qsizetype i = first; i < n; ++i) {
        const AgentChatMessagePtr& m = messages[i];
        const bool latest = i == n - 1;
        QWidget* view = views_.value(m.get());
        // An assistant view is told at construction whether it is the newest, so it must be remade
        // when that changes. When a question follows an answer, the answer's view is rebuilt; a
        // user bubble does not depend on it and is kept.
        const bool sameLook = m->role == AgentChatRole::user || latest_.value(m.get()) == latest;
        if (!view || !sameLook) {
            if (view) view->deleteLater();
            if (m->role == AgentChatRole::user) view = new UserBubble(m);
            else view = new AssistantMessageView(c_, m, latest);
        }
        keep.insert(m.get(), view);
        keepLatest.insert(m.get(), latest);
        items_->addWidget(view);
        view->show();
    }
    // Only views whose message is no longer in the window are deleted here; replaced ones were
    // already deleted in the loop above.
    for (auto it = views_.begin(); it != views_.end(); ++it)
        if (!keep.contains(it.key()) && it.value()) it.value()->deleteLater();
    views_ = keep;
    latest_ = keepLatest;
    // The live run is the newest item for as long as the run goes on.
    if (running) {
        // One streaming view serves the whole run. The layout was emptied above, so it is added
        // again after the messages on each rebuild.
        if (!streaming_) streaming_ = new StreamingMessageView(c_);
        items_->addWidget(streaming_);
        streaming_->show();
    } else if (streaming_) {
        streaming_->deleteLater();
        streaming_ = nullptr;
    }
}

ChatThread::ChatThread(ChatController* c, double maxWidth, bool limitPickerWidth, bool showInfoButton, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("chatThread"));
    auto* col = cardColumn(this, {0, 0, 0, 0}, 0);
    auto* picker = new AgentPicker(c, showInfoButton);
    col->addWidget(limitPickerWidth ? capped(picker, maxWidth) : picker);
    area_ = new ChatMessageArea(c, maxWidth);
    col->addWidget(area_, 1);
    col->addWidget(capped(new ChatInputBar(c), maxWidth));
}

ChatScreen::ChatScreen(QWidget* parent) : QWidget(parent), c_(platform::find<ChatController>()) {
    setObjectName(QStringLiteral("chatScreen"));
    setLayoutDirection(Qt::RightToLeft);
    setAutoFillBackground(true);
    auto* col = cardColumn(this, {0, 0, 0, 0}, 0);
    auto* bar = new SimpleAppBar(kTitle);
    bar->setObjectName(QStringLiteral("chatAppBar"));
    auto* actions = new QWidget;
    auto* row = cardRow(actions, {0, 0, 0, 0}, 0);
    newButton_ = new IconButton(QStringLiteral("message-square-plus"), kBarIcon, kBarBox);
    newButton_->setObjectName(QStringLiteral("chatNewConversation"));
    newButton_->setToolTip(QStringLiteral("محادثة جديدة"));
    newButton_->setAccessibleName(QStringLiteral("محادثة جديدة"));
    historyButton_ = new IconButton(QStringLiteral("history"), kBarIcon, kBarBox);
    historyButton_->setObjectName(QStringLiteral("chatHistory"));
    historyButton_->setToolTip(QStringLiteral("المحادثات السابقة"));
    historyButton_->setAccessibleName(QStringLiteral("المحادثات السابقة"));
    row->addWidget(newButton_);
    row->addWidget(historyButton_);
    bar->setTrailing(actions);
    connect(newButton_, &QAbstractButton::clicked, this, [this] { c_->newConversation(); });
    connect(historyButton_, &QAbstractButton::clicked, this, [this] { showConversationsSheet(this, c_); });
    col->addWidget(bar);
    builder_ = new WindowClassBuilder([this](QWidget* parent, WindowClass cls, QSize) { return buildLayout(parent, cls); });
    wall_ = new AuthWall(kWallMessage, builder_, kWallTitle);
    col->addWidget(wall_, 1);
    // Sets the buttons' visibility once for the starting width; later changes come through
    // resizeEvent.
    followWidth();
}

// Each call makes a new ChatThread. The conversation survives this because the controller holds
// it, but the new message area starts again with one batch of built items.
QWidget* ChatScreen::buildLayout(QWidget* parent, WindowClass cls) {
    auto* body = new QWidget(parent);
    auto* row = cardRow(body, {0, 0, 0, 0}, 0);
    if (WindowClasses::isWide(cls)) {
        // A new pane each time the wide layout is shown, with its own minute timer.
        auto* pane = new ConversationsPane(c_);
        pane->setFixedWidth(kPaneWidth);
        row->addWidget(pane);
        row->addWidget(paneDivider());
        row->addWidget(new ChatThread(c_, kWideThreadWidth, true, true), 1);
    } else {
        row->addWidget(new ChatThread(c_, kNarrowThreadWidth, false, cls == WindowClass::medium), 1);
    }
    return body;
}

void ChatScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    followWidth();
}

void ChatScreen::followWidth() {
    // The two bar buttons belong to the narrow layout; the pane carries its own new button.
    const bool narrow = !WindowClasses::isWide(WindowClasses::fromWidth(width()));
    newButton_->setVisible(narrow);
    historyButton_->setVisible(narrow);
}

}  // namespace app
