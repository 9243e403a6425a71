// The groups learning hub, the composer and the topic index picker against the fake service: the
// hub's three fetches, its six closest suggestions and the near-complete chip, the side browser
// from 900; the composer's tokens, recipe and busy state; the picker's counts, its pick and a
// late answer for an index chosen before.

#include "tests/app/presentation/groups/group_learning_fixture.h"

#include "app/presentation/groups/widgets/group_kit.h"
#include "app/presentation/groups/groups_learning_hub.screen.h"
#include "app/presentation/groups/widgets/compose_topic_group.sheet.h"
#include "tests/support/user_input.h"

#include <QPointer>

#include <memory>

namespace groups_testing {
namespace {

// Despite the field's name, tests also put learned roots in it; the learned share comes from
// comparing them with the progress rows.
QJsonObject suggestion(const QString& name, const QStringList& roots) {
    return QJsonObject{{"name", name}, {"unlearned_roots", QJsonArray::fromStringList(roots)}};
}

// An index carries topics in two places: typed ones inside a named section, and loose ones in a
// counted list. Tests fill both to show that the counts cover the two together.
QJsonObject indexJson(int id, const QString& name, const QJsonArray& typed, const QJsonArray& loose) {
    return {{"data", QJsonObject{{"id", id},
                                 {"name", name},
                                 {"types", QJsonArray{QJsonObject{{"typeId", 1}, {"type", QJsonObject{{"name", "العبادات"}}}, {"topics", typed}}}},
                                 {"topics", QJsonObject{{"count", loose.size()}, {"items", loose}}}}}};
}

class GroupsLearningHubTest : public GroupLearningTest {
protected:
    void SetUp() override {
        GroupLearningTest::SetUp();
        if (IsSkipped()) return;
        // The handler reads suggestionRows at each request, so a test fills it after SetUp but
        // before it shows the hub. Left empty, it leads to the hub's "noSuggestions" label.
        service.on("GET", "/v2/suggestion", [this](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"data", suggestionRows}}); });
        service.on("GET", "/v2/topic-index", [](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 101}, {"name", "فهرس الصلاة"}},
                                                                      QJsonObject{{"id", 102}, {"name", "فهرس القيم"}}}}});
        });
    }
    QJsonArray suggestionRows;
};

TEST_F(GroupsLearningHubTest, ShowsTheSixClosestSuggestionsAndTheChipAtThreeOfFour) {
    const QStringList r = someRoots(12);
    // Four roots have progress: r[0], r[1], r[2] and r[4]. Even r[2] at level 0.5 counts as
    // learned, so the suggestion of r[0] to r[3] comes to 3 of 4, or 0.75.
    progressRows = {progressRow(r[0], 1), progressRow(r[1], 3), progressRow(r[2], 0.5), progressRow(r[4], 2)};
    suggestionRows = {suggestion("لا شيء", {r[8], r[9]}),               // 0 %
                      suggestion("ثلاثة من أربعة", {r[0], r[1], r[2], r[3]}),  // 75 %, learned at any level
                      suggestion("كلها", {r[4]}),                     // 100 %
                      suggestion("نصف", {r[4], r[5]}),                // 50 %
                      suggestion("ثلث", {r[0], r[6], r[7]}),          // 33 %
                      suggestion("ربع", {r[1], r[8], r[9], r[10]}),   // 25 %
                      suggestion("صفر", {r[11]})};                    // 0 %
    auto* hub = showAlone(new GroupsLearningHubScreen, {700, 1200});
    // Seven suggestions are served and six cards are expected, so the wait also proves the cut.
    ASSERT_TRUE(waitFor([&] { return hub->suggestionCards().size() == 6; }));
    EXPECT_EQ(service.count("GET", "/v2/progress"), 1);
    EXPECT_EQ(service.count("GET", "/v2/suggestion"), 1);
    QStringList names;
    for (SuggestionCard* c : hub->suggestionCards()) names << c->group().name;
    // Only five names are compared. The sixth card is one of two suggestions at 0 %, and the test
    // does not fix which of the tied pair is shown.
    EXPECT_EQ(names.mid(0, 5), (QStringList{"كلها", "ثلاثة من أربعة", "نصف", "ثلث", "ربع"}));
    SuggestionCard* three = hub->suggestionCards().at(1);
    EXPECT_DOUBLE_EQ(three->fraction(), 0.75);
    EXPECT_TRUE(three->nearComplete());
    EXPECT_EQ(three->countLine(), "3 من 4 جذور");
    EXPECT_FALSE(hub->suggestionCards().at(0)->nearComplete());  // complete: no chip
    EXPECT_DOUBLE_EQ(hub->suggestionCards().at(0)->fraction(), 1.0);
    // Narrow: the browse-all button and "الكل", no side browser.
    EXPECT_FALSE(hub->isWide());
    EXPECT_TRUE(hub->browseAllButton());
    EXPECT_TRUE(hub->allAction());
    EXPECT_FALSE(hub->browser());
    // A signed-out learner: no open block.
    EXPECT_EQ(hub->continueCard()->subtitle(), "اختر خطة لتبدأ رحلتك");
    EXPECT_FALSE(hub->continueCard()->caption());
}

