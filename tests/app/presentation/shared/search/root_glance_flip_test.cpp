/*
 * Tests two views of a root: the glance, which shows its meaning and count from the offline pool,
 * and the flip card, which grows out of a tapped view, turns over and shows fetched definitions.
 * What a glance does in its first frame depends on a warm flag shared by all glances, so its
 * fixture resets that flag before and after each test. The card runs on a virtual clock: open()
 * starts the opening coroutine, runFrames() moves the growth and the turn along, and closed
 * becomes true only once that coroutine has ended. The count wording and the card size are plain
 * functions, tested without a fixture.
 */
#include "app/data/services/root_pool.service.h"
#include "app/infrastructure/widgets/load_error_state.widget.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/presentation/shared/root_flip_card.widget.h"
#include "app/presentation/shared/root_glance.h"
#include "platform/markdown/markdown.view.h"
#include "tests/app/presentation/shared/search/search_screens_fixture.h"
#include "tests/support/user_input.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace {

using namespace search_testing;

class RootGlanceTest : public SearchScreensTest {
protected:
    void SetUp() override {
        SearchScreensTest::SetUp();
        if (IsSkipped()) return;
        // The warm flag outlives a glance and a test. Without the reset, the first glance of a
        // test could be loading or shown depending on which tests ran before.
        RootGlance::setPoolWarmForTesting(false);
        platform::Registry::instance().lazyPut<RootPoolService>([] { return std::make_shared<RootPoolService>(); }, {}, true);
    }
    void TearDown() override {
        platform::Registry::instance().remove<RootPoolService>({}, true);
        RootGlance::setPoolWarmForTesting(false);
        SearchScreensTest::TearDown();
    }
    // Settled means no longer loading, so it may be shown or empty; the caller has to check which.
    bool waitSettled(RootGlance* g) {
        return testing_support::FakeService::waitUntil([&] {
            settle(1);
            return g->state() != RootGlance::State::loading;
        });
    }
};

TEST_F(RootGlanceTest, AWarmPoolPaintsTheGlanceInItsFirstFrame) {
    RootGlance first({QStringLiteral("قول")});
    EXPECT_EQ(first.state(), RootGlance::State::loading);  // the first glance of a run warms the pool
    ASSERT_TRUE(waitSettled(&first));
    ASSERT_EQ(first.state(), RootGlance::State::shown);
    RootPoolService* pool = platform::find<RootPoolService>();
    EXPECT_EQ(first.meaningText(), pool->meaningFor(QStringLiteral("قول")).value_or(QString()).trimmed());
    const qint64 n = pool->occurrencesFor(QStringLiteral("قول")).value_or(0);
    // Rules out the fallback of 0 in the line above, with which the comparison of the count text
    // would prove little.
    ASSERT_GT(n, 0);
    EXPECT_EQ(first.countText(), QStringLiteral("ورد في القرآن ") + arabicRepetitionCount(int(n)));
    ASSERT_TRUE(RootGlance::poolWarm());
    // Warm: the next glance answers at construction, and its first frame shows the text.
    RootGlance::Options o;
    o.root = QStringLiteral("علم");
    o.maxLines = 2;
    o.heading = new QLabel(QStringLiteral("المعنى"));
    RootGlance second(o);
    EXPECT_EQ(second.state(), RootGlance::State::shown);
    second.resize(360, 120);
    second.show();
    // The layout is applied by hand because the picture is taken without a turn of the event loop;
    // otherwise the labels might not have their places yet.
    second.layout()->activate();
    const QImage frame = second.grab().toImage();
    // Counts dark pixels on every second row and column; more than 20 means that text was drawn.
    // The alpha test matters, since a fully transparent pixel can have a grey value of 0 and would
    // pass as dark.
    int inked = 0;
    for (int y = 0; y < frame.height(); y += 2)
        for (int x = 0; x < frame.width(); x += 2) inked += qAlpha(frame.pixel(x, y)) > 0 && qGray(frame.pixel(x, y)) < 160;
    EXPECT_GT(inked, 20);
    testing_support::saveShot(frame, QStringLiteral("glance-warm.png"));
    // A root the pool does not hold shows nothing at all.
    second.setRoot(QStringLiteral("ظظظ"));
    EXPECT_EQ(second.state(), RootGlance::State::empty);
}

