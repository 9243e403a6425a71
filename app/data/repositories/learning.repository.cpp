/*
 * Carries learning progress, its history and suggestions between the REST client and typed
 * records. Reads await a JSON answer and convert its parts; writes await theirs so that errors
 * reach the caller, and only createLearningLevel reads what comes back. The history methods build
 * on each other: fetchHistoryPage gets one page, fetchHistoryPageOrNothing adds a retry, and
 * fetchProgressHistory runs the further pages side by side and merges them. Nothing is kept
 * between calls but the shared client.
 */
#include "app/data/repositories/learning.repository.h"

#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/helpers/json_values.h"

#include <QJsonArray>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

QString segment(const char* text) { return QString::fromLatin1(text); }

HttpOptions withQuery(std::initializer_list<std::pair<const char*, QString>> query) {
    HttpOptions options;
    for (const auto& [key, value] : query) options.queryParameters.insert(QString::fromLatin1(key), value);
    return options;
}

// The members go out as finished text because a QJsonObject sorts its keys and would lose the
// given order.
HttpOptions withOrderedBody(const OrderedJsonMembers& members) {
    HttpOptions options;
    options.rawBody = writeOrderedJsonObject(members).toUtf8();
    return options;
}

}  // namespace

LearningRepository::LearningRepository(std::shared_ptr<HttpHelper> http) : http_(std::move(http)) {}

QCoro::Task<QList<ProgressLevel>> LearningRepository::fetchProgress() {
    const QString p = path({segment("v2"), segment("progress")});
    // This is a single request with a fixed limit; no further page is asked for.
    auto request = http_->get(p, withQuery({{"limit", QString::number(kProgressLimit)}}));
    const QJsonValue answer = co_await std::move(request);
    const QJsonArray data = json::requireArray(asJsonMap(answer), QStringLiteral("data"));
    QList<ProgressLevel> out;
    out.reserve(data.size());
    for (const QJsonValue& v : data) {
        // One element of the wrong type fails the whole call, so the caller does not get a
        // silently shortened list.
        if (!v.isObject()) throw ParsingException(QStringLiteral("data: expected object, got ") + json::typeName(v));
        out.append(ProgressLevel::fromJson(v.toObject()));
    }
    co_return out;
}

QCoro::Task<ProgressLevel> LearningRepository::createLearningLevel(qint64 rootId, double level) {
    HttpOptions options;
    // The id becomes a double, which holds whole numbers exactly up to 2^53, that is
    // 9007199254740992.
    options.body = QJsonObject{{"root_id", double(rootId)}, {"level", level}};
    const QString p = path({segment("v2"), segment("progress")});
    auto request = http_->post(p, options);
    const QJsonValue answer = co_await std::move(request);
    co_return ProgressLevel::fromJson(asJsonMap(answer));
}

QCoro::Task<> LearningRepository::bulkSaveLearningLevel(QStringList roots, double level) {
    HttpOptions options;
    // The key is "root" in the singular although it holds a list, and the entries are texts,
    // whereas createLearningLevel sends a numeric "root_id". One level applies to the whole list.
    options.body = QJsonObject{{"root", QJsonArray::fromStringList(roots)}, {"level", level}};
    const QString p = path({segment("v2"), segment("progress"), segment("bulk")});
    auto request = http_->post(p, options);
    co_await std::move(request);
}

QCoro::Task<> LearningRepository::undoLearningLevel(qint64 rootId) {
    const QString p = path({segment("v2"), segment("progress"), segment("undo")});
    auto request = http_->post(p, withQuery({{"root_id", QString::number(rootId)}}));
    co_await std::move(request);
}

QCoro::Task<ProgressStatsModel> LearningRepository::fetchProgressStats() {
    const QString p = path({segment("v2"), segment("progress"), segment("stats")});
    auto request = http_->get(p);
    const QJsonValue answer = co_await std::move(request);
    co_return ProgressStatsModel::fromJson(asJsonMap(answer));
}

