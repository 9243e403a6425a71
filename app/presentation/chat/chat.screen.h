#pragma once
// The page of "/chat": the top bar "المساعد الذكي", and behind the sign-in wall the agent picker,
// the thread of the active conversation (its messages and the live run) and the composer. Wide
// pages (expanded and large) put the stored conversations in a 320-pixel pane beside the
// thread; narrower ones open them in a sheet from the top bar.
//
// Nothing here keeps chat state: it all lives in the route's ChatController.

#include "app/data/models/agents/agent.model.h"
#include "app/infrastructure/layout/window_class.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace app {

class AuthWall;
class ChatController;
class IconButton;
class StreamingMessageView;

// The thread's messages, oldest at the top; the scroll position counts from the newest end, which
// stays in view while the reader is there. Items are built lazily from the newest end.
class ChatMessageArea : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBatch = 24;
    ChatMessageArea(ChatController* controller, double maxWidth, QWidget* parent = nullptr);
    QScrollArea* scrollArea() const { return scroll_; }
    int builtItems() const { return built_; }
    StreamingMessageView* streamingView() const { return streaming_; }
    bool showsEmptyState() const;

private:
    void schedule();
    void rebuild();
    void buildOlder();
    ChatController* c_;
    double maxWidth_;
    QStackedWidget* stack_;
    QWidget* empty_ = nullptr;
    QScrollArea* scroll_;
    QWidget* column_;
    QVBoxLayout* items_;
    StreamingMessageView* streaming_ = nullptr;
    int built_ = kBatch;
    bool scheduled_ = false;
    bool atNewest_ = true;
    // Views kept across rebuilds, by message and whether it was the newest.
    QHash<const AgentChatMessage*, QPointer<QWidget>> views_;
    QHash<const AgentChatMessage*, bool> latest_;
};

class ChatThread : public QWidget {
    Q_OBJECT
public:
    ChatThread(ChatController* controller, double maxWidth, bool limitPickerWidth, bool showInfoButton,
               QWidget* parent = nullptr);
    ChatMessageArea* messageArea() const { return area_; }

private:
    ChatMessageArea* area_;
};

class ChatScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr char kRouteName[] = "/chat";
    explicit ChatScreen(QWidget* parent = nullptr);
    ChatController* controller() const { return c_; }
    IconButton* newConversationButton() const { return newButton_; }
    IconButton* historyButton() const { return historyButton_; }
    WindowClassBuilder* layoutBuilder() const { return builder_; }
    AuthWall* wall() const { return wall_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QWidget* buildLayout(QWidget* parent, WindowClass cls);
    void followWidth();
    ChatController* c_;
    IconButton* newButton_;
    IconButton* historyButton_;
    WindowClassBuilder* builder_;
    AuthWall* wall_;
};

}  // namespace app
