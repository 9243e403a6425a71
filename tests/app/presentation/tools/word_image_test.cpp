/*
 * Runs the word-image list and its card deck against a fake service and checks search, empty and
 * error texts, photo loading, saving, swipes, colours and keys. A test sets up rows or handlers,
 * shows a screen, waits for the fake service to be done and then settles the interface before it
 * reads the widgets. Screens built directly are kept in the fixture's two guarded pointers, while
 * pages opened through the navigator are looked up below the root widget. Tests about timing
 * install a virtual clock first, so animations and timeouts move just when the test advances it.
 */
#include "app/infrastructure/widgets/load_error_state.widget.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/word_image/word_image_detail.screen.h"
#include "app/presentation/word_image/word_image_list.screen.h"
#include "app/presentation/word_image/widgets/word_image_photo.h"
#include "app/presentation/tools/widgets/root_card.widget.h"

#include "app/infrastructure/widgets/form_field.widget.h"
#include "app/infrastructure/widgets/pull_to_refresh.h"
#include "app/presentation/shared/ayah_card.widget.h"
#include "app/presentation/learning_journey/widgets/journey_progress.h"
#include "platform/net/network_image.h"
#include "platform/time/clock.h"
#include "tests/app/presentation/tools/learning_fixture.h"
#include "app/infrastructure/layout/physical_keys.h"
#include "tests/support/user_input.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace tools_testing {
namespace {

// Encodes a plain 64 by 48 picture in memory. The buffer writes straight into the byte array and
// does not own it, so the array is declared first and outlives the buffer.
QByteArray png(QColor color) {
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(color);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return bytes;
}

class WordImageTest : public LearningTest {
protected:
    void SetUp() override {
        LearningTest::SetUp();
        // One handler answers every path below /img/ with the same picture. A test that needs
        // another answer registers its own path on top, as the one for broken bytes does with
        // /img/bad.png.
        service.on("GET", "/img/*", [](const FakeRequest& r) { return FakeResponse::file(r, png(QColor(0x4A, 0x90, 0x60)), "image/png"); });
    }
    void TearDown() override {
        // The screens go before the base fixture takes down what they work with. A guarded pointer
        // is null when its screen was never made or is already gone, and deleting null does
        // nothing, so tests may delete a screen themselves.
        delete list.data();
        delete deck.data();
        navtest::settle();
        LearningTest::TearDown();
    }
    // Builds n cards whose roots differ by their number, "ج ذ 0", "ج ذ 1" and so on. Saved
    // progress is looked up by root, so a test can give a level to one card by naming its root.
    QList<RootPhoto> photos(int n) const {
        QList<RootPhoto> out;
        for (int i = 0; i < n; ++i) out << RootPhoto{QStringLiteral("كلمة%1").arg(i), QStringLiteral("ج ذ %1").arg(i), QString(), 0, "معنى"};
        return out;
    }
    // Shows a deck outside the navigator, opened at the zero-based index. The fixture keeps the
    // pointer and deletes the deck in TearDown, so the returned reference is valid until then or
    // until the test deletes it. One call per test, as there is room for one deck.
    WordImageDetailScreen& openDeck(QList<RootPhoto> cards, int at) {
        deck = new WordImageDetailScreen(std::move(cards), at);
        deck->resize(420, 800);
        deck->show();
        navtest::settle();
        return *deck;
    }
    // Counts requests that arrived, whatever the answer was, so a save that the service refused
    // counts too.
    int bulkSaves() const { return service.count("POST", "/v2/progress/bulk"); }
    // Waits until the saves have reached the service, then a little longer for stray ones.
    int bulkSavesSettled(int expected) {
        // The first wait ends as soon as the expected number is there; the second looks for one
        // too many and runs its full 200 ms when none comes. With 0 expected the first wait ends
        // at once, and the 200 ms are what would catch an unwanted save. The results of the waits
        // are dropped because the caller compares the returned count.
        FakeService::waitUntil([&] { return bulkSaves() >= expected; }, 2000);
        FakeService::waitUntil([&] { return bulkSaves() > expected; }, 200);
        navtest::settle();
        return bulkSaves();
    }
    // Moves on and waits out the animation, so that the next move starts from a resting deck. The
    // deck is read after the move, so use this where it stays alive; the test that leaves the last
    // card calls goNext itself and watches the navigator.
    void nextCard(WordImageDetailScreen& d) {
        d.goNext();
        FakeService::waitUntil([&] { return !d.deck()->isAnimating(); }, 2000);
        navtest::settle();
    }
    void backCard(WordImageDetailScreen& d) {
        d.goBack();
        FakeService::waitUntil([&] { return !d.deck()->isAnimating(); }, 2000);
        navtest::settle();
    }

