/*
 * Drives the composing of a learning plan: it fetches the topic catalogue, keeps the stages in the
 * order they were picked, previews what they cover and creates the plan. Opening starts three
 * independent loads: the index list, whose first index is then selected, the surah order, and the
 * total of roots. Stages are told apart by their selector alone, and every change to them here
 * ends in bumpStages, which raises the revision that the debounced preview watches; a change
 * without it would leave the preview behind. Catalogue topics are sorted when they are read, while
 * the distinctive topics are stored already sorted.
 */
#include "app/presentation/learning_path/controllers/learning_path_builder.controller.h"

#include "app/infrastructure/text/arabic_fold.h"
#include "app/data/services/learning_path.service.h"
#include "app/data/services/quran.service.h"
#include "app/infrastructure/utils/digits.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/presentation/learning_path/controllers/learning_path.controller.h"
#include "app/presentation/learning_path/learning_path.open.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"

#include <QRegularExpression>

#include <algorithm>

namespace app {

using plan_builder::BuilderStage;

namespace {

// Used in two opposite ways: defaultTypeId skips the types whose names match, and
// selectDistinctiveTab looks for the first one that does.
const QStringList kDistinctiveWords{QStringLiteral("مميز"), QStringLiteral("مميزه"), QStringLiteral("تمييز")};
// Finds, by its name, the index whose types selectDistinctiveTab searches.
const QStringList kSurahIndexWords{QStringLiteral("سور"), QStringLiteral("سوره")};

// Answers an empty list both when no service is registered and when the service hands back a null
// list, so loadSurahOrder has one case to handle. The surahs are returned as a list of their own,
// not as the service's observable.
QCoro::Task<QList<QuranSurah>> registeredSurahs() {
    auto& registry = platform::Registry::instance();
    if (!registry.isRegistered<QuranService>()) co_return QList<QuranSurah>();
    std::shared_ptr<QuranService> quran = registry.findShared<QuranService>();
    QCoro::Task<platform::RxList<QuranSurah>*> reading = quran->surahs();
    platform::RxList<QuranSurah>* list = co_await std::move(reading);
    co_return list ? list->peek() : QList<QuranSurah>();
}

}  // namespace

// The item is kept along with the selector because addTopicType needs the topic's typeId to find
// the stages that a whole type replaces.
BuilderStage BuilderStage::topic(const RootTopicItemModel& t) {
    return BuilderStage{t, PlanBlockSelector::topic(t.id), t.topic, t.rootsCount};
}

// Leaves the item empty, which keeps this stage out of the removal in addTopicType: that one only
// looks at stages with an item.
BuilderStage BuilderStage::topicType(qint64 typeId, QString title, qint64 rootsCount) {
    return BuilderStage{std::nullopt, PlanBlockSelector::topicType(typeId), std::move(title), rootsCount};
}

// An empty surahs function means the default source, so surahs_ can be called without a check.
LearningPathBuilderController::LearningPathBuilderController(std::shared_ptr<LearningPathService> service,
                                                             LearningPathPurpose p, SurahSource surahs)
    : purpose(p), service_(std::move(service)), surahs_(surahs ? std::move(surahs) : SurahSource(registeredSurahs)) {}

LearningPathBuilderController::~LearningPathBuilderController() = default;

void LearningPathBuilderController::onInit() {
    // The worker is a child object so that closing ends it with every pending delay.
    previewWorker_ = new QObject(this);
    // Several changes in quick succession, such as the bumps of appendTopicStages, lead to one
    // preview once the stages have rested for the delay.
    platform::debounce(stagesRevision, previewWorker_, kPreviewDebounceMs, [this] { runPreview(); });
    // None of the three loads is awaited: QCoro tasks start at once and go on after the returned
    // task is dropped. They may finish in any order, so none may count on another's result.
    loadIndexes();
    loadSurahOrder();
    warmTotal();
}

QCoro::Task<> LearningPathBuilderController::warmTotal() {
    auto alive = keepAlive();
    // Cleared before the wait, so that a retry shows the total as pending again and not as
    // unknown.
    totalUnavailable = false;
    auto service = service_;
    QCoro::Task<> warming = service->warmTotalAvailableRoots();
    co_await std::move(warming);
    if (isClosed()) co_return;
    // Without a total the remaining count would wait for ever: it says it is not known instead.
    totalUnavailable = !service->rememberedTotal.peek().has_value();
}

// The QPointer turns null when the worker is deleted, so a second close would delete a null
// pointer, which C++ allows.
void LearningPathBuilderController::onClose() { delete previewWorker_.data(); }

const platform::RxList<TopicIndexModel>& LearningPathBuilderController::indexes() const { return service_->builderIndexes; }

// --- Catalogue -----------------------------------------------------------------------------

QCoro::Task<> LearningPathBuilderController::loadIndexes() {
    auto alive = keepAlive();
    loadingIndexes = true;
    auto service = service_;
    QCoro::Task<Result<QList<TopicIndexModel>>> loading = service->loadBuilderIndexes();
    const Result<QList<TopicIndexModel>> loaded = co_await std::move(loading);
    // Reset before the closed check, so the flag goes down on every way out.
    loadingIndexes = false;
    if (isClosed()) co_return;
    if (!loaded) {
        catalogueFailure = loaded.error();
        GetSnackbars::shortSnackbar(loaded.error().userMessage());
        co_return;
    }
    catalogueFailure = std::nullopt;
    // An empty catalogue is no failure: nothing gets selected, and a later retry loads the index
    // list again because it is still empty.
    if (!loaded->isEmpty()) selectIndex(loaded->first().id);
}

QCoro::Task<> LearningPathBuilderController::selectIndex(qint64 indexId) {
    auto alive = keepAlive();
    // Comes before the early return: tapping the index that is already selected must still lead
    // back from the distinctive tab, without a new load.
    distinctiveTab = false;
    if (selectedIndexId.peek() == indexId) co_return;
    selectedIndexId = indexId;
    // The old topics and type go before the wait, so the previous index's topics are not shown
    // under the new selection.
    indexTopics = std::nullopt;
    selectedTypeId = std::nullopt;
    loadingTopics = true;
    auto service = service_;
    QCoro::Task<Result<RootTopicsByIndexModel>> loading = service->loadBuilderTopics(indexId);
    const Result<RootTopicsByIndexModel> loaded = co_await std::move(loading);
    // Another index was chosen meanwhile: its own answer decides.
    if (isClosed() || selectedIndexId.peek() != indexId) co_return;
    if (!loaded) {
        catalogueFailure = loaded.error();
        GetSnackbars::shortSnackbar(loaded.error().userMessage());
    } else {
        catalogueFailure = std::nullopt;
        // Set before indexTopics: views that follow the topics then find the type already chosen.
        // The other way round, browsableTopics would first fall back to the first type, which may
        // be the distinctive one.
        selectedTypeId = defaultTypeId(*loaded);
        indexTopics = *loaded;
    }
    // Reached only by the answer for the index still selected. An overtaken load returns earlier
    // and leaves the flag up for the newer one, which is still waiting.
    loadingTopics = false;
}

// Prefers the first type that is not distinctive, as those have a tab of their own. If all are
// distinctive the first is taken, and an index without types gives none, in which case
// browsableTopics uses the flat list.
std::optional<qint64> LearningPathBuilderController::defaultTypeId(const RootTopicsByIndexModel& index) {
    if (index.types.isEmpty()) return std::nullopt;
    for (const RootTopicTypeModel& t : index.types)
        if (!containsAnyNormalized(t.typeName, kDistinctiveWords)) return t.typeId;
    return index.types.first().typeId;
}

void LearningPathBuilderController::selectType(qint64 typeId) { selectedTypeId = typeId; }

QList<RootTopicTypeModel> LearningPathBuilderController::availableTypes() const {
    const std::optional<RootTopicsByIndexModel>& index = indexTopics.get();
    return index ? index->types : QList<RootTopicTypeModel>();
}

QList<RootTopicItemModel> LearningPathBuilderController::browsableTopics() const {
    const std::optional<RootTopicsByIndexModel>& index = indexTopics.get();
    if (!index) return {};
    if (index->types.isEmpty()) return naturallySorted(index->topicItems);
    const std::optional<qint64> selected = selectedTypeId.get();
    for (const RootTopicTypeModel& t : index->types)
        if (selected && t.typeId == *selected) return naturallySorted(t.topics);
    // No type is selected, or the selected one is not in this index: show the first type and not
    // an empty list. The types are known to be non-empty here.
    return naturallySorted(index->types.first().topics);
}

QCoro::Task<> LearningPathBuilderController::selectDistinctiveTab() {
    auto alive = keepAlive();
    distinctiveTab = true;
    // Topics already loaded are kept for later visits. After a failure or an empty answer the list
    // is still empty, so opening the tab asks again.
    if (!distinctiveTopics.peek().isEmpty()) co_return;
    std::optional<qint64> surahIndex;
    for (const TopicIndexModel& i : service_->builderIndexes.peek())
        if (containsAnyNormalized(i.name, kSurahIndexWords)) {
            surahIndex = i.id;
            break;
        }
    // Without a surah index there is nothing to load: the tab is shown empty and no failure is
    // set.
    if (!surahIndex) co_return;
    loadingDistinctive = true;
    auto service = service_;
    QCoro::Task<Result<RootTopicsByIndexModel>> loading = service->loadBuilderTopics(*surahIndex);
    const Result<RootTopicsByIndexModel> loaded = co_await std::move(loading);
    if (isClosed()) co_return;
    distinctiveFailure = loaded ? std::nullopt : std::optional<Failure>(loaded.error());
    if (!loaded) {
        GetSnackbars::shortSnackbar(loaded.error().userMessage());
    } else {
        // Points into loaded, which is const and lives until the coroutine ends, so the pointer
        // stays valid for the assignments below.
        const RootTopicTypeModel* distinctive = nullptr;
        for (const RootTopicTypeModel& t : loaded->types)
            if (containsAnyNormalized(t.typeName, kDistinctiveWords)) {
                distinctive = &t;
                break;
            }
        distinctiveTypeId = distinctive ? std::optional<qint64>(distinctive->typeId) : std::nullopt;
        distinctiveTypeName = distinctive ? std::optional<QString>(distinctive->typeName) : std::nullopt;
        distinctiveTopics.assignAll(distinctive ? naturallySorted(distinctive->topics) : QList<RootTopicItemModel>());
    }
    loadingDistinctive = false;
}

QCoro::Task<> LearningPathBuilderController::retryCatalogue() {
    auto alive = keepAlive();
    // Not awaited: the total is fetched alongside whichever catalogue load is repeated below.
    if (totalUnavailable.peek()) warmTotal();
    // A failure on the distinctive tab is retried alone. Its topic list is still empty then, so
    // selectDistinctiveTab does not stop at its early return.
    if (distinctiveTab.peek() && distinctiveFailure.peek()) {
        distinctiveFailure = std::nullopt;
        QCoro::Task<> again = selectDistinctiveTab();
        co_await std::move(again);
        co_return;
    }
    catalogueFailure = std::nullopt;
    const std::optional<qint64> selected = selectedIndexId.peek();
    // With no index list or no selection there is no index to repeat, so the retry starts from the
    // list, which then selects the first index.
    if (service_->builderIndexes.peek().isEmpty() || !selected) {
        QCoro::Task<> again = loadIndexes();
        co_await std::move(again);
        co_return;
    }
    // The same index again: selectIndex skips an index that is already the selected one.
    selectedIndexId = std::nullopt;
    QCoro::Task<> again = selectIndex(*selected);
    co_await std::move(again);
}

qint64 LearningPathBuilderController::distinctiveRootsTotal() const {
    qint64 total = 0;
    for (const RootTopicItemModel& t : distinctiveTopics.get()) total += t.rootsCount;
    return total;
}

bool LearningPathBuilderController::typeSpansEverything(const QString& typeName) {
    return containsAnyNormalized(typeName, {QStringLiteral("كلالجذور")});
}

// --- Order ---------------------------------------------------------------------------------

std::optional<qint64> LearningPathBuilderController::numToken(const QString& text) {
    // One character for one: the positions stay those of the name.
    const QString name = toWesternDigits(text);
    // The run is name[start, end). For "باب ١٢ من ٣٠" the digits begin at 4 and the space at 6
    // ends them, so the result is 12 and the 30 is not read.
    int start = -1, end = -1;
    for (int i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool digit = c >= u'0' && c <= u'9';
        if (digit && start < 0) start = i;
        if (!digit && start >= 0) {
            end = i;
            break;
        }
    }
    if (start < 0) return std::nullopt;
    // The name ends in digits, so no character after them closed the run.
    if (end < 0) end = int(name.size());
    qint64 value = 0;
    // Reads at most 15 digits, so the value stays below 10^15 and cannot overflow a qint64; the
    // rest of a longer run is ignored.
    for (int i = start; i < end && i < start + 15; ++i) {
        value = value * 10 + (name.at(i).unicode() - u'0');
    }
    return value;
}

QCoro::Task<> LearningPathBuilderController::loadSurahOrder() {
    auto alive = keepAlive();
    SurahSource source = surahs_;
    QList<QuranSurah> surahs;
    try {
        QCoro::Task<QList<QuranSurah>> reading = source();
        surahs = co_await std::move(reading);
    } catch (const std::exception&) {
        co_return;  // without the list, surah-named topics keep the catalogue's order
    }
    if (surahs.isEmpty()) co_return;
    // The keys are folded with the same function that surahOrderOf applies to a topic's name. Both
    // sides must keep using it, or spelling variants would no longer match.
    for (const QuranSurah& s : surahs)
        if (!s.name.isEmpty()) surahOrder_.insert(normalizeArabicForSearch(s.name), s.id);
    // surahOrder_ is not observable, so the views have to be told. Refreshing indexTopics makes
    // browsableTopics sort again on the next read, while the distinctive topics are stored sorted
    // and must be sorted anew.
    indexTopics.refresh();
    distinctiveTopics.assignAll(naturallySorted(distinctiveTopics.peek()));
}

std::optional<int> LearningPathBuilderController::surahOrderOf(const QString& name) const {
    // "سورة " or "سوره " before the name, once.
    static const QRegularExpression prefix(QStringLiteral("^\\s*سور[ةه]\\s+"));
    QString rest = name;
    rest.remove(prefix);
    const auto it = surahOrder_.constFind(normalizeArabicForSearch(rest));
    if (it == surahOrder_.cend()) return std::nullopt;
    return *it;
}

QList<RootTopicItemModel> LearningPathBuilderController::naturallySorted(const QList<RootTopicItemModel>& topics) const {
    if (topics.isEmpty()) return topics;
    // More than half must have a key: 3 of 5 topics (half is 2), and also 3 of 4, since exactly
    // half is not enough. A few stray numbers in the names therefore don't reorder a list.
    const qsizetype half = topics.size() / 2;
    // Sorts positions and not the topics, so that keys[i] keeps belonging to topics[i]. The sort
    // is stable: topics with equal keys, among them all the unkeyed ones, keep the catalogue's
    // order.
    auto sortedBy = [&](const QList<qint64>& keys) {
        QList<int> order(topics.size());
        for (int i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[a] < keys[b]; });
        QList<RootTopicItemModel> out;
        out.reserve(topics.size());
        for (int i : order) out.append(topics[i]);
        return out;
    };
    QList<qint64> keys;
    keys.reserve(topics.size());
    qsizetype keyed = 0;
    for (const RootTopicItemModel& t : topics) {
        const std::optional<qint64> n = numToken(t.topic);
        keyed += n.has_value();
        keys.append(n.value_or(kUnkeyed));
    }
    if (keyed > half) return sortedBy(keys);
    if (surahOrder_.isEmpty()) return topics;
    keys.clear();
    keyed = 0;
    for (const RootTopicItemModel& t : topics) {
        const std::optional<int> n = surahOrderOf(t.topic);
        keyed += n.has_value();
        keys.append(n ? qint64(*n) : kUnkeyed);
    }
    if (keyed > half) return sortedBy(keys);
    return topics;
}

