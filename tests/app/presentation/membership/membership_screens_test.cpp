// The membership screen, its carousel and details, the badge medal screen with its coin and its
// calls to action, and the levels roadmap: offscreen, right to left, on a virtual clock.

#include "app/data/services/coach.service.h"
#include "app/data/repositories/learning.repository.h"
#include "app/data/services/achievements.service.h"
#include "app/data/services/learning.service.h"
#include "app/infrastructure/helpers/build_settings_object.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/kit_button.widget.h"
#include "app/presentation/membership/badge_medal_actions.h"
#include "app/presentation/membership/badge_medal.screen.h"
#include "app/presentation/membership/levels_roadmap.screen.h"
#include "app/presentation/membership/membership.screen.h"
#include "app/presentation/membership/widgets/medal_details.widget.h"
#include "app/presentation/membership/widgets/tier_carousel.widget.h"
#include "app/presentation/membership/widgets/tilt_medal.widget.h"
#include "platform/navigation/nav_root.h"
#include "platform/time/clock.h"
#include "platform/views/page_view.h"
#include "tests/support/semantics_audit.h"
#include "tests/platform/navigation/nav_test_support.h"
#include "tests/support/fake_service.h"
#include "tests/support/learning_session.h"
#include "tests/support/memory_storage.h"

#include "app/infrastructure/widgets/icon_button.widget.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace app;

namespace {

// The id must be one of the catalogue's, because the result of byId is dereferenced unchecked.
const BadgeSpec& spec(const char* id) { return *BadgeSpec::byId(QString::fromLatin1(id)); }

// Gives each test a navigation root laid out right to left with "/main" at the bottom of its
// stack, storage held in memory and a clock that moves only when told to. Tests open a screen,
// call settle or turn to let it react, and then read the screen in front through top().
class MembershipScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Registry::instance().reset();
        AppTheme::loadFonts();
        AppTheme::instance().install();
        // The theme is shared by the whole process, so the motion setting is put back here and
        // again in TearDown.
        AppTheme::instance().reduceMotion = false;
        root = std::make_unique<platform::NavRoot>();
        root->setLayoutDirection(Qt::RightToLeft);
        root->resize(800, 700);
        // Page transitions are off, so a push or pop needs no clock time. Animations that a screen
        // runs itself still follow the virtual clock.
        root->nav().setAnimationsEnabled(false);
        QList<platform::Page> pages{navtest::page("/main")};
        for (const char* r : {"/learning-journey", "/learning-path", "/root-index-page"}) pages << navtest::page(QString::fromLatin1(r));
        root->nav().setRoutes(pages);
        // The routes have to be set before this, as it looks up "/main" among them.
        navtest::resultOf(root->nav().offAll("/main"));
        root->show();
        navtest::settle();
        kv = std::make_shared<testing_support::MemoryStorageProvider>();
        // Registered under the interface type, which is what the app asks for. The fixture keeps
        // the same object in kv, so a test can read back what a screen has stored.
        platform::Registry::instance().put<StorageProvider>(std::static_pointer_cast<StorageProvider>(kv));
    }
    // The root goes first, so that its screens are torn down while the registry still holds their
    // services.
    void TearDown() override {
        root.reset();
        navtest::settle();
        platform::Registry::instance().reset();
        AppTheme::instance().reduceMotion = false;
        // The picker may hold references to locals of the test that set it, so it must not outlive
        // that test.
        BadgeActions::setSwapPicker({});
    }
    // Moves the clock and lets the event loop settle, then does both again without adding time, so
    // that what the first pass started with no delay can run too.
    void turn(qint64 ms = 0) {
        clock.advance(ms);
        navtest::settle();
        clock.advance(0);
        navtest::settle();
    }
    // Returns null both when the current page has no surface and when the surface is another type.
    // An ASSERT_TRUE on the result therefore also checks which screen is in front.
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
    BadgeMedalScreen* openMedal(const BadgeState& b, bool fromHome, QSize window) {
        root->resize(window);
        // The window takes its new size before the screen opens, so the first layout already sees
        // it.
        navtest::settle();
        // A QCoro task starts at once and goes on running after its handle is dropped, so the
        // screen stays open when this function returns. Nothing here waits for the task to finish.
        QCoro::Task<> opening = openBadgeMedalScreen(b, fromHome);
        Q_UNUSED(opening);
        turn();
        return top<BadgeMedalScreen>();
    }

    platform::VirtualClock clock;
    // Declared after the clock it installs, so it is also destroyed before that clock.
    platform::ScopedClock useClock{clock};
    std::unique_ptr<platform::NavRoot> root;
    std::shared_ptr<testing_support::MemoryStorageProvider> kv;
};

}  // namespace