    // Guarded pointers turn null by themselves when the screen is destroyed, which is what lets a
    // test delete a screen early without TearDown deleting it again.
    QPointer<WordImageListScreen> list;
    QPointer<WordImageDetailScreen> deck;
};

TEST_F(WordImageTest, SearchFoldsArabicOnBothSidesAndKeepsTheHeldOrder) {
    // The same word is held in two spellings, with ة and with ه. Finding both from either spelling
    // shows that the held words are folded as well as the query.
    const QList<RootPhoto> held{{"مدرسة", "د ر س", {}, 0, {}}, {"مدرسه", "د ر س", {}, 0, {}}, {"أرض", "أ ر ض", {}, 0, {}},
                                {"هدى", "ه د ي", {}, 0, {}}, {"نور", "ن و ر", {}, 0, {}}};
    struct Case {
        QString query;
        QStringList words;
    };
    // A blank query keeps all the cards. The others cover ة against ه, vowel marks, أ against ا, ى
    // against ي, a match on the root and no match. The lists are compared in order, so a filter
    // that sorted its results would fail too.
    const QList<Case> cases{
        {"   ", {"مدرسة", "مدرسه", "أرض", "هدى", "نور"}},
        {"مدرسه", {"مدرسة", "مدرسه"}},
        {"مَدْرَسَة", {"مدرسة", "مدرسه"}},
        {"ارض", {"أرض"}},
        {"هدي", {"هدى"}},
        {"ن و", {"نور"}},  // the root, not the word
        {"شمس", {}},
    };
    for (const Case& c : cases) {
        QStringList words;
        for (const RootPhoto& p : WordImageListScreen::filter(held, c.query)) words << p.word;
        EXPECT_EQ(words, c.words) << c.query.toStdString();
    }
}

TEST_F(WordImageTest, TheListShowsItsEmptyTextsAndOpensTheDeckOverTheFilteredCards) {
    list = new WordImageListScreen;
    list->resize(420, 800);
    list->show();
    // Both halves are needed: the loading flag is also false before the fetch has begun, so the
    // request count shows that it really ran.
    ASSERT_TRUE(FakeService::waitUntil([&] { return !learning->isLoadingRootPhotos.peek() && service.count("GET", "/v2/root-photo") > 0; }));
    navtest::settle();
    EXPECT_TRUE(list->message()->isVisible());
    EXPECT_EQ(list->message()->text(), "لا توجد بطاقات");
    // With no cards at all there is nothing to search and the field is hidden. Further down, a
    // query without a match keeps the field visible, since the learner needs it to change the
    // query.
    EXPECT_FALSE(list->searchField()->isVisible());

    photoRows = {photo("شمس", "ش م س"), photo("قمر", "ق م ر"), photo("شجرة", "ش ج ر"), photo("شهر", "ش ه ر"), photo("شراب", "ش ر ب")};
    runTask(learning->fetchRootPhotos());
    navtest::settle();
    EXPECT_TRUE(list->searchField()->isVisible());
    EXPECT_EQ(list->grid()->photos().size(), 5);
    list->setQuery(QStringLiteral("زيتونة"));
    navtest::settle();
    EXPECT_EQ(list->message()->text(), "لا توجد بطاقة تطابق «زيتونة»");
    EXPECT_TRUE(list->searchField()->isVisible());
    EXPECT_TRUE(list->findChild<QWidget*>("wordImage.clear")->isVisible());

    // Four of the five words contain ش; قمر, with the root ق م ر, drops out.
    list->setQuery(QStringLiteral("ش"));
    navtest::settle();
    ASSERT_EQ(list->grid()->photos().size(), 4);
    root->nav().setRoutes({navtest::page("/main")});
    // Index 2 in the filtered cards must give "3 of 4". A deck opened over the whole list would
    // count 5.
    list->openDeck(list->grid()->photos(), 2);
    navtest::settle();
    auto* opened = root->findChild<WordImageDetailScreen*>();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->tallyText(), "البطاقة 3 من 4 · قرأت 0");
    // A pull replaces the list and keeps the query.
    photoRows.append(photo("شعر", "ش ع ر"));
    // Now six cards are held and شعر matches as well, so the kept query gives five tiles, not six.
    runTask(learning->fetchRootPhotos());
    navtest::settle();
    EXPECT_EQ(list->query(), "ش");
    EXPECT_EQ(list->grid()->photos().size(), 5);
}