TEST_F(GroupsLearningHubTest, WideShowsTheBrowserBesideTheCards) {
    auto* hub = showAlone(new GroupsLearningHubScreen, {1200, 800});
    EXPECT_TRUE(hub->isWide());
    EXPECT_FALSE(hub->browseAllButton());
    EXPECT_FALSE(hub->allAction());
    ASSERT_TRUE(hub->browser());
    // The first index is selected by itself once the indexes arrive.
    ASSERT_TRUE(waitFor([&] { return hub->browser()->selectedIndex().has_value(); }));
    // 101 is the first of the two indexes that SetUp serves.
    EXPECT_EQ(hub->browser()->selectedIndex()->id, 101);
    EXPECT_TRUE(hub->browser()->isSideBySide());
    // This test leaves suggestionRows empty, so the label must appear once the empty answer is in.
    ASSERT_TRUE(waitFor([&] { return hub->findChild<QLabel*>("noSuggestions") != nullptr; }));
}

TEST_F(GroupsLearningHubTest, SuggestionsLoadingShowsARingInTheirPlace) {
    QList<FakeExchange*> held;
    // Registered after SetUp, this takes the place of the immediate answer, so the request stays
    // open until the test responds.
    service.onDeferred("GET", "/v2/suggestion", [&](FakeExchange* x) { held << x; });
    auto* hub = showAlone(new GroupsLearningHubScreen, {700, 900});
    // Waiting for the request to arrive makes sure the load is really under way when the ring is
    // looked for.
    ASSERT_TRUE(waitFor([&] { return !held.isEmpty(); }));
    EXPECT_TRUE(hub->findChild<ProgressRing*>("suggestionsLoading"));
    held.first()->respond(FakeResponse::json(QJsonObject{{"data", QJsonArray{suggestion("واحدة", someRoots(1))}}}));
    ASSERT_TRUE(waitFor([&] { return hub->suggestionCards().size() == 1; }));
}

class ComposeSheetTest : public GroupLearningTest {};

