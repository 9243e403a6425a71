/*
 * Connects the root page to the list sheets registered as RootListSheetsPort; without that port
 * each entry point quietly does nothing. A pick comes back through a callback, which finds the
 * controller afresh and starts the opening or search as a detached coroutine.
 */
#include "app/presentation/roots/widgets/root_list_sheets.h"

#include "app/presentation/roots/controllers/roots.controller.h"
#include "app/presentation/shared/roots/root_list_sheets_port.h"
#include "platform/async/detach.h"
#include "platform/registry/registry.h"

namespace app {

namespace {

// Gives shared ownership, so the controller outlives the coroutine it is passed to; null when none
// is registered.
std::shared_ptr<RootsController> rootsController() {
    auto& r = platform::Registry::instance();
    return r.tryFind<RootsController>() ? r.findShared<RootsController>() : nullptr;
}

}  // namespace

void showListContextSheet(RootsController* controller) {
    if (!controller || !controller->listContext.peek().isNotEmpty()) return;
    auto* sheets = platform::tryFind<RootListSheetsPort>();
    if (!sheets) return;
    // Copied, because the callback keeps the list after this function has returned.
    const RootListContext list = controller->listContext.peek();
    const auto& shown = controller->root.peek();
    const std::optional<QString> current = shown ? shown->root : std::nullopt;
    sheets->showRootList(list.title(), list.rows(), current, [list](const RootModel& row) {
        const int index = list.indexOf(row.root);
        std::shared_ptr<RootsController> c = rootsController();
        if (index < 0 || !c) return;
        // The values go in as parameters, not captures: parameters are copied into the coroutine's
        // frame, while captures would die with the temporary lambda at the first suspension.
        platform::detach([](std::shared_ptr<RootsController> c, int index) -> QCoro::Task<> {
            QCoro::Task<bool> opening = c->openListRow(index);
            co_await std::move(opening);
        }(c, index));
    });
}

void showTopicRootsBottomSheet(RootTopicRoot topic) {
    auto* sheets = platform::tryFind<RootListSheetsPort>();
    if (!sheets) return;
    // Passed as a function, so the current root is read when the sheet asks for it.
    auto current = []() -> std::optional<QString> {
        if (auto* c = platform::Registry::instance().tryFind<RootsController>(); c && c->root.peek()) return c->root.peek()->root;
        return std::nullopt;
    };
    sheets->showTopicRoots(topic, current, [topic](const RootModel& row, const QList<RootModel>& roots) {
        const TopicGroupList list(topic, roots);
        const QString text = row.root.value_or(QString()).trimmed();
        std::shared_ptr<RootsController> c = rootsController();
        // A row whose root is missing or only spaces starts no search.
        if (text.isEmpty() || !c) return;
        platform::detach([](std::shared_ptr<RootsController> c, QString text, RootListContext list) -> QCoro::Task<> {
            QCoro::Task<> searching = c->search(text, WordCategory::root, list);
            co_await std::move(searching);
        }(c, text, list));
    });
}

// The returned function is empty without the port, so test it before calling.
std::function<void()> rootListLearnAction(QString title, QList<RootModel> roots) {
    auto* sheets = platform::tryFind<RootListSheetsPort>();
    return sheets ? sheets->learnAction(std::move(title), std::move(roots)) : std::function<void()>();
}

}  // namespace app
