// The journey screen over a real controller, the shipped data and the fake service: a whole
// session by keyboard as a guest, pairs through the pager, the ending's choices, and
// screenshots at two widths in both themes.
#include "tests/app/presentation/learning_journey/journey_fixture.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/learning_journey/learning_journey.screen.h"
#include "app/presentation/learning_journey/widgets/swipe_deck.h"
#include "tests/support/shots.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace journey_testing;

namespace {

class JourneyScreenTest : public JourneyTest {
protected:
    static void SetUpTestSuite() {
        JourneyTest::SetUpTestSuite();
        AppTheme::loadFonts();
        AppTheme::instance().install();
    }
    std::unique_ptr<LearningJourneyScreen> open(const QVariantMap& args, QSize size = {480, 820}) {
        auto c = start(args);
        auto screen = std::make_unique<LearningJourneyScreen>(c);
        screen->resize(size);
        screen->show();
        screen->activateWindow();
        screen->setFocus();
        navtest::settle();
        return screen;
    }
    static bool settledDeck(LearningJourneyScreen& s) {
        return FakeService::waitUntil([&] { return !s.deck() || !s.deck()->isAnimating(); });
    }
    static void key(LearningJourneyScreen& s, Qt::Key k) {
        QTest::keyClick(&s, k);
        settledDeck(s);
        navtest::settle();
    }
};

TEST_F(JourneyScreenTest, AWholeSessionByKeyboardAsAGuest) {
    auto screen = open(QVariantMap{{"title", "جذور"}, {"type", "single"}, {"chunks", chunksOf({"كتب", "علم", "قول"})}});
    ASSERT_TRUE(screen->deck());
    EXPECT_EQ(screen->deck()->itemCount(), 3);
    EXPECT_EQ(screen->findChild<QLabel*>("journeyProgress")->text(), "1 / 3");
    key(*screen, Qt::Key_Right);
    EXPECT_EQ(screen->controller()->singleIndex.peek(), 1);
    key(*screen, Qt::Key_Left);  // back
    EXPECT_EQ(screen->controller()->singleIndex.peek(), 0);
    key(*screen, Qt::Key_Up);
    key(*screen, Qt::Key_Down);
    key(*screen, Qt::Key_Right);
    ASSERT_TRUE(FakeService::waitUntil([&] { return screen->findChild<QWidget*>("journeyCompletion") != nullptr; }));
    EXPECT_TRUE(screen->controller()->showConfetti.peek());
    EXPECT_EQ(JourneyGuestProgress::instance().levels().size(), 3);
    EXPECT_TRUE(screen->findChild<QPushButton*>("journeyGuestSignIn"));
    EXPECT_TRUE(screen->findChild<QPushButton*>("journeyRestart"));
    EXPECT_TRUE(postedLevels().isEmpty());
}

TEST_F(JourneyScreenTest, TheActionBarCarriesTheFourMovesAndTheRoundsLabels) {
    auto screen = open(QVariantMap{{"type", "single"}, {"chunks", chunksOf({"كتب", "علم"})}});
    EXPECT_EQ(screen->findChild<QLabel*>("journeyTitle")->text(), "رحلة التعلم");
    const struct {
        const char* name;
        const char* label;
    } moves[] = {{"journeyMove_next", "تعلمت"}, {"journeyMove_revision", "مراجعة"}, {"journeyMove_skip", "تخطي"},
                 {"journeyMove_back", "تراجع"}};
    for (const auto& m : moves) {
        auto* b = screen->findChild<QPushButton*>(m.name);
        ASSERT_TRUE(b) << m.name;
        EXPECT_EQ(b->text(), QString::fromUtf8(m.label));
    }
    screen->findChild<QPushButton*>("journeyMove_next")->click();
    settledDeck(*screen);
    navtest::settle();
    EXPECT_EQ(screen->controller()->singleIndex.peek(), 1);
}

TEST_F(JourneyScreenTest, PairsMoveThroughThePager) {
    auto screen = open(QVariantMap{{"type", "binary"},
                                   {"chunks", QVariantList{QVariantList{"كتب", "علم"}, QVariantList{"قول"}}}});
    EXPECT_FALSE(screen->deck());
    EXPECT_EQ(screen->findChild<QLabel*>("journeyProgress")->text(), "1 / 2");
    key(*screen, Qt::Key_Right);  // right-to-left: the forward action
    ASSERT_TRUE(FakeService::waitUntil([&] { return screen->controller()->currentChunkIndex.peek() == 1; }));
    navtest::settle();
    FakeService::waitUntil([] { return false; }, 50);
    bool missing = false;
    for (QLabel* l : screen->findChildren<QLabel*>())
        if (l->text() == "لا يوجد جذور للتعلم") missing = true;
    EXPECT_TRUE(missing);  // a pair with one root cannot be shown
}

TEST_F(JourneyScreenTest, Screenshots) {
    for (const bool dark : {false, true}) {
        AppTheme::instance().mode = dark ? ThemeMode::dark : ThemeMode::light;
        ASSERT_TRUE(FakeService::waitUntil([dark] { return AppTheme::instance().current().isDark() == dark; }));
        navtest::settle();
        for (const int width : {800, 1280}) {
            auto screen = open(QVariantMap{{"title", "جذور السورة"}, {"type", "single"}, {"chunks", chunksOf({"كتب", "علم"})}},
                               {width, 900});
            FakeService::waitUntil([] { return false; }, 150);
            EXPECT_TRUE(testing_support::saveShot(screen->grab(), QStringLiteral("journey_single_%1_%2.png")
                                                                      .arg(width)
                                                                      .arg(dark ? "dark" : "light")));
            runTask(screen->controller()->markEnded());
            navtest::settle();
            FakeService::waitUntil([] { return false; }, 100);
            EXPECT_TRUE(testing_support::saveShot(screen->grab(), QStringLiteral("journey_end_%1_%2.png")
                                                                      .arg(width)
                                                                      .arg(dark ? "dark" : "light")));
        }
    }
    AppTheme::instance().mode = ThemeMode::light;
}

}  // namespace
