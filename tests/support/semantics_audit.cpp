#include "semantics_audit.h"

#include "platform/accessibility/semantics.h"
#include "platform/navigation/nav.h"
#include "platform/navigation/nav_root.h"
#include "tests/support/user_input.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cxxabi.h>
#include <typeinfo>

namespace testing_support {

namespace {

bool takesInput(const QWidget* w) {
    if (w->focusPolicy() != Qt::NoFocus) return true;
    if (qobject_cast<const QAbstractButton*>(w)) return true;
    return w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::PointingHandCursor;
}

// The toolkit's own scaffolding: scroll areas take the focus to scroll, their bars and viewports
// are read by the toolkit, and none is a control of the app.
bool isScaffolding(const QWidget* w) {
    if (qobject_cast<const QScrollBar*>(w)) return true;
    if (qobject_cast<const QAbstractScrollArea*>(w)) {
        // Lists and text fields are controls; a plain scroll area or a text to read is not.
        if (qobject_cast<const QAbstractItemView*>(w)) return false;
        if (const auto* edit = qobject_cast<const QTextEdit*>(w)) return edit->isReadOnly();
        if (const auto* edit = qobject_cast<const QPlainTextEdit*>(w)) return edit->isReadOnly();
        return true;
    }
    const QString name = w->objectName();
    return name.startsWith(QLatin1String("qt_scrollarea_")) || name == QLatin1String("qt_spinbox_lineedit");
}

// A plain container that takes the focus only to hold its screen's keys (a shortcut scope, a
// screen's own focus): no control of its own, read as the controls inside it.
bool isKeyScope(const QWidget* w, QAccessibleInterface* iface) {
    const QAccessible::Role role = iface->role();
    if (role != QAccessible::Client && role != QAccessible::NoRole) return false;
    if (w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::PointingHandCursor) return false;
    // Out of the tab order, it is reached by a click on what it holds the keys of.
    if (!(w->focusPolicy() & Qt::TabFocus)) return true;
    const auto kids = w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    return std::any_of(kids.begin(), kids.end(), [](const QWidget* c) { return c->isVisible(); });
}

// The actions a control of this role must offer, any one of each group.
QList<QStringList> neededActions(QAccessible::Role role) {
    const QString press = QAccessibleActionInterface::pressAction();
    const QString toggle = QAccessibleActionInterface::toggleAction();
    switch (role) {
        case QAccessible::Button:
        case QAccessible::PageTab:
        case QAccessible::Link:
        case QAccessible::MenuItem:
        case QAccessible::ListItem:
        case QAccessible::Cell:
        case QAccessible::RadioButton:
        case QAccessible::ButtonDropDown:
        case QAccessible::ButtonMenu: return {{press, toggle}};
        case QAccessible::CheckBox: return {{toggle, press}};
        case QAccessible::Slider:
        case QAccessible::SpinBox:
        case QAccessible::Dial:
            return {{QAccessibleActionInterface::increaseAction()}, {QAccessibleActionInterface::decreaseAction()}};
        case QAccessible::ComboBox: return {{press, QAccessibleActionInterface::showMenuAction()}};
        default: return {};
    }
}

bool isContainer(QAccessible::Role role) {
    return role == QAccessible::PageTabList || role == QAccessible::List || role == QAccessible::Tree ||
           role == QAccessible::Table || role == QAccessible::Grouping || role == QAccessible::ToolBar ||
           role == QAccessible::Pane || role == QAccessible::PopupMenu;
}

// Whether the node offers a tap: a press or a toggle, now.
bool offersTap(QAccessibleInterface* iface) {
    if (!iface || iface->state().disabled) return false;
    const QStringList offered = actionsOf(iface);
    return offered.contains(QAccessibleActionInterface::pressAction()) ||
           offered.contains(QAccessibleActionInterface::toggleAction());
}

// Presses Enter, then Space, through the event loop on w as the Tab key left it: each must run
// w's press (the part the keyboard is on, for a holder of parts, after an arrow moved it), which
// the layer hands to the probe instead of running; a toolkit button must start its click on
// Space, let go of before it completes. What falls short, or empty.
QString describe(const QWidget* w);

QString keyPressFault(QWidget* w) {
    QWidget* window = w->window();
    if (QApplication::activeWindow() != window) QApplication::setActiveWindow(window);
    QPointer<QWidget> before = QApplication::focusWidget();
    QPointer<QWidget> alive(w);
    w->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    if (!w->hasFocus()) return QStringLiteral("Tab gives it no focus");
    QList<QPair<QWidget*, int>> probed;
    platform::setKeyPressProbe([&](QWidget* at, int part) { probed.append({at, part}); });
    QString fault;
    const platform::Semantics* s = platform::declaredSemantics(w);
    const bool walked = s && s->walkParts;
    auto focusedPart = [&] { return s && s->focusedPart ? s->focusedPart() : -1; };
    if (walked) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        const int parts = iface ? iface->childCount() : 0;
        const int from = focusedPart();
        if (from < 0) fault = QStringLiteral("Tab puts the keyboard on no part");
        for (const Qt::Key arrow : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Down, Qt::Key_Up}) {
            if (parts < 2 || !fault.isEmpty() || focusedPart() != from) break;
            userKey(w, arrow);
        }
        if (fault.isEmpty() && parts > 1 && focusedPart() == from) fault = QStringLiteral("no arrow moves among its parts");
        if (fault.isEmpty() && iface && focusedPart() >= 0 && !iface->child(focusedPart())->state().focused)
            fault = QStringLiteral("the part the keyboard is on is not read as focused");
    }
    auto* button = qobject_cast<QAbstractButton*>(w);
    const bool layerKeys = platform::pressesThroughLayer(w);
    const bool ownKeys = button && !layerKeys;
    if (!layerKeys && !button) {
        // Keys of its own that act at once: not pressed here, and listed.
        // A class without its own meta-object reads as its toolkit base: its C++ type says which.
        int status = 0;
        char* type = abi::__cxa_demangle(typeid(*w).name(), nullptr, nullptr, &status);
        std::printf("[semantics]   keys of its own, not pressed: %s (%s)\n", qPrintable(describe(w)),
                    status == 0 && type ? type : typeid(*w).name());
        std::free(type);
        platform::setKeyPressProbe({});
        if (before && before != w) before->setFocus(Qt::OtherFocusReason);
        return QStringLiteral("-");
    }
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        if (!fault.isEmpty() || !alive || !w->hasFocus()) break;
        probed.clear();
        if (ownKeys) {
            // The toolkit's button: Space holds it down and its release clicks it; let go first.
            if (key != Qt::Key_Space) continue;
            int pressed = 0;
            auto held = QObject::connect(button, &QAbstractButton::pressed, [&] {
                ++pressed;
                button->setDown(false);
            });
            userKey(w, key);
            QObject::disconnect(held);
            if (pressed != 1) fault = QStringLiteral("Space does not press it");
            continue;
        }
        const int expected = walked ? focusedPart() : -1;
        userKey(w, key);
        if (probed.size() != 1 || probed.first().first != w || probed.first().second != expected)
            fault = QStringLiteral("%1 does not run its press%2")
                        .arg(key == Qt::Key_Space ? QStringLiteral("Space") : QStringLiteral("Enter"),
                             walked ? QStringLiteral(" on the part the keyboard is on") : QString());
    }
    platform::setKeyPressProbe({});
    if (before && before != w) before->setFocus(Qt::OtherFocusReason);
    else if (alive) w->clearFocus();
    QApplication::processEvents();
    return fault;
}

