#pragma once
// Errors raised by the offline store. The importer and the readers throw them; the finaliser
// turns them into a task's failure text.

#include "app/infrastructure/errors/exceptions.h"

#include <QString>

#include <stdexcept>

namespace app {

class OfflineError : public std::runtime_error {
public:
    explicit OfflineError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// JSON that does not parse; safe calls report it as a parsing failure.
class OfflineFormatError : public ParsingException {
    using ParsingException::ParsingException;
};

// A JSON or column value of the wrong type.
class OfflineTypeError : public TypeError {
    using TypeError::TypeError;
};

// The database is not open yet.
class OfflineStateError : public OfflineError {
    using OfflineError::OfflineError;
};

// A path from metadata or a stored row that is malformed or leaves the offline folder.
class OfflinePathError : public OfflineError {
    using OfflineError::OfflineError;
};

inline constexpr const char* kOfflineNotInitialised = "OfflineDatabase.init() must be called first";

// The text of a caught error, for reports and logs.
inline QString errorText(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return QString::fromUtf8(ex.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

}  // namespace app
