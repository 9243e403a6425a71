#pragma once
// What the user is told about a failure: an Arabic text chosen by status code, or, without a
// code, recognised in the failure's technical message. The server's own wording is never shown
// for a coded failure.

#include "app/infrastructure/errors/failures.h"

#include <QString>

#include <optional>

namespace app {

class Message {
public:
    Message(QString message, std::optional<int> statusCode) : message(std::move(message)), statusCode(statusCode) {}

    // A ServerFailure gives its message and code; any other failure its message and no code.
    static Message fromFailure(const Failure& failure);

    // The Arabic text to show.
    QString toString() const;
    // The Arabic text recognised in the message itself, or nullopt.
    std::optional<QString> tryParseMessage() const;

    bool operator==(const Message&) const = default;

    QString message;
    std::optional<int> statusCode;
};

struct FailureMessage {
    // Message::fromFailure(failure).toString()
    static QString userMessage(const Failure& failure);
};

}  // namespace app
