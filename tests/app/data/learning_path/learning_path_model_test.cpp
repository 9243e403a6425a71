// The plan records read from the service's answers: both plan forms, stages, keys and selectors,
// the next batch, the purpose strings, and the strict type rule that fails a reading on any
// wrong-typed member, kept or not.
#include "app/data/models/learning_path.model.h"
#include "app/infrastructure/errors/exceptions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <gtest/gtest.h>
#include "tests/support/json_text.h"

using testing_support::jsonObject;

using namespace app;

namespace {


TEST(LearningPlanRecord, EnrolmentFormTakesThePlansIdAndTheOuterFlags) {
    // The two levels carry different members: the flags and due count sit outside, while id, type,
    // purpose, order and name sit in "plan". The outer 5 is the enrolment's id and must not end up
    // as the plan's id.
    const LearningPlan p = LearningPlan::fromJson(jsonObject(R"({"enrollmentId": 5, "status": "PAUSED", "isPrimary": true,
        "dueCount": 3, "plan": {"id": 12, "type": "CUSTOM", "purpose": "review", "order": 2, "name": "خطتي"}})"));
    EXPECT_EQ(p.id, 12);
    EXPECT_TRUE(p.isPrimary);
    EXPECT_EQ(p.dueCount, 3);
    EXPECT_EQ(p.purpose, LearningPathPurpose::review);
    EXPECT_EQ(p.order, 2);
    EXPECT_EQ(p.name, "خطتي");
    EXPECT_TRUE(p.isCustom());
}

TEST(LearningPlanRecord, FlatFormDefaultsAndTheThreePrimaryKeys) {
    const LearningPlan flat = LearningPlan::fromJson(jsonObject(R"({"id": 3, "name": "x"})"));
    EXPECT_EQ(flat.type, "DEFAULT");
    EXPECT_FALSE(flat.isCustom());
    EXPECT_EQ(flat.purpose, LearningPathPurpose::learn);
    // A missing due count stays unset, so it can be told apart from a count of zero.
    EXPECT_FALSE(flat.dueCount);
    EXPECT_TRUE(LearningPlan::fromJson(jsonObject(R"({"type": "custom"})")).isCustom());

    // The three spellings are joined by "or": a false isPrimary does not hide a true primary. Just
    // a real JSON true counts, and the text "true" or the number 1 reads as false without failing,
    // unlike the wrong types in the next test.
    const struct {
        const char* json;
        bool primary;
    } cases[] = {
        {R"({"isPrimary": "true"})", false},
        {R"({"isPrimary": 1})", false},
        {R"({"is_primary": true})", true},
        {R"({"primary": true})", true},
        {R"({"isPrimary": false, "primary": true})", true},
        {R"({})", false},
    };
    for (const auto& c : cases) EXPECT_EQ(LearningPlan::fromJson(jsonObject(c.json)).isPrimary, c.primary) << c.json;
}

TEST(LearningPlanRecord, NumbersTruncateAndWrongTypesFailEvenWhenNotKept) {
    // The fraction is cut off, not rounded: 12.9 gives 12, not 13.
    EXPECT_EQ(LearningPlan::fromJson(jsonObject(R"({"id": 12.9})")).id, 12);
    // One member is wrong in each text, so a row that stops throwing points at the check that was
    // lost. The eighth row has a sound inner plan and a numeric outer status, and the last has its
    // fault inside the inner plan, so both levels have to be checked.
    const char* failing[] = {
        R"({"id": "12"})",
        R"({"include_remaining": "yes"})",
        R"({"name": 4})",
        R"({"status": 1})",
        R"({"updated_at": false})",
        R"({"nextDueInDays": "2"})",
        R"({"dueCount": true})",
        R"({"enrollmentId": 1, "status": 3, "plan": {"id": 1}})",
        R"({"enrollment_status": 3})",
        R"({"plan": {"id": 1, "order": "2"}})",
    };
    for (const char* json : failing) EXPECT_THROW(LearningPlan::fromJson(jsonObject(json)), ParsingException) << json;
    // In the enrolment form "status" is the enrolment's, a text; the plan's own may be any text.
    EXPECT_NO_THROW(LearningPlan::fromJson(jsonObject(R"({"enrollmentId": null, "status": "ACTIVE"})")));
}

TEST(LearningPlanRecord, PurposeAndEnumerationStrings) {
    // Case is ignored, and an unknown word such as "revise" or a missing text falls back to learn
    // instead of failing.
    const struct {
        std::optional<QString> text;
        LearningPathPurpose purpose;
    } cases[] = {{QString("Review"), LearningPathPurpose::review},
                 {QString("REVIEW"), LearningPathPurpose::review},
                 {QString("learn"), LearningPathPurpose::learn},
                 {QString("revise"), LearningPathPurpose::learn},
                 {std::nullopt, LearningPathPurpose::learn}};
    for (const auto& c : cases) EXPECT_EQ(LearningPathPurposes::fromApi(c.text), c.purpose);
    EXPECT_EQ(LearningPathPurposes::toApi(LearningPathPurpose::review), "REVIEW");
    EXPECT_EQ(LearningPathPurposes::toApi(LearningPathPurpose::learn), "LEARN");
    EXPECT_EQ(BlockSourceTypes::fromApi(QString("topic_type")), BlockSourceType::topicType);
    EXPECT_EQ(BlockSourceTypes::fromApi(std::nullopt), BlockSourceType::topic);
    EXPECT_EQ(PlanEnrollmentStatuses::fromApi(QString("paused")), PlanEnrollmentStatus::paused);
    // An unknown enrolment status gives no value, where an unknown purpose gives a default, so
    // callers have to handle the empty case.
    EXPECT_FALSE(PlanEnrollmentStatuses::fromApi(QString("gone")));
}

TEST(PlanStructureRecord, StagesSortedByPositionAndOnlyObjectsKept) {
    // Position 3 comes before position 1 in the text, so the expected order can come only from
    // sorting. The bare 7 is dropped without failing the reading, which leaves two stages, and an
    // empty list under "remaining" counts as no remaining stage.
    const PlanResolvedStructure s = PlanResolvedStructure::fromJson(jsonObject(R"({"totalAvailableRoots": 1642,
        "blocks": [{"id": 2, "position": 3, "title": "ب"}, 7, {"id": 1, "position": 1, "title": "أ"}],
        "remaining": [], "coveredRootsCount": 40})"));
    ASSERT_EQ(s.blocks.size(), 2);
    EXPECT_EQ(s.blocks[0].title, "أ");
    EXPECT_EQ(s.blocks[1].title, "ب");
    EXPECT_FALSE(s.remaining);
    EXPECT_EQ(s.totalAvailableRoots, 1642);
    EXPECT_EQ(s.coveredRootsCount, 40);
    const PlanResolvedStructure withRest =
        PlanResolvedStructure::fromJson(jsonObject(R"({"remaining": {"effectiveRootsCount": 9, "title": "x", "position": 4}})"));
    ASSERT_TRUE(withRest.remaining);
    EXPECT_EQ(withRest.remaining->effectiveRootsCount, 9);
    // The tolerance is not the same for both members: "remaining" may be a list, but "blocks" must
    // not be an object. A wrong type inside a stage or inside "remaining" fails the whole
    // structure.
    EXPECT_THROW(PlanResolvedStructure::fromJson(jsonObject(R"({"blocks": {}})")), ParsingException);
    EXPECT_THROW(PlanResolvedStructure::fromJson(jsonObject(R"({"remaining": {"title": 3}})")), ParsingException);
    EXPECT_THROW(PlanResolvedStructure::fromJson(jsonObject(R"({"blocks": [{"visibleInJourney": "no"}]})")), ParsingException);
}

TEST(PlanStructureRecord, StageDefaultsKeysAndSelectors) {
    // A stage that doesn't mention visibility is shown, so a wrong default here would hide stages
    // from the journey.
    const PlanBlock bare = PlanBlock::fromJson(jsonObject("{}"));
    EXPECT_TRUE(bare.visibleInJourney);
    EXPECT_EQ(bare.sourceType, BlockSourceType::topic);

    // The key takes the first thing it finds: "b" and the stage's id, then the source type with a
    // topic or type id, then the source type with "p" and the position. Row one has both ids and
    // gives b40, not TOPIC-12. The key accepts either source id, but the selector needs the one
    // matching the source type, so the last two rows have a key and no selector.
    const struct {
        const char* json;
        const char* key;
        std::optional<PlanBlockSelector> selector;
    } cases[] = {
        {R"({"id": 40, "rootTopicId": 12})", "b40", PlanBlockSelector::topic(12)},
        {R"({"rootTopicId": 12, "sourceType": "TOPIC"})", "TOPIC-12", PlanBlockSelector::topic(12)},
        {R"({"sourceType": "TOPIC_TYPE", "position": 3})", "TOPIC_TYPE-p3", std::nullopt},
        {R"({"sourceType": "TOPIC_TYPE", "topicTypeId": 5})", "TOPIC_TYPE-5", PlanBlockSelector::topicType(5)},
        // Only the id of the stage's own kind counts.
        {R"({"sourceType": "TOPIC_TYPE", "rootTopicId": 12})", "TOPIC_TYPE-12", std::nullopt},
        {R"({"sourceType": "TOPIC", "topicTypeId": 5})", "TOPIC-5", std::nullopt},
    };
    for (const auto& c : cases) {
        const PlanBlock b = PlanBlock::fromJson(jsonObject(c.json));
        EXPECT_EQ(b.key(), c.key) << c.json;
        EXPECT_EQ(b.selector(), c.selector) << c.json;
    }
}

TEST(PlanBlockSelectorRecord, EqualityHashAndWireOrder) {
    // Two equal topics collapse into one entry, which needs equal selectors to have equal hashes.
    // The kind is part of the identity, so topic 12 and topic type 12 stay apart and the set holds
    // two.
    QSet<PlanBlockSelector> set{PlanBlockSelector::topic(12), PlanBlockSelector::topic(12), PlanBlockSelector::topicType(12)};
    EXPECT_EQ(set.size(), 2);
    EXPECT_NE(PlanBlockSelector::topic(12), PlanBlockSelector::topicType(12));
    EXPECT_EQ(PlanBlockSelector::topic(12).rootTopicId(), 12);
    EXPECT_FALSE(PlanBlockSelector::topic(12).topicTypeId());
    // The comparison is on text because a QJsonObject sorts its keys and would lose the member
    // order. The id that doesn't apply is written as null, not left out.
    EXPECT_EQ(writeOrderedJsonObject(PlanBlockSelector::topic(12).toJson()),
              R"({"sourceType":"TOPIC","rootTopicId":12,"topicTypeId":null})");
    // The list keeps the order it was given, so type 3 stays ahead of topic 9.
    EXPECT_EQ(selectorsJson({PlanBlockSelector::topicType(3), PlanBlockSelector::topic(9)}),
              R"([{"sourceType":"TOPIC_TYPE","rootTopicId":null,"topicTypeId":3},{"sourceType":"TOPIC","rootTopicId":9,"topicTypeId":null}])");
}

TEST(NextRootsBatchRecord, UsableRootsTrimmedInOrder) {
    // Of the eight entries three survive: the first text, the object with a usable "root", and the
    // last text. Blank texts, the number 3 and a numeric "root" are dropped quietly. An object
    // with just "name" is dropped as well, although learningPathRootNames accepts that form.
    const NextRootsBatch b = NextRootsBatch::fromJson(jsonObject(R"({"mode": "learn", "take": 6, "plan": {"id": 1, "name": "p"},
        "roots": [" كتب ", {"root": " علم "}, {"root": "  "}, {"name": "قول"}, 3, "  ", {"root": 5}, "سمع"]})"));
    EXPECT_EQ(b.roots, (QStringList{"كتب", "علم", "سمع"}));
    EXPECT_TRUE(NextRootsBatch::fromJson(jsonObject("{}")).roots.isEmpty());
    // The mode, the take and the plan's own members are checked too, so an answer with good roots
    // can still fail on them.
    const char* failing[] = {R"({"roots": "كتب"})", R"({"take": "6"})", R"({"mode": 1})", R"({"plan": {"id": "1"}})",
                             R"({"plan": {"name": 2}})"};
    for (const char* json : failing) EXPECT_THROW(NextRootsBatch::fromJson(jsonObject(json)), ParsingException) << json;
}

}  // namespace
