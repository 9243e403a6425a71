#pragma once
// The items of the chat thread: the user's bubble, a finished assistant message (header, run
// timeline, and the answer as selectable Markdown or a failure card with retry), the live view
// of the run that is going on, and the Markdown look of answers.
//
// Answers are service text: they are rendered in the default Markdown dialect without raw HTML,
// every resource they name resolves to nothing, images are dropped and links are inert.

#include "app/data/models/agents/agent.model.h"
#include "app/infrastructure/theme/app_theme.h"

#include <QFont>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace platform {
class MarkdownView;
}

namespace app {

class ChatController;
class RunTimeline;

// The font with the Quran face as its last fallback: the UI faces lack the ornate parentheses
// (U+FD3E, U+FD3F) that questions and answers put around a verse.
QFont withVerseFallback(QFont font);

// The theme's look of answers applied to a view (before its text is set).
void chatMarkdownStyle(platform::MarkdownView* view, const ThemeData& theme);
// Sets an answer's text: parsed, images removed, and the elements restyled.
void setChatMarkdown(platform::MarkdownView* view, const QString& text);

class UserBubble : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMaxWidthFactor = 0.85;
    explicit UserBubble(AgentChatMessagePtr message, QWidget* parent = nullptr);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QRect bubbleRect(int w) const;
    AgentChatMessagePtr message_;
    QLabel* label_;
};

class AssistantMessageView : public QWidget {
    Q_OBJECT
public:
    AssistantMessageView(ChatController* controller, AgentChatMessagePtr message, bool isLatest,
                         QWidget* parent = nullptr);
    const AgentChatMessagePtr& message() const { return message_; }

private:
    AgentChatMessagePtr message_;
};

class StreamingMessageView : public QWidget {
    Q_OBJECT
public:
    explicit StreamingMessageView(ChatController* controller, QWidget* parent = nullptr);
    RunTimeline* timeline() const { return timeline_; }
    platform::MarkdownView* answer() const { return answer_; }
    QWidget* typingIndicator() const { return typing_; }

    // The views of the settled part of the answer, in order (the tail is answer()).
    QVBoxLayout* settledColumn() const { return settledColumn_; }

private:
    // Where the settled part may grow to, and the fence open there.
    struct Cut {
        qsizetype end = 0;
        std::optional<QString> fence;
    };
    std::optional<Cut> nextCut(const QString& text) const;
    void settle(const QString& text, const Cut& cut);
    void showText();
    ChatController* c_;
    RunTimeline* timeline_;
    QWidget* typing_;
    QVBoxLayout* settledColumn_;
    platform::MarkdownView* answer_;
    qsizetype settled_ = 0;           // characters of the answer in settled views
    std::optional<QString> fence_;    // the opening line of the code fence open at settled_
};

// The assistant header row: a small avatar, the agent's title and, when given, the copy button.
QWidget* assistantHeader(const std::optional<QString>& agentId, const QString& title, std::function<void()> onCopy);
// The failure card, with "إعادة المحاولة" when onRetry is given.
QWidget* errorCard(const QString& text, std::function<void()> onRetry);

}  // namespace app
