#pragma once
// Everything the assistant chat shows and does: the agents (the orchestrator first), the stored
// conversations, the active conversation and its messages, a question sent as a run of the
// selected agent whose stream events become a live timeline of steps and a growing answer, the
// end of a run with its answer or failure, stop and retry, and storing after each change.
//
// Runs are numbered (runGeneration_): a stop, a newer run or the closing raises the number, and
// a run applies its outcome only when the number is still its own.

#include "app/data/models/agents/agent.model.h"
#include "app/data/services/agents.service.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "platform/registry/controller.h"
#include "platform/registry/rx.h"
#include "platform/views/ticker.h"

#include <QDateTime>
#include <QPointer>
#include <QTextDocument>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

#include <QScrollBar>

namespace platform {
class Registry;
}

namespace app {

// The thread's scroll position, measured from its newest end: offset 0 is the newest message
// (the thread reads as a reversed list).
class ChatScrollController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void attach(QScrollBar* bar);
    bool isAttached() const { return bar_ != nullptr; }
    double offset() const;
    void jumpToNewest();
    void animateToNewest(qint64 durationMs);

private:
    QPointer<QScrollBar> bar_;
    platform::TweenRunner tween_{this};
};

class ChatController : public platform::Controller {
    Q_OBJECT
public:
    static constexpr int kMaxSteps = 40;
    static constexpr int kTitleGraphemes = 60;
    static constexpr qint64 kScrollDelayMs = 100;
    static constexpr qint64 kScrollAnimationMs = 300;
    static constexpr double kNearNewestPx = 120;
    // The streamed text never holds more than the run's answer may: the execute answer is at
    // most kMaxJsonAnswerBytes of UTF-8, at least one byte a character.
    static constexpr qsizetype kMaxStreamedChars = kMaxJsonAnswerBytes;

    explicit ChatController(std::shared_ptr<AgentsService> service);
    ~ChatController() override;

    // The binding of "/chat": a lazy factory over the registered AgentsService.
    static void registerIn(platform::Registry& registry);

    platform::RxList<AgentCapability> agents;
    platform::Rx<bool> isLoadingAgents = true;
    platform::Rx<QString> selectedAgentId = QString::fromLatin1(kOrchestratorAgentId);
    platform::RxList<AgentConversationPtr> conversations;
    platform::Rx<AgentConversationPtr> activeConversation;
    platform::RxList<AgentChatMessagePtr> messages;
    platform::Rx<bool> isRunning = false;
    platform::Rx<QString> streamingText;
    platform::RxList<AgentRunStepPtr> runSteps;

    // The composer's text (a plain-text document the composer edits) and the thread's scroll.
    QTextDocument* inputController() const { return input_; }
    ChatScrollController* scrollController() const { return scroll_; }

    void onInit() override;
    void onClose() override;

    void selectAgent(const QString& agentId);
    std::optional<AgentCapability> agentById(const QString& agentId) const;
    QString agentTitle(const std::optional<QString>& agentId) const;
    void newConversation();
    void openConversation(const AgentConversationPtr& conversation);
    QCoro::Task<> deleteConversation(AgentConversationPtr conversation);
    QCoro::Task<> sendMessage(std::optional<QString> text = std::nullopt);
    void stopRun();
    QCoro::Task<> retryLast();
    void copyMessage(const AgentChatMessagePtr& message);

    // Whether an agent id may be sent: one of the loaded agents, or made only of letters, digits,
    // "_" and "-" (the orchestrator before the list loads, a stored conversation's agent).
    bool isSendableAgentId(const QString& agentId) const;
    // The title a first question gives its conversation.
    static QString titleFor(const QString& question);
    static QString failureText(const Failure& failure);
    QCoro::Task<> loadAgents();
    int runGeneration() const { return runGeneration_; }

private:
    QCoro::Task<> run(QString question, AgentConversationPtr conversation);
    void handleEvent(const AgentStreamEvent& event);
    void appendStreamed(const QString& delta);
    void handlePhase(const AgentStreamEvent& event);
    void addStep(AgentRunStepPtr step);
    void completeStep(const std::optional<QString>& id, const std::optional<QString>& detail = {}, bool error = false,
                      std::optional<qint64> latencyMs = {});
    QList<AgentRunStepPtr> completedSteps(bool markErrors = false) const;
    void finishWithResult(const AgentRunResult& result, const AgentConversationPtr& conversation);
    void finishWithFailure(const Failure& failure, const AgentConversationPtr& conversation);
    qint64 elapsedRunMs() const;
    AgentConversationPtr ensureActiveConversation();
    QCoro::Task<> persist();
    void scrollToBottom(bool animated = true);
    void scrollToBottomIfNear();
    void dropRun();

    std::shared_ptr<AgentsService> service_;
    QTextDocument* input_;
    ChatScrollController* scroll_;
    std::optional<AgentRunHandle> runHandle_;
    int runGeneration_ = 0;
    std::optional<QDateTime> runStartedAt_;
    bool isRetry_ = false;
};

}  // namespace app
