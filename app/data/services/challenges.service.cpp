/*
 * Posts finished game rounds to the server and keeps those it cannot post yet in a queue, beside a
 * cached catalogue that maps game ids to challenge ids. A round enters at submitRound and goes
 * straight to the repository, or through enqueue and later flush. Both routes need the catalogue
 * first, because a request is built from the challenge id. Changes to the queue end in
 * persistQueue, which updates the counters and the stored text together. Coroutines that outlive
 * their caller hold a shared pointer to the service, so it has to be owned by one.
 */
#include "app/data/services/challenges.service.h"

#include "app/data/repositories/challenges.repository.h"
#include "app/data/services/achievements.service.h"
#include "app/data/services/auth.service.h"
#include "app/data/services/game_scores.service.h"
#include "app/data/services/revision_outbox.service.h"
#include "app/infrastructure/errors/app_log.h"
#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "platform/async/detach.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace app {


namespace {

const QString kTag = QStringLiteral("ChallengesService");

// Round stamps, the cache stamp and both age limits use this one clock, so they can be compared
// directly.
QDateTime nowLocal() { return platform::Clock::current().now().toLocalTime(); }

// The stored text of the queue: {"v":1,"rounds":[...]}, oldest first.
QString queueText(const QList<std::shared_ptr<PendingChallengeRound>>& rounds) {
    // Each round supplies its own JSON text; an empty queue becomes {"v":1,"rounds":[]}.
    QStringList parts;
    parts.reserve(rounds.size());
    for (const auto& r : rounds) parts << r->toJsonText();
    return QStringLiteral("{\"v\":1,\"rounds\":[") + parts.join(QLatin1Char(',')) + QStringLiteral("]}");
}

}  // namespace

// Reads no storage and starts no request: weak_from_this works only once a shared pointer owns the
// service, so that work waits for onInit. The game ids given here serve until registerLocalGameIds
// replaces them.
ChallengesService::ChallengesService(std::shared_ptr<ChallengesRepository> repository, std::shared_ptr<StorageProvider> storage,
                                     QObject* parent)
    : QObject(parent),
      signInProbe(&authServiceIsLoggedIn),
      userProbe(&authServiceUserId),
      repository_(std::move(repository)),
      storage_(std::move(storage)),
      localGameIds_{QStringLiteral("crossword"),     QStringLiteral("word_wheel"),   QStringLiteral("root_grid"),
                    QStringLiteral("letter_matrix"), QStringLiteral("root_builder"), QStringLiteral("letter_cards"),
                    QStringLiteral("anagram"),       QStringLiteral("letter_swap"),  QStringLiteral("root_seek"),
                    QStringLiteral("memory_pairs"),  QStringLiteral("odd_one_out"),  QStringLiteral("guess_root"),
                    QStringLiteral("quranic_sort")} {}

ChallengesService::~ChallengesService() = default;

// Replaces the list rather than adding to it; empty ids are dropped.
void ChallengesService::registerLocalGameIds(const QStringList& ids) {
    QStringList kept;
    for (const QString& id : ids)
        if (!id.isEmpty()) kept << id;
    localGameIds_ = kept;
    // Without a catalogue every local id would count as unknown, so the set is left alone until
    // one is there.
    if (hasCatalogue.peek()) recomputeUnknown();
}

// The stored queue and catalogue are restored before any request, so they show at once and also
// when signed out.
void ChallengesService::onInit() {
    restoreCachedState();
    if (!isLoggedIn()) return;
    // The service is passed as arguments because a coroutine copies its parameters into its frame,
    // while lambda captures would go with the closure at the first suspension. The locked pointer
    // then holds the service until the flush is done.
    platform::detach([](std::weak_ptr<ChallengesService> weak, ChallengesService* self) -> QCoro::Task<> {
        auto keep = weak.lock();
        // The signed-in account at start-up is the first one these rounds meet.
        self->stampUnownedRounds();
        auto ensure = self->ensureCatalogueLoaded();
        co_await std::move(ensure);
        auto flushed = self->flushQueue();
        co_await std::move(flushed);
    }(weak_from_this(), this));
}

// An empty cached list is not applied, so it cannot replace entries already in memory.
void ChallengesService::restoreCachedState() {
    ensureQueueLoaded();
    if (std::optional<CachedCatalogue> cache = readCache(); cache && !cache->entries.isEmpty()) applyCatalogue(cache->entries);
}

