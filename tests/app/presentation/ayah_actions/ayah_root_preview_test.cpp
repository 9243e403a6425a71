// The verse study state against the shipped seed, the fake service and one installed tafsir book:
// word lookups (the newest word wins), the opening recorded once for a signed-in learner online,
// the verse's books online and offline, the book choice across restarts, and the text size.
#include "tests/app/presentation/ayah_actions/ayah_study_fixture.h"

using namespace ayah_testing;

namespace {

// Levels of all recorded openings in the order they were sent. The length of the list also tells
// how many were sent, so one comparison checks both.
QList<double> postedLevels(const FakeService& service) {
    QList<double> out;
    for (const FakeRequest& r : service.requests("POST", "/v2/progress")) out << r.jsonObject().value("level").toDouble();
    return out;
}

// Joins the book names in list order, so a single string comparison checks content and order. An
// entry without a book or a name shows as "-".
QString slugs(const QList<TafsirModel>& entries) {
    QStringList out;
    for (const TafsirModel& e : entries) out << (e.book ? e.book->name.value_or("-") : QStringLiteral("-"));
    return out.join(',');
}

}  // namespace

TEST_F(AyahStudyTest, WordLookupsByTypeAndNoneForVerseEnds) {
    auto* c = preview();
    // The spaces around the word are ignored: the lookup finds the same root as the bare text.
    runTask(c->loadIfNeeded(QStringLiteral(" كتب "), WordType::root));
    ASSERT_TRUE(c->root.peek());
    EXPECT_EQ(c->root.peek()->root, "كتب");
    EXPECT_EQ(c->root.peek()->category, WordCategory::root);
    // The word type decides the category of the answer, here a particle and not a root.
    runTask(c->loadIfNeeded(QStringLiteral("لا"), WordType::harf));
    ASSERT_TRUE(c->root.peek());
    EXPECT_EQ(c->root.peek()->root, "لا");
    EXPECT_EQ(c->root.peek()->category, WordCategory::harf);
    // A verse end or a blank text asks nothing: the last entry stays.
    runTask(c->loadIfNeeded(QStringLiteral("٣"), WordType::end));
    runTask(c->loadIfNeeded(QStringLiteral("  "), WordType::root));
    EXPECT_EQ(c->root.peek()->root, "لا");
    EXPECT_FALSE(c->isLoading.peek());
}

TEST_F(AyahStudyTest, QuickStepsEndOnTheLastWordsRoot) {
    // Each step starts its own lookup; only the newest word's answer is shown.
    auto* c = preview();
    // The three tasks are dropped without waiting. They go on by themselves, so all three lookups
    // overlap.
    c->loadIfNeeded(QStringLiteral("كتب"), WordType::root);
    c->loadIfNeeded(QStringLiteral("لا"), WordType::harf);
    c->loadIfNeeded(QStringLiteral("ريب"), WordType::root);
    // Still loading right after the calls, which shows that no answer was applied while they were
    // being made.
    EXPECT_TRUE(c->isLoading.peek());
    waitIdle(c);
    ASSERT_TRUE(c->root.peek());
    EXPECT_EQ(c->root.peek()->root, "ريب");
    // Settling further changes nothing: the older answers were dropped.
    FakeService::waitUntil([] { return false; }, 150);
    EXPECT_EQ(c->root.peek()->root, "ريب");
}

TEST_F(AyahStudyTest, AFailedLookupShowsItsMessageAndIsNotRetried) {
    auto* c = preview();
    // Every root request gets a 500, so the service cannot supply this word.
    service.on("GET", "/v2/root/*", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"message", "x"}}, 500); });
    monitor->set({"wifi"});
    runTask(c->loadIfNeeded(QStringLiteral("ثثث"), WordType::root));
    EXPECT_FALSE(c->root.peek());
    ASSERT_TRUE(c->error.peek());
    EXPECT_FALSE(c->error.peek()->isEmpty());
    // Counted after the first failure. An equal count after the second call proves that the same
    // word did not go out again.
    const int asked = service.count("GET", "/v2/root/*");
    runTask(c->loadIfNeeded(QStringLiteral("ثثث"), WordType::root));
    EXPECT_EQ(service.count("GET", "/v2/root/*"), asked);
}

