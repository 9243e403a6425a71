/*
 * Tags widgets with a tour key in a dynamic property and finds them again by that key or by object
 * name, searching the descendants of the scope's window.
 */
#include "app/presentation/shared/coaching/coach_targets.h"

#include <QVariant>
#include <QWidget>

namespace app {

namespace {
constexpr char kProperty[] = "coachKey";
}

void markCoachTarget(QWidget* control, const QString& key) {
    if (control) control->setProperty(kProperty, key.isEmpty() ? QVariant() : QVariant(key));
}

QWidget* findCoachTarget(const QWidget* scope, const QString& key) {
    if (!scope || key.isEmpty()) return nullptr;
    QWidget* window = scope->window();
    QWidget* hidden = nullptr;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->property(kProperty).toString() != key && w->objectName() != key) continue;
        if (w->isVisible()) return w;  // a kept page below the current one may carry the key too
        // Only a fallback: the first hidden match is returned when none is visible, so callers
        // must check visibility.
        if (!hidden) hidden = w;
    }
    return hidden;
}

}  // namespace app
