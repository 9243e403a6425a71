#pragma once
// The failure side of a service result. Failures are plain values so that they can travel inside
// std::expected; the kind tells ServerFailure, ParsingFailure and UnknownFailure apart.

#include <QString>

#include <expected>
#include <optional>

namespace app {

class Failure {
public:
    enum class Kind { Server, Parsing, Unknown };

    Kind kind() const { return kind_; }
    const QString& message() const { return message_; }
    // Only server failures carry a status code and a body.
    std::optional<int> statusCode() const { return statusCode_; }
    const std::optional<QString>& body() const { return body_; }

    bool isServer() const { return kind_ == Kind::Server; }
    bool isParsing() const { return kind_ == Kind::Parsing; }
    bool isUnknown() const { return kind_ == Kind::Unknown; }

    QString typeName() const;
    // "ServerFailure(message)" and so on.
    QString toString() const;
    // The Arabic text to show the user (FailureMessage::userMessage).
    QString userMessage() const;

    bool operator==(const Failure&) const = default;

protected:
    Failure(Kind kind, QString message, std::optional<int> statusCode = std::nullopt,
            std::optional<QString> body = std::nullopt)
        : kind_(kind), message_(std::move(message)), statusCode_(statusCode), body_(std::move(body)) {}

private:
    Kind kind_;
    QString message_;
    std::optional<int> statusCode_;
    std::optional<QString> body_;
};

class ServerFailure : public Failure {
public:
    ServerFailure(QString message, int statusCode, std::optional<QString> body = std::nullopt)
        : Failure(Kind::Server, std::move(message), statusCode, std::move(body)) {}
};

class ParsingFailure : public Failure {
public:
    explicit ParsingFailure(QString message) : Failure(Kind::Parsing, std::move(message)) {}
};

class UnknownFailure : public Failure {
public:
    explicit UnknownFailure(QString message) : Failure(Kind::Unknown, std::move(message)) {}
};

// A service result: the value, or the failure that stopped it.
template <typename T>
using Result = std::expected<T, Failure>;

inline std::unexpected<Failure> fail(Failure failure) { return std::unexpected<Failure>(std::move(failure)); }

}  // namespace app
