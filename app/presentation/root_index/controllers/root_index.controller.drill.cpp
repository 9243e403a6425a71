// The drill view's types and groups, the desk that reads one root and the compare stack that
// reads a small group, both over one peek cache, and the lens summary of the deck card.
#include "app/presentation/root_index/controllers/root_index.controller.h"

#include "app/data/services/learning.service.h"
#include "app/data/services/root_index.service.h"
#include "app/data/services/search.service.h"
#include "platform/async/frame.h"
#include "platform/registry/registry.h"
#include "platform/registry/shared_lookup.h"
#include "platform/time/clock.h"

#include <algorithm>

namespace app {

namespace {

const QString kNoRootsData = QStringLiteral("تعذّر الوصول إلى بيانات الجذور");

// Looked up at each read instead of being held by the controller. It can be null, and both readers
// handle that.
std::shared_ptr<SearchService> searchService() {
    return platform::tryFindShared<SearchService>();
}

}  // namespace

int RootIndexController::matchCountOf(const QList<RootModel>& roots) const {
    // A blank query counts as no search, so 0 means either that or a search without hits.
    if (searchQuery.peek().trimmed().isEmpty()) return 0;
    return int(std::count_if(roots.begin(), roots.end(), [this](const RootModel& r) { return isSearchMatch(r); }));
}

QList<DrillType> RootIndexController::drillTypes() {
    const bool topic = sortMode.peek() != SortMode::userGroup;
    // The query is part of the key because match counts depend on it, and because a blank one
    // switches buildDrillTypes to the unfiltered lists. It is trimmed, so added spaces do not
    // cause a rebuild.
    DrillCacheKey key{int(topic ? topicSections.peek().size() : userGroups.peek().size()),
                      int(topic ? filteredTopicSections.peek().size() : filteredUserGroups.peek().size()), sortMode.peek(),
                      searchQuery.peek().trimmed()};
    if (drillCache_ && drillCache_->first == key) return drillCache_->second;
    QList<DrillType> built = buildDrillTypes();
    drillCache_ = std::pair{key, built};
    return built;
}

QList<DrillType> RootIndexController::buildDrillTypes() const {
    const bool searching = !searchQuery.peek().trimmed().isEmpty();
    if (sortMode.peek() == SortMode::userGroup) {
        // User groups form a single type, returned even when it has no groups. Callers therefore
        // look for a group and not for an empty list.
        DrillType only;
        for (const UserGroupIndex& g : searching ? filteredUserGroups.peek() : userGroups.peek()) {
            if (g.roots.isEmpty()) continue;
            only.groups << DrillGroup{userGroupKey(g.id), g.name, g.roots, WordCategory::root, true, matchCountOf(g.roots),
                                      std::nullopt, 0};
        }
        return {only};
    }
    // The remaining sort modes have nothing to drill into.
    if (sortMode.peek() != SortMode::topic) return {};
    const TopicSections& source = searching ? filteredTopicSections.peek() : topicSections.peek();
    const auto groupOf = [this](QString key, const TopicIndexTopicSection& t) {
        return DrillGroup{std::move(key), t.title, t.roots, t.category, t.category == WordCategory::root,
                          matchCountOf(t.roots), std::nullopt, 0};
    };
    QList<DrillType> types;
    QList<DrillGroup> bare;
    for (const TopicSectionItem& item : source) {
        if (const auto* type = std::get_if<TopicIndexTypeSection>(&item)) {
            DrillType d{type->typeId, type->name, {}};
            for (const TopicIndexTopicSection& t : type->topics) {
                // The key includes the type, so a topic id that occurs under two types still gives
                // two different groups.
                if (!t.roots.isEmpty()) d.groups << groupOf(topicInTypeKey(type->typeId, t.id), t);
            }
            if (!d.groups.isEmpty()) types << d;
        } else {
            const auto& t = std::get<TopicIndexTopicSection>(item);
            if (!t.roots.isEmpty()) bare << groupOf(bareTopicKey(t.id), t);
        }
    }
    // A single type with no bare topics needs no overview. One type plus one bare topic does: the
    // overview then holds two groups, and two types are returned.
    if (bare.isEmpty() && types.size() <= 1) return types;
    // The overview has one link group per type, followed by the bare topics, which appear nowhere
    // else. It is put first, which makes it the default in resolveWithout.
    DrillType overview{-1, QString(), {}};
    for (const DrillType& type : types) {
        QList<RootModel> roots;
        QSet<QString> seen;
        for (const DrillGroup& g : type.groups) {
            for (const RootModel& r : g.roots) {
                // A root that sits in several groups of a type is taken once, so the link's roots
                // and match count are distinct ones.
                if (seen.contains(rootMatchKey(r))) continue;
                seen.insert(rootMatchKey(r));
                roots << r;
            }
        }
        // Counted before the braces below, where roots is moved away: a braced list is evaluated
        // from left to right, and a later count would see the emptied list.
        const int count = matchCountOf(roots);
        overview.groups << DrillGroup{typeLinkKey(type.id), type.title, std::move(roots), WordCategory::root, true, count,
                                      type.id, int(type.groups.size())};
    }
    overview.groups << bare;
    types.prepend(overview);
    return types;
}

// Works out the open type and group without changing anything, so stepDrillGroup can use it
// without consuming a pending topic or touching the desk.
DrillResolution RootIndexController::resolveWithout(const QList<DrillType>& types) const {
    DrillResolution r;
    r.types = types;
    r.searching = !searchQuery.peek().trimmed().isEmpty();
    const bool anyGroup = std::any_of(types.begin(), types.end(), [](const DrillType& t) { return !t.groups.isEmpty(); });
    if (!anyGroup) return r;
    const auto typeId = openDrillTypeId.peek();
    auto chosen = std::find_if(types.begin(), types.end(), [&](const DrillType& t) { return typeId && t.id == *typeId; });
    // No chosen type, or one that a search has filtered out, falls back to the first.
    r.type = chosen != types.end() ? *chosen : types.first();
    if (const auto& key = openDrillGroupKey.peek()) {
        // The open group is looked for in every type, not just the chosen one, and its siblings
        // come from the type where it was found. Links are skipped, since they lead to a type and
        // cannot be open themselves. A key that is no longer present leaves openGroup empty.
        for (const DrillType& t : types) {
            for (const DrillGroup& g : t.groups) {
                if (g.key != *key || g.isTypeLink()) continue;
                r.openGroup = g;
                QList<DrillGroup> siblings;
                for (const DrillGroup& s : t.groups) {
                    if (!s.isTypeLink()) siblings << s;
                }
                r.siblings = applySectionOrder(siblings);
                break;
            }
            if (r.openGroup) break;
        }
    }
    return r;
}

DrillResolution RootIndexController::resolveDrill() {
    const QList<DrillType> types = drillTypes();
    const bool anyGroup = std::any_of(types.begin(), types.end(), [](const DrillType& t) { return !t.groups.isEmpty(); });
    // While there are no groups, as before the data arrives, the pending topic is kept for a later
    // call and the desk is left alone.
    if (!anyGroup) {
        DrillResolution r;
        r.types = types;
        r.searching = !searchQuery.peek().trimmed().isEmpty();
        return r;
    }
    // A match is only opened after the next frame, so the resolution returned here still describes
    // the earlier group.
    consumePendingDrill(types);
    DrillResolution r = resolveWithout(types);
    syncDeskToOpenGroup(r.openGroup);
    return r;
}

bool RootIndexController::stepDrillGroup(int delta) {
    const QList<DrillType> types = drillTypes();
    const DrillResolution r = resolveWithout(types);
    if (!r.type) return false;
    // With no group open, any step opens the first one, whatever delta is. An overview made of
    // links alone has nothing to open and gives false.
    if (!r.openGroup) {
        QList<DrillGroup> groups;
        for (const DrillGroup& g : r.type->groups) {
            if (!g.isTypeLink()) groups << g;
        }
        groups = applySectionOrder(groups);
        if (groups.isEmpty()) return false;
        openDrillGroupKey = groups.first().key;
        return true;
    }
    int at = -1;
    for (int i = 0; i < r.siblings.size(); ++i) {
        if (r.siblings[i].key == r.openGroup->key) at = i;
    }
    if (at < 0) return false;
    const int next = at + delta;
    // Steps do not wrap around: with three siblings and the last one open, a delta of 1 gives 3,
    // and the call returns false with nothing changed.
    if (next < 0 || next >= r.siblings.size()) return false;
    openDrillGroupKey = r.siblings[next].key;
    return true;
}

void RootIndexController::consumePendingDrill(const QList<DrillType>& types) {
    if (!pendingDrillTopic_) return;
    // Emptied before the search, so a wanted title is tried once and then forgotten, even if no
    // group has it.
    const QString wanted = *std::exchange(pendingDrillTopic_, std::nullopt);
    for (const DrillType& t : types) {
        for (const DrillGroup& g : t.groups) {
            if (g.isTypeLink() || g.title != wanted) continue;
            const qint64 typeId = t.id;
            const QString key = g.key;
            // The write waits for the next frame, so the running resolveDrill finishes on
            // unchanged state. The id and key are copied because the list of types may be gone by
            // then.
            platform::afterNextFrame(this, [this, typeId, key] {
                if (isClosed()) return;
                openDrillTypeId = typeId;
                openDrillGroupKey = key;
            });
            return;
        }
    }
}

void RootIndexController::syncDeskToOpenGroup(const std::optional<DrillGroup>& openGroup) {
    const std::optional<QString> key = openGroup ? std::optional<QString>(openGroup->key) : std::nullopt;
    // deskSyncedKey_ has two levels: outer empty means never synced, inner empty means synced with
    // no group open. Acting only on a change lets a root picked later within the same group stay
    // on the desk.
    if (deskSyncedKey_ && *deskSyncedKey_ == key) return;
    deskSyncedKey_ = key;
    const auto desk = deskRoot.peek();
    if (!desk) return;
    if (openGroup) {
        for (const RootModel& r : openGroup->roots) {
            // The desk keeps its root if the newly opened group contains it too. The text is
            // trimmed because selectDeskRoot stores it trimmed.
            if (r.root.value_or(QString()).trimmed() == desk->root) return;
        }
    }
    platform::afterNextFrame(this, [this, key, desk] {
        if (isClosed()) return;
        // Another group or another root may have been chosen during the frame, and a late clear
        // would wipe that choice.
        if (!deskSyncedKey_ || *deskSyncedKey_ != key || deskRoot.peek() != desk) return;
        clearDeskRoot();
    });
}

// Makes a short label by trying rules in order: the text after the letter prefix, then a number
// found in the title, then the first character left once prefixes and the article are removed.
// With no number found, "سورة البقرة" becomes "البقرة", then "بقرة", then "ب".
QString RootIndexController::drillGroupLabel(const QString& title) {
    QString t = title.trimmed();
    const QString letter = QStringLiteral("حرف ");
    if (t.startsWith(letter)) {
        const QString rest = t.mid(letter.size()).trimmed();
        if (!rest.isEmpty()) return rest;
    }
    if (const auto n = RootIndexService::extractIntToken(t)) return QString::number(*n);
    for (const QString& prefix : {QStringLiteral("سورة "), QStringLiteral("فهرس ")}) {
        if (t.startsWith(prefix) && t.size() > prefix.size()) t = t.mid(prefix.size()).trimmed();
    }
    if (t.startsWith(QStringLiteral("ال")) && t.size() > 2) t = t.mid(2);
    if (t.isEmpty()) return QStringLiteral("·");
    // Converted to code points first, so a character outside the basic plane is not cut in half.
    const QList<uint> points = t.toUcs4();
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), 1);
}

