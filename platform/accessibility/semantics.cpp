#include "platform/accessibility/semantics.h"

#include "platform/accessibility/scroll_area_accessible.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTextDocumentFragment>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

struct Entry {
    std::optional<Semantics> semantics;
    bool hidden = false;
    // The part the keyboard is on, for a holder the layer walks (-1: none yet).
    int walkAt = -1;
};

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
    if (!w->testAttribute(Qt::WA_SetCursor) || w->cursor().shape() != Qt::PointingHandCursor) return false;
    const QLatin1StringView base = toolkitBase(w);
    return base == QLatin1StringView("QWidget") || base == QLatin1StringView("QFrame") ||
           base == QLatin1StringView("QLabel");
}

// A button class of our own over the toolkit's abstract button (its painted label is no text
// the toolkit can read).
bool isOwnButton(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) && toolkitBase(w) == QLatin1StringView("QAbstractButton");
}

// Taps the middle of w: press, then release, as a pointer does.
void tapMiddle(QWidget* w) {
    const QPointF at = QRectF(w->rect()).center();
    const QPointF global = w->mapToGlobal(at);
    QPointer<QWidget> alive(w);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    if (!alive) return;
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}

std::function<void(QWidget*, int)>& keyPressProbe() {
    static std::function<void(QWidget*, int)> probe;
    return probe;
}

// The property of a control that runs its key presses through runKeyPress.
constexpr const char* kRoutedProperty = "_platform_routedKeys";

// The property of a button that shows the keyboard's focus itself.
constexpr const char* kOwnRingProperty = "_platform_ownFocusRing";

// The property that marks a widget whose Tab focus and keys this layer gave.
constexpr const char* kKeyTapProperty = "_platform_keyTap";
// ... and that holds the focus the keyboard brought.
constexpr const char* kKeyFocusProperty = "_platform_keyFocus";

// The declared press (or toggle) of a node read as one control, or none.
std::function<void()> declaredTap(const QWidget* w) {
    const Entry* e = findEntry(w);
    if (!e || !e->semantics || e->semantics->parts || e->semantics->table) return {};
    for (const Semantics::ActionSpec& a : e->semantics->actions)
        if ((a.action == Semantics::Action::press || a.action == Semantics::Action::toggle) && a.run) return a.run;
    return {};
}

bool walksParts(const QObject* w) {
    const Entry* e = findEntry(w);
    return e && e->semantics && e->semantics->walkParts && (e->semantics->parts || e->semantics->table);
}

bool insideWalker(const QWidget* w) {
    for (const QWidget* at = w->parentWidget(); at; at = at->parentWidget())
        if (walksParts(at)) return true;
    return false;
}

// The mark of a holder whose parts this layer walks by the keys.
constexpr const char* kWalkProperty = "_platform_walk";

// A holder that walks its parts takes one Tab stop; a click keeps the focus where it was.
void reviewWalk(QWidget* w) {
    const bool marked = w->property(kWalkProperty).toBool();
    if (walksParts(w) && !marked) {
        w->setProperty(kWalkProperty, true);
        if (!(w->focusPolicy() & Qt::TabFocus)) w->setFocusPolicy(Qt::FocusPolicy(w->focusPolicy() | Qt::TabFocus));
    }
}

// A tap target that takes no focus of its own is given the Tab focus, and Enter or Space then
// run its press as a tap would; the mark comes off when it stops being one.
void reviewKeyTap(QWidget* w) {
    reviewWalk(w);
    const bool marked = w->property(kKeyTapProperty).toBool();
    // Parts drawn by one widget are walked by its own keys, not tapped in the middle; what a
    // walking holder holds is reached through it.
    const Entry* e = findEntry(w);
    const bool parts = e && e->semantics && (e->semantics->parts || e->semantics->table);
    const bool target = !parts && !insideWalker(w) && (isBareTapTarget(w) || isOwnButton(w) || bool(declaredTap(w)));
    if (target && !marked && w->focusPolicy() == Qt::NoFocus) {
        w->setProperty(kKeyTapProperty, true);
        // Tab only: a click keeps the focus where the screen keeps its keys (a game, the reader).
        w->setFocusPolicy(Qt::TabFocus);
    } else if (!target && marked) {
        w->setProperty(kKeyTapProperty, QVariant());
        w->setFocusPolicy(Qt::NoFocus);
    }
}

