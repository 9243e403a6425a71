/*
 * Gives plain scroll areas an accessible interface that works out its children from the live
 * widgets at each question and keeps no list between calls. scrollAreaAccessible checks the class
 * chain and makes the interface; count, index, reverse lookup and hit test then all go through
 * children(), so they share one order.
 */
#include "platform/accessibility/scroll_area_accessible.h"

#include <QAbstractScrollArea>
#include <QAccessibleWidget>
#include <QScrollBar>

namespace platform {

namespace {

class ScrollAreaAccessible final : public QAccessibleWidget {
public:
    explicit ScrollAreaAccessible(QAbstractScrollArea* area) : QAccessibleWidget(area, QAccessible::Client) {}

    int childCount() const override { return int(children().size()); }
    QAccessibleInterface* child(int index) const override {
        const QWidgetList list = children();
        // The index may come from an older count: after a count of 3 and one bar hidden since,
        // index 2 meets a list of 2 and gets null.
        return index >= 0 && index < list.size() ? QAccessible::queryAccessibleInterface(list.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child || !child->object()) return -1;
        return int(children().indexOf(qobject_cast<QWidget*>(child->object())));
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QWidget* w = widget();
        if (!w || !w->isVisible()) return nullptr;
        const QPoint at = w->mapFromGlobal(QPoint(x, y));
        if (!w->rect().contains(at)) return nullptr;
        // A child's geometry is in its parent's coordinates, so the point is mapped from the area
        // to that parent before the test.
        for (QWidget* c : children())
            if (c->isVisible() && c->geometry().contains(c->parentWidget()->mapFrom(w, at)))
                return QAccessible::queryAccessibleInterface(c);
        return nullptr;
    }

private:
    QWidgetList children() const {
        QWidgetList list;
        auto* area = qobject_cast<QAbstractScrollArea*>(widget());
        if (!area) return list;
        if (QWidget* viewport = area->viewport()) list << viewport;
        for (QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()})
            if (bar && bar->isVisible() && bar->parentWidget()) list << bar->parentWidget();
        if (QWidget* corner = area->cornerWidget(); corner && corner->isVisible()) list << corner;
        return list;
    }
};

bool isPlainScrollArea(const QObject* o) {
    for (const QMetaObject* mo = o->metaObject(); mo; mo = mo->superClass()) {
        const QLatin1StringView name(mo->className());
        if (name == QLatin1StringView("QScrollArea") || name == QLatin1StringView("QAbstractScrollArea")) return true;
        // The first class of the toolkit's own decides: an item view or an editor keeps its reading.
        if (name.startsWith(QLatin1Char('Q')) && !name.contains(QLatin1StringView("::"))) return false;
    }
    return false;
}

}  // namespace

QAccessibleInterface* scrollAreaAccessible(QWidget* w) {
    if (!w || !isPlainScrollArea(w)) return nullptr;
    // The cast holds because both accepted class names are QAbstractScrollArea or derive from it.
    return new ScrollAreaAccessible(static_cast<QAbstractScrollArea*>(w));
}

}  // namespace platform