// ---------------------------------------------------------------------------------------------
// The desk

std::optional<RootSearchResult> RootIndexController::peekCached(const QString& key) {
    for (auto it = peekCache_.begin(); it != peekCache_.end(); ++it) {
        if (it->first != key) continue;
        // splice relinks the node without copying the entry, so even a lookup changes the order in
        // which entries are evicted.
        peekCache_.splice(peekCache_.end(), peekCache_, it);  // most recently used
        return peekCache_.back().second;
    }
    return std::nullopt;
}

void RootIndexController::rememberPeek(const QString& key, RootSearchResult entry) {
    // Removing the old entry keeps each key unique and makes the new one the most recent. Eviction
    // then takes from the front.
    peekCache_.remove_if([&](const auto& e) { return e.first == key; });
    peekCache_.emplace_back(key, std::move(entry));
    while (int(peekCache_.size()) > kPeekCacheSize) peekCache_.pop_front();
}

void RootIndexController::selectDeskRoot(const QString& root, WordCategory category) {
    const QString text = root.trimmed();
    if (text.isEmpty()) return;
    const DeskRoot record{category, text};
    // A root already shown or loading is left alone. After a failure both are empty, so picking
    // the same root again starts a new read.
    if (deskRoot.peek() == record && (deskEntry.peek() || deskLoading.peek())) return;
    // Raised before the cache is tried, so an older read still under way cannot overwrite a cached
    // answer.
    const quint64 g = ++deskGeneration_;
    auto& clock = platform::Clock::current();
    if (deskTimer_) clock.cancel(*deskTimer_);
    deskTimer_.reset();
    deskRoot = record;
    deskError = std::nullopt;
    if (auto hit = peekCached(peekKey(category, text))) {
        deskEntry = *hit;
        deskLoading = false;
        return;
    }
    deskEntry = std::nullopt;
    deskLoading = true;
    // The delay lets a quick run through several roots cancel each earlier timer, so only the root
    // that is settled on gets read.
    deskTimer_ = clock.singleShot(kDeskReadDelayMs, this, [this, record, g] {
        deskTimer_.reset();
        readDeskEntry(record, g);
    });
}