QCoro::Task<ProgressHistoryPage> LearningRepository::fetchHistoryPage(int page) {
    const QString p = path({segment("v2"), segment("progress"), segment("history")});
    auto request = http_->get(p, withQuery({{"page", QString::number(page)}, {"limit", QString::number(kHistoryPageSize)}}));
    const QJsonValue answer = co_await std::move(request);
    ProgressHistoryPage out;
    for (const QJsonObject& item : unwrapList(answer)) out.items.append(ProgressHistoryItem::fromJson(item));
    // Each step gives an empty or undefined value when the part before it is missing, so an answer
    // without "meta" leaves the total unset instead of failing.
    const QJsonValue total = answer.toObject().value(QStringLiteral("meta")).toObject().value(QStringLiteral("total"));
    if (total.isDouble()) out.total = json::boundedInt(total.toDouble(), QStringLiteral("total"));
    co_return out;
}

// Takes the first page alone, with neither the retry nor the removal of duplicates, so a failed
// request reaches the caller.
QCoro::Task<QList<ProgressHistoryItem>> LearningRepository::fetchRecentProgressHistory() {
    auto first = fetchHistoryPage(1);
    ProgressHistoryPage page = co_await std::move(first);
    co_return page.items;
}

// The retry is a loop because C++ does not allow co_await inside a catch block. An empty result
// can mean an empty page or two failed attempts, and the caller cannot tell which.
QCoro::Task<ProgressHistoryPage> LearningRepository::fetchHistoryPageOrNothing(int page) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            auto request = fetchHistoryPage(page);
            ProgressHistoryPage got = co_await std::move(request);
            co_return got;
        } catch (...) {
            // One more attempt, then an empty page: a page never fails the sweep.
        }
    }
    co_return ProgressHistoryPage{};
}

QCoro::Task<QList<ProgressHistoryItem>> LearningRepository::fetchProgressHistory() {
    // The first page is fetched without the retry wrapper, so its failure ends the whole sweep:
    // its total decides how many pages follow.
    auto first = fetchHistoryPage(1);
    ProgressHistoryPage page1 = co_await std::move(first);
    // Without a total the first page counts as everything: 20 items then give 20 < 20, which is
    // false, and no further page is fetched.
    const qint64 total = page1.total.value_or(page1.items.size());
    QList<ProgressHistoryItem> all = page1.items;
    if (!page1.items.isEmpty() && page1.items.size() < total) {
        // Rounds up: with a page size of 50, a total of 101 gives (101 + 49) / 50 = 3 pages.
        const qint64 pages = (total + kHistoryPageSize - 1) / kHistoryPageSize;
        // The cap bounds the number of requests, and entries beyond the last allowed page are left
        // out. The smaller value is picked in 64 bits before the cast to int.
        const int last = int(std::min<qint64>(pages, kHistoryMaxPages));
        // Every page is asked for before any is awaited: the tasks start when they are made.
        std::vector<QCoro::Task<ProgressHistoryPage>> pending;
        // The last page can be 1 when the first page came back short, for example 2 items with a
        // total of 3; nothing is pending then.
        pending.reserve(size_t(std::max(0, last - 1)));
        for (int page = 2; page <= last; ++page) pending.push_back(fetchHistoryPageOrNothing(page));
        // Awaiting in page order keeps the history in order, whichever answer arrives first.
        for (auto& task : pending) {
            ProgressHistoryPage got = co_await std::move(task);
            all.append(got.items);
        }
    }
    QList<ProgressHistoryItem> unique;
    unique.reserve(all.size());
    QSet<qint64> seen;
    for (const ProgressHistoryItem& item : all) {
        // An entry can turn up on two pages if the history changes while they are being fetched;
        // the first one stays. Entries without an id cannot be compared and are kept, so ids 7, 8,
        // 8, none, none become 7, 8, none, none.
        if (item.id) {
            if (seen.contains(*item.id)) continue;
            seen.insert(*item.id);
        }
        unique.append(item);
    }
    co_return unique;
}

QCoro::Task<QList<ProgressSuggestedGroup>> LearningRepository::fetchSuggestions() {
    const QString p = path({segment("v2"), segment("suggestion")});
    auto request = http_->get(p);
    const QJsonValue answer = co_await std::move(request);
    QList<ProgressSuggestedGroup> out;
    for (const QJsonObject& g : unwrapList(answer)) {
        ProgressSuggestedGroup group = ProgressSuggestedGroup::fromJson(g);
        // A group with nothing left to learn is no suggestion and is left out.
        if (!group.unlearnedRoots.isEmpty()) out.append(std::move(group));
    }
    co_return out;
}

