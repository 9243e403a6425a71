#pragma once
// A registered object in shared ownership, or null when nothing is registered: for coroutines and
// callbacks that must keep it alive, or hold it weakly, past the moment they looked it up.

#include "platform/registry/registry.h"

#include <memory>

namespace platform {

template <typename T>
std::shared_ptr<T> tryFindShared(const QString& tag = {}) {
    Registry& r = Registry::instance();
    return r.isRegistered<T>(tag) ? r.findShared<T>(tag) : nullptr;
}

}  // namespace platform
