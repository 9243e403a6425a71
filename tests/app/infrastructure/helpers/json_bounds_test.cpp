// Numbers beyond 2^53 in records: each reader refuses them instead of converting them to a
// wrong (or undefined) integer.

#include "app/data/models/offline/root_search_result.model.h"
#include "app/data/models/user.model.h"
#include "app/infrastructure/helpers/offline_json.h"
#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/json_values.h"
#include "app/infrastructure/helpers/response_envelope.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

#include <gtest/gtest.h>

using namespace app;

namespace {

// Text that does not parse as a JSON object becomes an empty object here, not an error, so the
// forms below have to be well formed.
QJsonObject object(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

// Pairs a label for the failure trace with a call that feeds one number to one reader. The number
// stays text, so it passes through the JSON parser as a real record's would. The result is
// dropped, because only whether the call throws matters.
struct Reader {
    const char* name;
    std::function<void(const char* number)> read;
};

QByteArray with(const char* form, const char* number) { return QString::fromLatin1(form).arg(QLatin1String(number)).toUtf8(); }

const Reader kReaders[] = {
    {"user id", [](const char* n) { User::fromJson(object(with(R"({"id": %1})", n))); }},
    {"list meta total", [](const char* n) { ListResponseMeta::fromResponse(object(with(R"({"meta": {"total": %1}})", n))); }},
    {"root id", [](const char* n) { RootSearchResult::fromRootJson(object(with(R"({"id": %1, "root": "كتب"})", n))); }},
    {"root occurrences", [](const char* n) { RootSearchResult::fromRootJson(object(with(R"({"root": "كتب", "occurrences_count": %1})", n))); }},
    {"name id", [](const char* n) { RootSearchResult::fromAsmaHorofJson(object(with(R"({"name": "x", "id": %1})", n))); }},
    {"lemma hit", [](const char* n) { LemmaOccurrence::fromJson(object(with(R"({"occurrences": [[1, %1, 2]]})", n))); }},
    {"pack id", [](const char* n) { offline_json::intFrom(object(with(R"({"v": %1})", n)).value(QStringLiteral("v"))); }},
    {"integer field", [](const char* n) { json::requireInt(object(with(R"({"v": %1})", n)), QStringLiteral("v")); }},
};

}  // namespace

TEST(JsonBounds, EveryIntegerReaderRefusesNumbersBeyondTwoToThe53) {
    for (const Reader& reader : kReaders) {
        SCOPED_TRACE(reader.name);
        // Doubles beyond 2^53 are two apart, so 9007199254740994 is the first one above the bound;
        // 9007199254740993 would round back to an accepted value. 1e19 also exceeds what a qint64
        // can hold.
        for (const char* n : {"1e300", "-1e300", "9007199254740994", "1e19"})
            EXPECT_THROW(reader.read(n), ParsingException) << n;
        // The bound itself is accepted at both ends, so a reader comparing with "less than"
        // instead of "at most" fails here.
        for (const char* n : {"7", "9007199254740992", "-9007199254740992"}) EXPECT_NO_THROW(reader.read(n)) << n;
    }
}

TEST(JsonBounds, ValuesAtTheBoundReadExactly) {
    EXPECT_EQ(User::fromJson(object(R"({"id": 9007199254740992})")).id, Q_INT64_C(9007199254740992));
    // A fraction is cut off rather than refused for this field: 12.9 reads as 12.
    EXPECT_EQ(ListResponseMeta::fromResponse(object(R"({"meta": {"total": 12.9}})"))->total, 12);
    // Truncation goes toward zero; rounding down would give -4.
    EXPECT_EQ(json::boundedInt(-3.7, QStringLiteral("x")), -3);
}