// What one node lacks: an Arabic name, a role, the actions of its kind.
QStringList shortfalls(QAccessibleInterface* iface) {
    if (!iface) return {QStringLiteral("no interface")};
    QStringList missing;
    const QString name = iface->text(QAccessible::Name);
    if (!isArabicText(name)) missing << QStringLiteral("no Arabic name (\"%1\")").arg(name);
    const QAccessible::Role role = iface->role();
    if (role == QAccessible::Client || role == QAccessible::NoRole) missing << QStringLiteral("role %1").arg(int(role));
    // What is unavailable now is read as such and offers nothing.
    if (iface->state().disabled) return missing;
    const QStringList offered = iface->actionInterface() ? iface->actionInterface()->actionNames() : QStringList{};
    for (const QStringList& group : neededActions(role)) {
        const bool any = std::any_of(group.begin(), group.end(), [&](const QString& a) { return offered.contains(a); });
        if (!any) missing << QStringLiteral("role %1 lacks %2").arg(int(role)).arg(group.join(QLatin1Char('/')));
    }
    return missing;
}

// The page the navigator shows when root is its window or lies in it, else "-".
QString routeOf(const QWidget* root) {
    platform::Nav* nav = platform::Nav::tryInstance();
    const QWidget* navRoot = nav ? nav->root() : nullptr;
    if (!navRoot || !(navRoot == root || navRoot->isAncestorOf(root) || root->isAncestorOf(navRoot)))
        return QStringLiteral("-");
    const QString name = nav->currentPage().name;
    return name.isEmpty() ? QStringLiteral("-") : name;
}

