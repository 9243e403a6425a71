#pragma once
// The one road of a dictionary lookup: the offline reader first (when the offline database is
// registered), the service only when the database has no row. An error of the offline read is
// a failure and propagates; it is never a reason to go online.
//
//   auto lookup = offlineFirst(rootsReader(), [root](OfflineRootsReader& r) { return r.loadRootByRootKey(root); },
//                              [this, root] { return roots_->search(root); });
//   RootSearchResult found = co_await std::move(lookup);

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <type_traits>

namespace app {

namespace offline_first_detail {
template <typename T>
struct TaskValue;
template <typename T>
struct TaskValue<QCoro::Task<T>> {
    using type = T;
};
}  // namespace offline_first_detail

// reader: null without the offline database. offline(Reader&) gives a task of an optional
// answer; online() a task of the answer.
template <typename Reader, typename Offline, typename Online>
auto offlineFirst(std::shared_ptr<Reader> reader, Offline offline, Online online)
    -> QCoro::Task<typename offline_first_detail::TaskValue<std::invoke_result_t<Online&>>::type> {
    using T = typename offline_first_detail::TaskValue<std::invoke_result_t<Online&>>::type;
    std::optional<T> found;
    if (reader) {
        auto stored = offline(*reader);
        found = co_await std::move(stored);
    }
    if (!found) {
        auto asked = online();
        found = co_await std::move(asked);
    }
    T value = std::move(*found);
    co_return value;
}

}  // namespace app
