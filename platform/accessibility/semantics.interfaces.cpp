// The interfaces assistive technology reads for a declared control, a bare tap target or a
// button of our own, and for each part drawn by one widget; the factory that hands them out.
#include "platform/accessibility/semantics.h"

#include "platform/accessibility/scroll_area_accessible.h"
#include "platform/accessibility/semantics_detail.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace platform {

using namespace semantics_detail;

namespace {

// Turns a declared action into the toolkit's own action name. doAction() and
// localizedActionDescription() find a declared action by comparing these strings, so of two
// entries with the same Action the first in the list is the one that runs.
QString actionName(Semantics::Action a) {
    switch (a) {
        case Semantics::Action::press: return QAccessibleActionInterface::pressAction();
        case Semantics::Action::toggle: return QAccessibleActionInterface::toggleAction();
        case Semantics::Action::increase: return QAccessibleActionInterface::increaseAction();
        case Semantics::Action::decrease: return QAccessibleActionInterface::decreaseAction();
    }
    return {};
}

class ControlAccessible;

// One part of a control drawn by a single widget, read as a child of the control; a table's
// part is a cell that knows its row and column.
class PartAccessible final : public QAccessibleInterface,
                             public QAccessibleActionInterface,
                             public QAccessibleTableCellInterface {
public:
    // Keeps just the widget and a position. The Part itself is asked for again at each query, so
    // the answers follow the control as it changes, and the same interface may describe another
    // part once the list is reordered.
    PartAccessible(QWidget* owner, int index) : owner_(owner), index_(index) {}

    // Turns false when the widget is destroyed, which clears the QPointer, or when the list gets
    // shorter: index 4 is invalid while there are 3 parts and valid again once there are 5.
    bool isValid() const override { return owner_ && index_ < partCount(semantics()); }
    // No QObject stands behind a part, so the toolkit cannot find its interface by object; the
    // control registers it and hands it out by id.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        QAccessibleInterface* p = parent();
        return p ? p->window() : nullptr;
    }
    // Asked for by widget each time rather than stored, because renewInterface() may delete the
    // control's interface and let another take its place.
    QAccessibleInterface* parent() const override {
        return owner_ ? QAccessible::queryAccessibleInterface(owner_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        const auto p = part();
        // A part answers for its name alone; a description or value asked of it comes back empty.
        return p && t == QAccessible::Name ? p->name : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        const auto p = part();
        if (!p || !owner_) return {};
        // The corner is moved from the widget's coordinates to the screen's and the size is kept:
        // a part at (10, 0) in a widget whose corner is at (100, 50) begins at (110, 50).
        return QRect(owner_->mapToGlobal(p->rect.topLeft()), p->rect.size());
    }
    QAccessible::Role role() const override {
        const auto p = part();
        return p ? p->role : QAccessible::NoRole;
    }
    QAccessible::State state() const override {
        QAccessible::State st;
        const auto p = part();
        if (!p || !owner_) {
            // The index no longer leads to a part, or the widget is gone; the client is told so
            // instead of being given stale states.
            st.invalid = true;
            return st;
        }
        st.selectable = true;
        st.selected = p->selected;
        // Parts can hold focus only where the control declares focusedPart. A part reads as
        // focused when the widget has the real focus and the keyboard index matches, so leaving
        // the widget clears it without any change to the index.
        if (const Semantics* s = semantics(); s && s->focusedPart) {
            st.focusable = true;
            st.focused = owner_->hasFocus() && s->focusedPart() == index_;
        }
        st.disabled = !p->enabled || !owner_->isEnabled();
        st.invisible = !owner_->isVisible();
        return st;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
        // The class implements the cell interface for every part, so this test is what keeps a tab
        // or a segment from being read as a table cell.
        if (t == QAccessible::TableCellInterface && inTable()) return static_cast<QAccessibleTableCellInterface*>(this);
        return nullptr;
    }
    QStringList actionNames() const override {
        const auto p = part();
        // The press is offered only if the part has one and both the part and its widget are
        // enabled. doAction() relies on this list as its guard.
        return p && p->press && p->enabled && owner_ && owner_->isEnabled() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& name) override {
        if (!actionNames().contains(name)) return;
        // Copied out before the call: the press may delete the widget, and with it this interface
        // and the declaration the function came from.
        const auto press = part()->press;
        press();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // Table cell
    bool isSelected() const override {
        const auto p = part();
        return p && p->selected;
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    // Cells are numbered row by row, so with 3 columns index 7 is column 7 % 3 = 1 in row 7 / 3 =
    // 2. The column count must not be 0 here or in rowIndex().
    int columnIndex() const override { return index_ % tableColumns(semantics()); }
    int rowIndex() const override { return index_ / tableColumns(semantics()); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    // Looked up at every call, since a new declaration may replace the old one while this
    // interface lives on.
    const Semantics* semantics() const { return owner_ ? declaredSemantics(owner_.data()) : nullptr; }
    bool inTable() const {
        const Semantics* s = semantics();
        return s && s->table;
    }
    std::optional<Semantics::Part> part() const { return partAt(semantics(), index_); }
    QPointer<QWidget> owner_;
    int index_;
};

class ControlAccessible final : public QAccessibleWidget,
                                public QAccessibleValueInterface,
                                public QAccessibleTableInterface {
public:
    // The Button given to the base class is a placeholder, as role() below works out its own
    // answer.
    explicit ControlAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Button) {}
    // The parts' interfaces have no object whose destruction would remove them, so the control
    // that registered them deletes them by id.
    ~ControlAccessible() override {
        for (QAccessible::Id id : std::as_const(partIds_)) QAccessible::deleteAccessibleInterface(id);
    }

    QAccessible::Role role() const override {
        // A declared role is given even while the control is hidden; text() and state() are what
        // go silent then.
        if (const Semantics* s = semantics()) return s->role;
        if (isHidden()) return QAccessible::Client;
        if (const QAbstractButton* b = button(); b && b->isCheckable())
            return b->autoExclusive() ? QAccessible::RadioButton : QAccessible::CheckBox;
        return QAccessible::Button;
    }

    QString text(QAccessible::Text t) const override {
        if (isHidden()) return {};
        const Semantics* s = semantics();
        switch (t) {
            case QAccessible::Name:
                // A declared name function has the last word: if it returns an empty string, the
                // inferred name is not tried.
                if (s && s->name) return s->name();
                return inferredName();
            case QAccessible::Description:
                if (s && s->description) return s->description();
                return widget()->accessibleDescription();
            case QAccessible::Value:
                if (s && s->value) return s->value();
                // A range without a spoken value is read as a plain number, 12.0 as "12" and 0.5
                // as "0.5".
                if (s && s->range && s->range->current) return QString::number(s->range->current());
                return {};
            default: return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override {
        // Starts from the toolkit's own states; the declaration then adds to them.
        QAccessible::State st = QAccessibleWidget::state();
        if (isHidden()) {
            st.invisible = true;
            st.focusable = false;
            return st;
        }
        if (const Semantics* s = semantics()) {
            if (s->checked) {
                st.checkable = true;
                st.checked = s->checked();
            }
            if (s->selected) {
                st.selectable = true;
                st.selected = s->selected();
            }
            if (s->expanded) {
                st.expandable = true;
                st.expanded = s->expanded();
                // Kept the opposite of expanded, so an expandable control reports exactly one of
                // the two.
                st.collapsed = !st.expanded;
            }
            // Can only switch the control off: a declared enabled() that holds does not lift the
            // disabled state of the widget itself.
            if (s->enabled && !s->enabled()) st.disabled = true;
        } else if (const QAbstractButton* b = button(); b && b->isCheckable()) {
            st.checkable = true;
            st.checked = b->isChecked();
        }
        return st;
    }

    int childCount() const override {
        if (withParts()) return partCount(semantics());
        return leaf() ? 0 : QAccessibleWidget::childCount();
    }
    // Asking for child 3 first registers parts 0 to 3, so a place in partIds_ equals the part's
    // index. indexOfChild() depends on that.
    QAccessibleInterface* child(int index) const override {
        if (withParts()) {
            // Checked against the parts there are now, not the interfaces made so far; one left
            // over from a longer list is no longer handed out.
            if (index < 0 || index >= partCount(semantics())) return nullptr;
            // Made once per index and kept: their ids stay stable while the control lives.
            while (partIds_.size() <= index)
                partIds_ << QAccessible::registerAccessibleInterface(new PartAccessible(widget(), int(partIds_.size())));
            return QAccessible::accessibleInterface(partIds_.at(index));
        }
        return leaf() ? nullptr : QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* c) const override {
        if (withParts()) {
            // Compares interfaces already made, creating none. A part beyond the present count is
            // answered with -1, in step with child().
            for (int i = 0; i < partIds_.size(); ++i)
                if (QAccessible::accessibleInterface(partIds_.at(i)) == c) return i < partCount(semantics()) ? i : -1;
            return -1;
        }
        return leaf() ? -1 : QAccessibleWidget::indexOfChild(c);
    }
    QAccessibleInterface* focusChild() const override {
        if (withParts()) {
            const Semantics* s = semantics();
            // Without the widget's focus, or without a focusedPart function, the index is -1 and
            // no child is focused; an index past the end is refused on the next line too.
            const int at = s->focusedPart && widget()->hasFocus() ? s->focusedPart() : -1;
            return at >= 0 && at < partCount(s) ? child(at) : nullptr;
        }
        return QAccessibleWidget::focusChild();
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        if (withParts()) {
            const Semantics* s = semantics();
            // The point arrives in screen coordinates while the parts' rects are the widget's.
            // Where two rects overlap, the earlier part is returned.
            const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
            for (int i = 0, n = partCount(s); i < n; ++i)
                if (const auto p = partAt(s, i); p && p->rect.contains(local)) return child(i);
            return nullptr;
        }
        // With no child to offer, a leaf is itself the answer to a hit test, even over a label
        // drawn inside it.
        return leaf() ? nullptr : QAccessibleWidget::childAt(x, y);
    }

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface) {
            const Semantics* s = semantics();
            // Offered only with a declared range, as minimum, maximum and step come from it. A
            // control with just a spoken value still gives it through text().
            if (s && s->range && !isHidden()) return static_cast<QAccessibleValueInterface*>(this);
            return nullptr;
        }
        if (t == QAccessible::TableInterface) return asTable() ? static_cast<QAccessibleTableInterface*>(this) : nullptr;
        return QAccessibleWidget::interface_cast(t);
    }

    QStringList actionNames() const override {
        if (isHidden()) return {};
        QStringList names;
        if (const Semantics* s = semantics()) {
            // Either the widget's own state or the declared enabled() is enough to withdraw all
            // the declared actions.
            const bool off = !widget()->isEnabled() || (s->enabled && !s->enabled());
            if (!off)
                for (const auto& a : s->actions)
                    if (!a.available || a.available()) names << actionName(a.action);
        } else if (widget()->isEnabled()) {
            names << pressAction();
            if (const QAbstractButton* b = button(); b && b->isCheckable()) names << toggleAction();
        }
        // Adds what the toolkit offers by itself, such as setting the focus, without listing a
        // name twice.
        for (const QString& n : QAccessibleWidget::actionNames())
            if (!names.contains(n)) names << n;
        return names;
    }

    void doAction(const QString& name) override {
        // Availability is worked out again at the moment of the call, so an action the client
        // listed earlier does nothing if it has since been withdrawn.
        if (!actionNames().contains(name)) return;
        if (const Semantics* s = semantics()) {
            for (const auto& a : s->actions)
                if (actionName(a.action) == name) {
                    // The run may delete the widget, and this interface with it.
                    const auto run = a.run;
                    if (run) run();
                    // Leaves at once, since neither the declaration nor this object can be counted
                    // on after the run.
                    return;
                }
        } else if (name == pressAction() || name == toggleAction()) {
            // Press and toggle both end in click() for a button, which flips a checkable one; any
            // other widget is tapped in its middle.
            if (auto* b = qobject_cast<QAbstractButton*>(widget())) b->click();
            else tapMiddle(widget());
            return;
        }
        // Reached by names the toolkit added, such as setting the focus.
        QAccessibleWidget::doAction(name);
    }

    QString localizedActionDescription(const QString& name) const override {
        if (const Semantics* s = semantics())
            for (const auto& a : s->actions)
                if (actionName(a.action) == name && a.description) return a.description();
        return QAccessibleWidget::localizedActionDescription(name);
    }

    // Value
    QVariant currentValue() const override {
        const Semantics* s = semantics();
        return s && s->range && s->range->current ? QVariant(s->range->current()) : QVariant();
    }
    // Moves by running the increase or decrease action repeatedly, so the control's own code does
    // the change and its limits apply. The request is first held within the range; the upper bound
    // is raised to the minimum if it lies below it, as std::clamp needs ordered bounds. An empty
    // list with minimum 0 and top -1 thus clamps to 0.
    void setCurrentValue(const QVariant& value) override {
        const Semantics* s = semantics();
        // Written as a negation so that a NaN step is refused along with zero and negative ones;
        // the step is a divisor below.
        if (!s || !s->range || !s->range->current || !(s->range->step > 0)) return;
        // Reached through the declared steps, as a user would step there.
        const double target = std::clamp(value.toDouble(), s->range->minimum, std::max(s->range->minimum, s->range->top()));
        // Rounded to the nearest whole number of steps: from 3 towards 9 by steps of 2 gives 3
        // increases, and towards 8 gives 2.5, which lround also takes to 3.
        const long steps = std::lround((target - s->range->current()) / s->range->step);
        const QString name = steps > 0 ? increaseAction() : decreaseAction();
        QPointer<QWidget> alive(widget());
        // At most 1000 steps are run for one request, however far the target. The widget is
        // checked before each, because any run may delete it; the declaration is not read here
        // again for the same reason.
        for (long i = 0; i < std::min(std::labs(steps), 1000L) && alive; ++i) doAction(name);
    }
    QVariant maximumValue() const override {
        const Semantics* s = semantics();
        return s && s->range ? QVariant(s->range->top()) : QVariant();
    }
    QVariant minimumValue() const override {
        const Semantics* s = semantics();
        return s && s->range ? QVariant(s->range->minimum) : QVariant();
    }
    QVariant minimumStepSize() const override {
        const Semantics* s = semantics();
        return s && s->range ? QVariant(s->range->step) : QVariant();
    }

    // Table: the cells are the parts, row by row; a row or column is never picked whole.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        const int columns = tableColumns(semantics());
        // The column has to be checked here: with 3 columns, row 0 and column 3 would give index
        // 3, the first cell of row 1. A row too far down, or the empty end of a short last row, is
        // refused by child().
        if (row < 0 || column < 0 || column >= columns) return nullptr;
        return child(row * columns + column);
    }
    int selectedCellCount() const override { return int(selectedCells().size()); }
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> cells;
        const Semantics* s = semantics();
        // Outside a table the count is taken as 0, so the list comes back empty.
        for (int i = 0, n = asTable() ? partCount(s) : 0; i < n; ++i)
            if (const auto p = partAt(s, i); p && p->selected) cells << child(i);
        return cells;
    }
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return asTable() ? tableColumns(semantics()) : 0; }
    int rowCount() const override {
        if (!asTable()) return 0;
        const int columns = tableColumns(semantics());
        // Rounds up so that a short last row counts: 8 cells in 3 columns give (8 + 2) / 3 = 3
        // rows, and no cells give 0.
        return (partCount(semantics()) + columns - 1) / columns;
    }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    const QAbstractButton* button() const { return qobject_cast<const QAbstractButton*>(widget()); }
    // Being hidden comes first, so a hidden control loses its parts and falls through to leaf(),
    // which leaves it no children.
    bool withParts() const { return !isHidden() && hasParts(semantics()); }
    bool asTable() const {
        const Semantics* s = semantics();
        return !isHidden() && s && s->table;
    }
    // Mutable because child() fills it from a const query. It grows with the highest index asked
    // for and is not cut when the parts become fewer.
    mutable QList<QAccessible::Id> partIds_;
    // Points into the widget's entry, so it must not be kept across anything that may redeclare or
    // delete the widget. Null also when the entry exists without a declaration.
    const Semantics* semantics() const {
        const Entry* e = findEntry(object());
        return e && e->semantics ? &*e->semantics : nullptr;
    }
    bool isHidden() const {
        const Entry* e = findEntry(object());
        return e && e->hidden;
    }
    // A hidden control and an undeclared tap target or button are leaves; a declared one follows
    // its merged flag.
    bool leaf() const {
        if (isHidden()) return true;
        const Semantics* s = semantics();
        return s ? s->merged : true;
    }
    // Tries, in order, the accessible name, the text of the label or button itself, the tooltip
    // and the texts inside, and stops at the first that is not empty. Label text and tooltips may
    // be rich text, so they pass through plainText().
    QString inferredName() const {
        const QWidget* w = widget();
        if (!w->accessibleName().isEmpty()) return w->accessibleName();
        QString own;
        if (const auto* label = qobject_cast<const QLabel*>(w)) own = plainText(label->text()).simplified();
        else if (const auto* b = qobject_cast<const QAbstractButton*>(w)) own = b->text();
        if (!own.isEmpty()) return own;
        if (!w->toolTip().isEmpty()) return plainText(w->toolTip());
        return innerTexts(w);
    }
};

}  // namespace

