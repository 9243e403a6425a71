#include "app/infrastructure/errors/app_log.h"

#include <QDebug>
#include <QLoggingCategory>

#include <algorithm>
#include <vector>

// The debug log is off unless asked for (QT_LOGGING_RULES="tavrel.debug=true"); errors always show.
Q_LOGGING_CATEGORY(tavrelLog, "tavrel", QtInfoMsg)

namespace app {

namespace {

std::vector<AppLog::Capture*>& captures() {
    static std::vector<AppLog::Capture*> list;
    return list;
}

}  // namespace

AppLog::Capture::Capture() { captures().push_back(this); }

AppLog::Capture::~Capture() {
    auto& list = captures();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

QList<AppLog::Entry> AppLog::Capture::withTag(const QString& tag) const {
    QList<Entry> out;
    for (const auto& e : entries_)
        if (e.tag == tag) out << e;
    return out;
}

QString AppLog::Capture::allText() const {
    QStringList parts;
    for (const auto& e : entries_) parts << e.tag << e.message << e.error << e.stackTrace;
    return parts.join(u'\n');
}

void AppLog::write(const Entry& entry) {
    for (Capture* c : captures()) c->entries_.append(entry);
    QString line = u'[' + entry.tag + QStringLiteral("] ") + entry.message;
    if (!entry.error.isEmpty()) line += QStringLiteral(" | ") + entry.error;
    if (!entry.stackTrace.isEmpty()) line += u'\n' + entry.stackTrace;
    if (entry.isError) qCWarning(tavrelLog).noquote() << line;
    else qCDebug(tavrelLog).noquote() << line;
}

void AppLog::debug(const QString& tag, const QString& message, const QString& error, const QString& stackTrace) {
    write(Entry{tag, message, error, stackTrace, false});
}

void AppLog::error(const QString& name, const QString& message, const QString& error, const QString& stackTrace) {
    write(Entry{name, message, error, stackTrace, true});
    // The crash-report and product-analytics services have no native side on this platform;
    // their calls would go here, each guarded so that a failure never reaches the caller.
}

}  // namespace app
