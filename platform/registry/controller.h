#pragma once
// The base of every controller: a QObject with the registry's lifecycle hooks.
//
// A controller's coroutines take `auto alive = keepAlive();` at their start: the controller then
// outlives its removal until they end, and after every co_await they check isClosed() and stop.

#include "platform/registry/lifecycle.h"

#include <QObject>

#include <memory>

namespace platform {

class Controller : public QObject, public Lifecycle, public std::enable_shared_from_this<Controller> {
    Q_OBJECT
public:
    explicit Controller(QObject* parent = nullptr) : QObject(parent) {}
    ~Controller() override = default;

    // Shared ownership for a pending coroutine. Empty when the controller is not held by a
    // shared_ptr (constructed on the stack in a test, say).
    std::shared_ptr<Controller> keepAlive() {
        return weak_from_this().lock();
    }
};

}  // namespace platform