TEST_F(RootGlanceTest, WithoutTheOfflineDatabaseNothingShowsFromTheFirstFrame) {
    // Taken away before the glance is built, so that empty is already its state at construction,
    // with no loading phase in between.
    withoutOfflineDatabase();
    RootGlance g({QStringLiteral("قول")});
    EXPECT_EQ(g.state(), RootGlance::State::empty);
    EXPECT_FALSE(g.findChild<QWidget*>(QStringLiteral("rootGlance.meaning")));
}

TEST(CountedPhrasesTest, TheCountLineReadsLikeArabic) {
    // One sample for each wording: 1 and 2 are words without a digit, 7 takes the plural and 11
    // goes back to the singular.
    const std::pair<int, const char*> cases[] = {{1, "مرة واحدة"}, {2, "مرتين"}, {7, "7 مرات"}, {11, "11 مرة"}};
    for (const auto& [n, text] : cases) EXPECT_EQ(arabicRepetitionCount(n), QString::fromUtf8(text)) << n;
}

// --- Flip card -------------------------------------------------------------------------------

TEST(RootFlipCardSizeTest, SizesByWindowClass) {
    struct Case {
        QSizeF window, card;
    };
    // The height is 1.24 times the width where the window has room: 328 gives 406.72 and 480 gives
    // 595.2. In low windows it is cut: a card 400 wide would be 496 high, but gets 452 in a window
    // of height 500 and 260 in one of 280.
    const Case cases[] = {{{400, 800}, {328, 406.72}}, {{700, 500}, {400, 452}}, {{1920, 1080}, {480, 595.2}}, {{700, 280}, {400, 260}}};
    for (const Case& c : cases) {
        const QSizeF s = rootFlipCardSize(c.window, QMarginsF());
        EXPECT_NEAR(s.width(), c.card.width(), 1e-9) << c.window.width();
        EXPECT_NEAR(s.height(), c.card.height(), 1e-9) << c.window.width();
    }
    RootDefinitionModel blank, real;
    // A definition of nothing but spaces counts as none, so the search for the first one passes
    // over it.
    blank.def = QStringLiteral("   ");
    real.def = QStringLiteral("القول: الكلام");
    EXPECT_FALSE(firstRootDefinition({blank}).has_value());
    EXPECT_EQ(firstRootDefinition({blank, real})->def, real.def);
}

class RootFlipCardTest : public SearchScreensTest {
protected:
    void SetUp() override {
        SearchScreensTest::SetUp();
        if (IsSkipped()) return;
        // The button sits on the surface of the current page, so the card has a real place in the
        // window to grow from and shrink back to.
        source = new QPushButton(QStringLiteral("قول"), nav().surfaceOf(nav().current().id));
        source->setGeometry(40, 60, 120, 40);
        source->show();
        settle();
    }
    RootFlipCardOverlay* open(QList<RootDefinitionModel> definitions) {
        auto load = [definitions](QString) -> QCoro::Task<Result<QList<RootDefinitionModel>>> { co_return definitions; };
        return openWith(load);
    }
    RootFlipCardOverlay* openWith(RootDefinitionsLoader load) {
        // The card calls this builder when it builds its back, which actionBuilds counts. The
        // first action gets the card's own close function and so dismisses it; the second only
        // counts and leaves the card open.
        auto actions = [this](std::function<void()> close) {
            ++actionBuilds;
            return QList<RootFlipCardAction>{{QStringLiteral("check"), QStringLiteral("حفظته"), QColor(0xFF3CB44B), close},
                                             {QStringLiteral("repeat-2"), QStringLiteral("للمراجعة"), std::nullopt, [this] { ++kept; }}};
        };
        // Reset for each opening, because some tests open several cards and wait for each to
        // close.
        closed = false;
        // The task is not awaited, since it lasts as long as the card does; settle() gives the
        // overlay time to appear before it is looked up.
        runOpen(actions, load);
        settle(4);
        return root->findChild<RootFlipCardOverlay*>();
    }
    // The parameters are taken by value so that they live in the coroutine's frame while it is
    // suspended. It writes to the fixture when it resumes, so the fixture must still exist then.
    QCoro::Task<> runOpen(RootFlipActionsBuilder actions, RootDefinitionsLoader load) {
        QCoro::Task<> opening = openRootFlipCard(QColor(0xFF6A4BD8), actions, load, source, QStringLiteral("قول"));
        co_await std::move(opening);
        closed = true;
    }
    // One text with bold markup, a link to a file and a raw HTML tag, so a single card shows how
    // the back treats each of them.
    static QList<RootDefinitionModel> oneDefinition() {
        RootDefinitionModel d;
        d.def = QStringLiteral("**القول** هو الكلام على الترتيب، وكل لفظ نطق به اللسان تامّاً كان أو ناقصاً.\n\n"
                               "[رابط](file:///etc/passwd) و<b>وسم</b>");
        d.source.name = QStringLiteral("لسان العرب");
        return {d};
    }