// --- Stages --------------------------------------------------------------------------------

void LearningPathBuilderController::bumpStages() { stagesRevision = stagesRevision.peek() + 1; }

// A topic also counts as picked when its whole type is a stage, so addTopic cannot add it a second
// time beside its type.
bool LearningPathBuilderController::isPicked(const RootTopicItemModel& topic) const {
    const PlanBlockSelector own = PlanBlockSelector::topic(topic.id);
    const PlanBlockSelector whole = PlanBlockSelector::topicType(topic.typeId);
    for (const BuilderStage& s : stages.get())
        if (s.selector == own || s.selector == whole) return true;
    return false;
}

bool LearningPathBuilderController::isTypePicked(qint64 typeId) const {
    const PlanBlockSelector whole = PlanBlockSelector::topicType(typeId);
    for (const BuilderStage& s : stages.get())
        if (s.selector == whole) return true;
    return false;
}

// Counts from 1. All topics of a type picked whole share that stage's number: if type 7 is the
// second stage, each of its topics answers 2.
std::optional<int> LearningPathBuilderController::pickOrderOf(const RootTopicItemModel& topic) const {
    const PlanBlockSelector own = PlanBlockSelector::topic(topic.id);
    const PlanBlockSelector whole = PlanBlockSelector::topicType(topic.typeId);
    const QList<BuilderStage>& list = stages.get();
    for (int i = 0; i < list.size(); ++i)
        if (list[i].selector == own || list[i].selector == whole) return i + 1;
    return std::nullopt;
}

