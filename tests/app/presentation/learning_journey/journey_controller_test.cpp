// The journey controller over the shipped data and the fake service: loading and scope, single
// card answers with their levels and events, revision rounds, chunks answered whole, guests, and
// the meanings of the cards.
#include "tests/app/presentation/learning_journey/journey_fixture.h"

#include "app/data/services/coach.service.h"
#include "app/infrastructure/widgets/app.sheet.h"

#include <QPushButton>

using namespace journey_testing;

namespace {

// The order matters: the tests address cards by index, so كتب is expected at index 0 and علم at
// index 1.
const QStringList kTwo{"كتب", "علم"};

// Builds the arguments of a journey with one card per root. The extras go in last, and inserting
// into a QVariantMap replaces an existing key, so a case can add options such as "rootsScope" or
// override one of the defaults.
QVariantMap single(const QStringList& roots, const QVariantMap& extra = {}) {
    QVariantMap m{{"title", "جذور"}, {"type", "single"}, {"chunks", chunksOf(roots)}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) m.insert(it.key(), it.value());
    return m;
}

TEST_F(JourneyTest, ASingleJourneyLoadsEveryRootWithVersesFromTheQuran) {
    auto c = start(single(kTwo));
    ASSERT_EQ(c->loadedChunks.peek().size(), 2);
    EXPECT_EQ(c->loadedChunks.peek()[0].first().root, "كتب");
    EXPECT_EQ(c->loadedChunks.peek()[1].first().root, "علم");
    EXPECT_EQ(c->progressLabel(), "1 / 2");
    EXPECT_EQ(c->title.peek(), "جذور");
    EXPECT_TRUE(c->showSingleTutorial.peek());
    EXPECT_FALSE(c->ayahsByRoot.peek().value("كتب").isEmpty());
    // A verse is chosen once per root and then kept. The second call below has to return the same
    // one, or the card's verse would change whenever the card is built again.
    const auto ayah = c->randomAyahFor(c->loadedChunks.peek()[0].first());
    ASSERT_TRUE(ayah);
    EXPECT_EQ(c->randomAyahFor(c->loadedChunks.peek()[0].first()), ayah);  // stable
    // The event travels to the service on its own request, which a busy machine may answer
    // after the cards have loaded.
    ASSERT_TRUE(FakeService::waitUntil([&] { return !eventsNamed("learning_session_started").isEmpty(); }));
    // The wait above ends at the first event; this line then proves there was not a second. Nobody
    // has signed in, which is why is_guest is expected to be true further down.
    ASSERT_EQ(eventsNamed("learning_session_started").size(), 1);
    EXPECT_EQ(eventsNamed("learning_session_started")[0].value("card_count").toInt(), 2);
    EXPECT_TRUE(eventsNamed("learning_session_started")[0].value("is_guest").toBool());
    c->dismissSingleTutorial();
    // Reads the storage and not the controller, since the dismissal has to outlast this journey.
    EXPECT_EQ(kv->getBool(CoachSettings::journeyTutorialSeen.storageKey()), true);
}

// An ordinary journey publishes its first card alone, so that the learner can start, and adds the
// others later. A revision round publishes its cards together: with four roots, the first change
// holds 1 card in one case and 4 in the other.
TEST_F(JourneyTest, ASingleJourneyShowsItsFirstCardWhileTheRestStillLoad) {
    const QStringList roots{"كتب", "علم", "قول", "رحم"};
    const struct {
        QVariantMap extra;
        bool firstAlone;
    } cases[] = {{{}, true}, {{{"revisionSession", true}}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstAlone);
        // Built by hand, not through start(), because the observer has to be attached before
        // onInit() begins to load. Adding it to made hands it to TearDown, which waits for it and
        // closes it.
        auto j = std::make_shared<LearningJourneyController>(searchService, learning, single(roots, c.extra));
        made << j;
        // Every change of the cards as it happens: how many, and whether the rest was still loading.
        QList<std::pair<qsizetype, bool>> seen;
        // The callback holds a raw pointer, so the journey's own observer does not share ownership
        // of the journey.
        platform::ever(j->loadedChunks, j.get(), [&seen, raw = j.get()] {
            seen.append({raw->loadedChunks.peek().size(), raw->isLoading.peek()});
        });
        j->onInit();
        waitLoaded(*j);
        ASSERT_FALSE(seen.isEmpty());
        // The flag is true in both cases: the first publication happens while isLoading is still
        // set, even when it already carries the four cards.
        EXPECT_EQ(seen.first(), std::make_pair(qsizetype(c.firstAlone ? 1 : 4), true));
        EXPECT_EQ(seen.last().first, 4);
        EXPECT_EQ(j->loadedChunks.peek().size(), 4);
        EXPECT_FALSE(j->isLoadingRest.peek());
        EXPECT_EQ(*j->loadedChunks.peek()[0].first().root, "كتب");
    }
}

// With كتب at 3, علم at 2 and قول at 1, the default scope keeps just قول, so a level of 1 still
// counts as new. Asking for "needsReview" picks the root at 2, and "all" ignores the levels.
TEST_F(JourneyTest, TheScopeFollowsTheLearnersProgress) {
    auth->signIn();
    setProgress({{"كتب", 3}, {"علم", 2}, {"قول", 1}});
    const QStringList roots{"كتب", "علم", "قول"};
    const struct {
        QVariantMap extra;
        QStringList kept;
    } cases[] = {
        {{}, {"قول"}},
        {{{"rootsScope", "all"}}, roots},
        {{{"rootsScope", "custom"}, {"rootsStatusFilters", QVariantList{"needsReview"}}}, {"علم"}},
        {{{"rootsScope", "custom"}}, {"قول"}},  // no status: as new only
    };
    for (const auto& c : cases) {
        // Drops the progress held by the service, so that a case does not start from what an
        // earlier one loaded.
        learning->progress = std::nullopt;
        auto j = start(single(roots, c.extra));
        QStringList loaded;
        for (const auto& card : j->loadedChunks.peek()) loaded << *card.first().root;
        EXPECT_EQ(loaded, c.kept);
    }
}

// Neither 3 nor 0.5 counts as new, so the default scope filters out both roots. The journey then
// has a message, is ended and has no cards, and waitLoaded accepts that as a finished load.
TEST_F(JourneyTest, AllRootsLearnedEndsAtOnceWithoutAStartEvent) {
    auth->signIn();
    setProgress({{"كتب", 3}, {"علم", 0.5}});
    auto c = start(single(kTwo));
    EXPECT_EQ(c->errorMessage.peek(), "لا توجد جذور متاحة حالياً");
    EXPECT_TRUE(c->isEnded.peek());
    EXPECT_EQ(c->progressLabel(), "تم");
    // Absence can't be waited for, so this gives a stray event 300 ms to arrive. The result is
    // ignored on purpose; the check is on the next line.
    FakeService::waitUntil([&] { return !eventsNamed("learning_session_started").isEmpty(); }, 300);
    EXPECT_TRUE(eventsNamed("learning_session_started").isEmpty());
}

// Five ways to end up without cards: arguments that are no map, an empty chunk list, a difference
// journey without groups, one whose single group is already learned, and a root the shipped data
// doesn't have. The text tells the learner which kind it was.
TEST_F(JourneyTest, UnusableArgumentsShowTheirTexts) {
    const struct {
        QVariant arguments;
        const char* text;
    } cases[] = {
        {QVariant("x"), "لا توجد جذور للتحميل"},
        {QVariantMap{{"chunks", QVariantList{}}}, "لا توجد جذور للتحميل"},
        {QVariantMap{{"type", "difference"}}, "لا توجد مجموعات دلالية للتحميل"},
        {QVariantMap{{"type", "difference"},
                     {"differenceGroups", QVariantList{QVariantMap{{"learned", true}, {"roots", QJsonArray{QJsonObject{{"root", "كتب"}}}.toVariantList()}}}}},
         "لا توجد مجموعات جذور للتعلم"},
        {single({"ضضضض"}), "تعذر تحميل بيانات الجذور"},
    };
    // start() returns here too, because an error message ends its wait just as loaded cards do.
    for (const auto& c : cases) EXPECT_EQ(start(c.arguments)->errorMessage.peek(), QString::fromUtf8(c.text)) << c.text;
}

// Follows one card through an answer, a repeat and an undo. The level goes out as its own request,
// while the revision event passes through the outbox, so both paths are checked at each stage.
TEST_F(JourneyTest, NextSavesLevelThreeAndQueuesASeedFlushedAtOnce) {
    auth->signIn();
    auto c = start(single(kTwo));
    // Taken before the answer, to compare with the root_id of the seed event later on.
    const qint64 id = *c->loadedChunks.peek()[0].first().id;
    runTask(c->onSingleAction(0, SwipeDeckAction::next));
    EXPECT_EQ(postedLevels(), QList<double>{3.0});
    EXPECT_TRUE(c->learnedIndices.peek().contains(0));
    ASSERT_TRUE(FakeService::waitUntil([&] { return !eventsNamed("learning_card_action").isEmpty(); }));
    EXPECT_EQ(eventsNamed("learning_card_action")[0].value("action").toString(), "next");
    EXPECT_EQ(eventsNamed("learning_card_action")[0].value("journey_type").toString(), "single");
    // An ordinary journey flushes the outbox right after the answer, so the seed has already
    // reached the service. It carries grade 3, the same number as the saved level.
    ASSERT_EQ(postedEvents().size(), 1);
    EXPECT_EQ(postedEvents()[0].value("kind").toString(), toApi(RevisionEventKind::seed));
    EXPECT_EQ(postedEvents()[0].value("modality").toString(), toApi(RevisionModality::swipe));
    EXPECT_EQ(postedEvents()[0].value("grade").toInt(), 3);
    EXPECT_EQ(postedEvents()[0].value("root_id").toInteger(), id);
    // Kept because the undo has to name this event; the service knows the seed by its id.
    const QString seedId = postedEvents()[0].value("id").toString();

    // The same move again sends nothing.
    runTask(c->onSingleAction(0, SwipeDeckAction::next));
    // Still the one level from the first answer: a repeated action on a card that already has it
    // makes no second save.
    EXPECT_EQ(postedLevels().size(), 1);

    // Back undoes it and queues an undo that targets the seed.
    runTask(c->onSingleAction(0, SwipeDeckAction::back));
    EXPECT_FALSE(c->learnedIndices.peek().contains(0));
    EXPECT_FALSE(c->cardActions.peek().contains(0));
    // The saved level is taken back by a request of its own, separate from the undo event in the
    // outbox.
    ASSERT_EQ(service.count("POST", "/v2/progress/undo"), 1);
    const QList<RevisionEvent>& queued = outbox->queue();
    // The seed left the queue once the service had accepted it, so the undo stands alone. Unlike
    // the seed it is not flushed at once, and revisionEventsPending records that something is left
    // to send.
    ASSERT_EQ(queued.size(), 1);
    EXPECT_EQ(queued[0].kind, RevisionEventKind::undo);
    EXPECT_EQ(queued[0].targetEventId, seedId);
    EXPECT_TRUE(c->revisionEventsPending);
}

// The status decides what becomes of the seed. A 422 means the service refused the answer, so no
// event may claim it happened; a 500 says nothing about the answer itself, so its event is kept.
TEST_F(JourneyTest, AClientErrorOnASaveQueuesNoSeed) {
    auth->signIn();
    auto c = start(single(kTwo));
    // The fixture's handler reads this field at each request, so it can change in the middle of a
    // test.
    saveStatus = 422;
    runTask(c->onSingleAction(0, SwipeDeckAction::revision));
    EXPECT_FALSE(snackMessages().isEmpty());
    ASSERT_TRUE(FakeService::waitUntil([&] { return !eventsNamed("learning_card_action").isEmpty(); }));
    EXPECT_TRUE(postedEvents().isEmpty());
    EXPECT_TRUE(outbox->queue().isEmpty());
    // A refused level must not be noted as saved.
    EXPECT_FALSE(c->savedLevels.contains(0));
    // A server error still queues it.
    saveStatus = 500;
    runTask(c->onSingleAction(1, SwipeDeckAction::skip));
    // The flush may or may not have delivered the event by now. Adding the queued and the posted
    // ones counts it once in either place.
    EXPECT_EQ(outbox->queue().size() + postedEvents().size(), 1);
}

// Builds a round as the service would serve it: chunks and revisionRoots describe the same roots
// in the same order. rootsCount is passed separately because it need not equal the number of roots
// listed; the first test below gives 7 for two cards.
QVariantMap revisionRound(const QList<std::tuple<qint64, QString, QString, QString>>& roots, int rootsCount) {
    QVariantList chunks, served;
    for (const auto& [id, root, probe, lane] : roots) {
        chunks << QVariant(QVariantList{root});
        served << QVariantMap{{"id", id}, {"root", root}, {"probe", probe}, {"lane", lane}};
    }
    return {{"type", "single"},
            {"chunks", chunks},
            {"rootsScope", "all"},
            {"revisionSession", true},
            {"revisionRoots", served},
            {"revisionBatch", QVariantMap{{"rootsCount", rootsCount}}}};
}

// One card is skipped and one is known, which covers requeueing, both probe kinds, the undo and
// the flush on closing. The steps build on each other: the numbers checked at the end count the
// events of the whole test.
TEST_F(JourneyTest, ARevisionRoundRequeuesSkipsAndSendsProbesOfTheServedKind) {
    auth->signIn();
    auto c = start(revisionRound({{901, "كتب", toApi(RevisionProbe::productive), "NORMAL"},
                                  {902, "علم", toApi(RevisionProbe::knownCheck), "KNOWN"}},
                                 7));
    ASSERT_EQ(c->loadedChunks.peek().size(), 2);
    EXPECT_FALSE(c->showSingleTutorial.peek());
    // The count comes from the batch, 7, not from the 2 cards that were loaded.
    EXPECT_EQ(c->revisionRoundCount(), 7);
    // The served probe picks the side shown first: the productive card starts from its meaning,
    // the known check does not.
    EXPECT_TRUE(c->isMeaningFirstAt(0));
    EXPECT_FALSE(c->isMeaningFirstAt(1));
    // A card in a round stays covered until it is revealed, and the state belongs to that card.
    EXPECT_TRUE(c->isCoveredRevisionCard(c->loadedChunks.peek()[0].first()));
    c->revealCard(0);
    EXPECT_FALSE(c->isCoveredRevisionCard(c->loadedChunks.peek()[0].first()));

    // The skip's copy is there before anything is awaited.
    QCoro::Task<> skipping = c->onSingleAction(0, SwipeDeckAction::skip);
    // A QCoro task runs as soon as it is called, up to its first suspension. The 2 cards are
    // therefore already 3 here, which keeps a deck from running out of cards while the save is
    // under way.
    EXPECT_EQ(c->loadedChunks.peek().size(), 3);
    runTask(std::move(skipping));
    EXPECT_EQ(c->roundForgottenCount, 1);
    // There is no deck widget in this test, so the index changes that it would report are made by
    // hand. The copy went to the end, at index 2, and index 1 is still the card of the KNOWN lane.
    c->onSingleIndexChanged(1);
    EXPECT_TRUE(c->isOnKnownTail());
    runTask(c->onSingleAction(1, SwipeDeckAction::next));
    c->onSingleIndexChanged(2);
    c->onSingleCompleted();  // the copy is still to come
    EXPECT_FALSE(c->isEnded.peek());
    // In a round the answers wait in the outbox; the ordinary journey above sent its seed at once.
    ASSERT_EQ(outbox->queue().size(), 2);
    EXPECT_EQ(outbox->queue()[0].kind, RevisionEventKind::probeProductive);
    // A skip is graded 1. The event's kind follows the probe served with the card, and its root id
    // is the 901 given in the round.
    EXPECT_EQ(outbox->queue()[0].grade, 1);
    EXPECT_EQ(outbox->queue()[0].rootId, 901);
    EXPECT_EQ(outbox->queue()[1].kind, RevisionEventKind::knownCheck);
    EXPECT_EQ(outbox->queue()[1].modality, RevisionModality::flip);
    EXPECT_TRUE(postedLevels().isEmpty());  // no levels in a round

    // Back over the skipped card takes its copy away.
    runTask(c->onSingleAction(0, SwipeDeckAction::back));
    // The deck goes from 3 cards back to 2 and the forgotten count from 1 to 0, so the round is as
    // it was before the skip.
    EXPECT_EQ(c->loadedChunks.peek().size(), 2);
    EXPECT_EQ(c->roundForgottenCount, 0);
    EXPECT_EQ(outbox->queue().last().kind, RevisionEventKind::undo);

    // Closing flushes and refreshes the badge because events were pending.
    FakeService::waitUntil([] { return false; }, 200);  // the badge's own refresh at sign-in
    // Taken after the pause, so that the refresh caused by signing in is already in the number and
    // the comparison below sees just the one from closing.
    const int stats = service.count("GET", "/v2/revision/stats");
    c->closeNow();
    // The local pointer still holds the journey, so it is closeNow() and not destruction that
    // starts the flush. Emptying the list also keeps TearDown from closing the journey a second
    // time.
    made.clear();
    ASSERT_TRUE(FakeService::waitUntil([&] { return service.count("GET", "/v2/revision/stats") == stats + 1; }));
    // The skip's probe, the known check and the undo. Going back does not withdraw the queued
    // probe; it adds an event after it.
    EXPECT_EQ(postedEvents().size(), 3);
    EXPECT_TRUE(outbox->queue().isEmpty());
}

// The counterpart of the closing above: no card is answered, so nothing is pending and the badge
// needs no new figures.
TEST_F(JourneyTest, AClosedRoundWithNothingPendingLeavesTheBadgeAlone) {
    auth->signIn();
    auto c = start(revisionRound({{901, "كتب", "receptive", "NORMAL"}}, 1));
    FakeService::waitUntil([] { return false; }, 200);  // the badge's own refresh at sign-in
    const int stats = service.count("GET", "/v2/revision/stats");
    c->closeNow();
    made.clear();
    // Leaves up to 300 ms for an unwanted request and stops early if one comes; the next line
    // judges the count.
    FakeService::waitUntil([&] { return service.count("GET", "/v2/revision/stats") > stats; }, 300);
    EXPECT_EQ(service.count("GET", "/v2/revision/stats"), stats);
}

// Ending can be asked for more than once, so a second call must add neither an event nor another
// burst of confetti.
TEST_F(JourneyTest, MarkEndedOnceSendsOneEndEvent) {
    auto c = start(single(kTwo));
    runTask(c->markEnded());
    runTask(c->markEnded());
    ASSERT_TRUE(FakeService::waitUntil([&] { return !eventsNamed("learning_session_completed").isEmpty(); }));
    FakeService::waitUntil([&] { return eventsNamed("learning_session_completed").size() > 1; }, 300);
    ASSERT_EQ(eventsNamed("learning_session_completed").size(), 1);
    EXPECT_EQ(eventsNamed("learning_session_completed")[0].value("end_reason").toString(), "completed");
    EXPECT_EQ(c->confettiBursts.peek(), 1);
    EXPECT_TRUE(c->showConfetti.peek());
}

// A pair gets one answer for both roots. How it is saved depends on its reference: id 5 gives a
// duo and goes to the group request, while id 0 gives no reference and the roots are saved in
// bulk.
TEST_F(JourneyTest, PairsAreAnsweredWholeOneAnswerAtATime) {
    auth->signIn();
    auto c = start(QVariantMap{{"type", "binary"},
                               {"chunks", QVariantList{QVariantList{"كتب", "علم"}, QVariantList{"قول", "سمع"}}},
                               {"duoIds", QVariantList{5, 0}}});
    ASSERT_EQ(c->groupRefs.size(), 2);
    EXPECT_EQ(c->groupRefs[0], LearningGroupRef::duo(5));
    EXPECT_FALSE(c->groupRefs[1]);
    c->swipeRight();
    c->swipeRight();  // dropped: the first answer is still saving
    // The index alone is not enough: the next pair must also have finished loading before it can
    // be answered.
    ASSERT_TRUE(FakeService::waitUntil([&] { return c->currentChunkIndex.peek() == 1 && !c->isLoading.peek(); }));
    // One request for two swipes shows that the second was dropped and not saved up for the next
    // pair.
    EXPECT_EQ(service.count("POST", "/v2/progress/group"), 1);
    EXPECT_EQ(service.count("POST", "/v2/progress/bulk"), 0);
    c->swipeLeft();  // no reference: saved in bulk, then the end
    ASSERT_TRUE(FakeService::waitUntil([&] { return c->isEnded.peek(); }));
    ASSERT_EQ(service.count("POST", "/v2/progress/bulk"), 1);
    // A swipe to the left saves level 2 for the pair.
    EXPECT_EQ(service.requests("POST", "/v2/progress/bulk")[0].jsonObject().value("level").toDouble(), 2.0);
}

// Eleven roots are needed: nine answers below the threshold, the tenth that brings up the sheet,
// and one more to show that it does not come back.
TEST_F(JourneyTest, AGuestIsAskedOnceAtTheTenthAnswerAndSavedAfterSignIn) {
    const QStringList roots{"كتب", "علم", "قول", "سمع", "رأي", "نظر", "خلق", "عمل", "أمن", "كفر", "هدي"};
    auto c = start(single(roots));
    ASSERT_EQ(c->loadedChunks.peek().size(), roots.size());
    // Even indices are saved as 3 and odd ones as 2. That makes nine different roots, one short of
    // the prompt.
    for (int i = 0; i < 9; ++i) runTask(c->onSingleAction(i, i % 2 ? SwipeDeckAction::revision : SwipeDeckAction::next));
    runTask(c->onSingleAction(0, SwipeDeckAction::skip));  // the same root again counts once
    navtest::settle();
    EXPECT_FALSE(isAppSheetOpen());
    runTask(c->onSingleAction(9, SwipeDeckAction::next));
    navtest::settle();
    EXPECT_TRUE(isAppSheetOpen());
    ASSERT_TRUE(FakeService::waitUntil([&] { return !eventsNamed("guest_sign_in_prompted").isEmpty(); }));
    auto* signIn = nav->findChild<QPushButton*>("guestSignInButton");
    ASSERT_TRUE(signIn);
    signIn->click();
    navtest::settle();
    // The sign-in page goes on top of the stack and the controller lives on, so an answer can
    // still be given below.
    EXPECT_EQ(nav->nav().stack().back().name, "/auth");
    runTask(c->onSingleAction(10, SwipeDeckAction::next));  // an eleventh answer: no second sheet
    navtest::settle();
    EXPECT_FALSE(isAppSheetOpen());
    // A guest's answers stay on the device: no level and no revision event may have been sent
    // before signing in.
    EXPECT_TRUE(postedLevels().isEmpty());
    EXPECT_TRUE(service.requests("POST", "/v2/revision/events").isEmpty());
    snackMessages();

    auth->signIn();
    // One bulk request per level. The skip moved index 0 behind index 8 with level 1, so the list
    // begins with index 1 at level 2, then index 2 at level 3, which gives the order 2, 3, 1.
    ASSERT_TRUE(FakeService::waitUntil([&] { return service.count("POST", "/v2/progress/bulk") == 3; }));
    const auto bulks = service.requests("POST", "/v2/progress/bulk");
    // Levels in the order each first occurs; the first root moved to the end with its new level.
    EXPECT_EQ(bulks[0].jsonObject().value("level").toDouble(), 2.0);
    EXPECT_EQ(bulks[1].jsonObject().value("level").toDouble(), 3.0);
    EXPECT_EQ(bulks[2].jsonObject().value("level").toDouble(), 1.0);
    ASSERT_TRUE(FakeService::waitUntil([&] { return nav->nav().isSnackBarOpen(); }));
    EXPECT_EQ(snackMessages(), QStringList{"تم حفظ تقدمك بنجاح"});
    // Cleared after the successful save, so another sign-in would not send the same answers again.
    EXPECT_TRUE(JourneyGuestProgress::instance().isEmpty());
}

// The first group names its semantic domain and is saved as a group; the second has none, so its
// root can go by level alone. This gives a sign-in with both kinds of request, of which one fails.
TEST_F(JourneyTest, AGuestsGroupsGoFirstAndAFailedSaveIsSentAgainAtTheNextSignIn) {
    auto c = start(QVariantMap{
        {"type", "difference"},
        {"differenceType", "takleb"},
        {"differenceGroups",
         QVariantList{QVariantMap{{"Common_semantic_domain", "الكتابة"},
                                  {"roots", QVariantList{QVariantMap{{"root", "كتب"}}, QVariantMap{{"root", "علم"}}}}},
                      QVariantMap{{"roots", QVariantList{QVariantMap{{"root", "قول"}}}}}}}});
    ASSERT_EQ(c->chunks.size(), 2);
    EXPECT_EQ(c->currentDifferenceSemanticDomain(), "الكتابة");
    c->swipeRight();
    ASSERT_TRUE(FakeService::waitUntil([&] { return c->currentChunkIndex.peek() == 1 && !c->isLoading.peek(); }));
    c->swipeLeft();
    ASSERT_TRUE(FakeService::waitUntil([&] { return c->isEnded.peek(); }));
    // One group, but three levels: كتب and علم are noted singly as well as through their group,
    // and قول just singly.
    ASSERT_EQ(JourneyGuestProgress::instance().groups().size(), 1);
    EXPECT_EQ(JourneyGuestProgress::instance().groups()[0].level, 3.0);
    EXPECT_EQ(JourneyGuestProgress::instance().levels().size(), 3);

    // Signing in through the completion's prompt replaces the journey by "/auth".
    c->goToSignInAndFlush(true);
    c->closeNow();
    made.clear();
    // With the list emptied and this pointer gone, the test no longer holds the journey. The
    // saving has to work from JourneyGuestProgress, which lives in the registry.
    c.reset();
    bulkFails = true;
    auth->signIn();
    ASSERT_TRUE(FakeService::waitUntil([&] { return service.count("POST", "/v2/progress/bulk") == 1; }));
    EXPECT_EQ(service.count("POST", "/v2/progress/group"), 1);
    const FakeRequest bulk = service.requests("POST", "/v2/progress/bulk")[0];
    EXPECT_EQ(bulk.jsonObject().value("level").toDouble(), 2.0);  // the group's roots are not sent again
    ASSERT_TRUE(FakeService::waitUntil([&] { return nav->nav().isSnackBarOpen(); }));
    EXPECT_FALSE(snackMessages().contains("تم حفظ تقدمك بنجاح"));
    // What was saved is forgotten and what failed is kept: the group and its two roots are gone,
    // and قول waits for the next sign-in.
    EXPECT_EQ(JourneyGuestProgress::instance().levels().size(), 1);

    bulkFails = false;
    // Signed out first, so that the following signIn() is a real change of state and starts the
    // saving again.
    auth->isLoggedIn = false;
    auth->signIn();
    // The failed request counts too, so 2 means exactly one new attempt.
    ASSERT_TRUE(FakeService::waitUntil([&] { return service.count("POST", "/v2/progress/bulk") == 2; }));
    ASSERT_TRUE(FakeService::waitUntil([&] { return nav->nav().isSnackBarOpen(); }));
    EXPECT_EQ(snackMessages(), QStringList{"تم حفظ تقدمك بنجاح"});
    EXPECT_TRUE(JourneyGuestProgress::instance().isEmpty());
}

// The definitions request is held open by the test, which makes two moments reachable: a second
// card asking while the first request is under way, and a pick made before the answer comes.
TEST_F(JourneyTest, TwoCardsOfOneRootMakeOneDefinitionsRequestAndAPickStays) {
    QList<FakeExchange*> held;
    service.onDeferred("GET", "/v3/root/search", [&held](FakeExchange* e) { held << e; });
    auto c = start(single(kTwo));
    const RootSearchResult first = c->loadedChunks.peek()[0].first();
    EXPECT_EQ(c->meaningSourceLabelFor(first), "المعنى الجامع للجذر");
    c->ensureComprehensiveMeaning(first);
    c->ensureComprehensiveMeaning(first);
    ASSERT_TRUE(FakeService::waitUntil([&] { return held.size() == 1; }));
    // A second request would need a moment to arrive, so the test gives it 300 ms before insisting
    // on one.
    FakeService::waitUntil([&] { return held.size() > 1; }, 300);
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(held[0]->request().query().queryItemValue("q"), "كتب");
    EXPECT_TRUE(c->isMeaningPendingFor(first));

    RootDefinitionModel picked;
    picked.def = "المعنى المختار";
    // The spaces are deliberate: the label below is expected without them.
    picked.source.name = " مصدر ";
    picked.source.slug = "picked";
    c->applyMeaningSelection(first, picked);
    const QJsonArray items{QJsonObject{
        {"root", "كتب"},
        {"sources", QJsonArray{QJsonObject{{"id", 1}, {"name", "المعنى الجامع للجذور"}, {"slug", "comprehensive-meaning"}}}},
        {"def", QJsonArray{QJsonObject{{"sourceId", 1}, {"def", "جمع الشيء"}}}}}};
    // The late answer brings a valid meaning for the same root, which must not replace the one the
    // learner picked in the meantime.
    held[0]->respond(FakeResponse::json(items));
    navtest::settle();
    FakeService::waitUntil([] { return false; }, 200);
    EXPECT_EQ(c->meaningTextFor(first), "المعنى المختار");
    EXPECT_EQ(c->meaningSourceLabelFor(first), "مصدر");
    EXPECT_EQ(c->meaningSlugFor(first), "picked");
}

// When the request fails, the root is noted as missing. The card then shows text from its own
// record, and a fixed sentence if there is none.
TEST_F(JourneyTest, AMissingMeaningFallsBackToTheRecordsOwnText) {
    service.on("GET", "/v3/root/search", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 500); });
    auto c = start(single(kTwo));
    RootSearchResult r = c->loadedChunks.peek()[1].first();
    c->ensureComprehensiveMeaning(r);
    ASSERT_TRUE(FakeService::waitUntil([&] { return c->missingMeanings.peek().contains("علم"); }));
    EXPECT_FALSE(c->isMeaningPendingFor(r));
    // Blank text counts as no text, so the spaces here are passed over for the spotlight. The
    // record is a local copy and can be changed freely.
    r.lisan = "  ";
    r.spotlight = "ضوء";
    EXPECT_EQ(c->meaningTextFor(r), "ضوء");
    r.spotlight = std::nullopt;
    EXPECT_EQ(c->meaningTextFor(r), "لا يوجد معنى جامع متاح لهذا الجذر حالياً.");
}

