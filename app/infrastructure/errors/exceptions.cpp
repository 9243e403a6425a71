/*
 * Each constructor builds its text once and keeps it as UTF-8 bytes, so what() can return a
 * pointer that lives as long as the exception.
 */
#include "app/infrastructure/errors/exceptions.h"

namespace app {

ServerException::ServerException(QString message, int statusCode, std::optional<QString> body)
    : message_(std::move(message)), statusCode_(statusCode), body_(std::move(body)) {
    // Done in the body because toString reads message_ and statusCode_, which must be set first.
    what_ = toString().toUtf8();
}

QString ServerException::toString() const {
    return QStringLiteral("ServerException[") + QString::number(statusCode_) + QStringLiteral("](") + message_ +
           u')';
}

ParsingException::ParsingException(QString message) : message_(std::move(message)) { what_ = toString().toUtf8(); }

QString ParsingException::toString() const { return QStringLiteral("ParsingException(") + message_ + u')'; }

TypeError::TypeError(QString message) : message_(std::move(message)) { what_ = message_.toUtf8(); }

}  // namespace app
