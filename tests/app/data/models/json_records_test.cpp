/*
 * Pins down the shared helpers that turn JSON lists into records and values back into JSON text.
 * Reading comes in two forms driven by the same element reader: a lenient one that skips what it
 * cannot use, and a strict one that throws and names the type it found. Writing is checked for
 * exact text, because member order matters: a QJsonObject sorts its keys, while the ordered
 * helpers keep the order given and can read it back.
 */
#include "app/data/models/json_records.h"

#include "app/infrastructure/errors/exceptions.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

using namespace app;

namespace {

// A QJsonDocument holds only an array or an object, so the text is wrapped in brackets and element
// 0 is taken out. This lets a bare null, 3 or "text" be used as a case.
QJsonValue parsed(const char* text) {
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

// The -1 shows that an object without an id was read and not skipped: [{}] gives one entry, not
// none.
qint64 idOf(const QJsonObject& o) { return o.value(QStringLiteral("id")).toInteger(-1); }

// The first prefix is for a value that is no list, the second for an element that is no object.
// The name of the type found is added to the end of either.
QList<qint64> strict(const char* text) {
    return objectsOrThrow<TypeError, qint64>(parsed(text), &idOf, QStringLiteral("rows: list, got "),
                                             QStringLiteral("rows: object, got "));
}

QString strictFailure(const char* text) {
    try {
        strict(text);
    } catch (const TypeError& e) {
        return e.message();
    }
    // Returned when nothing was thrown, so a missing failure appears as a readable mismatch of
    // messages.
    return QStringLiteral("no error");
}

}  // namespace

TEST(JsonRecordsTest, LenientListSkipsWhatIsNoObject) {
    const struct {
        const char* json;
        QList<qint64> ids;
    } cases[] = {
        {R"([{"id": 1}, {"id": 2}])", {1, 2}},
        {R"([{"id": 1}, 7, "x", null, [], {"id": 3}])", {1, 3}},
        {R"([{}])", {-1}},
        {R"([])", {}},
        {R"({"id": 1})", {}},
        {R"("text")", {}},
        {R"(null)", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(objectsOf<qint64>(parsed(c.json), &idOf), c.ids) << c.json;
    // Undefined cannot be written as JSON text, so this case is built by hand.
    EXPECT_TRUE(objectsOf<qint64>(QJsonValue(QJsonValue::Undefined), &idOf).isEmpty());
}

TEST(JsonRecordsTest, StrictListReadsEveryObjectInOrder) {
    EXPECT_EQ(strict(R"([{"id": 5}, {"id": 4}, {}])"), (QList<qint64>{5, 4, -1}));
    EXPECT_TRUE(strict("[]").isEmpty());
}

TEST(JsonRecordsTest, StrictListNamesTheWrongType) {
    // In the row with {"id": 1} and 2, a good element comes first and the call still fails, so no
    // partial list is returned.
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"id": 1})", "rows: list, got object"},
        {R"("rows")", "rows: list, got string"},
        {R"(null)", "rows: list, got null"},
        {R"(3)", "rows: list, got number"},
        {R"([{"id": 1}, 2])", "rows: object, got number"},
        {R"([null])", "rows: object, got null"},
        {R"([[{"id": 1}]])", "rows: object, got list"},
    };
    for (const auto& c : cases) EXPECT_EQ(strictFailure(c.json), QString::fromUtf8(c.message)) << c.json;
}

