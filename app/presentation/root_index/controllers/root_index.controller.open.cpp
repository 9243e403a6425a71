// Opening an index by its name (deep links, other screens), landing on a type and a topic inside
// it, and picking a learnable group of a named index. Names are folded and compared in memory.
#include "app/presentation/root_index/controllers/root_index.controller.h"

#include "app/infrastructure/text/arabic_fold.h"

#include <QRandomGenerator>

namespace app {

namespace {

// Spaces are dropped after folding, so two names that differ only in their spacing compare as
// equal.
QString foldQuery(const QString& text) { return normalizeArabicForSearch(text).remove(QLatin1Char(' ')); }

}  // namespace

// Opens the first index in catalogue order that matches the folded name. The result is false for a
// blank name, for no match, or when the controller closes during a wait. True means only that the
// index was selected: a type or topic that was not found does not change it.
QCoro::Task<bool> RootIndexController::openIndexByName(QString name, std::optional<QString> topic,
                                                        std::optional<QString> type) {
    auto alive = keepAlive();
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) co_return false;
    if (!topicIndexesLoaded.peek()) {
        auto loading = loadTopicIndexes();
        co_await std::move(loading);
        if (isClosed()) co_return false;
    }
    const QString folded = foldQuery(trimmed);
    if (folded.isEmpty()) co_return false;
    const QList<TopicIndexModel> indexes = topicIndexes.peek();
    for (const TopicIndexModel& index : indexes) {
        if (!containsAnyNormalized(index.name, {folded})) continue;
        // This has to come before landInside, because clearSearch also resets pendingDrillTopic_
        // and would wipe the topic chosen there.
        clearSearch();
        auto selecting = selectAndLoadIndex(index);
        co_await std::move(selecting);
        if (isClosed()) co_return false;
        landInside(topic, type);
        co_return true;
    }
    co_return false;
}

// Reads topicSections, so the index must be selected and loaded first. A type that is not found
// leaves openDrillTypeId empty. The topic is looked up across all sections, even when a type was
// found, and is only noted in pendingDrillTopic_ rather than opened here.
void RootIndexController::landInside(const std::optional<QString>& topic, const std::optional<QString>& type) {
    openDrillGroupKey = std::nullopt;
    openDrillTypeId = std::nullopt;
    const TopicSections& sections = topicSections.peek();
    if (type && !type->trimmed().isEmpty()) {
        const QString wanted = foldQuery(type->trimmed());
        for (const TopicSectionItem& item : sections) {
            const auto* t = std::get_if<TopicIndexTypeSection>(&item);
            if (t && foldQuery(t->name).contains(wanted)) {
                openDrillTypeId = t->typeId;
                break;
            }
        }
    }
    if (topic && !topic->trimmed().isEmpty()) {
        const QString wanted = foldQuery(topic->trimmed());
        const QList<const TopicIndexTopicSection*> topics = allTopicsOf(sections);
        const TopicIndexTopicSection* winner = nullptr;
        // A whole-title match wins over an earlier partial one: with the titles "abc" and "ab" in
        // that order, asking for "ab" picks "ab". Only when no title is equal does the first one
        // containing the text win.
        for (const TopicIndexTopicSection* t : topics) {
            if (foldQuery(t->title) == wanted) {
                winner = t;
                break;
            }
        }
        if (!winner) {
            for (const TopicIndexTopicSection* t : topics) {
                if (foldQuery(t->title).contains(wanted)) {
                    winner = t;
                    break;
                }
            }
        }
        if (winner) pendingDrillTopic_ = winner->title;
    }
}

// Goes through openIndexByName, so asking for a group also clears the search and changes the lens
// the user sees.
QCoro::Task<std::optional<DrillGroup>> RootIndexController::learnableGroupForIndex(QString name, std::optional<QString> topic,
                                                                                   std::optional<QString> type) {
    auto alive = keepAlive();
    auto opening = openIndexByName(name, topic, type);
    const bool opened = co_await std::move(opening);
    if (!opened || isClosed()) co_return std::nullopt;
    QList<DrillGroup> collected;
    for (const DrillType& t : drillTypes()) {
        for (const DrillGroup& g : t.groups) {
            if (g.learnable && !g.roots.isEmpty()) collected << g;
        }
    }
    if (collected.isEmpty()) co_return std::nullopt;
    if (!topic || topic->trimmed().isEmpty()) {
        // The bound is exclusive: 3 collected groups give position 0, 1 or 2. The empty list has
        // already returned above.
        QRandomGenerator random(QRandomGenerator::system()->generate());
        const DrillGroup chosen = collected.at(int(random.bounded(quint32(collected.size()))));
        co_return chosen;
    }
    // A requested topic never falls back to a random group. The title noted by landInside is
    // compared unfolded, and a topic without a learnable group gives no result.
    if (!pendingDrillTopic_) co_return std::nullopt;
    for (const DrillGroup& g : collected) {
        if (g.title == *pendingDrillTopic_) {
            const DrillGroup found = g;
            co_return found;
        }
    }
    co_return std::nullopt;
}

}  // namespace app
