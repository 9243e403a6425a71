#pragma once
// The shipped fonts are registered on a worker from the start of the process, while the databases
// open (the font database is thread-safe); the theme waits for that registration when it needs
// them. The code asks for the Quran and book faces by the app's own names ("Hafs", "Kitab",
// "QuranCommon", "SurahNamesV4"), which differ from the files' family names: each name is mapped
// onto the family its file registered.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace app::ui_fonts {

// The app's names for the shipped faces.
inline const QString kQuranFamily = QStringLiteral("Hafs");              // Uthmani verse text (KFGQPC HafsEx1)
inline const QString kVerseFamily = QStringLiteral("DigitalKhatt");      // the verse style's name, drawn with Hafs
inline const QString kQuranCommonFamily = QStringLiteral("QuranCommon"); // Quranic passages in prose (Amiri Quran)
inline const QString kBookFamily = QStringLiteral("Kitab");              // book text, ornaments, brackets
inline const QString kSurahNamesFamily = QStringLiteral("SurahNamesV4"); // one glyph per surah title (KFGQPC)
inline const QString kSymbolFamily = QStringLiteral("DejaVu Sans");      // arrows, stars, check marks
inline const QString kEmojiFamily = QStringLiteral("Emoji");             // the colour emoji face

struct Registered {
    int count = 0;
    QSet<QString> families;
    QHash<QString, QString> named;  // the app's name → the family its file registered
};

// Starts the registration once; later calls do nothing.
void preload();
// The registration's outcome: waits for the preload, or registers now when nothing started it.
const Registered& await();
// Registers (once) and maps every app name onto its face through the substitution table.
void install();

// The families of a text that quotes the Quran inside prose: the Quranic face, then the book
// face, then the UI's Arabic face for anything else.
QStringList quranicPassageFamilies();

// Whether a text is written in the Quranic script: it carries its small high and low signs, pause
// marks, open tanween or alef wasla, which only a Quran face places on their letters.
bool isQuranicScript(QStringView text);

// Rich text of a passage, lines kept: each line written in the Quranic script is set in the
// Quranic passage families, the others in the surrounding font.
QString quranicPassageHtml(const QString& text);

}  // namespace app::ui_fonts
