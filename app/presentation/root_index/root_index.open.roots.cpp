/*
 * Free functions through which other features read and refresh the root index's data without
 * holding its controller. The controller is looked up in the registry on each call; the plain
 * reads answer from what it holds at that moment, while the loading ones are coroutines that await
 * its own tasks.
 */
#include "app/presentation/root_index/root_index.open.h"

#include "app/presentation/root_index/controllers/root_index.controller.h"
#include "platform/registry/registry.h"

namespace app {

namespace {

// Hands out a strong reference, which each coroutine below keeps in its frame so that the
// controller outlives the suspension.
std::shared_ptr<RootIndexController> rootIndex() {
    auto& r = platform::Registry::instance();
    return r.isRegistered<RootIndexController>() ? r.findShared<RootIndexController>() : nullptr;
}

}  // namespace

bool hasRootIndex() { return platform::Registry::instance().isRegistered<RootIndexController>(); }

// The pointer leads into the controller's own list, so it must not be kept past the controller's
// life.
const QList<RootModel>* rootIndexRoots() {
    auto* index = platform::tryFind<RootIndexController>();
    return index ? &index->allRoots : nullptr;
}

QStringList rootIndexRootTexts() {
    QStringList texts;
    if (const QList<RootModel>* roots = rootIndexRoots()) {
        texts.reserve(roots->size());
        for (const RootModel& r : *roots)
            if (r.root) texts << *r.root;
    }
    return texts;
}

QCoro::Task<> loadRootIndexRoots() {
    std::shared_ptr<RootIndexController> index = rootIndex();
    if (!index) co_return;
    auto loading = index->loadRoots();
    co_await std::move(loading);
}

QCoro::Task<> refreshRootIndexUserGroups() {
    std::shared_ptr<RootIndexController> index = rootIndex();
    if (!index) co_return;
    auto refreshing = index->refreshUserGroups();
    co_await std::move(refreshing);
}

QCoro::Task<std::optional<DrillGroup>> learnableGroupInRootIndex(QString name, std::optional<QString> topic,
                                                                 std::optional<QString> type) {
    std::shared_ptr<RootIndexController> index = rootIndex();
    if (!index) co_return std::nullopt;
    auto asking = index->learnableGroupForIndex(std::move(name), std::move(topic), std::move(type));
    co_return co_await std::move(asking);
}

}  // namespace app
