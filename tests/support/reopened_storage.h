#pragma once
// The main key-value container as a restart finds it: written as an earlier run did, closed,
// and opened again from its file.

#include "app/infrastructure/helpers/storage_provider.h"
#include "platform/storage/key_value_container.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace testing_support {

inline std::shared_ptr<app::StorageProviderImpl> reopenedAfter(const QTemporaryDir& dir,
                                                               const std::function<void(app::StorageProvider&)>& write) {
    {
        auto before = app::StorageProviderImpl::open(app::kMainStorageName, dir.path());
        write(*before);
    }
    platform::storage::KeyValueContainer::closeAllForTests();
    return app::StorageProviderImpl::open(app::kMainStorageName, dir.path());
}

}  // namespace testing_support
