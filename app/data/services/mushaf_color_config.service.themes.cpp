// The page-theme side of the colour configuration: choosing, creating and updating themes,
// following the app's brightness, the two page overrides and the word-colouring switches the
// view options show. Every write is followed by a forced reload so that pages, legends and
// sheets rebuild on the raised configuration version.
#include "app/data/repositories/quran_settings.h"
#include "app/data/services/index_group_cache.h"
#include "app/data/services/mushaf_color_config.service.h"

#include "app/infrastructure/analytics/analytics.service.h"
#include "platform/registry/registry.h"

#include <QJsonArray>
#include <QJsonObject>

namespace app {

namespace {

// The secondary colour of the app's scheme, the default of both word-colouring colours.
constexpr quint32 kSecondaryColor = 0xFF3CB44B;

// Light and dark each have their own key, so choosing a theme for one appearance leaves the choice
// for the other as it was.
const Setting<QString>& selectionOf(MushafBrightness b) {
    return b == MushafBrightness::dark ? MushafColorSettings::darkTheme : MushafColorSettings::lightTheme;
}

MushafBrightness brightnessOf(bool dark) { return dark ? MushafBrightness::dark : MushafBrightness::light; }

// Does nothing when no analytics service is registered. An empty property map is passed on as no
// properties at all.
void mushafColorConfigThemesCapture(const QString& event, const QVariantMap& properties = {}) {
    if (auto* analytics = platform::tryFind<AnalyticsService>())
        analytics->capture(event, properties.isEmpty() ? std::nullopt : std::optional<QVariantMap>(properties));
}

// rgba() is an unsigned 0xAARRGGBB value, and widening it to 64 bits keeps it positive: 0xFF3CB44B
// is stored as 4282168395. The getters cast it back to quint32 before making a colour.
qint64 argb(const QColor& c) { return static_cast<qint64>(c.rgba()); }

}  // namespace

// T is deduced from the setting alone, so callers can pass a plain bool or std::nullopt as the
// value. The body never suspends: the write and the reload are done by the time the task is
// returned, and the reference to the setting is not held past the call.
template <typename T>
QCoro::Task<> MushafColorConfigService::storeAndReload(const Setting<T>& setting,
                                                       std::type_identity_t<std::optional<T>> value) {
    // This tests whether a value is present, not what it is: a false switch is still written, and
    // only std::nullopt clears the key.
    if (value) settings_.set(setting, *value);
    else settings_.clear(setting);
    // The reload must follow the write, because it is what brings the new value into the resolver
    // and raises the version.
    load(true);
    co_return;
}

// Custom themes are searched in customThemes_, the list held in memory, so a caller needs a
// finished load before an id of that kind can be found.
std::optional<MushafThemePreset> MushafColorConfigService::presetById(const QString& id) const {
    for (const auto& p : mushafThemePresets())
        if (p.id == id) return p;
    if (auto custom = customThemeById(id)) return custom->preset;
    return std::nullopt;
}

// The stored text and the list in memory change together. The callers here reload afterwards,
// since this alone raises no version.
void MushafColorConfigService::writeCustomThemes(const QList<MushafCustomTheme>& themes) {
    settings_.set(MushafColorSettings::customThemes, MushafCustomTheme::encodeList(themes));
    customThemes_ = themes;
}

// Changes only a key that holds this very id. If the light key names theme A and the dark key
// theme B, a call for A with both brightnesses resets the light key to the light default and
// leaves B selected.
void MushafColorConfigService::repointSelection(const QString& id, std::initializer_list<MushafBrightness> brightnesses) {
    for (const MushafBrightness b : brightnesses)
        if (settings_.stored(selectionOf(b)) == id) settings_.set(selectionOf(b), mushafDefaultPreset(b).id);
}

QCoro::Task<> MushafColorConfigService::setPreset(QString id) {
    // The load comes first because the lookup reads customThemes_ and the fallback reads isDark_.
    co_await ensureLoaded();
    const std::optional<MushafThemePreset> found = presetById(id);
    const MushafThemePreset preset = found ? *found : mushafDefaultPreset(brightnessOf(isDark_));
    // The key follows the chosen theme's brightness, not the appearance in force.
    settings_.set(selectionOf(preset.brightness), preset.id);
    // Every custom theme is reported under the one word "custom", so the generated ids do not
    // reach analytics.
    mushafColorConfigThemesCapture(QStringLiteral("mushaf_theme_preset_changed"),
            {{QStringLiteral("id"), isMushafCustomThemeId(preset.id) ? QStringLiteral("custom") : preset.id}});
    load(true);
}

QCoro::Task<MushafCustomTheme> MushafColorConfigService::createCustomTheme(MushafCustomTheme theme) {
    co_await ensureLoaded();
    // Ids within the custom list are kept distinct, as lookups and updateCustomTheme() find a
    // theme by its id alone.
    MushafCustomTheme stored = customThemeById(theme.preset.id) ? theme.withNewId() : theme;
    QList<MushafCustomTheme> list = customThemes_;
    list.append(stored);
    // The theme is stored before the selection is written, so the selection key does not name a
    // theme that the list lacks.
    writeCustomThemes(list);
    // A theme of the other appearance is kept for it, not selected.
    if ((stored.preset.brightness == MushafBrightness::dark) == isDark_)
        settings_.set(selectionOf(stored.preset.brightness), stored.preset.id);
    mushafColorConfigThemesCapture(QStringLiteral("mushaf_custom_theme_created"));
    load(true);
    co_return stored;
}

QCoro::Task<> MushafColorConfigService::updateCustomTheme(MushafCustomTheme theme) {
    co_await ensureLoaded();
    QList<MushafCustomTheme> list = customThemes_;
    // Stays -1 when no theme has the id; the method then ends without a write or a reload.
    qsizetype at = -1;
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].preset.id == theme.preset.id) at = i;
    if (at < 0) co_return;
    // Read before the entry is overwritten, since the old brightness tells which key may need
    // repair below.
    const MushafBrightness before = list[at].preset.brightness;
    list[at] = theme;
    writeCustomThemes(list);
    // A theme edited from light to dark can no longer serve the light key, so that key falls back
    // to the light default if it named the theme. The dark key is not touched: the edit does not
    // select the theme there.
    if (before != theme.preset.brightness) repointSelection(theme.preset.id, {before});
    load(true);
}