// The parts of a declaration: a table's cells, else its row of parts.
std::optional<Semantics::Part> partAt(const Semantics* s, int i);
int partCount(const Semantics* s);
int tableColumns(const Semantics* s);

void paintFocusRing(QWidget* w, const QRect& r, double radius = 6) {
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(w->palette().color(QPalette::Highlight), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), radius, radius);
}

// The part the keyboard is on, kept within the parts there are now (-1: none).
int walkIndex(const QWidget* w) {
    const Entry* e = findEntry(w);
    const int n = e && e->semantics ? partCount(&*e->semantics) : 0;
    if (!e || n == 0 || e->walkAt < 0) return -1;
    return std::min(e->walkAt, n - 1);
}

void setWalkIndex(QWidget* w, int at) {
    auto& all = entries();
    const auto it = all.find(w);
    if (it == all.end() || it->walkAt == at) return;
    it->walkAt = at;
    w->update();
    announcePartFocus(w);
}

// Reached by the keyboard: the part it was on, else the picked one, else the first.
void enterWalk(QWidget* w) {
    const Semantics* s = declaredSemantics(w);
    const int n = partCount(s);
    if (n == 0) return;
    int at = walkIndex(w);
    for (int i = 0; at < 0 && i < n; ++i)
        if (const auto p = partAt(s, i); p && p->selected) at = i;
    if (Entry* e = &entries()[w]; e->walkAt != std::max(at, 0)) setWalkIndex(w, std::max(at, 0));
    else announcePartFocus(w);
}

// The part an arrow leads to from the one at from, by where the parts are drawn: sideways the
// nearest in its row that way, up or down the nearest of the next row that way; parts not
// placed follow their order (the reading order) and a table's columns. No wrap at the ends.
int stepWalk(const QWidget* w, const Semantics* s, int from, int key) {
    const int n = partCount(s);
    if (n == 0) return -1;
    if (from < 0) return 0;
    if (key == Qt::Key_Home) return 0;
    if (key == Qt::Key_End) return n - 1;
    const bool sideways = key == Qt::Key_Left || key == Qt::Key_Right;
    const auto here = partAt(s, from);
    if (!here || !here->rect.isValid()) {
        const bool rtl = w->isRightToLeft();
        int by = sideways ? 1 : (s->table ? tableColumns(s) : 1);
        if (key == Qt::Key_Up || key == (rtl ? Qt::Key_Right : Qt::Key_Left)) by = -by;
        const int to = from + by;
        return to >= 0 && to < n ? to : from;
    }
    const QRect r = here->rect;
    const QPoint c = r.center();
    int best = from;
    long bestAlong = 0, bestAcross = 0;
    for (int i = 0; i < n; ++i) {
        const auto p = partAt(s, i);
        if (i == from || !p || !p->rect.isValid()) continue;
        const QRect q = p->rect;
        const QPoint qc = q.center();
        bool beyond = false;
        long along = 0, across = 0;
        if (sideways) {
            const int share = std::min(q.bottom(), r.bottom()) - std::max(q.top(), r.top());
            beyond = share > std::min(q.height(), r.height()) / 2 && (key == Qt::Key_Left ? qc.x() < c.x() : qc.x() > c.x());
            along = std::labs(long(qc.x()) - c.x());
        } else {
            beyond = key == Qt::Key_Up ? q.bottom() < r.top() : q.top() > r.bottom();
            along = std::labs(long(qc.y()) - c.y());
            across = std::labs(long(qc.x()) - c.x());
        }
        if (!beyond) continue;
        if (best == from || along < bestAlong || (along == bestAlong && across < bestAcross)) {
            best = i;
            bestAlong = along;
            bestAcross = across;
        }
    }
    return best;
}

