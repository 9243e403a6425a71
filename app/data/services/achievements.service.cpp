/*
 * Gathers the data behind the badge counts and keeps the highest star count each user has reached.
 * The sources service loads three root sources and two per-user counters side by side, holds each
 * in an optional that is empty until loaded, and raises a revision when one arrives. A generation
 * number, raised on each sign-in change, lets an answer for an earlier session be dropped. The
 * achievements service joins those counts with the learning service's group counts, the history
 * and the stored floors into a summary; recording a summary raises the floors and then its own
 * revision.
 */
#include "app/data/services/achievements.service.h"

#include "app/data/models/challenge.model.h"
#include "app/data/models/competition.model.h"
#include "app/data/models/offline/topic.model.h"
#include "app/data/repositories/challenges.repository.h"
#include "app/infrastructure/text/arabic_fold.h"
#include "app/data/services/auth.service.h"
#include "app/data/services/learning.service.h"
#include "app/data/services/root_index.service.h"
#include "app/infrastructure/helpers/json_values.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "platform/registry/registry.h"

#include <QCoro/QCoroSignal>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <limits>

namespace app {

namespace {

// Trims each root and keeps the first of equal texts, in the order given, so that a root listed
// twice counts once: "ktb", " ktb " and "" give one entry.
QStringList rootStrings(const QList<RootModel>& roots) {
    QStringList out;
    QSet<QString> seen;
    for (const RootModel& r : roots) {
        const QString text = r.root.value_or(QString()).trimmed();
        if (text.isEmpty() || seen.contains(text)) continue;
        seen.insert(text);
        out.append(text);
    }
    return out;
}

}  // namespace

// The index and the session are not owned and may be null: without an index the root sources stay
// missing, and without a session both counters are 0.
AchievementSourcesService::AchievementSourcesService(RootIndexService* index, AuthService* auth,
                                                     std::shared_ptr<ChallengesRepository> challenges, QObject* parent)
    : QObject(parent), index_(index), auth_(auth), challenges_(std::move(challenges)) {}

AchievementSourcesService::~AchievementSourcesService() = default;

void AchievementSourcesService::onInit() {
    if (!auth_) return;
    connect(&auth_->isLoggedIn, &platform::RxBase::changed, this, [this] {
        // The per-user counters belong to the old sign-in state; the roots sources stay.
        ++generation_;
        // Emptied before the raise, so that a reader woken by the revision finds no count of the
        // previous learner.
        certificates_.reset();
        gameRounds_.reset();
        raise();
        // With no load begun there is nothing to renew; the next ensureLoaded fetches both. The
        // refreshes are not awaited: a QCoro task starts when it is called.
        if (load_ != Load::none) {
            refreshCertificates();
            refreshGameRounds();
        }
    });
}

// Blanks are removed so that headings that differ only in spacing compare equal, as "a: 1" and
// "a:1" do.
QString AchievementSourcesService::fold(const QString& text) {
    QString s = normalizeArabicForSearch(text);
    s.remove(QLatin1Char(' '));
    return s;
}

QCoro::Task<> AchievementSourcesService::ensureLoaded() {
    if (load_ == Load::done) co_return;
    if (load_ == Load::running) {
        // A caller that joins returns when the running load ends, even if a source failed; it
        // starts no second attempt itself.
        co_await qCoro(this, &AchievementSourcesService::loadEnded);
        co_return;
    }
    // Set before the first suspension, so that a call made meanwhile joins this load instead of
    // starting another.
    load_ = Load::running;
    ++loadsStarted_;
    // The service can be destroyed while this coroutine is suspended, so the guard is checked
    // before any member is touched again.
    QPointer<AchievementSourcesService> self(this);
    QCoro::Task<> loading = loadAll();
    co_await std::move(loading);
    if (!self) co_return;
    // An optional that holds 0 or an empty list counts as held, so a guest's two zero counters do
    // not keep the load open. A missing index does, and so does a counter emptied by a sign-in
    // change and not yet fetched again.
    const bool complete = rareRoots_ && letterRoots_ && surahRoots_ && certificates_ && gameRounds_;
    // A source that failed stays missing, and the next call tries it again.
    load_ = complete ? Load::done : Load::none;
    // Sent after the state is settled, so that a resumed caller that asks again sees whether the
    // load was complete.
    emit loadEnded();
}

QCoro::Task<> AchievementSourcesService::loadAll() {
    // All five start at once; each swallows its own failure.
    QPointer<AchievementSourcesService> self(this);
    QCoro::Task<> rare = loadRare();
    QCoro::Task<> letters = loadLetters();
    QCoro::Task<> surahs = loadSurahs();
    QCoro::Task<> certificates = fetchCounter(&AchievementSourcesService::certificates_, &AchievementSourcesService::certificateCount,
                                              "source load failed: ", false);
    QCoro::Task<> rounds = fetchCounter(&AchievementSourcesService::gameRounds_, &AchievementSourcesService::finishedRounds,
                                        "source load failed: ", false);
    // The loads are already running, so the order of these awaits does not matter; together they
    // make the load last as long as its slowest source.
    co_await std::move(rare);
    if (!self) co_return;
    co_await std::move(letters);
    if (!self) co_return;
    co_await std::move(surahs);
    if (!self) co_return;
    co_await std::move(certificates);
    if (!self) co_return;
    co_await std::move(rounds);
}

QCoro::Task<> AchievementSourcesService::loadRare() {
    // A source already held is kept, so a repeated load asks only for what is missing.
    if (rareRoots_ || !index_) co_return;
    QPointer<AchievementSourcesService> self(this);
    QCoro::Task<Result<RootTopicsByIndexModel>> fetching = index_->fetchRootTopicsByIndex(kRareIndexId);
    Result<RootTopicsByIndexModel> result = co_await std::move(fetching);
    if (!self) co_return;
    if (!result) {
        qDebug().noquote() << "source load failed: " + result.error().message();
        co_return;
    }
    const QString wanted = fold(QStringLiteral("التكرار: 1"));
    std::optional<QList<RootModel>> match;
    // The groups inside the types are searched first, the flat topic list only if none of them
    // matched; the first match wins.
    for (const RootTopicTypeModel& type : result->types) {
        for (const RootTopicItemModel& group : type.topics)
            if (fold(group.topic) == wanted) {
                match = group.roots;
                break;
            }
        // The break above leaves only the inner loop.
        if (match) break;
    }
    if (!match)
        for (const RootTopicItemModel& group : result->topicItems)
            if (fold(group.topic) == wanted) {
                match = group.roots;
                break;
            }
    // Without a matching group an empty list is stored, not nothing: the source then counts as
    // loaded, with no rare roots, and is not fetched again.
    rareRoots_ = match ? rootStrings(*match) : QStringList{};
    raise();
}

// One answer fills the letters, the quadrilateral total and the most frequent pool with no
// suspension in between, so the three are held or missing together. That is why ensureLoaded
// checks letterRoots_ alone.
QCoro::Task<> AchievementSourcesService::loadLetters() {
    if (letterRoots_ || !index_) co_return;
    QPointer<AchievementSourcesService> self(this);
    QCoro::Task<Result<QList<RootModel>>> fetching = index_->fetchRoots();
    Result<QList<RootModel>> result = co_await std::move(fetching);
    if (!self) co_return;
    if (!result) {
        qDebug().noquote() << "source load failed: " + result.error().message();
        co_return;
    }
    QList<QStringList> letters;
    for (const auto& [letter, roots] : RootIndexService::buildGroupsFromRoots(*result)) {
        const QStringList texts = rootStrings(roots);
        if (!texts.isEmpty()) letters.append(texts);
    }
    letterRoots_ = letters;
    int quad = 0;
    // Counted over the distinct texts, so a repeated root does not raise the total.
    for (const QString& text : rootStrings(*result))
        if (isQuadrilateralRoot(text)) ++quad;
    quadTotal_ = quad;
    mostFrequentPool_ = mostFrequentRootPool(*result, kMostFrequentPool);
    raise();
}

QCoro::Task<> AchievementSourcesService::loadSurahs() {
    if (surahRoots_ || !index_) co_return;
    QPointer<AchievementSourcesService> self(this);
    QCoro::Task<Result<QList<SurahGroup>>> fetching = index_->fetchSurahGroups();
    Result<QList<SurahGroup>> result = co_await std::move(fetching);
    if (!self) co_return;
    if (!result) {
        qDebug().noquote() << "source load failed: " + result.error().message();
        co_return;
    }
    QList<QStringList> surahs;
    // Unlike the letters, a surah without roots stays in the list as an empty entry; countsFor
    // leaves it out of the total.
    for (const SurahGroup& g : *result) surahs.append(rootStrings(g.roots));
    surahRoots_ = surahs;
    raise();
}

bool AchievementSourcesService::signedIn() const { return auth_ && auth_->isLoggedIn.peek(); }

QCoro::Task<int> AchievementSourcesService::certificateCount() {
    // Signed out is an answer of 0 and not a failure, so the slot is filled and the load can still
    // complete.
    if (!signedIn() || !index_) co_return 0;
    QCoro::Task<CompetitionModel> fetching = index_->fetchCompetitions();
    const CompetitionModel competition = co_await std::move(fetching);
    int n = 0;
    for (const CompetitionTopic& t : competition.topics)
        if (t.certificate) ++n;
    co_return n;
}

QCoro::Task<int> AchievementSourcesService::finishedRounds() {
    if (!signedIn() || !challenges_) co_return 0;
    QCoro::Task<UserChallengeStats> fetching = challenges_->fetchMyStats();
    const UserChallengeStats stats = co_await std::move(fetching);
    // The total is clamped before it is narrowed to int: -1 becomes 0 and 3000000000 becomes
    // 2147483647, where a bare cast would give another number.
    co_return int(std::clamp<qint64>(stats.totals.totalRounds, 0, std::numeric_limits<int>::max()));
}

// The slot and the counting method come as member pointers, so that both counters share one set of
// rules for late answers and failures.
QCoro::Task<> AchievementSourcesService::fetchCounter(std::optional<int> AchievementSourcesService::*slot,
                                                     QCoro::Task<int> (AchievementSourcesService::*count)(), const char* failure,
                                                     bool refresh) {
    // A refresh goes on although a count is held; that count stays visible until the new one
    // arrives, and remains if the fetch fails.
    if (!refresh && this->*slot) co_return;
    QPointer<AchievementSourcesService> self(this);
    // Noted before the request and compared after it: a request sent at generation 2 finds 3 after
    // a sign-out, and its answer is dropped.
    const int g = generation_;
    // Nobody awaits the refreshes that a sign-in change starts, so a failure has to be dealt with
    // here.
    try {
        QCoro::Task<int> counting = (this->*count)();
        const int n = co_await std::move(counting);
        // Gone, or signed in or out meanwhile: the answer belongs to another learner.
        if (!self || generation_ != g) co_return;
        this->*slot = n;
        raise();
    } catch (const std::exception& e) {
        qDebug().noquote() << QString::fromLatin1(failure) + QString::fromUtf8(e.what());
        // Still missing for this sign-in state: the next ensureLoaded tries again.
        if (refresh && self && generation_ == g && !(this->*slot) && load_ == Load::done) load_ = Load::none;
    }
}

QCoro::Task<> AchievementSourcesService::refreshCertificates() {
    return fetchCounter(&AchievementSourcesService::certificates_, &AchievementSourcesService::certificateCount,
                        "certificates reload failed: ", true);
}

QCoro::Task<> AchievementSourcesService::refreshGameRounds() {
    return fetchCounter(&AchievementSourcesService::gameRounds_, &AchievementSourcesService::finishedRounds,
                        "game rounds reload failed: ", true);
}

// A badge is ready once its source is held, whatever it contains: a guest's certificates are ready
// with a count of 0.
QSet<QString> AchievementSourcesService::readyBadgeIds() const {
    (void)revision.get();
    QSet<QString> ids;
    if (mostFrequentPool_) ids.insert(QStringLiteral("most_frequent"));
    if (rareRoots_) ids.insert(QStringLiteral("rare"));
    if (letterRoots_) ids.insert(QStringLiteral("golden_letter"));
    if (surahRoots_) ids.insert(QStringLiteral("surahs"));
    if (certificates_) ids.insert(QStringLiteral("certificates"));
    if (gameRounds_) ids.insert(QStringLiteral("games"));
    if (quadTotal_) ids.insert(QStringLiteral("quad"));
    return ids;
}

CatalogBadgeCounts AchievementSourcesService::countsFor(const QList<ProgressLevel>& progress) const {
    (void)revision.get();
    // Trimmed like the texts from rootStrings, since the two are compared exactly and a stray
    // space would hide a learned root.
    QSet<QString> learned;
    for (const ProgressLevel& p : progress) {
        if (!isLearnedProgressLevel(p.level)) continue;
        const QString text = p.root.value_or(QString()).trimmed();
        if (!text.isEmpty()) learned.insert(text);
    }
    // A source not yet loaded counts 0, just like one without a learned root; readyBadgeIds tells
    // the two cases apart.
    auto countIn = [&](const std::optional<QStringList>& list) {
        int n = 0;
        if (list)
            for (const QString& r : *list)
                if (learned.contains(r)) ++n;
        return n;
    };
    // All or nothing: of a letter's 3 roots, 2 learned add nothing and 3 add one. An empty list is
    // refused first, because the loop would otherwise call it complete.
    auto whole = [&](const QStringList& list) {
        if (list.isEmpty()) return false;
        for (const QString& r : list)
            if (!learned.contains(r)) return false;
        return true;
    };
    CatalogBadgeCounts c;
    c.mostFrequent = countIn(mostFrequentPool_);
    c.rare = countIn(rareRoots_);
    if (letterRoots_)
        for (const QStringList& l : *letterRoots_)
            if (whole(l)) ++c.goldenLetter;
    if (surahRoots_)
        for (const QStringList& s : *surahRoots_) {
            // A surah without roots can never be completed, so it stays out of the total: lists of
            // 5, 0 and 2 roots give a total of 2.
            if (!s.isEmpty()) ++c.surahsTotal;
            if (whole(s)) ++c.surahs;
        }
    c.certificates = certificates_.value_or(0);
    c.gameRounds = gameRounds_.value_or(0);
    // This is the number of such roots in the whole index, not of those learned.
    c.quadTotal = quadTotal_.value_or(0);
    return c;
}

// Missing, empty or malformed text gives no floors, while a single unusable entry is skipped
// alone: {"rare": 2, "quad": 1.5} gives only rare with 2.
QHash<QString, int> BadgeStarLedger::read(const QString& key) const {
    QHash<QString, int> out;
    const std::optional<QString> text = storage_ ? storage_->getString(key) : std::nullopt;
    if (!text || text->isEmpty()) return out;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
    if (!doc.isObject()) return out;
    const QJsonObject o = doc.object();
    for (auto it = o.begin(); it != o.end(); ++it)
        // A floor is a whole count of stars: other numbers are not one (and 1e300 has no int).
        if (json::isInteger(it.value()) && std::fabs(it.value().toDouble()) <= std::numeric_limits<int>::max())
            out.insert(it.key(), int(it.value().toDouble()));
    return out;
}

// Remembers only the key asked last. Another user's key replaces it, and a change made to the
// stored text by other code is not seen while the key stays the same.
QHash<QString, int> BadgeStarLedger::floorsFor(const std::optional<QString>& key) {
    if (!key) return {};
    // The null key is ruled out above, so a cache not yet filled cannot match here.
    if (cachedKey_ == key) return cachedFloors_;
    cachedKey_ = key;
    cachedFloors_ = read(*key);
    return cachedFloors_;
}

QCoro::Task<bool> BadgeStarLedger::record(std::optional<QString> key, AchievementsSummary summary) {
    if (!key) co_return false;
    // A copy, so that the cache changes only once something new is known.
    QHash<QString, int> floors = floorsFor(key);
    bool changed = false;
    for (const BadgeState& b : summary.badges()) {
        const int c = b.computedStars();
        // Floors only rise: against a floor of 3, a computed 2 changes nothing and a computed 4 is
        // stored.
        if (c > floors.value(b.spec().id, 0)) {
            floors.insert(b.spec().id, c);
            changed = true;
        }
    }
    // The false also keeps AchievementsService::record from raising its revision; a caller that
    // records at each revision would otherwise never come to rest.
    if (!changed) co_return false;
    cachedKey_ = key;
    cachedFloors_ = floors;
    // The whole map is written, not just the raised badges, because the text replaces the user's
    // earlier entry.
    QJsonObject o;
    for (auto it = floors.cbegin(); it != floors.cend(); ++it) o.insert(it.key(), it.value());
    if (storage_) storage_->setString(*key, QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
    co_return true;
}

// The sources, the learning service and the session are not owned and may be null; a summary then
// has default counts, no history or no floors in their place.
AchievementsService::AchievementsService(std::shared_ptr<StorageProvider> storage, AchievementSourcesService* sources,
                                         LearningService* learning, AuthService* auth, QObject* parent)
    : QObject(parent), ledger_(std::move(storage)), sources_(sources), learning_(learning), auth_(auth) {}

AchievementsService::~AchievementsService() = default;

void AchievementsService::onInit() {
    // Another user means another key and so other floors; the revision tells readers to ask for
    // them again.
    if (auth_) userWatch_ = connect(&auth_->user, &platform::RxBase::changed, this, [this] { revision = revision.peek() + 1; });
}

void AchievementsService::onClose() { disconnect(userWatch_); }

// Null without a user or a user id: floors() is then empty and record stores nothing. User 42
// gives "badge_stars_42".
std::optional<QString> AchievementsService::key() const {
    if (!auth_ || !auth_->user.peek() || !auth_->user.peek()->id) return std::nullopt;
    return QStringLiteral("badge_stars_") + QString::number(*auth_->user.peek()->id);
}

QHash<QString, int> AchievementsService::floors() {
    (void)revision.get();
    return ledger_.floorsFor(key());
}

AchievementsSummary AchievementsService::summaryFor(const QList<ProgressLevel>& progress) {
    const CatalogBadgeCounts counts = sources_ ? sources_->countsFor(progress) : CatalogBadgeCounts{};
    GroupBadgeCounts groups;
    if (learning_) {
        const LearnedGroupCounts g = learning_->learnedGroupCounts();
        // Filled by position: the learned counts, then the totals, both in the order meanings,
        // anagrams, swaps. Reordering the fields of GroupBadgeCounts would mix them up without a
        // word.
        groups = {g.learnedMeanings, g.learnedAnagrams, g.learnedSwaps, g.totalMeanings, g.totalAnagrams, g.totalSwaps};
    }
    const std::optional<QList<ProgressHistoryItem>> history = learning_ ? learning_->history.peek() : std::nullopt;
    return AchievementsSummary::of(progress, counts, floors(), groups, history);
}

QCoro::Task<> AchievementsService::record(AchievementsSummary summary) {
    QPointer<AchievementsService> self(this);
    // The key is read before the wait, so the stars go to the user signed in when record was
    // called.
    QCoro::Task<bool> recording = ledger_.record(key(), summary);
    const bool stored = co_await std::move(recording);
    if (self && stored) revision = revision.peek() + 1;
}

// All guests share the entry "anon", while user 42 has "42".
QString AchievementsService::shownStarsId(std::optional<qint64> userId) {
    return userId ? QString::number(*userId) : QStringLiteral("anon");
}

std::optional<qint64> AchievementsService::shownStars(std::optional<qint64> userId) {
    return SettingStore(platform::tryFind<StorageProvider>()).stored(AchievementSettings::shownStars, shownStarsId(userId));
}

void AchievementsService::keepShownStars(std::optional<qint64> userId, qint64 stars) {
    SettingStore(platform::tryFind<StorageProvider>()).set(AchievementSettings::shownStars, shownStarsId(userId), stars);
}

}  // namespace app
