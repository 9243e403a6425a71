// A new learner's first walk through the badges, on the real widgets and by real input: the
// membership screen opened from the app, the carousel moved by the arrow keys of whatever holds
// the keyboard, a tier opened with Enter and closed with Escape, a medal tile tapped, the coin
// dragged by the mouse and let go, and a call to action followed to its place. A picture is
// taken at each step for a person to look at.

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/kit_button.widget.h"
#include "app/presentation/membership/badge_medal.screen.h"
#include "app/presentation/membership/membership.screen.h"
#include "app/presentation/membership/widgets/medal_details.widget.h"
#include "app/presentation/membership/widgets/tier_carousel.widget.h"
#include "app/presentation/membership/widgets/tilt_medal.widget.h"
#include "platform/navigation/nav_root.h"
#include "platform/time/clock.h"
#include "platform/views/page_view.h"
#include "tests/platform/navigation/nav_test_support.h"
#include "tests/support/memory_storage.h"
#include "tests/support/shots.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace app;

namespace {

class MembershipWalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Registry::instance().reset();
        AppTheme::loadFonts();
        AppTheme::instance().install();
        AppTheme::instance().reduceMotion = false;
        root = std::make_unique<platform::NavRoot>();
        root->setLayoutDirection(Qt::RightToLeft);
        root->resize(800, 900);
        root->nav().setAnimationsEnabled(false);
        root->nav().setRoutes({navtest::page("/main"), navtest::page("/learning-path")});
        navtest::resultOf(root->nav().offAll("/main"));
        root->show();
        root->activateWindow();
        navtest::settle();
        kv = std::make_shared<testing_support::MemoryStorageProvider>();
        platform::Registry::instance().put<StorageProvider>(std::static_pointer_cast<StorageProvider>(kv));
    }
    void TearDown() override {
        root.reset();
        navtest::settle();
        platform::Registry::instance().reset();
        AppTheme::instance().mode = ThemeMode::light;
    }
    // Time passes in frames, as the screen would see it.
    void frames(qint64 ms) {
        for (qint64 t = 0; t < ms; t += 16) {
            clock.advance(16);
            navtest::settle();
        }
    }
    void shot(const QString& name) { EXPECT_TRUE(testing_support::saveShot(root->grab(), name)); }
    // A key as the learner presses it: to whatever holds the keyboard.
    void press(Qt::Key key) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        QTest::keyClick(focus, key);
        navtest::settle();
    }
    void moveMouse(QWidget* w, QPoint at) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(w, &move);
    }
    template <typename W>
    W* top() const {
        QWidget* s = root->nav().surfaceOf(root->nav().current().id);
        return s ? qobject_cast<W*>(s) : nullptr;
    }
    QStringList routeNames() const {
        QStringList names;
        for (const auto& r : root->nav().stack()) names << r.name;
        return names;
    }

    platform::VirtualClock clock;
    platform::ScopedClock useClock{clock};
    std::unique_ptr<platform::NavRoot> root;
    std::shared_ptr<testing_support::MemoryStorageProvider> kv;
};

}  // namespace

TEST_F(MembershipWalkTest, TheArrowKeysMoveTheCarouselFromTheFirstPress) {
    openMembershipScreen();
    navtest::settle();
    auto* screen = top<MembershipScreen>();
    ASSERT_TRUE(screen);
    TierCarousel* carousel = screen->carousel();
    // Wide: the carousel holds the keyboard as soon as the screen is open.
    EXPECT_EQ(QApplication::focusWidget(), carousel);
    EXPECT_FALSE(carousel->focusRingShown());
    shot("walk-1-opened.png");

    // Left, in a right-to-left layout, leads from the member card to silver.
    press(Qt::Key_Left);
    EXPECT_TRUE(carousel->focusRingShown());
    frames(160);
    const double between = screen->pagePosition();
    EXPECT_GT(between, 0.2);
    EXPECT_LT(between, 1.0);
    // Between two cards the bar wears the mix of their tints.
    EXPECT_EQ(screen->appBarColor(), membershipTintAt(false, between));
    shot("walk-2-moving.png");
    frames(320);
    EXPECT_EQ(carousel->pageIndex(), 1);
    EXPECT_DOUBLE_EQ(screen->pagePosition(), 1.0);
    EXPECT_EQ(screen->appBarColor(), membershipTintAt(false, 1));
    EXPECT_TRUE(carousel->arrow(false)->isEnabled());  // and back again
    shot("walk-3-silver.png");

    // Enter opens silver's details; they unfold, Escape closes them.
    press(Qt::Key_Return);
    auto* details = top<TierDetailsView>();
    ASSERT_TRUE(details);
    EXPECT_EQ(details->objectName(), QStringLiteral("tier-silver"));
    frames(TierDetailsView::kUnfoldDelayMs + TierDetailsView::kUnfoldMs + 100);
    EXPECT_DOUBLE_EQ(details->unfold(), 1.0);
    EXPECT_EQ(details->rows().first().text, QStringLiteral("تُفتح عند 5 نجوم — بقي 5 من رصيدك"));
    shot("walk-4-silver-details.png");
    press(Qt::Key_Escape);
    frames(400);
    EXPECT_EQ(top<MembershipScreen>(), screen);

    // The keyboard is back on the carousel: Left again goes on to gold, Right comes back.
    EXPECT_EQ(QApplication::focusWidget(), carousel);
    press(Qt::Key_Left);
    frames(400);
    EXPECT_EQ(carousel->pageIndex(), 2);
    shot("walk-5-gold.png");
    for (int i = 0; i < 2; ++i) {
        press(Qt::Key_Right);
        frames(400);
    }
    EXPECT_EQ(carousel->pageIndex(), 0);
    EXPECT_FALSE(carousel->arrow(false)->isEnabled());
}