bool isWalkKey(const QKeyEvent* key) {
    const int k = key->key();
    return (k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_Home ||
            k == Qt::Key_End) &&
           !(key->modifiers() & ~Qt::KeypadModifier);
}

// A key on a holder the layer walks: the arrows, Home and End move, Enter or Space press.
bool walkKey(QWidget* w, const QKeyEvent* key) {
    const Semantics* s = declaredSemantics(w);
    const int k = key->key();
    const bool move = isWalkKey(key);
    if (!move && !isActivationKey(key)) return false;
    if (key->type() != QEvent::KeyPress) return true;
    if (move) {
        const int to = stepWalk(w, s, walkIndex(w), k);
        if (to >= 0) setWalkIndex(w, to);
        return true;
    }
    if (key->isAutoRepeat() || !w->isEnabled()) return true;
    if (walkIndex(w) < 0) enterWalk(w);
    const auto part = partAt(s, walkIndex(w));
    // The press may delete the holder and its declaration with it.
    if (part && part->enabled && part->press) {
        if (keyPressProbe()) {
            keyPressProbe()(w, walkIndex(w));
            return true;
        }
        const auto press = part->press;
        press();
    }
    return true;
}

class KeyTapFilter final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        switch (e->type()) {
            case QEvent::Show:
                if (o->isWidgetType()) reviewKeyTap(static_cast<QWidget*>(o));
                break;
            case QEvent::CursorChange:
                // Decided at the show, once the control has set itself up; later, as it changes.
                if (o->isWidgetType() && static_cast<QWidget*>(o)->isVisible()) reviewKeyTap(static_cast<QWidget*>(o));
                break;
            case QEvent::FocusIn:
            case QEvent::FocusOut: {
                if (!o->isWidgetType()) break;
                const bool walker = o->property(kWalkProperty).toBool();
                // Buttons too: the theme's flat buttons draw no focus of their own.
                const bool button = qobject_cast<QAbstractButton*>(o) && !o->property(kOwnRingProperty).toBool();
                if (!walker && !button && !o->property(kKeyTapProperty).toBool()) break;
                const bool byKeys = e->type() == QEvent::FocusIn && isKeyboardFocus(static_cast<QFocusEvent*>(e));
                o->setProperty(kKeyFocusProperty, byKeys ? QVariant(true) : QVariant());
                auto* w = static_cast<QWidget*>(o);
                if (walker && byKeys) enterWalk(w);
                w->update();
                break;
            }
            case QEvent::Paint: {
                // Reached by the keyboard: outlined over its own drawing, so the eye finds it.
                // The focus first: a property lookup at every paint of every widget costs.
                if (!o->isWidgetType() || !static_cast<QWidget*>(o)->hasFocus()) break;
                auto* w = static_cast<QWidget*>(o);
                if (!w->property(kKeyFocusProperty).toBool()) break;
                static_cast<QObject*>(w)->event(e);
                QRect ring = w->rect();
                double radius = 6;
                if (w->property(kWalkProperty).toBool()) {
                    const auto part = partAt(declaredSemantics(w), walkIndex(w));
                    if (part && part->rect.isValid()) ring = part->rect.intersected(w->rect());
                } else if (qobject_cast<QAbstractButton*>(w)) {
                    // Round and pill buttons keep their shape; wide tiles a soft corner.
                    radius = std::min(16.0, std::min(ring.width(), ring.height()) / 2.0);
                }
                paintFocusRing(w, ring, radius);
                return true;
            }
            case QEvent::ShortcutOverride: {
                // The keys the focused control acts on are its own, before the screen's shortcuts.
                if (!o->isWidgetType()) break;
                const auto* key = static_cast<QKeyEvent*>(e);
                const bool walker = o->property(kWalkProperty).toBool() && walksParts(o);
                const bool tap = o->property(kKeyTapProperty).toBool();
                if ((walker && isWalkKey(key)) || ((walker || tap) && isActivationKey(key))) {
                    e->accept();
                    return true;
                }
                break;
            }
            case QEvent::KeyPress:
            case QEvent::KeyRelease: {
                if (!o->isWidgetType()) break;
                auto* w = static_cast<QWidget*>(o);
                const auto* key = static_cast<QKeyEvent*>(e);
                if (w->property(kWalkProperty).toBool() && walksParts(w)) return walkKey(w, key);
                if (!o->property(kKeyTapProperty).toBool()) break;
                if (!isActivationKey(key) || !w->isEnabled()) break;
                if (e->type() == QEvent::KeyPress && !key->isAutoRepeat()) {
                    if (keyPressProbe()) keyPressProbe()(w, -1);
                    else if (const auto run = declaredTap(w)) run();
                    else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->click();
                    else tapMiddle(w);
                }
                return true;
            }
            default: break;
        }
        return false;
    }
};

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