// The grid is as tall as its rows, so the scroll view reaches the last tile in both layouts.
TEST_F(WordImageTest, TheLastTileCanBeScrolledIntoViewNarrowAndWide) {
    for (int i = 0; i < 12; ++i) photoRows.append(photo(QStringLiteral("كلمة%1").arg(i), QStringLiteral("ج ذ ر")));
    for (int width : {420, 1000}) {
        list = new WordImageListScreen;
        list->resize(width, 800);
        list->show();
        // Showing the list starts its own fetch, so the test waits for the tiles to arrive rather
        // than fetching by hand.
        ASSERT_TRUE(FakeService::waitUntil([&] { return list->grid()->photos().size() == 12; }));
        navtest::settle();
        WordImageGrid* grid = list->grid();
        EXPECT_EQ(grid->height(), grid->heightForWidth(grid->width())) << width;
        if (width < WordImageListScreen::kWideFrom) {
            // The narrow list's tiles line up with the search field, its scroll bar in the inset.
            const QRect tile = grid->tileRect(0).toRect().translated(grid->mapTo(list.data(), QPoint()));
            const QRect field = list->searchField()->geometry();
            // Tile rectangles are fractional and are rounded to whole pixels here, hence the
            // tolerance of one pixel.
            EXPECT_NEAR(tile.left(), field.left(), 1);
            EXPECT_NEAR(tile.right(), field.right(), 1);
        }
        QScrollBar* bar = list->scrollArea()->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0) << width;
        bar->setValue(bar->maximum());
        navtest::settle();
        // The grid's position moves up as the bar goes down, so adding it turns the tile's place
        // in the grid into its place in the viewport.
        const QRect last = grid->tileRect(11).toRect().translated(grid->pos());
        EXPECT_TRUE(list->scrollArea()->viewport()->rect().contains(last)) << width;
        // Deleted inside the loop, because the next width assigns a new list to the same pointer
        // and TearDown would reach just the last one.
        delete list.data();
        navtest::settle();
    }
}

// A click just after a pull's refresh, while its ring is on the way back, does not leave the
// ring standing over the list.
TEST_F(WordImageTest, AClickWhileThePullRingGoesBackStillPutsItAway) {
    // Time stands still from here until the test advances it. The clock is declared before its
    // scope object, so the scope ends first and the clock is not destroyed while still installed.
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    photoRows = {photo("شمس", "ش م س"), photo("قمر", "ق م ر")};
    list = new WordImageListScreen;
    list->resize(420, 800);
    list->show();
    ASSERT_TRUE(FakeService::waitUntil([&] { return list->grid()->photos().size() == 2; }));
    navtest::settle();
    PullToRefresh* pull = list->pull();
    auto* ring = list->scrollArea()->viewport()->findChild<QWidget*>("pull_to_refresh");
    ASSERT_TRUE(ring);
    // Drives the pull without mouse events. A way of 300 is far enough for end() to return true,
    // which means that a refresh has started.
    pull->begin(0);
    pull->moveTo(300);
    ASSERT_TRUE(pull->end());
    ASSERT_TRUE(FakeService::waitUntil([&] { return !pull->isRefreshing(); }));
    navtest::settle();
    EXPECT_TRUE(ring->isVisible());  // the way back has not begun on the stopped clock
    // A click below the tiles, where it opens nothing.
    const QPoint below = list->grid()->tileRect(1).bottomLeft().toPoint() + QPoint(40, 60);
    ASSERT_EQ(list->grid()->tileAt(below), -1);
    QTest::mouseClick(list->grid(), Qt::LeftButton, {}, below);
    // Thirty steps of 16 ms make 480 ms of virtual time. Settling after each step lets the way
    // back run frame by frame, as it would on screen.
    for (int i = 0; i < 30; ++i) {
        clock.advance(16);
        navtest::settle();
    }
    EXPECT_FALSE(ring->isVisible());
    EXPECT_EQ(pull->pull(), 0);
    // Just the starting page is on the stack, so the click opened no deck.
    EXPECT_EQ(root->nav().stack().size(), 1);
}

