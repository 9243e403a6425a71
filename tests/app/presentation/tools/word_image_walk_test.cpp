// A new learner goes from the learning section to the word-and-image cards with the mouse alone:
// the launcher's card, the list's search (a match, no match, the clear button), the wheel and a
// pull, a tile, and the deck's buttons, drags and "تفاصيل أكثر"; first with the service down,
// then with it back. Each step leaves a picture (kept in $TAVREL_SHOT_DIR when set).

#include "app/data/repositories/quran.repository.h"
#include "app/data/services/quran.service.h"
#include "app/data/services/search.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/form_field.widget.h"
#include "app/infrastructure/widgets/load_error_state.widget.h"
#include "app/infrastructure/widgets/pull_to_refresh.h"
#include "app/presentation/learning_journey/widgets/journey_progress.h"
#include "app/presentation/roots/controllers/roots.controller.h"
#include "app/presentation/roots/roots.open.h"
#include "app/presentation/tools/controllers/tools.controller.h"
#include "app/presentation/tools/widgets/featured_learning_carousel.h"
#include "app/presentation/tools/widgets/root_card.widget.h"
#include "app/presentation/word_image/word_image_detail.screen.h"
#include "app/presentation/word_image/word_image_list.screen.h"
#include "tests/app/data/roots/roots_fixture.h"
#include "tests/app/presentation/tools/learning_fixture.h"
#include "tests/support/shots.h"

#include <QApplication>
#include <QBuffer>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