void RootIndexController::retryDeskRoot() {
    const auto record = deskRoot.peek();
    if (!record) return;
    if (deskTimer_) platform::Clock::current().cancel(*deskTimer_);
    deskTimer_.reset();
    deskError = std::nullopt;
    deskLoading = true;
    // A retry skips both the delay and the cache. Its new generation shuts out any earlier read.
    readDeskEntry(*record, ++deskGeneration_);
}

void RootIndexController::clearDeskRoot() {
    if (!deskRoot.peek() && !deskEntry.peek() && !deskLoading.peek() && !deskError.peek()) return;
    if (deskTimer_) platform::Clock::current().cancel(*deskTimer_);
    deskTimer_.reset();
    // Without a new generation, a read still under way would put its entry back on the cleared
    // desk.
    ++deskGeneration_;
    deskRoot = std::nullopt;
    deskEntry = std::nullopt;
    deskLoading = false;
    deskError = std::nullopt;
}

QCoro::Task<> RootIndexController::readDeskEntry(DeskRoot record, quint64 generation) {
    auto alive = keepAlive();
    std::shared_ptr<SearchService> search = searchService();
    if (!search) {
        if (deskGeneration_ == generation) {
            deskLoading = false;
            deskError = kNoRootsData;
        }
        co_return;
    }
    auto peeking = search->peekRoot(record.root, record.category);
    auto result = co_await std::move(peeking);
    // An outdated read leaves deskLoading alone, because the flag now belongs to the newer
    // request.
    if (isClosed() || deskGeneration_ != generation) co_return;
    if (!result) {
        deskEntry = std::nullopt;
        deskError = result.error().userMessage();
    } else {
        // Only successes are cached, so a failed root is really read again the next time.
        rememberPeek(peekKey(record.category, record.root), *result);
        deskEntry = *result;
        deskError = std::nullopt;
    }
    deskLoading = false;
}