void LearningPathBuilderController::addTopic(const RootTopicItemModel& topic) {
    if (isPicked(topic)) return;
    stages.add(BuilderStage::topic(topic));
    bumpStages();
}

int LearningPathBuilderController::appendTopicStages(const QList<RootTopicItemModel>& topics) {
    int added = 0;
    for (const RootTopicItemModel& t : topics) {
        // Checked against the stages as they grow, so a topic that occurs twice in the input is
        // added once.
        if (isPicked(t)) continue;
        stages.add(BuilderStage::topic(t));
        bumpStages();
        ++added;
    }
    return added;
}

void LearningPathBuilderController::addTopicType(const QString& name, qint64 rootsCount, qint64 typeId) {
    if (isTypePicked(typeId)) return;
    // The type's own topic stages give way to the one stage of the whole type, at the end.
    stages.update([&](QList<BuilderStage>& list) {
        // With stages A (type 3), B (type 5), C (type 3), adding type 3 leaves B and then the type
        // stage. Removing and appending in one update spares observers the state in between.
        list.removeIf([typeId](const BuilderStage& s) { return s.item && s.item->typeId == typeId; });
        list.append(BuilderStage::topicType(typeId, name, rootsCount));
    });
    bumpStages();
}

void LearningPathBuilderController::removeTopic(const RootTopicItemModel& topic) {
    const PlanBlockSelector own = PlanBlockSelector::topic(topic.id);
    const PlanBlockSelector whole = PlanBlockSelector::topicType(topic.typeId);
    const QList<BuilderStage>& list = stages.peek();
    auto indexOf = [&](const PlanBlockSelector& s) {
        for (int i = 0; i < list.size(); ++i)
            if (list[i].selector == s) return i;
        return -1;
    };
    // The topic's own stage goes first. If it is only covered by its whole type, that stage is
    // removed, and with it all the other topics of the type.
    int at = indexOf(own);
    if (at < 0) at = indexOf(whole);
    if (at < 0) return;
    removeStageAt(at);
}

