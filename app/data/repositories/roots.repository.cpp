/*
 * Turns root lookups, verse searches and heat map queries into REST calls and reads the answers
 * into records. The methods that answer with lists of verses, search results or heat map sections
 * share the strict readers at the top, which fail on one wrong element, while the
 * names-and-letters occurrences are read leniently and drop entries of an unknown shape. Filters
 * travel in the query, in a JSON body or in both, depending on the endpoint. No answer is kept in
 * the repository, so each call sends its own request.
 */
#include "app/data/repositories/roots.repository.h"

#include "app/data/models/offline/offline_asset_kind.h"
#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/helpers/json_values.h"
#include "app/infrastructure/helpers/response_envelope.h"

#include <QJsonArray>

namespace app {

namespace {

// The text in what only labels the error, so a failure names the call it came from. A missing
// member arrives here as an undefined value and throws as well; it is not taken for an empty list.
QJsonArray requireList(const QJsonValue& v, const char* what) {
    if (!v.isArray())
        throw TypeError(QStringLiteral("%1: expected a list, got %2").arg(QLatin1String(what), json::typeName(v)));
    return v.toArray();
}

// A list answer whose every element is an object read as T.
template <typename T>
QList<T> objectList(const QJsonValue& v, const char* what) {
    // All or nothing: an element that is not an object throws and the elements already read are
    // lost with out. An empty array is valid and gives an empty list.
    QList<T> out;
    for (const QJsonValue& e : requireList(v, what)) {
        if (!e.isObject())
            throw TypeError(QStringLiteral("%1: expected objects, got %2").arg(QLatin1String(what), json::typeName(e)));
        out << T::fromJson(e.toObject());
    }
    return out;
}

QList<Ayah> ayahList(const QJsonValue& v, const char* what) { return objectList<Ayah>(v, what); }

// A range without a map leaves the query as it was. QVariantMap::insert replaces an existing
// value, so a range key equal to one set earlier by the caller wins.
void addRange(QVariantMap& query, const FilterRange& range) {
    if (const auto params = range.toMap())
        for (auto it = params->cbegin(); it != params->cend(); ++it) query.insert(it.key(), it.value());
}

std::optional<int> numberAt(const QJsonArray& a, int i) {
    const QJsonValue v = a.at(i);
    if (v.isNull() || v.isUndefined()) return std::nullopt;
    return int(json::boundedInt(json::toDouble(v, QStringLiteral("occurrence")), QStringLiteral("occurrence")));
}

}  // namespace

QCoro::Task<RootSearchResult> RootsRepository::search(QString root) {
    auto request = http_->get(path({QStringLiteral("v2"), QStringLiteral("root"), root, QStringLiteral("view")}));
    const QJsonValue body = co_await std::move(request);
    co_return RootSearchResult::fromRootJson(asJsonMap(body));
}

QCoro::Task<RootSearchResult> RootsRepository::getRootById(qint64 id) {
    auto request = http_->get(path({QStringLiteral("v2"), QStringLiteral("root"), QString::number(id)}));
    const QJsonValue body = co_await std::move(request);
    co_return RootSearchResult::fromRootJson(asJsonMap(body));
}

// Only an object under "data" is unwrapped. {"data":{"a":1}} gives {"a":1}, but {"data":[1]} comes
// back whole, with its "data" key. Both callers in this class have already passed the answer
// through asJsonMap.
QJsonObject RootsRepository::asAsmaHorofMap(const QJsonValue& value) {
    if (!value.isObject()) return {};
    const QJsonObject o = value.toObject();
    const QJsonValue data = o.value(QStringLiteral("data"));
    return data.isObject() ? data.toObject() : o;
}

// Accepts two forms of entry in the same list, positional arrays and objects. Missing or wrongly
// typed "occurrences" give an empty list instead of an error.
QList<Ayah> RootsRepository::asmaHorofOccurrences(const QJsonObject& entry) {
    QList<Ayah> out;
    const QJsonValue occurrences = entry.value(QStringLiteral("occurrences"));
    if (!occurrences.isArray()) return out;
    for (const QJsonValue& e : occurrences.toArray()) {
        // The size test guarantees places 0 to 2. [2, 255, 3, "x"] becomes surahId 2, ayahNumber
        // 255, wordIndex 3 and token "x"; [2, 255] is too short, is no object either, and is
        // skipped.
        if (e.isArray() && e.toArray().size() > 2) {
            const QJsonArray a = e.toArray();
            Ayah ayah;
            ayah.surahId = numberAt(a, 0);
            ayah.ayahNumber = numberAt(a, 1);
            ayah.wordIndex = numberAt(a, 2);
            // The fourth place is optional: a shorter array or a null there leaves the token unset
            // and still keeps the occurrence.
            if (a.size() >= 4 && !a.at(3).isNull()) ayah.token = json::toString(a.at(3), QStringLiteral("token"));
            out << ayah;
        } else if (e.isObject()) {
            out << Ayah::fromJson(e.toObject());
        }
    }
    return out;
}

// Requests the same path as getAyahsForAsmaHorof and unwraps the answer the same way, but reads
// the entry as a search result where the other takes only its occurrences.
QCoro::Task<RootSearchResult> RootsRepository::lookupAsmaHorof(QString name) {
    auto request = http_->get(offlineAsmaHorofByNamePath(name));
    const QJsonValue body = co_await std::move(request);
    co_return RootSearchResult::fromAsmaHorofJson(asAsmaHorofMap(asJsonMap(body)));
}

QCoro::Task<QList<Ayah>> RootsRepository::getAyahsForAsmaHorof(QString name) {
    auto request = http_->get(offlineAsmaHorofByNamePath(name));
    const QJsonValue body = co_await std::move(request);
    co_return asmaHorofOccurrences(asAsmaHorofMap(asJsonMap(body)));
}

QCoro::Task<QList<RootDefinitionModel>> RootsRepository::getRootDefinitions(QString root) {
    HttpOptions options;
    options.queryParameters.insert(QStringLiteral("q"), root);
    auto request = http_->get(path({QStringLiteral("v3"), QStringLiteral("root"), QStringLiteral("search")}), options);
    const QJsonValue body = co_await std::move(request);
    const QJsonArray items = requireList(body, "root search");
    // Checked before the first item is looked at, so that an empty answer is reported as such and
    // not as an item of the wrong type.
    if (items.isEmpty()) throw std::runtime_error("root search: the answer holds no item");
    if (!items.first().isObject()) throw TypeError(QStringLiteral("root search: the first item is not an object"));
    // The definitions come from the first item alone; later items are neither read nor checked.
    co_return RootDefinitionModel::v3SearchItem(items.first().toObject());
}

QCoro::Task<Lemmas> RootsRepository::getLemmasForRoot(QString root) {
    auto request = http_->get(path({QStringLiteral("v1"), QStringLiteral("roots"), root, QStringLiteral("lemmas")}));
    const QJsonValue body = co_await std::move(request);
    co_return Lemmas::fromJson(asJsonMap(body));
}

// The root has no query parameter of its own here. It reaches the service only inside
// "features_contains", which FeatureService builds from the root and the model.
QCoro::Task<QList<Ayah>> RootsRepository::getAyahsForRoot(QString root, FeatureContainsModel model, FilterRange range) {
    HttpOptions options;
    options.queryParameters.insert(QStringLiteral("pos"), model.pos);
    options.queryParameters.insert(QStringLiteral("features_contains"), FeatureService::buildFeatureContains(root, model));
    addRange(options.queryParameters, range);
    auto request = http_->get(path({QStringLiteral("v1"), QStringLiteral("morphology"), QStringLiteral("tasreef")}), options);
    const QJsonValue body = co_await std::move(request);
    co_return ayahList(body, "tasreef");
}

QCoro::Task<QList<Ayah>> RootsRepository::getAyahsForRootOccurrences(QString root, QStringList conjugations,
                                                                     FilterRange range, QStringList lemmas) {
    HttpOptions options;
    options.queryParameters.insert(QStringLiteral("root"), root);
    // Each list becomes one comma-joined parameter, so lemmas a and b are sent as tasreef=a,b. An
    // empty list leaves its key out, which differs from sending the key with an empty value.
    if (!lemmas.isEmpty()) options.queryParameters.insert(QStringLiteral("tasreef"), lemmas.join(QLatin1Char(',')));
    if (!conjugations.isEmpty())
        options.queryParameters.insert(QStringLiteral("conjogations"), conjugations.join(QLatin1Char(',')));
    addRange(options.queryParameters, range);
    auto request = http_->get(path({QStringLiteral("v1"), QStringLiteral("roots"), QStringLiteral("occurrences")}), options);
    const QJsonValue body = co_await std::move(request);
    co_return ayahList(body, "occurrences");
}

QCoro::Task<QList<Ayah>> RootsRepository::getAyahsForRootWithContext(QString root, QStringList conjugations,
                                                                     QString context, FeatureContainsModel model,
                                                                     FilterRange range, QStringList nounLemmas,
                                                                     QStringList verbLemmas) {
    // The request is split: the result limit and the range go into the query, while the root,
    // context, lemmas, conjugations and features go into the JSON body.
    HttpOptions options;
    options.queryParameters.insert(QStringLiteral("max_results"), QStringLiteral("25"));
    // Added after max_results, so a range that carried that key would replace the 25.
    addRange(options.queryParameters, range);
    QJsonObject body{{QStringLiteral("root"), root}};
    // A context of nothing but spaces counts as none and its key is omitted; otherwise the trimmed
    // text is sent.
    if (!context.trimmed().isEmpty()) body.insert(QStringLiteral("context"), context.trimmed());
    // The service gets one list, nouns first and then verbs, without a mark of which is which.
    // Duplicates are kept.
    const QStringList lemmas = nounLemmas + verbLemmas;
    if (!lemmas.isEmpty()) body.insert(QStringLiteral("tasreef"), QJsonArray::fromStringList(lemmas));
    if (!conjugations.isEmpty()) body.insert(QStringLiteral("conjogations"), QJsonArray::fromStringList(conjugations));
    body.insert(QStringLiteral("features_contains"), FeatureService::buildFeatureContains(root, model));
    options.body = body;
    auto request =
        http_->post(path({QStringLiteral("v1"), QStringLiteral("roots"), QStringLiteral("filter-by-context")}), options);
    const QJsonValue answer = co_await std::move(request);
    // Unlike the other verse lists, this one sits under a key of an object. An answer without
    // "filtered_ayahs" yields an undefined value, so ayahList throws.
    co_return ayahList(asJsonMap(answer).value(QStringLiteral("filtered_ayahs")), "filter-by-context");
}

QCoro::Task<QList<AdvancedSearchResult>> RootsRepository::advancedSearch(QString root, std::optional<QStringList> with,
                                                                         std::optional<QStringList> without) {
    HttpOptions options;
    // Both filter keys are sent in every request: an absent optional becomes an empty array, so
    // nullopt and an empty list produce the same body.
    options.body = QJsonObject{{QStringLiteral("root"), root},
                               {QStringLiteral("with"), QJsonArray::fromStringList(with.value_or(QStringList()))},
                               {QStringLiteral("without"), QJsonArray::fromStringList(without.value_or(QStringList()))}};
    auto request =
        http_->post(path({QStringLiteral("v1"), QStringLiteral("roots"), QStringLiteral("advanced-search")}), options);
    const QJsonValue body = co_await std::move(request);
    co_return objectList<AdvancedSearchResult>(body, "advanced search");
}

QCoro::Task<QList<RootsHeatmapSectionModel>> RootsRepository::fetchHeatmap(QList<RootsHeatmapSectionModel> sections) {
    // The items keep their bounds in the order the service reads them; QJsonObject would sort them.
    QStringList items;
    for (const RootsHeatmapSectionModel& section : sections) items << writeOrderedJsonObject(section.toRequestJson());
    HttpOptions options;
    // Sections A and B give {"items":[A,B]}, and no sections give {"items":[]}. As arg runs once,
    // a "%1" inside a section's own text is not substituted again.
    options.rawBody = QStringLiteral("{\"items\":[%1]}").arg(items.join(QLatin1Char(','))).toUtf8();
    auto request = http_->post(
        path({QStringLiteral("v2"), QStringLiteral("root"), QStringLiteral("occurrences-aggregation")}), options);
    const QJsonValue body = co_await std::move(request);
    co_return objectList<RootsHeatmapSectionModel>(body, "heatmap");
}

}  // namespace app
