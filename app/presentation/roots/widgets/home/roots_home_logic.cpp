/*
 * Pure functions that turn progress entries, a search result, the back history and a few flags
 * into the values and Arabic phrases the home shows. Nothing is kept between calls except one
 * constant noun, so results depend on the arguments alone. A missing progress list gives an empty
 * result. The back label takes two steps: rootsBackStaysOn decides whether back stays on the
 * current view, and its answer goes into rootsBackDestination, which otherwise looks at the
 * history.
 */
#include "app/presentation/roots/widgets/home/roots_home_logic.h"

#include "app/data/services/achievements.service.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/presentation/roots/controllers/roots.controller.h"

#include <QSet>

#include <algorithm>

namespace app {

QList<TreeRoot> homeTreeRoots(const std::optional<QList<ProgressLevel>>& progress) {
    QList<TreeRoot> out;
    if (!progress) return out;
    for (const ProgressLevel& p : *progress) {
        const QString text = p.root.value_or(QString()).trimmed();
        if (text.isEmpty()) continue;
        int level = 0;
        // Plain truncation would turn 0.5 into 0, the same as an entry with no level, so it is
        // mapped to 2 first. Other values lose their fraction: 3.0 gives 3.
        if (p.level) level = *p.level == 0.5 ? 2 : int(*p.level);
        out.append({text, level});
    }
    return out;
}

QStringList homeTreeBuds(const std::optional<QList<ProgressLevel>>& progress, int limit) {
    QStringList out;
    if (!progress) return out;
    for (const ProgressLevel& p : *progress)
        for (const QString& r : p.progressNextRoots) {
            // Tested before each append, and the return leaves both loops. With limit 2 and
            // suggestions a, b, a, c the result is a, b; a limit of 0 gives an empty list.
            if (out.size() == limit) return out;
            if (!out.contains(r)) out << r;
        }
    return out;
}

std::optional<QString> rootsViewName(const std::optional<RootSearchResult>& result) {
    if (!result) return std::nullopt;
    const QString text = result->root.value_or(QString()).trimmed();
    if (text.isEmpty()) return std::nullopt;
    if (result->category == WordCategory::root) return AppUtils::splitRootLetters(text);
    return text;
}

std::optional<QString> rootsBackStaysOn(bool indexOpen, const std::optional<RootSearchResult>& shown, bool hasBackHandler,
                                        bool indexStepsWithin) {
    if (!indexOpen) {
        // A shown result with blank text has no name, so even here the answer can be none and the
        // label then comes from the history.
        if (shown && hasBackHandler) return rootsViewName(shown);
        return std::nullopt;
    }
    if (indexStepsWithin) return QStringLiteral("الفهارس");
    return std::nullopt;
}

QString rootsBackDestination(const QList<std::shared_ptr<const RootsViewSnapshot>>& history,
                             const std::optional<QString>& staysOn) {
    if (staysOn) return *staysOn;
    if (history.isEmpty()) return QStringLiteral("الرئيسية");
    // The newest snapshot is at the end of the list; its pointer must not be null.
    const RootsViewSnapshot& last = *history.last();
    if (last.indexOpen) return QStringLiteral("الفهارس");
    return rootsViewName(last.root).value_or(QStringLiteral("الرئيسية"));
}

bool homeDataReady(bool grace, bool restoring, bool signedIn, bool progressPresent, bool badgesReady) {
    // The order matters: the grace period overrides even a sign-in still being restored, and
    // signedIn is consulted only once restoring is over.
    if (grace) return true;
    if (restoring) return false;
    if (!signedIn) return true;
    if (progressPresent) return badgesReady;
    return false;
}

HomeMembershipLevel membershipLevelForStars(std::optional<int> stars) { return MembershipLevels::forStars(stars); }

QString membershipStarsKey(std::optional<qint64> userId) {
    return AchievementSettings::shownStars.storageKey(AchievementsService::shownStarsId(userId));
}

QList<ProgressLevel> harvestTodayEntries(const std::optional<QList<ProgressLevel>>& progress, const QDateTime& now) {
    QList<ProgressLevel> out;
    if (!progress) return out;
    const QDate today = now.toLocalTime().date();
    for (const ProgressLevel& p : *progress) {
        if (!isLearnedProgressLevel(p.level)) continue;
        if (p.root.value_or(QString()).trimmed().isEmpty()) continue;
        // Both dates are local, so at UTC+3 an entry stamped 23:30 UTC belongs to the next day.
        // Entries without a time are dropped here, which the sort below relies on when it
        // dereferences updatedAt.
        if (!p.updatedAt || p.updatedAt->toLocalTime().date() != today) continue;
        out.append(p);
    }
    // Stable, so entries with equal times keep their order from the progress list.
    std::stable_sort(out.begin(), out.end(), [](const ProgressLevel& a, const ProgressLevel& b) { return *a.updatedAt < *b.updatedAt; });
    return out;
}

QString harvestCountPhrase(int n) {
    return QStringLiteral("تعلّمت اليوم ") + arabicCount(n, nouns::root(), ArabicCase::accusative);
}

QString harvestRemainingPhrase(int n) {
    // The verb agrees with a broken plural ("بقيت 3 جذور") and stays masculine otherwise.
    const bool plural = arabicPluralCategory(n) == ArabicPluralCategory::few;
    return (plural ? QStringLiteral("بقيت ") : QStringLiteral("بقي ")) + arabicCount(n, nouns::root());
}

// The card writes the number above the word; zero reads as the plural there ("0 كلمات تعلّمتها").
QString progressWordLabel(int n) {
    const QString word = n == 0 ? nouns::word().plural : arabicWordAfterNumber(n, nouns::word());
    return word + QStringLiteral(" تعلّمتها");
}

QString progressDayLabel(int d) {
    static const ArabicNoun days =
        nouns::day().alone().described({QStringLiteral("متتالٍ"), QStringLiteral("متتاليًا"), QStringLiteral("متتاليان"),
                                        QStringLiteral("متتاليين"), QStringLiteral("متتالية")});
    return d == 0 ? days.plural : arabicCountedWord(d, days);
}

QString homeRevisionSubtitle(std::optional<qint64> due, std::optional<qint64> knownDue, bool signedIn) {
    const QString fallback = QStringLiteral("راجع ما تعلّمته");
    if (!signedIn || !due) return fallback;
    const qint64 n = *due;
    // A due count of 0 is not enough to say nothing is due: knownDue must be present and 0 as
    // well. With due 0 and knownDue 4, or knownDue missing, the general text is shown.
    if (n <= 0) return knownDue && *knownDue == 0 ? QStringLiteral("لا شيء مستحقٌّ الآن") : fallback;
    return arabicCount(n, nouns::dueRoot());
}

}  // namespace app