namespace tools_testing {
namespace {

QByteArray picture(int seed) {
    QImage img(320, 240, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 320, 240);
    g.setColorAt(0, QColor::fromHsv((seed * 47) % 360, 140, 200));
    g.setColorAt(1, QColor::fromHsv((seed * 47 + 60) % 360, 160, 120));
    p.fillRect(img.rect(), g);
    p.end();
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return bytes;
}

class WordImageWalkTest : public LearningTest {
protected:
    void SetUp() override {
        LearningTest::SetUp();
        AppTheme::loadFonts();
        AppTheme::instance().install();
        transitionMs_ = AppTheme::instance().transitionMs;
        AppTheme::instance().transitionMs = 0;
        AppTheme::instance().mode = ThemeMode::light;
        service.on("GET", "/img/*", [](const FakeRequest& r) {
            return FakeResponse::file(r, picture(int(qHash(r.rawPath) % 97)), "image/png");
        });
        auto& reg = platform::Registry::instance();
        followSession();
        tools = std::make_shared<ToolsController>(competitions, std::static_pointer_cast<AuthService>(auth));
        reg.put<ToolsController>(tools);
        // The root page and the verses come from the shipped data when it is built.
        QList<platform::Page> pages{navtest::page("/main"), navtest::page("/learning-journey"), navtest::page("/quick-learning"),
                                    navtest::page("/practice-hub")};
        if (roots_testing::shippedDataBuilt()) {
            shipped = std::make_unique<roots_testing::ShippedData>();
            reg.put<OfflineDatabase>(shipped->offline);
            rootsRepository = std::make_unique<RootsRepository>(http.get());
            quranRepository = std::make_unique<QuranRepository>(shipped->quranDb.get(), &storage);
            auto search = std::make_shared<SearchService>(rootsRepository.get(), quranRepository.get(), &storage);
            auto quran = std::make_shared<QuranService>(quranRepository.get());
            reg.put<QuranService>(quran);
            roots = std::make_shared<RootsController>(search, quran, nullptr, nullptr, nullptr);
            reg.put<RootsController>(roots);  // runs its onInit: once, as the app's binding does
            pages << rootDetailsPage();
        } else {
            pages << navtest::page(QString::fromLatin1(kRootDetailsRoute));
        }
        root->nav().setRoutes(pages);
        // Down: every request fails, the analytics events aside.
        service.clearHandlers();
        service.on("POST", "/v2/events", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 201); });
        service.on("GET", "/img/*", [](const FakeRequest& r) {
            return FakeResponse::file(r, picture(int(qHash(r.rawPath) % 97)), "image/png");
        });
        service.setFallback([](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"message", "down"}}, 503); });
    }
    void TearDown() override {
        while (root->nav().stack().size() > 1) {
            root->nav().pop();
            navtest::settle();
        }
        navtest::settle();
        auto& reg = platform::Registry::instance();
        if (roots) roots->closeNow();
        reg.remove<RootsController>({}, true);
        reg.remove<QuranService>({}, true);
        reg.remove<OfflineDatabase>({}, true);
        reg.remove<ToolsController>({}, true);
        roots.reset();
        tools.reset();
        AppTheme::instance().mode = ThemeMode::system;
        AppTheme::instance().transitionMs = transitionMs_;
        LearningTest::TearDown();
        quranRepository.reset();
        rootsRepository.reset();
        shipped.reset();
    }

    // The service's rows once it is back.
    void serviceBack() {
        service.setFallback([](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"data", QJsonArray{}}}); });
        SetUpHandlers();
        const QStringList words{"شمس", "قمر", "نخلة", "جبل", "بحر", "سفينة", "شجرة", "عين", "نجم", "طير"};
        const QStringList rootsOf{"شمس", "قمر", "نخل", "جبل", "بحر", "سفن", "شجر", "عين", "نجم", "طير"};
        constexpr int verses[] = {265, 866, 888, 1028, 57, 171, 42, 4951, 1917, 267};
        photoRows = {};
        for (int i = 0; i < words.size(); ++i)
            photoRows.append(photo(words[i], rootsOf[i], service.url(QStringLiteral("/img/%1.png").arg(i)).toString(), verses[i]));
    }

    void shot(const QString& name) {
        FakeService::waitUntil([] { return false; }, 120);
        navtest::settle();
        EXPECT_TRUE(testing_support::saveShot(root->grab(), QStringLiteral("walk_%1_%2.png").arg(++shots_, 2, 10, QChar('0')).arg(name)));
    }
    QString topName() const { return root->nav().stack().back().name; }
    template <class T>
    T* shown(const char* name = nullptr) const {
        for (T* w : root->findChildren<T*>(name ? QString::fromLatin1(name) : QString()))
            if (w->isVisible()) return w;
        return nullptr;
    }
    // The pointer, as a person uses it: a press and a release where the widget is drawn.
    static void click(QWidget* w, std::optional<QPoint> at = std::nullopt) {
        ASSERT_TRUE(w);
        ASSERT_TRUE(w->isVisible()) << qPrintable(w->objectName());
        QTest::mouseClick(w, Qt::LeftButton, {}, at.value_or(w->rect().center()));
        navtest::settle();
    }
    static void wheel(QWidget* w, QPoint at, int notches) {
        const QPoint global = w->mapToGlobal(at);
        QWheelEvent e(at, global, QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
        navtest::settle();
    }
    // A press, moves in steps and a release, all sent where the press landed (as the pointer's
    // grab does), each at the same point of the screen however that widget has moved since.
    static void drag(QWidget* w, QPoint from, QPoint to, int steps = 10) {
        QPointer<QWidget> alive = w;
        const QPoint start = w->mapToGlobal(from), end = w->mapToGlobal(to);
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        for (int i = 1; i <= steps && alive; ++i) {
            const QPoint global = start + (end - start) * i / steps;
            QMouseEvent move(QEvent::MouseMove, w->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(w, &move);
            QTest::qWait(8);
        }
        ASSERT_TRUE(alive) << "the widget under the pointer went during the drag";
        QTest::mouseRelease(w, Qt::LeftButton, {}, w->mapFromGlobal(end));
        navtest::settle();
    }
    // Typing, one character at a time (the test library's own typing knows only ASCII).
    static void type(QWidget* w, const QString& text) {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &release);
        }
        navtest::settle();
    }
    // The deck may close meanwhile (after its last card): watched through a guard.
    static void settleDeck(QPointer<WordImageDetailScreen> d) {
        FakeService::waitUntil([&] { return !d || !d->deck()->isAnimating(); }, 2000);
        navtest::settle();
    }
    static std::string tally(WordImageDetailScreen* d) { return d->tallyText().toStdString(); }
    static QPoint centreOf(QWidget* w, QWidget* in) { return w->mapTo(in, w->rect().center()); }

    std::shared_ptr<ToolsController> tools;
    std::unique_ptr<roots_testing::ShippedData> shipped;
    std::unique_ptr<RootsRepository> rootsRepository;
    std::unique_ptr<QuranRepository> quranRepository;
    std::shared_ptr<RootsController> roots;
    int transitionMs_ = 0;
    int shots_ = 0;
};