bool ChallengesService::isLoggedIn() const { return probedSignIn(signInProbe); }

std::optional<qint64> ChallengesService::currentUserId() const { return probedUserId(signInProbe, userProbe); }

// ---- catalogue

bool ChallengesService::CachedCatalogue::isStale() const {
    // With no known fetch time the age cannot be judged, so the entries count as stale.
    if (!fetchedAt) return true;
    // The limit is 72 hours, or 259200 seconds: entries 73 hours old give 262800 and are stale,
    // while exactly 72 hours still passes.
    return fetchedAt->secsTo(nowLocal()) > kCatalogueMaxAgeSeconds;
}

// Without force, entries in memory answer at once; the stored cache and then the server are asked
// only when there are none.
QCoro::Task<bool> ChallengesService::ensureCatalogueLoaded(bool forceRefresh) {
    if (!forceRefresh && !catalogueByKey_.isEmpty()) co_return true;
    auto start = [this, forceRefresh] { return loadCatalogue(forceRefresh); };
    auto task = catalogueLoad_.run(start);
    const bool loaded = co_await std::move(task);
    co_return loaded;
}

// Empty both for a game the catalogue lacks and while no catalogue is loaded; submitRound and
// flush keep the round queued in either case.
std::optional<qint64> ChallengesService::challengeIdFor(const QString& gameId) const {
    auto it = catalogueByKey_.constFind(gameId);
    if (it == catalogueByKey_.cend()) return std::nullopt;
    return it->id;
}

// Without force, a cache with entries is enough for true, even a stale one. With force the cache
// is passed over and the server asked directly.
QCoro::Task<bool> ChallengesService::loadCatalogue(bool force) {
    if (!force) {
        std::optional<CachedCatalogue> cache = readCache();
        if (cache && !cache->entries.isEmpty()) {
            applyCatalogue(cache->entries);
            if (cache->isStale()) {
                // In the background: the cached entries serve meanwhile.
                platform::detach([](ChallengesService* self, std::weak_ptr<ChallengesService> weak) -> QCoro::Task<> {
                    auto keep = weak.lock();
                    auto refresh = self->refreshCatalogue();
                    co_await std::move(refresh);
                }(this, weak_from_this()));
            }
            co_return true;
        }
    }
    auto refresh = refreshCatalogue();
    const bool loaded = co_await std::move(refresh);
    co_return loaded;
}

// The result says whether there is a catalogue to use, not whether it was renewed: signed out,
// after an empty answer or after a failure it is true if older entries remain.
QCoro::Task<bool> ChallengesService::refreshCatalogue() {
    if (!isLoggedIn()) co_return !catalogueByKey_.isEmpty();
    auto keep = weak_from_this().lock();
    try {
        auto fetch = repository_->fetchChallenges();
        const QList<ChallengeDto> entries = co_await std::move(fetch);
        // An empty answer leaves the catalogue (and its cache) as they are.
        if (entries.isEmpty()) co_return !catalogueByKey_.isEmpty();
        // Applied before it is stored, so a failed write costs only the cache and not the entries
        // in memory.
        applyCatalogue(entries);
        writeCache(entries);
        co_return true;
    } catch (const std::exception& e) {
        AppLog::debug(kTag, QStringLiteral("catalogue refresh failed"), QString::fromUtf8(e.what()));
    } catch (...) {
    }
    co_return !catalogueByKey_.isEmpty();
}

// Replaces the whole catalogue. Entries without a key are dropped, since no game id could find
// them, and of two with the same key the later one stays.
void ChallengesService::applyCatalogue(const QList<ChallengeDto>& entries) {
    catalogueByKey_.clear();
    for (const ChallengeDto& entry : entries)
        if (!entry.key.isEmpty()) catalogueByKey_.insert(entry.key, entry);
    hasCatalogue = !catalogueByKey_.isEmpty();
    recomputeUnknown();
}

// Builds the set aside and assigns it once, so observers never see it half filled. With local ids
// anagram and letter_swap and a catalogue holding only anagram, the result is letter_swap.
void ChallengesService::recomputeUnknown() {
    QSet<QString> unknown;
    for (const QString& id : localGameIds_)
        if (!catalogueByKey_.contains(id)) unknown.insert(id);
    unknownGameIds = unknown;
}