TEST(MembershipLayout, ColumnsFractionsAndTints) {
    // The widths sit on both sides of each breakpoint, 599/600 and 793/794, and the last ones show
    // that the count stops at four.
    const std::pair<double, int> columns[] = {{420, 2}, {599, 2}, {600, 3}, {793, 3}, {794, 4}, {1280, 4}, {3000, 4}};
    for (const auto& [w, k] : columns) EXPECT_EQ(membershipBadgeColumnsFor(w), k) << w;
    EXPECT_DOUBLE_EQ(membershipTierViewportFraction(599), 0.82);
    EXPECT_DOUBLE_EQ(membershipTierViewportFraction(600), 380.0 / 488);
    // From 600 up the fraction fits 380 / (width − 112): 380 / 488 at 600 and 380 / 1088 ≈ 0.349
    // at 1200, a card of constant width.
    EXPECT_NEAR(membershipTierViewportFraction(1200), 0.349, 0.001);
    // Between two cards the tint is their mix.
    const QColor a = membershipTintAt(false, 0), b = membershipTintAt(false, 1), mid = membershipTintAt(false, 0.5);
    EXPECT_NEAR(mid.redF(), (a.redF() + b.redF()) / 2, 0.01);
    // A position before the first card is clamped to that card.
    EXPECT_EQ(membershipTintAt(true, -3), membershipTintAt(true, 0));
}

TEST_F(MembershipScreensTest, TheIntroductionShowsOnceAndSignedOutEverythingIsLocked) {
    root->resize(1100, 700);
    navtest::settle();
    openMembershipScreen();
    navtest::settle();
    auto* screen = top<MembershipScreen>();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->introCard());
    EXPECT_EQ(screen->carousel()->currentIndex(), 0);
    EXPECT_EQ(screen->carousel()->pageIndex(), 0);
    ASSERT_EQ(screen->tiles().size(), 14);
    // No achievements are registered in this test, so the tiles stand at zero.
    for (BadgeMedalTile* t : screen->tiles()) EXPECT_EQ(t->badge().value(), 0);
    EXPECT_EQ(screen->columns(), 4);  // 1100 wide
    QTest::mouseClick(screen->introCard()->closeControl(), Qt::LeftButton);
    navtest::settle();
    EXPECT_FALSE(screen->introCard());
    // Closing the card is what stores the flag. The storage outlives the screen, so the second
    // opening below finds it set.
    EXPECT_EQ(kv->getBool(CoachSettings::membershipIntroSeen.storageKey()), true);
    root->nav().pop();
    navtest::settle();
    openMembershipScreen();
    navtest::settle();
    ASSERT_TRUE(top<MembershipScreen>());
    EXPECT_FALSE(top<MembershipScreen>()->introCard());
}

