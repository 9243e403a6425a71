#pragma once
// The Quran reader's stored settings, each declared once with its key, type and default, and
// their codecs (setting.h). QuranRepository reads and writes them through these declarations only.

#include "app/data/repositories/settings_declarations.h"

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
// The word-colour maps: JSON objects kept in the order the user added their entries. Flags are
// booleans, colours ARGB integers.
inline const Setting<OrderedJsonMembers> rootEnabled{"root_enabled", {}};
inline const Setting<OrderedJsonMembers> rootColors{"root_colors", {}};
inline const Setting<OrderedJsonMembers> occurrencesColors{"occurrences_colors", {}};
// The built-in counts one to five are coloured until the user says otherwise.
inline const Setting<OrderedJsonMembers> colorOccurrences{
    "color_occurences", {{"1", true}, {"2", true}, {"3", true}, {"4", true}, {"5", true}}};
inline const Setting<qint64> quranThemeLight{"quran_theme_light", 0};
inline const Setting<qint64> quranThemeDark{"quran_theme_dark", 0};
inline const Setting<QString> ayahShareStyle{"ayah_share_style", {}};
inline const Setting<QString> rootShareStyle{"root_share_style", {}};
inline const Setting<QString> ayahShareReciter{"ayah_share_reciter", {}};
}  // namespace QuranSettings

}  // namespace app
