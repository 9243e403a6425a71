#pragma once
// The four moves of a card deck, in index order, and the handle through which the action bar and
// the keys ask the deck for a move. The deck answers by animating its top card and then reporting
// the committed move as if it had been swiped.

#include <QObject>
#include <QString>

#include <optional>

namespace app {

enum class SwipeDeckAction { next, revision, skip, back };

// "next", "revision", "skip", "back"
QString swipeDeckActionName(SwipeDeckAction action);

class SwipeDeckController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void next() { emit triggered(SwipeDeckAction::next); }
    void revision() { emit triggered(SwipeDeckAction::revision); }
    void skip() { emit triggered(SwipeDeckAction::skip); }
    void back() { emit triggered(SwipeDeckAction::back); }
    void trigger(SwipeDeckAction action) { emit triggered(action); }

signals:
    // A move asked for from outside the deck (buttons, keys).
    void triggered(app::SwipeDeckAction action);
};

}  // namespace app

Q_DECLARE_METATYPE(app::SwipeDeckAction)