TEST_F(WordImageTest, AddressesThatMayNotBeFetchedDrawTheFallbackAndSendNothing) {
    auto& loader = platform::NetworkImageLoader::instance();
    const int before = loader.requestCount();
    // In turn a local file, a bundled resource, an empty address, inline data, an address without
    // a host and one that carries a name and password.
    for (const QString& url : {QStringLiteral("file:///etc/hostname"), QStringLiteral("qrc:/x"), QString(), QStringLiteral("data:image/png;base64,AAAA"),
                              QStringLiteral("https://"), QStringLiteral("http://user:pw@example.com/a.png")}) {
        // Grabbing the view makes it paint, so a request that began with painting would be counted
        // as well.
        WordImagePhoto photoView(url, false);
        photoView.resize(200, 120);
        (void)photoView.grab();
        EXPECT_TRUE(photoView.showsFallback()) << url.toStdString();
        EXPECT_FALSE(platform::NetworkImageLoader::isFetchable(url)) << url.toStdString();
    }
    // The loader's own counter is compared because most of these addresses do not point at the
    // fake service, whose log alone would not show an attempt.
    EXPECT_EQ(loader.requestCount(), before);
    EXPECT_TRUE(service.requests("GET", "/img/*").isEmpty());

    // A web address is fetched once, with no credentials, and then drawn.
    const QString url = service.url("/img/a.png").toString();
    WordImagePhoto photoView(url, true);
    photoView.resize(200, 120);
    // An address that was never asked for is not pending either, so the picture itself must be
    // there too. The condition asks the loader again on each round, and the single logged request
    // below shows that asking again sends nothing new.
    ASSERT_TRUE(FakeService::waitUntil([&] { return !loader.isPending(url) && loader.image(url).has_value(); }));
    EXPECT_FALSE(photoView.showsFallback());
    ASSERT_EQ(service.requests("GET", "/img/a.png").size(), 1);
    EXPECT_FALSE(service.requests("GET", "/img/a.png")[0].hasHeader("Authorization"));
    EXPECT_FALSE(service.requests("GET", "/img/a.png")[0].hasHeader("Cookie"));
    // Bytes that are no picture fail and show the fallback.
    service.on("GET", "/img/bad.png", [](const FakeRequest&) { return FakeResponse::text("not a picture"); });
    const QString bad = service.url("/img/bad.png").toString();
    // Called for its effect: asking for the picture starts the load, and no view exists here to do
    // so.
    loader.image(bad);
    ASSERT_TRUE(FakeService::waitUntil([&] { return loader.hasFailed(bad); }));
}

TEST_F(WordImageTest, DecodingRefusesPicturesBeyondTheCap) {
    // 5000 by 4000 is 20 million pixels and is refused with a null image. 3000 by 1000 is 3
    // million and is accepted, but scaled until its width equals kMaxSide.
    QImage big(5000, 4000, QImage::Format_RGB32);
    big.fill(Qt::white);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    big.save(&b, "PNG");
    EXPECT_TRUE(platform::decodeCappedImage(bytes).isNull());
    QImage wide(3000, 1000, QImage::Format_RGB32);
    wide.fill(Qt::white);
    // Opening a QBuffer for writing does not shorten the array, so leftovers of the larger picture
    // could trail behind the new one.
    bytes.clear();
    QBuffer b2(&bytes);
    b2.open(QIODevice::WriteOnly);
    wide.save(&b2, "PNG");
    const QImage decoded = platform::decodeCappedImage(bytes);
    EXPECT_EQ(decoded.width(), platform::NetworkImageLoader::kMaxSide);
}

TEST_F(WordImageTest, NextSavesLevelOneOncePerCardAndNeverOverAHigherOrFamiliarLevel) {
    auth->signIn(77);
    // Matched to the deck by root: card 1 has level 0.5, card 2 has level 3, cards 0 and 3 have
    // none. Just card 0 may therefore be saved on the way to card 3.
    progressRows = {QJsonObject{{"root", "ج ذ 1"}, {"level", 0.5}}, QJsonObject{{"root", "ج ذ 2"}, {"level", 3}}};
    runTask(learning->fetchProgress());
    WordImageDetailScreen& d = openDeck(photos(4), 0);
    nextCard(d);  // card 0: saved
    EXPECT_EQ(bulkSavesSettled(1), 1);
    EXPECT_EQ(service.requests("POST", "/v2/progress/bulk")[0].jsonObject().value("level").toDouble(), 1.0);
    // Going back lowers the read count from 1 to 0 but does not undo the save, which is why
    // reading the card again must not send a second one.
    backCard(d);
    EXPECT_EQ(d.readCount(), 0);
    nextCard(d);  // card 0 again: not saved twice
    EXPECT_EQ(d.readCount(), 1);
    nextCard(d);  // card 1 is familiar
    nextCard(d);  // card 2 is at level 3
    EXPECT_EQ(bulkSavesSettled(1), 1);
    EXPECT_EQ(d.readCount(), 3);
    EXPECT_EQ(d.tallyText(), "البطاقة 4 من 4 · قرأت 3");
}