    // The clock comes before its scope object so that it is destroyed after it. As members, both
    // are in place before SetUp runs.
    platform::VirtualClock clock;
    platform::ScopedClock scoped{clock};
    // The page surface owns the button and one test deletes it, so this pointer has to become null
    // by itself.
    QPointer<QPushButton> source;
    bool closed = false;
    int actionBuilds = 0, kept = 0;
};

TEST_F(RootFlipCardTest, GrowsThenTurnsByItselfAndTapsTurnItOnlyAtRest) {
    resizeWindow({400, 800});
    RootFlipCardOverlay* card = open(oneDefinition());
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->isGrowing());
    EXPECT_NEAR(card->cardRect().width(), 120, 2);  // it starts on the tapped view
    // At 176 the card is still growing. The next 180 bring the total to 356, past the end of the
    // growth, and the turn has begun on its own.
    runFrames(clock, 176);
    EXPECT_GT(card->growValue(), 0.5);
    EXPECT_LT(card->growValue(), 1.0);
    runFrames(clock, 180);
    EXPECT_FALSE(card->isGrowing());
    // 328 is the card width that the size test expects for a window 400 wide.
    EXPECT_NEAR(card->cardRect().width(), 328, 0.01);
    EXPECT_TRUE(card->isFlipping());
    // If this call were obeyed the turn would reverse; the later check that the value reaches 1.0
    // shows that it was ignored.
    card->toggleFlip();  // while it turns: nothing
    runFrames(clock, 260);
    EXPECT_GT(card->flipValue(), 0.3);
    EXPECT_LT(card->flipValue(), 0.7);
    testing_support::saveShot(windowShot(), QStringLiteral("flip-400-turning.png"));
    runFrames(clock, 300);
    EXPECT_DOUBLE_EQ(card->flipValue(), 1.0);
    settle(4);
    ASSERT_TRUE(card->back()->findChild<QWidget*>(QStringLiteral("flip.back.text")));
    // From here on this local hides the fixture's button of the same name.
    auto* source = card->back()->findChild<QLabel*>(QStringLiteral("flip.back.source"));
    ASSERT_TRUE(source);
    EXPECT_EQ(source->text(), "لسان العرب");
    // The Markdown is read without raw HTML (the tag stays text) and loads nothing it names.
    auto* text = card->back()->findChild<platform::MarkdownView*>(QStringLiteral("flip.back.text"));
    EXPECT_TRUE(text->toPlainText().contains("<b>"));
    EXPECT_TRUE(text->toPlainText().contains("القول"));
    EXPECT_EQ(text->sealedDocument()->refusedResources(), 0);
    for (bool dark : {false, true}) {
        setDark(dark);
        testing_support::saveShot(windowShot(), QStringLiteral("flip-400-back-%1.png").arg(dark ? "dark" : "light"));
    }
    setDark(false);
    // An action that does not close leaves the card open; Enter turns it back.
    const int builds = actionBuilds;
    QList<QWidget*> buttons = card->back()->findChildren<QWidget*>(QStringLiteral("flip.action"));
    ASSERT_EQ(buttons.size(), 2);
    // The second button is the action that only counts, so kept goes up and the card stays open.
    click(buttons[1]);
    EXPECT_EQ(kept, 1);
    EXPECT_FALSE(card->isDismissing());
    // Return turns the card to its front and Space, further down, to its back again. 540 covers
    // one whole turn.
    QTest::keyClick(card, Qt::Key_Return);
    runFrames(clock, 540);
    settle(4);
    EXPECT_DOUBLE_EQ(card->flipValue(), 0.0);
    for (bool dark : {false, true}) {
        setDark(dark);
        testing_support::saveShot(windowShot(), QStringLiteral("flip-400-front-%1.png").arg(dark ? "dark" : "light"));
    }
    setDark(false);
    QTest::keyClick(card, Qt::Key_Space);
    runFrames(clock, 540);
    settle(4);
    EXPECT_GT(actionBuilds, builds);  // the back was built again
    // Its close action dismisses; a second request does nothing.
    click(card->back()->findChildren<QWidget*>(QStringLiteral("flip.action"))[0]);
    EXPECT_TRUE(card->isDismissing());
    // The clock does not move between the two readings, so an equal value shows that the second
    // dismissal neither restarted the shrinking nor jumped ahead.
    const double g = card->growValue();
    card->dismiss();
    EXPECT_DOUBLE_EQ(card->growValue(), g);
    runFrames(clock, 360);
    settle(6);
    EXPECT_TRUE(closed);
}