// The toolkit calls this with the object's class name and then with those of its base classes.
// Returning null declines, and the next class or factory is tried.
QAccessibleInterface* semantics_detail::accessibleFactory(const QString& key, QObject* o) {
    if (!o || !o->isWidgetType()) return nullptr;
    // Decided once, at the object's own class; its base classes are left to the toolkit.
    if (key != QLatin1StringView(o->metaObject()->className())) return nullptr;
    auto* w = static_cast<QWidget*>(o);
    // Any entry is enough, even one that only hides the widget, since ControlAccessible is what
    // answers for the hidden state.
    if (findEntry(o) || isBareTapTarget(w) || isOwnButton(w)) return new ControlAccessible(w);
    if (w->accessibleName().isEmpty()) {
        // An icon-only button is named by its tooltip.
        if (const auto* b = qobject_cast<const QAbstractButton*>(w); b && b->text().isEmpty() && !b->toolTip().isEmpty())
            return new ControlAccessible(w);
        // A field is named by its hint, which a screen reader does not read.
        QString hint;
        if (const auto* edit = qobject_cast<const QLineEdit*>(w)) hint = edit->placeholderText();
        else if (const auto* edit = qobject_cast<const QPlainTextEdit*>(w)) hint = edit->placeholderText();
        else if (const auto* edit = qobject_cast<const QTextEdit*>(w)) hint = edit->placeholderText();
        // The hint is written into the widget as its accessible name, so this runs once per field
        // and does not follow later changes of the placeholder. A name set beforehand is left
        // alone by the test above.
        if (!hint.isEmpty()) w->setAccessibleName(hint.simplified());
    }
    return scrollAreaAccessible(w);
}

// ControlAccessible is local to this file, so code elsewhere asks here. A null interface gives
// false.
bool semantics_detail::isControlInterface(QAccessibleInterface* iface) { return dynamic_cast<ControlAccessible*>(iface); }

// An interface made before the declaration (a name set in the constructor makes one) is
// replaced, so that the next query reads the declaration.
void semantics_detail::renewInterface(QWidget* w) {
    if (!installed) return;
    // The declaration must already be recorded when this is called: if the widget has no interface
    // yet, the query makes one, and the factory then finds the entry. An existing
    // ControlAccessible can stay, as it looks the declaration up live.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    if (iface && !dynamic_cast<ControlAccessible*>(iface))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

}  // namespace platform