TEST_F(WordImageTest, AFailedSaveShowsItsMessageAndTheCardStaysRead) {
    auth->signIn(77);
    bulkFails = true;
    WordImageDetailScreen& d = openDeck(photos(3), 0);
    nextCard(d);
    EXPECT_EQ(bulkSavesSettled(1), 1);
    EXPECT_EQ(d.readCount(), 1);
    FakeService::waitUntil([&] { return root->nav().currentSnackBar() != nullptr; }, 1000);
    EXPECT_EQ(snackMessages().size(), 1);
}

TEST_F(WordImageTest, ASaveThatFailsAfterTheDeckClosedSaysSoAndTouchesNoDeck) {
    auth->signIn(77);
    testing_support::FakeExchange* pending = nullptr;
    // The handler keeps the exchange instead of answering, so the test decides when the save ends.
    service.onDeferred("POST", "/v2/progress/bulk", [&](testing_support::FakeExchange* x) { pending = x; });
    WordImageDetailScreen& d = openDeck(photos(3), 0);
    nextCard(d);
    ASSERT_TRUE(FakeService::waitUntil([&] { return pending != nullptr; }));
    // The deck closes while its save is on its way; the save then fails.
    delete deck.data();
    navtest::settle();
    // The answer comes when the deck no longer exists, and d must not be used from here on. The
    // message has to appear through the navigator, which outlives the deck.
    pending->respond(FakeResponse::json(QJsonObject{{"message", "down"}}, 500));
    FakeService::waitUntil([&] { return root->nav().currentSnackBar() != nullptr; }, 2000);
    EXPECT_EQ(snackMessages().size(), 1);
}

TEST_F(WordImageTest, SignedOutGoesThroughEveryCardSavingNothingAndTheLastClosesThePage) {
    root->nav().setRoutes({navtest::page("/main")});
    // Opened on the second of two cards, so a single goNext leaves the last card and closes the
    // page.
    root->nav().pushPage(wordImageDetailPage(photos(2), 1));
    navtest::settle();
    auto* d = root->findChild<WordImageDetailScreen*>();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->tallyText(), "البطاقة 2 من 2 · قرأت 0");
    EXPECT_TRUE(d->backButton()->hasAction());
    d->goNext();
    ASSERT_TRUE(FakeService::waitUntil([&] { return root->nav().stack().size() == 1; }));
    EXPECT_EQ(bulkSavesSettled(0), 0);
    EXPECT_TRUE(root->nav().currentSnackBar());
}

TEST_F(WordImageTest, ALeftSwipeShowsTheHintForThreeSecondsAfterTheLastAttempt) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    WordImageDetailScreen& d = openDeck(photos(3), 0);
    EXPECT_FALSE(d.backButton()->hasAction());
    SwipeDeck* deckView = d.deck();
    auto swipeLeft = [&] {
        const QPointF c = QRectF(deckView->rect()).center();
        deckView->beginDrag(c, 0);
        deckView->moveDrag(c - QPointF(deckView->width() * 0.4, 0), 100);
        deckView->endDrag();
        // Lets 480 ms of virtual time pass so that the card is back in place before the next step.
        // This time counts toward the hint's three seconds.
        for (int i = 0; i < 30; ++i) clock.advance(16);
        navtest::settle();
    };
    swipeLeft();
    EXPECT_TRUE(d.isBackHintShown());
    EXPECT_EQ(d.index(), 0);
    clock.advance(2000);
    swipeLeft();
    // The second swipe ended 2480 ms after the first. With its own 480 ms and these 2500 ms, 2980
    // ms have passed since it and 5460 ms since the first, so the hint is still up just because
    // the second swipe started the time anew. Another 600 ms make 3580 and it is gone.
    clock.advance(2500);
    navtest::settle();
    EXPECT_TRUE(d.isBackHintShown());
    clock.advance(600);
    navtest::settle();
    EXPECT_FALSE(d.isBackHintShown());
}

}  // namespace
}  // namespace tools_testing

