/*
 * Maps a badge id to a labelled call to action and carries those actions out as coroutines. The
 * two lookup functions only build a label and a closure; nothing opens until the closure is
 * called. Most closures lead into BadgeActions, which opens an index, a learning journey, the
 * competition or a tools section. Actions that need a service look it up when they run, and say in
 * a snack bar when there is nothing to open. The only mutable state kept between calls is the swap
 * picker.
 */
#include "app/presentation/membership/badge_medal_actions.h"

#include "app/data/models/competition.model.h"
#include "app/data/models/learning_group_ref.model.h"
#include "app/data/services/competition.service.h"
#include "app/data/services/learning.service.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/presentation/about/about.open.h"
#include "app/presentation/learning_journey/learning_journey.open.h"
#include "app/presentation/learning_path/learning_path.open.h"
#include "app/presentation/root_index/root_index.open.h"
#include "app/presentation/tools/tools.open.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/registry/shared_lookup.h"

#include <QJsonArray>
#include <QRandomGenerator>

namespace app {

namespace {


// Returns the stored picker by reference so that setSwapPicker can replace it. The default draws
// from 0 to n - 1, as bounded() leaves out its upper end: for 3 it gives 0, 1 or 2.
std::function<int(int)>& swapPicker() {
    static std::function<int(int)> pick = [](int n) { return int(QRandomGenerator::global()->bounded(n)); };
    return pick;
}

QCoro::Task<> planLearning() {
    QCoro::Task<> opening = openPlanLearning();
    co_await std::move(opening);
}

// A plain call wrapped to fit the action type of BadgeCta. The co_return is what makes the body a
// coroutine, so the caller gets a finished task.
QCoro::Task<> shareApp() {
    shareTavrelApp();
    co_return;
}

QCoro::Task<> cards() {
    BadgeActions::openLearningCards();
    co_return;
}

QCoro::Task<> games() {
    BadgeActions::openGames();
    co_return;
}

// The closure holds copies of its arguments because it is called long after this function has
// returned. An empty type or group leaves that part of the choice open.
BadgeCta learnIn(QString index, std::optional<QString> type = {}, std::optional<QString> group = {}) {
    return {QStringLiteral("ابدأ التعلّم الآن"), [index, type, group] { return BadgeActions::startLearningInIndex(index, type, group); }};
}

BadgeCta open(QString label, QString index, std::optional<QString> type = {}, std::optional<QString> group = {}) {
    return {std::move(label), [index, type, group] { return BadgeActions::openIndex(index, type, group); }};
}

BadgeCta groupLearning(QString label, DifferenceType type, QString title) {
    return {std::move(label), [type, title] { return BadgeActions::startGroupLearning(type, title); }};
}


}  // namespace

// Answers for every id: one without a line of its own, such as "certificates" or "ambassador",
// falls through to the plan for the day. Ids are compared exactly.
BadgeCta badgeLearnCta(const QString& id) {
    if (id == u"most_frequent") return learnIn(QStringLiteral("تكرار"));
    if (id == u"rare") return learnIn(QStringLiteral("تكرار"), std::nullopt, QStringLiteral("التكرار: 1"));
    if (id == u"golden_letter") return learnIn(QStringLiteral("أبجدي"));
    if (id == u"surahs") return learnIn(QStringLiteral("سور"), QStringLiteral("مميز"));
    if (id == u"quad") return learnIn(QStringLiteral("بنيوي"), std::nullopt, QStringLiteral("الجذور الرباعية"));
    if (id == u"meanings") return groupLearning(QStringLiteral("ابدأ مجموعة فرق دلالي"), DifferenceType::diff, QStringLiteral("الفرق الدلالي"));
    if (id == u"anagrams") return groupLearning(QStringLiteral("ابدأ مجموعة تقاليب"), DifferenceType::takleb, QStringLiteral("تقاليب الجذور"));
    if (id == u"swaps")
        return {QStringLiteral("ابدأ مجموعة تبديل"), [] {
                    // Each press chooses one of the three families anew.
                    static const std::pair<DifferenceType, const char*> families[] = {
                        {DifferenceType::tanawuFa, "تنوع الفاء"}, {DifferenceType::tanawuAin, "تنوع العين"}, {DifferenceType::fasel, "تنوع اللام"}};
                    // The clamp keeps a picker set from outside within the table: 5 becomes 2 and
                    // -1 becomes 0.
                    const auto& [type, title] = families[std::clamp(swapPicker()(3), 0, 2)];
                    return BadgeActions::startGroupLearning(type, QString::fromUtf8(title));
                }};
    if (id == u"games") return {QStringLiteral("العب جولة الآن"), games};
    return {QStringLiteral("ابدأ تعلّم اليوم"), planLearning};
}

// Callers must expect no value: "games", for one, has a primary call but no secondary one. The
// index badges name the same index, type and group here as in badgeLearnCta, so a change to one
// belongs in both.
std::optional<BadgeCta> badgeCta(const QString& id) {
    if (id == u"most_frequent") return open(QStringLiteral("تعلّم الجذور الأكثر تكرارًا"), QStringLiteral("تكرار"));
    if (id == u"rare") return open(QStringLiteral("افتح الجذور قليلة التكرار"), QStringLiteral("تكرار"), std::nullopt, QStringLiteral("التكرار: 1"));
    if (id == u"golden_letter") return open(QStringLiteral("افتح فهرس الحروف"), QStringLiteral("أبجدي"));
    if (id == u"surahs") return open(QStringLiteral("افتح الجذور المميزة في السور"), QStringLiteral("سور"), QStringLiteral("مميز"));
    if (id == u"quad") return open(QStringLiteral("افتح فهرس الجذور الرباعية"), QStringLiteral("بنيوي"), std::nullopt, QStringLiteral("الجذور الرباعية"));
    if (id == u"meanings") return BadgeCta{QStringLiteral("افتح بطاقات الفرق الدلالي"), cards};
    if (id == u"anagrams") return BadgeCta{QStringLiteral("افتح بطاقات التقاليب"), cards};
    if (id == u"swaps") return BadgeCta{QStringLiteral("افتح بطاقات تنوعات الوزن"), cards};
    if (id == u"certificates") return BadgeCta{QStringLiteral("ادخل المسابقة ونل شهادة"), BadgeActions::openCompetition};
    if (id == u"ambassador") return BadgeCta{QStringLiteral("شارك Tavrel مع من تحب"), shareApp};
    return std::nullopt;
}

namespace BadgeActions {

void setSwapPicker(std::function<int(int)> pick) {
    // An empty function brings the random choice back, so the stored picker can be called without
    // a check.
    swapPicker() = pick ? std::move(pick) : [](int n) { return int(QRandomGenerator::global()->bounded(n)); };
}

QCoro::Task<> openIndex(QString index, std::optional<QString> type, std::optional<QString> group) {
    QCoro::Task<bool> opening = openRootIndexPage(index, type, group);
    const bool opened = co_await std::move(opening);
    if (!opened) GetSnackbars::shortSnackbar(QStringLiteral("لا يوجد فهرس بهذا الاسم"));
}

QCoro::Task<> startLearningInIndex(QString index, std::optional<QString> type, std::optional<QString> group) {
    // Stays empty both when there is no root index and when the index has no learnable group; the
    // two cases share one message below.
    std::optional<DrillGroup> found;
    if (hasRootIndex()) {
        QCoro::Task<std::optional<DrillGroup>> asking = GetSnackbars::loading<std::optional<DrillGroup>>(
            [index, group, type] { return learnableGroupInRootIndex(index, group, type); });
        found = co_await std::move(asking);
    }
    if (!found) {
        GetSnackbars::shortSnackbar(QStringLiteral("لا توجد مجموعة جاهزة للتعلّم في هذا الفهرس"));
        co_return;
    }
    QCoro::Task<> learning = openLearningJourneyWithRootModelsAsync(found->title, found->roots);
    co_await std::move(learning);
}

// Uses the groups the service already holds or fetches them, picks one at random, runs the journey
// on it and then fetches again. Each missing piece ends the action early.
QCoro::Task<> startGroupLearning(DifferenceType type, QString title) {
    LearningService* learning = platform::tryFind<LearningService>();
    if (!learning) {
        GetSnackbars::shortSnackbar(QStringLiteral("لا توجد مجموعات متاحة للتعلّم الآن"));
        co_return;
    }
    QList<DifferenceLearningGroup> held;
    // The loader hands back only a list, so the reason for a failed fetch travels beside it in
    // this shared slot. It stays empty when no fetch was needed or the fetch worked.
    auto failure = std::make_shared<std::optional<Failure>>();
    {
        QCoro::Task<QList<DifferenceLearningGroup>> loading = GetSnackbars::loading<QList<DifferenceLearningGroup>>(
            [learning, type, failure]() -> QCoro::Task<QList<DifferenceLearningGroup>> {
                // Only an empty list is fetched, so a later press normally starts from the held
                // groups at once.
                if (learning->differenceGroupsOf(type).peek().isEmpty()) {
                    QCoro::Task<Result<QList<DifferenceLearningGroup>>> fetching = learning->fetchDifference(type);
                    const Result<QList<DifferenceLearningGroup>> fetched = co_await std::move(fetching);
                    if (!fetched) *failure = fetched.error();
                }
                // Read again from the service, since the fetch above may have filled the list.
                co_return learning->differenceGroupsOf(type).peek();
            });
        held = co_await std::move(loading);
    }
    // A failed fetch says why, not that there is nothing to learn.
    if (held.isEmpty() && *failure) {
        GetSnackbars::shortSnackbar((*failure)->userMessage());
        co_return;
    }
    // Trimmed root names without the blank ones. It serves both the filter and the journey's
    // arguments, so a chosen group has at least one key.
    auto keysOf = [](const DifferenceLearningGroup& g) {
        QStringList keys;
        for (const DifferenceRootEntry& r : g.roots)
            if (!r.root.trimmed().isEmpty()) keys << r.root.trimmed();
        return keys;
    };
    // Fresh is the part of usable not learned yet. With 4 usable groups of which 3 are learned,
    // the pool is the 1 fresh group; once all 4 are learned, the pool is all 4 and the journey is
    // a review.
    QList<DifferenceLearningGroup> usable, fresh;
    for (const DifferenceLearningGroup& g : held)
        if (!keysOf(g).isEmpty()) {
            usable << g;
            if (!g.learned) fresh << g;
        }
    const bool review = fresh.isEmpty();
    const QList<DifferenceLearningGroup>& pool = review ? usable : fresh;
    if (pool.isEmpty()) {
        GetSnackbars::shortSnackbar(QStringLiteral("لا توجد مجموعات متاحة للتعلّم الآن"));
        co_return;
    }
    // The empty pool has returned above, so the draw has at least one index to choose from.
    const DifferenceLearningGroup group = pool[int(QRandomGenerator::global()->bounded(int(pool.size())))];
    platform::Nav* nav = platform::Nav::tryInstance();
    if (!nav) co_return;
    // The chunks value is a list with one entry, the whole key list of the group, so the journey
    // gets a single chunk.
    const QVariantMap args{
        {QStringLiteral("title"), title},
        {QStringLiteral("chunks"), QVariantList{QVariant(keysOf(group))}},
        {QStringLiteral("type"), QStringLiteral("difference")},
        {QStringLiteral("differenceType"), differenceTypeName(type)},
        {QStringLiteral("differenceGroups"), QVariantList{group.toJson().toVariantMap()}},
        {QStringLiteral("reviewMode"), review},
        {QStringLiteral("rootsScope"), QStringLiteral("all")},
    };
    QCoro::Task<QVariant> journey = nav->push(QString::fromLatin1(kLearningJourneyRoute), args);
    co_await std::move(journey);
    // Looked up anew because the raw pointer from the start does not keep the service alive across
    // the wait. The result is not read: the fetch is made for what the service then holds.
    if (auto* again = platform::tryFind<LearningService>()) {
        // The learned flags of the groups, as the journey left them.
        QCoro::Task<Result<QList<DifferenceLearningGroup>>> refetch = again->fetchDifference(type);
        co_await std::move(refetch);
    }
}

QCoro::Task<> openCompetition() {
    // The shared pointer keeps the service alive while the load is awaited.
    std::shared_ptr<CompetitionService> competitions = platform::tryFindShared<CompetitionService>();
    if (competitions) {
        QCoro::Task<> loading = competitions->loadCompetition();
        co_await std::move(loading);
    }
    // The load returns no result of its own, so the held value is the only sign that it brought a
    // competition.
    if (!competitions || !competitions->competition.peek()) {
        GetSnackbars::shortSnackbar(QStringLiteral("المسابقة غير متاحة حالياً — حاول لاحقاً"));
        co_return;
    }
    openCompetitionTopics();
}

void openLearningCards() {
    openToolsSection(ToolsSection::learning);
}

void openGames() {
    openToolsSection(ToolsSection::challenges);
}

}  // namespace BadgeActions

}  // namespace app
