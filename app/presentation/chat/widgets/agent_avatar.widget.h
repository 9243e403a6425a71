#pragma once
// The agents' icons by exact id and the circular agent badge that marks suggestion cards,
// message headers, conversation tiles and the agent card.

#include "app/infrastructure/theme/app_theme.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace app {

// The icon file name of an agent id, compared exactly; every other id (and none) is the robot.
QString agentIconName(const std::optional<QString>& agentId);
// The icon control of an agent id, `size` pixels high, in the colour the theme gives.
QWidget* agentIcon(const std::optional<QString>& agentId, std::function<QColor(const ThemeData&)> color, int size);

class AgentAvatar : public QWidget {
    Q_OBJECT
public:
    static constexpr double kIconFactor = 0.58;
    AgentAvatar(std::optional<QString> agentId, int size, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {size_, size_}; }
    const QString& iconName() const { return icon_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString icon_;
    int size_;
};

}  // namespace app
