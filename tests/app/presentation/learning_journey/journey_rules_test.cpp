// The journey's argument map read key by key, the type parser, the two status rules kept apart,
// the compose options and the revision round's argument map and lines.
#include "app/presentation/learning_journey/learning_journey.open.h"
#include "app/presentation/revision/revision.open.h"
#include "app/infrastructure/theme/revision_theme.h"
#include "app/presentation/learning_journey/learning_journey.open.h"

#include <QJsonArray>
#include <QWidget>

#include <gtest/gtest.h>

using namespace app;

namespace {

// Each test calls the journey and revision functions directly with literal input and compares what
// comes back, with no screen, controller or service involved. The status and filter tests look
// their roots up in one constant list, kProgress, built with record. Argument tests pass a
// QVariantMap through LearningJourneyArguments::read and check the typed fields, and the revision
// round test feeds the map built by buildRevisionJourneyArguments back through that same reader,
// so both sides must agree on keys and value kinds. The theme test is the one that creates
// widgets.
ProgressLevel record(const QString& root, std::optional<double> level) {
    ProgressLevel p;
    p.root = root;
    p.level = level;
    return p;
}

// The order matters: علم appears twice, first at level 3 and last at level 0, so a lookup that let
// the later record win would report it as unlearned. The padded فرد entry checks that the stored
// root is trimmed before it is compared.
const ProgressList kProgress = QList<ProgressLevel>{
    record("  فرد  ", 0.5), record("قرأ", 1), record("رجع", 2), record("علم", 3), record("كتب", 4),
    record("بلا", std::nullopt), record("صفر", 0), record("علم", 0)};

// Learned cannot be a single threshold on the level: 0.5 counts as learned while 1 does not, and 2
// counts as learned although its status is needsReview. Code that needs one answer must not derive
// it from the other.
TEST(JourneyRules, StatusesAndTheLearnedRuleStayApart) {
    const struct {
        const char* root;
        bool learned;
        LearningJourneyRootStatus status;
    } cases[] = {
        {"فرد", true, LearningJourneyRootStatus::learned},          // familiar, blanks around the record's root
        {"قرأ", false, LearningJourneyRootStatus::read},
        {"رجع", true, LearningJourneyRootStatus::needsReview},      // learned, yet due for review
        {"علم", true, LearningJourneyRootStatus::learned},          // the first record wins
        {"كتب", true, LearningJourneyRootStatus::learned},
        {"بلا", false, LearningJourneyRootStatus::unlearned},       // a record without a level
        {"صفر", false, LearningJourneyRootStatus::unlearned},
        {"غير", false, LearningJourneyRootStatus::unlearned},       // no record
        {" قرأ ", false, LearningJourneyRootStatus::read},
    };
    // The row " قرأ " pads the root being asked for, where فرد has the blanks in the record, so
    // trimming is checked on both sides of the comparison.
    for (const auto& c : cases) {
        EXPECT_EQ(rootIsLearned(c.root, kProgress), c.learned) << c.root;
        EXPECT_EQ(rootStatusForLearningJourney(c.root, kProgress), c.status) << c.root;
    }
    // كتب has level 4 in kProgress, so these two lines show that a missing list makes even that
    // root unlearned.
    EXPECT_FALSE(rootIsLearned("كتب", std::nullopt));
    EXPECT_EQ(rootStatusForLearningJourney("كتب", std::nullopt), LearningJourneyRootStatus::unlearned);
}

TEST(JourneyRules, FiltersKeepOrderAndAnEmptySetKeepsNothing) {
    const QStringList roots{"كتب", "قرأ", "غير", "رجع", "فرد"};
    // Traced by level: كتب (4), رجع (2) and فرد (0.5) are learned and drop out; قرأ (1) is merely
    // read and غير has no record, so both stay.
    EXPECT_EQ(filterRootsNewOnly(roots, kProgress), (QStringList{"قرأ", "غير"}));
    // With no progress list nothing counts as learned, so the input comes back whole.
    EXPECT_EQ(filterRootsNewOnly(roots, std::nullopt), roots);
    EXPECT_TRUE(filterRootsByStatuses(roots, kProgress, {}).isEmpty());
    // The result follows the order of the roots, not of the statuses: قرأ comes before رجع
    // although needsReview is named first.
    EXPECT_EQ(filterRootsByStatuses(roots, kProgress, {LearningJourneyRootStatus::needsReview, LearningJourneyRootStatus::read}),
              (QStringList{"قرأ", "رجع"}));
    EXPECT_FALSE(rootMatchesAnyStatus("كتب", kProgress, {}));
    // One learned root is enough for the group. A missing list, an empty list, or a group holding
    // just a read root and an unrecorded one all give false.
    EXPECT_TRUE(groupHasLearnedRoots(roots, kProgress));
    EXPECT_FALSE(groupHasLearnedRoots(roots, std::nullopt));
    EXPECT_FALSE(groupHasLearnedRoots(roots, QList<ProgressLevel>{}));
    EXPECT_FALSE(groupHasLearnedRoots({"قرأ", "غير"}, kProgress));
}

// Text is matched after trimming and without regard to case, with several spellings per type.
// Unknown text, a number and an empty variant fall back to single, while a variant already holding
// the enum is taken as it is.
TEST(JourneyRules, TypeFromArgument) {
    const struct {
        QVariant value;
        LearningJourneyType type;
    } cases[] = {
        {QString(" Pairs "), LearningJourneyType::binary},     {QString("pair"), LearningJourneyType::binary},
        {QString("binary"), LearningJourneyType::binary},      {QString("GROUP"), LearningJourneyType::groups},
        {QString("groups"), LearningJourneyType::groups},      {QString("DIFF"), LearningJourneyType::difference},
        {QString("semantic_difference"), LearningJourneyType::difference},
        {QString("difference"), LearningJourneyType::difference},
        {QString("other"), LearningJourneyType::single},       {QVariant(3), LearningJourneyType::single},
        {QVariant(), LearningJourneyType::single},
        {QVariant::fromValue(LearningJourneyType::groups), LearningJourneyType::groups},
    };
    for (const auto& c : cases) EXPECT_EQ(learningJourneyTypeFromArgument(c.value), c.type) << c.value.toString().toStdString();
    // The text form puts the enum's name before the value, unlike the bare "read" and "learned"
    // that the argument map uses for status filters.
    EXPECT_EQ(toString(LearningJourneyType::binary), "LearningJourneyType.binary");
    EXPECT_EQ(toString(LearningJourneyRootStatus::needsReview), "LearningJourneyRootStatus.needsReview");
    EXPECT_EQ(toString(LearningJourneyScope::newOnly), "LearningJourneyScope.newOnly");
}

TEST(JourneyRules, TheArgumentMapIsReadKeyByKey) {
    // Good and bad entries are mixed inside the same lists, so one read shows that a bad entry is
    // handled on its own and does not spoil its neighbours.
    const QVariantMap map{
        {"title", "  جذور  "},
        {"type", "pairs"},
        {"chunks", QVariantList{QVariantList{" كتب ", "", 7}, QVariantList{"  "}, "stray", QVariantList{"علم"}}},
        {"rootsScope", "All"},
        {"rootsStatusFilters", QVariantList{"read", "bogus", "learned"}},
        {"duoIds", QVariantList{"7", 3.9, "x", 0}},
        {"reviewMode", "true"},
        {"planSession", true},
        {"topicGroupCompose", QVariantMap{{"difficulty", " Easy "}}},
    };
    const LearningJourneyArguments a = LearningJourneyArguments::read(map);
    EXPECT_TRUE(a.isMap);
    EXPECT_EQ(a.title, "جذور");
    EXPECT_EQ(a.type, LearningJourneyType::binary);
    // ASSERT rather than EXPECT, because the next line dereferences the optional and the test has
    // to stop if it is empty.
    ASSERT_TRUE(a.chunks);
    // Of four entries two survive. In the first, the root is trimmed, the empty text dropped and
    // the number 7 turned into "7"; the list of blanks ends up empty and goes, as does "stray",
    // which is not a list.
    EXPECT_EQ(*a.chunks, (QList<QStringList>{{"كتب", "7"}, {"علم"}}));
    EXPECT_EQ(a.scope, LearningJourneyScope::newOnly);  // capitalised: not a scope name
    // The unknown name "bogus" is dropped and the two valid names are kept.
    EXPECT_EQ(a.statuses, (QSet<LearningJourneyRootStatus>{LearningJourneyRootStatus::read, LearningJourneyRootStatus::learned}));
    // Ids keep their positions: "7" is parsed, 3.9 is cut to 3, and "x" leaves an empty slot
    // instead of shifting the 0 after it. Zero is a value here, not a missing id.
    EXPECT_EQ(a.duoIds, (QList<std::optional<qint64>>{7, 3, std::nullopt, 0}));
    EXPECT_FALSE(a.reviewMode);  // only the value true counts
    EXPECT_TRUE(a.planSession);
    ASSERT_TRUE(a.topicGroupCompose);
    // The singular "difficulty" key becomes a list of one, trimmed but with its capital kept.
    EXPECT_EQ(a.topicGroupCompose->difficulties, QStringList{"Easy"});

    // Wrong kinds count as missing; not a map: everything is missing.
    const LearningJourneyArguments wrong = LearningJourneyArguments::read(
        QVariantMap{{"title", 5}, {"chunks", "كتب"}, {"rootsScope", 1}, {"topicGroupCompose", "x"}, {"revisionSession", 1}});
    EXPECT_EQ(wrong.title, "");
    EXPECT_FALSE(wrong.chunks);
    EXPECT_EQ(wrong.scope, LearningJourneyScope::newOnly);
    EXPECT_FALSE(wrong.topicGroupCompose);
    EXPECT_FALSE(wrong.revisionSession);
    EXPECT_FALSE(LearningJourneyArguments::read(QVariant("x")).isMap);
    // Nothing usable is reported as no value rather than as an empty list, both for an empty input
    // and for one whose chunks all shrink to nothing.
    EXPECT_FALSE(parseJourneyChunks(QVariantList{}));
    EXPECT_FALSE(parseJourneyChunks(QVariantList{QVariantList{" "}}));
}

TEST(JourneyRules, DifferenceGroupsAndRevisionKeys) {
    // The groups list takes two forms side by side: this typed record wrapped in a QVariant, and a
    // plain map with its own keys.
    DifferenceLearningGroup record;
    record.semanticDomain = "السير";
    const QVariantMap map{
        {"type", "difference"},
        {"chunks", QVariantList{QVariantList{"كتب"}}},
        {"differenceType", "takleb"},
        {"differenceGroups", QVariantList{QVariant::fromValue(record), 3,
                                          QVariantMap{{"common_semantic_domain", " الرؤية "}, {"learned", true}}}},
    };
    const LearningJourneyArguments a = LearningJourneyArguments::read(map);
    EXPECT_FALSE(a.chunks);  // ignored for difference journeys
    EXPECT_EQ(a.differenceType, DifferenceType::takleb);
    ASSERT_TRUE(a.differenceGroups);
    // The 3 between the two groups is skipped, so the map moves up to index 1, which the next
    // checks rely on.
    ASSERT_EQ(a.differenceGroups->size(), 2);
    EXPECT_EQ((*a.differenceGroups)[1].semanticDomain, "الرؤية");
    EXPECT_TRUE((*a.differenceGroups)[1].learned);
    // Unlike the journey type, this name is case-sensitive: "Takleb" is not recognised and falls
    // back to diff.
    EXPECT_EQ(LearningJourneyArguments::read(QVariantMap{{"differenceType", "Takleb"}}).differenceType, DifferenceType::diff);
    EXPECT_FALSE(parseJourneyDifferenceGroups(QVariantList{1, "x"}));

    // Revision keys are read only in a revision session.
    const QVariantMap batch{{"rootsCount", 7}};
    EXPECT_FALSE(LearningJourneyArguments::read(QVariantMap{{"revisionBatch", batch}}).revisionBatch);
    const LearningJourneyArguments r =
        LearningJourneyArguments::read(QVariantMap{{"revisionSession", true}, {"revisionBatch", batch}});
    ASSERT_TRUE(r.revisionBatch);
    EXPECT_EQ(r.revisionBatch->value("rootsCount").toInt(), 7);
}

TEST(JourneyRules, ScopeSelections) {
    EXPECT_FALSE(LearningJourneyScopeSelection::all().hasCustomStatuses());
    // An empty custom selection counts as having no custom statuses, just like all().
    EXPECT_FALSE(LearningJourneyScopeSelection::custom({}).hasCustomStatuses());
    const auto mix = LearningJourneyScopeSelection::custom({LearningJourneyRootStatus::learned, LearningJourneyRootStatus::read});
    EXPECT_TRUE(mix.hasCustomStatuses());
    // The names come out as read, learned although learned was passed first, so their order does
    // not depend on the caller.
    EXPECT_EQ(mix.statusNames(), (QStringList{"read", "learned"}));
}

TEST(JourneyRules, ComposeOptions) {
    // The plural key wins whenever it holds a list, even an empty one: the second row ignores
    // "hard". A null plural lets the singular key count, and that key may itself hold an array,
    // from which null and empty entries are dropped.
    const struct {
        QJsonObject json;
        QStringList difficulties, frequencies;
        QString phrase;
    } cases[] = {
        {{{"difficulty", " Easy "}}, {"Easy"}, {}, QStringLiteral("واصل التعلّم بنفس الخيارات: سهل")},
        {{{"difficulties", QJsonArray{}}, {"difficulty", "hard"}}, {}, {}, QStringLiteral("واصل التعلّم بنفس الخيارات")},
        {{{"difficulties", QJsonArray{"easy", "hard"}}, {"frequencies", QJsonArray{"most"}}},
         {"easy", "hard"},
         {"most"},
         QStringLiteral("واصل التعلّم بنفس الخيارات: سهل، صعب وكثيرة التكرار")},
        {{{"difficulties", QJsonValue::Null}, {"difficulty", QJsonArray{" x ", QJsonValue::Null, ""}}, {"frequency", 3}},
         {"x"},
         {},
         QStringLiteral("واصل التعلّم بنفس الخيارات: x")},
    };
    for (const auto& c : cases) {
        const TopicGroupComposeOptions o = TopicGroupComposeOptions::fromJson(c.json);
        EXPECT_EQ(o.difficulties, c.difficulties);
        EXPECT_EQ(o.frequencies, c.frequencies);
        // Labels ignore case while the stored value does not: "Easy" stays "Easy" but reads سهل.
        // An unknown value such as x is shown as it stands, and with nothing chosen the phrase
        // ends without a colon.
        EXPECT_EQ(o.continueLearningPhrase(), c.phrase);
        // Whichever key the options came from, writing them out and reading them again must give
        // an equal object.
        EXPECT_EQ(TopicGroupComposeOptions::fromJson(o.toJson()), o);
    }
    // Difficulties come before frequencies in the flat list.
    EXPECT_EQ((TopicGroupComposeOptions{{"hard"}, {"least"}}.tokens()), (QStringList{"hard", "least"}));
}

TEST(JourneyRules, RevisionRoundArguments) {
    RevisionBatch batch;
    // take differs from rootsCount on purpose, so the count of 2 checked further down cannot have
    // come from take.
    batch.take = 10;
    batch.rootsCount = 2;
    RevisionRoot a;
    a.id = 4;
    a.root = "كتب";
    RevisionRoot b;
    b.id = 9;
    b.root = "علم";
    b.probe = RevisionProbe::productive;
    batch.roots = {a, b};
    const QVariantMap args = buildRevisionJourneyArguments(batch);
    EXPECT_EQ(args.value("title").toString(), "مراجعة اليوم");
    EXPECT_EQ(args.value("type").toString(), "single");
    EXPECT_EQ(args.value("rootsScope").toString(), "all");
    EXPECT_TRUE(args.value("revisionSession").toBool());
    // Reading the built map back shows that each root becomes a chunk of its own, in batch order.
    const LearningJourneyArguments read = LearningJourneyArguments::read(args);
    ASSERT_TRUE(read.chunks);
    EXPECT_EQ(*read.chunks, (QList<QStringList>{{"كتب"}, {"علم"}}));
    const QList<RevisionRoot> roots = parseJourneyRevisionRoots(args.value("revisionRoots"));
    ASSERT_EQ(roots.size(), 2);
    // The probe is set on the second root alone, so this also shows that the order and the
    // per-root fields survive the trip through the map.
    EXPECT_EQ(roots[1].probe, RevisionProbe::productive);
    const QVariantMap info = args.value("revisionBatch").toMap();
    EXPECT_EQ(info.value("rootsCount").toInt(), 2);
    EXPECT_TRUE(info.value("planName").isNull());
    // An empty name is still a name: the default title checked above applies when planName was
    // never set, not when it is blank.
    batch.planName = "";
    EXPECT_EQ(buildRevisionJourneyArguments(batch).value("title").toString(), "");  // passed on unchanged
}

TEST(JourneyRules, RevisionLines) {
    // The rows follow Arabic counting: one day is "tomorrow", two takes the dual, 10 still takes
    // the plural أيام and 11 switches to the singular يومًا. Both no value and 0 leave out the
    // next date.
    const struct {
        std::optional<qint64> days;
        QString line;
    } cases[] = {
        {std::nullopt, QStringLiteral("لا شيء مستحقٌّ الآن")},
        {0, QStringLiteral("لا شيء مستحقٌّ الآن")},
        {1, QStringLiteral("لا شيء مستحقٌّ الآن · أقرب موعد غدًا")},
        {2, QStringLiteral("لا شيء مستحقٌّ الآن · أقرب موعد بعد يومين")},
        {10, QStringLiteral("لا شيء مستحقٌّ الآن · أقرب موعد بعد 10 أيام")},
        {11, QStringLiteral("لا شيء مستحقٌّ الآن · أقرب موعد بعد 11 يومًا")},
    };
    for (const auto& c : cases) EXPECT_EQ(revisionNothingDueLine(c.days), c.line);
    // Zero due roots give no line at all, so the caller has to handle the empty optional. The noun
    // changes between 10 and 11 here too.
    EXPECT_FALSE(revisionPlanDueLine(0));
    EXPECT_EQ(revisionPlanDueLine(10), QStringLiteral("10 جذور مستحقة اليوم"));
    EXPECT_EQ(revisionPlanDueLine(11), QStringLiteral("11 جذرًا مستحقًا اليوم"));
}

TEST(JourneyRules, RevisionThemeFollowsTheBrightness) {
    // fromRgba reads the number as alpha, red, green, blue, so the leading FF means fully opaque.
    EXPECT_EQ(RevisionTheme::light().colorScheme.primary, QColor::fromRgba(0xFF6A4BD8));
    EXPECT_EQ(RevisionTheme::light().colorScheme.onPrimary, QColor(Qt::white));
    EXPECT_EQ(RevisionTheme::dark().colorScheme.primary, QColor::fromRgba(0xFF9D8CFF));
    EXPECT_EQ(RevisionTheme::dark().colorScheme.onPrimary, QColor(Qt::black));
    // Alpha runs from 0 to 255, so 20 is a tint of about 8 percent.
    EXPECT_EQ(RevisionTheme::dark().colorScheme.primaryContainer.alpha(), 20);
    ASSERT_TRUE(RevisionTheme::light().railAccent);
    EXPECT_EQ(RevisionTheme::light().railAccent->accent, QColor::fromRgba(0xFF7C5BF0));
    // Two widgets are themed one after the other to show that the revision look stays with its
    // widget: plain keeps the app's primary colour and the default rail accent after review has
    // been changed.
    QWidget plain, review;
    RevisionTheme::apply(&plain, false);
    RevisionTheme::apply(&review, true);
    EXPECT_EQ(AppTheme::of(&plain).colorScheme.primary, AppTheme::of(nullptr).colorScheme.primary);
    EXPECT_EQ(railAccentOf(&plain).accent, RailAccent::defaults().accent);
    EXPECT_EQ(railAccentOf(&review).accent, RailAccent::revision().accent);
}

}  // namespace
