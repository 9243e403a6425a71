// The topic records, the picture card of a root, root questions, the progress copies of a root
// record and the source favourites.
#include "app/data/models/offline/topic.model.h"
#include "app/data/models/root_photo.model.h"
#include "app/data/models/root_question.model.h"
#include "app/data/services/source_favorites.service.h"
#include "app/infrastructure/errors/exceptions.h"
#include "tests/support/memory_storage.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>
#include "tests/support/json_text.h"

using testing_support::jsonObject;

using namespace app;

namespace {
}  // namespace

// An entry is a list of root, word and count. Of the five given, the bare text, the empty list and
// the one whose root is null are skipped, leaving two. In ["علم"] the missing word becomes nullopt
// and the missing count 0.
TEST(TopicRecords, ATopicItemSkipsBareTextsAndEmptyEntriesAmongItsRoots) {
    const auto item = RootTopicItemModel::fromJson(
        jsonObject(R"({"id": 4, "topic": "t", "roots": [["كتب", "كتاب", 319], [], "قرأ", ["علم"], [null, "x"]]})"));
    ASSERT_EQ(item.roots.size(), 2);
    EXPECT_EQ(item.roots[0], (RootModel{"كتب", "كتاب", 319}));
    EXPECT_EQ(item.roots[1], (RootModel{"علم", std::nullopt, 0}));
}

// A count that cannot be read falls back to 0 and is not rounded: 12.5 gives 0, not 12, and true
// gives 0, not 1. The root is stricter, and a number in its place throws.
TEST(TopicRecords, RootCountsReadIntegersAndNumericTextsOnly) {
    struct Case {
        const char* json;
        qint64 count;
    };
    const Case cases[] = {{R"({"count": 12})", 12},   {R"({"count": "12"})", 12}, {R"({"count": "abc"})", 0},
                          {R"({"count": 12.5})", 0},  {R"({"count": null})", 0},  {R"({})", 0},
                          {R"({"count": true})", 0}};
    for (const Case& c : cases) EXPECT_EQ(RootModel::fromJson(jsonObject(c.json)).count, c.count) << c.json;
    EXPECT_THROW(RootModel::fromJson(jsonObject(R"({"root": 5})")), TypeError);
}

// With "types" empty, the entries nested in "topics" under "items" must appear in `topicItems`. A
// record without "topics" is valid and gives an empty list, but a description that is present and
// not text throws.
TEST(TopicRecords, AFlatIndexKeepsItsGroupsUnderTopicItems) {
    const auto flat = RootTopicsByIndexModel::fromJson(jsonObject(
        R"({"id": 1, "name": "n", "types": [], "topics": {"count": 3, "items": [{"id": 1, "topic": "a"}, {"id": 2, "topic": "b"}, {"id": 3, "topic": "c"}]}})"));
    EXPECT_TRUE(flat.types.isEmpty());
    EXPECT_EQ(flat.topicItems.size(), 3);
    const auto bare = RootTopicsByIndexModel::fromJson(jsonObject(R"({"id": 1, "name": "n"})"));
    EXPECT_TRUE(bare.topicItems.isEmpty());
    EXPECT_THROW(RootTopicsByIndexModel::fromJson(jsonObject(R"({"id": 1, "name": "n", "description": 3})")), TypeError);
}

TEST(TopicRecords, TopicsIndexesAndGameGroupsRoundTrip) {
    // A null description counts as absent. The roots are strict: a number among them or a missing
    // list rejects the whole topic.
    const auto topic = TopicModel::fromJson(jsonObject(R"({"id": 7, "topic": "t", "roots": ["كتب", "قرأ"], "description": null})"));
    EXPECT_EQ(topic, (TopicModel{7, "t", {"كتب", "قرأ"}}));
    EXPECT_THROW(TopicModel::fromJson(jsonObject(R"({"id": 7, "topic": "t", "roots": ["كتب", 3]})")), TypeError);
    EXPECT_THROW(TopicModel::fromJson(jsonObject(R"({"id": 7, "topic": "t"})")), TypeError);

    const TopicIndexModel index{3, "فهرس", std::nullopt};
    // Compared as text because the order of the keys matters, and because an absent description
    // must be written as null and not left out.
    EXPECT_EQ(writeOrderedJsonObject(index.toJson()), R"({"id":3,"name":"فهرس","description":null})");
    EXPECT_EQ(TopicIndexModel::fromJson(jsonObject(R"({"id":3,"name":"فهرس","description":null})")), index);

    const RootTopicGroup group{5, "g", 1, "تقليب", 9, {"كتب", "بكت"}};
    const QString text = writeOrderedJsonObject(group.toJson());
    EXPECT_EQ(text, R"({"id":5,"name":"g","typeId":1,"typeName":"تقليب","indexId":9,"roots":["كتب","بكت"]})");
    EXPECT_EQ(RootTopicGroup::fromJson(jsonObject(text.toUtf8().constData())), group);
    // A group is read more loosely than a topic: 5.7 is cut to 5, a null name becomes "", missing
    // numbers become 0, and the 3 among the roots is dropped. An id given as text still throws.
    const auto loose = RootTopicGroup::fromJson(jsonObject(R"({"id": 5.7, "name": null, "roots": ["a", 3, "b"]})"));
    EXPECT_EQ(loose, (RootTopicGroup{5, "", 0, "", 0, {"a", "b"}}));
    EXPECT_THROW(RootTopicGroup::fromJson(jsonObject(R"({"id": "5"})")), TypeError);
}

