#include "app/presentation/shared/games/game_keyboard_scope.h"

#include "app/infrastructure/layout/focus.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/shared/games/game_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

GameKeyboardScope::GameKeyboardScope(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("GameKeyboardScope"));
    // Clicks focus it; Tab never stops on it.
    setFocusPolicy(Qt::ClickFocus);
    cardColumn(this, {0, 0, 0, 0}, 0);
    qApp->installEventFilter(this);
}

GameKeyboardScope::~GameKeyboardScope() {
    for (const QPointer<GameKeyListener>& l : listeners_)
        if (l) l->scope_ = nullptr;
}

void GameKeyboardScope::setContent(QWidget* content) {
    layout()->addWidget(content);
    // Listeners made before their host joined the scope find it now.
    for (GameKeyListener* l : content->findChildren<GameKeyListener*>()) l->attach();
}

GameKeyboardScope* GameKeyboardScope::of(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* scope = qobject_cast<GameKeyboardScope*>(w)) return scope;
    return nullptr;
}

void GameKeyboardScope::registerListener(GameKeyListener* listener) {
    listeners_.removeAll(listener);
    listener->number_ = nextNumber_++;
    listeners_.append(listener);
}

void GameKeyboardScope::unregisterListener(GameKeyListener* listener) { listeners_.removeAll(listener); }

GameKeyResult GameKeyboardScope::dispatch(const QKeyEvent& event) {
    if (event.type() != QEvent::KeyPress) return GameKeyResult::ignored;
    if (isEditingText()) return GameKeyResult::ignored;
    const bool escape = event.key() == Qt::Key_Escape;
    const QWidget* focused = QApplication::focusWidget();
    if (focused && focused != this && !escape) return GameKeyResult::ignored;
    // A sorted copy: a handler may add or remove listeners while the key is dispatched.
    QList<QPointer<GameKeyListener>> order;
    for (const QPointer<GameKeyListener>& l : listeners_)
        if (l && l->enabled && l->handler) order.append(l);
    std::sort(order.begin(), order.end(), [](const QPointer<GameKeyListener>& a, const QPointer<GameKeyListener>& b) {
        if (a->priority != b->priority) return a->priority > b->priority;
        return a->number_ > b->number_;
    });
    for (const QPointer<GameKeyListener>& l : order) {
        if (!l) continue;
        const GameKeyResult r = l->handler(event);
        if (r != GameKeyResult::ignored) return r;
    }
    if (onKey) {
        const GameKeyResult r = onKey(event);
        if (r != GameKeyResult::ignored) return r;
    }
    if (escape && GameKeys::isKeyDown(event) && onEscape) {
        onEscape();
        return GameKeyResult::handled;
    }
    return GameKeyResult::ignored;
}

bool GameKeyboardScope::event(QEvent* e) {
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (e->type() == QEvent::ShortcutOverride) {
            // Keys a game takes are not app shortcuts while the scope has the keyboard; a scope
            // with no escape action leaves Escape to the app (a sheet closes on it).
            const bool escape = key->key() == Qt::Key_Escape;
            if (hasFocus() && !isEditingText() && !key->modifiers() && (!escape || onEscape)) e->accept();
            return QWidget::event(e);
        }
        if (dispatch(*key) != GameKeyResult::ignored) {
            e->accept();
            return true;
        }
        e->ignore();
        return false;
    }
    return QWidget::event(e);
}

bool GameKeyboardScope::eventFilter(QObject* watched, QEvent* e) {
    // The keyboard comes back once the click is over: a button that lost the focus while held
    // down would drop its press, and its release would click nothing.
    if (e->type() == QEvent::MouseButtonRelease) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && (w == this || isAncestorOf(w))) QTimer::singleShot(0, this, [this] { reclaim(); });
    }
    return QWidget::eventFilter(watched, e);
}

void GameKeyboardScope::reclaim() {
    if (!hasFocus() && !isEditingText() && isVisible()) setFocus(Qt::OtherFocusReason);
}

void GameKeyboardScope::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    QTimer::singleShot(0, this, [this] {
        if (hasFocus()) return;
        // A page comes up with the focus where the page under it left it (the hub's card that
        // opened it, still shown beneath) or where the window's focus chain handed it: nobody
        // chose that for this page, so the game's keys take the keyboard, as they do on a page
        // that came up with nothing focused. Text being typed and other windows keep theirs.
        const QWidget* f = QApplication::focusWidget();
        if (f && f->window() == window() && isVisible() && !isEditingText()) setFocus(Qt::OtherFocusReason);
        else claimIdleFocus(this, window());
    });
}

GameKeyListener::GameKeyListener(QWidget* host, GameKeyHandler handlerIn, qint64 priorityIn, bool enabledIn)
    : QObject(host), handler(std::move(handlerIn)), priority(priorityIn), enabled(enabledIn), host_(host) {
    if (host) host->installEventFilter(this);
    attach();
}

GameKeyListener::~GameKeyListener() {
    if (scope_) scope_->unregisterListener(this);
}

void GameKeyListener::attach() {
    GameKeyboardScope* found = GameKeyboardScope::of(host_);
    if (found == scope_) return;
    if (scope_) scope_->unregisterListener(this);
    scope_ = found;
    if (scope_) scope_->registerListener(this);
}

bool GameKeyListener::eventFilter(QObject* watched, QEvent* e) {
    if (watched == host_ && e->type() == QEvent::ParentChange) attach();
    return QObject::eventFilter(watched, e);
}

}  // namespace app