// Missing, empty or unreadable text and a wrong JSON shape all give no cache, which sends
// loadCatalogue to the server.
std::optional<ChallengesService::CachedCatalogue> ChallengesService::readCache() const {
    try {
        const std::optional<QString> text = storage_ ? storage_->getString(QString::fromLatin1(kCatalogueKey)) : std::nullopt;
        if (!text || text->isEmpty()) return std::nullopt;
        const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
        if (!doc.isObject()) return std::nullopt;
        const QJsonObject object = doc.object();
        const QJsonValue list = object.value(QStringLiteral("challenges"));
        if (!list.isArray()) return std::nullopt;
        CachedCatalogue cache;
        for (const QJsonObject& row : challenge_json::asMapList(list)) cache.entries.append(ChallengeDto::fromJson(row));
        const QJsonValue at = object.value(QStringLiteral("fetched_at"));
        // Left empty when the field is missing or not a string; isStale then asks for a refresh
        // while the entries still serve.
        if (at.isString()) cache.fetchedAt = challenge_json::asDate(at);
        return cache;
    } catch (...) {
        return std::nullopt;
    }
}

void ChallengesService::writeCache(const QList<ChallengeDto>& entries) {
    if (!storage_) return;
    QStringList rows;
    for (const ChallengeDto& e : entries) rows << e.toJsonText();
    const QString text = QStringLiteral("{\"v\":1,\"fetched_at\":\"") + challenge_json::localIsoText(nowLocal()) +
                         QStringLiteral("\",\"challenges\":[") + rows.join(QLatin1Char(',')) + QStringLiteral("]}");
    try {
        storage_->setString(QString::fromLatin1(kCatalogueKey), text);
    } catch (...) {
    }
}

// ---- queue

void ChallengesService::ensureQueueLoaded() {
    if (queueLoaded_) return;
    // Set before the read, so a failed read is not tried again on top of rounds taken in since.
    queueLoaded_ = true;
    try {
        const std::optional<QString> text = storage_ ? storage_->getString(QString::fromLatin1(kQueueKey)) : std::nullopt;
        if (!text || text->isEmpty()) {
            publishCounts();
            return;
        }
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
        // Thrown only to reach the handler below, which treats the whole queue as unreadable.
        if (error.error != QJsonParseError::NoError) throw std::runtime_error("unreadable queue");
        // Accepts a bare array of rounds as well as the object that queueText writes.
        QJsonValue rounds = doc.isObject() ? doc.object().value(QStringLiteral("rounds")) : QJsonValue(doc.array());
        for (const QJsonObject& row : challenge_json::asMapList(rounds))
            queue_.append(std::make_shared<PendingChallengeRound>(PendingChallengeRound::fromJson(row)));
    } catch (...) {
        // The stored text stays until the next write.
        queue_.clear();
    }
    // Nothing is written here; expired rounds leave the stored text with the next persistQueue.
    dropExpired();
    publishCounts();
}

// The limit is 60 days: a round queued 61 days ago goes, one queued 59 days ago stays. The result
// tells the caller whether the stored text needs rewriting.
bool ChallengesService::dropExpired() {
    const QDateTime oldest = nowLocal().addSecs(-kQueueMaxAgeSeconds);
    const qsizetype before = queue_.size();
    queue_.removeIf([&](const Round& r) { return r->queuedAt < oldest; });
    return queue_.size() != before;
}

void ChallengesService::enqueue(Round round) {
    // The stored queue has to be in memory first: writing without it would replace the older
    // rounds in storage with this one alone. Past 100 rounds the oldest are dropped, so a 101st
    // pushes out the first.
    ensureQueueLoaded();
    queue_.append(std::move(round));
    while (queue_.size() > kMaxQueuedRounds) queue_.removeFirst();
    persistQueue();
}

// The counters are updated even without storage or when the write fails; the rounds then live in
// memory until a later write succeeds.
void ChallengesService::persistQueue() {
    publishCounts();
    if (!storage_) return;
    try {
        storage_->setString(QString::fromLatin1(kQueueKey), queueText(queue_));
    } catch (...) {
    }
}

// With user 7 signed in and rounds owned by 7, by nobody and by 9, pending is 3 and waiting is 2.
// With no user id known only the unowned round waits, giving 1.
void ChallengesService::publishCounts() {
    pendingCount = int(queue_.size());
    const std::optional<qint64> user = currentUserId();
    int waiting = 0;
    for (const Round& r : queue_)
        if (!r->userId || (user && *r->userId == *user)) ++waiting;
    waitingForAccount = waiting;
}