// Right to left, the next tier lies to the left: the Left key and arrow(true) go on, the Right key
// and arrow(false) go back.
TEST_F(MembershipScreensTest, TheCarouselStepsByKeyInReadingDirection) {
    AppTheme::instance().reduceMotion = true;  // jumps without animation
    openMembershipScreen();
    navtest::settle();
    auto* screen = top<MembershipScreen>();
    ASSERT_TRUE(screen);
    TierCarousel* c = screen->carousel();
    // On the member page the arrow that leads back is disabled; the left one leads on.
    EXPECT_FALSE(c->arrow(false)->isEnabled());
    EXPECT_TRUE(c->arrow(true)->isEnabled());
    EXPECT_EQ(c->arrow(true)->toolTip(), QStringLiteral("الدرجة التالية"));
    QTest::keyClick(c, Qt::Key_Left);
    navtest::settle();
    EXPECT_EQ(c->pageIndex(), 1);  // silver
    // At rest the position is the whole page number, so the app bar has exactly that tier's tint
    // and no mix.
    EXPECT_DOUBLE_EQ(screen->pagePosition(), 1.0);
    EXPECT_EQ(screen->appBarColor(), membershipTintAt(false, 1));
    QTest::keyClick(c, Qt::Key_Right);
    navtest::settle();
    EXPECT_EQ(c->pageIndex(), 0);
    // Four presses lead from page 0 to the last page, 4; the other two are absorbed there.
    for (int i = 0; i < 6; ++i) QTest::keyClick(c, Qt::Key_Left);
    navtest::settle();
    EXPECT_EQ(c->pageIndex(), 4);
    EXPECT_FALSE(c->arrow(true)->isEnabled());
    EXPECT_EQ(c->statusOf(4), CardStatus::invitation);
    // Enter opens the details of the page in front.
    QTest::keyClick(c, Qt::Key_Return);
    navtest::settle();
    auto* details = top<TierDetailsView>();
    ASSERT_TRUE(details);
    // Fully unfolded at once, because motion is reduced.
    EXPECT_DOUBLE_EQ(details->unfold(), 1.0);
    EXPECT_EQ(details->rows().first().text, QStringLiteral("درجة السفير بالدعوة فقط — لأبرز سفراء Tavrel"));
    // A tap on the darkened screen closes them.
    QTest::mouseClick(details, Qt::LeftButton, {}, QPoint(5, details->height() - 5));
    navtest::settle();
    EXPECT_FALSE(top<TierDetailsView>());
}

TEST_F(MembershipScreensTest, TheDetailsRowsFollowTheStatus) {
    QHash<QString, int> floors;
    // Three stars for each of the 14 badges make 42, out of 14 × 4 = 56.
    for (const BadgeSpec& s : BadgeSpec::catalogue()) floors.insert(s.id, 3);  // 42 stars: diamond
    const AchievementsSummary diamond = AchievementsSummary::of({}, {}, floors, {}, std::nullopt);
    QList<TierDetailRow> rows = tierDetailRows(MembershipLevel::diamond, CardStatus::current, diamond);
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[0].text, QStringLiteral("رصيدك 42 نجمة من 56"));
    EXPECT_EQ(rows[1].kind, TierDetailRow::Kind::divider);
    // The first group holds four badges: 4 × 3 = 12 stars out of 16.
    EXPECT_EQ(rows[2].stars, 12);
    EXPECT_EQ(rows[2].maximum, 16);
    const AchievementsSummary none = AchievementsSummary::of({}, {}, {}, {}, std::nullopt);
    rows = tierDetailRows(MembershipLevel::member, CardStatus::current, none);
    // With no stars the whole way to silver remains, 5 stars.
    EXPECT_EQ(rows[1].text, QStringLiteral("بقي 5 للفضي"));
    EXPECT_EQ(rows[2].kind, TierDetailRow::Kind::reward);
    rows = tierDetailRows(MembershipLevel::gold, CardStatus::locked, none);
    EXPECT_EQ(rows[0].text, QStringLiteral("تُفتح عند 20 نجمة — بقي 20 من رصيدك"));
    // The meter is the share of gold's 20 stars already earned, here 0 / 20.
    EXPECT_DOUBLE_EQ(*rows[0].meter, 0.0);
    // A balance of 42 is far beyond what silver asks, about eight times as much, so this pair
    // shows that the meter is capped at 1.
    rows = tierDetailRows(MembershipLevel::silver, CardStatus::locked, diamond);
    EXPECT_LE(*rows[0].meter, 1.0);
    rows = tierDetailRows(MembershipLevel::silver, CardStatus::passed, diamond);
    EXPECT_EQ(rows[0].text, QStringLiteral("ملكت هذه الدرجة وتجاوزتها"));
}

