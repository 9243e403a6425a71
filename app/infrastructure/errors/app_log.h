#pragma once
// The debug log with a component tag, and the app's error report. Secrets never go here: the
// REST client masks credential headers before it writes them.

#include <QList>
#include <QString>

#include <functional>

namespace app {

class AppLog {
public:
    struct Entry {
        QString tag;
        QString message;
        QString error;       // empty when none
        QString stackTrace;  // empty when none
        bool isError = false;
    };

    // A debug-log entry under a component tag ("HttpHelper.get", "EventsService.track").
    static void debug(const QString& tag, const QString& message, const QString& error = {},
                      const QString& stackTrace = {});
    // Reports an error: the debug log, then the crash-report and product-analytics services,
    // which have no native side here (their calls are guarded and their failures ignored).
    static void error(const QString& name, const QString& message, const QString& error = {},
                      const QString& stackTrace = {});

    // Collects every entry written while it lives (tests). Nested captures all see the entries.
    class Capture {
    public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;
        const QList<Entry>& entries() const { return entries_; }
        QList<Entry> withTag(const QString& tag) const;
        // Every tag, message and error text joined, to search for text that must not appear.
        QString allText() const;
        void clear() { entries_.clear(); }

    private:
        friend class AppLog;
        QList<Entry> entries_;
    };

private:
    static void write(const Entry& entry);
};

}  // namespace app