// The queue holds shared pointers, so the owner is set in place. Rounds that already have an owner
// keep it, and without a user id nothing is stamped.
void ChallengesService::stampUnownedRounds() {
    ensureQueueLoaded();
    const std::optional<qint64> user = currentUserId();
    bool stamped = false;
    if (user) {
        for (const Round& r : queue_) {
            if (r->userId) continue;
            r->userId = *user;
            stamped = true;
        }
    }
    // The waiting count depends on who is signed in, so it is renewed even when no round changed.
    if (stamped) persistQueue();
    else publishCounts();
}

// Copies the rounds themselves and not the pointers, so a caller cannot alter the queue.
QList<PendingChallengeRound> ChallengesService::queuedRounds() const {
    QList<PendingChallengeRound> out;
    for (const Round& r : queue_) out << *r;
    return out;
}

void ChallengesService::refreshRoundsBadge() {
    auto& registry = platform::Registry::instance();
    if (!registry.isRegistered<AchievementSourcesService>()) return;
    // An exception must not leave here: submitRound calls this after the server has taken the
    // round, and its handler would queue that round for a second sending.
    try {
        registry.find<AchievementSourcesService>()->refreshGameRounds();
    } catch (...) {
    }
}

// Tries to post at once and falls back to the queue when signed out, when older rounds wait, when
// the game has no challenge id or when an error is thrown. The id is taken by value because it is
// used again after a suspension.
QCoro::Task<RoundSubmitOutcome> ChallengesService::submitRound(qint64 durationMs, QString gameId, qint64 moves, qint64 points,
                                                               qint64 rootsFound, qint64 rootsTotal) {
    auto keep = weak_from_this().lock();
    auto round = std::make_shared<PendingChallengeRound>();
    round->gameId = gameId;
    // Negative figures become 0, so points of -5 are sent as 0.
    round->points = std::max<qint64>(0, points);
    round->durationMs = std::max<qint64>(0, durationMs);
    round->rootsFound = std::max<qint64>(0, rootsFound);
    round->rootsTotal = std::max<qint64>(0, rootsTotal);
    round->moves = std::max<qint64>(0, moves);
    round->queuedAt = nowLocal();
    // Empty when no user id is known; stampUnownedRounds fills it in at a later sign-in.
    round->userId = currentUserId();
    try {
        ensureQueueLoaded();
        if (!isLoggedIn()) {
            enqueue(round);
            co_return RoundSubmitOutcome::queued;
        }
        if (!queue_.isEmpty()) {
            // Behind the older ones, so the service receives them in the order played.
            enqueue(round);
            auto flushed = flushQueue();
            co_await std::move(flushed);
            // The comparison is by pointer, so this asks whether this very round is still queued,
            // not one with equal figures.
            co_return queue_.contains(round) ? RoundSubmitOutcome::queued : RoundSubmitOutcome::submitted;
        }
        auto ensure = ensureCatalogueLoaded();
        co_await std::move(ensure);
        const std::optional<qint64> challengeId = challengeIdFor(gameId);
        if (!challengeId) {
            enqueue(round);
            co_return RoundSubmitOutcome::queued;
        }
        auto save = repository_->saveRound(round->toRequest(*challengeId));
        SaveChallengeRoundResult saved = co_await std::move(save);
        lastResult = std::optional<SaveChallengeRoundResult>(saved);
        refreshRoundsBadge();
        co_return RoundSubmitOutcome::submitted;
    } catch (const std::exception& e) {
        AppLog::debug(kTag, QStringLiteral("round kept for later"), QString::fromUtf8(e.what()));
    } catch (...) {
    }
    try {
        // The error may have come after the round was queued, so the check keeps it from being
        // queued twice.
        if (!queue_.contains(round)) enqueue(round);
    } catch (...) {
    }
    co_return RoundSubmitOutcome::queued;
}

QCoro::Task<> ChallengesService::flushQueue() {
    // The result of flush is dropped; submitRound learns what happened by looking at the queue.
    auto start = [this] { return flush(); };
    auto task = flushing_.run(start);
    co_await std::move(task);
}

