// The flashcards controller: each deck, the shuffle and the limit, lazy look-ups one card ahead,
// failures, ratings and restart.

#include "tests/app/presentation/practice/flashcards_fixture.h"

#include "app/data/offline/offline_readers.h"

namespace flashcards_testing {
namespace {

// Five entries give two cards: the first trims to the same root as the second, the null and the
// blank one are dropped, and the order of first appearance is kept.
TEST_F(FlashcardsTest, TopicDeckTrimsAndDropsRepeatsAndEmptyEntries) {
    auto c = start(topic({QStringLiteral(" ظظظ "), QStringLiteral("ظظظ"), QString(), QStringLiteral("  "),
                          QStringLiteral("غغغ")}));
    EXPECT_EQ(rootsOf(*c), (QStringList{QStringLiteral("ظظظ"), QStringLiteral("غغغ")}));
    EXPECT_FALSE(c->error.peek());
}

TEST_F(FlashcardsTest, LimitIsAppliedAfterTheShuffle) {
    const QStringList all = unknownRoots(8);
    struct Case {
        int limit;
        bool shuffle;
        int expected;
    };
    // A limit of -1 means no limit, and 20 is more than the eight roots, so both give the whole
    // list.
    for (const Case& k : {Case{-1, false, 8}, Case{20, false, 8}, Case{3, false, 3}, Case{3, true, 3}, Case{-1, true, 8}}) {
        SCOPED_TRACE(testing::Message() << "limit " << k.limit << " shuffle " << k.shuffle);
        auto c = start(topic(all, k.limit, k.shuffle));
        const QStringList got = rootsOf(*c);
        ASSERT_EQ(got.size(), k.expected);
        // Without a shuffle the deck must be the first entries in their order. With one, only the
        // size, the absence of repeats and the origin of each root can be checked.
        if (!k.shuffle) { EXPECT_EQ(got, all.mid(0, k.expected)); }
        QStringList sorted = got;
        sorted.removeDuplicates();
        EXPECT_EQ(sorted.size(), got.size());
        for (const QString& r : got) EXPECT_TRUE(all.contains(r));
    }
}

TEST_F(FlashcardsTest, ShuffleDrawsDifferentSubsets) {
    // Over twenty sessions a shuffled limit of 2 out of 8 cannot always give the first two.
    QSet<QString> firsts;
    // Each session is reduced to a key of its two roots in order. Eight roots give 56 such pairs,
    // so a fair shuffle practically cannot draw the same one twenty times.
    for (int i = 0; i < 20; ++i) firsts.insert(rootsOf(*start(topic(unknownRoots(8), 2, true))).join(','));
    EXPECT_GT(firsts.size(), 1);
}

TEST_F(FlashcardsTest, LooksUpOnlyTheCardOnScreenAndTheNextOne) {
    auto c = start(topic(unknownRoots(5)));
    ASSERT_TRUE(FakeService::waitUntil([&] { return loadedAt(*c, 0) && loadedAt(*c, 1); }));
    // The result is ignored on purpose: this gives a third look-up 300 ms to turn up, and running
    // out of time is the expected outcome.
    FakeService::waitUntil([&] { return lookups() > 2; }, 300);
    EXPECT_EQ(lookedUp(), unknownRoots(2));
    EXPECT_FALSE(c->hasHydration(2));
    EXPECT_FALSE(loadedAt(*c, 2));

    // Asking again for a loaded card, or outside the deck, sends nothing.
    testing_support::runTask(c->ensureLoaded(0));
    // Both ends outside the deck are tried: -1 and the index just past the last card.
    testing_support::runTask(c->ensureLoaded(-1));
    testing_support::runTask(c->ensureLoaded(c->total()));
    EXPECT_EQ(lookups(), 2);

    // Two waits on the same card share one look-up.
    auto first = c->ensureLoaded(3);
    // The second task is made before the first has been waited for. The count rises by one only,
    // from 2 to 3, and asking for card 3 this way does not look up card 4.
    auto second = c->ensureLoaded(3);
    testing_support::runTask(std::move(first));
    testing_support::runTask(std::move(second));
    EXPECT_EQ(lookups(), 3);

    // The last card asks for the one after it, which does nothing.
    c->markSeen(4);
    ASSERT_TRUE(FakeService::waitUntil([&] { return loadedAt(*c, 4); }));
    // The four look-ups are those of cards 0, 1, 3 and 4; card 2 was not asked for at any point.
    EXPECT_EQ(lookups(), 4);
    EXPECT_EQ(c->index.peek(), 4);
}

TEST_F(FlashcardsTest, AFailedLookupMarksTheCardFailedAndLoaded) {
    // Set before the session starts, because onInit already leads to the look-ups of the first two
    // cards.
    lookupFails = true;
    auto c = start(topic(unknownRoots(2)));
    // A failed look-up still ends as loaded; otherwise this wait would run out and the card would
    // stay in its loading state.
    ASSERT_TRUE(FakeService::waitUntil([&] { return loadedAt(*c, 0) && loadedAt(*c, 1); }));
    const Flashcard& card = c->cards.peek().at(0);
    EXPECT_TRUE(card.failed);
    EXPECT_FALSE(card.details);
    EXPECT_FALSE(card.ayah);
}

TEST_F(FlashcardsTest, ACardOfTheSeedGetsItsRecordAndFirstVerse) {
    auto c = start(topic({QStringLiteral("كتب")}));
    ASSERT_TRUE(FakeService::waitUntil([&] { return loadedAt(*c, 0); }));
    const Flashcard& card = c->cards.peek().at(0);
    EXPECT_FALSE(card.failed);
    ASSERT_TRUE(card.details);
    EXPECT_EQ(card.details->root.value_or(QString()), QStringLiteral("كتب"));
    ASSERT_TRUE(card.ayah);
    EXPECT_TRUE(card.ayah->surahName.has_value());
    EXPECT_FALSE(card.ayah->highlightedWords.isEmpty());
    // The seed holds this root, so the record comes from the local database and no request reaches
    // the service.
    EXPECT_EQ(lookups(), 0);
}

TEST_F(FlashcardsTest, SuggestedDeckKeepsTheEasyRootsNotLearned) {
    OfflineRootsReader reader(*data->offline);
    QStringList easy;
    // The expected list is built as the deck should be: in the reader's order, with roots trimmed
    // and blank ones left out.
    for (const RootSearchResult& r : testing_support::runTask(reader.loadEasyRoots()))
        if (!r.root.value_or(QString()).trimmed().isEmpty()) easy << r.root->trimmed();
    // Roots 0 and 2 are taken out further down, so the list has to be long enough for something to
    // remain.
    ASSERT_GT(easy.size(), 3);

    // No progress: every easy root, most frequent first.
    auto all = start(of(FlashcardSource::suggested));
    EXPECT_EQ(rootsOf(*all), easy);
    EXPECT_TRUE(all->cards.peek().at(0).details.has_value());

    // A root whose only record has level 1 counts as learned here.
    learning->progress = std::nullopt;
    // The learning service keeps the progress it has fetched, so it is cleared before the rows
    // change; otherwise the new session would work from the old list.
    setProgress({easy.at(0), easy.at(2)}, 1);
    auto some = start(of(FlashcardSource::suggested));
    QStringList expected = easy;
    // The higher index goes first: removing entry 0 first would move the entry at 2 to 1.
    expected.removeAt(2);
    expected.removeAt(0);
    EXPECT_EQ(rootsOf(*some), expected);

    // A failed progress fetch keeps every easy root.
    learning->progress = std::nullopt;
    progressFails = true;
    auto failed = start(of(FlashcardSource::suggested));
    EXPECT_EQ(rootsOf(*failed), easy);

    // The suggested cards carry their records: no root look-up is sent.
    ASSERT_TRUE(FakeService::waitUntil([&] { return loadedAt(*failed, 0) && loadedAt(*failed, 1); }));
    EXPECT_EQ(lookups(), 0);
}

TEST_F(FlashcardsTest, SuggestedDeckOfAUserWhoLearnedEveryEasyRoot) {
    OfflineRootsReader reader(*data->offline);
    QStringList easy;
    for (const RootSearchResult& r : testing_support::runTask(reader.loadEasyRoots())) easy << r.root.value_or(QString());
    // Every easy root has progress, so the filter leaves nothing. This is an empty deck with its
    // own message, not a failed build.
    setProgress(easy, 3);
    auto c = start(of(FlashcardSource::suggested));
    EXPECT_TRUE(c->cards.peek().isEmpty());
    EXPECT_EQ(c->error.peek().value_or(QString()), QString::fromUtf8(FlashcardsController::kSuggestedEmpty));
}

TEST_F(FlashcardsTest, WithoutTheOfflineDatabaseTheSuggestedDeckFails) {
    // Without the database the easy roots cannot be read. The session must still stop loading and
    // give the build message, which differs from the one for an empty deck.
    withoutOfflineDatabase();
    auto c = start(of(FlashcardSource::suggested));
    EXPECT_TRUE(c->cards.peek().isEmpty());
    EXPECT_EQ(c->error.peek().value_or(QString()), QString::fromUtf8(FlashcardsController::kBuildFailed));
    EXPECT_FALSE(c->loading.peek());
}

TEST_F(FlashcardsTest, LearnedDeckFollowsTheProgressList) {
    // The deck keeps the order of the rows, trims " علم " and drops the second "كتب". A level of
    // 0.5 is enough to be in it.
    setProgress({QStringLiteral("كتب"), QStringLiteral(" علم "), QStringLiteral("كتب")}, 0.5);
    auto c = start(of(FlashcardSource::learned));
    EXPECT_EQ(rootsOf(*c), (QStringList{QStringLiteral("كتب"), QStringLiteral("علم")}));

    // Clears the list fetched by the first session, so that the next one has to ask the service
    // and meets the failure.
    learning->progress = std::nullopt;
    progressFails = true;
    auto none = start(of(FlashcardSource::learned));
    // Not fetched is not "nothing learned": the failure, which the screen shows with a retry.
    ASSERT_TRUE(none->loadFailure.peek());
    EXPECT_NE(none->error.peek().value_or(QString()), QString::fromUtf8(FlashcardsController::kLearnedEmpty));
    EXPECT_EQ(none->error.peek(), none->loadFailure.peek()->userMessage());
    // The rows are still set, so once the service answers again the retry can fill the deck. It
    // runs on after the call returns, hence the wait for both the end of loading and the cards.
    progressFails = false;
    none->retry();
    EXPECT_TRUE(FakeService::waitUntil([&] { return !none->loading.peek() && !none->cards.peek().isEmpty(); }));
    EXPECT_FALSE(none->loadFailure.peek());
}

TEST_F(FlashcardsTest, GroupDeckTakesTheGroupOfTheId) {
    // Group 3 holds a repeat and a root with a leading space, so its three entries make two cards;
    // group 4 exists but is empty.
    groupRows = QJsonArray{QJsonObject{{"id", 3}, {"name", "a"}, {"roots", QJsonArray{"علم", " كتب", "علم"}}},
                           QJsonObject{{"id", 4}, {"name", "b"}, {"roots", QJsonArray{}}}};
    auto config = of(FlashcardSource::group);
    struct Case {
        std::optional<qint64> id;
        bool fails;
        QStringList roots;
    };
    // Id 9 matches no group and ends like the empty group 4, with the same message. The last case
    // asks for group 3 again, this time with the fetch failing.
    for (const Case& k : {Case{3, false, {QStringLiteral("علم"), QStringLiteral("كتب")}}, Case{4, false, {}},
                          Case{9, false, {}}, Case{3, true, {}}}) {
        SCOPED_TRACE(testing::Message() << "group " << k.id.value_or(-1) << " fails " << k.fails);
        groupsFail = k.fails;
        config.groupId = k.id;
        auto c = start(config);
        EXPECT_EQ(rootsOf(*c), k.roots);
        // A failed fetch is a failure, not an empty group.
        EXPECT_EQ(c->loadFailure.peek().has_value(), k.fails);
        if (k.roots.isEmpty() && !k.fails) {
            EXPECT_EQ(c->error.peek().value_or(QString()), QString::fromUtf8(FlashcardsController::kGroupEmpty));
        }
        if (k.fails) { EXPECT_NE(c->error.peek().value_or(QString()), QString::fromUtf8(FlashcardsController::kGroupEmpty)); }
    }
}

TEST_F(FlashcardsTest, RatingMovesARootBetweenTheSets) {
    auto c = start(topic(unknownRoots(3)));
    c->rate(QStringLiteral("ظظظ"), true);
    c->rate(QStringLiteral("غغغ"), true);
    c->rate(QStringLiteral("ظظظ"), false);
    // An empty root is ignored: after these four calls the first root has moved from known to
    // review and the second is still known.
    c->rate(QString(), true);
    EXPECT_EQ(c->knownRoots.peek(), (QSet<QString>{QStringLiteral("غغغ")}));
    EXPECT_EQ(c->reviewRoots.peek(), (QSet<QString>{QStringLiteral("ظظظ")}));
}

TEST_F(FlashcardsTest, RestartClearsTheCountsAndLooksTheCardsUpAgain) {
    lookupFails = true;
    auto c = start(topic(unknownRoots(4)));
    ASSERT_TRUE(FakeService::waitUntil([&] { return loadedAt(*c, 0) && loadedAt(*c, 1); }));
    // Seen cards are counted once each: card 0 from the start plus 1 and 2 makes three, although
    // card 1 is marked twice.
    for (int i : {1, 2, 1}) c->markSeen(i);
    EXPECT_EQ(c->seenCount(), 3);
    c->rate(QStringLiteral("ظظظ"), true);
    c->finish();
    // Paging to 2 also looked up the card after it.
    ASSERT_TRUE(FakeService::waitUntil([&] { return lookups() == 4 && loadedAt(*c, 3); }));

    // Changed before restart(), which sets off the look-ups of the first two cards again.
    lookupFails = false;
    c->restart();
    EXPECT_EQ(c->seenCount(), 1);
    EXPECT_EQ(c->index.peek(), 0);
    EXPECT_FALSE(c->finished.peek());
    EXPECT_TRUE(c->knownRoots.peek().isEmpty());
    EXPECT_EQ(rootsOf(*c), unknownRoots(4));  // unshuffled: the same order
    ASSERT_TRUE(FakeService::waitUntil([&] { return loadedAt(*c, 0) && loadedAt(*c, 1); }));
    // The cards that had failed are looked up again, and now succeed.
    EXPECT_FALSE(c->cards.peek().at(0).failed);
    // Four look-ups came before the restart and two follow it. Card 2, loaded in the first round,
    // is back to not loaded and waits for its turn.
    EXPECT_EQ(lookups(), 6);
    EXPECT_FALSE(loadedAt(*c, 2));
}

TEST_F(FlashcardsTest, RestartOfAShuffledSessionKeepsTheSameCards) {
    auto c = start(topic(unknownRoots(8), 5, true));
    QStringList before = rootsOf(*c);
    c->restart();
    QStringList after = rootsOf(*c);
    // The order may change on a restart, so both lists are sorted; what must not happen is a new
    // draw of five out of the eight roots.
    before.sort();
    after.sort();
    EXPECT_EQ(before, after);
}

}  // namespace
}  // namespace flashcards_testing
