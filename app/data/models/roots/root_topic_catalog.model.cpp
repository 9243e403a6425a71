/*
 * Filters, relabels and sorts the topic groups of a root. orderedGroups trims each title and asks
 * rankOf for its place; an entry without a rank is dropped, the others get their label from
 * labelOf. The sort is stable, so groups of equal rank keep the order in which they were given.
 */
#include "app/data/models/roots/root_topic_catalog.model.h"

#include <algorithm>
#include <optional>

namespace app {

namespace {

const QString kFeatured = QStringLiteral("الجذور المميزة");

// The first matching test decides, so the order of the tests is part of the rule. A lower rank is
// listed earlier.
std::optional<int> rankOf(const QString& title) {
    if (title.startsWith(kFeatured)) return title.contains(QStringLiteral("جزء")) ? 1 : 0;
    if (title.contains(QStringLiteral("دلالي"))) return 2;
    // Tested before the plain prefix below, so that a title meeting both gets 4 and not 3.
    if (title.contains(QStringLiteral("ليس لها تقليب")) || title.contains(QStringLiteral("ليس له تقليب")) ||
        title.contains(QStringLiteral("بلا تقليب")))
        return 4;
    if (title.startsWith(QStringLiteral("تقليب"))) return 3;
    if (title.startsWith(QStringLiteral("تنوع الفاء"))) return 5;
    if (title.startsWith(QStringLiteral("تنوع العين"))) return 6;
    if (title.startsWith(QStringLiteral("تنوع اللام"))) return 7;
    return std::nullopt;
}

// Shortens a featured title that has something after its first dash: "الجذور المميزة - جزء عم"
// becomes "المميزة في جزء عم". With no dash, or with the first one at the very end, the title
// stays as it is.
QString labelOf(const QString& title) {
    const qsizetype dash = title.indexOf(QLatin1Char('-'));
    if (title.startsWith(kFeatured) && dash > 0 && dash < title.size() - 1)
        return QStringLiteral("المميزة في ") + title.mid(dash + 1).trimmed();
    return title;
}

}  // namespace

QList<RootTopicRoot> orderedGroups(const QList<RootTopicRoot>& entries) {
    std::vector<std::pair<int, RootTopicRoot>> ranked;
    for (const RootTopicRoot& e : entries) {
        const QString title = e.topic.trimmed();
        if (const auto rank = rankOf(title)) ranked.emplace_back(*rank, RootTopicRoot{e.rootTopicId, labelOf(title), e.withFavoriteWords, e.favoriteWord});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<RootTopicRoot> out;
    for (auto& [rank, entry] : ranked) out << std::move(entry);
    return out;
}

}  // namespace app