// A split stage sets the medal at 0.55 of the stage height: 330 for 600 and 220 for 400. Both
// unsplit stages use 250. At 699 wide even a low stage does not split, and neither does 700 by
// 700.
TEST_F(MembershipScreensTest, TheMedalStageSplitsWhenWideAndLowEnough) {
    const BadgeState b(spec("rare"), 12, std::nullopt, 0);
    struct Case {
        QSize stage;
        bool split;
        double medal;
    } cases[] = {{{1000, 600}, true, 330}, {{700, 700}, false, 250}, {{800, 400}, true, 220}, {{699, 400}, false, 250}};
    for (const Case& c : cases) {
        // The top bar takes its height from the window, so it is added to leave the stage exactly
        // the size in the table.
        auto* s = openMedal(b, false, QSize(c.stage.width(), c.stage.height() + BadgeMedalScreen::kTopBar));
        ASSERT_TRUE(s);
        EXPECT_EQ(s->stageRect().size(), c.stage);
        EXPECT_EQ(s->isSplit(), c.split) << c.stage.width() << "x" << c.stage.height();
        EXPECT_NEAR(s->medal()->side(), c.medal, 0.5);
        if (c.split && c.stage.width() == 1000) { EXPECT_EQ(s->details()->width(), 460); }
        EXPECT_FALSE(s->allBadgesChip());  // from a tile
        // Back to "/main", so that the next case opens on the same stack.
        root->nav().pop();
        navtest::settle();
    }
}

TEST_F(MembershipScreensTest, MilestonesShowWhatIsReachedAndWhatIsChased) {
    // Complete by value: four checks, no bar.
    BadgeState done(spec("rare"), 120, std::nullopt, 0);
    MilestonePanel a(done, Qt::blue);
    // A value of 120 is past all four thresholds, so no row is left to chase.
    for (const MilestoneRow& r : a.rows()) EXPECT_TRUE(r.reached);
    // Four stars from a floor, value below the first threshold: nothing reached, nothing current.
    MilestonePanel b(BadgeState(spec("rare"), 3, std::nullopt, 4), Qt::blue);
    // Rows go by the value alone. Stars granted by a floor do not tick off a milestone.
    for (const MilestoneRow& r : b.rows()) {
        EXPECT_FALSE(r.reached);
        EXPECT_FALSE(r.current);
        EXPECT_DOUBLE_EQ(r.opacity, 0.4);
    }
    // Chasing: the counter reads left to right inside isolation marks.
    MilestonePanel c(BadgeState(spec("most_frequent"), 30, std::nullopt, 0), Qt::blue);
    EXPECT_TRUE(c.rows()[1].current);
    // U+2066 opens a left-to-right isolate and U+2069 closes it. Without them the two numbers
    // would swap sides in right-to-left text and read as 50 / 30.
    EXPECT_EQ(c.rows()[1].counter, QString(QChar(0x2066)) + "30 / 50" + QChar(0x2069));
    EXPECT_EQ(c.rows()[1].label, QStringLiteral("50 جذرًا"));
    // One short of all surahs: labelled, no counter.
    MilestonePanel d(BadgeState(spec("surahs"), 80, 114, 0), Qt::blue);
    // The total of 114 passed to the state stands behind the last milestone, and at 80 that is the
    // one being chased.
    EXPECT_TRUE(d.rows()[3].current);
    EXPECT_EQ(d.rows()[3].label, QStringLiteral("جميع السور"));
    EXPECT_TRUE(d.rows()[3].counter.isEmpty());
    // The ambassador's step labels, and its share call.
    MilestonePanel e(BadgeState(spec("ambassador"), 0, std::nullopt, 0), Qt::blue);
    EXPECT_EQ(e.rows()[2].label, QStringLiteral("10 تنزيلات عبر دعوتك"));
    EXPECT_EQ(badgeCta("ambassador")->label, QStringLiteral("شارك Tavrel مع من تحب"));
}