// With TAVREL_SEMANTICS_TABLE naming a file, each audited screen adds its row to it: the page,
// the screen, its controls, how many a screen reader can name, how many it can use, and how
// many kinds were pressed by Enter and Space and how many have keys of their own, unpressed.
void appendTableRow(const QWidget* root, const QString& screen, const SemanticsAudit& audit) {
    const QString path = qEnvironmentVariable("TAVREL_SEMANTICS_TABLE");
    if (path.isEmpty()) return;
    QFile file(path);
    if (!file.open(QIODevice::Append | QIODevice::Text)) return;
    const QString row = QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\n")
                            .arg(routeOf(root), screen)
                            .arg(audit.controls)
                            .arg(audit.named)
                            .arg(audit.usable)
                            .arg(audit.keyPressed)
                            .arg(audit.ownKeys);
    file.write(row.toUtf8());
}

QString describe(const QWidget* w) {
    QString d = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty()) return d + QLatin1Char('#') + w->objectName();
    // Unnamed: placed by the nearest holder that has a name or a class of its own.
    for (const QWidget* at = w->parentWidget(); at; at = at->parentWidget()) {
        const QString cls = QString::fromLatin1(at->metaObject()->className());
        if (at->objectName().isEmpty() && cls.startsWith(QLatin1Char('Q'))) continue;
        return d + QStringLiteral(" in ") + cls + (at->objectName().isEmpty() ? QString() : QLatin1Char('#') + at->objectName());
    }
    return d;
}

}  // namespace

bool isArabicText(const QString& text) {
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u >= 0x0600 && u <= 0x06FF) || (u >= 0x0750 && u <= 0x077F) || (u >= 0xFB50 && u <= 0xFDFF) ||
            (u >= 0xFE70 && u <= 0xFEFF))
            return true;
    }
    return false;
}

QStringList actionsOf(QAccessibleInterface* iface) {
    QAccessibleActionInterface* actions = iface ? iface->actionInterface() : nullptr;
    return actions ? actions->actionNames() : QStringList{};
}

QString SemanticsAudit::summary(const QString& screen) const {
    return QStringLiteral("%1: controls %2, named %3, usable %4, kinds pressed by the keys %5, with keys of their own %6")
        .arg(screen)
        .arg(controls)
        .arg(named)
        .arg(usable)
        .arg(keyPressed)
        .arg(ownKeys);
}

SemanticsAudit auditSemantics(QWidget* root) {
    SemanticsAudit audit;
    QList<QWidget*> all{root};
    all += root->findChildren<QWidget*>();
    QStringList pressedKinds;
    QList<QPointer<QWidget>> guarded(all.begin(), all.end());
    for (const QPointer<QWidget>& at : guarded) {
        QWidget* w = at.data();
        if (!w) continue;
        if (!w->isVisible() || w->width() <= 0 || w->height() <= 0) continue;
        if (!takesInput(w) || isScaffolding(w) || platform::isHiddenFromSemantics(w)) continue;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        if (iface && isKeyScope(w, iface)) continue;
        ++audit.controls;
        if (!iface) {
            audit.faults << describe(w) + QStringLiteral(": no interface");
            continue;
        }
        QStringList missing;
        const QAccessible::Role role = iface->role();
        bool tapped = false;
        if (isContainer(role) && iface->childCount() > 0) {
            // A row of parts drawn by one widget: each part is a control of its own.
            bool allNamed = true;
            for (int i = 0; i < iface->childCount(); ++i) {
                QAccessibleInterface* part = iface->child(i);
                const QStringList lacks = shortfalls(part);
                if (!part || !isArabicText(part->text(QAccessible::Name))) allNamed = false;
                for (const QString& l : lacks) missing << QStringLiteral("part %1: %2").arg(i).arg(l);
                tapped = tapped || offersTap(part);
            }
            if (allNamed) ++audit.named;
        } else {
            if (isArabicText(iface->text(QAccessible::Name))) ++audit.named;
            missing = shortfalls(iface);
            tapped = offersTap(iface);
        }
        // What takes a tap takes the Tab focus too; the parts of a row or grid are reached
        // through their holder, which walks them by the arrows.
        const bool reachable = (w->focusPolicy() & Qt::TabFocus) && w->isEnabled();
        if (tapped && !reachable) missing << QStringLiteral("takes a tap but not the Tab focus");
        // One of each kind is pressed from the keyboard.
        const QString kind = QString::fromLatin1(w->metaObject()->className());
        if (tapped && reachable && missing.isEmpty() && !pressedKinds.contains(kind)) {
            pressedKinds << kind;
            const QString fault = keyPressFault(w);
            if (fault.isEmpty()) ++audit.keyPressed;
            else if (fault == QLatin1String("-")) ++audit.ownKeys;
            else missing << fault;
        }
        if (missing.isEmpty()) ++audit.usable;
        else audit.faults << describe(w) + QStringLiteral(": ") + missing.join(QStringLiteral("; "));
    }
    return audit;
}

