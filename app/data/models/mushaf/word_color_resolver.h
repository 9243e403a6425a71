#pragma once
// The colour of one mushaf word: a handful of map look-ups, rebuilt whole on every configuration load.

#include "app/data/models/quran/quran_word.model.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace app {

struct OccurrenceRange {
    int from = 0;
    int to = 0;
    QColor color;
    bool operator==(const OccurrenceRange&) const = default;
};

class WordColorResolver {
public:
    int generation = 0;
    QColor defaultColor = Qt::black;
    QColor endColor = Qt::black;
    std::optional<QColor> functionalColor;
    QHash<QString, QColor> rootColors;
    QHash<QString, QColor> groupRootColors;
    QHash<int, QColor> exactOccurrenceColors;
    QList<OccurrenceRange> occurrenceRanges;
    bool showOccurrenceNumbers = false;
    bool showDigitsForFunctional = false;

    QColor colorFor(WordType type, const std::optional<QString>& base, std::optional<int> occurrences) const;
};

}  // namespace app