TEST_F(ComposeSheetTest, TokensRecipeAndBusyState) {
    QList<FakeExchange*> held;
    service.onDeferred("GET", "/v2/suggestion/topic-groups", [&](FakeExchange* x) { held << x; });
    auto* sheet = showAlone(new ComposeTopicGroupSheet, {420, 760});
    ASSERT_EQ(sheet->tiles().size(), 4);
    // Nothing is chosen yet, and an empty choice stands for everything: the recipe names both
    // difficulties and both frequencies, and all four tokens would be sent.
    EXPECT_EQ(sheet->recipe(), "ستضمّ مجموعتك جذورًا سهلة وصعبة، كثيرة وقليلة التكرار");
    EXPECT_EQ(sheet->submitTokens(), (QStringList{"easy", "hard", "most", "least"}));
    // hard before easy still lists easy first; a second tap deselects.
    QTest::mouseClick(sheet->tiles()[1], Qt::LeftButton);
    // Tile 0 is easy, tile 1 hard and tile 3 least. The recipe follows this fixed order, not the
    // order of the taps.
    QTest::mouseClick(sheet->tiles()[0], Qt::LeftButton);
    EXPECT_EQ(sheet->recipe(), "ستضمّ مجموعتك جذورًا سهلة وصعبة، كثيرة وقليلة التكرار");
    // Easy goes off again and least goes on, which leaves one choice on each side: hard and least.
    QTest::mouseClick(sheet->tiles()[0], Qt::LeftButton);
    QTest::mouseClick(sheet->tiles()[3], Qt::LeftButton);
    EXPECT_EQ(sheet->recipe(), "ستضمّ مجموعتك جذورًا صعبة، قليلة التكرار");
    EXPECT_EQ(sheet->submitTokens(), (QStringList{"hard", "least"}));
    QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
    // The request is now held open, so the busy state lasts for as long as the checks below need
    // it.
    ASSERT_TRUE(waitFor([&] { return held.size() == 1; }));
    EXPECT_TRUE(sheet->isBusy());
    EXPECT_TRUE(sheet->submitButton()->isBusy());
    EXPECT_FALSE(sheet->tiles()[0]->isEnabled());
    // Busy: the button and the tiles do nothing.
    runTask(sheet->submit());
    QTest::mouseClick(sheet->tiles()[0], Qt::LeftButton);
    navtest::settle();
    // Still one request: neither the second submit nor the tap on a tile sent another.
    EXPECT_EQ(held.size(), 1);
    EXPECT_FALSE(sheet->difficulties().contains(TopicGroupDifficulty::easy));
    // Full decoding gives the same text whether or not the comma was percent-encoded in the query.
    EXPECT_EQ(held.first()->request().query().queryItemValue("tokens", QUrl::FullyDecoded), "hard,least");
    // No roots: the sheet stays with its choice and says so.
    held.takeFirst()->respond(FakeResponse::json(QJsonObject{{"data", QJsonArray{QJsonObject{{"roots", QJsonArray{" "}}}}}}));
    // The answer did hold a root, but a blank one. It is dropped, and the result counts as no
    // roots at all.
    ASSERT_TRUE(waitFor([&] { return !sheet->isBusy(); }));
    EXPECT_TRUE(sheet->difficulties().contains(TopicGroupDifficulty::hard));
    // This call also empties the snack bars, so the check at the end of the test can only see the
    // message of the later failure.
    EXPECT_TRUE(snackMessages().contains("لا توجد جذور لهذا التكوين"));
    // A failure: the user text, not busy any more.
    service.on("GET", "/v2/suggestion/topic-groups", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"message", "x"}}, 500); });
    // The immediate 500 answer now replaces the deferred one; with the deferred handler, runTask
    // would wait for a response that nobody sends.
    runTask(sheet->submit());
    EXPECT_FALSE(sheet->isBusy());
    EXPECT_FALSE(snackMessages().isEmpty());
}

TEST_F(ComposeSheetTest, RecipeOfAllFour) {
    // Both sets are given in reverse, yet easy and most come first in the text. With both
    // frequencies chosen explicitly the noun is repeated after each, unlike the shorter wording
    // for an empty choice in the test above.
    EXPECT_EQ(topicGroupRecipe({TopicGroupDifficulty::hard, TopicGroupDifficulty::easy},
                               {TopicGroupFrequency::least, TopicGroupFrequency::most}),
              "ستضمّ مجموعتك جذورًا سهلة وصعبة، كثيرة التكرار وقليلة التكرار");
    EXPECT_EQ(topicGroupToken(TopicGroupFrequency::least), "least");
}

TEST_F(ComposeSheetTest, ASuccessClosesTheSheetWithRootsAndOptions) {
    // Two groups share a root, and one copy has a leading space. The result expected below is one
    // flat list in answer order, trimmed but with the duplicate kept: three entries, not two.
    service.on("GET", "/v2/suggestion/topic-groups", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"data", QJsonArray{QJsonObject{{"roots", QJsonArray{" كتب", "علم"}}},
                                                                  QJsonObject{{"roots", QJsonArray{"كتب"}}}}}});
    });
    std::optional<TopicGroupComposeResult> result;
    bool finished = false;
    // The lambda is a named variable because the coroutine reaches its captures through it after
    // each suspension; a temporary would be gone by then.
    auto run = [&]() -> QCoro::Task<> {
        result = co_await showComposeTopicGroupSheet();
        finished = true;
    };
    auto task = run();
    navtest::settle();
    // The sheet is opened by the navigator, not by the test, so it has to be looked up among the
    // navigator's children.
    auto* sheet = nav->findChild<ComposeTopicGroupSheet*>();
    ASSERT_TRUE(sheet);
    runTask(sheet->submit());
    ASSERT_TRUE(waitFor([&] { return finished; }));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->roots, (QStringList{"كتب", "علم", "كتب"}));
    // No tile was tapped, so the options list both values of each kind and not empty lists.
    EXPECT_EQ(result->options.difficulties, (QStringList{"easy", "hard"}));
    EXPECT_EQ(result->options.frequencies, (QStringList{"most", "least"}));
}