SemanticsAudit expectReadableScreen(QWidget* root, const QString& screen) {
    const SemanticsAudit audit = auditSemantics(root);
    appendTableRow(root, screen, audit);
    std::printf("[semantics] %s\n", qPrintable(audit.summary(screen)));
    std::fflush(stdout);
    // Every control a screen reader reaches is named and usable; what falls short is listed.
    for (const QString& fault : audit.faults) std::printf("[semantics]   %s\n", qPrintable(fault));
    std::fflush(stdout);
    EXPECT_TRUE(audit.faults.isEmpty()) << qPrintable(screen) << "\n" << qPrintable(audit.faults.join(QLatin1Char('\n')));
    EXPECT_GT(audit.controls, 0) << qPrintable(screen);
    EXPECT_EQ(audit.usable, audit.controls) << qPrintable(screen);
    return audit;
}

QList<QWidget*> expectReadingTabOrder(QWidget* window, const QString& screen, int maxSteps) {
    QList<QWidget*> reached;
    QStringList wrong;
    QPointer<QWidget> before;
    auto rectOf = [window](const QWidget* w) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); };
    auto name = [](const QWidget* w) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(w));
        const QString text = iface ? iface->text(QAccessible::Name) : QString();
        return describe(w) + (text.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(text.left(24)));
    };
    // From no focus, the first press lands on the first control and the round ends back there.
    if (QWidget* focus = QApplication::focusWidget(); focus && window->isAncestorOf(focus)) focus->clearFocus();
    for (int i = 0; i < maxSteps; ++i) {
        userKey(window, Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (!now || !window->isAncestorOf(now)) break;
        if (reached.contains(now)) break;  // round
        reached << now;
        if (before) {
            // Both measured now: a step may have scrolled them.
            const QRect a = rectOf(before), b = rectOf(now);
            const int rowShare = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
            const int columnShare = std::min(a.right(), b.right()) - std::max(a.left(), b.left());
            const bool sameRow = rowShare > std::min(a.height(), b.height()) / 2;
            const bool sameColumn = columnShare > std::min(a.width(), b.width()) / 2;
            if (sameRow && !sameColumn && b.center().x() > a.center().x())
                wrong << QStringLiteral("%1 then %2: back to the right in one row").arg(name(before), name(now));
            else if (sameColumn && !sameRow && b.center().y() < a.center().y())
                wrong << QStringLiteral("%1 then %2: back up in one column").arg(name(before), name(now));
        }
        before = now;
    }
    std::printf("[tab order] %s: %d controls\n", qPrintable(screen), int(reached.size()));
    for (const QWidget* w : reached) std::printf("[tab order]   %s\n", qPrintable(name(w)));
    std::fflush(stdout);
    EXPECT_GT(reached.size(), 0) << qPrintable(screen);
    EXPECT_TRUE(wrong.isEmpty()) << qPrintable(screen) << "\n" << qPrintable(wrong.join(QLatin1Char('\n')));
    return reached;
}

QAccessibleInterface* findByName(QWidget* root, const QString& name) {
    QList<QWidget*> all{root};
    all += root->findChildren<QWidget*>();
    for (QWidget* w : all) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        if (iface && iface->text(QAccessible::Name) == name) return iface;
    }
    return nullptr;
}

}  // namespace testing_support