// A value of zero without floor stars is what locks the badge. The chip depends on the second
// argument of openMedal, which says that the screen was opened from the home.
TEST_F(MembershipScreensTest, ALockedBadgeIsGreyWithADimmerGlowAndTheHomeAddsTheChip) {
    auto* s = openMedal(BadgeState(spec("streak"), 0, std::nullopt, 0), true, QSize(700, 756));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->accent(), QColor::fromRgba(0xFF757E86));
    EXPECT_DOUBLE_EQ(s->glowAlpha(), 0.12);
    ASSERT_TRUE(s->allBadgesChip());
    EXPECT_EQ(s->allBadgesChip()->accessibleName(), QStringLiteral("كل الأوسمة، يفتح صفحة الأوسمة"));
    ASSERT_EQ(s->ctaButtons().size(), 1);
    EXPECT_EQ(s->ctaButtons()[0]->text(), QStringLiteral("ابدأ تعلّم اليوم"));
    QTest::mouseClick(s->allBadgesChip(), Qt::LeftButton);
    navtest::settle();
    // The badges page opens over the medal screen, which stays.
    EXPECT_EQ(routeNames(), QStringList({"/main", "/badge-medal", "/membership"}));
}

TEST_F(MembershipScreensTest, ACallToActionClosesTheScreenAndLeadsOn) {
    // Plan learning signed out goes to the learning path.
    auto* s = openMedal(BadgeState(spec("committed"), 2, std::nullopt, 0), false, QSize(800, 700));
    ASSERT_TRUE(s);
    QTest::mouseClick(s->ctaButtons()[0], Qt::LeftButton);
    turn();
    EXPECT_EQ(routeNames(), QStringList({"/main", "/learning-path"}));
    root->nav().pop();
    navtest::settle();
    // A group badge: a group to learn, then its cards.
    s = openMedal(BadgeState(spec("meanings"), 1, std::nullopt, 0), false, QSize(800, 700));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->ctaButtons()[0]->text(), QStringLiteral("ابدأ مجموعة فرق دلالي"));
    EXPECT_EQ(s->ctaButtons()[1]->text(), QStringLiteral("افتح بطاقات الفرق الدلالي"));
    root->nav().pop();
    navtest::settle();
    // The competition without a service to ask: its snack bar.
    s = openMedal(BadgeState(spec("certificates"), 1, std::nullopt, 0), false, QSize(800, 700));
    ASSERT_TRUE(s);
    // The medal screen still closes when the call leads nowhere, and the snack bar belongs to the
    // root, so it shows over "/main".
    QTest::mouseClick(s->ctaButtons()[1], Qt::LeftButton);
    turn();
    EXPECT_EQ(routeNames(), QStringList({"/main"}));
    ASSERT_TRUE(root->nav().currentSnackBar());
    // Each badge has its primary call; games has no second one.
    for (const BadgeSpec& b : BadgeSpec::catalogue()) EXPECT_FALSE(badgeLearnCta(b.id).label.isEmpty()) << b.id.toStdString();
    EXPECT_FALSE(badgeCta("games"));
    EXPECT_EQ(badgeLearnCta("games").label, QStringLiteral("العب جولة الآن"));
}