// The round's arguments can't be reused as they are, since they would open another round. The
// scope stays "all", because roots under revision would be dropped by the default one.
TEST_F(JourneyTest, RestartSameGroupFromARoundOpensAnOrdinaryJourney) {
    auto c = start(revisionRound({{901, "كتب", "receptive", "NORMAL"}}, 1));
    const QVariantMap args = c->sameGroupArguments();
    EXPECT_FALSE(args.contains("revisionSession"));
    EXPECT_EQ(args.value("rootsScope").toString(), "all");
    // Read back through the journey's own parser, so this also shows that the map is one a new
    // journey can open with.
    const LearningJourneyArguments read = LearningJourneyArguments::read(args);
    EXPECT_FALSE(read.revisionSession);
    ASSERT_TRUE(read.chunks);
    EXPECT_EQ(*read.chunks, QList<QStringList>{{"كتب"}});
}

TEST_F(JourneyTest, TheBackSwipeHintHidesAfterThreeSeconds) {
    platform::VirtualClock clock;
    // Installed before the journey starts, so that the hint's timer runs on this clock and the
    // test needs no real waiting.
    platform::ScopedClock scoped(clock);
    auto c = start(single(kTwo));
    c->onSingleBackSwipeAttempt();
    EXPECT_TRUE(c->showBackSwipeHint.peek());
    // Both sides of the limit: still shown at 2999 ms and hidden at 3000.
    clock.advance(2999);
    EXPECT_TRUE(c->showBackSwipeHint.peek());
    clock.advance(1);
    EXPECT_FALSE(c->showBackSwipeHint.peek());
}

}  // namespace

TEST_F(JourneyTest, ALoadSupersededByANewerOneWritesNothing) {
    QVariantMap groups{{"title", "مجموعات"}, {"type", "groups"},
                       {"chunks", QVariantList{QVariantList{"كتب", "علم"}, QVariantList{"نور", "قول"}}}};
    auto c = start(groups);
    ASSERT_EQ(c->loadedChunks.peek().size(), 1);
    // The second chunk is asked, then the first again before the second has come.
    QCoro::Task<> older = c->loadChunkAt(1);
    QCoro::Task<> newer = c->loadChunkAt(0);
    // The newer load finishes first and the older one after it, the order in which a late result
    // could overwrite the current chunk.
    testing_support::runTask(std::move(newer));
    testing_support::runTask(std::move(older));
    waitLoaded(*c);
    EXPECT_EQ(c->loadedChunks.peek().size(), 1);
    QStringList withVerses = c->ayahsByRoot.peek().keys();
    // Sorted so that the comparison does not depend on the order of the keys. The second chunk's
    // نور and قول must be absent.
    withVerses.sort();
    EXPECT_EQ(withVerses, (QStringList{"علم", "كتب"}));
    EXPECT_FALSE(c->isLoading.peek());
}