TEST_F(ComposeSheetTest, AsADialogItsButtonShowsWholeAndEscapeClosesItAfterAFailure) {
    // Aborting the exchange stands for a lost connection, not a server error, hence the connection
    // message expected further down.
    service.onDeferred("GET", "/v2/suggestion/topic-groups", [](FakeExchange* x) { x->abort(); });
    nav->resize(1400, 900);
    nav->activateWindow();
    QApplication::setActiveWindow(nav.get());
    navtest::settle();
    bool finished = false;
    auto run = [&]() -> QCoro::Task<> {
        co_await showComposeTopicGroupSheet();
        finished = true;
    };
    auto task = run();
    navtest::settle();
    auto* sheet = nav->findChild<ComposeTopicGroupSheet*>();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(waitFor([&] { return sheet->submitButton() && sheet->submitButton()->isVisible(); }));
    navtest::settle();
    // The whole button lies inside what the sheet shows, without scrolling.
    PillButton* submit = sheet->submitButton();
    // The button's rectangle is mapped into the sheet's coordinates, because its own position is
    // relative to its direct parent.
    const QRect button(submit->mapTo(sheet, QPoint(0, 0)), submit->size());
    EXPECT_TRUE(sheet->rect().contains(button)) << "sheet " << sheet->height() << ", button bottom " << button.bottom();
    // The navigator's window on top, so that the press lands on the sheet and not on a window
    // an earlier test left behind.
    nav->raise();
    nav->activateWindow();
    QApplication::setActiveWindow(nav.get());
    navtest::settle();
    testing_support::userClick(submit);
    // Both conditions are needed: before the click is handled the sheet is not busy either, so the
    // idle check alone could pass too early.
    ASSERT_TRUE(waitFor([&] { return service.count("GET", "/v2/suggestion/topic-groups") >= 1 && !sheet->isBusy(); }));
    // Besides reading the message, this closes the snack bar before the Escape key is sent.
    EXPECT_TRUE(snackMessages().contains("لا يمكن الاتصال بالسيرفر، تأكد من اتصالك بالانترنت"));
    // The key goes to the navigator's window, not straight to the sheet, so the test covers the
    // way a real key press takes.
    testing_support::userKey(nav.get(), Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return finished; })) << "Escape closes the sheet without a click first";
}

class TopicIndexPickerTest : public GroupLearningTest {
protected:
    void SetUp() override {
        GroupLearningTest::SetUp();
        if (IsSkipped()) return;
        // Only the list of indexes is served here; each test registers its own answers for the
        // topics of an index.
        service.on("GET", "/v2/topic-index", [](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 201}, {"name", "الأول"}},
                                                                      QJsonObject{{"id", 202}, {"name", "الثاني"}}}}});
        });
    }
};