// Each button press asks the picker for an index, fetches that family's groups and opens the
// journey with the family in its arguments. The server gives the same group whatever is asked, so
// only the picker decides which type and title arrive.
TEST_F(MembershipScreensTest, TheSwapsButtonChoosesItsFamilyAnewAtEachPress) {
    using testing_support::FakeRequest;
    using testing_support::FakeResponse;
    testing_support::FakeService service;
    // One learnable group for whichever family is asked.
    service.on("GET", "/v2/difference", [](const FakeRequest&) {
        const QJsonObject root{{"root_id", 1}, {"root", "فعل"}, {"items", QJsonArray{}}};
        const QJsonObject group{{"id", 9}, {"common_semantic_domain", "مجال"}, {"roots", QJsonArray{root}}};
        return FakeResponse::json(QJsonObject{{"data", QJsonArray{group}}});
    });
    // The client is handed a raw pointer to the storage, which the fixture keeps alive beyond the
    // test body.
    auto http = std::make_shared<HttpHelperImpl>(BuildSettingsObject::local(service.port()), kv.get());
    platform::Registry::instance().put<LearningService>(
        std::make_shared<LearningService>(std::make_shared<LearningRepository>(std::static_pointer_cast<HttpHelper>(http))));
    // One index for each press, matching the expected rows: 2 is "fasel", 0 is "tanawuFa" and 1 is
    // "tanawuAin". takeFirst needs a list that is not empty, so a fourth question would break the
    // test.
    QList<int> picks{2, 0, 1};
    QList<int> asked;
    BadgeActions::setSwapPicker([&](int n) {
        asked << n;
        return picks.takeFirst();
    });
    const struct {
        const char* type;
        const char* title;
    } expected[] = {{"fasel", "تنوع اللام"}, {"tanawuFa", "تنوع الفاء"}, {"tanawuAin", "تنوع العين"}};
    for (const auto& e : expected) {
        auto* s = openMedal(BadgeState(spec("swaps"), 3, std::nullopt, 0), false, QSize(800, 700));
        ASSERT_TRUE(s);
        ASSERT_EQ(s->ctaButtons()[0]->text(), QStringLiteral("ابدأ مجموعة تبديل"));
        EXPECT_EQ(s->ctaButtons()[1]->text(), QStringLiteral("افتح بطاقات تنوعات الوزن"));
        QTest::mouseClick(s->ctaButtons()[0], Qt::LeftButton);
        // The answer comes over a real local connection, which the virtual clock does not drive.
        // The loop therefore keeps turning until the journey is in front.
        ASSERT_TRUE(testing_support::FakeService::waitUntil([&] {
            turn();
            return root->nav().current().name == QStringLiteral("/learning-journey");
        })) << e.type;
        // The medal screen closed first; the journey is on that family's group.
        EXPECT_EQ(routeNames(), QStringList({"/main", "/learning-journey"})) << e.type;
        const QVariantMap args = root->nav().current().argument.toMap();
        EXPECT_EQ(args.value("differenceType").toString(), QString::fromLatin1(e.type));
        EXPECT_EQ(args.value("title").toString(), QString::fromUtf8(e.title));
        root->nav().pop();
        turn();
    }
    // Three questions for three openings and three presses: opening the screen or labelling its
    // buttons asks nothing. Each question offers three families.
    EXPECT_EQ(asked, (QList<int>{3, 3, 3}));
}

TEST(MembershipRoutes, EachClosesInItsOwnTime) {
    struct Case {
        const char* what;
        platform::Transition t;
        int open, close;
    };
    // Case is written out in each element because the loop has to deduce the element type of the
    // braced list.
    for (const Case& c : {Case{"medal from a tile", badgeMedalTransition(false), 650, 380},
                          Case{"medal from the home", badgeMedalTransition(true), 480, 380},
                          Case{"tier details", tierDetailsTransition(), 430, 340}}) {
        EXPECT_EQ(c.t.style, platform::Transition::Style::Fade) << c.what;
        EXPECT_EQ(c.t.durationMs, c.open) << c.what;
        // Closing has a duration of its own, shorter than opening in all three cases.
        EXPECT_EQ(c.t.closingMs(), c.close) << c.what;
        EXPECT_EQ(c.t.curve.type(), QEasingCurve::OutCubic) << c.what;
    }
}

TEST_F(MembershipScreensTest, TheTierCardFliesIntoItsDetailsAndLands) {
    openMembershipScreen();
    navtest::settle();
    auto* screen = top<MembershipScreen>();
    ASSERT_TRUE(screen);
    TierCarousel* c = screen->carousel();
    c->openDetails(c->pageIndex());
    navtest::settle();
    auto* details = top<TierDetailsView>();
    ASSERT_TRUE(details);
    EXPECT_EQ(details->objectName(), QStringLiteral("tier-member"));
    EXPECT_TRUE(details->isCardFlying());
    // The flying card is a separate widget under the root, found by its object name, while the
    // details hold their own card.
    ASSERT_TRUE(root->findChild<QWidget*>("tier.flight"));
    turn(200);
    EXPECT_TRUE(details->isCardFlying());
    // 200 + 260 = 460 ms, just past the 430 ms the details take to open. The flight widget must be
    // gone by then and the real card visible.
    turn(260);
    EXPECT_FALSE(details->isCardFlying());
    EXPECT_TRUE(details->card()->isVisible());
    EXPECT_FALSE(root->findChild<QWidget*>("tier.flight"));
    root->nav().pop();
    navtest::settle();
    // Without motion the card is simply there.
    AppTheme::instance().reduceMotion = true;
    c->openDetails(c->pageIndex());
    navtest::settle();
    details = top<TierDetailsView>();
    ASSERT_TRUE(details);
    EXPECT_FALSE(details->isCardFlying());
    EXPECT_FALSE(root->findChild<QWidget*>("tier.flight"));
}

