// The journey's start from the route's arguments, the loading of chunks, the moves between
// chunks, the restarts, the small screen states and the close.
#include "app/presentation/learning_journey/controllers/learning_journey.controller.h"

#include "app/data/models/roots/feature_contains.model.h"
#include "app/data/models/roots/filters.model.h"
#include "app/data/services/coach.service.h"
#include "app/data/services/learning.service.h"
#include "app/data/services/revision_outbox.service.h"
#include "app/data/services/search.service.h"
#include "app/infrastructure/analytics/track.h"
#include "app/infrastructure/services/haptics.h"
#include "app/presentation/learning_journey/learning_journey.open.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"

#include <QJsonArray>
#include <QRandomGenerator>

#include <cstdlib>

namespace app {

namespace {

// Runs one learning session from the route's arguments to its close. onInit starts
// loadFromArguments, which turns the arguments into chunks of roots, narrows them by scope and
// hands the first to loadChunkAt; the chunk moves and restartWithChunks go through the same
// loader. Chunks, groupRefs, duoIds and differenceGroups are matched by position, so code that
// drops or replaces chunks has to deal with the others too. Loads may overlap: the generation
// number lets the newest win, and an older one stops when it next resumes. The card getters then
// read what the last load stored.
const QString kRoute = QStringLiteral("/learning-journey");

// FNV-1a over the UTF-8 bytes: stable across runs, unlike the per-process seeded qHash.
quint64 stableTextHash(const QString& text) {
    quint64 h = 0xcbf29ce484222325ull;
    for (const char c : text.toUtf8()) {
        // The cast keeps a byte from 0x80 up, as in Arabic text, from being sign-extended where
        // char is signed, which would change the upper bits of the hash. The multiplication wraps
        // modulo 2^64, which unsigned arithmetic allows.
        h ^= quint8(c);
        h *= 0x100000001b3ull;
    }
    return h;
}

}  // namespace

// Only stores the services and the arguments. No load starts before onInit, so a controller that
// has just been built has no chunks.
LearningJourneyController::LearningJourneyController(std::shared_ptr<SearchService> search,
                                                     std::shared_ptr<LearningService> learning, QVariant arguments)
    : searchService(std::move(search)),
      learningService(std::move(learning)),
      deckController(new SwipeDeckController(this)),
      arguments_(std::move(arguments)) {}

LearningJourneyController::~LearningJourneyController() = default;

// The load is started and not awaited, so onInit returns at its first suspension and the views
// must cope with a journey that has no cards yet.
void LearningJourneyController::onInit() {
    platform::Controller::onInit();
    loadFromArguments();
}

// Cancels both timers, then starts a last send of pending answers without waiting for it. A
// revision session flushes its own round; another journey flushes the shared outbox, and only for
// a signed-in user. The base class closes last, after the flush has been started.
void LearningJourneyController::onClose() {
    platform::Clock& clock = platform::Clock::current();
    if (backHintTimer_) clock.cancel(std::exchange(backHintTimer_, 0));
    if (confettiTimer_) clock.cancel(std::exchange(confettiTimer_, 0));
    if (revisionSession.peek()) {
        flushRevisionRound();
    } else if (authServiceIsLoggedIn()) {
        if (auto* outbox = platform::tryFind<RevisionOutboxService>()) outbox->flush();
    }
    platform::Controller::onClose();
}

// Reads the arguments in three steps: session flags, then chunks with their group references, then
// the scope filter. A missing or empty list ends it early with a message in errorMessage, before
// any root is looked up.
QCoro::Task<> LearningJourneyController::loadFromArguments() {
    auto alive = keepAlive();
    const LearningJourneyArguments args = LearningJourneyArguments::read(arguments_);
    type = args.type;
    differenceType = args.differenceType;
    revisionSession = args.revisionSession;
    if (type == LearningJourneyType::single && !args.revisionSession) {
        if (const CoachService coach = CoachService::app(); coach.isOpen())
            showSingleTutorial = !coach.seen(CoachSettings::journeyTutorialSeen);
    }
    if (args.isMap) {
        if (!args.title.isEmpty()) title = args.title;
        reviewMode = args.reviewMode;
        planSession = args.planSession;
        if (args.revisionSession) {
            seedRevisionRoots(args.revisionRoots.value_or(QVariant()));
            revisionBatch = args.revisionBatch;
        }
    }
    topicGroupCompose = args.topicGroupCompose;

    QList<QStringList> parsed;
    if (type == LearningJourneyType::difference) {
        if (!args.differenceGroups) {
            errorMessage = QStringLiteral("لا توجد مجموعات دلالية للتحميل");
            co_return;
        }
        // kept and parsed grow together, so differenceGroups[i] describes chunk i. A group is left
        // out of both when it is already learned under the newOnly scope or has no root that is
        // not blank.
        QList<DifferenceLearningGroup> kept;
        for (const DifferenceLearningGroup& g : *args.differenceGroups) {
            if (args.scope == LearningJourneyScope::newOnly && g.learned) continue;
            QStringList roots;
            for (const DifferenceRootEntry& e : g.roots)
                if (!e.root.trimmed().isEmpty()) roots << e.root.trimmed();
            if (roots.isEmpty()) continue;
            kept << g;
            parsed << roots;
        }
        if (parsed.isEmpty()) {
            errorMessage = QStringLiteral("لا توجد مجموعات جذور للتعلم");
            co_return;
        }
        differenceGroups = kept;
        duoIds.clear();
        groupRefs.clear();
        for (const DifferenceLearningGroup& g : kept) {
            const QString domain = g.semanticDomain.trimmed();
            // A group with a blank domain still takes a slot, as nullopt, so that later references
            // stay at their chunk's index.
            groupRefs << (domain.isEmpty() ? std::nullopt
                                           : std::optional<LearningGroupRef>(LearningGroupRef::difference(domain, differenceType)));
        }
    } else {
        if (!args.chunks) {
            errorMessage = QStringLiteral("لا توجد جذور للتحميل");
            co_return;
        }
        parsed = *args.chunks;
        differenceGroups.clear();
        duoIds = type == LearningJourneyType::binary ? args.duoIds : QList<std::optional<qint64>>{};
        groupRefs.clear();
        for (int i = 0; i < parsed.size(); ++i) {
            // Ids may be fewer than chunks, and an id below 1 counts as none. With four chunks and
            // ids 7, null, 0, the references are duo 7 followed by three empty slots.
            const std::optional<qint64> id = i < duoIds.size() ? duoIds[i] : std::nullopt;
            groupRefs << (id && *id >= 1 ? std::optional<LearningGroupRef>(LearningGroupRef::duo(*id)) : std::nullopt);
        }
    }

    // Progress is fetched only when the service holds none yet. The result itself is not looked
    // at: if the fetch fails, progress stays unset and the filter below works on an empty list
    // instead of stopping the journey.
    if (learningService && !learningService->progress.peek()) {
        QCoro::Task<Result<QList<ProgressLevel>>> fetch = learningService->fetchProgress();
        co_await std::move(fetch);
        if (isClosed()) co_return;
    }
    const ProgressList progress =
        learningService && learningService->progress.peek() ? learningService->progress.peek() : QList<ProgressLevel>{};

    QList<QStringList> scoped;
    // Pairs and difference groups are kept whole whatever the scope, since filtering by root could
    // leave a pair with one side. In a single journey, a custom scope without statuses falls
    // through to the new-only filter.
    const bool keepAll = type != LearningJourneyType::single || args.scope == LearningJourneyScope::all;
    for (const QStringList& chunk : parsed) {
        QStringList kept;
        if (keepAll) kept = chunk;
        else if (args.scope == LearningJourneyScope::custom && !args.statuses.isEmpty())
            kept = filterRootsByStatuses(chunk, progress, args.statuses);
        else kept = filterRootsNewOnly(chunk, progress);
        if (!kept.isEmpty()) scoped << kept;
    }
    // Nothing passed the filter, so the journey goes straight to its ended state. This comes
    // before startedAt and the analytics event, so an empty session is not counted as started.
    if (scoped.isEmpty()) {
        loadedChunks.clear();
        ayahsByRoot.clear();
        errorMessage = QStringLiteral("لا توجد جذور متاحة حالياً");
        isEnded = true;
        isLoading = false;
        co_return;
    }
    chunks = scoped;
    // Dropping a chunk shifts the later ones, and their references would then name the wrong
    // group. With three references and two remaining chunks, all references are cleared rather
    // than matched by a stale index.
    if (groupRefs.size() != chunks.size()) groupRefs.clear();
    currentChunkIndex = 0;
    startedAt = platform::Clock::current().now();
    Track::learningSessionStarted(learningJourneyTypeName(type), int(chunks.size()), isGuest());
    QCoro::Task<> first = loadChunkAt(0);
    co_await std::move(first);
}

// These maps and sets are keyed by card index, so entries left from an earlier deck would attach
// to other cards. The revision roots seeded from the arguments are not touched, since they belong
// to the whole session.
void LearningJourneyController::resetRevisionRound() {
    cardEventIds.clear();
    revealedIndices = QSet<int>{};
    requeuedCopyIndex.clear();
    requeuedCopies.clear();
    roundAnsweredCount = 0;
    roundForgottenCount = 0;
}

// Loads one chunk root by root and publishes it in loadedChunks. A single journey flattens its
// chunks into one deck, so there the index is only checked against the range. An index outside the
// range ends the journey without the completion. After each wait the generation is compared again,
// because a newer load has by then reset the state this one would write to.
QCoro::Task<> LearningJourneyController::loadChunkAt(int index) {
    auto alive = keepAlive();
    const auto generation = loadGeneration.peek() + 1;
    loadGeneration = generation;
    // A newer load (another chunk asked meanwhile) supersedes this one: it stops at its next resume.
    const auto superseded = [this, generation] { return isClosed() || loadGeneration.peek() != generation; };
    resetRevisionRound();
    if (index < 0 || index >= chunks.size()) {
        QCoro::Task<> end = markEnded(false);
        co_await std::move(end);
        co_return;
    }
    isLoading = true;
    errorMessage = std::nullopt;
    // Per-deck state is emptied before the first wait, so verses, learned marks and saved levels
    // of the previous chunk are not read against the new cards. loadedChunks is left alone here,
    // and keeps the chunks loaded before.
    ayahsByRoot.clear();
    learnedIndices = QSet<int>{};
    savedLevels.clear();
    singleIndex = 0;
    isEnded = false;

    QStringList roots;
    // Chunks [a, b] and [c] become the roots a, b, c of a single deck, while a pair or difference
    // journey takes only the chunk at the index.
    if (type == LearningJourneyType::single)
        for (const QStringList& c : chunks) roots << c;
    else roots = chunks[index];

    // A single deck (outside a revision round, whose copies take the indices after the last card)
    // shows its first card as soon as it is loaded.
    bool firstShown = type != LearningJourneyType::single || revisionSession.peek();
    QList<RootSearchResult> loaded;
    for (const QString& root : roots) {
        QCoro::Task<Result<RootSearchResult>> lookup = searchService->search(root);
        Result<RootSearchResult> found = co_await std::move(lookup);
        if (superseded()) co_return;
        // A root whose lookup fails is skipped, so the deck can be shorter than the list of roots
        // and a card's index need not be its root's index in the chunks.
        if (!found) continue;
        loaded << *found;
        QCoro::Task<Result<QList<QuranAyah>>> verses =
            searchService->getAyahsForRoot(root, FeatureContainsModel::fromScreen(QStringList{}, QString(), QStringList{}), std::make_shared<FilterParams>());
        Result<QList<QuranAyah>> ayahs = co_await std::move(verses);
        if (superseded()) co_return;
        // Stored under the root as it was asked for. A failed verse fetch leaves the card in the
        // deck without an entry, and randomAyahFor then returns nothing for it.
        if (ayahs) ayahsByRoot.insert(root, *ayahs);
        if (!firstShown && loadGeneration.peek() == generation) {
            firstShown = true;
            // With only one root there is no rest to wait for, and the assignment after the loop
            // shows the card. Otherwise the first card is published here, after its verses are
            // stored.
            if (roots.size() > 1) {
                isLoadingRest = true;
                loadedChunks.assignAll(QList<QList<RootSearchResult>>{loaded});
            }
        }
    }

    // Reached only when no lookup succeeded. markEnded is awaited, so the generation is checked
    // once more before isLoading is lowered; otherwise this load could end the loading state of a
    // newer one.
    if (loaded.isEmpty()) {
        errorMessage = QStringLiteral("تعذر تحميل بيانات الجذور");
        QCoro::Task<> end = markEnded(false);
        co_await std::move(end);
        if (superseded()) co_return;
        isLoading = false;
        co_return;
    }
    if (type == LearningJourneyType::single) {
        // A single deck has one list per card, so loadedChunks is indexed by card there: roots a,
        // b, c give [a], [b], [c]. For the other types it is indexed by chunk.
        QList<QList<RootSearchResult>> cards;
        for (const RootSearchResult& r : loaded) cards << QList<RootSearchResult>{r};
        loadedChunks.assignAll(cards);
    } else {
        // Pads with empty lists until the index exists, then fills only that slot. Loading index 2
        // into a list of one gives three entries, the middle one empty, and earlier chunks stay in
        // place.
        loadedChunks.update([&](QList<QList<RootSearchResult>>& list) {
            while (list.size() <= index) list.append(QList<RootSearchResult>{});
            list[index] = loaded;
        });
        chooseDifferenceExamples(index, loaded);
    }
    isLoading = false;
    isLoadingRest = false;
}

// Draws one verse per root among those its difference items cite, once per load, so the card keeps
// the same example when it is rebuilt. A root gets no example if its items cite no positive verse
// number, or if the drawn verse is not among those loaded for it.
void LearningJourneyController::chooseDifferenceExamples(int index, const QList<RootSearchResult>& loaded) {
    differenceAyahs.clear();
    if (index < 0 || index >= differenceGroups.size()) return;
    const DifferenceLearningGroup& group = differenceGroups[index];
    QRandomGenerator random(QRandomGenerator::global()->generate());
    for (const RootSearchResult& r : loaded) {
        const QString root = r.root.value_or(QString()).trimmed();
        if (root.isEmpty()) continue;
        for (const DifferenceRootEntry& e : group.roots) {
            if (e.root.trimmed() != root) continue;
            QList<qint64> numbers;
            for (const DifferenceItem& item : e.items)
                if (item.ayah > 0) numbers << item.ayah;
            if (numbers.isEmpty()) break;
            const qint64 pick = numbers[int(random.bounded(quint32(numbers.size())))];
            for (const QuranAyah& a : ayahsByRoot.peek().value(root))
                if (a.id == pick) {
                    differenceAyahs.insert(root, a);
                    break;
                }
            break;
        }
    }
}

bool LearningJourneyController::hasPreviousChunk() const { return currentChunkIndex.peek() > 0; }
// The size is signed, so with no chunks the comparison is 0 < -1 and there is no next chunk.
bool LearningJourneyController::hasNextChunk() const { return currentChunkIndex.peek() < chunks.size() - 1; }

// The index is shown from one: index 0 of 3 chunks reads "1 / 3". A journey of one chunk has no
// label until it ends.
QString LearningJourneyController::progressLabel() const {
    if (isEnded.get()) return QStringLiteral("تم");
    if (chunks.size() <= 1) return QString();
    return QStringLiteral("%1 / %2").arg(currentChunkIndex.get() + 1).arg(chunks.size());
}

// Ignored while a load runs, so quick repeated taps cannot skip chunks. The index moves before the
// load starts.
QCoro::Task<> LearningJourneyController::moveToNextChunk() {
    auto alive = keepAlive();
    if (!hasNextChunk() || isLoading.peek()) co_return;
    currentChunkIndex = currentChunkIndex.peek() + 1;
    QCoro::Task<> load = loadChunkAt(currentChunkIndex.peek());
    co_await std::move(load);
}

QCoro::Task<> LearningJourneyController::moveToPreviousChunk() {
    auto alive = keepAlive();
    if (currentChunkIndex.peek() <= 0 || isLoading.peek()) co_return;
    currentChunkIndex = currentChunkIndex.peek() - 1;
    QCoro::Task<> load = loadChunkAt(currentChunkIndex.peek());
    co_await std::move(load);
}

// The step after an answered chunk: loads the next one, or ends the journey with its completion
// after the last. Unlike moveToNextChunk, it changes the index only once loadChunkAt has returned,
// so readers of the index stay on the old chunk until then.
QCoro::Task<> LearningJourneyController::advanceToNextChunkOrFinish() {
    auto alive = keepAlive();
    const int index = currentChunkIndex.peek();
    if (index < chunks.size() - 1) {
        QCoro::Task<> load = loadChunkAt(index + 1);
        co_await std::move(load);
        if (isClosed()) co_return;
        currentChunkIndex = index + 1;
    } else {
        QCoro::Task<> end = markEnded(true);
        co_await std::move(end);
    }
}

// Starts again on other roots within the same controller and the same type. The group data is
// cleared because it was matched by position to the old chunks and would credit the new roots to
// the wrong groups.
QCoro::Task<> LearningJourneyController::restartWithChunks(QList<QStringList> next) {
    auto alive = keepAlive();
    chunks = next;
    groupRefs.clear();
    duoIds.clear();
    differenceGroups.clear();
    cardActions.clear();
    currentChunkIndex = 0;
    QCoro::Task<> load = loadChunkAt(0);
    co_await std::move(load);
}

// Builds arguments that loadFromArguments can read back. The scope is "all" because the chunks
// were already filtered, and a new-only scope could drop the roots just learned. Review, plan and
// revision flags are not carried over, so the group reopens as an ordinary journey.
QVariantMap LearningJourneyController::sameGroupArguments() const {
    QVariantMap m{{QStringLiteral("title"), title.peek()},
                  {QStringLiteral("type"), learningJourneyTypeName(type)},
                  {QStringLiteral("rootsScope"), QStringLiteral("all")}};
    if (topicGroupCompose.peek()) m.insert(QStringLiteral("topicGroupCompose"), topicGroupCompose.peek()->toJson().toVariantMap());
    if (type == LearningJourneyType::difference) {
        m.insert(QStringLiteral("differenceType"), differenceTypeName(differenceType));
        QVariantList groups;
        for (const DifferenceLearningGroup& g : differenceGroups) groups << g.toJson().toVariantMap();
        m.insert(QStringLiteral("differenceGroups"), groups);
    } else {
        QVariantList list;
        for (const QStringList& c : chunks) {
            QVariantList chunk;
            for (const QString& r : c) chunk << r;
            // The explicit QVariant keeps the chunk nested. Streaming the QVariantList directly
            // would append its elements, turning [a, b] and [c] into a, b, c.
            list << QVariant(chunk);
        }
        m.insert(QStringLiteral("chunks"), list);
        if (!duoIds.isEmpty()) {
            QVariantList ids;
            // A missing id is written as an invalid QVariant, which holds its place so the ids
            // after it stay with their pairs.
            for (const std::optional<qint64>& id : duoIds) ids << (id ? QVariant(*id) : QVariant());
            m.insert(QStringLiteral("duoIds"), ids);
        }
    }
    return m;
}

void LearningJourneyController::restartSameGroup() {
    if (auto* nav = platform::Nav::tryInstance()) nav->replace(kRoute, sameGroupArguments());
}

// Despite the name, the choice is fixed for a given record and verse list, so a card does not
// change its verse on each rebuild. The id, or a hash of the root when there is none, is reduced
// by the verse count: id 17 with 5 verses gives index 2. Difference cards use the example drawn at
// load instead.
std::optional<QuranAyah> LearningJourneyController::randomAyahFor(const RootSearchResult& record) const {
    const QString trimmed = record.root.value_or(QString()).trimmed();
    if (type == LearningJourneyType::difference) {
        auto it = differenceAyahs.constFind(trimmed);
        if (it == differenceAyahs.cend()) return std::nullopt;
        return *it;
    }
    const QString root = record.root.value_or(QString());
    if (root.isEmpty()) return std::nullopt;
    const QList<QuranAyah> ayahs = ayahsByRoot.get().value(root);
    if (ayahs.isEmpty()) return std::nullopt;
    const quint64 key = record.id ? quint64(std::llabs(*record.id)) : stableTextHash(root);
    return ayahs[int(key % quint64(ayahs.size()))];
}

QList<DifferenceItem> LearningJourneyController::differenceItemsFor(const RootSearchResult& record) const {
    const int index = currentChunkIndex.get();
    // The bounds check also covers a journey restarted with other chunks, where differenceGroups
    // is empty.
    if (type != LearningJourneyType::difference || index < 0 || index >= differenceGroups.size()) return {};
    const QString root = record.root.value_or(QString()).trimmed();
    for (const DifferenceRootEntry& e : differenceGroups[index].roots)
        if (e.root.trimmed() == root) return e.items;
    return {};
}

QString LearningJourneyController::currentDifferenceSemanticDomain() const {
    const int index = currentChunkIndex.get();
    if (type != LearningJourneyType::difference || index < 0 || index >= differenceGroups.size()) return {};
    return differenceGroups[index].semanticDomain.trimmed();
}

void LearningJourneyController::dismissSingleTutorial() {
    if (!showSingleTutorial.peek()) return;
    showSingleTutorial = false;
    CoachService::app().markSeen(CoachSettings::journeyTutorialSeen);
}

// Each attempt restarts the countdown: a second swipe after 2000 ms keeps the hint up until 5000
// ms after the first. The callback clears the timer id first, so a later swipe or the close does
// not cancel a timer that has already fired.
void LearningJourneyController::onSingleBackSwipeAttempt() {
    if (isEnded.peek()) return;
    showBackSwipeHint = true;
    platform::Clock& clock = platform::Clock::current();
    if (backHintTimer_) clock.cancel(backHintTimer_);
    backHintTimer_ = clock.singleShot(kBackSwipeHintMs, this, [this] {
        backHintTimer_ = 0;
        showBackSwipeHint = false;
    });
}

void LearningJourneyController::onSingleIndexChanged(int index) { singleIndex = index; }

void LearningJourneyController::openReadingMode(const RootSearchResult& record) {
    // A revision card that is still covered does not open, since reading mode would show its
    // content before the learner has revealed it.
    if (isCoveredRevisionCard(record)) return;
    Haptics::selectionClick();
    readingRoot = record;
}

void LearningJourneyController::closeReadingMode() { readingRoot = std::nullopt; }

std::shared_ptr<platform::Binding> learningJourneyControllerBinding() {
    return platform::makeBinding([] {
        auto* nav = platform::Nav::tryInstance();
        // The arguments are read while the binding runs and captured by value, so the controller
        // gets those of its own route even if another one is current when the factory is called.
        const QVariant arguments = nav ? nav->current().argument : QVariant();
        platform::Registry::instance().lazyPut<LearningJourneyController>([arguments] {
            auto& r = platform::Registry::instance();
            return std::make_shared<LearningJourneyController>(r.findShared<SearchService>(), r.findShared<LearningService>(),
                                                               arguments);
        });
    });
}

}  // namespace app
