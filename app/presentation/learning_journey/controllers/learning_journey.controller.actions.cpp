// Answers on the cards of a single journey (levels, analytics, seed and undo events), the
// revision round (probes, requeued copies, face-down cards) and the end of a session.
#include "app/presentation/learning_journey/controllers/learning_journey.controller.h"

#include "app/data/services/learning.service.h"
#include "app/data/services/revision.service.h"
#include "app/data/services/revision_outbox.service.h"
#include "app/infrastructure/analytics/track.h"
#include "app/infrastructure/errors/message.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/presentation/learning_journey/controllers/journey_guest_progress.h"
#include "app/presentation/shared/journey/revision_round.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"

#include <algorithm>

namespace app {

namespace {

// Level 3 is the one onSingleAction counts as learned. The value for back is not used there, since
// an undo returns before this is called.
double levelOf(SwipeDeckAction move) {
    switch (move) {
    case SwipeDeckAction::next: return 3;
    case SwipeDeckAction::revision: return 2;
    case SwipeDeckAction::skip: return 1;
    case SwipeDeckAction::back: return 0;
    }
    return 0;
}

// Coarser than levelOf: a skipped card is saved with level 1 but seeds with grade 2, the same as
// revision.
qint64 seedGradeOf(SwipeDeckAction move) { return move == SwipeDeckAction::next ? 3 : 2; }

// Unlike a seed, a probe tells a skipped card (1) from one marked for revision (2). An undo is
// handled before a grade is needed.
qint64 probeGradeOf(SwipeDeckAction move) {
    switch (move) {
    case SwipeDeckAction::next: return 3;
    case SwipeDeckAction::revision: return 2;
    default: return 1;
    }
}

RevisionEventKind probeKindOf(RevisionProbe probe) {
    switch (probe) {
    case RevisionProbe::knownCheck: return RevisionEventKind::knownCheck;
    case RevisionProbe::productive: return RevisionEventKind::probeProductive;
    default: return RevisionEventKind::probeReceptive;
    }
}

}  // namespace

std::optional<qint64> LearningJourneyController::currentUserId() const { return authServiceUserId(); }

// Handles one answer on a card. A revision session goes its own way through onRevisionAction and
// back goes to undoSingleProgress. Any other answer is saved, then tracked, then queued as a seed
// event, in that order, because the outcome of the save decides whether the seed follows.
QCoro::Task<> LearningJourneyController::onSingleAction(int index, SwipeDeckAction move) {
    auto alive = keepAlive();
    if (revisionSession.peek()) {
        QCoro::Task<> revision = onRevisionAction(index, move);
        co_await std::move(revision);
        co_return;
    }
    if (move == SwipeDeckAction::back) {
        cardActions.remove(index);
        QCoro::Task<> undo = undoSingleProgress(index);
        co_await std::move(undo);
        co_return;
    }
    cardActions.insert(index, move);
    const double level = levelOf(move);
    if (index < 0 || index >= loadedChunks.peek().size() || loadedChunks.peek()[index].isEmpty()) co_return;
    // Giving the same answer again ends here, without a second save, analytics entry or seed. A
    // different level passes, so 2 followed by 3 is saved again.
    if (savedLevels.contains(index) && savedLevels.value(index) == level) co_return;
    // A copy, since loadedChunks may change while the save is awaited and a reference into it
    // could dangle.
    const RootSearchResult record = loadedChunks.peek()[index].first();
    QCoro::Task<std::optional<Failure>> save = saveRootLevel(record, level);
    const std::optional<Failure> failure = co_await std::move(save);
    // The controller may be closed during the await, and its state must then be left alone.
    if (isClosed()) co_return;
    if (!failure) {
        savedLevels.insert(index, level);
        // A card lowered from 3 to 2 leaves the learned set again.
        learnedIndices.update([&](QSet<int>& s) {
            if (level >= 3) s.insert(index);
            else s.remove(index);
        });
    }
    Track::learningCardAction(learningJourneyTypeName(type), swipeDeckActionName(move), index,
                              record.root.value_or(QString()));
    // A 4xx answer means the server refused the request, so no seed follows: 422 stops here. Other
    // failures, such as a 503 or one without a status code, go on, and the seed is still queued in
    // the outbox.
    if (failure && failure->isServer() && failure->statusCode() && *failure->statusCode() >= 400 &&
        *failure->statusCode() <= 499)
        co_return;
    QCoro::Task<> seed = enqueueJourneySeed(index, move);
    co_await std::move(seed);
}

// Returns a failure only when the service reported one. An empty result therefore covers a
// finished save, a guest whose level went to JourneyGuestProgress, and the case without a service.
// The message is shown here, so the caller need not show it again.
QCoro::Task<std::optional<Failure>> LearningJourneyController::saveRootLevel(RootSearchResult record, double level) {
    auto alive = keepAlive();
    if (isGuest()) {
        recordGuestProgress(QStringList{record.root.value_or(QString())}, level);
        co_return std::nullopt;
    }
    if (!learningService) co_return std::nullopt;
    QCoro::Task<Result<ProgressLevel>> save = learningService->saveLearningLevel(record, level);
    const Result<ProgressLevel> saved = co_await std::move(save);
    if (saved) co_return std::nullopt;
    GetSnackbars::shortSnackbar(Message::fromFailure(saved.error()).toString());
    std::optional<Failure> failure = saved.error();
    co_return failure;
}

// Needs a signed-in user with an id, an outbox and a record with an id; if one is missing, nothing
// is queued and no event id is kept, so a later undo has no event to cancel.
QCoro::Task<> LearningJourneyController::enqueueJourneySeed(int index, SwipeDeckAction move) {
    auto alive = keepAlive();
    if (!authServiceIsLoggedIn()) co_return;
    const std::optional<qint64> user = currentUserId();
    auto* outbox = platform::tryFind<RevisionOutboxService>();
    if (!user || !outbox) co_return;
    if (index < 0 || index >= loadedChunks.peek().size() || loadedChunks.peek()[index].isEmpty()) co_return;
    const RootSearchResult& record = loadedChunks.peek()[index].first();
    if (!record.id) co_return;
    RevisionEvent event = RevisionEvent::now(RevisionEventKind::seed, RevisionModality::swipe, *record.id, user,
                                             {.grade = seedGradeOf(move)});
    // Stored before the await, so an undo that arrives while the event is being queued already
    // finds the id it must name.
    cardEventIds.insert(index, event.id);
    QCoro::Task<> queued = outbox->enqueue(event, true);
    co_await std::move(queued);
}

// Clears the card's local marks first, before anything is awaited, so the card counts as
// unanswered at once. A guest's level is then dropped from the kept progress; for a signed-in user
// the seed event is cancelled first and the saved level undone after it.
QCoro::Task<> LearningJourneyController::undoSingleProgress(int index) {
    auto alive = keepAlive();
    if (index < 0 || index >= loadedChunks.peek().size() || loadedChunks.peek()[index].isEmpty()) co_return;
    const RootSearchResult record = loadedChunks.peek()[index].first();
    // Without this the same answer given again would look already saved in onSingleAction and be
    // ignored.
    savedLevels.remove(index);
    learnedIndices.update([&](QSet<int>& s) { s.remove(index); });
    // take removes the id as it reads it, so a second undo of the card does not cancel the same
    // event twice.
    const std::optional<QString> eventId =
        cardEventIds.contains(index) ? std::optional<QString>(cardEventIds.take(index)) : std::nullopt;
    if (isGuest()) {
        JourneyGuestProgress::instance().removeRoot(record.root.value_or(QString()));
        co_return;
    }
    if (!record.id) co_return;
    const std::optional<qint64> user = currentUserId();
    if (eventId && user) {
        QCoro::Task<> queued = enqueueRevisionEvent(RevisionEvent::now(RevisionEventKind::undo, RevisionModality::none,
                                                                       *record.id, user, {.targetEventId = eventId}));
        co_await std::move(queued);
        if (isClosed()) co_return;
    }
    if (!learningService) co_return;
    QCoro::Task<Result<void>> undo = learningService->undoLearningLevel(*record.id);
    const Result<void> done = co_await std::move(undo);
    if (!done) GetSnackbars::shortSnackbar(Message::fromFailure(done.error()).toString());
}

// The mark tells flushRevisionRound that the due badge must be refreshed at the end of the round.
// It is not set without an outbox, as nothing was queued then.
QCoro::Task<> LearningJourneyController::enqueueRevisionEvent(RevisionEvent event) {
    auto alive = keepAlive();
    auto* outbox = platform::tryFind<RevisionOutboxService>();
    if (!outbox) co_return;
    revisionEventsPending = true;
    QCoro::Task<> queued = outbox->enqueue(event, false);
    co_await std::move(queued);
}

// Fills two lookups for revisionRootAt, replacing those of the previous batch. A root goes in by
// id when the id is above 0 and by trimmed text when that is not empty, so it may be in both, one
// or neither. Of two entries with the same key the later one stays.
void LearningJourneyController::seedRevisionRoots(const QVariant& value) {
    revisionRootsById.clear();
    revisionRootsByRoot.clear();
    for (const RevisionRoot& r : parseJourneyRevisionRoots(value)) {
        if (r.id > 0) revisionRootsById.insert(r.id, r);
        const QString root = r.root.trimmed();
        if (!root.isEmpty()) revisionRootsByRoot.insert(root, r);
    }
}

// Tries the id first and falls back to the text, so a card whose record has no id, or an id the
// batch does not know, can still be matched. Blank text finds nothing, since seedRevisionRoots
// leaves it out.
std::optional<RevisionRoot> LearningJourneyController::revisionRootAt(int index) const {
    const auto& cards = loadedChunks.peek();
    if (index < 0 || index >= cards.size() || cards[index].isEmpty()) return std::nullopt;
    const RootSearchResult& record = cards[index].first();
    if (record.id) {
        auto it = revisionRootsById.constFind(*record.id);
        if (it != revisionRootsById.cend()) return *it;
    }
    auto it = revisionRootsByRoot.constFind(record.root.value_or(QString()).trimmed());
    if (it != revisionRootsByRoot.cend()) return *it;
    return std::nullopt;
}

// A root matched by its text may have no usable id. Events need one, so such a card gives an empty
// result here although revisionRootAt finds it.
std::optional<qint64> LearningJourneyController::servedRootIdAt(int index) const {
    const std::optional<RevisionRoot> served = revisionRootAt(index);
    if (served && served->id > 0) return served->id;
    return std::nullopt;
}

// Answers a card of the revision round. The local marks and counters change before any await and
// for cards the batch does not know as well; only the event depends on sign-in, an outbox and a
// served id. Going back reverses the same things: the answer, its count, the reveal, the requeued
// copy and the event.
QCoro::Task<> LearningJourneyController::onRevisionAction(int index, SwipeDeckAction move) {
    auto alive = keepAlive();
    if (index < 0 || index >= loadedChunks.peek().size()) co_return;
    const std::optional<qint64> served = servedRootIdAt(index);
    if (move == SwipeDeckAction::back) {
        // Lowers the count only if the card had an answer, so going back to an unanswered card
        // does not change it.
        if (cardActions.remove(index)) roundAnsweredCount = std::max(0, roundAnsweredCount - 1);
        const std::optional<QString> eventId =
            cardEventIds.contains(index) ? std::optional<QString>(cardEventIds.take(index)) : std::nullopt;
        // The card is face down again when it returns to the top.
        revealedIndices.update([&](QSet<int>& s) { s.remove(index); });
        dropRequeuedCopy(index);
        const std::optional<qint64> user = currentUserId();
        if (eventId && authServiceIsLoggedIn() && served && user) {
            QCoro::Task<> queued = enqueueRevisionEvent(
                RevisionEvent::now(RevisionEventKind::undo, RevisionModality::none, *served, user, {.targetEventId = eventId}));
            co_await std::move(queued);
        }
        co_return;
    }
    cardActions.insert(index, move);
    ++roundAnsweredCount;
    const qint64 grade = probeGradeOf(move);
    // A forgotten card comes back once. Skipping card 2 of 10 appends a copy at index 10; skipping
    // that copy adds none, as it is in requeuedCopies, and skipping card 2 again adds none while
    // its copy exists.
    if (move == SwipeDeckAction::skip && !requeuedCopies.contains(index) && !requeuedCopyIndex.contains(index)) {
        // Appended before anything is awaited, so that the deck sees the longer list before it
        // reports its end.
        ++roundForgottenCount;
        // The size before appending is the index the copy will get.
        const int copy = int(loadedChunks.peek().size());
        requeuedCopyIndex.insert(index, copy);
        requeuedCopies.insert(copy);
        loadedChunks.add(QList<RootSearchResult>{loadedChunks.peek()[index].first()});
    }
    const std::optional<qint64> user = currentUserId();
    // The answer is already counted at this point; without one of these the round goes on and just
    // no event is sent.
    if (!authServiceIsLoggedIn() || !user || !platform::tryFind<RevisionOutboxService>() || !served) co_return;
    const std::optional<RevisionRoot> root = revisionRootAt(index);
    RevisionEvent event = RevisionEvent::now(probeKindOf(root ? root->probe : RevisionProbe::receptive),
                                             RevisionModality::flip, *served, user, {.grade = grade});
    // Kept before the await, so going back can name this event even while it is being queued.
    cardEventIds.insert(index, event.id);
    QCoro::Task<> queued = enqueueRevisionEvent(event);
    co_await std::move(queued);
}

// Takes back what a skip added. Removing the copy moves later cards down by one, so the stored
// positions must follow. With copies of cards 2 and 4 at 10 and 11, undoing card 2 removes 10, and
// the copy of card 4 is then at 10 in both requeuedCopyIndex and requeuedCopies.
void LearningJourneyController::dropRequeuedCopy(int index) {
    auto it = requeuedCopyIndex.find(index);
    // A card that was not requeued has nothing to take back, and roundForgottenCount stays as it
    // is.
    if (it == requeuedCopyIndex.end()) return;
    const int copy = it.value();
    requeuedCopyIndex.erase(it);
    requeuedCopies.remove(copy);
    if (copy >= 0 && copy < loadedChunks.peek().size()) loadedChunks.removeAt(copy);
    roundForgottenCount = std::max(0, roundForgottenCount - 1);
    for (auto i = requeuedCopyIndex.begin(); i != requeuedCopyIndex.end(); ++i)
        if (i.value() > copy) i.value() -= 1;
    // Built as a new set, since changing the members of a set while walking it is not possible.
    QSet<int> shifted;
    for (int c : requeuedCopies) shifted.insert(c > copy ? c - 1 : c);
    requeuedCopies = shifted;
}

void LearningJourneyController::revealCard(int index) {
    if (revealedIndices.peek().contains(index)) return;
    revealedIndices.update([&](QSet<int>& s) { s.insert(index); });
}

// Decides whether a card must still hide its answer. The deck passes a record, not an index, and a
// requeued copy equals its original, so the record alone is ambiguous. The top card is judged by
// its own index; for other cards one unrevealed match is enough to keep the record covered.
bool LearningJourneyController::isCoveredRevisionCard(const RootSearchResult& record) const {
    if (!revisionSession.peek()) return false;
    const auto& cards = loadedChunks.get();
    const QSet<int>& revealed = revealedIndices.get();
    const int top = singleIndex.get();
    // With the original at 2 revealed and its copy on top at 10, index 10 decides and the copy is
    // covered.
    if (top >= 0 && top < cards.size() && !cards[top].isEmpty() && cards[top].first() == record)
        return !revealed.contains(top);
    for (int i = 0; i < cards.size(); ++i)
        if (!cards[i].isEmpty() && cards[i].first() == record && !revealed.contains(i)) return true;
    return false;
}

// True for cards whose probe is productive. Cards outside a revision session or unknown to the
// batch give false.
bool LearningJourneyController::isMeaningFirstAt(int index) const {
    if (!revisionSession.peek()) return false;
    const std::optional<RevisionRoot> root = revisionRootAt(index);
    return root && root->probe == RevisionProbe::productive;
}

// Looks at the lane of the card now on top, so the answer changes as the deck moves.
bool LearningJourneyController::isOnKnownTail() const {
    if (!revisionSession.peek()) return false;
    const std::optional<RevisionRoot> root = revisionRootAt(singleIndex.get());
    return root && root->lane == RevisionLane::known;
}

// Prefers the count sent with the batch, which does not grow when skipped cards are requeued.
// Without a usable number it falls back to the loaded cards, copies included.
int LearningJourneyController::revisionRoundCount() const {
    if (revisionBatch) {
        const QVariant count = revisionBatch->value(QStringLiteral("rootsCount"));
        bool ok = false;
        const double n = count.toDouble(&ok);
        if (ok && (count.metaType().id() == QMetaType::Int || count.metaType().id() == QMetaType::LongLong ||
                   count.metaType().id() == QMetaType::Double))
            return int(n);
    }
    return int(loadedChunks.peek().size());
}

int LearningJourneyController::todayLearnedRootsCount() const {
    return learningService ? learningService->todayLearnedRootsCount() : 0;
}

void LearningJourneyController::onSingleCompleted() {
    // A skip may have appended a copy, so in a revision round the end counts only once the index
    // is past the last loaded card.
    if (revisionSession.peek() && singleIndex.peek() < loadedChunks.peek().size()) return;
    // The first cards were passed before the rest arrived: the deck goes on with them.
    if (isLoadingRest.peek()) return;
    markEnded(true);
}

// Ends the session once. An abandoned session is only tracked; a completed one also gets confetti,
// and then either the revision flush or the suggestions.
QCoro::Task<> LearningJourneyController::markEnded(bool showCompletion) {
    auto alive = keepAlive();
    if (isEnded.peek()) co_return;
    // Set before the first await, so a second call during the flush or the loading returns at once
    // and tracks nothing twice.
    isEnded = true;
    // Whole seconds, rounded down: 90500 ms gives 90. A clock set back during the session would
    // give a negative span, which becomes 0, as does a missing start.
    const qint64 seconds =
        startedAt ? std::max<qint64>(0, startedAt->msecsTo(platform::Clock::current().now()) / 1000) : 0;
    Track::learningSessionCompleted(learningJourneyTypeName(type), displaySavedCount(), int(seconds),
                                    showCompletion ? QStringLiteral("completed") : QStringLiteral("abandoned"));
    if (!showCompletion) co_return;
    playConfettiBurst();
    if (revisionSession.peek()) {
        QCoro::Task<> flush = flushRevisionRound();
        co_await std::move(flush);
        co_return;
    }
    if (authServiceIsLoggedIn())
        if (auto* outbox = platform::tryFind<RevisionOutboxService>()) outbox->flush();
    QCoro::Task<> more = loadSuggestions();
    co_await std::move(more);
}

// Shows the service's suggestions with the least advanced groups first. The failure is kept next
// to the list and does not replace it.
QCoro::Task<> LearningJourneyController::loadSuggestions() {
    auto alive = keepAlive();
    if (!learningService) co_return;
    isLoadingSuggestions = true;
    QCoro::Task<Result<QList<ProgressSuggestedGroup>>> fetch = learningService->fetchSuggestions();
    const Result<QList<ProgressSuggestedGroup>> fetched = co_await std::move(fetch);
    if (isClosed()) co_return;
    if (fetched) suggestionsFailure = std::nullopt;
    else suggestionsFailure = fetched.error();
    // Read from the service rather than from the fetched result, so after a failed fetch the list
    // holds whatever the service still has.
    QList<ProgressSuggestedGroup> list = learningService->suggestions.peek();
    const auto progress = learningService->progress.peek();
    // Stable, so groups with equal progress keep the service's order.
    std::stable_sort(list.begin(), list.end(), [&](const ProgressSuggestedGroup& a, const ProgressSuggestedGroup& b) {
        return suggestionProgressRatio(a, progress) < suggestionProgressRatio(b, progress);
    });
    // A group without unlearned roots offers nothing to continue with.
    list.removeIf([](const ProgressSuggestedGroup& g) { return g.unlearnedRoots.isEmpty(); });
    suggestions.assignAll(list);
    isLoadingSuggestions = false;
}

// Shows the confetti for kConfettiShownMs. The counter goes up on each burst, so a burst that
// starts while showConfetti is already true can still be told from the last.
void LearningJourneyController::playConfettiBurst() {
    showConfetti = true;
    confettiBursts = confettiBursts.peek() + 1;
    platform::Clock& clock = platform::Clock::current();
    // Otherwise the timer of an earlier burst would hide the new one too soon. The id 0 stands for
    // no timer running.
    if (confettiTimer_) clock.cancel(confettiTimer_);
    confettiTimer_ = clock.singleShot(kConfettiShownMs, this, [this] {
        confettiTimer_ = 0;
        if (showConfetti.peek()) showConfetti = false;
    });
}

// Sends the queued events before asking for the due badge, so the refresh comes after the round's
// answers have been flushed.
QCoro::Task<> LearningJourneyController::flushRevisionRound() {
    auto alive = keepAlive();
    if (auto* outbox = platform::tryFind<RevisionOutboxService>()) {
        QCoro::Task<> flush = outbox->flush();
        co_await std::move(flush);
    }
    if (!revisionEventsPending) co_return;
    // Cleared before the refresh is awaited, so an event queued meanwhile sets the mark again and
    // is not forgotten.
    revisionEventsPending = false;
    if (auto* revision = platform::tryFind<RevisionService>()) {
        QCoro::Task<> badge = revision->refreshDueBadge();
        co_await std::move(badge);
    }
}

// Turns a new batch into the current round. The root lookups, the batch map and the title are
// replaced before the restart, so the new cards are matched against the new batch.
QCoro::Task<> LearningJourneyController::applyRevisionBatch(RevisionBatch batch) {
    auto alive = keepAlive();
    const QVariantMap args = buildRevisionJourneyArguments(batch);
    seedRevisionRoots(args.value(QStringLiteral("revisionRoots")));
    const QVariant map = args.value(QStringLiteral("revisionBatch"));
    // A value that is not a map becomes an empty one, and revisionRoundCount then finds no count
    // and uses the loaded cards.
    revisionBatch = map.metaType().id() == QMetaType::QVariantMap ? map.toMap() : QVariantMap{};
    const QString name = batch.planName.value_or(QString()).trimmed();
    if (!name.isEmpty()) title = name;
    QList<QStringList> next;
    // One chunk per root, as the single cards are read from the first entry of their chunk.
    for (const RevisionRoot& r : batch.roots) next << QStringList{r.root};
    QCoro::Task<> restart = restartWithChunks(next);
    co_await std::move(restart);
}

}  // namespace app
