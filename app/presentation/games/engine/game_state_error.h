#pragma once
// The one error an engine throws when its material cannot yield a deal. The message is the
// engine's class name, ".generate: " and the reason, so that a game can log what ran dry; the
// game shows its error state on it.

#include <QString>

#include <stdexcept>

namespace app {

class GameStateError : public std::logic_error {
public:
    explicit GameStateError(const QString& message) : std::logic_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

}  // namespace app
