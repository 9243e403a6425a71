#pragma once
// Page themes of the mushaf: the twelve built-in presets, the user's custom themes and the theme
// in force with its overrides.

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <array>
#include <map>
#include <optional>

namespace app {

enum class MushafThemeColorSlot {
    background,
    foreground,
    ayahMark,
    ayahMarkFill,
    cartouche,
    surahBandFill,
    surahBandBorder,
    surahBandText,
    rule,
    headerText,
};
inline constexpr int kMushafThemeSlotCount = 10;
QString mushafThemeSlotKey(MushafThemeColorSlot slot);
QString mushafThemeSlotLabel(MushafThemeColorSlot slot);

enum class MushafSurahHeaderStyle { ornateBand, doubleRule, minimalFlourish };
QString mushafSurahHeaderStyleName(MushafSurahHeaderStyle style);
QString mushafSurahHeaderStyleLabel(MushafSurahHeaderStyle style);
std::optional<MushafSurahHeaderStyle> mushafSurahHeaderStyleFromName(const QString& name);

enum class MushafBrightness { light, dark };

struct MushafThemePreset {
    QString id;
    QString nameAr;
    MushafBrightness brightness = MushafBrightness::light;
    std::array<QColor, kMushafThemeSlotCount> colors;
    MushafSurahHeaderStyle headerStyle = MushafSurahHeaderStyle::ornateBand;

    QColor color(MushafThemeColorSlot slot) const { return colors[static_cast<int>(slot)]; }
    QColor background() const { return color(MushafThemeColorSlot::background); }
    QColor foreground() const { return color(MushafThemeColorSlot::foreground); }
    QColor ayahMark() const { return color(MushafThemeColorSlot::ayahMark); }
    QColor ayahMarkFill() const { return color(MushafThemeColorSlot::ayahMarkFill); }
    QColor cartouche() const { return color(MushafThemeColorSlot::cartouche); }
    QColor surahBandFill() const { return color(MushafThemeColorSlot::surahBandFill); }
    QColor surahBandBorder() const { return color(MushafThemeColorSlot::surahBandBorder); }
    QColor surahBandText() const { return color(MushafThemeColorSlot::surahBandText); }
    QColor rule() const { return color(MushafThemeColorSlot::rule); }
    QColor headerText() const { return color(MushafThemeColorSlot::headerText); }

    bool operator==(const MushafThemePreset&) const = default;
};

const QList<MushafThemePreset>& mushafThemePresets();
const MushafThemePreset& mushafDefaultPreset(MushafBrightness brightness);
// Matches the id whatever its brightness; the default of `brightness` when no preset has it.
const MushafThemePreset& mushafPresetById(const QString& id, MushafBrightness brightness);
bool isMushafPresetId(const QString& id, MushafBrightness brightness);

// Custom theme ids: "custom:" and a random version-4 UUID; no built-in id starts that way.
QString newMushafCustomThemeId();
bool isMushafCustomThemeId(const QString& id);

class MushafCustomTheme {
public:
    MushafThemePreset preset;

    // The preset's brightness, header style and colours under the given id and name.
    static MushafCustomTheme from(const MushafThemePreset& preset, const QString& id, const QString& name);
    // The same theme under a fresh custom id.
    MushafCustomTheme withNewId() const;

    static std::optional<MushafCustomTheme> tryFromJson(const QJsonValue& value);
    QJsonObject toJson() const;
    static QList<MushafCustomTheme> decodeList(const std::optional<QString>& text);
    static QString encodeList(const QList<MushafCustomTheme>& themes);
    MushafCustomTheme copyWith(const std::map<MushafThemeColorSlot, QColor>& colors = {},
                               std::optional<MushafSurahHeaderStyle> headerStyle = {},
                               std::optional<QString> nameAr = {}) const;
    bool operator==(const MushafCustomTheme&) const = default;
};

// Relative luminance of a colour, 0 (black) to 1 (white).
double mushafLuminance(const QColor& color);

class MushafPageTheme {
public:
    MushafThemePreset preset;
    std::optional<QColor> ayahEndingsOverride;
    std::optional<MushafSurahHeaderStyle> headerStyleOverride;

    QColor foreground() const { return preset.foreground(); }
    QColor ayahMarkColor() const { return ayahEndingsOverride.value_or(preset.ayahMark()); }
    QColor onAccent() const;
    MushafSurahHeaderStyle headerStyle() const { return headerStyleOverride.value_or(preset.headerStyle); }
    bool operator==(const MushafPageTheme&) const = default;
};

// How occurrence-number digits are drawn; equal when their colours are.
struct MushafDigitStyle {
    bool shown = true;
    QColor color = QColor::fromRgba(0xFF3CB44B);
    bool operator==(const MushafDigitStyle& other) const { return color == other.color; }
};

size_t qHash(const MushafThemePreset& preset, size_t seed = 0);
size_t qHash(const MushafCustomTheme& theme, size_t seed = 0);
size_t qHash(const MushafPageTheme& theme, size_t seed = 0);
size_t qHash(const MushafDigitStyle& style, size_t seed = 0);

}  // namespace app
