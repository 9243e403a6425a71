#pragma once
// The one holder of how mushaf pages are coloured: the page theme in force, the word colours by
// root, group and occurrence count, and the digit style. Every load builds a new resolver.

#include "app/data/models/mushaf/mushaf_theme.model.h"
#include "app/data/models/mushaf/word_color_resolver.h"
#include "app/infrastructure/helpers/setting.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "platform/registry/rx.h"

#include <QColor>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace app {

struct MushafLegendEntry {
    QString label;
    QColor color;
    bool operator==(const MushafLegendEntry&) const = default;
};

struct MushafLegendSnapshot {
    QList<MushafLegendEntry> occurrences;
    QList<MushafLegendEntry> roots;
    QList<MushafLegendEntry> groups;
    bool hasAny() const { return !occurrences.isEmpty() || !roots.isEmpty() || !groups.isEmpty(); }
};

// Insertion-ordered map of text keys: the stored JSON objects keep their order.
template <typename V>
using OrderedMap = std::vector<std::pair<QString, V>>;

// The page-theme choices; the word-colouring switches and colours are the reader's
// (QuranSettings).
namespace MushafColorSettings {
// A preset or custom theme id per appearance; absent until chosen or migrated.
inline const Setting<QString> lightTheme{"mushaf_theme_light", {}};
inline const Setting<QString> darkTheme{"mushaf_theme_dark", {}};
// MushafCustomTheme::encodeList().
inline const Setting<QString> customThemes{"mushaf_custom_themes", {}};
// A header style's name; nothing in the app writes it, the page override only clears it.
inline const Setting<QString> headerStyle{"mushaf_header_style", {}};
}  // namespace MushafColorSettings

class MushafColorConfigService {
public:
    // isDark: the app theme's brightness; defaults to the current app theme.
    explicit MushafColorConfigService(StorageProvider* storage, std::function<bool()> isDark = {});

    platform::Rx<int> configVersion = 0;

    QCoro::Task<> ensureLoaded();
    QCoro::Task<> bumpColorConfig();
    // The synchronous body of a load; `force` raises the version.
    void load(bool force, std::optional<bool> isDark = {});

    bool loaded() const { return loaded_; }
    int generation() const { return configVersion.peek(); }
    std::shared_ptr<const WordColorResolver> resolver() const { return resolver_; }
    const MushafPageTheme& pageTheme() const { return pageTheme_; }
    const MushafDigitStyle& digitStyle() const { return digitStyle_; }
    const MushafLegendSnapshot& legend() const { return legend_; }
    const QList<MushafCustomTheme>& customThemes() const { return customThemes_; }
    std::optional<MushafCustomTheme> customThemeById(const QString& id) const;

    // Root colouring.
    QCoro::Task<> setRootColor(QString root, QColor color);
    QCoro::Task<> removeRootColor(QString root);
    QCoro::Task<> toggleRootEnabled(QString root);
    // Group colouring.
    QCoro::Task<> setIndexGroupColor(QString key, QString type, QString id, QString name, QStringList roots,
                                     QColor color);
    QCoro::Task<> updateIndexGroupColor(QString key, QColor color);
    QCoro::Task<> toggleIndexGroupEnabled(QString key);
    QCoro::Task<> removeIndexGroupColor(QString key);
    // Custom themes.
    QCoro::Task<> deleteCustomTheme(QString id);

    // Page themes (mushaf_color_config.service.themes.cpp). Every write ends in a forced reload.
    // Selects a preset or custom theme under the key of its own brightness; an unknown id
    // selects the default of the appearance in force.
    QCoro::Task<> setPreset(QString id);
    // Stored after the others (a used id gets a fresh one); selected when it is of the
    // appearance in force. Returns the theme as stored.
    QCoro::Task<MushafCustomTheme> createCustomTheme(MushafCustomTheme theme);
    // Replaces the stored theme with the same id, in place; nothing for an unknown id.
    QCoro::Task<> updateCustomTheme(MushafCustomTheme theme);
    // An unsaved copy of a preset under a fresh id, named `name` or after the preset.
    static MushafCustomTheme draftFromPreset(const MushafThemePreset& preset, std::optional<QString> name = {});
    QList<MushafCustomTheme> customThemesFor(MushafBrightness brightness) const;
    // A built-in preset, else a stored custom theme's preset, with that id.
    std::optional<MushafThemePreset> presetById(const QString& id) const;
    // Reloads when nothing is loaded yet or the brightness differs from the last load's.
    QCoro::Task<> refreshForBrightness(MushafBrightness brightness);
    // The dark flag of the last load (the appearance the page theme was chosen for).
    bool loadedDark() const { return isDark_; }
    // Re-reads the stored group roots, names, kinds and ids (and the flags when any is stored).
    QCoro::Task<> reloadIndexGroupsFromStorage();

