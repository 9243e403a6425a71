/*
 * Shows one tools section at a time out of a stack of lazily built bodies, and moves between them
 * by keyboard. The board listens to the controller's current section and the shell's current tab,
 * and both lead to one sync that tells the stack what to show and whether it may build. The
 * shortcut wrapper sits around a child widget and watches the application's events; a chord
 * changes the section on the controller, and the board then follows that change instead of being
 * called directly.
 */
#include "app/presentation/tools/widgets/tools_board.widget.h"

#include "app/infrastructure/layout/focus.h"
#include "app/presentation/main/shell.open.h"
#include "app/presentation/tools/controllers/tools.controller.h"
#include "app/presentation/tools/screens/tools_section.screen.h"
#include "app/presentation/tools/widgets/tools_section.style.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/views/ticker.h"

#include <QApplication>
#include <QKeyEvent>

namespace app {

// ---------------------------------------------------------------------------------------------
// The stack

ToolsSectionStack::ToolsSectionStack(Builder builder, QWidget* parent) : QWidget(parent), builder_(std::move(builder)) {
    setObjectName(QStringLiteral("tools.sectionStack"));
    // Each slot starts with a hidden empty box, so a section asked for while the tab is inactive
    // still has a child to show.
    for (size_t i = 0; i < slots_.size(); ++i) {
        auto* empty = new QWidget(this);
        empty->setObjectName(QStringLiteral("tools.sectionStack.empty"));
        empty->hide();
        slots_[i] = empty;
    }
}

// The visited list decides, not the slot: an unvisited slot holds only its placeholder, which must
// not pass for a body.
QWidget* ToolsSectionStack::body(ToolsSection section) const {
    return visited_.contains(section) ? slots_[size_t(boardIndexOf(section))].data() : nullptr;
}

QWidget* ToolsSectionStack::shownChild() const { return slots_[size_t(boardIndexOf(section_))].data(); }

// Building happens once per section and only while active. If progress is shown inactive, its
// placeholder appears and nothing is marked visited; the next call with active true builds the
// body in the same slot.
void ToolsSectionStack::show(ToolsSection section, bool active) {
    section_ = section;
    if (active && !visited_.contains(section)) {
        visited_.append(section);
        const size_t at = size_t(boardIndexOf(section));
        QWidget* built = builder_ ? builder_(section, this) : nullptr;
        // A missing builder or a null result still yields a plain widget, so the visited section
        // has a body and is not built again.
        if (!built) built = new QWidget(this);
        // The stack must be the parent: it sizes its children to its own rect and Qt deletes them
        // with it.
        if (built->parentWidget() != this) built->setParent(this);
        if (slots_[at]) slots_[at]->deleteLater();
        slots_[at] = built;
        built->setGeometry(rect());
    }
    QWidget* shown = shownChild();
    for (const QPointer<QWidget>& child : slots_) {
        if (!child) continue;
        // A section that is not shown keeps its state and stops its animations.
        platform::Ticker::setMuted(child, child != shown);
        if (child != shown) child->hide();
    }
    if (shown) {
        shown->setGeometry(rect());
        shown->show();
    }
}

void ToolsSectionStack::resizeEvent(QResizeEvent*) {
    for (const QPointer<QWidget>& child : slots_)
        if (child) child->setGeometry(rect());
}

// ---------------------------------------------------------------------------------------------
// The board

ToolsSectionStack::Builder& ToolsBoard::bodyBuilderOverride() {
    static ToolsSectionStack::Builder builder;
    return builder;
}

ToolsBoard::ToolsBoard(double topInset, ToolTourKeys keys, QWidget* parent)
    : QWidget(parent), topInset_(topInset), keys_(std::move(keys)) {
    setObjectName(QStringLiteral("tools.board"));
    ToolsController::boardMounted();
    stack_ = new ToolsSectionStack(
        [this](ToolsSection section, QWidget* parent) {
            // Looked up at each build, so an override installed later still applies to the
            // sections not built yet.
            if (bodyBuilderOverride()) return bodyBuilderOverride()(section, parent);
            return toolsSectionBody(section, keys_, topInset_, parent);
        },
        this);
    // Either source may be absent. The explicit sync below sets the first state without waiting
    // for a change.
    if (ToolsController* tools = ToolsController::to())
        platform::ever(tools->currentSection, this, [this] { sync(); });
    if (const platform::Rx<ShellTab>* tab = shellCurrentTab()) platform::ever(*tab, this, [this] { sync(); });
    sync();
}

ToolsBoard::~ToolsBoard() { ToolsController::boardUnmounted(); }

void ToolsBoard::sync() {
    ToolsController* tools = ToolsController::to();
    const platform::Rx<ShellTab>* tab = shellCurrentTab();
    // Without a controller the board rests on progress.
    const ToolsSection section = tools ? tools->currentSection.peek() : ToolsSection::progress;
    // Outside the shell (a page of its own) the board is always the one in front.
    const bool active = !tab || tab->peek() == ShellTab::tools;
    stack_->show(section, active);
}

void ToolsBoard::resizeEvent(QResizeEvent*) { stack_->setGeometry(rect()); }

QWidget* toolsSectionBody(ToolsSection section, const ToolTourKeys& keys, double topInset, QWidget* parent) {
    return toolsSectionPageBody(section, keys, topInset, parent);
}

// ---------------------------------------------------------------------------------------------
// The shortcuts

ToolsBoardShortcuts::ToolsBoardShortcuts(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
    setObjectName(QStringLiteral("tools board shortcuts"));
    // Tab traversal passes it by: holding it is an idle focus.
    setFocusPolicy(Qt::ClickFocus);
    if (child_) {
        child_->setParent(this);
        child_->show();
    }
    // On the application, the filter sees a key before the focused descendant does. The destructor
    // removes it again.
    qApp->installEventFilter(this);
}

ToolsBoardShortcuts::~ToolsBoardShortcuts() {
    qApp->removeEventFilter(this);
    if (hasFocus()) releaseIdleFocus(this);
}

// After this the wrapper neither sizes nor deletes the child; the caller has to take it over.
QWidget* ToolsBoardShortcuts::releaseChild() {
    QWidget* c = child_;
    if (c) c->setParent(nullptr);
    child_ = nullptr;
    return c;
}

// Ctrl or Meta is required and Alt rules the key out. Ctrl+Shift+Tab may come as Tab with Shift or
// as Backtab, and both give -1. Shift does not change the page keys: Ctrl+Shift+Page Down is still
// +1.
std::optional<int> ToolsBoardShortcuts::stepFor(const QKeyEvent& e) {
    const Qt::KeyboardModifiers m = e.modifiers();
    if (m & Qt::AltModifier) return std::nullopt;
    if (!(m & (Qt::ControlModifier | Qt::MetaModifier))) return std::nullopt;
    switch (e.key()) {
    case Qt::Key_Tab: return (m & Qt::ShiftModifier) ? -1 : 1;
    case Qt::Key_Backtab: return -1;
    case Qt::Key_PageDown: return 1;
    case Qt::Key_PageUp: return -1;
    default: return std::nullopt;
    }
}

bool ToolsBoardShortcuts::handleKey(const QKeyEvent& e) {
    const std::optional<int> step = stepFor(e);
    if (!step || isEditingText()) return false;
    ToolsController* tools = ToolsController::to();
    if (!tools) return false;
    // The step wraps: +1 from the Muslim tools, the last in the board's order, opens progress.
    tools->openSection(boardStep(tools->currentSection.peek(), *step));
    return true;
}

bool ToolsBoardShortcuts::owns(QObject* receiver) const {
    // Application filters also see events sent to window objects and other non-widgets. They fail
    // this cast, so a key is taken only at a widget inside the wrapper.
    auto* w = qobject_cast<QWidget*>(receiver);
    if (!w || !isVisible()) return false;
    if (w != this && !isAncestorOf(w)) return false;
    // Nothing may lie above the board's route.
    if (auto* nav = platform::Nav::tryInstance()) {
        QWidget* top = nav->surfaceOf(nav->current().id);
        if (top && top != this && !top->isAncestorOf(this)) return false;
    }
    return true;
}

void ToolsBoardShortcuts::claim() {
    if (hasFocus()) return;
    if (auto* nav = platform::Nav::tryInstance()) {
        // A surface that does not contain the wrapper means another route is in front, and
        // hovering must not pull the focus from it.
        QWidget* top = nav->surfaceOf(nav->current().id);
        if (top && !top->isAncestorOf(this)) return;
    }
    claimIdleFocus(this, this);
}

bool ToolsBoardShortcuts::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    // Qt asks with ShortcutOverride first; accepting it makes the key arrive as an ordinary
    // KeyPress, where the step is taken. Acting on both would move two sections.
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        if (!owns(watched)) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!stepFor(*key) || isEditingText()) return false;
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();  // ours before any shortcut or focus step takes it
            return true;
        }
        // Without a controller this is false and the key goes on to its receiver.
        return handleKey(*key);
    }
    case QEvent::MouseButtonPress:
        // The press still reaches the control under it.
        if (owns(watched)) claim();
        return false;
    default: return false;
    }
}

void ToolsBoardShortcuts::resizeEvent(QResizeEvent*) {
    if (child_) child_->setGeometry(rect());
}

void ToolsBoardShortcuts::enterEvent(QEnterEvent*) { claim(); }

void ToolsBoardShortcuts::leaveEvent(QEvent*) { releaseIdleFocus(this); }

}  // namespace app