TEST_F(AyahStudyTest, OpeningIsRecordedOnceForASignedInLearnerOnline) {
    auto* c = preview();
    monitor->set({"wifi"});
    // Recording needs both conditions, a connection and a signed-in learner. The guest and offline
    // cases are tested further down.
    auth->isLoggedIn = true;
    runTask(c->loadIfNeeded(QStringLiteral("كتب"), WordType::root));
    runTask(c->loadIfNeeded(QStringLiteral("كتب"), WordType::root));
    // Two lookups of the same word, yet exactly one level of 1.0: the second call adds no record.
    EXPECT_EQ(postedLevels(service), QList<double>{1.0});
    ASSERT_TRUE(c->root.peek()->progress);
    EXPECT_EQ(c->root.peek()->progress->id, 50);
    // A name or a letter is never recorded.
    runTask(c->loadIfNeeded(QStringLiteral("لا"), WordType::harf));
    EXPECT_EQ(postedLevels(service).size(), 1);
}

TEST_F(AyahStudyTest, AFamiliarRootKeepsItsLevel) {
    auto* c = preview();
    monitor->set({"wifi"});
    auth->isLoggedIn = true;
    ProgressLevel familiar;
    familiar.root = QStringLiteral("ريب");
    familiar.level = 0.5;
    // The learner already holds this root at 0.5. Opening it sends that level again and not the
    // 1.0 of a new root, so looking at a word does not raise it.
    learning->progress = QList<ProgressLevel>{familiar};
    runTask(c->loadIfNeeded(QStringLiteral("ريب"), WordType::root));
    EXPECT_EQ(postedLevels(service), QList<double>{0.5});
}

TEST_F(AyahStudyTest, GuestsAreNeverRecordedAndOfflineIsTriedAgain) {
    auto* c = preview();
    monitor->set({"wifi"});
    runTask(c->loadIfNeeded(QStringLiteral("كتب"), WordType::root));
    auth->isLoggedIn = true;
    // Signing in afterwards does not help: the word was already opened as a guest in this preview,
    // and the repeated call sends nothing.
    runTask(c->loadIfNeeded(QStringLiteral("كتب"), WordType::root));
    EXPECT_TRUE(postedLevels(service).isEmpty()) << "a guest's opening is not tried again";

    // A second preview with its own key, so the openings remembered by the first do not count
    // here.
    auto* other = preview(QStringLiteral("2:3"));
    monitor->set({"none"});
    runTask(other->loadIfNeeded(QStringLiteral("ريب"), WordType::root));
    EXPECT_TRUE(postedLevels(service).isEmpty());
    monitor->set({"wifi"});
    // The same word again, now with a connection: the opening that could not be sent offline is
    // sent, once. A guest's opening is given up, an offline one is only put off.
    runTask(other->loadIfNeeded(QStringLiteral("ريب"), WordType::root));
    EXPECT_EQ(postedLevels(service), QList<double>{1.0});
}

TEST_F(AyahStudyTest, OnlineBothBookTypesWithTheirDefaults) {
    auto* c = preview();
    monitor->set({"wifi"});
    runTask(c->loadBooksIfNeeded(QStringLiteral("2:2")));
    EXPECT_FALSE(c->isOffline.peek());
    // The order counts too: the default book stands first in each of the two lists.
    EXPECT_EQ(slugs(c->booksOfType("tafsir")), "wajiz-zuhaili,muyassar");
    EXPECT_EQ(slugs(c->booksOfType("3olom")), "i3rab-muyassar,asbab");
    EXPECT_EQ(c->selectedTafsirSlug.peek(), "wajiz-zuhaili");
    EXPECT_EQ(c->selectedI3rabSlug.peek(), "i3rab-muyassar");
    ASSERT_TRUE(c->selectedTafsirModel());
    // The text carries the book id and the verse number: 11 is the default tafsir, and 2:2 is
    // verse 9 because chapter 1 has 7.
    EXPECT_EQ(c->selectedTafsirModel()->data, "نص الكتاب 11 للآية 9");
    EXPECT_EQ(c->selectedI3rabModel()->data, "نص الكتاب 21 للآية 9");
    // The same verse again asks nothing.
    runTask(c->loadBooksIfNeeded(QStringLiteral("2:2")));
    // One request in total, although two loads were asked for.
    EXPECT_EQ(service.count("GET", "/v3/tafsir/verse/9"), 1);
}

