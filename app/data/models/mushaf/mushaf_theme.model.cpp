/*
 * Supplies the built-in presets, reads and writes custom themes as JSON, and hashes the theme
 * types. Colours sit in an array indexed by MushafThemeColorSlot, so the key table, the label
 * table and each preset's colour list must keep the enum's order. Reading is lenient: a theme
 * needs an object with an id, and whatever else is missing or unreadable is filled from the
 * default preset of its brightness. The preset list is built once and shared by reference.
 */
#include "app/data/models/mushaf/mushaf_theme.model.h"
#include "app/infrastructure/helpers/json_values.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QHashFunctions>
#include <QUuid>

#include <cmath>

namespace app {

namespace {

// Indexed by slot, and also the keys under "colors" in the JSON of custom themes. Renaming one
// would make that colour of an already encoded theme fall back to the default preset.
const char* const kSlotKeys[] = {"background",    "foreground",      "ayahMark",      "ayahMarkFill", "cartouche",
                                 "surahBandFill", "surahBandBorder", "surahBandText", "rule",         "headerText"};

// Colours come as 0xAARRGGBB in slot order. headerStyle is not set here, so presets made this way
// keep the struct's default, ornateBand.
MushafThemePreset preset(const char* id, const char* name, MushafBrightness brightness,
                         std::array<quint32, kMushafThemeSlotCount> argb) {
    MushafThemePreset p;
    p.id = QString::fromUtf8(id);
    p.nameAr = QString::fromUtf8(name);
    p.brightness = brightness;
    for (int i = 0; i < kMushafThemeSlotCount; ++i) p.colors[i] = QColor::fromRgba(argb[i]);
    return p;
}

// Accepts a number or a text, decimal or with a 0x prefix, read as 0xAARRGGBB. 4294967295 and
// "0xFFFFFFFF" both give opaque white, while "0x1B2620" has alpha 0 because its top byte is
// missing. Other input, such as "#1B2620", gives none.
std::optional<QColor> tryColor(const QJsonValue& value) {
    // The bound is checked first because casting a double that does not fit the integer type is
    // undefined. Going through qint64 lets a negative value wrap to the same 32 bits: -1 becomes
    // 0xFFFFFFFF.
    if (value.isDouble() && json::withinIntegerBound(value.toDouble())) return QColor::fromRgba(static_cast<quint32>(static_cast<qint64>(value.toDouble())));
    if (value.isString()) {
        bool ok = false;
        const QString text = value.toString().trimmed();
        const qlonglong n = text.startsWith("0x", Qt::CaseInsensitive) ? text.mid(2).toLongLong(&ok, 16)
                                                                        : text.toLongLong(&ok, 10);
        if (ok) return QColor::fromRgba(static_cast<quint32>(n));
    }
    return std::nullopt;
}

}  // namespace

QString mushafThemeSlotKey(MushafThemeColorSlot slot) { return QString::fromLatin1(kSlotKeys[static_cast<int>(slot)]); }

QString mushafThemeSlotLabel(MushafThemeColorSlot slot) {
    // Same order as the enum. The texts are Arabic, hence fromUtf8 below rather than the
    // fromLatin1 used for the keys.
    static const char* const labels[] = {"الورقة",           "النص",            "رقم الآية",   "دائرة رقم الآية",
                                         "الزخرفة",          "خلفية اسم السورة", "إطار اسم السورة", "اسم السورة",
                                         "الخطوط الفاصلة", "ترويسة الصفحة"};
    return QString::fromUtf8(labels[static_cast<int>(slot)]);
}

QString mushafSurahHeaderStyleName(MushafSurahHeaderStyle style) {
    switch (style) {
        case MushafSurahHeaderStyle::ornateBand: return QStringLiteral("ornateBand");
        case MushafSurahHeaderStyle::doubleRule: return QStringLiteral("doubleRule");
        case MushafSurahHeaderStyle::minimalFlourish: return QStringLiteral("minimalFlourish");
    }
    return {};
}

QString mushafSurahHeaderStyleLabel(MushafSurahHeaderStyle style) {
    switch (style) {
        case MushafSurahHeaderStyle::ornateBand: return QString::fromUtf8("إطار مزخرف");
        case MushafSurahHeaderStyle::doubleRule: return QString::fromUtf8("أقواس");
        case MushafSurahHeaderStyle::minimalFlourish: return QString::fromUtf8("سطران");
    }
    return {};
}

// Searches by way of mushafSurahHeaderStyleName, so the spelling lives in one place. The match is
// case-sensitive, and a new style must be added to this list to be readable from JSON.
std::optional<MushafSurahHeaderStyle> mushafSurahHeaderStyleFromName(const QString& name) {
    for (auto s : {MushafSurahHeaderStyle::ornateBand, MushafSurahHeaderStyle::doubleRule,
                   MushafSurahHeaderStyle::minimalFlourish})
        if (mushafSurahHeaderStyleName(s) == name) return s;
    return std::nullopt;
}

const QList<MushafThemePreset>& mushafThemePresets() {
    using B = MushafBrightness;
    // Built on the first call and kept for the rest of the run, which is what lets the look-ups
    // below return references. Order matters, since the first preset of each brightness is its
    // default. A colour list with fewer than ten values would still compile and leave the
    // remaining slots fully transparent.
    static const QList<MushafThemePreset> presets = {
        preset("mint", "أخضر", B::light, {0xFFE0F1E9, 0xFF1B2620, 0xFF1D6450, 0xFFFFFFFF, 0xFF0A4E36, 0xFFFFFFFF, 0xFF0A4E36, 0xFF1F2A15, 0xFF2E6A55, 0xFF005C41}),
        preset("blue", "أزرق", B::light, {0xFFE4EDF5, 0xFF14202B, 0xFF1B5578, 0xFFFFFFFF, 0xFF123F63, 0xFFFFFFFF, 0xFF123F63, 0xFF17293A, 0xFF2F6089, 0xFF0F4C6B}),
        preset("sepia", "بني", B::light, {0xFFFEFBF7, 0xFF2C2318, 0xFF4D3419, 0xFFFFFFFF, 0xFF4D3419, 0xFFFFFFFF, 0xFF4D3419, 0xFF3A2713, 0xFF7F6C57, 0xFF665038}),
        preset("pink", "وردي", B::light, {0xFFF7E7EA, 0xFF2B1620, 0xFF8C3A57, 0xFFFFFFFF, 0xFF7E2E4B, 0xFFFFFFFF, 0xFF7E2E4B, 0xFF3A1B28, 0xFFA05270, 0xFF8A3A58}),
        preset("lavender", "بنفسجي", B::light, {0xFFF4E9FE, 0xFF2A1440, 0xFF4A296F, 0xFFFFFFFF, 0xFF4A296F, 0xFFFFFFFF, 0xFF4A296F, 0xFF381F53, 0xFF7A5F97, 0xFF624483}),
        preset("white", "أبيض", B::light, {0xFFFFFFFF, 0xFF0B0B0C, 0xFF555555, 0xFFFFFFFF, 0xFF555555, 0xFFFFFFFF, 0xFF555555, 0xFF404040, 0xFF858585, 0xFF6D6D6D}),
        preset("darkMint", "أخضر داكن", B::dark, {0xFF2F362F, 0xFFF1F6EA, 0xFFD6E0C5, 0xFF493838, 0xFFCFDBC0, 0xFF493838, 0xFFCFDBC0, 0xFFF2F6E9, 0xFF7E9A80, 0xFFA8CDBA}),
        preset("darkBlue", "أزرق داكن", B::dark, {0xFF222D38, 0xFFEAF1F8, 0xFFBBD3E8, 0xFF493838, 0xFFC3D6E8, 0xFF493838, 0xFFC3D6E8, 0xFFEDF3F9, 0xFF6B87A2, 0xFF9DBAD3}),
        preset("darkSepia", "بني داكن", B::dark, {0xFF2A211A, 0xFFF3E9DA, 0xFFDCC4A0, 0xFF000000, 0xFFDCC4A0, 0xFF000000, 0xFFDCC4A0, 0xFFF6EEE3, 0xFFA79378, 0xFFC0AA8B}),
        preset("darkPink", "وردي داكن", B::dark, {0xFF2E2029, 0xFFF7EBF0, 0xFFE9BCCB, 0xFF493838, 0xFFE2B4C4, 0xFF493838, 0xFFE2B4C4, 0xFFF8EEF2, 0xFF9A7286, 0xFFC79BAE}),
        preset("darkLavender", "بنفسجي داكن", B::dark, {0xFF241C33, 0xFFF0EAF9, 0xFFC8AFEA, 0xFF493838, 0xFFC8AFEA, 0xFF493838, 0xFFC8AFEA, 0xFFF4EFFA, 0xFF9783B3, 0xFFAE97CD}),
        preset("black", "أسود", B::dark, {0xFF000000, 0xFFEFEFEF, 0xFFA4A4A4, 0xFF493838, 0xFFA4A4A4, 0xFF493838, 0xFFA4A4A4, 0xFFF3F3F3, 0xFF737373, 0xFF8A8A8A}),
    };
    return presets;
}

// The first match wins, so light gives mint and dark gives darkMint.
const MushafThemePreset& mushafDefaultPreset(MushafBrightness brightness) {
    for (const auto& p : mushafThemePresets())
        if (p.brightness == brightness) return p;
    return mushafThemePresets().front();
}

const MushafThemePreset& mushafPresetById(const QString& id, MushafBrightness brightness) {
    for (const auto& p : mushafThemePresets())
        if (p.id == id) return p;
    return mushafDefaultPreset(brightness);
}

// Stricter than mushafPresetById, as the brightness must match too: "mint" with dark is false
// here, though the look-up by id would still return mint.
bool isMushafPresetId(const QString& id, MushafBrightness brightness) {
    for (const auto& p : mushafThemePresets())
        if (p.id == id && p.brightness == brightness) return true;
    return false;
}

// Each sRGB channel is made linear before weighting, so the result is not proportional to the
// channel values: mid grey 0x808080 gives about 0.22, not 0.5. Alpha plays no part.
double mushafLuminance(const QColor& color) {
    auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

QColor MushafPageTheme::onAccent() const {
    // Chooses a text colour that contrasts with the cartouche. Mint's 0xFF0A4E36 has a luminance
    // near 0.06 and gets white; darkMint's 0xFFCFDBC0 is near 0.68 and gets the near-black.
    return mushafLuminance(preset.cartouche()) > 0.45 ? QColor::fromRgba(0xFF14181A) : QColor(Qt::white);
}

// Gives none only for a value that is not an object or has no non-empty text id. Any other gap is
// filled, so one bad colour does not lose the whole theme.
std::optional<MushafCustomTheme> MushafCustomTheme::tryFromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject json = value.toObject();
    const QString id = json.value("id").toString();
    if (id.isEmpty()) return std::nullopt;
    const QJsonObject colors = json.value("colors").toObject();
    MushafBrightness brightness;
    const QString b = json.value("brightness").toString();
    if (b == "dark") brightness = MushafBrightness::dark;
    else if (b == "light") brightness = MushafBrightness::light;
    else {
        // Without a usable brightness name the paper colour decides. Mid grey, at about 0.22,
        // counts as dark; a missing or unreadable background counts as light.
        const auto paper = tryColor(colors.value("background"));
        brightness = paper && mushafLuminance(*paper) < 0.5 ? MushafBrightness::dark : MushafBrightness::light;
    }
    // Brightness has to be settled before this, because it selects the preset that supplies the
    // missing header style and colours.
    const MushafThemePreset& fallback = mushafDefaultPreset(brightness);
    MushafThemePreset p;
    p.id = id;
    const QString name = json.value("name").toString();
    p.nameAr = name.isEmpty() ? QString::fromUtf8("سمة مخصصة") : name;
    p.brightness = brightness;
    p.headerStyle = mushafSurahHeaderStyleFromName(json.value("headerStyle").toString()).value_or(fallback.headerStyle);
    for (int i = 0; i < kMushafThemeSlotCount; ++i)
        p.colors[i] = tryColor(colors.value(QString::fromLatin1(kSlotKeys[i]))).value_or(fallback.colors[i]);
    return MushafCustomTheme{p};
}

QJsonObject MushafCustomTheme::toJson() const {
    QJsonObject colors;
    // Widened to qint64 so that opaque colours are written as positive numbers, which tryColor
    // reads back: white becomes 4294967295.
    for (int i = 0; i < kMushafThemeSlotCount; ++i)
        colors.insert(QString::fromLatin1(kSlotKeys[i]), static_cast<qint64>(preset.colors[i].rgba()));
    return {{"id", preset.id},
            {"name", preset.nameAr},
            {"brightness", preset.brightness == MushafBrightness::dark ? "dark" : "light"},
            {"headerStyle", mushafSurahHeaderStyleName(preset.headerStyle)},
            {"colors", colors}};
}

// An absent, empty or malformed text, or one that is not an array, gives an empty list. Unusable
// entries are skipped one by one, the rest keep their order, and repeated ids are not merged.
QList<MushafCustomTheme> MushafCustomTheme::decodeList(const std::optional<QString>& text) {
    QList<MushafCustomTheme> out;
    if (!text || text->isEmpty()) return out;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
    if (!doc.isArray()) return out;
    for (const QJsonValue& v : doc.array())
        if (auto t = tryFromJson(v)) out.append(*t);
    return out;
}

QString MushafCustomTheme::encodeList(const QList<MushafCustomTheme>& themes) {
    QJsonArray list;
    for (const auto& t : themes) list.append(t.toJson());
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

// Slots missing from the map and empty optionals leave the current value, and the id is kept. An
// empty but present nameAr does clear the name, which tryFromJson would replace with the generic
// label after a round trip.
MushafCustomTheme MushafCustomTheme::copyWith(const std::map<MushafThemeColorSlot, QColor>& colors,
                                              std::optional<MushafSurahHeaderStyle> headerStyle,
                                              std::optional<QString> nameAr) const {
    MushafCustomTheme t = *this;
    for (const auto& [slot, c] : colors) t.preset.colors[static_cast<int>(slot)] = c;
    if (headerStyle) t.preset.headerStyle = *headerStyle;
    if (nameAr) t.preset.nameAr = *nameAr;
    return t;
}

QString newMushafCustomThemeId() {
    return QStringLiteral("custom:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Tests the prefix alone; what follows it is not checked to be a UUID.
bool isMushafCustomThemeId(const QString& id) { return id.startsWith(QStringLiteral("custom:")); }

MushafCustomTheme MushafCustomTheme::from(const MushafThemePreset& preset, const QString& id, const QString& name) {
    // The whole preset is copied first, so brightness, header style and colours come along and
    // only id and name are replaced.
    MushafCustomTheme t{preset};
    t.preset.id = id;
    t.preset.nameAr = name;
    return t;
}

MushafCustomTheme MushafCustomTheme::withNewId() const { return from(preset, newMushafCustomThemeId(), preset.nameAr); }

namespace {
// The spec is mixed in because QColor equality also tells colour models apart: the same red held
// as RGB and as HSV compares unequal.
size_t hashColor(const QColor& c, size_t seed) { return qHashMulti(seed, c.rgba(), int(c.spec())); }
}  // namespace

// Covers the fields that operator== compares. Each colour's hash seeds the next, so the same
// colours in other slots give a different result in general.
size_t qHash(const MushafThemePreset& p, size_t seed) {
    size_t h = qHashMulti(seed, p.id, p.nameAr, int(p.brightness));
    for (const QColor& c : p.colors) h = hashColor(c, h);
    return qHashMulti(h, int(p.headerStyle));
}

size_t qHash(const MushafCustomTheme& theme, size_t seed) { return qHash(theme.preset, seed); }

size_t qHash(const MushafPageTheme& theme, size_t seed) {
    size_t h = qHash(theme.preset, seed);
    // Hashing the presence flag separates a theme without an override from one that overrides with
    // a colour.
    h = qHashMulti(h, theme.ayahEndingsOverride.has_value());
    if (theme.ayahEndingsOverride) h = hashColor(*theme.ayahEndingsOverride, h);
    // -1 marks no override, since 0 is already ornateBand.
    return qHashMulti(h, theme.headerStyleOverride ? int(*theme.headerStyleOverride) : -1);
}

// Leaves out shown because operator== ignores it; hashing it would give equal styles different
// hashes.
size_t qHash(const MushafDigitStyle& style, size_t seed) { return hashColor(style.color, qHashMulti(seed, true)); }

}  // namespace app
