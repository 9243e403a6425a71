// The value rules of the competition records as a table: strict numbers, texts and booleans (a
// wrong JSON type fails the whole reply), lenient text forms, dates, objects and lists, and an
// absent "mark" that is none rather than 0.
#include "app/data/models/competition.model.h"
#include "app/data/models/competition_exam.model.h"
#include "app/infrastructure/errors/exceptions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>
#include "tests/support/json_text.h"

using testing_support::jsonObject;

using namespace app;

namespace {


TEST(CompetitionRecords, ValuesOfTheWrongTypeFailTheWholeReplyAndLenientOnesNever) {
    // A wrong scalar type throws, however deep it sits, and takes the whole reply with it. A wrong
    // container is milder: a topics value that is no list reads as empty, and a progress that is
    // no object takes its default. Null counts as absent, not as a wrong type.
    const struct {
        const char* json;
        bool fails;
    } cases[] = {
        {R"({"name":"  مسابقة  ","topics":[]})", false},
        {R"({"id":"3","topics":[]})", true},                                 // a number as text
        {R"({"name":5})", true},                                              // a text as number
        {R"({"description":true})", true},
        {R"({"topics":"none"})", false},                                      // list: anything else is empty
        {R"({"topics":["x",{"id":1}]})", false},                              // non-objects skipped
        {R"({"topics":[{"id":"1"}]})", true},
        {R"({"topics":[{"roots":["a",7]}]})", true},                          // a root given as a number
        {R"({"topics":[{"progress":[1,2]}]})", false},                        // object: anything else takes the default
        {R"({"topics":[{"progress":{"learned":"2"}}]})", true},
        {R"({"topics":[{"last_exam":{"mark":"80"}}]})", true},
        {R"({"topics":[{"last_exam":{"answered_at":{"x":1}}}]})", false},     // date: lenient
        {R"({"topics":[{"certificate":{"id":{"a":1}}}]})", false},            // text form: lenient
        {R"({"topics":[{"certificate":{"receive_news":"yes"}}]})", true},
        {R"({"topics":[{"certificate":{"userId":"u1"}}]})", true},
        {R"({"topics":[{"certificate":{"name":null,"date":null}}]})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // EXPECT_THROW asks for a TypeError, so an exception of an unrelated kind would fail the
        // row too.
        if (c.fails) EXPECT_THROW(CompetitionModel::fromJson(jsonObject(c.json)), TypeError);
        else EXPECT_NO_THROW(CompetitionModel::fromJson(jsonObject(c.json)));
    }
}

TEST(CompetitionRecords, TheCompetitionItsTopicsRootsAndProgressAreReadByTheRules) {
    // The first entry is no object and is skipped, leaving two topics. In the roots, spaces are
    // trimmed and the empty and null entries are dropped, while the table above shows that a
    // number there fails the reply.
    const CompetitionModel m = CompetitionModel::fromJson(jsonObject(R"({"id":2,"name":"  رمضان  ","topics":["x",
        {"id":7.9,"topic":" الصلاة ","roots":[" صلو ","",null,"زكو"],"progress":{"learned":3,"total":10},
         "last_exam":{"attemptId":12,"mark":86.6,"answered_at":"2026-01-02T10:00:00Z"}}, {"topic":"بلا تقدم"}]})"));
    EXPECT_EQ(m.name, "رمضان");
    EXPECT_TRUE(m.hasTopics());
    ASSERT_EQ(m.topics.size(), 2);
    const CompetitionTopic& t = m.topics[0];
    // The fraction is cut: 7.9 becomes 7, not 8.
    EXPECT_EQ(t.id, 7);
    EXPECT_EQ(t.topic, "الصلاة");
    EXPECT_EQ(t.roots, (QStringList{"صلو", "زكو"}));
    EXPECT_EQ(t.progress, (CompetitionProgress{3, 10}));
    ASSERT_TRUE(t.lastExam);
    // The mark is cut in the same way, from 86.6 to 86, where rounding would give 87.
    EXPECT_EQ(*t.lastExam, (CompetitionLastExam{12, 86}));
    EXPECT_FALSE(t.certificate);
    // The second topic has only its name. Its id and progress fall back to zeros, but the last
    // exam stays empty, so "no exam yet" is not confused with an exam marked 0.
    EXPECT_EQ(m.topics[1].id, 0);
    EXPECT_EQ(m.topics[1].progress, (CompetitionProgress{0, 0}));
    EXPECT_FALSE(m.topics[1].lastExam);
    EXPECT_FALSE(CompetitionModel::fromJson(jsonObject(R"({"topics":"x"})")).hasTopics());
}

TEST(CompetitionRecords, ACertificateTakesItsIdAsTextAndItsDateInLocalTime) {
    const CompetitionCertificate a = CompetitionCertificate::fromJson(
        jsonObject(R"({"id":42,"userId":1,"name":"  سارة  ","date":"2026-03-01T08:30:00Z","receive_news":true})"));
    // The id arrives as the number 42 and is kept as text. The user id gets no such treatment: the
    // table above refuses a text there.
    EXPECT_EQ(a.id, "42");
    EXPECT_EQ(a.name, "سارة");
    ASSERT_TRUE(a.date);
    EXPECT_EQ(a.date->timeSpec(), Qt::LocalTime);
    // Comparing in UTC makes the check give the same result in whatever time zone the test runs.
    EXPECT_EQ(a.date->toUTC(), QDateTime(QDate(2026, 3, 1), QTime(8, 30), Qt::UTC));
    EXPECT_TRUE(a.receiveNews);
    EXPECT_FALSE(a.publishAchievements);
    // Without a "Z" or an offset the text is taken as local time, so 08:30 stays 08:30 on the
    // local clock.
    const CompetitionCertificate local = CompetitionCertificate::fromJson(jsonObject(R"({"id":"c-1","date":"2026-03-01T08:30:00"})"));
    EXPECT_EQ(*local.date, QDateTime(QDate(2026, 3, 1), QTime(8, 30)));
    // An unreadable date gives no date and does not fail the record, and an absent one does the
    // same.
    EXPECT_FALSE(CompetitionCertificate::fromJson(jsonObject(R"({"date":"not a date"})")).date);
    EXPECT_FALSE(CompetitionCertificate::fromJson(jsonObject(R"({})")).date);
    EXPECT_EQ(CompetitionCertificate::fromJson(jsonObject(R"({})")).id, "");
}

TEST(CompetitionRecords, AnAnswerWithoutMarkHasNoneAndAFractionalMarkIsCut) {
    // Without an "answer" object its parts take their defaults, while the count beside it is still
    // read.
    const CompetitionExamAnswer bare = CompetitionExamAnswer::fromJson(jsonObject(R"({"answeredCount":2})"));
    EXPECT_FALSE(bare.isCorrect);
    EXPECT_FALSE(bare.correctChoice);
    EXPECT_FALSE(bare.mark);
    EXPECT_FALSE(bare.nextQuestion);
    EXPECT_EQ(bare.answeredCount, 2);
    // The choices are identified by text even when sent as numbers, so 2 becomes "2", whereas a
    // question's id stays a number. The "x" among the choices is skipped, leaving one.
    const CompetitionExamAnswer full = CompetitionExamAnswer::fromJson(jsonObject(R"({"attemptId":4,
        "answer":{"questionId":3,"selectedChoice":2,"isCorrect":true,"correctChoice":2},
        "nextQuestion":{"id":9,"questionText":"س","choices":[{"id":1,"text":"أ"},"x"]},"answeredCount":3,
        "totalQuestions":10,"mark":86.6,"completedAt":"2026-01-01T00:00:00Z","message":5})"));
    EXPECT_TRUE(full.isCorrect);
    EXPECT_EQ(full.correctChoice, "2");
    EXPECT_EQ(full.mark, 86);
    ASSERT_TRUE(full.nextQuestion);
    EXPECT_EQ(full.nextQuestion->id, 9);
    ASSERT_EQ(full.nextQuestion->choices.size(), 1);
    EXPECT_EQ(full.nextQuestion->choices[0].id, "1");
    EXPECT_EQ(full.totalQuestions, 10);
    // The mark is optional, and an empty optional is not equal to 0. This check therefore proves
    // that a mark of 0 was kept as a value.
    EXPECT_EQ(CompetitionExamAnswer::fromJson(jsonObject(R"({"mark":0})")).mark, 0);
    EXPECT_THROW(CompetitionExamAnswer::fromJson(jsonObject(R"({"answer":{"isCorrect":"true"}})")), TypeError);
    EXPECT_THROW(CompetitionExamAnswer::fromJson(jsonObject(R"({"mark":"80"})")), TypeError);
    // The answer object must be an object; anything else reads as empty.
    EXPECT_FALSE(CompetitionExamAnswer::fromJson(jsonObject(R"({"answer":[true]})")).isCorrect);
}

TEST(CompetitionRecords, AStartWithoutAQuestionObjectKeepsTheMessageAndABadQuestionFailsTheReply) {
    // The question is a text where an object belongs, so it reads as none. The attempt id and the
    // message must survive, since the message is all there is left to show.
    const CompetitionExamStart none = CompetitionExamStart::fromJson(jsonObject(R"({"attemptId":5,"question":"later","message":"انتظر"})"));
    EXPECT_EQ(none.attemptId, 5);
    EXPECT_FALSE(none.question);
    EXPECT_EQ(none.message, "انتظر");
    EXPECT_FALSE(CompetitionExamStart::fromJson(jsonObject(R"({})")).message);
    EXPECT_EQ(CompetitionExamStart::fromJson(jsonObject(R"({"message":12})")).message, "12");
    const CompetitionExamStart one = CompetitionExamStart::fromJson(
        jsonObject(R"({"attemptId":5,"question":{"id":1,"root_id":33,"questionText":"ما؟","choices":[]},"answeredCount":1,"totalQuestions":4})"));
    ASSERT_TRUE(one.question);
    EXPECT_EQ(one.question->rootId, 33);
    EXPECT_EQ(one.totalQuestions, 4);
    // A question needs its id, unlike a topic, whose missing id reads as 0. The check accepts any
    // standard exception, so it does not fix which type is thrown.
    EXPECT_THROW(CompetitionExamStart::fromJson(jsonObject(R"({"question":{"questionText":"بلا رقم"}})")), std::exception);
    // Anything but an object gives no question and does not throw. For an object the id alone is
    // enough, as the last line shows.
    EXPECT_FALSE(competition_exam_detail::questionFromJson(QJsonValue(3)));
    EXPECT_FALSE(competition_exam_detail::questionFromJson(QJsonArray{}));
    EXPECT_TRUE(competition_exam_detail::questionFromJson(QJsonObject{{"id", 1}}));
}

}  // namespace