TEST_F(RootFlipCardTest, AFetchThatFailedSaysWhyWithARetryAndOneThatFoundNothingSaysThereIsNoMeaning) {
    resizeWindow({1400, 900});
    const QString noMeaning = QStringLiteral("لا يتوفر معنى لهذا الجذر حالياً");
    // isVisibleTo asks whether a label would show if w itself were shown, so hidden labels are
    // left out whether or not the back is on screen at that moment.
    auto texts = [](QWidget* w) {
        QStringList out;
        for (QLabel* l : w->findChildren<QLabel*>())
            if (l->isVisibleTo(w)) out << l->text();
        return out;
    };
    struct Case {
        const char* name;
        Failure failure;
        FailureCause cause;
    };
    // The two failures differ in kind: one carries the status 503, the other only a message about
    // a refused connection. The card has to name a different cause for each.
    const Case cases[] = {{"503", ServerFailure(QStringLiteral("Service Unavailable"), 503), FailureCause::service},
                          {"unreachable", UnknownFailure(QStringLiteral("Connection refused")), FailureCause::unreachable}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The loader holds asked and down by reference, since the retry calls it again and must
        // see that down has changed. Both are locals of the loop, so the card is closed before the
        // round ends.
        int asked = 0;
        bool down = true;
        const Failure failure = c.failure;
        RootFlipCardOverlay* card = openWith([&asked, &down, failure](QString) -> QCoro::Task<Result<QList<RootDefinitionModel>>> {
            ++asked;
            if (down) co_return fail(failure);
            co_return oneDefinition();
        });
        ASSERT_TRUE(card);
        // 900 is enough for the growth, about 360, and the turn of 540 that follows it.
        runFrames(clock, 900);
        settle(4);
        EXPECT_TRUE(card->isFailed());
        auto* error = card->back()->findChild<LoadErrorState*>(QStringLiteral("flip.back.error"));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->cause(), c.cause);
        EXPECT_FALSE(error->text().isEmpty());
        // A failed fetch must not read like a root without a meaning, so the text for an empty
        // result has to be absent here.
        EXPECT_FALSE(texts(card->back()).contains(noMeaning));
        EXPECT_FALSE(card->back()->findChild<QLabel*>(QStringLiteral("flip.back.none")));
        // The actions still work beside the failure.
        EXPECT_EQ(card->back()->findChildren<QWidget*>(QStringLiteral("flip.action")).size(), 2);
        testing_support::saveShot(windowShot(), QStringLiteral("flip-1400-failed-%1.png").arg(QString::fromLatin1(c.name)));
        // The retry asks again and shows what came.
        down = false;
        ASSERT_TRUE(error->retryButton());
        testing_support::userClick(error->retryButton());
        settle(6);
        // One call for the opening and one for the retry; a higher number would mean that the card
        // asks again unprompted.
        EXPECT_EQ(asked, 2);
        EXPECT_FALSE(card->isFailed());
        EXPECT_TRUE(card->back()->findChild<QWidget*>(QStringLiteral("flip.back.text")));
        EXPECT_FALSE(card->back()->findChild<LoadErrorState*>());
        card->dismiss();
        runFrames(clock, 360);
        settle(6);
        EXPECT_TRUE(closed);
    }
    // A fetch that succeeded with nothing keeps the empty text and offers no retry.
    RootFlipCardOverlay* card = open({});
    runFrames(clock, 900);
    settle(4);
    EXPECT_FALSE(card->isFailed());
    EXPECT_TRUE(texts(card->back()).contains(noMeaning));
    EXPECT_FALSE(card->back()->findChild<LoadErrorState*>());
}

