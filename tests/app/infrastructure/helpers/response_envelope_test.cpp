/*
 * Checks how a decoded server answer is taken apart: the payload under "data", the counts under
 * "meta", and the single fields inside. The unwrap functions answer an unsuitable shape with an
 * empty result, while the asJson functions and the field readers throw. Each test builds its input
 * from JSON text through parse, so the readers get values as the Qt parser makes them.
 */
#include "app/infrastructure/helpers/response_envelope.h"

#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/json_values.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

using namespace app;

namespace {
// Wraps the text in a list and takes the first element, because QJsonDocument expects an object or
// a list at the top level. That lets the tests pass a bare null or text as well.
QJsonValue parse(const char* text) { return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0); }
}  // namespace

TEST(ResponseEnvelope, UnwrapMap) {
    EXPECT_EQ(unwrapMap(parse(R"({"data":{"a":1},"meta":{}})")), parse(R"({"a":1})").toObject());
    // Only an object under "data" is unwrapped. With a list there, the whole outer object comes
    // back, including "x".
    EXPECT_EQ(unwrapMap(parse(R"({"data":[1],"x":2})")), parse(R"({"data":[1],"x":2})").toObject());
    EXPECT_EQ(unwrapMap(parse(R"([{"a":1}])")), std::nullopt);
    EXPECT_EQ(unwrapMap(parse("null")), std::nullopt);
}

TEST(ResponseEnvelope, UnwrapListKeepsOnlyObjects) {
    // Of the five entries only the first is an object; the others are dropped without an error.
    const auto list = unwrapList(parse(R"({"data":[{"a":1}, 2, "t", null, [1]]})"));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].value("a").toInt(), 1);
    // A list without an envelope is accepted too, whereas a list under another key, as in the next
    // check, is not looked for.
    EXPECT_EQ(unwrapList(parse(R"([{"b":2},{"c":3}])")).size(), 2);
    EXPECT_TRUE(unwrapList(parse(R"({"items":[{"a":1}]})")).isEmpty());
    EXPECT_TRUE(unwrapList(parse(R"({"data":{"a":1}})")).isEmpty());
    EXPECT_TRUE(unwrapList(parse("null")).isEmpty());
}

TEST(ResponseEnvelope, AsJsonMapAndListThrowOnOtherShapes) {
    EXPECT_EQ(asJsonMap(parse(R"({"a":1})")).value("a").toInt(), 1);
    try {
        asJsonMap(parse("[1]"));
        // Reached only when nothing was thrown; without it a missing exception would let the test
        // pass.
        FAIL();
    } catch (const ParsingException& e) {
        EXPECT_TRUE(e.message().startsWith("expected a JSON object, got ")) << e.message().toStdString();
    }
    EXPECT_EQ(asJsonList(parse("[1,2]")).size(), 2);
    try {
        asJsonList(parse(R"("text")"));
        FAIL();
    } catch (const ParsingException& e) {
        EXPECT_TRUE(e.message().startsWith("expected a JSON list, got ")) << e.message().toStdString();
    }
}

TEST(ResponseEnvelope, ListMeta) {
    // The two fields treat odd values differently: 12.9 is cut to 12, while the text "true" simply
    // counts as not limited.
    const auto meta = ListResponseMeta::fromResponse(parse(R"({"data":[],"meta":{"total":12.9,"limited":"true"}})"));
    ASSERT_TRUE(meta.has_value());
    EXPECT_EQ(meta->total, 12);
    EXPECT_FALSE(meta->limited);
    const auto limited = ListResponseMeta::fromResponse(parse(R"({"meta":{"limited":true,"returned":3}})"));
    ASSERT_TRUE(limited.has_value());
    // A missing total stays empty rather than becoming 0, so an unknown count differs from a count
    // of none.
    EXPECT_EQ(limited->total, std::nullopt);
    EXPECT_TRUE(limited->limited);
    EXPECT_EQ(ListResponseMeta::fromResponse(parse(R"({"meta":[1]})")), std::nullopt);
    EXPECT_EQ(ListResponseMeta::fromResponse(parse(R"([{"meta":{}}])")), std::nullopt);
    // The counts do throw on a wrong type, even for text that looks like a number.
    EXPECT_THROW(ListResponseMeta::fromResponse(parse(R"({"meta":{"total":"12"}})")), TypeError);
    EXPECT_THROW(ListResponseMeta::fromResponse(parse(R"({"meta":{"returned":true}})")), TypeError);
}

TEST(JsonValues, IntegersAcceptIntegralNumbersAndRealsAnyNumber) {
    const QJsonObject o = parse(R"({"i":3,"f":3.0,"r":2.5,"s":"3","n":null,"big":1e300})").toObject();
    EXPECT_EQ(json::requireInt(o, "i"), 3);
    // JSON does not tell 3 from 3.0, so a number counts as an integer when it has no fractional
    // part.
    EXPECT_EQ(json::requireInt(o, "f"), 3);
    EXPECT_THROW(json::requireInt(o, "r"), ParsingException);
    EXPECT_THROW(json::requireInt(o, "s"), ParsingException);
    EXPECT_THROW(json::requireInt(o, "absent"), ParsingException);
    EXPECT_DOUBLE_EQ(json::requireDouble(o, "r"), 2.5);
    EXPECT_DOUBLE_EQ(json::requireDouble(o, "i"), 3.0);
    EXPECT_THROW(json::requireDouble(o, "s"), ParsingException);
    EXPECT_EQ(json::optionalInt(o, "n"), std::nullopt);
    EXPECT_EQ(json::optionalInt(o, "absent"), std::nullopt);
    EXPECT_THROW(json::optionalInt(o, "r"), ParsingException);
    EXPECT_EQ(json::optionalString(o, "s"), QString("3"));
    EXPECT_THROW(json::optionalString(o, "i"), ParsingException);
    EXPECT_THROW(json::requireInt(o, "big"), ParsingException);  // beyond any integer
}
