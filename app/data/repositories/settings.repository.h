#pragma once
// The storage and REST side of the settings: the declared stored settings, the required-update
// check and the offline data version lookup.

#include "app/data/repositories/settings_declarations.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace app {

class HttpHelper;

class SettingsRepository {
public:
    explicit SettingsRepository(std::shared_ptr<StorageProvider> storage, std::shared_ptr<HttpHelper> http = nullptr);
    virtual ~SettingsRepository() = default;

    // Any declared setting (settings_declarations.h); nullopt when nothing readable is stored.
    template <typename T>
    std::optional<T> get(const Setting<T>& setting) const {
        return SettingCodec<T>::read(*storage_, setting.storageKey());
    }
    template <typename T>
    void save(const Setting<T>& setting, const T& value) {
        SettingCodec<T>::write(*storage_, setting.storageKey(), value);
    }

    // GET "/v2/check-update" with the app's version; the body of a 2xx answer is ignored and
    // failures are raised as the REST client raises them.
    virtual QCoro::Task<> checkUpdate(QString version);
    // GET "/v2/offline/data-versions": the trimmed text of "root_data_version", or nullopt.
    virtual QCoro::Task<std::optional<QString>> fetchOfflineRootDataVersion();

protected:
    std::shared_ptr<StorageProvider> storage_;
    std::shared_ptr<HttpHelper> http_;
};

}  // namespace app
