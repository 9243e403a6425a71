#include "platform/accessibility/reading_order.h"

#include "platform/accessibility/semantics.h"

#include <QApplication>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>

namespace platform {

namespace {

bool reachedByTab(const QWidget* w) {
    // A widget that hands its focus on is reached through the one it hands it to.
    return w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && !isHiddenFromSemantics(w);
}

// Siblings in reading order: sorted by their tops, a sibling joins the row of the one that
// opened it while its top is above that one's middle; a row runs from the start edge.
QList<QWidget*> inReadingOrder(QList<QWidget*> siblings, bool rightToLeft) {
    std::stable_sort(siblings.begin(), siblings.end(),
                     [](const QWidget* a, const QWidget* b) { return a->geometry().top() < b->geometry().top(); });
    QList<QWidget*> ordered;
    qsizetype start = 0;
    while (start < siblings.size()) {
        const QRect first = siblings.at(start)->geometry();
        const int middle = first.top() + first.height() / 2;
        qsizetype end = start + 1;
        while (end < siblings.size() && siblings.at(end)->geometry().top() < middle) ++end;
        QList<QWidget*> row = siblings.mid(start, end - start);
        std::stable_sort(row.begin(), row.end(), [rightToLeft](const QWidget* a, const QWidget* b) {
            const QRect ra = a->geometry(), rb = b->geometry();
            const int ea = rightToLeft ? -ra.right() : ra.left(), eb = rightToLeft ? -rb.right() : rb.left();
            // Level at the start edge (a bar laid over the top of the content): the one that
            // ends higher is read first.
            if (ea != eb) return ea < eb;
            return ra.bottom() < rb.bottom();
        });
        ordered += row;
        start = end;
    }
    return ordered;
}

void collect(const QWidget* parent, QList<QWidget*>& out) {
    QList<QWidget*> kids;
    for (QObject* o : parent->children()) {
        if (!o->isWidgetType()) continue;
        auto* w = static_cast<QWidget*>(o);
        if (!w->isWindow() && w->isVisible()) kids << w;
    }
    for (QWidget* w : inReadingOrder(kids, parent->layoutDirection() == Qt::RightToLeft)) {
        if (reachedByTab(w)) out << w;
        collect(w, out);
    }
}

}  // namespace

QList<QWidget*> focusReadingOrder(QWidget* scope) {
    QList<QWidget*> out;
    if (scope && scope->isVisible()) collect(scope, out);
    return out;
}

bool stepFocusInReadingOrder(QWidget* scope, bool next) {
    const QList<QWidget*> order = focusReadingOrder(scope);
    if (order.isEmpty()) return false;
    // The focused widget, or the nearest holder of it that Tab reaches (a spin box's field).
    qsizetype at = -1;
    for (QWidget* w = QApplication::focusWidget(); w && w != scope && at < 0; w = w->parentWidget())
        at = order.indexOf(w);
    const qsizetype n = order.size();
    const qsizetype to = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
    QWidget* target = order.at(to);
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Brought into view in every scroll area that holds it, as a step inside one would.
    for (QWidget* w = target->parentWidget(); w && w != scope; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w)) area->ensureWidgetVisible(target);
    return true;
}

}  // namespace platform