TEST_F(RootFlipCardTest, EscapeDuringTheGrowthShrinksBackWithoutTurning) {
    resizeWindow({1400, 900});
    RootFlipCardOverlay* card = open({});
    // 160 stops inside the growth, which the first card test still finds under way at 176, so the
    // turn has not begun.
    runFrames(clock, 160);
    const double grownTo = card->growValue();
    ASSERT_GT(grownTo, 0.0);
    // The card holds the keyboard while it is open.
    root->activateWindow();
    card->setFocus();
    QTest::keyClick(card, Qt::Key_Escape);
    EXPECT_TRUE(card->isDismissing());
    // Watched frame by frame while it lives: the closed card is gone, its state with it.
    const QPointer<RootFlipCardOverlay> alive(card);
    double turned = 0;
    // The card may be deleted during any of these frames, so the pointer is checked before and
    // after each step. Keeping the largest flip value also catches a turn that started and went
    // back. The limit of 400 leaves room beyond the 360 that other tests give a dismissal.
    for (int t = 0; t < 400 && alive; t += 16) {
        runFrames(clock, 16);
        if (alive) turned = std::max(turned, alive->flipValue());
    }
    settle(6);
    EXPECT_DOUBLE_EQ(turned, 0.0);
    EXPECT_TRUE(closed);
}

TEST_F(RootFlipCardTest, DismissalShrinksIntoTheViewWhereverItNowIs) {
    resizeWindow({1400, 900});
    RootFlipCardOverlay* card = open({});
    runFrames(clock, 900);
    settle(4);
    // Without a definition the back says so.
    EXPECT_TRUE(card->back()->findChild<QLabel*>(QStringLiteral("flip.back.none")));
    for (bool dark : {false, true}) {
        setDark(dark);
        testing_support::saveShot(windowShot(), QStringLiteral("flip-1400-back-%1.png").arg(dark ? "dark" : "light"));
        // The first Return turns to the front for its picture and the second turns back, so each
        // theme starts, and the loop ends, with the back showing.
        QTest::keyClick(card, Qt::Key_Return);
        runFrames(clock, 540);
        settle(4);
        testing_support::saveShot(windowShot(), QStringLiteral("flip-1400-front-%1.png").arg(dark ? "dark" : "light"));
        QTest::keyClick(card, Qt::Key_Return);
        runFrames(clock, 540);
        settle(4);
    }
    setDark(false);
    source->move(600, 500);
    card->dismiss();
    ASSERT_TRUE(card->origin());
    // The button was moved while the card was open, so a place remembered from the opening would
    // not match. The expected point is in window coordinates.
    EXPECT_EQ(card->origin()->topLeft(), source->mapTo(source->window(), QPoint(0, 0)));
    runFrames(clock, 360);
    settle(6);
    EXPECT_TRUE(closed);
    // The view gone and the window resized meanwhile: the card shrinks into the centre.
    card = open({});
    runFrames(clock, 900);
    // Deleting through data() also clears the fixture's pointer. The card was given the same
    // button and has to notice by itself that it is gone.
    delete source.data();
    resizeWindow({1300, 900});
    card->dismiss();
    EXPECT_FALSE(card->origin());
    runFrames(clock, 360);
    settle(6);
    EXPECT_TRUE(closed);
}

}  // namespace