MushafCustomTheme MushafColorConfigService::draftFromPreset(const MushafThemePreset& preset, std::optional<QString> name) {
    // A name that is given is used even when it is empty; the suffixed Arabic preset name serves
    // only when none is passed.
    const QString n = name ? *name : preset.nameAr + QString::fromUtf8(" (نسخة)");
    return MushafCustomTheme::from(preset, newMushafCustomThemeId(), n);
}

QList<MushafCustomTheme> MushafColorConfigService::customThemesFor(MushafBrightness brightness) const {
    QList<MushafCustomTheme> out;
    for (const auto& t : customThemes_)
        if (t.preset.brightness == brightness) out.append(t);
    return out;
}

QCoro::Task<> MushafColorConfigService::refreshForBrightness(MushafBrightness brightness) {
    // The brightness is handed to load() explicitly, so this reload follows the argument. When it
    // matches the last load, nothing is reloaded and the version stays.
    const bool dark = brightness == MushafBrightness::dark;
    if (!loaded_ || dark != isDark_) load(true, dark);
    co_return;
}

// Refreshes the group maps only. No load() follows, so the resolver, the legend and the version
// stay as they were until the next one. The new maps are built aside and moved in after the whole
// cache has been read.
QCoro::Task<> MushafColorConfigService::reloadIndexGroupsFromStorage() {
    OrderedMap<QStringList> roots;
    OrderedMap<QString> names, types, ids;
    OrderedMap<bool> enabled;
    for (const auto& [key, value] : IndexGroupCache(storage_).indexGroupsInOrder()) {
        const QJsonObject g = value.toObject();
        QStringList list;
        for (const QJsonValue& r : g.value("r").toArray()) list.append(r.toString());
        // Every stored group gets a roots entry, even an empty one, while the name, kind, id and
        // flag are added only when their field exists. A reader of the other maps must expect a
        // key to be absent.
        roots.emplace_back(key, list);
        if (g.contains("n")) names.emplace_back(key, g.value("n").toString());
        if (g.contains("t")) types.emplace_back(key, g.value("t").toString());
        // Going through QVariant accepts an id stored as a number as well as text: 12 becomes
        // "12", where QJsonValue::toString() would give an empty string.
        if (g.contains("i")) ids.emplace_back(key, g.value("i").toVariant().toString());
        // A flag that is present but not a boolean counts as enabled.
        if (g.contains("e")) enabled.emplace_back(key, g.value("e").toBool(true));
    }
    groupRoots_ = std::move(roots);
    groupNames_ = std::move(names);
    groupTypes_ = std::move(types);
    groupIds_ = std::move(ids);
    // An empty stored map keeps the flags already held.
    if (!enabled.empty()) groupEnabled_ = std::move(enabled);
    co_return;
}

QCoro::Task<> MushafColorConfigService::setHeaderStyleOverride() {
    return storeAndReload(MushafColorSettings::headerStyle, std::nullopt);
}

std::optional<QColor> MushafColorConfigService::ayahEndingsOverride() const {
    // No value means that no override is stored, which differs from an override with some default
    // colour.
    if (auto c = settings_.stored(QuranSettings::ayahEndingsColor)) return QColor::fromRgba(static_cast<quint32>(*c));
    return std::nullopt;
}

QCoro::Task<> MushafColorConfigService::setAyahEndingsOverride() {
    return storeAndReload(QuranSettings::ayahEndingsColor, std::nullopt);
}

bool MushafColorConfigService::showOccurrenceNumbers() const {
    return settings_.get(QuranSettings::showOccurrenceNumbers);
}

QCoro::Task<> MushafColorConfigService::setShowOccurrenceNumbers(bool value) {
    return storeAndReload(QuranSettings::showOccurrenceNumbers, value);
}

bool MushafColorConfigService::colorFunctionalWords() const {
    return settings_.get(QuranSettings::colorFunctionalWords);
}

QCoro::Task<> MushafColorConfigService::setColorFunctionalWords(bool value) {
    return storeAndReload(QuranSettings::colorFunctionalWords, value);
}

bool MushafColorConfigService::showDigitsForFunctional() const {
    return settings_.get(QuranSettings::showOccurrenceNumbersForFunctional);
}

QCoro::Task<> MushafColorConfigService::setShowDigitsForFunctional(bool value) {
    return storeAndReload(QuranSettings::showOccurrenceNumbersForFunctional, value);
}

QColor MushafColorConfigService::functionalWordsColor() const {
    // Only a stored colour is converted here; without one the app's secondary colour is returned
    // and nothing is written.
    if (auto c = settings_.stored(QuranSettings::functionalWordsColor))
        return QColor::fromRgba(static_cast<quint32>(*c));
    return QColor::fromRgba(kSecondaryColor);
}

QCoro::Task<> MushafColorConfigService::setFunctionalWordsColor(QColor color) {
    return storeAndReload(QuranSettings::functionalWordsColor, argb(color));
}

QCoro::Task<> MushafColorConfigService::setDigitColor(QColor color) {
    return storeAndReload(QuranSettings::occurrenceNumbersTextColor, argb(color));
}

}  // namespace app
