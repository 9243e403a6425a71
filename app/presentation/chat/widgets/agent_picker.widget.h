#pragma once
// The strip of agents above the thread: one pill per agent, the selected one filled; a long
// press or a right click on a pill, or the information button, opens the agent's card (a
// bottom sheet in narrow windows, a dialog in wide ones).

#include "app/data/models/agents/agent.model.h"
#include "platform/views/ticker.h"

#include <QAbstractButton>
#include <QMargins>
#include <QTimer>
#include <QWidget>

namespace app {

class ChatController;
class IconButton;

class AgentPill : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr qint64 kLongPressMs = 500;
    AgentPill(AgentCapability agent, ChatController* controller, QWidget* parent = nullptr);
    const AgentCapability& agent() const { return agent_; }
    bool isSelected() const { return selected_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void follow();
    AgentCapability agent_;
    ChatController* c_;
    bool selected_ = false;
    double look_ = 0;  // 0 not selected, 1 selected
    bool longPressed_ = false;
    QTimer longPress_;
    platform::TweenRunner tween_{this};
};

class AgentPicker : public QWidget {
    Q_OBJECT
public:
    AgentPicker(ChatController* controller, bool showInfoButton, QWidget* parent = nullptr);
    static void showAgentInfo(QWidget* context, const AgentCapability& agent);
    // The strip's height for the text scale (16 px of text plus 28).
    static int stripHeight();

private:
    QWidget* build();
    ChatController* c_;
    bool showInfoButton_;
};

// The agent's card: avatar, title, description and the inputs it accepts.
class AgentInfoCard : public QWidget {
    Q_OBJECT
public:
    AgentInfoCard(AgentCapability agent, QMargins padding, QWidget* parent = nullptr);
    bool hasCloseButton() const { return close_ != nullptr; }

protected:
    bool event(QEvent* e) override;

private:
    void build();
    AgentCapability agent_;
    QMargins padding_;
    bool built_ = false;
    QWidget* close_ = nullptr;
};

}  // namespace app