TEST_F(MembershipWalkTest, ATappedMedalTurnsUnderTheMouseAndACallLeadsOn) {
    openMembershipScreen();
    navtest::settle();
    auto* screen = top<MembershipScreen>();
    ASSERT_TRUE(screen);
    BadgeMedalTile* tile = nullptr;
    for (BadgeMedalTile* t : screen->tiles())
        if (t->badge().spec().id == u"committed") tile = t;
    ASSERT_TRUE(tile);
    screen->scrollArea()->ensureWidgetVisible(tile);
    navtest::settle();
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->medalRect().center());
    navtest::settle();
    auto* medalScreen = top<BadgeMedalScreen>();
    ASSERT_TRUE(medalScreen);
    EXPECT_FALSE(medalScreen->allBadgesChip());  // from a tile
    frames(120);
    shot("walk-6-medal-flying.png");
    frames(650);
    shot("walk-7-medal.png");

    // A drag to the right by the mouse turns the coin until its back shows.
    TiltMedal* medal = medalScreen->medal();
    const QPoint c = medal->rect().center();
    QTest::mousePress(medal, Qt::LeftButton, {}, c);
    int x = 0;
    for (int i = 0; i < 8; ++i) {
        x += 10;
        frames(16);
        moveMouse(medal, c + QPoint(x, 0));
    }
    EXPECT_NEAR(medal->angle(), -0.88, 1e-6);
    EXPECT_FALSE(TiltMedal::foldSpin(medal->angle()).second);
    shot("walk-8-turning.png");
    for (int i = 0; i < 8; ++i) {
        x += 10;
        frames(16);
        moveMouse(medal, c + QPoint(x, 0));
    }
    EXPECT_TRUE(TiltMedal::foldSpin(medal->angle()).second);  // past about 143 px: the back
    shot("walk-9-back.png");

    // Let go while still moving: it coasts, then springs straight onto a face.
    QTest::mouseRelease(medal, Qt::LeftButton, {}, c + QPoint(x, 0));
    EXPECT_TRUE(medal->isSettling());
    frames(120);
    shot("walk-10-coasting.png");
    for (int i = 0; i < 300 && medal->isSettling(); ++i) frames(16);
    EXPECT_FALSE(medal->isSettling());
    const double rest = std::fmod(std::abs(medal->angle()), M_PI);
    EXPECT_LT(std::min(rest, M_PI - rest), 1e-2);
    shot("walk-11-settled.png");

    // Its call to action closes the medal and opens today's learning (the path, signed out).
    ASSERT_FALSE(medalScreen->ctaButtons().isEmpty());
    KitButton* cta = medalScreen->ctaButtons().first();
    EXPECT_EQ(cta->text(), QStringLiteral("ابدأ تعلّم اليوم"));
    QTest::mouseClick(cta, Qt::LeftButton);
    frames(400);
    EXPECT_EQ(routeNames(), QStringList({"/main", "/membership", "/learning-path"}));
    shot("walk-12-arrived.png");
}

TEST_F(MembershipWalkTest, TheIntroductionKeepsItsWholeHeightAtEveryWidth) {
    for (int w : {420, 800, 1280}) {
        root->resize(w, 900);
        navtest::settle();
        openMembershipScreen();
        navtest::settle();
        auto* screen = top<MembershipScreen>();
        ASSERT_TRUE(screen);
        MembershipIntroCard* card = screen->introCard();
        ASSERT_TRUE(card);
        EXPECT_LE(card->width(), MembershipScreen::kIntroMax) << w;
        EXPECT_EQ(card->height(), card->heightForWidth(card->width())) << w;
        EXPECT_GT(card->height(), 100) << w;
        // The carousel above and the first medals below leave it its room.
        const QWidget* content = screen->scrollArea()->widget();
        const int cardTop = card->mapTo(content, QPoint()).y(), cardBottom = cardTop + card->height();
        EXPECT_GE(cardTop, screen->carousel()->geometry().bottom()) << w;
        EXPECT_GT(screen->tiles().first()->mapTo(content, QPoint()).y(), cardBottom) << w;
        root->nav().pop();
        navtest::settle();
    }
}