// The parts of a declaration: a table's cells, else its row of parts.
bool hasParts(const Semantics* s) { return s && (s->parts || s->table); }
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
int tableColumns(const Semantics* s) {
    return s && s->table && s->table->columns ? std::max(1, s->table->columns()) : 1;
}

// One part of a control drawn by a single widget, read as a child of the control; a table's
// part is a cell that knows its row and column.
class PartAccessible final : public QAccessibleInterface,
                             public QAccessibleActionInterface,
                             public QAccessibleTableCellInterface {
public:
    PartAccessible(QWidget* owner, int index) : owner_(owner), index_(index) {}

    bool isValid() const override { return owner_ && index_ < partCount(semantics()); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        QAccessibleInterface* p = parent();
        return p ? p->window() : nullptr;
    }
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
        return p && t == QAccessible::Name ? p->name : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        const auto p = part();
        if (!p || !owner_) return {};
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
            st.invalid = true;
            return st;
        }
        st.selectable = true;
        st.selected = p->selected;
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
        if (t == QAccessible::TableCellInterface && inTable()) return static_cast<QAccessibleTableCellInterface*>(this);
        return nullptr;
    }
    QStringList actionNames() const override {
        const auto p = part();
        return p && p->press && p->enabled && owner_ && owner_->isEnabled() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& name) override {
        if (!actionNames().contains(name)) return;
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
    int columnIndex() const override { return index_ % tableColumns(semantics()); }
    int rowIndex() const override { return index_ / tableColumns(semantics()); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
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
    explicit ControlAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Button) {}
    ~ControlAccessible() override {
        for (QAccessible::Id id : std::as_const(partIds_)) QAccessible::deleteAccessibleInterface(id);
    }

    QAccessible::Role role() const override {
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
                if (s && s->name) return s->name();
                return inferredName();
            case QAccessible::Description:
                if (s && s->description) return s->description();
                return widget()->accessibleDescription();
            case QAccessible::Value:
                if (s && s->value) return s->value();
                if (s && s->range && s->range->current) return QString::number(s->range->current());
                return {};
            default: return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override {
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
                st.collapsed = !st.expanded;
            }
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
    QAccessibleInterface* child(int index) const override {
        if (withParts()) {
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
            for (int i = 0; i < partIds_.size(); ++i)
                if (QAccessible::accessibleInterface(partIds_.at(i)) == c) return i < partCount(semantics()) ? i : -1;
            return -1;
        }
        return leaf() ? -1 : QAccessibleWidget::indexOfChild(c);
    }
    QAccessibleInterface* focusChild() const override {
        if (withParts()) {
            const Semantics* s = semantics();
            const int at = s->focusedPart && widget()->hasFocus() ? s->focusedPart() : -1;
            return at >= 0 && at < partCount(s) ? child(at) : nullptr;
        }
        return QAccessibleWidget::focusChild();
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        if (withParts()) {
            const Semantics* s = semantics();
            const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
            for (int i = 0, n = partCount(s); i < n; ++i)
                if (const auto p = partAt(s, i); p && p->rect.contains(local)) return child(i);
            return nullptr;
        }
        return leaf() ? nullptr : QAccessibleWidget::childAt(x, y);
    }

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface) {
            const Semantics* s = semantics();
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
            const bool off = !widget()->isEnabled() || (s->enabled && !s->enabled());
            if (!off)
                for (const auto& a : s->actions)
                    if (!a.available || a.available()) names << actionName(a.action);
        } else if (widget()->isEnabled()) {
            names << pressAction();
            if (const QAbstractButton* b = button(); b && b->isCheckable()) names << toggleAction();
        }
        for (const QString& n : QAccessibleWidget::actionNames())
            if (!names.contains(n)) names << n;
        return names;
    }

    void doAction(const QString& name) override {
        if (!actionNames().contains(name)) return;
        if (const Semantics* s = semantics()) {
            for (const auto& a : s->actions)
                if (actionName(a.action) == name) {
                    // The run may delete the widget, and this interface with it.
                    const auto run = a.run;
                    if (run) run();
                    return;
                }
        } else if (name == pressAction() || name == toggleAction()) {
            if (auto* b = qobject_cast<QAbstractButton*>(widget())) b->click();
            else tapMiddle(widget());
            return;
        }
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
    void setCurrentValue(const QVariant& value) override {
        const Semantics* s = semantics();
        if (!s || !s->range || !s->range->current || !(s->range->step > 0)) return;
        // Reached through the declared steps, as a user would step there.
        const double target = std::clamp(value.toDouble(), s->range->minimum, std::max(s->range->minimum, s->range->top()));
        const long steps = std::lround((target - s->range->current()) / s->range->step);
        const QString name = steps > 0 ? increaseAction() : decreaseAction();
        QPointer<QWidget> alive(widget());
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
        if (row < 0 || column < 0 || column >= columns) return nullptr;
        return child(row * columns + column);
    }
    int selectedCellCount() const override { return int(selectedCells().size()); }
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> cells;
        const Semantics* s = semantics();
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
    bool withParts() const { return !isHidden() && hasParts(semantics()); }
    bool asTable() const {
        const Semantics* s = semantics();
        return !isHidden() && s && s->table;
    }
    mutable QList<QAccessible::Id> partIds_;
    const Semantics* semantics() const {
        const Entry* e = findEntry(object());
        return e && e->semantics ? &*e->semantics : nullptr;
    }
    bool isHidden() const {
        const Entry* e = findEntry(object());
        return e && e->hidden;
    }
    bool leaf() const {
        if (isHidden()) return true;
        const Semantics* s = semantics();
        return s ? s->merged : true;
    }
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

QAccessibleInterface* factory(const QString& key, QObject* o) {
    if (!o || !o->isWidgetType()) return nullptr;
    // Decided once, at the object's own class; its base classes are left to the toolkit.
    if (key != QLatin1StringView(o->metaObject()->className())) return nullptr;
    auto* w = static_cast<QWidget*>(o);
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
        if (!hint.isEmpty()) w->setAccessibleName(hint.simplified());
    }
    return scrollAreaAccessible(w);
}