TEST_F(TopicIndexPickerTest, CountsPickAndALateAnswerForAnEarlierIndex) {
    const QStringList r = someRoots(4);
    progressRows = {progressRow(r[0], 1)};
    // The first index's answers are held until the test lets them go, then each comes at once: none
    // is left open past the test (its load would hold the services the test takes down).
    struct Held {
        // Guarded pointers, because an exchange may be destroyed before the test gets round to
        // answering it.
        QList<QPointer<FakeExchange>> exchanges;
        bool answering = false;
    };
    // Shared with the handler, which stays registered in the fake service after this function's
    // locals are gone.
    auto held = std::make_shared<Held>();
    const QJsonObject firstIndex = indexJson(201, "الأول", QJsonArray{topicJson(9, "قديم", {r[3]})}, QJsonArray{});
    service.onDeferred("GET", "/v2/root-topics/by-index/201", [held, firstIndex](FakeExchange* x) {
        if (held->answering) x->respond(FakeResponse::json(firstIndex));
        else held->exchanges << x;
    });
    service.on("GET", "/v2/root-topics/by-index/202", [&](const FakeRequest&) {
        // Index 202 names r[0], r[1], r[0] again and r[2]: three distinct roots, of which only
        // r[0] is learned, so its counts are 1 of 3. The topic without roots adds nothing.
        return FakeResponse::json(indexJson(202, "الثاني", QJsonArray{topicJson(1, "الصبر", {r[0], r[1], r[0]}), topicJson(2, "فارغ", {})},
                                            QJsonArray{topicJson(3, "متفرقات", {r[2]})}));
    });
    std::optional<TopicLearningPickResult> picked;
    auto* browser = showAlone(new TopicIndexBrowser([&](TopicLearningPickResult p) { picked = p; }, TopicIndexBrowserLayout::steps),
                              {480, 700});
    // The learned roots must be in before the counts are checked, or r[0] could be counted as not
    // learned.
    ASSERT_TRUE(waitFor([&] { return browser->indexesLoaded() && !browser->learnedRoots().isEmpty(); }));
    // Each visible row asks for its counts once.
    ASSERT_TRUE(waitFor([&] { return browser->indexCounts(202).has_value(); }));
    EXPECT_EQ(browser->indexCounts(202), (TopicCounts{1, 3}));
    // One request for each of the two indexes; the one for 201 is counted although its answer is
    // still held.
    EXPECT_EQ(browser->countRequests(), 2);
    // The first index is chosen, then the second before the first answers.
    browser->selectIndex(TopicIndexModel{201, "الأول", std::nullopt}, 0);
    // From here the answer for 201 is out of date, and it must not replace the topics of 202 when
    // it comes.
    browser->selectIndex(TopicIndexModel{202, "الثاني", std::nullopt}, 1);
    ASSERT_TRUE(waitFor([&] { return !browser->topicsLoading(); }));
    ASSERT_TRUE(browser->topics());
    EXPECT_EQ(browser->topics()->id, 202);
    ASSERT_TRUE(waitFor([&] { return held->exchanges.size() >= 1; }));
    // Set before the loop, so that a request triggered by one of these answers is answered at once
    // and is not added to the list being walked.
    held->answering = true;
    for (const QPointer<FakeExchange>& x : held->exchanges)
        if (x) x->respond(FakeResponse::json(firstIndex));
    navtest::settle();
    // Gives the late answer time to take effect, so that the checks below do not pass merely
    // because it was not yet processed.
    QTest::qWait(50);
    EXPECT_EQ(browser->topics()->id, 202);
    EXPECT_EQ(browser->selectedIndex()->id, 202);
    // A sectioned topic: its type's name and its own; the same root twice counts once, picked twice.
    browser->pickTopic(QStringLiteral("العبادات - الصبر"), {r[0], r[1], r[0]});
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->topic, "العبادات - الصبر");
    EXPECT_EQ(picked->roots, (QStringList{r[0], r[1], r[0]}));
    // r[0] appears twice but counts once: two distinct roots, one of them learned.
    EXPECT_EQ(topicCountsOf({r[0], r[1], r[0]}, browser->learnedRoots()), (TopicCounts{1, 2}));
    // Blank roots give no pick; back goes to the indexes.
    picked.reset();
    // Blank and empty strings are dropped, which leaves no root, so the callback is not called and
    // picked stays empty.
    browser->pickTopic(QStringLiteral("x"), {" ", ""});
    EXPECT_FALSE(picked);
    browser->goBack();
    EXPECT_EQ(browser->step(), 0);
    EXPECT_FALSE(browser->selectedIndex());
}

TEST_F(TopicIndexPickerTest, ColumnsSelectTheFirstIndexOnceAndNarrowFallsBackToSteps) {
    service.on("GET", "/v2/root-topics/by-index/*", [](const FakeRequest& req) {
        // One wildcard handler serves both indexes and takes the id from the last part of the
        // path, so each answer matches its request.
        const int id = req.rawPath.split('/').last().toInt();
        return FakeResponse::json(indexJson(id, "x", QJsonArray{}, QJsonArray{}));
    });
    auto* browser = showAlone(new TopicIndexBrowser([](TopicLearningPickResult) {}, TopicIndexBrowserLayout::columns), {900, 600});
    // No index is selected by the test: the side by side layout does it, and the wait lasts until
    // its topics have loaded too.
    ASSERT_TRUE(waitFor([&] { return browser->selectedIndex().has_value() && !browser->topicsLoading(); }));
    EXPECT_EQ(browser->selectedIndex()->id, 201);
    EXPECT_TRUE(browser->isSideBySide());
    auto* note = browser->findChild<QLabel*>("pickerNote");
    ASSERT_TRUE(note);
    // The index has neither typed nor loose topics, so the note takes their place.
    EXPECT_EQ(note->text(), "لا توجد مواضيع في هذا الفهرس");
    // At 500 wide the two columns no longer fit, and the browser has to switch layout while it is
    // in use.
    browser->resize(500, 600);
    navtest::settle();
    EXPECT_FALSE(browser->isSideBySide());
    // Step 0 is the list of indexes, so step 1 shows that the narrow layout opens on the topics of
    // the selected index and does not start over.
    EXPECT_EQ(browser->step(), 1);
}

}  // namespace
}  // namespace groups_testing
