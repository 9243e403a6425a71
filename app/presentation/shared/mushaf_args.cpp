/*
 * Builds the text form of a reader target: the verse is tried first, so the other branch must hold
 * a page.
 */
#include "app/presentation/shared/mushaf_args.h"

namespace app {

QString mushafTargetText(const MushafTarget& target) {
    if (const auto* verse = std::get_if<VerseTarget>(&target))
        return QStringLiteral("MushafTarget.verse(") + verse->verseKey + QLatin1Char(')');
    return QStringLiteral("MushafTarget.page(") + QString::number(std::get<PageTarget>(target).page) + QLatin1Char(')');
}

}  // namespace app
