/*
 * Names a failure by its stored kind, not its C++ type, because a subclass placed in a Result is
 * sliced to plain Failure.
 */
#include "app/infrastructure/errors/failures.h"

namespace app {

QString Failure::typeName() const {
    switch (kind_) {
    case Kind::Server: return QStringLiteral("ServerFailure");
    case Kind::Parsing: return QStringLiteral("ParsingFailure");
    case Kind::Unknown: return QStringLiteral("UnknownFailure");
    }
    return QStringLiteral("Failure");
}

QString Failure::toString() const { return typeName() + u'(' + message_ + u')'; }

}  // namespace app
