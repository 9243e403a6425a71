// The typed field readers: absent and null give none, the right type its value, another type an
// error that names the key.

#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/json_values.h"
#include "app/infrastructure/helpers/offline_json.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

#include <gtest/gtest.h>

using namespace app;

namespace {

// One field for each JSON type, so a test gets a wrong type by reading a neighbour's key. "f" is
// 2.5 because a whole number would also pass as an integer. "z" is present but null, which the
// tests compare with the key "absent" that the record lacks.
const QJsonObject kRecord = QJsonDocument::fromJson(R"({"n":3,"f":2.5,"s":"x","b":true,"a":[1],"o":{"k":1},"z":null})").object();

// Runs the read and returns the message of the error it throws, so type and text are checked
// together. An exception that is not an Error passes through and fails the test, and a read that
// returns yields "no error", which matches no expected message.
template <typename Error>
QString failureOf(const std::function<void()>& read) {
    try {
        read();
    } catch (const Error& e) {
        return e.message();
    }
    return QStringLiteral("no error");
}

}  // namespace

TEST(JsonReaders, OptionalRecordFieldsReadTheirTypeAndNameTheKeyOfAnother) {
    EXPECT_EQ(json::optionalInt(kRecord, "n"), 3);
    EXPECT_EQ(json::optionalDouble(kRecord, "f"), 2.5);
    EXPECT_EQ(json::optionalString(kRecord, "s"), QStringLiteral("x"));
    EXPECT_EQ(json::optionalBool(kRecord, "b"), true);
    // A null value and a missing key must give the same empty result, with no exception for
    // either.
    for (const char* key : {"z", "absent"}) {
        EXPECT_EQ(json::optionalInt(kRecord, key), std::nullopt) << key;
        EXPECT_EQ(json::optionalDouble(kRecord, key), std::nullopt) << key;
        EXPECT_EQ(json::optionalString(kRecord, key), std::nullopt) << key;
        EXPECT_EQ(json::optionalBool(kRecord, key), std::nullopt) << key;
    }
    // 2.5 is a JSON number without an integer value, so the message names the same JSON type that
    // a valid value would have.
    EXPECT_EQ(failureOf<ParsingException>([] { json::optionalInt(kRecord, "f"); }), "f: expected integer, got number");
    EXPECT_EQ(failureOf<ParsingException>([] { json::optionalDouble(kRecord, "s"); }), "s: expected number, got string");
    EXPECT_EQ(failureOf<ParsingException>([] { json::optionalString(kRecord, "n"); }), "n: expected string, got number");
    EXPECT_EQ(failureOf<ParsingException>([] { json::optionalBool(kRecord, "s"); }), "s: expected boolean, got string");
    EXPECT_TRUE(json::requireBool(kRecord, "b"));
    // The required form turns null into an error, where optionalBool above gives none for the same
    // key.
    EXPECT_EQ(failureOf<ParsingException>([] { json::requireBool(kRecord, "z"); }), "z: expected boolean, got null");
}

TEST(JsonReaders, OptionalPackFieldsReadTheirTypeAndNameTheKeyOfAnother) {
    EXPECT_EQ(offline_json::optInt(kRecord, "n"), 3);
    // Truncation is a separate reader: the 2.5 that gives 2 here is refused by optInt further
    // down.
    EXPECT_EQ(offline_json::optTruncated(kRecord, "f"), 2);
    EXPECT_EQ(offline_json::optNumber(kRecord, "f"), 2.5);
    EXPECT_EQ(offline_json::optString(kRecord, "s"), QStringLiteral("x"));
    EXPECT_EQ(offline_json::optBool(kRecord, "b"), true);
    EXPECT_EQ(offline_json::optArray(kRecord, "a"), QJsonArray{1});
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments;
    // the list above has no comma and needs none.
    EXPECT_EQ(offline_json::optObject(kRecord, "o"), (QJsonObject{{"k", 1}}));
    for (const char* key : {"z", "absent"}) {
        EXPECT_EQ(offline_json::optInt(kRecord, key), std::nullopt) << key;
        EXPECT_EQ(offline_json::optTruncated(kRecord, key), std::nullopt) << key;
        EXPECT_EQ(offline_json::optString(kRecord, key), std::nullopt) << key;
        EXPECT_EQ(offline_json::optObject(kRecord, key), std::nullopt) << key;
    }
    // A fractional number and a text get the same message from optInt, unlike the json:: readers,
    // which also say what they found.
    EXPECT_EQ(failureOf<OfflineTypeError>([] { offline_json::optInt(kRecord, "f"); }), "\"f\" is not an integer");
    EXPECT_EQ(failureOf<OfflineTypeError>([] { offline_json::optInt(kRecord, "s"); }), "\"s\" is not an integer");
    EXPECT_EQ(failureOf<OfflineTypeError>([] { offline_json::optTruncated(kRecord, "s"); }), "\"s\" is not a number");
    EXPECT_EQ(failureOf<OfflineTypeError>([] { offline_json::optNumber(kRecord, "b"); }), "\"b\" is not a number");
    EXPECT_EQ(failureOf<OfflineTypeError>([] { offline_json::optString(kRecord, "n"); }), "\"n\" is not a text");
    EXPECT_EQ(failureOf<OfflineTypeError>([] { offline_json::optBool(kRecord, "n"); }), "\"n\" is not a boolean");
    EXPECT_EQ(failureOf<OfflineTypeError>([] { offline_json::optArray(kRecord, "o"); }), "\"o\" is not a list");
    EXPECT_EQ(failureOf<OfflineTypeError>([] { offline_json::optObject(kRecord, "a"); }), "\"a\" is not an object");
    // For a required text, null is reported in the same words as a wrong type.
    EXPECT_EQ(failureOf<OfflineTypeError>([] { offline_json::reqString(kRecord, "z"); }), "\"z\" is not a text");
}

// Pins the text of each kind of value for both textOf functions, which have to agree. Whole
// numbers print without a fraction, negative zero loses its sign, and 0.1 shows 17 significant
// digits. Undefined prints like null, and object keys come out sorted, so {"b","a"} becomes
// {"a","b"}.
TEST(JsonReaders, TextFormOfAnyValue) {
    const struct {
        QJsonValue value;
        const char* text;
    } cases[] = {
        {QJsonValue(QStringLiteral("x y")), "x y"},
        {QJsonValue(12.0), "12"},
        {QJsonValue(-0.0), "0"},
        {QJsonValue(2.5), "2.5"},
        {QJsonValue(0.1), "0.10000000000000001"},
        {QJsonValue(9007199254740992.0), "9007199254740992"},
        {QJsonValue(1e20), "1e+20"},
        {QJsonValue(true), "true"},
        {QJsonValue(QJsonValue::Null), "null"},
        {QJsonValue(QJsonValue::Undefined), "null"},
        {QJsonValue(QJsonArray{1, "a"}), R"([1,"a"])"},
        {QJsonValue(QJsonObject{{"b", 1}, {"a", 2}}), R"({"a":2,"b":1})"},
    };
    // Running both functions over one table makes a change to only one of them fail here.
    for (const auto& c : cases) {
        EXPECT_EQ(json::textOf(c.value), QString::fromUtf8(c.text)) << c.text;
        EXPECT_EQ(offline_json::textOf(c.value), QString::fromUtf8(c.text)) << c.text;
    }
}
