#pragma once
// The focus scope under every game page: it takes the keyboard when the page shows (and back
// when any click inside it is released, unless text is being edited), and routes each key-down to the key
// listeners registered below it, higher priority first and, among equals, the newest first; then
// to its own handler; and an Escape nobody took runs its escape action. No key reaches a game
// while a text field is edited.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QKeyEvent;

namespace app {

enum class GameKeyResult { handled, ignored, skipRemainingHandlers };
using GameKeyHandler = std::function<GameKeyResult(const QKeyEvent&)>;

class GameKeyListener;

class GameKeyboardScope : public QWidget {
    Q_OBJECT
public:
    explicit GameKeyboardScope(QWidget* parent = nullptr);
    ~GameKeyboardScope() override;

    // The page content, filling the scope.
    void setContent(QWidget* content);
    GameKeyHandler onKey;
    std::function<void()> onEscape;

    // The answer to one key event (tests and the event path).
    GameKeyResult dispatch(const QKeyEvent& event);
    int listenerCount() const { return int(listeners_.size()); }
    // Takes the keyboard back unless text is being typed or the scope is hidden.
    void reclaim();
    // Nearest scope at or above the widget.
    static GameKeyboardScope* of(QWidget* widget);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    friend class GameKeyListener;
    void registerListener(GameKeyListener* listener);
    void unregisterListener(GameKeyListener* listener);

    QList<QPointer<GameKeyListener>> listeners_;
    qint64 nextNumber_ = 0;
};

// A key handler registered with the nearest scope above its host widget while the host is in
// such a scope; it follows the host when the host moves in the tree.
class GameKeyListener : public QObject {
    Q_OBJECT
public:
    GameKeyListener(QWidget* host, GameKeyHandler handler, qint64 priority = 0, bool enabled = true);
    ~GameKeyListener() override;

    GameKeyHandler handler;
    qint64 priority = 0;
    bool enabled = true;
    qint64 registrationNumber() const { return number_; }
    GameKeyboardScope* scope() const { return scope_; }
    // Looks for the scope again (the host moved).
    void attach();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    friend class GameKeyboardScope;
    QPointer<QWidget> host_;
    QPointer<GameKeyboardScope> scope_;
    qint64 number_ = 0;
};

}  // namespace app