void LearningPathBuilderController::removeStageAt(int index) {
    if (index < 0 || index >= stages.peek().size()) return;
    stages.removeAt(index);
    bumpStages();
}

void LearningPathBuilderController::reorderTopics(int from, int to) {
    const int n = int(stages.peek().size());
    // An equal from and to also stops here, so dropping a stage where it was asks for no new
    // preview.
    if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
    stages.update([&](QList<BuilderStage>& list) {
        // The index to counts in the list after the removal: moving 0 to 2 in A, B, C, D gives B,
        // C, D and then B, C, A, D.
        BuilderStage moved = list.takeAt(from);
        list.insert(to, std::move(moved));
    });
    bumpStages();
}

QList<PlanBlockSelector> LearningPathBuilderController::selectors() const {
    QList<PlanBlockSelector> out;
    for (const BuilderStage& s : stages.get()) out.append(s.selector);
    return out;
}

std::optional<qint64> LearningPathBuilderController::effectiveCountFor(const BuilderStage& stage) const {
    const std::optional<PlanResolvedStructure>& p = preview.get();
    if (!p) return std::nullopt;
    // Matched by selector and not by position, because the preview may be older than the stages. A
    // stage added or moved since then gets no count or its own, not a neighbour's.
    for (const PlanBlock& b : p->blocks)
        if (b.selector() == stage.selector) return b.effectiveRootsCount;
    return std::nullopt;
}

