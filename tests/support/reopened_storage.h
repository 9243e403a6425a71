#pragma once
// The main key-value container as a restart finds it: written as an earlier run did, closed,
// and opened again from its file.

#include "app/infrastructure/helpers/storage_provider.h"
#include "platform/storage/key_value_container.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace testing_support {

// The container of that folder as the next start finds it: every change written, the open
// containers closed, and the file read again into a new one.
inline std::shared_ptr<app::StorageProviderImpl> reopened(const QTemporaryDir& dir) {
    platform::storage::KeyValueContainer::closeAllForTests();
    return app::StorageProviderImpl::open(app::kMainStorageName, dir.path());
}

inline std::shared_ptr<app::StorageProviderImpl> reopenedAfter(const QTemporaryDir& dir,
                                                               const std::function<void(app::StorageProvider&)>& write) {
    {
        auto before = app::StorageProviderImpl::open(app::kMainStorageName, dir.path());
        write(*before);
    }
    return reopened(dir);
}

}  // namespace testing_support
