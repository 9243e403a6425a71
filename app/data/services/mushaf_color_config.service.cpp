/*
 * Keeps the colors of the mushaf page: theme, word colors by root, index group or occurrence
 * count, and the legend. load() reads the stored settings into ordered maps and derives from them
 * a new WordColorResolver, the legend and the digit style. The editing coroutines first make sure
 * the maps are loaded, then change them, save them whole and reload, which raises configVersion.
 * That order matters: saving before loading would overwrite stored entries with defaults, and
 * reloading before saving would drop the edit. Occurrences, roots and groups share one cap of 10
 * enabled entries.
 */
#include "app/data/services/mushaf_color_config.service.h"

#include "app/data/repositories/quran_settings.h"
#include "app/infrastructure/helpers/json_values.h"

#include "app/data/services/index_group_cache.h"
#include "app/infrastructure/utils/ordered_json.h"

#include "app/infrastructure/analytics/analytics.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "platform/registry/registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace app {

namespace {

// A linear scan that returns a pointer into the map, or null if the key is absent. Use the pointer
// before the map is changed, since adding or erasing entries can invalidate it.
template <typename V>
V* findIn(OrderedMap<V>& map, const QString& key) {
    for (auto& [k, v] : map)
        if (k == key) return &v;
    return nullptr;
}
template <typename V>
const V* findIn(const OrderedMap<V>& map, const QString& key) {
    for (const auto& [k, v] : map)
        if (k == key) return &v;
    return nullptr;
}
// A known key keeps its position and a new one goes to the end. The order carries meaning: load()
// lets the earlier of two groups win a root they share.
template <typename V>
void putIn(OrderedMap<V>& map, const QString& key, V value) {
    if (V* v = findIn(map, key)) *v = std::move(value);
    else map.emplace_back(key, std::move(value));
}
template <typename V>
void eraseIn(OrderedMap<V>& map, const QString& key) {
    std::erase_if(map, [&](const auto& e) { return e.first == key; });
}

// Colors are stored as unsigned 32-bit ARGB numbers. 0xFF3CB44B is 4282168395, too large for an
// int, so the double goes through qint64 before it is narrowed. Anything but a number within the
// integer bound gives nullopt, and the caller decides whether to skip the entry or use a fallback.
std::optional<QColor> colorOf(const QJsonValue& v) {
    if (v.isDouble() && json::withinIntegerBound(v.toDouble())) return QColor::fromRgba(static_cast<quint32>(static_cast<qint64>(v.toDouble())));
    return std::nullopt;
}

// Surrounding spaces are accepted; empty or non-numeric text gives nullopt, not 0.
std::optional<int> parseInt(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

void writeJson(StorageProvider* storage, const QString& key, const OrderedJsonMembers& members) {
    storage->setString(key, writeOrderedJsonObject(members));
}

QColor secondaryColor() { return QColor::fromRgba(0xFF3CB44B); }

// Does nothing when no AnalyticsService is registered. An empty map is passed on as nullopt.
void capture(const QString& event, const QVariantMap& properties = {}) {
    if (auto* analytics = platform::tryFind<AnalyticsService>())
        analytics->capture(event, properties.isEmpty() ? std::nullopt : std::optional<QVariantMap>(properties));
}

}  // namespace

const std::array<quint32, 8>& MushafColorConfigService::coloringPalette() {
    static const std::array<quint32, 8> palette = {0xFFFF6F61, 0xFF88B04B, 0xFF92A8D1, 0xFFF7CAC9,
                                                   0xFF6B5B95, 0xFFFFB347, 0xFF87CEEB, 0xFFDDA0DD};
    return palette;
}

// Sets up defaults that can be read before the first load: a default preset for the current
// brightness, occurrences 1 to 5 switched on with their colors, and a resolver that knows just the
// text and verse-end colors.
MushafColorConfigService::MushafColorConfigService(StorageProvider* storage, std::function<bool()> isDark)
    : storage_(storage), settings_(storage), isDarkFn_(std::move(isDark)) {
    // The fallback has to be in place before the next line calls it.
    if (!isDarkFn_) isDarkFn_ = [] { return AppTheme::of(nullptr).isDark(); };
    pageTheme_.preset = mushafDefaultPreset(isDarkFn_() ? MushafBrightness::dark : MushafBrightness::light);
    for (int i = 1; i <= 5; ++i) occurrenceEnabled_.emplace_back(QString::number(i), true);
    const quint32 builtIn[] = {0xFFFF6F61, 0xFF88B04B, 0xFF92A8D1, 0xFFF7CAC9, 0xFF6B5B95};
    for (int i = 1; i <= 5; ++i) occurrenceColors_.emplace_back(QString::number(i), QColor::fromRgba(builtIn[i - 1]));
    auto r = std::make_shared<WordColorResolver>();
    r->defaultColor = pageTheme_.foreground();
    r->endColor = pageTheme_.ayahMarkColor();
    resolver_ = r;
}

// Loads on first use and leaves configVersion as it is; once loaded_ is set, this does nothing.
QCoro::Task<> MushafColorConfigService::ensureLoaded() {
    if (!loaded_) load(false);
    co_return;
}

// Rebuilds everything from storage, so a change has to be saved before this is called.
QCoro::Task<> MushafColorConfigService::bumpColorConfig() {
    load(true);
    co_return;
}

std::optional<MushafCustomTheme> MushafColorConfigService::customThemeById(const QString& id) const {
    for (const auto& t : customThemes_)
        if (t.preset.id == id) return t;
    return std::nullopt;
}

// Finds the theme for one brightness and heals the stored selection on the way. A stored id is
// tried as a built-in preset, then as a custom theme of the same brightness, then as an old id; if
// none fits, the default is used. Results other than a direct match are written back, so the next
// load finds a current id at once.
MushafThemePreset MushafColorConfigService::readPreset(bool dark) {
    const MushafBrightness b = dark ? MushafBrightness::dark : MushafBrightness::light;
    const Setting<QString>& selection = dark ? MushafColorSettings::darkTheme : MushafColorSettings::lightTheme;
    if (const auto stored = settings_.stored(selection)) {
        const QString s = *stored;
        if (isMushafPresetId(s, b)) return mushafPresetById(s, b);
        // Searches customThemes_, so load() must decode that list before it calls this method.
        if (auto custom = customThemeById(s); custom && custom->preset.brightness == b) return custom->preset;
        static const std::map<QString, QString> oldIds = {{"cream", "sepia"},
                                                           {"offWhite", "white"},
                                                           {"darkCream", "darkSepia"},
                                                           {"midnight", "darkBlue"},
                                                           {"dark", "black"}};
        // For example, "cream" stored as the light theme becomes "sepia", provided that is a
        // preset of this brightness.
        if (auto it = oldIds.find(s); it != oldIds.end() && isMushafPresetId(it->second, b)) {
            settings_.set(selection, it->second);
            return mushafPresetById(it->second, b);
        }
        settings_.set(selection, mushafDefaultPreset(b).id);
        return mushafDefaultPreset(b);
    }
    // Reached when no selection is stored yet: the numeric setting is translated once. In dark
    // mode 1 gives "darkBlue", 0 and 2 give "black", and other numbers keep the default.
    const auto legacy = settings_.stored(dark ? QuranSettings::quranThemeDark : QuranSettings::quranThemeLight);
    QString id = mushafDefaultPreset(b).id;
    if (legacy) {
        if (!dark && (*legacy == 0 || *legacy == 1)) id = "white";
        else if (!dark && *legacy == 2) id = "sepia";
        else if (dark && (*legacy == 0 || *legacy == 2)) id = "black";
        else if (dark && *legacy == 1) id = "darkBlue";
    }
    settings_.set(selection, id);
    return mushafPresetById(id, b);
}

// Replaces the in-memory maps with the stored ones, keeping the stored order.
void MushafColorConfigService::refreshConfigMaps() {
    occurrenceEnabled_.clear();
    for (const auto& [k, v] : settings_.get(QuranSettings::colorOccurrences)) occurrenceEnabled_.emplace_back(k, v.toBool());
    OrderedMap<QColor> colors;
    for (const auto& [k, v] : settings_.get(QuranSettings::occurrencesColors))
        if (auto c = colorOf(v)) colors.emplace_back(k, *c);
    // The colors are gathered aside first, so that a setting without one valid color leaves the
    // present ones, such as the five from the constructor, in place.
    if (!colors.empty()) occurrenceColors_ = colors;
    rootColors_.clear();
    rootEnabled_.clear();
    for (const auto& [k, v] : settings_.get(QuranSettings::rootColors))
        if (auto c = colorOf(v)) rootColors_.emplace_back(k, *c);
    for (const auto& [k, v] : settings_.get(QuranSettings::rootEnabled)) rootEnabled_.emplace_back(k, v.toBool());
    // A colored root without a stored flag counts as switched on. Writing the flag here makes
    // totalEnabled() count it too.
    for (const auto& [root, c] : rootColors_)
        if (!findIn(rootEnabled_, root)) rootEnabled_.emplace_back(root, true);
    groupColors_.clear();
    groupRoots_.clear();
    groupNames_.clear();
    groupTypes_.clear();
    groupIds_.clear();
    groupEnabled_.clear();
    // Through the index-group cache, which migrates the older keys before anything is read.
    for (const auto& [k, value] : IndexGroupCache(storage_).indexGroupsInOrder()) {
        const QJsonObject g = value.toObject();
        // A group without a valid color stays in the map as fully transparent, so its roots and
        // name are not lost at the next save.
        groupColors_.emplace_back(k, colorOf(g.value("c")).value_or(QColor::fromRgba(0)));
        QStringList list;
        for (const QJsonValue& r : g.value("r").toArray()) list.append(r.toString());
        groupRoots_.emplace_back(k, list);
        // A missing field adds no entry; a group without a name entry is listed in the legend
        // under its key.
        if (g.contains("n")) groupNames_.emplace_back(k, g.value("n").toString());
        if (g.contains("t")) groupTypes_.emplace_back(k, g.value("t").toString());
        // Going through QVariant accepts an id stored as a number as well as one stored as text.
        if (g.contains("i")) groupIds_.emplace_back(k, g.value("i").toVariant().toString());
        groupEnabled_.emplace_back(k, g.value("e").toBool(true));
    }
}

// Builds the resolver and legend aside and assigns them when complete, so a holder of the earlier
// resolver keeps a consistent set of colors. With force the version goes up by one, which marks
// the result as new.
void MushafColorConfigService::load(bool force, std::optional<bool> isDark) {
    isDark_ = isDark.value_or(isDarkFn_());
    // Must come before readPreset(), which looks the selected id up in this list.
    customThemes_ = MushafCustomTheme::decodeList(settings_.stored(MushafColorSettings::customThemes));
    const MushafThemePreset preset = readPreset(isDark_);
    std::optional<MushafSurahHeaderStyle> headerStyle;
    if (auto s = settings_.stored(MushafColorSettings::headerStyle)) headerStyle = mushafSurahHeaderStyleFromName(*s);
    std::optional<QColor> ayahEnds;
    if (auto c = settings_.stored(QuranSettings::ayahEndingsColor)) ayahEnds = QColor::fromRgba(static_cast<quint32>(*c));
    pageTheme_ = MushafPageTheme{preset, ayahEnds, headerStyle};
    refreshConfigMaps();

    auto r = std::make_shared<WordColorResolver>();
    MushafLegendSnapshot legend;
    for (const auto& [root, color] : rootColors_) {
        const bool* on = findIn(rootEnabled_, root);
        // A missing flag means on; an explicit false leaves the entry out of both resolver and
        // legend.
        if (on && !*on) continue;
        r->rootColors.insert(root, color);
        legend.roots.append({root, color});
    }
    for (const auto& [key, color] : groupColors_) {
        const bool* on = findIn(groupEnabled_, key);
        if (on && !*on) continue;
        // The first enabled group to list a root gives it its color. If two groups share a root,
        // the later one colors just its other roots, yet both appear in the legend.
        if (const QStringList* roots = findIn(groupRoots_, key))
            for (const QString& root : *roots)
                if (!r->groupRootColors.contains(root)) r->groupRootColors.insert(root, color);
        const QString* name = findIn(groupNames_, key);
        legend.groups.append({name ? *name : key, color});
    }
    for (const auto& [key, on] : occurrenceEnabled_) {
        const QColor* color = findIn(occurrenceColors_, key);
        // Unlike roots and groups, an occurrence needs both a flag set to true and a color.
        if (!on || !color) continue;
        // The key tells the kind: "3" is an exact count, "3-7" a range from 3 to 7. Keys that do
        // not parse, such as "3-", "-3" or "3-7-9", are skipped and get no legend entry either.
        if (!key.contains('-')) {
            if (auto n = parseInt(key)) r->exactOccurrenceColors.insert(*n, *color);
            else continue;
        } else {
            const QStringList parts = key.split('-');
            const auto from = parseInt(parts.value(0));
            const auto to = parseInt(parts.value(1));
            if (parts.size() != 2 || !from || !to) continue;
            r->occurrenceRanges.append({*from, *to, *color});
        }
        legend.occurrences.append({key, *color});
    }
    const auto digitColor = settings_.stored(QuranSettings::occurrenceNumbersTextColor);
    digitStyle_ = MushafDigitStyle{true, digitColor ? QColor::fromRgba(static_cast<quint32>(*digitColor)) : secondaryColor()};
    // The resolver carries the version it will be published under, so the number is worked out
    // here but set at the very end.
    const int version = configVersion.peek() + (force ? 1 : 0);
    r->generation = version;
    r->defaultColor = pageTheme_.foreground();
    r->endColor = pageTheme_.ayahMarkColor();
    // With the setting off, functionalColor keeps its initial value, even if a color is stored.
    if (settings_.get(QuranSettings::colorFunctionalWords)) {
        const auto c = settings_.stored(QuranSettings::functionalWordsColor);
        r->functionalColor = c ? QColor::fromRgba(static_cast<quint32>(*c)) : secondaryColor();
    }
    r->showOccurrenceNumbers = settings_.get(QuranSettings::showOccurrenceNumbers);
    r->showDigitsForFunctional = settings_.get(QuranSettings::showOccurrenceNumbersForFunctional);
    resolver_ = r;
    legend_ = legend;
    loaded_ = true;
    // Comes last so that whoever reacts to the new version already finds the matching resolver,
    // legend and theme.
    if (force) configVersion.set(version);
}

// Adds up flags across the three kinds, each true counting as 1: five occurrences, three roots and
// two groups make 10. Entries that are switched off do not count.
int MushafColorConfigService::totalEnabled() const {
    int n = 0;
    for (const auto& [k, on] : occurrenceEnabled_) n += on;
    for (const auto& [k, on] : rootEnabled_) n += on;
    for (const auto& [k, on] : groupEnabled_) n += on;
    return n;
}

// Returns true if nothing more may be switched on, and reports it through onCapReached if that is
// set. With 9 enabled the tenth is still accepted; with 10 the next is refused.
bool MushafColorConfigService::rejectIfAtColoringCap() {
    if (totalEnabled() < 10) return false;
    if (onCapReached) onCapReached(QString::fromUtf8("يمكنك تفعيل 10 خيارات للتلوين معاً كحد أقصى"));
    return true;
}

// Writes both maps whole, not just the changed root. The qint64 cast keeps the ARGB value a
// positive number that colorOf() can read back.
void MushafColorConfigService::saveRoots() {
    OrderedJsonMembers colors, enabled;
    for (const auto& [k, c] : rootColors_) colors.append({k, static_cast<qint64>(c.rgba())});
    for (const auto& [k, on] : rootEnabled_) enabled.append({k, on});
    settings_.set(QuranSettings::rootColors, colors);
    settings_.set(QuranSettings::rootEnabled, enabled);
}

// Flags and colors go to separate settings; load() pairs them again by key.
void MushafColorConfigService::saveOccurrences() {
    OrderedJsonMembers flags, colors;
    for (const auto& [k, on] : occurrenceEnabled_) flags.append({k, on});
    for (const auto& [k, c] : occurrenceColors_) colors.append({k, static_cast<qint64>(c.rgba())});
    settings_.set(QuranSettings::colorOccurrences, flags);
    settings_.set(QuranSettings::occurrencesColors, colors);
}

// One entry per key of any group map, with its enabled flag.
void MushafColorConfigService::saveGroups() {
    // Keys are kept in the order first seen, so the order of groupColors_ leads. groupEnabled_ is
    // not collected, so a flag alone does not create a group.
    QStringList keys;
    auto collect = [&](const auto& map) {
        for (const auto& [k, v] : map)
            if (!keys.contains(k)) keys.append(k);
    };
    collect(groupColors_);
    collect(groupRoots_);
    collect(groupNames_);
    collect(groupTypes_);
    collect(groupIds_);
    OrderedJsonMembers groups;
    for (const QString& k : keys) {
        const QColor* c = findIn(groupColors_, k);
        const QStringList* r = findIn(groupRoots_, k);
        const QString* n = findIn(groupNames_, k);
        const QString* t = findIn(groupTypes_, k);
        const QString* i = findIn(groupIds_, k);
        // Gaps are filled with color 0, an empty list or empty text.
        QJsonObject g{{"c", c ? static_cast<qint64>(c->rgba()) : 0},
                      {"r", QJsonArray::fromStringList(r ? *r : QStringList{})},
                      {"n", n ? *n : QString()},
                      {"t", t ? *t : QString()},
                      {"i", i ? *i : QString()}};
        // Without a flag "e" is left out, which refreshConfigMaps() reads as enabled.
        if (const bool* on = findIn(groupEnabled_, k)) g.insert("e", *on);
        groups.append({k, g});
    }
    writeJson(storage_, "index_groups", groups);
}

// Adds or replaces a whole group. The parameters are taken by value because a coroutine may
// outlive the caller's arguments once it suspends.
QCoro::Task<> MushafColorConfigService::setIndexGroupColor(QString key, QString type, QString id, QString name,
                                                           QStringList roots, QColor color) {
    co_await ensureLoaded();
    const bool* on = findIn(groupEnabled_, key);
    // Worked out before the maps change, so the group does not count itself. One that is already
    // on stays on even at 10; a new one at the cap is stored switched off, without a message.
    const bool enable = (on && *on) || totalEnabled() < 10;
    putIn(groupColors_, key, color);
    putIn(groupRoots_, key, roots);
    putIn(groupNames_, key, name);
    putIn(groupTypes_, key, type);
    putIn(groupIds_, key, id);
    putIn(groupEnabled_, key, enable);
    saveGroups();
    co_await bumpColorConfig();
}

// Leaves the enabled flag alone, so there is no cap check.
QCoro::Task<> MushafColorConfigService::updateIndexGroupColor(QString key, QColor color) {
    co_await ensureLoaded();
    putIn(groupColors_, key, color);
    saveGroups();
    co_await bumpColorConfig();
}

QCoro::Task<> MushafColorConfigService::toggleIndexGroupEnabled(QString key) {
    co_await ensureLoaded();
    const bool* on = findIn(groupEnabled_, key);
    // A missing flag is taken as on, as in load(), so the first toggle switches the group off.
    const bool current = on ? *on : true;
    // Just switching on can hit the cap; switching off is possible at any count.
    if (!current && rejectIfAtColoringCap()) co_return;
    putIn(groupEnabled_, key, !current);
    saveGroups();
    co_await bumpColorConfig();
}

// The key has to leave all the maps, since saveGroups() would write the group again if one of the
// five it collects from still held it.
QCoro::Task<> MushafColorConfigService::removeIndexGroupColor(QString key) {
    co_await ensureLoaded();
    eraseIn(groupColors_, key);
    eraseIn(groupRoots_, key);
    eraseIn(groupNames_, key);
    eraseIn(groupTypes_, key);
    eraseIn(groupIds_, key);
    eraseIn(groupEnabled_, key);
    saveGroups();
    co_await bumpColorConfig();
}

QCoro::Task<> MushafColorConfigService::deleteCustomTheme(QString id) {
    co_await ensureLoaded();
    // An unknown id ends here, with nothing written and no event sent.
    if (!customThemeById(id)) co_return;
    QList<MushafCustomTheme> rest;
    for (const auto& t : customThemes_)
        if (t.preset.id != id) rest.append(t);
    writeCustomThemes(rest);
    repointSelection(id, {MushafBrightness::dark, MushafBrightness::light});
    capture("mushaf_custom_theme_deleted");
    // Runs after the list and the selection are dealt with, because it reads both from storage
    // again.
    load(true);
}

QCoro::Task<> MushafColorConfigService::setRootColor(QString root, QColor color) {
    co_await ensureLoaded();
    const bool* on = findIn(rootEnabled_, root);
    // The same rule as for groups: an enabled root keeps its place, and a new one at the cap keeps
    // its color but starts switched off.
    const bool enable = (on && *on) || totalEnabled() < 10;
    putIn(rootColors_, root, color);
    putIn(rootEnabled_, root, enable);
    saveRoots();
    co_await bumpColorConfig();
}

// Flag and color go together; a flag left behind would still count towards the cap.
QCoro::Task<> MushafColorConfigService::removeRootColor(QString root) {
    co_await ensureLoaded();
    eraseIn(rootColors_, root);
    eraseIn(rootEnabled_, root);
    saveRoots();
    co_await bumpColorConfig();
}

QCoro::Task<> MushafColorConfigService::toggleRootEnabled(QString root) {
    co_await ensureLoaded();
    const bool* on = findIn(rootEnabled_, root);
    const bool current = on ? *on : true;
    // Leaves before the maps or the storage are touched, so a refused toggle changes nothing and
    // triggers no reload.
    if (!current && rejectIfAtColoringCap()) co_return;
    putIn(rootEnabled_, root, !current);
    saveRoots();
    co_await bumpColorConfig();
}

QCoro::Task<> MushafColorConfigService::addCustomOccurrence(QString key, int seed) {
    co_await ensureLoaded();
    // A known key keeps its flag and color; adding it again does nothing.
    if (findIn(occurrenceEnabled_, key)) co_return;
    // At the cap a new number or range is kept switched off, like a new root or group, and the
    // user is told why it is off.
    const bool enable = totalEnabled() < 10;
    // Called for its message alone; the entry is still added below.
    if (!enable) rejectIfAtColoringCap();
    putIn(occurrenceEnabled_, key, enable);
    if (!findIn(occurrenceColors_, key)) {
        // In C++ the remainder of a negative number is negative, so 8 is added to keep the index
        // within 0 to 7: seed 11 gives 3, and seed -3 gives -3 + 8 = 5.
        const int i = ((seed % 8) + 8) % 8;
        putIn(occurrenceColors_, key, QColor::fromRgba(coloringPalette()[i]));
    }
    saveOccurrences();
    co_await bumpColorConfig();
}

QCoro::Task<> MushafColorConfigService::updateOccurrenceColor(QString key, QColor color) {
    co_await ensureLoaded();
    putIn(occurrenceColors_, key, color);
    saveOccurrences();
    capture("occurrence_color_updated",
            {{"occurrence_count", key}, {"color", "#" + QString::number(color.rgba(), 16).rightJustified(8, '0')}});
    co_await bumpColorConfig();
}

QCoro::Task<> MushafColorConfigService::toggleColorOccurences(QString key) {
    co_await ensureLoaded();
    const bool* on = findIn(occurrenceEnabled_, key);
    // Here a missing flag means off, in line with load(), which colors just the occurrences that
    // have a flag.
    const bool current = on ? *on : false;
    if (!current && rejectIfAtColoringCap()) co_return;
    putIn(occurrenceEnabled_, key, !current);
    saveOccurrences();
    capture("color_occurrence_toggled", {{"occurrence_count", key}, {"enabled", !current}});
    co_await bumpColorConfig();
}

QCoro::Task<> MushafColorConfigService::removeCustomOccurrence(QString key) {
    co_await ensureLoaded();
    static const QStringList builtIn = {"1", "2", "3", "4", "5"};
    // The occurrences 1 to 5 stay in the maps; they can be switched off but not removed.
    if (builtIn.contains(key)) co_return;
    eraseIn(occurrenceEnabled_, key);
    eraseIn(occurrenceColors_, key);
    saveOccurrences();
    co_await bumpColorConfig();
}

}  // namespace app