TEST_F(AyahStudyTest, OfflineShowsTheInstalledBookAndTheRestAsUnavailable) {
    auto* c = preview();
    runTask(c->loadBooksIfNeeded(QStringLiteral("2:2")));
    // No connection was set in this test, so the load takes the offline way and leaves a notice
    // for the reader.
    EXPECT_TRUE(c->isOffline.peek());
    EXPECT_FALSE(c->offlineNotice.peek().isEmpty());
    EXPECT_EQ(slugs(c->booksOfType("tafsir")), "saved,muyassar");
    EXPECT_TRUE(c->isBookAvailable(kInstalledBook));
    EXPECT_FALSE(c->isBookAvailable(12));
    // A book without an id counts as not available.
    EXPECT_FALSE(c->isBookAvailable(std::nullopt));
    // The default of the online case is not installed, so the choice falls on the installed book.
    EXPECT_EQ(c->selectedTafsirSlug.peek(), "saved");
    EXPECT_EQ(c->selectedTafsirModel()->data, "نص محمّل للآية الثانية");
    // No installed sciences book: the first of the list is chosen although it cannot be read.
    EXPECT_EQ(c->selectedI3rabSlug.peek(), "i3rab-muyassar");
}

TEST_F(AyahStudyTest, TheBookChoiceSurvivesARestart) {
    monitor->set({"wifi"});
    auto* first = preview();
    runTask(first->loadBooksIfNeeded(QStringLiteral("2:2")));
    first->selectTafsirBook(QStringLiteral("muyassar"));
    EXPECT_EQ(storage.getString("last_tafsir_book"), "muyassar");
    // The i3rab side has a default selected by now, but nothing is stored for it: only a pick by
    // the reader is written, and each side has its own key.
    EXPECT_FALSE(storage.getString("last_i3rab_book"));
    first->selectI3rabBook(QStringLiteral("asbab"));
    EXPECT_EQ(storage.getString("last_i3rab_book"), "asbab");
    EXPECT_EQ(storage.getString("last_tafsir_book"), "muyassar");

    auto* again = preview(QStringLiteral("2:3"));  // a new sheet, as after a restart
    runTask(again->loadBooksIfNeeded(QStringLiteral("2:3")));
    EXPECT_EQ(again->selectedTafsirSlug.peek(), "muyassar");
    EXPECT_EQ(again->selectedI3rabSlug.peek(), "asbab");
    EXPECT_EQ(again->tafsirFontSize.peek(), 18);

    // Offline the stored book is not installed: the installed one is read, the choice stays stored.
    monitor->set({"none"});
    // The key passed to preview only gives a fresh controller. The verse whose books are read is
    // the one passed to the load, here 2:3.
    auto* offline = preview(QStringLiteral("2:4"));
    runTask(offline->loadBooksIfNeeded(QStringLiteral("2:3")));
    // The fallback is for this sheet only. Were it stored, the reader's own choice would be lost
    // after one opening without a connection.
    EXPECT_EQ(offline->selectedTafsirSlug.peek(), "saved");
    EXPECT_EQ(storage.getString("last_tafsir_book"), "muyassar");
}

TEST_F(AyahStudyTest, OfTwoVersesAskedQuicklyOnlyTheSecondApplies) {
    monitor->set({"wifi"});
    // The first verse's answer, should it be asked for, is held until the second has applied.
    auto held = std::make_shared<QList<QPointer<testing_support::FakeExchange>>>();
    // Collects the exchanges instead of answering them. They are held by QPointer, which becomes
    // null if an exchange is deleted in the meantime, hence the check before responding.
    service.onDeferred("GET", "/v3/tafsir/verse/9", [held](testing_support::FakeExchange* x) { held->append(x); });
    auto* c = preview();
    // Both tasks are kept, unlike in the quick steps above, because the test has to see when each
    // of them has ended.
    auto first = c->loadBooksIfNeeded(QStringLiteral("2:2"));
    auto second = c->loadBooksIfNeeded(QStringLiteral("2:3"));
    ASSERT_TRUE(FakeService::waitUntil([&] { return second.isReady(); }, 60000));
    // The late answer for verse 9 is given only now. The list may also be empty, if the first load
    // was overtaken before it asked the service.
    for (const auto& x : *held)
        if (x) x->respond(FakeResponse::json(onlineTafsir(9)));
    ASSERT_TRUE(FakeService::waitUntil([&] { return first.isReady(); }, 60000));
    EXPECT_EQ(c->booksVerseKey(), "2:3");
    EXPECT_FALSE(c->isBooksLoading.peek());
    ASSERT_TRUE(c->selectedTafsirModel());
    // The text is for verse 10, that is 2:3, so the late answer did not replace it.
    EXPECT_EQ(c->selectedTafsirModel()->data, "نص الكتاب 11 للآية 10");
}