// An interface made before the declaration (a name set in the constructor makes one) is
// replaced, so that the next query reads the declaration.
void renewInterface(QWidget* w) {
    if (!installed) return;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    if (iface && !dynamic_cast<ControlAccessible*>(iface))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

}  // namespace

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
    s.table = Table{std::move(count), std::move(columns), [cell = std::move(cell)](int index) {
                        Part p = cell(index);
                        p.role = QAccessible::Cell;
                        return p;
                    }};
    return s;
}

Semantics Semantics::buttonRow(QWidget* holder, std::function<QString()> name) {
    Semantics s;
    s.role = QAccessible::Grouping;
    s.name = std::move(name);
    s.merged = false;
    s.walkParts = true;
    QPointer<QWidget> owner(holder);
    s.parts = [owner] {
        QList<Part> parts;
        if (!owner) return parts;
        QList<QAbstractButton*> keys;
        for (QAbstractButton* b : owner->findChildren<QAbstractButton*>())
            if (b->isVisibleTo(owner)) keys << b;
        // Reading order: rows from the top, each from the start edge.
        const bool rtl = owner->isRightToLeft();
        auto rectOf = [&](const QWidget* b) { return QRect(b->mapTo(owner.data(), QPoint(0, 0)), b->size()); };
        std::stable_sort(keys.begin(), keys.end(), [&](const QAbstractButton* a, const QAbstractButton* b) {
            const QRect ra = rectOf(a), rb = rectOf(b);
            const bool sameRow = std::min(ra.bottom(), rb.bottom()) - std::max(ra.top(), rb.top()) > std::min(ra.height(), rb.height()) / 2;
            if (!sameRow) return ra.top() < rb.top();
            return rtl ? ra.center().x() > rb.center().x() : ra.center().x() < rb.center().x();
        });
        for (QAbstractButton* b : keys) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(b);
            const QString label = iface ? iface->text(QAccessible::Name) : b->text();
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

void declareSemantics(QWidget* w, Semantics s) {
    if (!w) return;
    if (s.walkParts && !s.focusedPart) s.focusedPart = [w] { return walkIndex(w); };
    entryFor(w).semantics = std::move(s);
    renewInterface(w);
    if (installed && w->isVisible()) reviewKeyTap(w);
}

const Semantics* declaredSemantics(const QObject* w) {
    const Entry* e = findEntry(w);
    return e && e->semantics ? &*e->semantics : nullptr;
}

void hideFromSemantics(QWidget* w, bool hidden) {
    if (!w) return;
    if (!hidden && !findEntry(w)) return;
    Entry& e = entryFor(w);
    if (e.hidden == hidden) return;
    e.hidden = hidden;
    if (!hidden && !e.semantics) {
        // Nothing declared: read as before it was hidden, by whatever the factory gives it.
        entries().remove(w);
        if (installed)
            if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
                iface && dynamic_cast<ControlAccessible*>(iface) && !isBareTapTarget(w) && !isOwnButton(w))
                QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
    } else {
        renewInterface(w);
    }
    QAccessibleEvent changed(w, hidden ? QAccessible::ObjectHide : QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&changed);
}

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
    changed.checked = changed.selected = changed.expanded = changed.collapsed = true;
    QAccessibleStateChangeEvent event(w, changed);
    QAccessible::updateAccessibility(&event);
}

