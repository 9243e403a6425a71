/*
 * Brings up the index page and opens a named index on it. The push runs detached while the lookup
 * goes on, so the caller gets its answer without waiting for the user to leave the page.
 */
#include "app/presentation/root_index/root_index.open.h"

#include "app/presentation/root_index/controllers/root_index.controller.h"
#include "app/presentation/root_index/root_index.screen.h"
#include "platform/async/detach.h"
#include "platform/registry/registry.h"

namespace app {

platform::Page rootIndexPage() {
    return platform::Page{QString::fromLatin1(kRootIndexPageRoute), [] { return new RootIndexPage; }, nullptr, std::nullopt};
}

QCoro::Task<bool> openRootIndexPage(QString name, std::optional<QString> type, std::optional<QString> topic) {
    auto& reg = platform::Registry::instance();
    if (!reg.isRegistered<RootIndexController>()) co_return false;
    std::shared_ptr<RootIndexController> controller = reg.findShared<RootIndexController>();
    controller->deckOpen = false;
    platform::Nav* nav = platform::Nav::tryInstance();
    if (nav && nav->hasRoute(QString::fromLatin1(kRootIndexPageRoute))) {
        // Not awaited: the page stays until the user leaves it; its deck closes with it.
        platform::detach([](platform::Nav* n, std::weak_ptr<RootIndexController> weak) -> QCoro::Task<> {
            // The navigator and controller arrive as parameters because captures would die with
            // the temporary lambda at the first suspension. The weak pointer keeps a long-open
            // page from holding the controller alive.
            auto pushed = n->push(QString::fromLatin1(kRootIndexPageRoute));
            co_await std::move(pushed);
            if (auto c = weak.lock()) c->deckOpen = false;
        }(nav, controller));
    }
    auto opening = controller->openIndexByName(name, topic, type);
    const bool opened = co_await std::move(opening);
    // The user may have moved on during the lookup, so only this page is popped.
    if (!opened && nav && nav->current().name == QLatin1String(kRootIndexPageRoute)) nav->pop();
    co_return opened;
}

}  // namespace app