bool LearningPathBuilderController::includesRemaining() const {
    // A review plan has no switch for the rest: it covers the remaining roots exactly when it has
    // no stages, which is also why save accepts an empty one.
    if (purpose == LearningPathPurpose::review) return stages.get().isEmpty();
    return includeRemaining.get();
}

std::optional<qint64> LearningPathBuilderController::remainingCount() const {
    // Without a preview the remembered total stands in, since with no stages picked all the roots
    // remain. It may be unknown too, and then there is no count.
    if (const std::optional<PlanResolvedStructure>& p = preview.get()) return p->remainingRootsCount;
    return service_->rememberedTotal.get();
}

void LearningPathBuilderController::setIncludeRemaining(bool include) {
    if (purpose == LearningPathPurpose::review) return;
    includeRemaining = include;
}

// --- Preview and save ----------------------------------------------------------------------

QCoro::Task<> LearningPathBuilderController::runPreview() {
    auto alive = keepAlive();
    // A copy of what is asked, compared after the wait with the stages as they are then. An answer
    // for other stages is dropped, its error included.
    const QList<PlanBlockSelector> sent = selectors();
    // No stages, nothing to ask: clearing the preview lets remainingCount fall back to the total.
    if (sent.isEmpty()) {
        preview = std::nullopt;
        previewError = std::nullopt;
        co_return;
    }
    auto service = service_;
    QCoro::Task<Result<PlanResolvedStructure>> previewing = service->previewPlan(sent, includesRemaining(), purpose);
    const Result<PlanResolvedStructure> answer = co_await std::move(previewing);
    // The stages changed since: a newer preview is due.
    if (selectors() != sent) co_return;
    if (!answer) {
        // The last good preview stays. previewSelectors_ stays with it, so previewIsCurrent can
        // still tell whether it fits the stages.
        previewError = answer.error().userMessage();
        co_return;
    }
    previewError = std::nullopt;
    // Set before preview: it is a plain member, and a view woken by the new preview compares it in
    // previewIsCurrent.
    previewSelectors_ = sent;
    preview = *answer;
}