TEST_F(AyahStudyTest, AFailedLoadKeepsTheEntriesAndShowsItsMessage) {
    monitor->set({"wifi"});
    auto* c = preview();
    runTask(c->loadBooksIfNeeded(QStringLiteral("2:2")));
    // A copy of the entries of 2:2, to compare with after the failed load.
    const auto held = c->tafsirs.peek();
    withoutOfflineDatabase();  // the online failure then has no offline bundle to fall back on
    service.on("GET", "/v3/tafsir/verse/10", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 500); });
    runTask(c->loadBooksIfNeeded(QStringLiteral("2:3")));
    EXPECT_TRUE(c->booksError.peek());
    // The entries and the selection of the verse before stay in place beside the error, so the
    // reader is not left with an empty tab.
    EXPECT_EQ(c->tafsirs.peek(), held);
    EXPECT_EQ(c->selectedTafsirSlug.peek(), "wajiz-zuhaili");
    // The registry is shared by the whole process, so the database is registered again for
    // whatever runs after this test.
    platform::Registry::instance().put<OfflineDatabase>(data->offline);
}

TEST_F(AyahStudyTest, TheCatalogueMergesANewBookOnce) {
    monitor->set({"wifi"});
    auto* c = preview();
    runTask(c->loadBooksIfNeeded(QStringLiteral("2:2")));
    EXPECT_TRUE(catalog->booksById().contains(11)) << "a book the device did not know";
    EXPECT_TRUE(catalog->booksById().contains(22));
    // The stored text is compared before and after a reload. Merging the same books a second time
    // must leave it exactly as it was.
    const QString stored = storage.getString(TafsirBooksCatalogService::kStorageKey).value_or("");
    runTask(c->reloadBooks());
    EXPECT_EQ(storage.getString(TafsirBooksCatalogService::kStorageKey).value_or(""), stored);
    int listed = 0;
    // Adds one for each match in any category, so a copy filed under another category would be
    // counted as well.
    for (const auto& category : catalog->lastKnown())
        for (const auto& book : category.books) listed += book.id == 11;
    EXPECT_EQ(listed, 1);
}

TEST_F(AyahStudyTest, TextSizeStepsWithinItsBounds) {
    auto* c = preview();
    // Seven steps of 2 lead from 18 to 32, the upper bound, and the step after them changes
    // nothing.
    for (int i = 0; i < 7; ++i) c->increaseTafsirFontSize();
    EXPECT_EQ(c->tafsirFontSize.peek(), 32);
    c->increaseTafsirFontSize();
    EXPECT_EQ(c->tafsirFontSize.peek(), 32);
    // Ten steps down from 32 already reach 12. The other ten show that the lower bound holds.
    for (int i = 0; i < 20; ++i) c->decreaseTafsirFontSize();
    EXPECT_EQ(c->tafsirFontSize.peek(), 12);
}

TEST(AyahDefaultBooks, Matchers) {
    // Makes a book with only the two names the matchers are tried on. It returns an optional
    // because a missing book is tested as well.
    auto bookOf = [](std::optional<QString> arabic, std::optional<QString> name) {
        BookModel b;
        b.arabicName = std::move(arabic);
        b.name = std::move(name);
        return std::optional<BookModel>(b);
    };
    EXPECT_TRUE(AyahRootPreviewController::isAlI3rabAlMuyassar(bookOf("الإعراب الميسر", {})));
    // Also matches when the first letter has no hamza and another word stands in between.
    EXPECT_TRUE(AyahRootPreviewController::isAlI3rabAlMuyassar(bookOf("اعراب القرآن ميسر", {})));
    // The Latin name counts when there is no Arabic one, and its capital letters do not matter.
    EXPECT_TRUE(AyahRootPreviewController::isAlI3rabAlMuyassar(bookOf({}, "Irab-Muyassar")));
    // One of the two words is not enough: neither name here has the second.
    EXPECT_FALSE(AyahRootPreviewController::isAlI3rabAlMuyassar(bookOf("الإعراب", "i3rab")));
    EXPECT_FALSE(AyahRootPreviewController::isAlI3rabAlMuyassar(std::nullopt));
    EXPECT_TRUE(AyahRootPreviewController::isWajizBook(bookOf("التفسير الوجيز للزحيلي", {})));
    EXPECT_TRUE(AyahRootPreviewController::isWajizBook(bookOf({}, "Wajiz-Zuhaili")));
    // The same rule for this book: its first word alone, in Arabic or Latin, does not match.
    EXPECT_FALSE(AyahRootPreviewController::isWajizBook(bookOf("الوجيز", "wajiz")));
}
