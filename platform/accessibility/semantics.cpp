// The declarations: who holds which, the usual shapes, hiding, what changed, the installation.
// The keys are in semantics.keys.cpp, the interfaces assistive technology reads in
// semantics.interfaces.cpp.
#include "platform/accessibility/semantics.h"

#include "platform/accessibility/semantics_detail.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTextDocumentFragment>
#include <QWidget>

#include <algorithm>

namespace platform {

namespace semantics_detail {

// A local static, so the table exists at first use whatever the order of static set-up. References
// into it hold only until the next insert or removal.
QHash<const QObject*, Entry>& entries() {
    static QHash<const QObject*, Entry> held;
    return held;
}

bool installed = false;

Entry& entryFor(QWidget* w) {
    auto& all = entries();
    auto it = all.find(w);
    if (it == all.end()) {
        it = all.insert(w, Entry{});
        // Once per widget: an entry may be dropped and made again.
        if (!w->property("_platform_entryWatched").toBool()) {
            w->setProperty("_platform_entryWatched", true);
            // By the time destroyed is sent, w is no longer a whole widget, so it serves only as a
            // key here. Without the removal, a new widget at the same address would inherit the
            // old entry.
            QObject::connect(w, &QObject::destroyed, [w] { entries().remove(w); });
        }
    }
    return it.value();
}

const Entry* findEntry(const QObject* o) {
    const auto& all = entries();
    const auto it = all.constFind(o);
    return it == all.constEnd() ? nullptr : &it.value();
}

QString plainText(const QString& text) {
    return Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

// The first class of the toolkit's own on w's class chain.
QLatin1StringView toolkitBase(const QObject* w) {
    for (const QMetaObject* mo = w->metaObject(); mo; mo = mo->superClass()) {
        const QLatin1StringView name(mo->className());
        if (name.startsWith(QLatin1Char('Q')) && !name.contains(QLatin1StringView("::"))) return name;
    }
    return {};
}

// A widget of our own drawn over a plain widget, frame or label that shows the click cursor.
bool isBareTapTarget(const QWidget* w) {
    // The attribute is set on a widget given a cursor of its own; without this test a child that
    // merely inherits the hand from its parent would count as a target.
    if (!w->testAttribute(Qt::WA_SetCursor) || w->cursor().shape() != Qt::PointingHandCursor) return false;
    const QLatin1StringView base = toolkitBase(w);
    return base == QLatin1StringView("QWidget") || base == QLatin1StringView("QFrame") ||
           base == QLatin1StringView("QLabel");
}

// A button class of our own over the toolkit's abstract button (its painted label is no text
// the toolkit can read).
bool isOwnButton(const QWidget* w) {
    // A QPushButton passes the cast but not the name test, since its own name comes first on the
    // chain.
    return qobject_cast<const QAbstractButton*>(w) && toolkitBase(w) == QLatin1StringView("QAbstractButton");
}

// Taps the middle of w: press, then release, as a pointer does.
void tapMiddle(QWidget* w) {
    const QPointF at = QRectF(w->rect()).center();
    const QPointF global = w->mapToGlobal(at);
    // The press handler may delete w, and then no release may be sent.
    QPointer<QWidget> alive(w);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    if (!alive) return;
    // The last argument but one is the buttons still held after the event, hence none.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}

std::function<void(QWidget*, int)>& keyPressProbe() {
    static std::function<void(QWidget*, int)> probe;
    return probe;
}

// The declared press (or toggle) of a node read as one control, or none.
std::function<void()> declaredTap(const QWidget* w) {
    // The first press or toggle with something to run wins, in declared order. A node with parts
    // or a table gives none. The function is returned as a copy, so it stays callable even if
    // running it drops the entry.
    const Entry* e = findEntry(w);
    if (!e || !e->semantics || e->semantics->parts || e->semantics->table) return {};
    for (const Semantics::ActionSpec& a : e->semantics->actions)
        if ((a.action == Semantics::Action::press || a.action == Semantics::Action::toggle) && a.run) return a.run;
    return {};
}

// Asking to walk isn't enough: without parts or a table there is nothing to walk, and the widget's
// children stay readable on their own.
bool walksParts(const QObject* w) {
    const Entry* e = findEntry(w);
    return e && e->semantics && e->semantics->walkParts && (e->semantics->parts || e->semantics->table);
}

bool insideWalker(const QWidget* w) {
    for (const QWidget* at = w->parentWidget(); at; at = at->parentWidget())
        if (walksParts(at)) return true;
    return false;
}

bool hasParts(const Semantics* s) { return s && (s->parts || s->table); }
// A table goes before parts, and a negative count from its callback becomes 0. For parts the whole
// list is built just to be counted.
int partCount(const Semantics* s) {
    if (!s) return 0;
    if (s->table) return s->table->count ? std::max(0, s->table->count()) : 0;
    return s->parts ? int(s->parts().size()) : 0;
}
std::optional<Semantics::Part> partAt(const Semantics* s, int i) {
    if (!s || i < 0 || i >= partCount(s)) return std::nullopt;
    if (s->table) {
        if (!s->table->cell) return std::nullopt;
        return s->table->cell(i);
    }
    return s->parts().at(i);
}
// At least 1, so that dividing an index by it is always defined: with 3 columns, index 7 is row 2,
// column 1.
int tableColumns(const Semantics* s) {
    return s && s->table && s->table->columns ? std::max(1, s->table->columns()) : 1;
}

}  // namespace semantics_detail

using namespace semantics_detail;

Semantics Semantics::button(std::function<void()> press, std::function<QString()> name) {
    Semantics s;
    s.role = QAccessible::Button;
    s.name = std::move(name);
    s.actions = {{Action::press, std::move(press)}};
    return s;
}

Semantics Semantics::toggle(std::function<bool()> checked, std::function<void()> flip, std::function<QString()> name) {
    Semantics s;
    s.role = QAccessible::CheckBox;
    s.name = std::move(name);
    s.checked = std::move(checked);
    // Both actions run the same flip, so a press and a toggle do the same; declaredTap meets the
    // toggle first.
    s.actions = {{Action::toggle, flip}, {Action::press, flip}};
    return s;
}

Semantics Semantics::choice(QAccessible::Role role, std::function<bool()> selected, std::function<void()> pick,
                            std::function<QString()> name) {
    Semantics s;
    s.role = role;
    s.name = std::move(name);
    s.selected = std::move(selected);
    s.actions = {{Action::press, std::move(pick)}};
    return s;
}

// Stores the callbacks, not their answers, so each call of parts reads labels, mark and rectangles
// as they are then. labels must be callable; the other three may be empty. With labels A, B, C and
// selected giving 1, only B is marked; without selected the mark is -1 and matches none.
Semantics Semantics::segments(std::function<QStringList()> labels, std::function<int()> selected,
                              std::function<QRect(int)> rect, std::function<void(int)> pick, QAccessible::Role partRole) {
    Semantics s;
    s.role = QAccessible::PageTabList;
    s.merged = false;
    s.parts = [labels = std::move(labels), selected = std::move(selected), rect = std::move(rect),
               pick = std::move(pick), partRole] {
        QList<Part> parts;
        const QStringList all = labels();
        const int marked = selected ? selected() : -1;
        for (int i = 0; i < all.size(); ++i)
            parts.append({partRole, all.at(i), i == marked, rect ? rect(i) : QRect(), [pick, i] {
                              if (pick) pick(i);
                          }});
        return parts;
    };
    return s;
}

Semantics Semantics::grid(std::function<int()> count, std::function<int()> columns, std::function<Part(int)> cell,
                          std::function<QString()> name) {
    Semantics s;
    s.role = QAccessible::Table;
    s.name = std::move(name);
    s.merged = false;
    // The wrapper forces the cell role whatever the caller's part says. cell must be callable: the
    // wrapper itself is never empty, so the check in partAt can't notice a missing one.
    s.table = Table{std::move(count), std::move(columns), [cell = std::move(cell)](int index) {
                        Part p = cell(index);
                        p.role = QAccessible::Cell;
                        return p;
                    }};
    return s;
}

// Reads a group of buttons as one node whose parts are found anew at each call, so added, removed
// or renamed buttons need no new declaration. Since walkParts is set, isHiddenFromSemantics
// reports the buttons themselves as hidden, and they are read only as parts.
Semantics Semantics::buttonRow(QWidget* holder, std::function<QString()> name) {
    Semantics s;
    s.role = QAccessible::Grouping;
    s.name = std::move(name);
    s.merged = false;
    s.walkParts = true;
    // The stored callback may run after the holder is gone; it then gives an empty list.
    QPointer<QWidget> owner(holder);
    s.parts = [owner] {
        QList<Part> parts;
        if (!owner) return parts;
        QList<QAbstractButton*> keys;
        // Visibility is judged relative to the holder, so the buttons are listed even while the
        // holder itself is not on screen.
        for (QAbstractButton* b : owner->findChildren<QAbstractButton*>())
            if (b->isVisibleTo(owner)) keys << b;
        // Reading order: rows from the top, each from the start edge.
        const bool rtl = owner->isRightToLeft();
        // Buttons may sit in nested containers, so their rectangles are compared in the holder's
        // coordinates.
        auto rectOf = [&](const QWidget* b) { return QRect(b->mapTo(owner.data(), QPoint(0, 0)), b->size()); };
        std::stable_sort(keys.begin(), keys.end(), [&](const QAbstractButton* a, const QAbstractButton* b) {
            const QRect ra = rectOf(a), rb = rectOf(b);
            // One row means an overlap of more than half the smaller height. Two buttons 30 high
            // with tops 0 and 8 have bottoms 29 and 37: 29 - 8 = 21 is over 15, so they share a
            // row. With tops 0 and 20 it is 9, and they don't.
            const bool sameRow = std::min(ra.bottom(), rb.bottom()) - std::max(ra.top(), rb.top()) > std::min(ra.height(), rb.height()) / 2;
            if (!sameRow) return ra.top() < rb.top();
            return rtl ? ra.center().x() > rb.center().x() : ra.center().x() < rb.center().x();
        });
        for (QAbstractButton* b : keys) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(b);
            const QString label = iface ? iface->text(QAccessible::Name) : b->text();
            // A part can outlive its button, so its action holds a guarded pointer and does
            // nothing once the button is deleted.
            QPointer<QAbstractButton> key(b);
            parts.append({QAccessible::Button, label, b->isCheckable() && b->isChecked(), rectOf(b),
                          [key] {
                              if (key) key->click();
                          },
                          b->isEnabled()});
        }
        return parts;
    };
    return s;
}

// Replaces an earlier declaration but leaves the entry's hidden mark alone. The entry is written
// before the interface and the key tap are looked at again, so both steps find the new
// declaration.
void declareSemantics(QWidget* w, Semantics s) {
    if (!w) return;
    // A focusedPart set by the caller is kept. The bare w is good for as long as the entry, which
    // goes when the widget is destroyed.
    if (s.walkParts && !s.focusedPart) s.focusedPart = [w] { return walkIndex(w); };
    entryFor(w).semantics = std::move(s);
    renewInterface(w);
    if (installed && w->isVisible()) reviewKeyTap(w);
}

// The result points into the entry table, so use it at once: a later declaration or the widget's
// end can invalidate it.
const Semantics* declaredSemantics(const QObject* w) {
    const Entry* e = findEntry(w);
    return e && e->semantics ? &*e->semantics : nullptr;
}

void hideFromSemantics(QWidget* w, bool hidden) {
    if (!w) return;
    // Asked before entryFor, which would make an entry for a widget that never had one.
    if (!hidden && !findEntry(w)) return;
    Entry& e = entryFor(w);
    if (e.hidden == hidden) return;
    e.hidden = hidden;
    // Without a declaration the hidden mark was all the entry held, so it goes altogether. After
    // the removal e refers to nothing and must not be used.
    if (!hidden && !e.semantics) {
        // Nothing declared: read as before it was hidden, by whatever the factory gives it.
        entries().remove(w);
        // Deleting the cached interface lets the next query make a new one. Bare tap targets and
        // button classes of our own keep theirs.
        if (installed)
            if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
                iface && isControlInterface(iface) && !isBareTapTarget(w) && !isOwnButton(w))
                QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
    } else {
        renewInterface(w);
    }
    // Sent last, so that a reader asking back at once finds the entry already changed.
    QAccessibleEvent changed(w, hidden ? QAccessible::ObjectHide : QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&changed);
}

// Looks up the whole parent chain, so hiding a container hides what it holds. A walker hides its
// descendants but not itself, hence the test against w.
bool isHiddenFromSemantics(const QWidget* w) {
    for (const QWidget* at = w; at; at = at->parentWidget()) {
        const Entry* e = findEntry(at);
        if (e && e->hidden) return true;
        if (at != w && walksParts(at)) return true;
    }
    return false;
}

void announceValueChange(QWidget* w) {
    if (!w) return;
    const Semantics* s = declaredSemantics(w);
    // A range's number goes before the value text; with neither declared, the event still goes out
    // with an empty string.
    const QVariant value = s && s->range && s->range->current ? QVariant(s->range->current())
                                                             : QVariant(s && s->value ? s->value() : QString());
    QAccessibleValueChangeEvent changed(w, value);
    QAccessible::updateAccessibility(&changed);
}

void announceNameChange(QWidget* w) {
    if (!w) return;
    QAccessibleEvent changed(w, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

void announceAlert(QWidget* w) {
    if (!w) return;
    QAccessibleEvent alert(w, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void announceStateChange(QWidget* w) {
    if (!w) return;
    QAccessible::State changed;
    // These flags say which states may have changed, not their new values. All four are set
    // because the caller doesn't say which one did.
    changed.checked = changed.selected = changed.expanded = changed.collapsed = true;
    QAccessibleStateChangeEvent event(w, changed);
    QAccessible::updateAccessibility(&event);
}

// Tells the reader that the focus is on a part, while the keyboard focus stays on w. The event
// therefore goes to the child interface, and only while w has the focus.
void announcePartFocus(QWidget* w) {
    if (!w || !w->hasFocus()) return;
    const Semantics* s = declaredSemantics(w);
    if (!s || !s->focusedPart) return;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    const int at = s->focusedPart();
    // focusedPart may answer -1 or an index past the present children; either way nothing is sent.
    QAccessibleInterface* part = iface && at >= 0 && at < iface->childCount() ? iface->child(at) : nullptr;
    if (!part) return;
    QAccessibleEvent focused(part, QAccessible::Focus);
    QAccessible::updateAccessibility(&focused);
}

// Call it once the application object exists: without one the key taps are left out, and a second
// call returns at once without adding them.
void installSemantics() {
    if (installed) return;
    installed = true;
    QAccessible::installFactory(&accessibleFactory);
    if (auto* app = QCoreApplication::instance()) installKeyTaps(app);
}

bool semanticsInstalled() { return installed; }

// Joins the texts of labels and buttons in the order of the object tree, not of the screen. Runs
// of white space become one space and blank texts are dropped, so "Save" and " all  files " give
// "Save all files".
QString innerTexts(const QWidget* w) {
    QStringList parts;
    const auto children = w->findChildren<QWidget*>();
    for (const QWidget* c : children) {
        // The hidden check climbs past w, so a w that is hidden or walks its parts gives an empty
        // string.
        if (!c->isVisibleTo(w) || isHiddenFromSemantics(c)) continue;
        QString text;
        if (const auto* label = qobject_cast<const QLabel*>(c)) text = plainText(label->text());
        else if (const auto* button = qobject_cast<const QAbstractButton*>(c)) text = button->text();
        text = text.simplified();
        if (!text.isEmpty()) parts << text;
    }
    return parts.join(QLatin1Char(' '));
}

}  // namespace platform