void announcePartFocus(QWidget* w) {
    if (!w || !w->hasFocus()) return;
    const Semantics* s = declaredSemantics(w);
    if (!s || !s->focusedPart) return;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    const int at = s->focusedPart();
    QAccessibleInterface* part = iface && at >= 0 && at < iface->childCount() ? iface->child(at) : nullptr;
    if (!part) return;
    QAccessibleEvent focused(part, QAccessible::Focus);
    QAccessible::updateAccessibility(&focused);
}

void routeKeyPresses(QWidget* w) {
    if (w) w->setProperty(kRoutedProperty, true);
}

void runKeyPress(QWidget* w, const std::function<void()>& press) {
    if (keyPressProbe()) {
        keyPressProbe()(w, -1);
        return;
    }
    if (press) press();
}

bool pressesThroughLayer(const QWidget* w) {
    return w && (w->property(kKeyTapProperty).toBool() || w->property(kRoutedProperty).toBool() ||
                 (w->property(kWalkProperty).toBool() && walksParts(w)));
}

void drawsOwnFocusRing(QWidget* w) {
    if (w) w->setProperty(kOwnRingProperty, true);
}

void setKeyPressProbe(std::function<void(QWidget*, int)> probe) { keyPressProbe() = std::move(probe); }

bool isActivationKey(const QKeyEvent* e) {
    const int key = e->key();
    return (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
           !(e->modifiers() & ~Qt::KeypadModifier);
}

bool isKeyboardFocus(const QFocusEvent* e) {
    return e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason ||
           e->reason() == Qt::ShortcutFocusReason;
}

void installSemantics() {
    if (installed) return;
    installed = true;
    QAccessible::installFactory(&factory);
    if (auto* app = QCoreApplication::instance()) app->installEventFilter(new KeyTapFilter(app));
}

bool semanticsInstalled() { return installed; }

QString innerTexts(const QWidget* w) {
    QStringList parts;
    const auto children = w->findChildren<QWidget*>();
    for (const QWidget* c : children) {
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