// ---------------------------------------------------------------------------------------------
// Compare

QList<RootModel> RootIndexController::deskCompareRoots(const DrillGroup& group) const {
    // Follows the table's current sorting. Blank texts are skipped, and of roots equal after
    // trimming the first is kept.
    QList<RootModel> out;
    QSet<QString> seen;
    for (const RootModel& r : sortedRoots(group.roots)) {
        const QString text = r.root.value_or(QString()).trimmed();
        if (text.isEmpty() || seen.contains(text)) continue;
        seen.insert(text);
        out << r;
    }
    return out;
}

void RootIndexController::loadCompareEntries(const std::optional<DrillGroup>& group) {
    // The same group is served once, even if it had no roots or too many, because comparedKey_ is
    // set before those checks.
    if (group && comparedKey_ && *comparedKey_ == group->key) return;
    auto& clock = platform::Clock::current();
    if (compareTimer_) clock.cancel(*compareTimer_);
    compareTimer_.reset();
    // Raised on every path below, so an answer meant for the earlier group is dropped even when
    // nothing new is read.
    const quint64 g = ++compareGeneration_;
    if (!group) {
        comparedKey_.reset();
        if (!compareEntries.peek().isEmpty()) compareEntries = QMap<QString, RootSearchResult>();
        return;
    }
    comparedKey_ = group->key;
    const QList<RootModel> roots = deskCompareRoots(*group);
    if (roots.isEmpty() || roots.size() > kMaxCompareRoots) {
        if (!compareEntries.peek().isEmpty()) compareEntries = QMap<QString, RootSearchResult>();
        return;
    }
    QMap<QString, RootSearchResult> cached;
    QStringList texts;
    bool missing = false;
    for (const RootModel& r : roots) {
        const QString text = r.root.value_or(QString()).trimmed();
        texts << text;
        if (auto hit = peekCached(peekKey(group->category, text))) cached.insert(text, *hit);
        else missing = true;
    }
    // Cached entries show at once. With three of four roots cached, those three appear now, and
    // after the delay the read asks for all four.
    compareEntries = cached;
    if (!missing) return;
    // Copied because group is a reference and the timer runs after this call has returned.
    const WordCategory category = group->category;
    compareTimer_ = clock.singleShot(kCompareReadDelayMs, this, [this, texts, category, g] {
        compareTimer_.reset();
        readCompareEntries(texts, category, g);
    });
}

