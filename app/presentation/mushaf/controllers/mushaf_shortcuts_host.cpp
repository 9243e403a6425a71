/*
 * Turns key presses into reader actions and keeps the keyboard focus where those presses arrive.
 * MushafShortcuts wraps the reader's content, passes page, screenful and surah-edge keys to the
 * reading controller, and uses Escape to close whatever lies on top. MushafPanel wraps a side
 * column and handles Home and End for the list in it. The two meet in the static set of living
 * panels: while one of them holds the focus, the reader's navigation keys stand still.
 */
#include "app/presentation/mushaf/controllers/mushaf_shortcuts_host.h"

#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/mushaf/controllers/mushaf.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_find_key_helper.h"
#include "app/presentation/mushaf/controllers/mushaf_search.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_selection.controller.h"
#include "app/infrastructure/widgets/text_editing.h"
#include "platform/async/detach.h"
#include "platform/registry/registry.h"
#include "platform/views/curves.h"
#include "platform/views/ticker.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>

namespace app {

namespace {

using platform::detach;

// No margins and no spacing, so the wrapper takes no room of its own; null content leaves an empty
// layout.
void fill(QWidget* host, QWidget* content) {
    auto* layout = cardColumn(host, {0, 0, 0, 0}, 0);
    if (content) layout->addWidget(content);
}

// Single keys take no modifier (the keypad flag aside).
bool plain(const QKeyEvent& event) { return (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier; }

}  // namespace

MushafShortcuts::MushafShortcuts(QWidget* content, MushafShortcutsScaffold scaffold, QWidget* parent)
    : QWidget(parent), scaffold_(std::move(scaffold)) {
    setObjectName(QStringLiteral("mushaf"));
    // Takes the focus by click or by code, never by Tab.
    setFocusPolicy(Qt::ClickFocus);
    fill(this, content);
    focusWatch_.watch(this, [this] { reclaimFocus(); });
}

MushafShortcuts::~MushafShortcuts() = default;

MushafController* MushafShortcuts::mushaf() {
    // A failed lookup is not kept, so a controller registered later is found at the next call.
    // search() and selection() work the same way.
    if (!mushaf_) mushaf_ = platform::tryFind<MushafController>();
    return mushaf_;
}
MushafSearchController* MushafShortcuts::search() {
    if (!search_) search_ = platform::tryFind<MushafSearchController>();
    return search_;
}
MushafSelectionController* MushafShortcuts::selection() {
    if (!selection_) selection_ = platform::tryFind<MushafSelectionController>();
    return selection_;
}

void MushafShortcuts::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

void MushafShortcuts::reclaimFocus() {
    if (!isVisible() || hasFocus()) return;
    // Another control (a text field, a panel's list, a sheet) legitimately holds the focus.
    QWidget* focus = QApplication::focusWidget();
    // Focus on the window or on another ancestor means no control is using it, so it may be taken
    // back, as it may when nothing has it.
    if (focus && !(focus == window() || focus->isAncestorOf(this))) return;
    // Without the callback the route counts as current. With it, a reader covered by another route
    // does not pull the focus away.
    const bool current = scaffold_.routeIsCurrent ? scaffold_.routeIsCurrent() : true;
    if (current) setFocus(Qt::OtherFocusReason);
}

bool MushafShortcuts::canNavigate() {
    auto* s = search();
    return !textIsBeingEdited() && !(s && s->isOpen.peek()) && !MushafPanel::holdsFocus();
}

// Tests the same three conditions that dismiss() acts on. They must stay in step, since event()
// claims Escape on this answer alone.
bool MushafShortcuts::canDismiss() {
    auto* s = search();
    auto* sel = selection();
    return (scaffold_.drawerOpen && scaffold_.drawerOpen()) || (s && s->isOpen.peek()) ||
           (sel && sel->studyPane.peek().has_value());
}

// Without a controller nothing happens, yet keyPressEvent still accepts the key. The other intents
// behave alike.
void MushafShortcuts::invoke(MushafTurnPageIntent intent) {
    if (auto* m = mushaf()) detach(m->turnPageBy(intent.forward));
}
void MushafShortcuts::invoke(MushafScreenfulIntent intent) {
    if (auto* m = mushaf()) detach(m->scrollScreenful(intent.forward));
}
void MushafShortcuts::invoke(MushafSurahEdgeIntent intent) {
    if (auto* m = mushaf()) detach(m->goToSurahEdge(intent.start));
}
void MushafShortcuts::invoke(MushafSearchIntent) {
    if (auto* s = search()) s->open();
}

// Closes one layer per call, in the order drawer, search, study pane: with all three open, Escape
// has to be pressed three times.
bool MushafShortcuts::dismiss() {
    if (scaffold_.drawerOpen && scaffold_.drawerOpen()) {
        if (scaffold_.closeDrawer) scaffold_.closeDrawer();
        return true;
    }
    if (auto* s = search(); s && s->isOpen.peek()) {
        s->close();
        return true;
    }
    if (auto* sel = selection(); sel && sel->studyPane.peek()) {
        sel->closeStudyPane(sel->studyPane.peek());
        return true;
    }
    return false;
}

bool MushafShortcuts::event(QEvent* event) {
    // Escape is also the navigator's shortcut for sheets; while the reader has something to
    // dismiss, the key is the reader's.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && plain(*key) && canDismiss()) {
            // Accepting the override makes Qt deliver Escape as an ordinary key press, which then
            // reaches keyPressEvent instead of triggering the shortcut.
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void MushafShortcuts::keyPressEvent(QKeyEvent* event) {
    // Tested ahead of the checks below, which would turn away a key held with Ctrl and any key
    // typed while text is being edited.
    if (isFindShortcut(*event)) {
        invoke(MushafSearchIntent{});
        return event->accept();
    }
    if (event->key() == Qt::Key_Escape && plain(*event)) {
        if (canDismiss() && dismiss()) return event->accept();
        // An ignored key event travels on to the parent widget, so Escape stays useful when there
        // is nothing to dismiss.
        return event->ignore();
    }
    if (!plain(*event) || !canNavigate()) return event->ignore();
    switch (event->key()) {
        // Left means forward because the pages run from right to left.
        case Qt::Key_Left: invoke(MushafTurnPageIntent{true}); break;
        case Qt::Key_Right: invoke(MushafTurnPageIntent{false}); break;
        case Qt::Key_PageDown: invoke(MushafScreenfulIntent{true}); break;
        case Qt::Key_PageUp: invoke(MushafScreenfulIntent{false}); break;
        case Qt::Key_Home: invoke(MushafSurahEdgeIntent{true}); break;
        case Qt::Key_End: invoke(MushafSurahEdgeIntent{false}); break;
        default: return event->ignore();
    }
    event->accept();
}

// Created at first use. The constructor adds each panel and the destructor removes it, so
// holdsFocus() meets only living ones.
QSet<MushafPanel*>& MushafPanel::nodes() {
    static QSet<MushafPanel*> panels;
    return panels;
}

MushafPanel::MushafPanel(QWidget* content, QWidget* parent) : QWidget(parent), tween_(new platform::TweenRunner(this)) {
    setObjectName(QStringLiteral("mushaf panel"));
    setFocusPolicy(Qt::NoFocus);  // it only groups the focus of its column's controls
    fill(this, content);
    nodes().insert(this);
}

MushafPanel::~MushafPanel() { nodes().remove(this); }

bool MushafPanel::holdsFocus() {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return false;
    for (MushafPanel* panel : nodes())
        if (panel == focus || panel->isAncestorOf(focus)) return true;
    return false;
}

// Runs when the focused control lets the key pass. Other keys are ignored and climb further, but
// canNavigate() keeps the reader from turning pages with them while the focus is in here.
void MushafPanel::keyPressEvent(QKeyEvent* event) {
    const bool edge = event->key() == Qt::Key_Home || event->key() == Qt::Key_End;
    if (!edge || !plain(*event) || textIsBeingEdited()) return event->ignore();
    toEdge(event->key() == Qt::Key_Home);
    event->accept();
}

void MushafPanel::toEdge(bool toStart) {
    QAbstractScrollArea* area = nullptr;
    // Climbs from the focused widget and stops at the nearest scroll area, so in nested areas the
    // inner one moves. The panel itself ends the climb.
    for (QWidget* w = QApplication::focusWidget(); w && w != this; w = w->parentWidget())
        if ((area = qobject_cast<QAbstractScrollArea*>(w))) break;
    if (!area) return;
    QScrollBar* bar = area->verticalScrollBar();
    // Guarded because the list may be destroyed while the animation is still running.
    const QPointer<QScrollBar> target(bar);
    // The target is read once at the start: End pressed at 120 with a maximum of 900 runs from 120
    // to 900, even if the list grows meanwhile.
    tween_->run({double(bar->value()), double(toStart ? bar->minimum() : bar->maximum()), kEdgeScrollMs,
                 platform::Curves::easeOutCubic},
                [target](double v) {
                    if (target) target->setValue(qRound(v));
                });
}

}  // namespace app