QCoro::Task<> LearningPathBuilderController::save() {
    auto alive = keepAlive();
    const bool review = purpose == LearningPathPurpose::review;
    if (stages.peek().isEmpty() && !review) {
        GetSnackbars::shortSnackbar(QStringLiteral("أضف مرحلة واحدة على الأقل"));
        co_return;
    }
    QString name = nameText.peek().trimmed();
    if (name.isEmpty()) name = review ? QStringLiteral("خطة مراجعتي") : QStringLiteral("رحلتي المخصصة");
    // Lowers saving on every way out, by failure, success or exception. It refers to a member, so
    // it is declared after alive and is destroyed before it.
    struct Done {
        platform::Rx<bool>& saving;
        ~Done() { saving = false; }
    } done{saving};
    saving = true;
    auto service = service_;
    const LearningPathPurpose p = purpose;
    QCoro::Task<Result<std::optional<LearningPlan>>> creating = service->createCustomPlan(selectors(), includesRemaining(), name, p);
    const Result<std::optional<LearningPlan>> created = co_await std::move(creating);
    if (!created) {
        GetSnackbars::shortSnackbar(created.error().userMessage());
        co_return;
    }
    // Not awaited, so closing the builder does not wait for the structure. A successful answer may
    // carry no plan, and then only this load is skipped.
    if (*created) service->loadPlanStructure((*created)->id, p);
    // The builder is closed before the session starts, so the session does not open on top of it.
    // From here on the code uses p and service, its own copies.
    if (auto* nav = platform::Nav::tryInstance()) nav->pop();
    QCoro::Task<> starting = startPurposeSession(p, true);
    co_await std::move(starting);
}

// --- Binding -------------------------------------------------------------------------------

std::shared_ptr<platform::Binding> learningPathBuilderControllerBinding() {
    return platform::makeBinding([] {
        // Without a navigator an empty argument is passed, which is no map and so means the learn
        // purpose.
        auto* nav = platform::Nav::tryInstance();
        // Read when the route opens, not when the controller is first asked for.
        const LearningPathPurpose purpose = learningPathPurposeOf(nav ? nav->current().argument : QVariant());
        // The purpose is captured by value, so the controller gets the one read at opening even if
        // the current route has changed by the time it is made.
        platform::Registry::instance().lazyPut<LearningPathBuilderController>([purpose] {
            return std::make_shared<LearningPathBuilderController>(
                platform::Registry::instance().findShared<LearningPathService>(), purpose);
        });
    });
}

}  // namespace app
