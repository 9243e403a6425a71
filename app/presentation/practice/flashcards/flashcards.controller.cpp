/*
 * Builds a deck of root flashcards from one of four sources, then fills in each card's record and
 * first verse only when it is about to be shown. build asks deckOf for bare cards, and markSeen
 * loads the current card and the next through ensureLoaded, which starts at most one running
 * hydrate per index and lets later callers wait for it. The deck builders report a failed fetch
 * through fetchFailure_, which build must read before it takes an empty list for an empty source.
 * Ratings live in two sets of roots, and restart reuses the deck already held.
 */
#include "app/presentation/practice/flashcards/flashcards.controller.h"

#include "app/data/services/offline_library.service.h"
#include "app/data/models/roots/feature_contains.model.h"
#include "app/data/services/group.service.h"
#include "app/data/services/learning.service.h"
#include "app/data/services/quran.service.h"
#include "app/data/services/search.service.h"
#include "platform/registry/registry.h"

#include <QFuture>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <random>

namespace app {

namespace {

QString emptyTextOf(FlashcardSource source) {
    switch (source) {
    case FlashcardSource::suggested: return QString::fromUtf8(FlashcardsController::kSuggestedEmpty);
    case FlashcardSource::learned: return QString::fromUtf8(FlashcardsController::kLearnedEmpty);
    case FlashcardSource::group: return QString::fromUtf8(FlashcardsController::kGroupEmpty);
    case FlashcardSource::topic: return QString::fromUtf8(FlashcardsController::kTopicEmpty);
    }
    return {};
}

// Cards start with a root only; hydrate adds the record and the verse.
QList<Flashcard> cardsOf(const QStringList& roots) {
    QList<Flashcard> out;
    for (const QString& r : distinctTrimmedRoots(roots)) out << Flashcard{r, std::nullopt, std::nullopt, false, false};
    return out;
}

// Returns an empty list both when nothing is learned and when no progress is held, so
// ensureProgress has to run first and its failure has to be checked by whoever needs to tell the
// two apart.
QStringList progressRoots() {
    QStringList out;
    auto* learning = platform::tryFind<LearningService>();
    if (!learning || !learning->progress.peek()) return out;
    for (const ProgressLevel& p : *learning->progress.peek())
        if (p.root) out << *p.root;
    return out;
}

}  // namespace

FlashcardsController::FlashcardsController(FlashcardConfig c, QObject* parent)
    : platform::Controller(parent), config(std::move(c)) {
    auto& r = platform::Registry::instance();
    // Without a search service the deck is still built, but a card that brings no record of its
    // own ends up failed.
    if (r.isRegistered<SearchService>()) search_ = r.findShared<SearchService>();
}

FlashcardsController::~FlashcardsController() = default;

// A QCoro task starts at once and is not cancelled when its handle is dropped, so the build
// carries on after onInit returns.
void FlashcardsController::onInit() { build(); }

QCoro::Task<> FlashcardsController::build() {
    auto alive = keepAlive();
    loading = true;
    error = std::nullopt;
    loadFailure = std::nullopt;
    // Cleared so that a failure from an earlier build cannot stop this one.
    fetchFailure_.reset();
    try {
        auto making = deckOf(config.source);
        QList<Flashcard> list = co_await std::move(making);
        // Comes before the empty check: a failed fetch also yields an empty list and would
        // otherwise show the "empty" text.
        if (fetchFailure_) {
            cards.clear();
            error = fetchFailure_->userMessage();
            loadFailure = fetchFailure_;
            loading = false;
            co_return;
        }
        // In the limit below, -1 means no limit. A limit of 10 keeps 10 of 25 cards and all of 8;
        // 0 or another negative number leaves no cards and ends in the empty text.
        if (config.shuffle) shuffleCards(list);
        // The limit comes after the shuffle, so a shuffled session draws a random subset.
        if (config.limit != -1 && config.limit < list.size()) list = list.mid(0, std::max(0, config.limit));
        cards.assignAll(list);
        if (!list.isEmpty()) {
            // Only after assignAll, because ensureLoaded reads the cards from the list.
            markSeen(0);
            ensureLoaded(1);
        } else {
            error = emptyTextOf(config.source);
        }
    } catch (...) {
        // Catches what a source throws, such as the device library being closed; loadFailure stays
        // unset in this case.
        cards.clear();
        error = QString::fromUtf8(kBuildFailed);
    }
    loading = false;
}

QCoro::Task<QList<Flashcard>> FlashcardsController::deckOf(FlashcardSource source) {
    switch (source) {
    case FlashcardSource::suggested: {
        auto t = suggestedDeck();
        QList<Flashcard> out = co_await std::move(t);
        co_return out;
    }
    case FlashcardSource::learned: {
        auto t = learnedDeck();
        QList<Flashcard> out = co_await std::move(t);
        co_return out;
    }
    case FlashcardSource::group: {
        auto t = groupDeck();
        QList<Flashcard> out = co_await std::move(t);
        co_return out;
    }
    case FlashcardSource::topic: break;
    }
    // Topic roots come with the config, so this source needs no fetch.
    co_return cardsOf(config.topicRoots);
}

// Fetches only when no progress is held yet. A missing learning service is not recorded as a
// failure, so the learned deck is then simply empty.
QCoro::Task<> FlashcardsController::ensureProgress() {
    auto* learning = platform::tryFind<LearningService>();
    if (!learning || learning->progress.peek()) co_return;
    auto fetching = learning->fetchProgress();
    const Result<QList<ProgressLevel>> fetched = co_await std::move(fetching);
    // Progress may have arrived by another route during the wait; the failure counts only if there
    // is still none.
    if (!fetched && !learning->progress.peek()) fetchFailure_ = fetched.error();
}

QCoro::Task<QList<Flashcard>> FlashcardsController::suggestedDeck() {
    auto fetching = ensureProgress();
    co_await std::move(fetching);
    // Without the progress the easy roots of the device are all suggested: the deck still works.
    fetchFailure_.reset();
    // Both sides are trimmed before comparing, so stray spaces cannot bring a learned root back
    // into the suggestions.
    QSet<QString> learned;
    for (const QString& r : progressRoots())
        if (!r.trimmed().isEmpty()) learned.insert(r.trimmed());
    // Raises without the database or while it is not open.
    auto reading = OfflineLibraryService::easyRoots();
    const QList<RootSearchResult> easy = co_await std::move(reading);
    QList<Flashcard> out;
    for (const RootSearchResult& e : easy) {
        const QString root = e.root.value_or(QString()).trimmed();
        if (root.isEmpty() || learned.contains(root)) continue;
        // The record is already there: the look-up only fetches the first verse.
        out << Flashcard{root, e, std::nullopt, false, false};
    }
    co_return out;
}

QCoro::Task<QList<Flashcard>> FlashcardsController::learnedDeck() {
    auto fetching = ensureProgress();
    co_await std::move(fetching);
    // Not fetched is not "nothing learned": the build stops with the failure (fetchFailure_).
    co_return cardsOf(progressRoots());
}

// A missing service, a config without a group id and an id that matches no group all give an empty
// deck, not a failure.
QCoro::Task<QList<Flashcard>> FlashcardsController::groupDeck() {
    auto* groups = platform::tryFind<GroupService>();
    if (!groups) co_return QList<Flashcard>{};
    auto fetching = groups->fetchGroups();
    const Result<QList<GroupModel>> answer = co_await std::move(fetching);
    // Not fetched is not "the group is empty": the build stops with the failure.
    if (!answer) {
        fetchFailure_ = answer.error();
        co_return QList<Flashcard>{};
    }
    // Both ids must be set, so a group without an id never matches a config without one.
    for (const GroupModel& g : *answer)
        if (g.id && config.groupId && *g.id == *config.groupId) co_return cardsOf(g.rootsOrEmpty());
    co_return QList<Flashcard>{};
}

void FlashcardsController::shuffleCards(QList<Flashcard>& list) const {
    std::random_device seed;
    std::mt19937 random(seed());
    std::shuffle(list.begin(), list.end(), random);
}

// An index outside the deck is ignored, which lets callers ask for the card after the last one.
QCoro::Task<> FlashcardsController::ensureLoaded(int i) {
    if (i < 0 || i >= total() || cards.peek().at(i).loaded) co_return;
    std::shared_ptr<Pending> pending = hydrations_.value(i);
    if (!pending) {
        pending = std::make_shared<Pending>();
        pending->promise.reportStarted();
        // Stored before hydrate starts, since hydrate runs at once up to its first wait and a
        // second caller must find this entry.
        hydrations_.insert(i, pending);
        hydrate(i, pending);
    }
    // hydrate can finish without ever suspending, and an entry from an earlier load may be done
    // already; there is nothing left to wait for then.
    if (pending->done) co_return;
    QFuture<void> future = pending->promise.future();
    co_await future;
}

QCoro::Task<> FlashcardsController::hydrate(int i, std::shared_ptr<Pending> pending) {
    auto alive = keepAlive();
    // Copied, because the list can be replaced or reordered during the waits below.
    const Flashcard card = cards.peek().at(i);
    const quint64 generation = generation_;
    std::optional<RootSearchResult> details = card.details;
    std::optional<QuranAyah> ayah = card.ayah;
    std::optional<Failure> failure;
    try {
        // Suggested cards bring their record along and skip the search.
        if (!details && search_) {
            auto looking = search_->search(card.root);
            Result<RootSearchResult> found = co_await std::move(looking);
            if (found) details = *found;
            // A root the service does not know is "no record"; any other failure is kept.
            else if (found.error().statusCode() != 404) failure = found.error();
        }
        // A verse is fetched only for a root that has a record.
        if (details && !ayah) {
            auto verse = firstAyah(card.root);
            ayah = co_await std::move(verse);
        }
    } catch (...) {
        // Whatever failed, the card ends loaded (failed when it has no record).
    }
    // A restart may have reordered the deck meanwhile: write to the card of this root.
    QList<Flashcard> now = cards.peek();
    // If the root is no longer at i, the deck is searched only after a restart. A card that moved
    // from 3 to 7 in the shuffle gets its result at 7; with no restart and no match, the result is
    // dropped.
    int at = (i < now.size() && now.at(i).root == card.root) ? i : -1;
    if (at < 0 && generation != generation_)
        for (int j = 0; j < now.size(); ++j)
            if (now.at(j).root == card.root) at = j;
    if (at >= 0) {
        cards.update([&](QList<Flashcard>& list) {
            Flashcard& c = list[at];
            c.details = details;
            c.ayah = ayah;
            // Only a missing record fails a card; a missing verse does not. After a 404 the card
            // is failed but has no failure, so retryCard leaves it alone.
            c.failed = !details.has_value();
            c.failure = details ? std::nullopt : failure;
            c.loaded = true;
        });
    }
    // Reached even when no card was written, or waiting callers would hang. The flag is set first,
    // so whoever the promise wakes already sees it.
    pending->done = true;
    pending->promise.reportFinished();
}

// A failed read and an empty answer both mean "no verse"; neither is reported.
QCoro::Task<std::optional<QuranAyah>> FlashcardsController::firstAyah(QString root) {
    if (!search_) co_return std::nullopt;
    auto reading = search_->getAyahsForRoot(root, FeatureContainsModel{});
    const Result<QList<QuranAyah>> verses = co_await std::move(reading);
    if (!verses || verses->isEmpty()) co_return std::nullopt;
    const QuranAyah first = verses->first();
    auto naming = surahName(first.surah);
    const std::optional<QString> name = co_await std::move(naming);
    co_return first.copyWith(std::nullopt, name);
}

QCoro::Task<std::optional<QString>> FlashcardsController::surahName(int surah) {
    // The names are read on first need and kept. If the read gives nothing, the map stays empty
    // and the next call tries again.
    if (surahNames_.isEmpty()) {
        if (auto* quran = platform::tryFind<QuranService>()) {
            auto reading = quran->surahs();
            platform::RxList<QuranSurah>* list = co_await std::move(reading);
            if (list) {
                const QList<QuranSurah> all = list->peek();
                // Keys are surah numbers counted from 1, so list position 0 becomes surah 1.
                for (int p = 0; p < all.size(); ++p) surahNames_.insert(p + 1, all.at(p).name);
            }
        }
    }
    if (!surahNames_.contains(surah)) co_return std::nullopt;
    co_return surahNames_.value(surah);
}

// Works only on a card that holds a failure and has no look-up running.
void FlashcardsController::retryCard(int i) {
    if (i < 0 || i >= total() || !cards.peek().at(i).failure) return;
    if (auto p = hydrations_.value(i); p && !p->done) return;
    // Both this entry and the loaded flag must go: ensureLoaded returns early on either one and
    // would fetch nothing.
    hydrations_.remove(i);
    cards.update([i](QList<Flashcard>& list) {
        list[i].loaded = false;
        list[i].failed = false;
        list[i].failure.reset();
    });
    ensureLoaded(i);
}

// Counts only look-ups still in the map; those running when restart cleared it are left out.
bool FlashcardsController::isLookingUp() const {
    for (const auto& p : hydrations_)
        if (!p->done) return true;
    return false;
}

void FlashcardsController::markSeen(int i) {
    index = i;
    seenIndexes_.insert(i);
    ensureLoaded(i);
    ensureLoaded(i + 1);
}

// The latest rating wins and a root sits in one set at most: forgotten first and remembered later,
// it moves from review to known.
void FlashcardsController::rate(const QString& root, bool remembered) {
    if (root.isEmpty()) return;
    QSet<QString> known = knownRoots.peek();
    QSet<QString> review = reviewRoots.peek();
    if (remembered) {
        known.insert(root);
        review.remove(root);
    } else {
        review.insert(root);
        known.remove(root);
    }
    knownRoots = known;
    reviewRoots = review;
}

// The new generation lets look-ups still running find their card in the reordered deck.
void FlashcardsController::restart() {
    ++generation_;
    knownRoots = QSet<QString>{};
    reviewRoots = QSet<QString>{};
    seenIndexes_.clear();
    seenIndexes_.insert(0);
    // Finished entries would make ensureLoaded return at once and leave the reset cards unloaded.
    hydrations_.clear();
    finished = false;
    index = 0;
    // Starts from the current cards, not the source, so a deck cut by the limit keeps the same
    // cards and changes only their order.
    QList<Flashcard> list = cards.peek();
    if (config.shuffle) shuffleCards(list);
    for (Flashcard& c : list) {
        // The record is kept and only the verse is dropped, so cards that had a record reload
        // without another search.
        c.loaded = false;
        c.failed = false;
        c.failure.reset();
        c.ayah = std::nullopt;
    }
    cards.assignAll(list);
    ensureLoaded(0);
    ensureLoaded(1);
}

}  // namespace app