QCoro::Task<> RootIndexController::readCompareEntries(QStringList roots, WordCategory category, quint64 generation) {
    auto alive = keepAlive();
    std::shared_ptr<SearchService> search = searchService();
    if (!search) co_return;
    auto peeking = search->peekRoots(roots, category);
    auto found = co_await std::move(peeking);
    if (isClosed() || compareGeneration_ != generation) co_return;
    // Answers are merged into what is shown, so a root missing from the reply keeps its cached
    // entry or simply stays absent.
    QMap<QString, RootSearchResult> next = compareEntries.peek();
    for (const auto& [text, entry] : found) {
        rememberPeek(peekKey(category, text), entry);
        next.insert(text, entry);
    }
    compareEntries = next;
}

// ---------------------------------------------------------------------------------------------
// The lens summary

std::optional<IndexSummary> RootIndexController::currentIndexSummary() const {
    // Pointers avoid copying the root lists and are used only within this call. The unfiltered
    // lists are read, so a search does not change the summary.
    QList<const QList<RootModel>*> lists;
    bool rootsOnly = true;
    if (sortMode.peek() == SortMode::userGroup) {
        for (const UserGroupIndex& g : userGroups.peek()) lists << &g.roots;
    } else {
        for (const TopicIndexTopicSection* t : allTopicsOf(topicSections.peek())) {
            lists << &t->roots;
            if (t->category != WordCategory::root) rootsOnly = false;
        }
    }
    // Empty lists go before groupCount is taken, so it counts only groups that have roots.
    lists.removeIf([](const QList<RootModel>* l) { return l->isEmpty(); });
    QSet<QString> texts;
    for (const QList<RootModel>* l : lists) {
        for (const RootModel& r : *l) {
            if (r.root && !r.root->isEmpty()) texts.insert(*r.root);
        }
    }
    // This also keeps rootCount above zero for the division below.
    if (lists.isEmpty() || texts.isEmpty()) return std::nullopt;
    QHash<QString, double> levels;
    if (learning_ && learning_->progress.peek()) {
        for (const ProgressLevel& p : *learning_->progress.peek()) {
            if (p.root) levels.insert(*p.root, p.level.value_or(0));
        }
    }
    double sum = 0;
    // Each distinct root adds its level over 3, and one without progress adds 0. Four roots with
    // levels 3, 1.5, none and none give 1.5, and 1.5 / 4 is 0.375.
    for (const QString& t : texts) sum += levels.value(t, 0) / 3.0;
    IndexSummary s;
    s.rootCount = int(texts.size());
    s.groupCount = int(lists.size());
    // The clamp keeps levels outside 0 to 3 from pushing the share out of range.
    s.progress = std::clamp(sum / s.rootCount, 0.0, 1.0);
    s.rootsOnly = rootsOnly;
    return s;
}

}  // namespace app