    // The two page overrides: read, and cleared (nothing in the app sets them).
    std::optional<MushafSurahHeaderStyle> headerStyleOverride() const { return pageTheme_.headerStyleOverride; }
    QCoro::Task<> setHeaderStyleOverride();
    std::optional<QColor> ayahEndingsOverride() const;
    QCoro::Task<> setAyahEndingsOverride();

    // Word-colouring switches and colours, read from the store at every call.
    bool showOccurrenceNumbers() const;
    QCoro::Task<> setShowOccurrenceNumbers(bool value);
    bool colorFunctionalWords() const;
    QCoro::Task<> setColorFunctionalWords(bool value);
    bool showDigitsForFunctional() const;
    QCoro::Task<> setShowDigitsForFunctional(bool value);
    QColor functionalWordsColor() const;
    QCoro::Task<> setFunctionalWordsColor(QColor color);
    QCoro::Task<> setDigitColor(QColor color);
    // Occurrence colouring.
    QCoro::Task<> addCustomOccurrence(QString key, int seed);
    QCoro::Task<> updateOccurrenceColor(QString key, QColor color);
    QCoro::Task<> toggleColorOccurences(QString key);
    QCoro::Task<> removeCustomOccurrence(QString key);

    // The colouring maps as the colouring sheet lists them, in stored order.
    const OrderedMap<bool>& occurrenceEnabled() const { return occurrenceEnabled_; }
    const OrderedMap<QColor>& occurrenceColors() const { return occurrenceColors_; }
    const OrderedMap<QColor>& rootColors() const { return rootColors_; }
    const OrderedMap<bool>& rootEnabled() const { return rootEnabled_; }
    const OrderedMap<QColor>& groupColors() const { return groupColors_; }
    const OrderedMap<QStringList>& groupRoots() const { return groupRoots_; }
    const OrderedMap<QString>& groupNames() const { return groupNames_; }
    const OrderedMap<bool>& groupEnabled() const { return groupEnabled_; }

    static const std::array<quint32, 8>& coloringPalette();
    // The app theme's brightness that loads without a given one read; replaceable in tests.
    std::function<bool()>& brightnessSource() { return isDarkFn_; }
    // Shown when switching one more colouring on would pass the cap; replaceable in tests.
    std::function<void(const QString&)> onCapReached;

private:
    MushafThemePreset readPreset(bool dark);
    void writeCustomThemes(const QList<MushafCustomTheme>& themes);
    void repointSelection(const QString& id, std::initializer_list<MushafBrightness> brightnesses);
    void refreshConfigMaps();
    int totalEnabled() const;
    bool rejectIfAtColoringCap();
    void saveRoots();
    void saveOccurrences();
    void saveGroups();
    // A setting stored (cleared when there is no value) and the colours loaded again.
    template <typename T>
    QCoro::Task<> storeAndReload(const Setting<T>& setting, std::type_identity_t<std::optional<T>> value);

    StorageProvider* storage_;
    SettingStore settings_;
    std::function<bool()> isDarkFn_;
    bool loaded_ = false;
    bool isDark_ = false;
    std::shared_ptr<const WordColorResolver> resolver_;
    MushafPageTheme pageTheme_;
    MushafDigitStyle digitStyle_;
    MushafLegendSnapshot legend_;
    QList<MushafCustomTheme> customThemes_;

    OrderedMap<bool> occurrenceEnabled_;
    OrderedMap<QColor> occurrenceColors_;
    OrderedMap<QColor> rootColors_;
    OrderedMap<bool> rootEnabled_;
    OrderedMap<QColor> groupColors_;
    OrderedMap<QStringList> groupRoots_;
    OrderedMap<QString> groupNames_;
    OrderedMap<QString> groupTypes_;
    OrderedMap<QString> groupIds_;
    OrderedMap<bool> groupEnabled_;
};

}  // namespace app
