/*
 * Cleans root lists, with a set for quick look-ups beside the ordered result.
 */
#include "app/presentation/practice/flashcards/models/flashcard.model.h"

#include <QSet>

namespace app {

QStringList distinctTrimmedRoots(const QStringList& roots) {
    QStringList out;
    QSet<QString> seen;
    for (const QString& r : roots) {
        const QString t = r.trimmed();
        // Compared after trimming: " a", "a" and "" give one "a".
        if (t.isEmpty() || seen.contains(t)) continue;
        seen.insert(t);
        out << t;
    }
    return out;
}

}  // namespace app