// The category counts only when the source is "asma_horof": it is then read without regard to
// case, and a missing one means a name. With no such source, "HARF" is ignored and the words are
// roots, as they are without metadata.
TEST(TopicRecords, MetadataNamesTheKindOfWordsOfAGroup) {
    struct Case {
        const char* json;
        WordCategory category;
    };
    const Case cases[] = {{R"({"source": "asma_horof", "category": "harf"})", WordCategory::harf},
                          {R"({"source": "asma_horof", "category": "NAME"})", WordCategory::name},
                          {R"({"source": "asma_horof"})", WordCategory::name},
                          {R"({"category": "HARF"})", WordCategory::root}};
    for (const Case& c : cases) EXPECT_EQ(wordCategoryForTopicMetadata(jsonObject(c.json)), c.category) << c.json;
    EXPECT_EQ(wordCategoryForTopicMetadata(std::nullopt), WordCategory::root);

    const QList<RootModel> roots = {{" الله ", {}, 1}, {"رب", {}, 2}};
    // The filter compares the trimmed text, so " الله " is left out of the index of names. The
    // index of letters keeps both entries, unchanged.
    EXPECT_EQ(filterRootsForAsmaHorofTopicIndex(roots, WordCategory::name), QList<RootModel>{roots[1]});
    EXPECT_EQ(filterRootsForAsmaHorofTopicIndex(roots, WordCategory::harf), roots);
}