namespace tools_testing {
namespace {

// The card is drawn in the light theme: in the dark theme its texts keep the light colours.
TEST_F(WordImageTest, TheCardsTextsKeepTheLightColoursInTheDarkTheme) {
    AppTheme::instance().install();
    // The theme is shared by the whole process. Its transition time is kept for the end and set to
    // 0, so that the dark colours apply at once and not through a blend.
    const int transition = AppTheme::instance().transitionMs;
    AppTheme::instance().transitionMs = 0;
    AppTheme::instance().mode = ThemeMode::dark;
    navtest::settle();
    WordImageDetailScreen& d = openDeck(photos(2), 0);
    auto* meaning = d.findChild<QLabel*>("wordImage.meaning");
    ASSERT_NE(meaning, nullptr);
    // Style and palette are applied to a widget when it is polished, so this comes before the
    // colour is read.
    meaning->ensurePolished();
    EXPECT_EQ(meaning->palette().color(QPalette::WindowText), AppTheme::light().colorScheme.onSurfaceVariant);
    // Shows that the two themes really differ in this colour; if they were equal, the check above
    // would prove nothing.
    EXPECT_NE(meaning->palette().color(QPalette::WindowText), AppTheme::dark().colorScheme.onSurfaceVariant);

    // The verse colours its spans while the card is built: in the light theme's ink too, not in
    // the dark theme's white on the light card.
    RootPhoto photo = photos(1).first();
    QuranAyah ayah;
    ayah.id = 866;
    ayah.surah = 6;
    ayah.surahName = QStringLiteral("الأنعام");
    ayah.ayah = 77;
    ayah.uthmani = QStringLiteral("فَلَمَّا رَءَا ٱلْقَمَرَ بَازِغًا");
    ayah.text = ayah.uthmani;
    // Built while the dark theme is still active, since the spans get their colours during
    // construction.
    WordImageDeckCard card(photo, ayah);
    auto* verse = card.findChild<AyahCard*>("wordImage.ayah");
    ASSERT_NE(verse, nullptr);
    ASSERT_FALSE(verse->textView()->spans().isEmpty());
    for (const AyahSpan& span : verse->textView()->spans()) {
        ASSERT_TRUE(span.style.color);
        // Lightness runs from 0 to 255 and white has 255, so a limit of 160 tells dark ink from
        // the dark theme's white without fixing an exact colour.
        EXPECT_LT(span.style.color->lightness(), 160) << qPrintable(span.text);
    }
    AppTheme::instance().mode = ThemeMode::system;
    AppTheme::instance().transitionMs = transition;
}


// A new learner reaches the cards from the launcher by keys while the service is down, finds the
// list's empty line, refreshes once it is back, opens a card from the grid by keys and goes
// through the deck with the arrows and a click.
TEST_F(WordImageTest, ALearnerWalksFromTheLauncherToTheDeckByKeysWithTheServiceDownThenUp) {
    for (const char* path : {"/v2/duo", "/v2/root-photo", "/v2/difference", "/v2/progress"})
        service.on("GET", QString::fromLatin1(path), [](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"message", "down"}}, 503);
        });
    LearningScreen& s = open(QSize(700, 900));
    RootCard* cards = s.cards()[3];
    cards->setFocus(Qt::TabFocusReason);
    QTest::keyClick(cards, Qt::Key_Return);
    navtest::settle();
    ASSERT_EQ(top().name, "/word-image");
    auto* shown = root->findChild<WordImageListScreen*>();
    ASSERT_TRUE(shown);
    // Settling inside the condition lets the screen rebuild on each round; the error widget
    // appears through such a rebuild, after the loading flag has dropped.
    ASSERT_TRUE(FakeService::waitUntil([&] {
        navtest::settle();
        return !learning->isLoadingRootPhotos.peek() && !shown->findChildren<LoadErrorState*>().isEmpty();
    }));
    navtest::settle();
    // A failed fetch is not an empty list: the error state with its retry, not "no cards".
    EXPECT_FALSE(shown->message()->isVisible());
    ASSERT_EQ(shown->findChildren<LoadErrorState*>().size(), 1);
    EXPECT_TRUE(shown->findChild<LoadErrorState*>()->isVisible());
    EXPECT_TRUE(shown->findChild<LoadErrorState*>()->retryButton());
    EXPECT_TRUE(shown->grid()->photos().isEmpty());

    // The service is back: F5 refreshes the list in place.
    SetUpHandlers();
    photoRows = {photo("شمس", "ش م س", service.url("/img/1.png").toString()), photo("قمر", "ق م ر"),
                 photo("شجرة", "ش ج ر")};
    // Taken before the key press, so that the wait can tell the new request from earlier ones. The
    // loading flag alone would pass before the fetch had begun.
    const int fetches = service.count("GET", "/v2/root-photo");
    QTest::keyClick(shown, Qt::Key_F5);
    ASSERT_TRUE(FakeService::waitUntil([&] {
        return service.count("GET", "/v2/root-photo") > fetches && !learning->isLoadingRootPhotos.peek();
    }));
    navtest::settle();
    ASSERT_EQ(shown->grid()->photos().size(), 3);
    EXPECT_FALSE(shown->message()->isVisible());
    // Ctrl+R and Ctrl+F by the keys' places, where an Arabic layout types "ق" and "ب".
    ASSERT_TRUE(FakeService::waitUntil([&] {
        navtest::settle();
        return !shown->pull()->isRefreshing();
    }));
    const int again = service.count("GET", "/v2/root-photo");
    QApplication::setActiveWindow(shown->window());
    shown->grid()->setFocus(Qt::MouseFocusReason);  // the keyboard on the list, as after a click there
    // The key value and text are those of the Arabic letter, while the native code is that of the
    // R key. The shortcut can thus be found only by the key's place.
    testing_support::userKey(shown, Qt::Key(0x0642), Qt::ControlModifier, QStringLiteral("ق"), nativeCodeOf(PhysicalKey::r));
    ASSERT_TRUE(FakeService::waitUntil([&] {
        return service.count("GET", "/v2/root-photo") > again && !learning->isLoadingRootPhotos.peek();
    }));
    navtest::settle();
    shown->grid()->setFocus(Qt::MouseFocusReason);
    testing_support::userKey(shown, Qt::Key(0x0628), Qt::ControlModifier, QStringLiteral("ب"), nativeCodeOf(PhysicalKey::f));
    EXPECT_TRUE(qobject_cast<QLineEdit*>(QApplication::focusWidget())) << "the search field takes the keys";
    shown->grid()->setFocus(Qt::MouseFocusReason);
    navtest::settle();
    EXPECT_TRUE(shown->findChildren<LoadErrorState*>().isEmpty() || !shown->findChild<LoadErrorState*>()->isVisible());

    // The first arrow marks the first tile; in right-to-left the next left arrow moves to the
    // second one, and Enter opens the deck there.
    shown->grid()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(shown->grid(), Qt::Key_Left);
    QTest::keyClick(shown->grid(), Qt::Key_Left);
    QTest::keyClick(shown->grid(), Qt::Key_Return);
    navtest::settle();
    auto* opened = root->findChild<WordImageDetailScreen*>();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->tallyText(), "البطاقة 2 من 3 · قرأت 0");
    auto settleDeck = [&] {
        FakeService::waitUntil([&] { return !opened->deck()->isAnimating(); }, 2000);
        navtest::settle();
    };
    QTest::keyClick(opened, Qt::Key_Right);
    settleDeck();
    EXPECT_EQ(opened->tallyText(), "البطاقة 3 من 3 · قرأت 1");
    // Back takes the card's answer back with it.
    QTest::keyClick(opened, Qt::Key_Left);
    settleDeck();
    EXPECT_EQ(opened->tallyText(), "البطاقة 2 من 3 · قرأت 0");
    // The next press reaches the last card; a held key's repeats do nothing there (a move would
    // close the page).
    QPointer<WordImageDetailScreen> alive = opened;
    QTest::keyClick(opened, Qt::Key_Right);
    settleDeck();
    // Built by hand because the last argument marks it as an auto-repeat, which keyClick does not
    // produce. The event is sent synchronously, so it may live on the stack.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(opened, &repeat);
    settleDeck();
    ASSERT_TRUE(alive);
    EXPECT_EQ(opened->tallyText(), "البطاقة 3 من 3 · قرأت 1");
}

}  // namespace
}  // namespace tools_testing
