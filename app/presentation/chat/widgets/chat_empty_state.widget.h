#pragma once
// What an empty thread shows: a welcome and four suggested questions; a tap on one sends its
// question, unchanged, to the agent selected in the picker.

#include <QString>
#include <QWidget>

#include <array>
#include <functional>

namespace app {

class ChatController;

struct ChatSuggestion {
    QString agentId;  // chooses the card's icon only
    QString prompt;
};
const std::array<ChatSuggestion, 4>& chatSuggestions();

class ChatEmptyState : public QWidget {
    Q_OBJECT
public:
    explicit ChatEmptyState(ChatController* controller, QWidget* parent = nullptr);
};

}  // namespace app
