#pragma once
// What repositories throw. ServerException carries the HTTP status (or the client's own codes
// -1000 "no internet" and -1001 "server unreachable") and the raw body; ParsingException says a
// response had the wrong shape. TypeError is a value of the wrong type met while reading decoded
// data outside a record's fromJson (safe calls report it apart from ParsingException).
// OwnerClosed ends a call whose service was destroyed while it waited, before it touches it.

#include <QString>

#include <exception>
#include <optional>

namespace app {

class ServerException : public std::exception {
public:
    static constexpr int kNoInternet = -1000;
    static constexpr int kServerUnreachable = -1001;

    ServerException(QString message, int statusCode, std::optional<QString> body = std::nullopt);

    const QString& message() const { return message_; }
    int statusCode() const { return statusCode_; }
    const std::optional<QString>& body() const { return body_; }
    // "ServerException[" + code + "](" + message + ")"
    QString toString() const;
    const char* what() const noexcept override { return what_.constData(); }

private:
    QString message_;
    int statusCode_;
    std::optional<QString> body_;
    QByteArray what_;
};

class ParsingException : public std::exception {
public:
    explicit ParsingException(QString message);
    const QString& message() const { return message_; }
    // "ParsingException(" + message + ")"
    QString toString() const;
    const char* what() const noexcept override { return what_.constData(); }

private:
    QString message_;
    QByteArray what_;
};

class TypeError : public std::exception {
public:
    explicit TypeError(QString message);
    const QString& message() const { return message_; }
    QString toString() const { return message_; }
    const char* what() const noexcept override { return what_.constData(); }

private:
    QString message_;
    QByteArray what_;
};

// Not an API error: safe calls turn it into a failure without reporting it.
class OwnerClosed : public std::exception {
public:
    const char* what() const noexcept override { return "the owner of this call was closed"; }
};

}  // namespace app