TEST(RootPhotoRecord, PicturesGetASchemeAndTextsAreTrimmed) {
    struct Case {
        const char* photo;
        const char* expected;
    };
    const Case cases[] = {{"media/p.jpg", "https://media/p.jpg"}, {"http://h/p.jpg", "http://h/p.jpg"}, {" ", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(RootPhoto::fromJson(QJsonObject{{"photo", c.photo}}).photo, QString::fromUtf8(c.expected)) << c.photo;

    // Optional fields give way: 12.9 is cut to 12 and a description that is a number becomes "".
    // The verse number may also be text with blanks around it, and unreadable text gives 0. A word
    // that is not text is refused.
    const auto p = RootPhoto::fromJson(jsonObject(R"({"word": " كتاب ", "root": "كتب ", "ayah": 12.9, "description": 4, "names": ["a"], "id": "3"})"));
    EXPECT_EQ(p, (RootPhoto{"كتاب", "كتب", "", 12, ""}));
    EXPECT_EQ(RootPhoto::fromJson(jsonObject(R"({"ayah": " 7 "})")).ayah, 7);
    EXPECT_EQ(RootPhoto::fromJson(jsonObject(R"({"ayah": "x"})")).ayah, 0);
    EXPECT_THROW(RootPhoto::fromJson(jsonObject(R"({"word": 3})")), ParsingException);
}

TEST(RootQuestions, QuestionsTakeTheirRootIdAndChoicesAsText) {
    // A number is turned into text for the question and the choice ids, and the bare "c" among the
    // choices is skipped, leaving two of three.
    const auto q = RootQuestion::fromJson(
        jsonObject(R"({"id": 5.0, "root_id": 8, "questionText": 3, "choices": [{"id": 1, "text": "a"}, {"id": "b", "text": "b"}, "c"], "createdAt": "2025-01-02T03:04:05Z"})"));
    EXPECT_EQ(q.id, 5);
    EXPECT_EQ(q.rootId, 8);
    EXPECT_EQ(q.questionText, "3");
    ASSERT_EQ(q.choices.size(), 2);
    EXPECT_EQ(q.choices[0].id, "1");
    // When both spellings are present, "rootId" wins over "root_id".
    EXPECT_EQ(RootQuestion::fromJson(jsonObject(R"({"id": 1, "rootId": 2, "root_id": 8})")).rootId, 2);
    EXPECT_EQ(RootQuestion::fromJson(jsonObject(R"({"id": 1})")).rootId, std::nullopt);
    EXPECT_THROW(RootQuestion::fromJson(jsonObject(R"({"rootId": 2})")), TypeError);
    EXPECT_THROW(RootQuestion::fromJson(jsonObject(R"({"id": "x"})")), TypeError);

    EXPECT_FALSE(RootQuestionNextResponse::fromJson(jsonObject(R"({"message": "none"})")).question);
    // A missing verdict reads as not correct, and a next question that is not an object reads as
    // none. The choice 2 is turned into text, but a question id given as text is not turned into a
    // number and throws.
    const auto answer = RootQuestionAnswerResponse::fromJson(jsonObject(R"({"correctChoice": 2, "nextQuestion": "x"})"));
    EXPECT_FALSE(answer.isCorrect);
    EXPECT_EQ(answer.correctChoice, "2");
    EXPECT_FALSE(answer.nextQuestion);
    EXPECT_THROW(RootQuestionAnswerResponse::fromJson(jsonObject(R"({"questionId": "5"})")), TypeError);
}

TEST(RootProgressCopies, SuggestionsReplaceOnlyTheSuggestionsOfAnExistingProgress) {
    RootSearchResult bare;
    bare.root = "كتب";
    const LearningSuggestions suggestions{{"قرأ"}, {}};
    // Suggestions belong to a progress. Without one the copy equals the original, and no progress
    // is created to hold them.
    EXPECT_EQ(bare.copyWithProgressSuggestions(suggestions), bare);

    const RootSearchResult held = bare.copyWithProgress(4, 2.0, {"old"});
    ASSERT_EQ(held.progress->progressNextRoots, QStringList{"old"});
    RootSearchResult rootless = held;
    // Clearing the root inside the progress shows that the copy fills it again from the record's
    // own root, while id and level carry over and "old" is replaced.
    rootless.progress->root.reset();
    const RootSearchResult copy = rootless.copyWithProgressSuggestions(suggestions);
    EXPECT_EQ(copy.progress->id, 4);
    EXPECT_EQ(copy.progress->level, 2.0);
    EXPECT_EQ(copy.progress->root, "كتب");
    EXPECT_EQ(copy.progress->progressNextRoots, QStringList{"قرأ"});
}

TEST(SourceFavorites, DefaultsAndFavouritesToggle) {
    testing_support::MemoryStorageProvider storage;
    SourceFavoritesService favorites(&storage);
    // The toggle returns the default that now holds. Choosing the same source again clears it and
    // removes the stored key.
    EXPECT_EQ(favorites.toggleDefault("lisan"), "lisan");
    EXPECT_EQ(favorites.getDefault(), "lisan");
    EXPECT_EQ(favorites.toggleDefault("lisan"), std::nullopt);
    EXPECT_FALSE(storage.contains("default_definition_source"));
    // A stored text of blanks counts as no default.
    storage.setString("default_definition_source", "  ");
    EXPECT_EQ(favorites.getDefault(), std::nullopt);

    favorites.toggleFavorite(SourceFavoriteKind::definition, "a");
    favorites.toggleFavorite(SourceFavoriteKind::definition, "b");
    // The list goes from a, b to b; the next toggle adds "a" at the end, so its former place is
    // not restored.
    EXPECT_EQ(favorites.toggleFavorite(SourceFavoriteKind::definition, "a"), QStringList{"b"});
    EXPECT_EQ(favorites.toggleFavorite(SourceFavoriteKind::definition, "a"), (QStringList{"b", "a"}));
    EXPECT_EQ(storage.getString("favorite_definition_sources"), R"(["b","a"])");
    // The two kinds are stored under separate keys, so the definitions saved above do not show up
    // here.
    EXPECT_TRUE(favorites.getFavorites(SourceFavoriteKind::tafsir).isEmpty());
    // Valid JSON that is not a list reads as no favourites, and a number in a list becomes text.
    // Only text that is not JSON at all throws, so callers have to be ready for that.
    storage.setString("favorite_tafsir_books", R"({"a": 1})");
    EXPECT_TRUE(favorites.getFavorites(SourceFavoriteKind::tafsir).isEmpty());
    storage.setString("favorite_tafsir_books", "[3, \"x\"]");
    EXPECT_EQ(favorites.getFavorites(SourceFavoriteKind::tafsir), (QStringList{"3", "x"}));
    storage.setString("favorite_tafsir_books", "not json");
    EXPECT_THROW(favorites.getFavorites(SourceFavoriteKind::tafsir), ParsingException);
}
