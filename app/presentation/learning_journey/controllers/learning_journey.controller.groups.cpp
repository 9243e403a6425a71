// The answers of the action bar and the keys for every journey type, chunks answered whole
// (pairs, groups, difference groups), and what a guest learns until signing in.
#include "app/presentation/learning_journey/controllers/learning_journey.controller.h"

#include "app/data/services/learning.service.h"
#include "app/data/services/revision_outbox.service.h"
#include "app/infrastructure/analytics/track.h"
#include "app/infrastructure/errors/message.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/presentation/learning_journey/controllers/journey_guest_progress.h"
#include "app/presentation/shared/guest_sign_in.sheet.h"
#include "platform/navigation/nav.h"
#include "platform/async/detach.h"

namespace app {

namespace {

// Answering a whole chunk knows two levels: 3 for known and 2 for not yet, so level 1 of a skipped
// single card does not occur here.
double chunkLevel(bool known) { return known ? 3 : 2; }

// Clears the in-flight mark however the answer ends.
struct ChunkAnswerGuard {
    // A reference to the controller's own flag, so the destructor resets that flag and not a copy.
    bool& flag;
    ~ChunkAnswerGuard() { flag = false; }
};

}  // namespace

bool LearningJourneyController::isGuest() const { return !authServiceIsLoggedIn(); }

// In review mode this just moves back a chunk and records nothing. Otherwise a chunk type gets the
// answer "not known": groups save their roots in bulk, while binary and difference are saved under
// their group reference if they have one.
void LearningJourneyController::swipeLeft() {
    if (isEnded.peek() || loadedChunks.peek().isEmpty()) return;
    if (reviewMode.peek()) {
        moveToPreviousChunk();
        return;
    }
    switch (type) {
    case LearningJourneyType::single: deckController->back(); break;
    case LearningJourneyType::groups: applyChunk(false, false); break;
    case LearningJourneyType::binary:
    case LearningJourneyType::difference: applyChunk(false, true); break;
    }
}

// The counterpart of swipeLeft: forward in review mode, otherwise the answer "known" with the same
// choice between roots and group reference.
void LearningJourneyController::swipeRight() {
    if (isEnded.peek() || loadedChunks.peek().isEmpty()) return;
    if (reviewMode.peek()) {
        moveToNextChunk();
        return;
    }
    switch (type) {
    case LearningJourneyType::single: deckController->next(); break;
    case LearningJourneyType::groups: applyChunk(true, false); break;
    case LearningJourneyType::binary:
    case LearningJourneyType::difference: applyChunk(true, true); break;
    }
}

// groupRefs may be shorter than the list of chunks. An index without a reference gives an empty
// result, and applyChunk then saves the roots in bulk.
std::optional<LearningGroupRef> LearningJourneyController::groupRefAt(int index) const {
    if (index < 0 || index >= groupRefs.size()) return std::nullopt;
    return groupRefs[index];
}

// Records one answer for the whole current chunk and moves on. Guests are recorded locally and
// signed-in users through the service. A failed save returns before the advance, so the same chunk
// stays and can be answered again.
QCoro::Task<> LearningJourneyController::applyChunk(bool known, bool asGroup) {
    auto alive = keepAlive();
    // One chunk answer at a time: a second press while one saves or the next chunk loads is
    // dropped, so that no chunk is answered twice.
    if (answeringChunk_ || isLoading.peek()) co_return;
    const int index = currentChunkIndex.peek();
    if (index < 0 || index >= loadedChunks.peek().size()) co_return;
    answeringChunk_ = true;
    // Created after the early returns on purpose: a dropped second press leaves before this point
    // and so cannot clear the mark of the answer still in progress. The guard lives until the next
    // chunk has been awaited, so the mark covers the advance too.
    ChunkAnswerGuard guard{answeringChunk_};
    const double level = chunkLevel(known);
    QStringList roots;
    for (const RootSearchResult& r : loadedChunks.peek()[index])
        if (r.root) roots << *r.root;
    const std::optional<LearningGroupRef> ref = asGroup ? groupRefAt(index) : std::nullopt;
    if (isGuest()) {
        // The group goes in first, because recording the roots may open the sign-in sheet. Both
        // are kept: a later flush saves the group and skips its roots, or sends the roots on their
        // own if the group fails.
        if (ref) recordGuestGroup(*ref, roots, level);
        recordGuestProgress(roots, level);
    } else if (learningService) {
        Result<void> saved;
        if (ref) {
            QCoro::Task<Result<void>> save = learningService->saveGroupLearningLevel(*ref, level);
            saved = co_await std::move(save);
        } else {
            QCoro::Task<Result<void>> save = learningService->saveLearningLevelsBulk(roots, level);
            saved = co_await std::move(save);
        }
        if (isClosed()) co_return;
        if (!saved) {
            GetSnackbars::shortSnackbar(Message::fromFailure(saved.error()).toString());
            co_return;
        }
    }
    QCoro::Task<> advance = advanceToNextChunkOrFinish();
    co_await std::move(advance);
}

// Each recording may be the one that reaches the prompt's threshold, so the check follows at once.
void LearningJourneyController::recordGuestProgress(const QStringList& roots, double level) {
    JourneyGuestProgress::instance().recordRoots(roots, level);
    maybePromptGuestSignIn();
}

void LearningJourneyController::recordGuestGroup(const LearningGroupRef& ref, const QStringList& roots, double level) {
    JourneyGuestProgress::instance().recordGroup(ref, roots, level);
}

// Counts the distinct roots held for the whole run, so answers from earlier journeys count towards
// the threshold. The flag belongs to this controller and limits it to one prompt.
void LearningJourneyController::maybePromptGuestSignIn() {
    if (guestPromptShown || JourneyGuestProgress::instance().levels().size() < kGuestPromptAfter) return;
    guestPromptShown = true;
    promptGuestSignIn();
}

void LearningJourneyController::promptGuestSignIn() {
    Track::guestSignInPrompted();
    if (!isGuest() || JourneyGuestProgress::instance().levels().isEmpty()) return;
    // The sheet may stay open after the journey is closed, so its button must be able to notice
    // that the controller is gone.
    QPointer<LearningJourneyController> self(this);
    // Left to run: the session goes on underneath and the sheet's buttons decide what follows.
    showGuestProgressSignInSheet(
        [self] {
            if (self) self->goToSignInAndFlush(false);
            else {
                // Without the controller the kept progress can still be saved: the holder outlives
                // the journey and watches for the sign-in itself.
                JourneyGuestProgress::instance().armForSignIn();
                if (auto* nav = platform::Nav::tryInstance()) platform::detach(nav->push(QStringLiteral("/auth")));
            }
        },
        QString::fromUtf8(kGuestProgressTitle), QString::fromUtf8(kGuestProgressMessage), revisionSession.peek());
}

// Arms the watcher before navigating, so the sign-in cannot happen unnoticed. The watcher belongs
// to JourneyGuestProgress, which matters when replace removes the journey's own route. Without a
// navigator it stays armed for a sign-in made elsewhere.
void LearningJourneyController::goToSignInAndFlush(bool replace) {
    JourneyGuestProgress::instance().armForSignIn();
    auto* nav = platform::Nav::tryInstance();
    if (!nav) return;
    if (replace) nav->replace(QStringLiteral("/auth"));
    else platform::detach(nav->push(QStringLiteral("/auth")));
}

}  // namespace app
