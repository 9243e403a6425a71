/*
 * Picks a word's colour by the first rule that applies, from verse end through functional, root
 * and group colours to occurrence count, then the default.
 */
#include "app/data/models/mushaf/word_color_resolver.h"

namespace app {

QColor WordColorResolver::colorFor(WordType type, const std::optional<QString>& base,
                                   std::optional<int> occurrences) const {
    if (type == WordType::end) return endColor;
    // With functionalColor unset, such words go on to the later rules.
    if (type != WordType::root && functionalColor) return *functionalColor;
    if (base && !base->isEmpty()) {
        if (auto it = rootColors.constFind(*base); it != rootColors.cend()) return *it;
        if (auto it = groupRootColors.constFind(*base); it != groupRootColors.cend()) return *it;
    }
    if (!occurrences) return defaultColor;
    if (auto it = exactOccurrenceColors.constFind(*occurrences); it != exactOccurrenceColors.cend()) return *it;
    // Both bounds are inclusive; where ranges overlap, the earlier one wins.
    for (const auto& r : occurrenceRanges)
        if (r.from <= *occurrences && *occurrences <= r.to) return r.color;
    return defaultColor;
}

}  // namespace app