TEST(TiltMedalMath, FacesAndRestingTargets) {
    // An angle is folded by half turns into −π/2 to π/2, and an odd number of half turns shows the
    // back. 1.7 is past π/2 ≈ 1.571, so it becomes 1.7 − π ≈ −1.44 on the back, while 2π is two
    // half turns and shows the front.
    const std::tuple<double, double, bool> folds[] = {{0, 0, false}, {1.2, 1.2, false}, {1.7, 1.7 - M_PI, true}, {-1.7, M_PI - 1.7, true},
                                                      {2 * M_PI, 0, false}};
    for (const auto& [a, folded, back] : folds) {
        const auto [f, b] = TiltMedal::foldSpin(a);
        EXPECT_NEAR(f, folded, 1e-9) << a;
        EXPECT_EQ(b, back) << a;
    }
    // Without speed the nearest multiple of π wins: 1.2 goes back to 0 and 1.7 goes on to π.
    EXPECT_DOUBLE_EQ(TiltMedal::restingTarget(1.2, 0), 0);
    EXPECT_DOUBLE_EQ(TiltMedal::restingTarget(1.7, 0), M_PI);
    // A fast fling passes several half turns and still ends straight on a face.
    const double t = TiltMedal::restingTarget(0, 30);
    EXPECT_NEAR(std::fmod(std::abs(t), M_PI), 0, 1e-9);
    EXPECT_GT(t, 3 * M_PI);
}

TEST_F(MembershipScreensTest, TheMedalTurnsByDragAndSettlesOnAFace) {
    auto* s = openMedal(BadgeState(spec("rare"), 12, std::nullopt, 1), false, QSize(800, 700));
    ASSERT_TRUE(s);
    TiltMedal* m = s->medal();
    m->dragStart();
    m->dragBy(100);
    // A drag turns the medal by −0.011 radians per pixel.
    EXPECT_NEAR(m->angle(), -1.1, 1e-9);
    EXPECT_FALSE(TiltMedal::foldSpin(m->angle()).second);  // still the front
    // 160 px in all make −1.76, beyond −π/2, so the medal goes on to −π when released.
    m->dragBy(60);
    EXPECT_TRUE(TiltMedal::foldSpin(m->angle()).second);  // past ~143 px: the back
    m->dragEnd(0);
    // At most 200 turns of 16 ms, so a medal that never settles fails the angle check instead of
    // hanging the test.
    for (int i = 0; i < 200 && m->isSettling(); ++i) turn(16);
    EXPECT_NEAR(m->angle(), -M_PI, 1e-2);
    // By mouse: a press, a short move and a release at rest springs back to the front.
    m->dragStart();
    // Starting from −π, this adds π − 1 radians. −1.0 is nearer to 0 than to −π, so the front
    // comes back.
    m->dragBy(-(M_PI - 1.0) / 0.011);  // to about -1.0
    m->dragEnd(0);
    for (int i = 0; i < 200 && m->isSettling(); ++i) turn(16);
    EXPECT_NEAR(m->angle(), 0, 1e-2);
    const QPoint c = m->rect().center();
    QTest::mousePress(m, Qt::LeftButton, {}, c);
    // Built by hand so that the event carries the left button as held, while naming no button as
    // its cause, as Qt does for a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(c + QPoint(40, 0)), m->mapToGlobal(QPointF(c + QPoint(40, 0))), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(m, &move);
    // The pointer rests for 200 ms before the release, so the earlier movement does not count as a
    // fling. 40 px turn the medal by only 0.44, well within the front.
    turn(200);
    QTest::mouseRelease(m, Qt::LeftButton, {}, c + QPoint(40, 0));
    for (int i = 0; i < 200 && m->isSettling(); ++i) turn(16);
    EXPECT_NEAR(m->angle(), 0, 1e-2);
}

