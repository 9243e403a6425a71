/*
 * Collects the levels a guest gives to roots and groups, and sends them to the learning service
 * once the guest has signed in. Recording replaces an older entry for the same root or reference,
 * so the two lists hold the latest answer for each. armForSignIn waits for the signed-in flag and
 * starts flush, which takes both lists over, saves them and puts back what failed. After a failure
 * armRetry waits for a sign-in or a restored connection and starts flush again. Only one flush
 * works at a time; a call that arrives meanwhile is remembered and run afterwards.
 */
#include "app/presentation/learning_journey/controllers/journey_guest_progress.h"

#include "app/data/services/learning.service.h"
#include "app/data/services/revision_outbox.service.h"
#include "app/infrastructure/errors/message.h"
#include "app/infrastructure/services/connectivity.service.h"
#include "app/infrastructure/utils/snackbars.h"
#include "platform/registry/registry.h"

#include <QSet>

#include <algorithm>

namespace app {

JourneyGuestProgress& JourneyGuestProgress::instance() {
    auto& registry = platform::Registry::instance();
    if (auto* held = registry.tryFind<JourneyGuestProgress>()) return *held;
    return *registry.put<JourneyGuestProgress>(std::make_shared<JourneyGuestProgress>());
}

// Looked up at each use instead of being held, so a service registered later is found; null makes
// flush leave the lists as they are.
LearningService* JourneyGuestProgress::learning() const { return platform::tryFind<LearningService>(); }

// Removing before appending keeps one pair per root. With A at 2 and B at 3 held, recording A at 3
// leaves B 3, A 3.
void JourneyGuestProgress::recordRoots(const QStringList& roots, double level) {
    for (const QString& raw : roots) {
        const QString root = raw.trimmed();
        if (root.isEmpty()) continue;
        levels_.removeIf([&root](const RootLevel& l) { return l.first == root; });
        levels_.append({root, level});
    }
}

void JourneyGuestProgress::recordGroup(const LearningGroupRef& ref, const QStringList& roots, double level) {
    // Trimmed like the keys in recordRoots, because flush compares these roots with those keys to
    // skip the ones a group save already covered.
    QStringList kept;
    for (const QString& r : roots)
        if (!r.trimmed().isEmpty()) kept << r.trimmed();
    groups_.removeIf([&ref](const GroupLevel& g) { return g.ref == ref; });
    groups_.append({ref, kept, level});
}

// Trims as recordRoots does, so the key matches. Groups that list the root are left as they are.
void JourneyGuestProgress::removeRoot(const QString& root) {
    const QString key = root.trimmed();
    if (key.isEmpty()) return;
    levels_.removeIf([&key](const RootLevel& l) { return l.first == key; });
}

// The watchers go too, so a later sign-in or restored connection does not start a flush from an
// earlier arming.
void JourneyGuestProgress::clear() {
    levels_.clear();
    groups_.clear();
    QObject::disconnect(signInWatcher_);
    QObject::disconnect(retrySignIn_);
    QObject::disconnect(retryConnection_);
}

void JourneyGuestProgress::armForSignIn() {
    // Arming again replaces the earlier watcher, so one sign-in does not start several flushes.
    QObject::disconnect(signInWatcher_);
    const platform::Rx<bool>* signedIn = authServiceLoginSignal();
    if (!signedIn) return;
    signInWatcher_ = platform::ever(*signedIn, this, [this, signedIn] {
        // A change to false leaves the watcher in place for the next change.
        if (!signedIn->peek()) return;
        QObject::disconnect(signInWatcher_);
        signInWatcher_ = {};
        flush();
    });
}

// Sets two triggers, and whichever comes first starts flush. When flush has work to do it
// disconnects both, so the other one does not fire for the same retry.
void JourneyGuestProgress::armRetry() {
    QObject::disconnect(retrySignIn_);
    QObject::disconnect(retryConnection_);
    if (const platform::Rx<bool>* signedIn = authServiceLoginSignal()) {
        retrySignIn_ = platform::ever(*signedIn, this, [this, signedIn] {
            if (!signedIn->peek()) return;
            QObject::disconnect(retrySignIn_);
            flush();
        });
    }
    retryConnection_ = listenInternetRestored(
        [this] {
            // A connection that returns while signed out is of no use for saving; the watcher
            // stays connected and waits for the next one.
            if (!authServiceIsLoggedIn()) return;
            QObject::disconnect(retryConnection_);
            flush();
        },
        this);
}

QCoro::Task<> JourneyGuestProgress::flush() {
    // The running flush has already taken its lists, so a second one beside it is not started; the
    // mark makes the first one look again at its end.
    if (flushing_) {
        again_ = true;
        co_return;
    }
    LearningService* service = learning();
    if (isEmpty() || !service) co_return;
    flushing_ = true;
    QObject::disconnect(retrySignIn_);
    QObject::disconnect(retryConnection_);
    // Both lists are emptied before the first await. Answers recorded during the saves land in the
    // fresh lists and cannot be lost or sent half-way through.
    const QList<GroupLevel> groups = std::exchange(groups_, {});
    QList<RootLevel> levels = std::exchange(levels_, {});
    QList<GroupLevel> failedGroups;
    QList<RootLevel> failedLevels;
    QStringList messages;
    QSet<QString> saved;
    for (const GroupLevel& g : groups) {
        QCoro::Task<Result<void>> save = service->saveGroupLearningLevel(g.ref, g.level);
        const Result<void> done = co_await std::move(save);
        if (done) {
            // Roots of a failed group are not marked here, so they still go out on their own in
            // the bulk saves below.
            for (const QString& r : g.roots) saved.insert(r);
        } else {
            messages << Message::fromFailure(done.error()).toString();
            failedGroups << g;
        }
    }
    // One request per distinct level: A 3, B 2, C 3 becomes level 3 with A and C, then level 2
    // with B. A failed request puts back its own roots and the loop goes on with the next level.
    QList<std::pair<double, QStringList>> byLevel;
    for (const RootLevel& l : levels) {
        if (saved.contains(l.first)) continue;
        auto it = std::find_if(byLevel.begin(), byLevel.end(), [&l](const auto& e) { return e.first == l.second; });
        if (it == byLevel.end()) byLevel.append({l.second, QStringList{l.first}});
        else it->second.append(l.first);
    }
    for (const auto& [level, roots] : byLevel) {
        QCoro::Task<Result<void>> bulk = service->saveLearningLevelsBulk(roots, level);
        const Result<void> done = co_await std::move(bulk);
        if (done) continue;
        messages << Message::fromFailure(done.error()).toString();
        for (const QString& r : roots) failedLevels.append({r, level});
    }
    // What failed goes back under what was recorded meanwhile, which is newer and wins.
    QList<GroupLevel> keptGroups;
    for (const GroupLevel& g : failedGroups)
        if (std::none_of(groups_.begin(), groups_.end(), [&g](const GroupLevel& n) { return n.ref == g.ref; }))
            keptGroups << g;
    // The kept failures have no counterpart in the newer list, so joining the two still leaves one
    // entry per reference.
    groups_ = keptGroups + groups_;
    QList<RootLevel> keptLevels;
    for (const RootLevel& l : failedLevels)
        if (std::none_of(levels_.begin(), levels_.end(), [&l](const RootLevel& n) { return n.first == l.first; }))
            keptLevels << l;
    levels_ = keptLevels + levels_;
    // Several requests often fail for the same reason; the learner sees that message once.
    messages.removeDuplicates();
    if (messages.isEmpty()) {
        GetSnackbars::shortSnackbar(QStringLiteral("تم حفظ تقدمك بنجاح"));
    } else {
        for (const QString& m : messages) GetSnackbars::shortSnackbar(m);
        armRetry();
    }
    flushing_ = false;
    // Cleared in any case, so an old request does not trigger a later run. The second run starts
    // only if something is held and the user is still signed in, and it must come after flushing_
    // is reset or it would return at once.
    if (std::exchange(again_, false) && !isEmpty() && authServiceIsLoggedIn()) flush();
}

}  // namespace app
