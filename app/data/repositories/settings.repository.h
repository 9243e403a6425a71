#pragma once
// The storage and REST side of the settings: the five stored keys, the required-update check and
// the offline data version lookup.

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace app {

class HttpHelper;
class StorageProvider;

class SettingsRepository {
public:
    explicit SettingsRepository(std::shared_ptr<StorageProvider> storage, std::shared_ptr<HttpHelper> http = nullptr);
    virtual ~SettingsRepository() = default;

    static constexpr const char kThemeModeKey[] = "theme_mode";
    static constexpr const char kRemoveTransparencyKey[] = "remove_transparency";
    static constexpr const char kLauncherIconVariantKey[] = "launcher_icon_variant";
    static constexpr const char kWidgetTintKey[] = "widget_tint";
    static constexpr const char kReadingFontSizeKey[] = "reading_font_size";

    QCoro::Task<std::optional<int>> getThemeMode();
    void saveThemeMode(int mode);
    // False when nothing is stored.
    QCoro::Task<bool> getRemoveTransparency();
    void saveRemoveTransparency(bool value);
    std::optional<QString> getLauncherIconVariantSync() const;
    void saveLauncherIconVariant(const QString& storageId);
    std::optional<QString> getWidgetTintSync() const;
    void saveWidgetTint(const QString& id);
    // nullopt when nothing is stored or the text is not a number.
    std::optional<double> getReadingFontSizeSync() const;
    void saveReadingFontSize(double size);

    // GET "/v2/check-update" with the app's version; the body of a 2xx answer is ignored and
    // failures are raised as the REST client raises them.
    virtual QCoro::Task<> checkUpdate(QString version);
    // GET "/v2/offline/data-versions": the trimmed text of "root_data_version", or nullopt.
    virtual QCoro::Task<std::optional<QString>> fetchOfflineRootDataVersion();

    // The decimal text a size is stored as ("18.0", "17.5").
    static QString decimalText(double value);

protected:
    std::shared_ptr<StorageProvider> storage_;
    std::shared_ptr<HttpHelper> http_;
};

}  // namespace app