TEST(LevelsRoadmap, FractionsOfEachLevel) {
    // The fraction runs from the level's lower threshold to its upper one: level 1 spans 10 to 30,
    // so 20 is halfway. At a shared threshold such as 170 the lower level is full and the next one
    // empty, and beyond the last level the fraction stays at 1.
    const std::tuple<int, int, double> cases[] = {{0, 0, 0}, {0, 5, 0.5}, {0, 10, 1}, {1, 10, 0}, {1, 20, 0.5}, {3, 170, 1}, {4, 170, 0}, {11, 99999, 1}};
    for (const auto& [i, n, f] : cases) EXPECT_DOUBLE_EQ(LevelNodeTile::fractionFor(i, n), f) << i << " " << n;
}

TEST_F(MembershipScreensTest, TheRoadmapIsOneColumnBelow900AndThreeStagesFrom900) {
    // Built without a repository, since the progress is set by hand below.
    auto learning = std::make_shared<LearningService>(nullptr);
    QList<ProgressLevel> progress;
    for (int i = 0; i < 20; ++i) {
        ProgressLevel p;
        p.root = QStringLiteral("ج%1").arg(i);
        p.level = i % 2 ? 0.5 : 1;  // every entry counts, the familiar ones too
        progress << p;
    }
    learning->progress = progress;
    platform::Registry::instance().put<LearningService>(learning);
    // The two widths on either side of the breakpoint, each with a fresh screen.
    for (int w : {899, 900}) {
        LevelsRoadmapScreen screen;
        screen.setLayoutDirection(Qt::RightToLeft);
        screen.resize(w, 800);
        screen.show();
        navtest::settle();
        testing_support::expectReadableScreen(&screen, QStringLiteral("levels roadmap %1").arg(w));
        EXPECT_EQ(screen.learnedCount(), 20);
        EXPECT_EQ(screen.isStaged(), w >= 900);
        ASSERT_EQ(screen.tiles().size(), 12);
        // 20 learned entries fill the first level, which ends at 10, and half of the second, which
        // ends at 30.
        EXPECT_TRUE(screen.tiles()[0]->done());
        EXPECT_TRUE(screen.tiles()[1]->inProgress());
        EXPECT_EQ(screen.tiles()[1]->percentText(), QStringLiteral("50%"));
        EXPECT_FALSE(screen.tiles()[0]->hasAbove());
        EXPECT_TRUE(screen.tiles().last()->isTop());
        // Each tile is as high as its width needs (the status line wraps in narrow columns),
        // and the next tile of its column starts where it ends, so the rail runs on.
        for (LevelNodeTile* t : screen.tiles()) EXPECT_EQ(t->height(), t->heightForWidth(t->width())) << w;
        for (int i = 0; i + 1 < 12; ++i)
            if (screen.tiles()[i]->hasBelow()) {
                // QRect::bottom() is the last row inside the tile, one less than y plus height,
                // hence the + 1.
                EXPECT_EQ(screen.tiles()[i + 1]->y(), screen.tiles()[i]->geometry().bottom() + 1) << w << " level " << i + 1;
            }
        if (w == 900) {
            // Twelve levels in three stages make four per column, so the rail breaks between index
            // 3 and index 4. In one column it runs on there.
            EXPECT_FALSE(screen.tiles()[4]->hasAbove());  // the first of the second stage
            EXPECT_FALSE(screen.tiles()[3]->hasBelow());
            // Three columns: the locked status wraps rather than being cut.
            const LevelNodeTile* narrow = screen.tiles()[8];
            // The same tile needs less height at 600, which shows that the extra height comes from
            // the wrapped text.
            EXPECT_GT(narrow->heightForWidth(narrow->width()), narrow->heightForWidth(600));
        } else {
            EXPECT_TRUE(screen.tiles()[4]->hasAbove());
            // The single column does not grow with the screen: at 899 a tile is still at most 552
            // wide.
            EXPECT_LE(screen.tiles()[0]->width(), 600 - 48);
        }
    }
}
