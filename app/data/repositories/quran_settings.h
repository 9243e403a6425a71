#pragma once
// The Quran reader's stored settings, each declared once with its key, type and default, and
// the codecs of the types they add: numbers and text as the store keeps them, maps as JSON
// objects. QuranRepository reads and writes them through these declarations only.

#include "app/data/repositories/settings_declarations.h"

#include <QMap>
#include <QString>

namespace app {

namespace QuranSettings {
inline const Setting<qint64> lastPage{"last_page", 0};
inline const Setting<qint64> khatmaaBookmarkPage{"khatmaa_bookmark_page", 0};
inline const Setting<bool> showOccurrenceNumbers{"show_occurrence_numbers", false};
inline const Setting<bool> showOccurrenceNumbersForFunctional{"show_occurrence_numbers_for_functional", false};
inline const Setting<bool> colorFunctionalWords{"color_functional_words", false};
inline const Setting<qint64> functionalWordsColor{"functional_words_color", 0};
inline const Setting<qint64> occurrenceNumbersTextColor{"occurrence_numbers_text_color", 0};
inline const Setting<qint64> ayahEndingsColor{"ayah_endings_color", 0};
inline const Setting<QMap<QString, bool>> rootEnabled{"root_enabled", {}};
inline const Setting<QMap<QString, quint32>> rootColors{"root_colors", {}};
inline const Setting<QMap<QString, quint32>> occurrencesColors{"occurrences_colors", {}};
// The built-in counts one to five are coloured until the user says otherwise.
inline const Setting<QMap<QString, bool>> colorOccurrences{
    "color_occurences", {{"1", true}, {"2", true}, {"3", true}, {"4", true}, {"5", true}}};
inline const Setting<qint64> quranThemeLight{"quran_theme_light", 0};
inline const Setting<qint64> quranThemeDark{"quran_theme_dark", 0};
inline const Setting<QString> ayahShareStyle{"ayah_share_style", {}};
inline const Setting<QString> rootShareStyle{"root_share_style", {}};
inline const Setting<QString> ayahShareReciter{"ayah_share_reciter", {}};
}  // namespace QuranSettings

// A JSON object of booleans; a stored text that is not one throws ParsingException.
template <>
struct SettingCodec<QMap<QString, bool>> {
    static std::optional<QMap<QString, bool>> read(const StorageProvider& s, const QString& key);
    static void write(StorageProvider& s, const QString& key, const QMap<QString, bool>& v);
};

// A JSON object of ARGB integers; a stored text that is not one throws ParsingException.
template <>
struct SettingCodec<QMap<QString, quint32>> {
    static std::optional<QMap<QString, quint32>> read(const StorageProvider& s, const QString& key);
    static void write(StorageProvider& s, const QString& key, const QMap<QString, quint32>& v);
};

}  // namespace app