TEST_F(WordImageWalkTest, ALearnerReachesTheCardsAndGoesThroughTheDeckByMouseWithTheServiceDownThenUp) {
    auth->signIn(77);
    bulkFails = true;
    root->resize(700, 900);
    navtest::settle();
    // The learning section, as the tools tab opens it.
    tools->openSection(ToolsSection::learning);
    navtest::settle();
    ASSERT_EQ(topName(), "/tools/learning");
    LearningScreen* launcher = shown<LearningScreen>();
    ASSERT_TRUE(launcher);
    ASSERT_TRUE(FakeService::waitUntil([&] { return service.count("GET", "/v2/root-photo") > 0 && idle(); }));
    navtest::settle();
    shot("launcher_down");

    // The wheel moves the page; the word-and-image card is clicked where it is drawn.
    QScrollBar* pageBar = launcher->scrollArea()->verticalScrollBar();
    RootCard* wordImage = nullptr;
    for (RootCard* c : launcher->cards())
        if (c->data().category == RootCategory::wordImage) wordImage = c;
    ASSERT_TRUE(wordImage);
    // The photos could not be fetched: the card says so with a retry, not a count of 0.
    EXPECT_TRUE(wordImage->data().countText.isEmpty());
    EXPECT_FALSE(wordImage->failureTitle().isEmpty());
    ASSERT_TRUE(wordImage->retryButton());
    EXPECT_TRUE(wordImage->retryButton()->isVisible());
    if (pageBar->maximum() > 0) {
        wheel(launcher->scrollArea()->viewport(), QPoint(100, 100), -2);
        EXPECT_GT(pageBar->value(), 0);
        wheel(launcher->scrollArea()->viewport(), QPoint(100, 100), 4);
        EXPECT_EQ(pageBar->value(), 0);
    }
    // With nothing loaded and the service down, the pairs and difference cards ask again, say
    // why they could not (not that there is nothing), and open nothing.
    snackMessages();
    for (auto [category, message] : {std::pair{RootCategory::binary, "حدث خطأ غير متوقع"},
                                     std::pair{RootCategory::difference, "حدث خطأ غير متوقع"}}) {
        RootCard* card = nullptr;
        for (RootCard* c : launcher->cards())
            if (!card && c->data().category == category) card = c;
        ASSERT_TRUE(card);
        launcher->scrollArea()->ensureWidgetVisible(card);
        navtest::settle();
        click(card);
        EXPECT_EQ(topName(), "/tools/learning");
        EXPECT_FALSE(sheet());
        QStringList said;
        FakeService::waitUntil([&] {
            said = snackMessages();
            return !said.isEmpty();
        });
        EXPECT_EQ(said, QStringList{QString::fromUtf8(message)});
        EXPECT_EQ(topName(), "/tools/learning");
    }
    launcher->scrollArea()->ensureWidgetVisible(wordImage);
    navtest::settle();
    click(wordImage);
    ASSERT_EQ(topName(), "/word-image");
    WordImageListScreen* list = shown<WordImageListScreen>();
    ASSERT_TRUE(list);
    ASSERT_TRUE(FakeService::waitUntil([&] {
        navtest::settle();
        return !learning->isLoadingRootPhotos.peek() && list->findChild<LoadErrorState*>();
    }));
    navtest::settle();
    // Down is not empty: the error state with its retry, not "no cards".
    EXPECT_FALSE(list->message()->isVisible());
    ASSERT_TRUE(list->findChild<LoadErrorState*>());
    EXPECT_TRUE(list->findChild<LoadErrorState*>()->isVisible());
    shot("list_down");

    // The service is back. The app bar's back and the card again open a list that loads.
    serviceBack();
    click(shown<QWidget>("appBarBack"));
    ASSERT_EQ(topName(), "/tools/learning");
    click(wordImage);
    ASSERT_EQ(topName(), "/word-image");
    list = shown<WordImageListScreen>();
    ASSERT_TRUE(list);
    ASSERT_TRUE(FakeService::waitUntil([&] { return list->grid()->photos().size() == 10; }));
    navtest::settle();
    EXPECT_FALSE(list->message()->isVisible());
    shot("list_up");

    // A click in the field and typing search; a query with no card says so; the clear button
    // empties the field and keeps the typing there.
    QLineEdit* edit = list->searchField()->edit();
    click(edit);
    EXPECT_TRUE(edit->hasFocus());
    type(edit, QStringLiteral("ش"));
    navtest::settle();
    EXPECT_EQ(list->grid()->photos().size(), 2);  // شمس, شجرة
    shot("list_search");
    type(edit, QStringLiteral("زيتونة"));
    navtest::settle();
    EXPECT_TRUE(list->message()->isVisible());
    EXPECT_EQ(list->message()->text(), "لا توجد بطاقة تطابق «شزيتونة»");
    shot("list_nomatch");
    click(list->findChild<QWidget*>("wordImage.clear"));
    EXPECT_EQ(list->query(), "");
    EXPECT_EQ(list->grid()->photos().size(), 10);
    EXPECT_FALSE(list->findChild<QWidget*>("wordImage.clear")->isVisible());
    EXPECT_TRUE(edit->hasFocus());

    // The wheel scrolls the tiles; a pull at the top refreshes without opening a tile.
    QScrollBar* tilesBar = list->scrollArea()->verticalScrollBar();
    ASSERT_GT(tilesBar->maximum(), 0);
    QWidget* tilesView = list->scrollArea()->viewport();
    wheel(tilesView, QPoint(tilesView->width() / 2, 100), -3);
    EXPECT_GT(tilesBar->value(), 0);
    wheel(tilesView, QPoint(tilesView->width() / 2, 100), 10);
    EXPECT_EQ(tilesBar->value(), 0);
    const int fetches = service.count("GET", "/v2/root-photo");
    const QPoint pullFrom = list->grid()->tileRect(0).center().toPoint();
    drag(list->grid(), pullFrom, pullFrom + QPoint(0, 260));
    ASSERT_TRUE(FakeService::waitUntil([&] { return service.count("GET", "/v2/root-photo") > fetches && !learning->isLoadingRootPhotos.peek(); }));
    navtest::settle();
    EXPECT_EQ(topName(), "/word-image");

    // A press carried from one tile onto the next opens neither.
    const QPoint first = list->grid()->tileRect(0).center().toPoint(), second = list->grid()->tileRect(1).center().toPoint();
    drag(list->grid(), first, second);
    EXPECT_EQ(topName(), "/word-image");

    // The third tile opens the deck there.
    click(list->grid(), list->grid()->tileRect(2).center().toPoint());
    ASSERT_EQ(topName(), "/word-image/deck");
    WordImageDetailScreen* deck = shown<WordImageDetailScreen>();
    ASSERT_TRUE(deck);
    settleDeck(deck);
    EXPECT_EQ(tally(deck), "البطاقة 3 من 10 · قرأت 0");
    shot("deck");

    // "التالي" reads the card; the save fails with the service down: the message shows and the
    // card stays read.
    snackMessages();  // the earlier failures' bars
    click(deck->nextButton());
    settleDeck(deck);
    EXPECT_EQ(tally(deck), "البطاقة 4 من 10 · قرأت 1");
    ASSERT_TRUE(FakeService::waitUntil([&] { return root->nav().currentSnackBar() != nullptr; }, 2000));
    shot("deck_save_failed");
    EXPECT_TRUE(snackMessages().contains(QStringLiteral("حدث خطأ غير متوقع، إذا استمر الخطأ تواصل مع فريق الدعم")));
    bulkFails = false;
    // "تراجع" takes it back.
    click(deck->backButton());
    settleDeck(deck);
    EXPECT_EQ(tally(deck), "البطاقة 3 من 10 · قرأت 0");

    // A drag to the right reads the card; a drag to the left only points at "تراجع".
    QWidget* card = deck->deck()->topCard();
    ASSERT_TRUE(card);
    const QPoint mid = centreOf(card, deck->deck());
    drag(deck->deck(), mid, mid + QPoint(deck->deck()->width() / 2, 0));
    settleDeck(deck);
    EXPECT_EQ(tally(deck), "البطاقة 4 من 10 · قرأت 1");
    const int saves = service.count("POST", "/v2/progress/bulk");
    drag(deck->deck(), mid, mid - QPoint(deck->deck()->width() / 2, 0));
    settleDeck(deck);
    EXPECT_TRUE(deck->isBackHintShown());
    EXPECT_EQ(tally(deck), "البطاقة 4 من 10 · قرأت 1");
    shot("deck_back_hint");

    // A drag that starts on the card's text swipes too, and the arrow keys still move the deck
    // after the pointer has been on the card.
    card = deck->deck()->topCard();
    auto* body = card->findChild<QWidget*>("wordImage.body");
    ASSERT_TRUE(body);
    QWidget* text = qobject_cast<QScrollArea*>(body)->viewport();
    const QPoint onText = text->rect().center();
    drag(text, onText, onText + QPoint(deck->deck()->width() / 2, 0));
    settleDeck(deck);
    EXPECT_EQ(tally(deck), "البطاقة 5 من 10 · قرأت 2");
    card = deck->deck()->topCard();
    click(qobject_cast<QScrollArea*>(card->findChild<QWidget*>("wordImage.body"))->viewport());
    settleDeck(deck);
    EXPECT_EQ(QApplication::focusWidget(), deck)
        << "the keys went to " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing")
        << " " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "");
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : deck, Qt::Key_Right);
    settleDeck(deck);
    EXPECT_EQ(tally(deck), "البطاقة 6 من 10 · قرأت 3");
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : deck, Qt::Key_Left);
    settleDeck(deck);
    EXPECT_EQ(tally(deck), "البطاقة 5 من 10 · قرأت 2");
    EXPECT_GE(service.count("POST", "/v2/progress/bulk"), saves + 1);

    // "تفاصيل أكثر" opens the card's root; back from there returns to the same card, and the
    // keys still move it.
    card = deck->deck()->topCard();
    click(card->findChild<QPushButton*>("wordImage.more"));
    ASSERT_TRUE(FakeService::waitUntil([&] { return topName() == QLatin1String(kRootDetailsRoute); }, 3000));
    navtest::settle();
    shot("root_details");
    root->nav().pop();
    navtest::settle();
    ASSERT_EQ(topName(), "/word-image/deck");
    EXPECT_EQ(tally(deck), "البطاقة 5 من 10 · قرأت 2");
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : deck, Qt::Key_Right);
    settleDeck(deck);
    EXPECT_EQ(tally(deck), "البطاقة 6 من 10 · قرأت 3");
    shot("deck_after_root");

    // "التالي" on the last card closes the deck with its praise; the list is back with the
    // keyboard still in it.
    snackMessages();
    QPointer<WordImageDetailScreen> open = deck;
    for (int i = 0; i < 10 && open; ++i) {
        click(open->nextButton());
        if (open) settleDeck(open);
    }
    ASSERT_TRUE(FakeService::waitUntil([&] { return topName() == QLatin1String("/word-image"); }, 3000));
    navtest::settle();
    EXPECT_TRUE(snackMessages().contains(WordImageDetailScreen::kDone));
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && list->isAncestorOf(focus)) << (focus ? focus->metaObject()->className() : "no focus");
    shot("list_after_deck");
}