TEST(JsonRecordsTest, OrNullWritesTheValueOrNull) {
    EXPECT_TRUE(orNull(std::optional<QString>()).isNull());
    EXPECT_TRUE(orNull<double>(std::optional<qint64>()).isNull());
    EXPECT_EQ(orNull(std::optional<QString>(QStringLiteral("a"))), QJsonValue(QStringLiteral("a")));
    // An optional that holds a null QString still holds a value, so it is written as a string and
    // not as null.
    EXPECT_EQ(orNull(std::optional<QString>(QString())), QJsonValue(QString()));
    // An integer stays one unless the form asks for a double; past 2^53 the two differ.
    const qint64 big = (qint64(1) << 60) + 1;
    // At 2^60 neighbouring doubles are 256 apart, so the added 1 survives only while the value
    // stays an integer. The double form on the next line falls back to 2^60.
    EXPECT_EQ(orNull(std::optional<qint64>(big)).toInteger(), big);
    EXPECT_NE(orNull<double>(std::optional<qint64>(big)).toInteger(), big);
    EXPECT_EQ(orNull<double>(std::optional<qint64>(7)).toDouble(), 7.0);
}

TEST(JsonRecordsTest, CompactTextOfOneValue) {
    // Undefined is written as null, letters outside ASCII are not escaped, and the members of an
    // object come out sorted by key, so b and a change places.
    const struct {
        QJsonValue value;
        const char* text;
    } cases[] = {
        {QJsonValue(12), "12"},
        {QJsonValue(2.5), "2.5"},
        {QJsonValue(true), "true"},
        {QJsonValue(QJsonValue::Null), "null"},
        {QJsonValue(QJsonValue::Undefined), "null"},
        {QJsonValue(QStringLiteral("say \"hi\"\n")), R"("say \"hi\"\n")"},
        {QJsonValue(QString::fromUtf8("جذر")), "\"جذر\""},
        {QJsonValue(QJsonArray{1, 2}), "[1,2]"},
        {QJsonValue(QJsonObject{{QStringLiteral("b"), 1}, {QStringLiteral("a"), 2}}), R"({"a":2,"b":1})"},
    };
    for (const auto& c : cases) EXPECT_EQ(compactJsonText(c.value), QString::fromUtf8(c.text)) << c.text;
}

TEST(JsonRecordsTest, ObjectTextKeepsTheGivenOrder) {
    EXPECT_EQ(jsonObjectText({}), QStringLiteral("{}"));
    // The values are inserted as finished JSON text. A string therefore has to pass through
    // compactJsonText first to get its quotes, while "1" and "[true]" go in as they are.
    EXPECT_EQ(jsonObjectText({{"z", "1"}, {"a", compactJsonText(QStringLiteral("x"))}, {"m", "[true]"}}),
              QStringLiteral(R"({"z":1,"a":"x","m":[true]})"));
    // Keys are quoted as JSON strings.
    EXPECT_EQ(jsonObjectText({{QStringLiteral("a\"b"), "null"}}), QStringLiteral(R"({"a\"b":null})"));
}

TEST(JsonRecordsTest, OrderedObjectOfValuesReadsBackInItsOrder) {
    EXPECT_EQ(writeOrderedJsonObject({}), QStringLiteral("{}"));
    // Only the outer members keep their order. The value of "m" is a QJsonObject, so its y and x
    // are written as x and y in the expected text.
    const OrderedJsonMembers members{{QStringLiteral("z"), 1},
                                     {QStringLiteral("a\"b"), QStringLiteral("say \"hi\"")},
                                     {QString::fromUtf8("جذر"), QJsonArray{true, QJsonValue::Null}},
                                     {QStringLiteral("m"), QJsonObject{{QStringLiteral("y"), 2}, {QStringLiteral("x"), 1}}}};
    const QString text = writeOrderedJsonObject(members);
    EXPECT_EQ(text, QString::fromUtf8(R"({"z":1,"a\"b":"say \"hi\"","جذر":[true,null],"m":{"x":1,"y":2}})"));
    // Reading the text back must give the same members in the same order, including the key with a
    // quote in it.
    EXPECT_EQ(parseOrderedJsonObject(text), members);
    // An empty member list inside the array is written as {} and is not left out.
    EXPECT_EQ(writeOrderedJsonArray({members, {}}), QLatin1Char('[') + text + QStringLiteral(",{}]"));
}