QCoro::Task<LearningSuggestions> LearningRepository::fetchSuggestionPreview(qint64 rootId) {
    const QString p = path({segment("v2"), segment("suggestion"), segment("preview")});
    // The key here is "rootId", while undoLearningLevel sends "root_id"; these are names on the
    // wire, so do not align them.
    auto request = http_->get(p, withQuery({{"rootId", QString::number(rootId)}}));
    const QJsonValue answer = co_await std::move(request);
    // Another shape gives empty suggestions instead of an error. A "data" wrapper is not opened
    // here.
    if (!answer.isObject()) co_return LearningSuggestions{};
    co_return LearningSuggestions::fromJson(answer.toObject());
}

QCoro::Task<QStringList> LearningRepository::fetchTopicGroupSuggestion(QStringList tokens) {
    const QString p = path({segment("v2"), segment("suggestion"), segment("topic-groups")});
    // The tokens travel as one comma-separated value, so a token must not contain a comma itself.
    auto request = http_->get(p, withQuery({{"tokens", tokens.join(QLatin1Char(','))}}));
    const QJsonValue answer = co_await std::move(request);
    QStringList out;
    for (const QJsonObject& group : unwrapList(answer)) {
        const QJsonValue roots = group.value(QStringLiteral("roots"));
        // A group without roots is passed over, but roots of another type than a list fail the
        // whole call.
        if (roots.isUndefined() || roots.isNull()) continue;
        if (!roots.isArray()) throw ParsingException(QStringLiteral("roots: expected list, got ") + json::typeName(roots));
        for (const QJsonValue& r : roots.toArray()) {
            // Null entries become empty text and are dropped together with blank ones, so ["a ",
            // null, " "] adds just "a". Roots of all groups end in one flat list, with repeats
            // kept.
            const QString text = (r.isNull() || r.isUndefined()) ? QString() : json::toString(r, QStringLiteral("roots")).trimmed();
            if (!text.isEmpty()) out.append(text);
        }
    }
    co_return out;
}

QCoro::Task<QList<RootPhoto>> LearningRepository::fetchRootPhotos() {
    const QString p = path({segment("v2"), segment("root-photo")});
    auto request = http_->get(p);
    const QJsonValue answer = co_await std::move(request);
    QList<RootPhoto> out;
    for (const QJsonObject& o : unwrapList(answer)) out.append(RootPhoto::fromJson(o));
    co_return out;
}

QCoro::Task<ListWithMeta<DifferenceLearningGroup>> LearningRepository::fetchDifference(DifferenceType type) {
    const QString p = path({segment("v2"), segment("difference")});
    auto request = http_->get(p, withQuery({{"type", wireType(type)}}));
    const QJsonValue answer = co_await std::move(request);
    ListWithMeta<DifferenceLearningGroup> out;
    for (const QJsonObject& o : unwrapList(answer)) out.items.append(DifferenceLearningGroup::fromJson(o));
    // Read from the whole answer, because the unwrapped list no longer holds what stands beside
    // it.
    out.meta = ListResponseMeta::fromResponse(answer);
    co_return out;
}

QCoro::Task<ListWithMeta<DuoLearningPair>> LearningRepository::fetchDuos() {
    const QString p = path({segment("v2"), segment("duo")});
    auto request = http_->get(p);
    const QJsonValue answer = co_await std::move(request);
    ListWithMeta<DuoLearningPair> out;
    for (const QJsonObject& o : unwrapList(answer)) out.items.append(DuoLearningPair::fromJson(o));
    out.meta = ListResponseMeta::fromResponse(answer);
    co_return out;
}

QCoro::Task<> LearningRepository::saveGroupLearningLevel(LearningGroupRef ref, double level) {
    const QString p = path({segment("v2"), segment("progress"), segment("group")});
    // The ref supplies ordered members, so they go through withOrderedBody and not through
    // options.body like the other posts with a body.
    auto request = http_->post(p, withOrderedBody(ref.toBody(level)));
    co_await std::move(request);
}

}  // namespace app
