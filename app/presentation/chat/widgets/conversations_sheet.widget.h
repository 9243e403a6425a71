#pragma once
// The stored conversations: a list with a new-conversation button and one tile per conversation
// (agent, title, relative time), opened by a tap and deleted after a confirmation. It stands in
// a pane beside the thread on wide pages (its times refreshed once a minute) and in a bottom
// sheet on narrower ones.

#include "app/data/models/agents/agent.model.h"
#include "platform/registry/rx.h"

#include <QDateTime>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace app {

class ChatController;

// "الآن", "قبل N دقيقة", "قبل N ساعة", "قبل N يوم", or the date y/m/d, in Arabic-Indic digits.
QString conversationTimeLabel(const QDateTime& time, const QDateTime& now);

class ConversationsList : public QWidget {
    Q_OBJECT
public:
    // now: the time of the labels; the current time at each build when absent.
    ConversationsList(ChatController* controller, bool inSheet, std::optional<QDateTime> now = std::nullopt,
                      QWidget* parent = nullptr);
    void setNow(QDateTime now);

private:
    QWidget* buildList();
    ChatController* c_;
    bool inSheet_;
    std::optional<QDateTime> now_;
    platform::Rx<int> ticks_ = 0;  // read by the list, so that a new time rebuilds it
    QVBoxLayout* area_;
    QWidget* list_ = nullptr;
};

class ConversationsPane : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kRefreshMs = 60000;
    explicit ConversationsPane(ChatController* controller, QWidget* parent = nullptr);
    ~ConversationsPane() override;

private:
    void tick();
    ConversationsList* list_;
    quint64 timer_ = 0;
};

// Opens the sheet over the page and returns once it is open.
void showConversationsSheet(QWidget* context, ChatController* controller);
// Asks before deleting; "حذف" deletes, "إلغاء" changes nothing.
void confirmDeleteConversation(ChatController* controller, AgentConversationPtr conversation);

}  // namespace app