QCoro::Task<bool> ChallengesService::flush() {
    // Visits the queue oldest first and returns true when at least one round was saved. Expired
    // rounds go before the catalogue is loaded, so a queue holding nothing else costs no request.
    auto keep = weak_from_this().lock();
    ensureQueueLoaded();
    if (queue_.isEmpty() || !isLoggedIn()) co_return false;
    if (dropExpired()) persistQueue();
    if (queue_.isEmpty()) co_return false;
    auto ensure = ensureCatalogueLoaded();
    co_await std::move(ensure);
    const std::optional<qint64> user = currentUserId();
    // Iterating over a copy also keeps the loop valid while rounds are removed from the queue.
    const QList<Round> visit = queue_;  // rounds taken in meanwhile wait for the next flush
    bool sent = false;
    for (const Round& round : visit) {
        const std::optional<qint64> challengeId = challengeIdFor(round->gameId);
        // A game without a challenge id keeps its round queued and does not hold up those behind
        // it.
        if (!challengeId) continue;
        // With user 7 signed in, a round owned by 9 stays queued for that account, while an
        // unowned one is sent.
        if (user && round->userId && *user != *round->userId) continue;
        try {
            auto save = repository_->saveRound(round->toRequest(*challengeId));
            SaveChallengeRoundResult saved = co_await std::move(save);
            lastResult = std::optional<SaveChallengeRoundResult>(saved);
            sent = true;
            // Removed and stored after each success, so a restart halfway through does not post
            // the same rounds again.
            queue_.removeAll(round);
            persistQueue();
        } catch (const ServerException& e) {
            const int status = e.statusCode();
            // Statuses such as 400, 404 or 422 refuse the round itself, and repeating it would not
            // help. 401, 403, 408 and 429 concern the session or the moment, so like a 500 they
            // end this flush and leave the round and those behind it in place.
            const bool refused = status >= 400 && status <= 499 && status != 401 && status != 403 && status != 408 &&
                                 status != 429;
            if (!refused) break;
            // The service will never take this one; the rest go on.
            queue_.removeAll(round);
            persistQueue();
        } catch (...) {
            // Other errors end the flush too; going on could deliver newer rounds ahead of this
            // one.
            break;
        }
    }
    if (sent) refreshRoundsBadge();
    co_return sent;
}

// ---- session

QCoro::Task<> ChallengesService::onSignedIn() {
    auto keep = weak_from_this().lock();
    // Stamped before the first suspension, so the rounds get this account's id even if the session
    // changes while the catalogue loads. The flush comes after the forced refresh, so it can use
    // challenge ids that are new to the catalogue.
    stampUnownedRounds();
    auto ensure = ensureCatalogueLoaded(true);
    co_await std::move(ensure);
    auto flushed = flushQueue();
    co_await std::move(flushed);
    auto name = loadPlayerName();
    co_await std::move(name);
}

// Clears what belongs to the account and marks each of those values as signed out. The queue and
// the catalogue stay: owned rounds wait for their account to return.
void ChallengesService::onSignedOut() {
    myStats = std::nullopt;
    overallBoard = std::nullopt;
    gameBoard = std::nullopt;
    lastResult = std::nullopt;
    playerName = std::nullopt;
    statsError = ChallengesError::signedOut;
    overallError = ChallengesError::signedOut;
    gameBoardError = ChallengesError::signedOut;
    playerNameError = ChallengesError::signedOut;
    publishCounts();
}

void watchSessionForChallenges(AuthService& auth) {
    // The service is looked up at each change and not captured, so it may be registered after the
    // watch begins.
    platform::ever(auth.isLoggedIn, &auth, [a = &auth] {
        auto& registry = platform::Registry::instance();
        if (!registry.isRegistered<ChallengesService>()) return;
        try {
            ChallengesService* service = registry.find<ChallengesService>();
            if (a->isLoggedIn.peek()) service->onSignedIn();
            else service->onSignedOut();
        } catch (...) {
        }
    });
}

std::function<void(const GameRoundSubmission&)> registeredChallengesSink() {
    auto& registry = platform::Registry::instance();
    if (!registry.isRegistered<ChallengesService>()) return {};
    std::shared_ptr<ChallengesService> service = registry.findShared<ChallengesService>();
    // The captured shared pointer keeps the service alive as long as the sink. With no service
    // registered the sink is an empty function, which has to be tested before it is called.
    return [service](const GameRoundSubmission& round) {
        service->submitRound(round.durationMs, round.gameId, round.moves, round.points, round.rootsFound, round.rootsTotal);
    };
}

}  // namespace app