// The featured carousel by mouse: a drag pages it from either slide without opening one, a dot
// pages it back, and a click opens the slide's own page.
TEST_F(WordImageWalkTest, TheCarouselPagesByDragAndDotAndOpensItsSlidesByClick) {
    ToolsController::setCompetitionPageBuilder([](const CompetitionModel& c) { return navtest::label(c.name); });
    competitions->competition = CompetitionModel{QStringLiteral("مسابقة مفردات الربيع"), {CompetitionTopic{}}};
    root->resize(700, 900);
    tools->openSection(ToolsSection::learning);
    navtest::settle();
    LearningScreen* launcher = shown<LearningScreen>();
    ASSERT_TRUE(launcher);
    FeaturedLearningCarousel* carousel = launcher->carousel();
    ASSERT_TRUE(carousel && carousel->pager() && carousel->dots());
    auto settlePager = [&] {
        FakeService::waitUntil([] { return false; }, 700);
        navtest::settle();
    };
    EXPECT_EQ(carousel->currentSlide(), 0);
    shot("carousel_competition");

    // A drag across the competition slide moves to the practice slide and opens nothing.
    auto* competition = shown<QWidget>("carousel.competition");
    ASSERT_TRUE(competition);
    const QPoint c = competition->rect().center();
    drag(competition, c, c + QPoint(competition->width() / 2, 0));
    settlePager();
    EXPECT_EQ(topName(), "/tools/learning");
    EXPECT_EQ(carousel->currentSlide(), 1);
    EXPECT_EQ(carousel->dots()->current(), 1);
    shot("carousel_practice");

    // The same from the practice slide.
    auto* practice = shown<QWidget>("carousel.practice");
    ASSERT_TRUE(practice);
    const QPoint p = practice->rect().center();
    drag(practice, p, p + QPoint(practice->width() / 2, 0));
    settlePager();
    EXPECT_EQ(topName(), "/tools/learning");
    EXPECT_EQ(carousel->currentSlide(), 0);

    // The other dot pages to the practice slide; a click there opens the practice hub.
    QWidget* dots = carousel->dots();
    const int otherDot = dots->width() / 2 - 12;  // right to left: the second dot stands left of the middle
    click(dots, QPoint(otherDot, dots->height() / 2));
    settlePager();
    EXPECT_EQ(carousel->currentSlide(), 1);
    click(shown<QWidget>("carousel.practice"));
    EXPECT_EQ(topName(), "/practice-hub");
    root->nav().pop();
    navtest::settle();

    // Back on the competition slide, a click opens the competition.
    click(dots, QPoint(dots->width() / 2 + 12, dots->height() / 2));
    settlePager();
    EXPECT_EQ(carousel->currentSlide(), 0);
    click(shown<QWidget>("carousel.competition"));
    EXPECT_EQ(topName(), "/competition");
    ToolsController::setCompetitionPageBuilder({});
}

}  // namespace
}  // namespace tools_testing
