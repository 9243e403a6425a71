/*
 * Holds a page in two forms built from plain value types. The stored form nests words in lines in
 * a page; the drawn form keeps one text per line with coloured runs, plus the theme and font
 * family.
 */
#pragma once
// A mushaf page as stored (page data) and as drawn (render model).

#include "app/data/models/mushaf/mushaf_theme.model.h"
#include "app/data/models/quran/quran_word.model.h"
#include "app/infrastructure/helpers/database_provider.h"

#include <QColor>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace app {

enum class MushafLineType { surahName, basmallah, ayah };

struct MushafWordData {
    int id = 0;
    QString location;
    // Derived in fromRow from surah, ayah and the corrected word number, not read from a column.
    QString wordKey;
    int surah = 0;
    int ayah = 0;
    QString codeV4;
    WordType type = WordType::root;
    // None for a null column; an empty text is kept as such.
    std::optional<QString> base;
    // None for a null column, which is not the same as a stored 0.
    std::optional<int> occurrencesCount;

    // Throws ParsingException on a row of the wrong shape.
    static MushafWordData fromRow(const DbRow& row);
};

struct MushafLineData {
    MushafLineType lineType = MushafLineType::ayah;
    bool isCentered = false;
    std::optional<int> surahNumber;
    QList<MushafWordData> words;
};

struct MushafPageData {
    int page = 0;
    int juz = 0;
    int surah = 1;
    QList<MushafLineData> lines;
};

struct AssembledLine {
    QString text;
    QList<std::pair<int, int>> ranges;
};

struct WordRun {
    int start = 0;
    int end = 0;
    QString wordKey;
    QString verseKey;
    WordType type = WordType::root;
    std::optional<int> occurrences;
    // Invalid until assigned, as a default QColor is.
    QColor color;
    bool showOccurrence = false;
};

struct LineRenderModel {
    MushafLineType type = MushafLineType::ayah;
    std::optional<int> surahNumber;
    QString text;
    QList<WordRun> runs;
};

// Immutable once built; holders compare models by identity (pointer).
struct PageRenderModel {
    int page = 0;
    int juz = 0;
    int surah = 1;
    int generation = 0;
    QString fontFamily;
    MushafPageTheme theme;
    QList<LineRenderModel> lines;
};
using PageRenderModelPtr = std::shared_ptr<const PageRenderModel>;

}  // namespace app
