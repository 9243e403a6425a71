// The gateway's prayer card and the next-prayer chip over a real PrayerController on the virtual
// clock and the fake prayer service: the skeleton, the fallback, the full card's skies, glow,
// band and countdown, the band without a next key, the chip's label and accessible name, the
// tap into the Muslim tools section, and the countdown as the only thing repainted each second.
// With pictures of each state in both themes.
#include "tests/app/presentation/prayer/prayer_screens_fixture.h"

#include "app/presentation/prayer/widgets/prayer_widgets.h"
#include "app/infrastructure/layout/shell_insets.h"
#include "app/presentation/tools/controllers/tools.controller.h"
#include "app/presentation/tools/tools.screen.h"
#include "app/presentation/tools/widgets/tools_board.widget.h"
#include "app/presentation/tools/widgets/tools_section_tabs.widget.h"
#include "app/presentation/tools/tools_gateway.h"
#include "app/presentation/prayer/prayer.tab.h"
#include "app/presentation/tools/tools.open.h"
#include "tests/support/learning_session.h"
#include "tests/support/shots.h"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QTest>
#include <QVBoxLayout>

using namespace app;
using namespace prayer_testing;
using namespace std::chrono_literals;

namespace {

// Records the area of every paint event a widget receives.
class PaintLog : public QObject {
public:
    // The log becomes a child of the widget it watches. One made on the stack must go out of scope
    // before that widget is deleted, or the widget would delete it as well.
    explicit PaintLog(QWidget* w) : QObject(w) { w->installEventFilter(this); }
    QList<QRect> rects;
    // Returning false lets the event go on to the widget, so watching does not stop it from
    // painting. The rectangle kept is the area asked to be redrawn, not the widget's full size.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) rects << static_cast<QPaintEvent*>(e)->rect();
        return false;
    }
};

// A day whose Asr is at 15:30, as the tools card's own examples read.
QJsonObject asrAtHalfPast() {
    // Overrides one entry of the usual day, whose Asr is at 15:48. The zone suffix stays in the
    // text because the times are served in that form.
    QJsonObject day = meccaDay();
    day["Asr"] = "15:30 (+03)";
    return day;
}

// Puts the card and the chip on the current page of a real navigation root, so a tap can be judged
// by the pages then on the stack. A test first sets the clock and the served answer, then calls
// controller(), then mount(), and reads the widgets after the event loop has settled. The theme,
// the registry and the clock outlast a single mount, so tests that loop over cases put them back
// or set them anew for each round.
class PrayerCardTest : public PrayerScreensTest {
protected:
    void SetUp() override {
        PrayerScreensTest::SetUp();
        // Built without its two collaborators, since these tests only read and write its current
        // section.
        tools = std::make_shared<ToolsController>(nullptr, nullptr);
        platform::Registry::instance().put(tools);
        // The card leads on through the opener the tools tab sets at start-up.
        registerToolsPorts();
    }
    void TearDown() override {
        // The widgets go first, while the controllers and the navigation root they use still
        // exist. The pointer is a QPointer, so if the page has already destroyed the host, this
        // deletes null and does nothing.
        delete host.data();
        navtest::settle();
        tools.reset();
        PrayerScreensTest::TearDown();
    }
    // A page holding the card above the chip, 420 wide unless told.
    void mount(int width = 420) {
        // May be called repeatedly in one test. Deleting the old host also destroys its card and
        // chip, so pointers a test took from them, such as a face, are invalid after this call.
        delete host.data();
        navtest::settle();
        host = new QWidget(root->nav().surfaceOf(root->nav().current().id));
        host->setLayoutDirection(Qt::RightToLeft);
        auto* column = new QVBoxLayout(host);
        column->setContentsMargins(20, 16, 20, 16);
        card = new PrayerHeroCard(host);
        column->addWidget(card);
        auto* row = new QHBoxLayout;
        // The host is laid out right to left, so the stretch takes the right side and pushes the
        // chip to the left edge.
        row->addStretch(1);
        chip = new PrayerNextChip(host);
        row->addWidget(chip);
        column->addLayout(row);
        column->addStretch(1);
        host->setGeometry(0, 0, width, 860);
        host->show();
        navtest::settle();
    }
    // Lists the stack from the bottom up, so \"/main\" comes first and the page opened last comes
    // at the end.
    QStringList pageNames() const {
        QStringList out;
        for (const platform::Route& r : root->nav().stack()) out << r.name;
        return out;
    }

    std::shared_ptr<ToolsController> tools;
    QPointer<QWidget> host;
    PrayerHeroCard* card = nullptr;
    PrayerNextChip* chip = nullptr;
};

}  // namespace

TEST(PrayerChipFormatTest, HoursMinutesAndSecondsEachPadded) {
    struct Case {
        std::chrono::milliseconds d;
        const char* text;
    };
    // Hours are not wrapped into days, so 100 hours take three digits. Part seconds are dropped,
    // not rounded: 59 min 59.999 s reads 00:59:59 and not 01:00:00.
    for (const Case c : {Case{3h + 5min + 9s, "03:05:09"}, Case{100h, "100:00:00"}, Case{0ms, "00:00:00"},
                         Case{59min + 59s + 999ms, "00:59:59"}, Case{1h + 12min + 40s, "01:12:40"}})
        EXPECT_EQ(PrayerNextChip::formatRemaining(c.d), QString(c.text));
}

TEST_F(PrayerCardTest, TheSkeletonWhileTheFirstTimesLoadThenTheCard) {
    // QPointer entries turn null if an exchange is destroyed before the test answers it.
    QList<QPointer<testing_support::FakeExchange>> held;
    service.onDeferred("GET", "/v1/timings/*", [&](testing_support::FakeExchange* e) { held << e; });
    PrayerController* c = controller(false);
    mount();
    // Waiting for the held request shows that the load has really begun, so the skeleton seen next
    // is that of a load in progress.
    ASSERT_TRUE(FakeService::waitUntil([&] { return held.size() == 1; }));
    EXPECT_EQ(card->state(), QString("skeleton"));
    EXPECT_TRUE(card->face()->isShimmering());
    // The skeleton has the loaded card's shape, frozen at zero, and takes no taps.
    EXPECT_EQ(card->face()->heightForWidth(380), PrayerHeroFace(PrayerHeroFace::Kind::card, {}).heightForWidth(380));
    EXPECT_EQ(card->face()->shownRemaining(), 0ms);
    // The placeholder date is written without a space before its last two letters, while the
    // loaded one has a space there. The two checks therefore tell the frozen text from the served
    // text.
    EXPECT_EQ(card->face()->hijriText(), QString("١٦ صفر ١٤٤٨هـ"));
    QTest::mouseClick(card->face(), Qt::LeftButton);
    navtest::settle();
    EXPECT_EQ(pageNames(), QStringList{"/main"});
    // The chip takes no room while there are no times.
    EXPECT_FALSE(chip->isVisible());
    EXPECT_FALSE(chip->label().has_value());
    held[0]->respond(FakeResponse::json(dayAnswer(meccaDay())));
    ASSERT_TRUE(FakeService::waitUntil([&] { return card->state() == "card" && !c->loading.peek(); }));
    EXPECT_EQ(card->face()->headingText(), QString("الصلاة القادمة · الظهر 12:28 م"));
    // The clock stands at 12:00 in Mecca and Dhuhr is at 12:28, which leaves 28 minutes.
    EXPECT_EQ(card->face()->shownRemaining(), 28min);
    // Arabic-Indic digits in the Hijri line only: the Gregorian text keeps its own.
    EXPECT_EQ(card->face()->hijriText(), QString("١٦ صفر ١٤٤٨ هـ"));
    EXPECT_EQ(card->face()->gregorianText(), QString("07/3/2026"));
    EXPECT_EQ(card->face()->dayArtAsset(), QString("assets/days/sat.svg"));
    EXPECT_EQ(card->face()->dayArtLabel(), QString("السبت"));
    EXPECT_TRUE(chip->isVisible());
    EXPECT_EQ(chip->accessibleName(), QString("الظهر بعد 00:28:00"));
}

TEST_F(PrayerCardTest, TheSkyTheGlowAndTheBandFollowTheNextPrayer) {
    struct Case {
        const char* what;
        const char* utc;
        const char* heading;
        // Time left from the case's hour to the heading's time. At night it crosses midnight:
        // 21:00 to 05:12 is 3 h plus 5 h 12 min, so 8 h 12 min.
        std::chrono::milliseconds left;
        QRgb first, second;
        // Empty where the face must draw no glow at all, as opposed to a transparent one.
        std::optional<QRgb> glow;
        const char* chip;
    };
    const Case cases[] = {
        // 14:00 in Mecca, Asr at 15:30.
        {"afternoon", "2026-03-07T11:00:00Z", "الصلاة القادمة · العصر 3:30 م", 1h + 30min, 0xFFD9EDF8, 0xFFFDEED8, 0xFFFFC46B,
         "العصر بعد 01:30:00"},
        // 05:40, between Fajr and sunrise: a time, not a prayer.
        {"before sunrise", "2026-03-07T02:40:00Z", "الوقت القادم · الشروق 6:30 ص", 50min, 0xFFFFE1D0, 0xFFFFEFE0, 0xFFFFA870,
         "الشروق بعد 00:50:00"},
        // 21:00, after Isha: tomorrow's Fajr, the default sky and no glow.
        {"night", "2026-03-07T18:00:00Z", "الصلاة القادمة · الفجر 5:12 ص", 8h + 12min, 0xFFDFDCF2, 0xFFE9E7F7, std::nullopt,
         "الفجر بعد 08:12:00"},
        // 19:00, Isha next: its own sky and still no glow.
        {"evening", "2026-03-07T16:00:00Z", "الصلاة القادمة · العشاء 7:56 م", 56min, 0xFFE6E0F6, 0xFFDDD8F0, std::nullopt,
         "العشاء بعد 00:56:00"},
    };
    serveDay(asrAtHalfPast());
    for (const Case& c : cases) {
        // The clock is set before the controller is made, so the next prayer is chosen for this
        // case's hour from the start.
        at(c.utc);
        controller();
        mount();
        ASSERT_EQ(card->state(), QString("card")) << c.what;
        PrayerHeroFace* face = card->face();
        EXPECT_EQ(face->headingText(), QString::fromUtf8(c.heading)) << c.what;
        EXPECT_EQ(face->shownRemaining(), c.left) << c.what;
        const QList<QColor> light = face->skyStops();
        EXPECT_EQ(light[0].rgba(), c.first) << c.what;
        EXPECT_EQ(light[1].rgba(), c.second) << c.what;
        EXPECT_EQ(light[2].alpha(), 0) << c.what;
        // Presence is compared first, so a missing glow is reported as a failure of its own and
        // the colour is read only where one is expected.
        EXPECT_EQ(face->glowColor().has_value(), c.glow.has_value()) << c.what;
        if (c.glow) { EXPECT_EQ(face->glowColor()->rgba(), *c.glow) << c.what; }
        EXPECT_EQ(chip->accessibleName(), QString::fromUtf8(c.chip)) << c.what;
        // The dark theme tints the dark surface faintly.
        AppTheme::instance().mode = ThemeMode::dark;
        navtest::settle();
        const QList<QColor> dark = face->skyStops();
        EXPECT_NEAR(dark[0].alphaF(), 0.16, 0.01) << c.what;
        EXPECT_NEAR(dark[1].alphaF(), 0.10, 0.01) << c.what;
        // Only the opacity changes with the theme: the first stop keeps the light theme's red,
        // green and blue and is laid on at about 16 percent.
        EXPECT_EQ(dark[0].rgb(), QColor::fromRgba(c.first).rgb()) << c.what;
        EXPECT_EQ(prayerAccent(face).rgba(), 0xFF9678FFu) << c.what;
        // Back to light before the next case, whose first checks read the opaque light colours.
        AppTheme::instance().mode = ThemeMode::light;
        navtest::settle();
        // The card and chip are removed before the controller they show. Dropping the controller
        // from the registry then lets the next case start with a new one at its own hour.
        delete host.data();
        navtest::settle();
        platform::Registry::instance().remove<PrayerController>({}, true);
    }
}

TEST_F(PrayerCardTest, AtTheDhuhrTimeTheWholeBandMovesOnToAsr) {
    // 12:27:59 in Mecca.
    at("2026-03-07T09:27:59Z");
    controller();
    mount();
    EXPECT_EQ(card->face()->nextKey(), QString("Dhuhr"));
    const int faces = card->facesMade();
    // A tick is one second, so the first reaches 12:28:00, Dhuhr itself, and the second 12:28:01,
    // when the next prayer must be Asr.
    clock->advance(2 * PrayerController::kTickMs);
    navtest::settle();
    EXPECT_EQ(card->face()->nextKey(), QString("Asr"));
    EXPECT_EQ(card->face()->headingText(), QString("الصلاة القادمة · العصر 3:48 م"));
    EXPECT_EQ(card->face()->glowColor()->rgba(), 0xFFFFC46Bu);
    EXPECT_EQ(chip->label(), QString("العصر"));
    // The same face, told the new day: nothing is built again.
    EXPECT_EQ(card->facesMade(), faces);
}

TEST_F(PrayerCardTest, WithoutANextKeyTheBandSaysPrayerTimesAndCountsNothing) {
    QJsonObject unreadable;
    // The load succeeds but no time in it can be read, which must give the card without a next
    // prayer and not the fallback of a failed load.
    for (const Prayer& p : kPrayers) unreadable[p.keyText()] = "--:--";
    serveDay(unreadable);
    controller();
    mount();
    ASSERT_EQ(card->state(), QString("card"));
    EXPECT_FALSE(card->face()->nextKey().has_value());
    EXPECT_EQ(card->face()->headingText(), QString("أوقات الصلاة"));
    // The same first colour as after Isha, so with no next prayer the sky falls back to the
    // default one.
    EXPECT_EQ(card->face()->skyStops()[0].rgba(), 0xFFDFDCF2u);
    EXPECT_FALSE(card->face()->glowColor().has_value());
    EXPECT_EQ(formatCountdown(card->face()->shownRemaining()), QString("00:00:00"));
    EXPECT_FALSE(chip->isVisible());
}

TEST_F(PrayerCardTest, AFailedLoadShowsTheFallbackWhichStillOpensTheMuslimTools) {
    // Set before the controller is made, so its first load fails and there are no earlier times to
    // keep showing.
    service.on("GET", "/v1/timings/*", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"message", "x"}}, 502); });
    controller();
    mount();
    ASSERT_EQ(card->state(), QString("fallback"));
    EXPECT_FALSE(chip->isVisible());
    QTest::mouseClick(card->face(), Qt::LeftButton);
    navtest::settle();
    EXPECT_EQ(tools->currentSection.peek(), ToolsSection::muslimTools);
    EXPECT_EQ(pageNames(), (QStringList{"/main", "/tools/muslim-tools"}));
}

TEST_F(PrayerCardTest, TheCardAndTheChipOpenTheMuslimToolsByMouseAndKeyboard) {
    controller();
    mount();
    // Pressed near a corner and not in the middle, to show that the tap area is the face as a
    // whole.
    QTest::mouseClick(card->face(), Qt::LeftButton, {}, QPoint(40, 40));
    navtest::settle();
    EXPECT_EQ(pageNames(), (QStringList{"/main", "/tools/muslim-tools"}));
    root->nav().pop();
    navtest::settle();
    // The card's tap has already selected the Muslim tools. Moving to another section first makes
    // the later check prove that the chip selects them by itself.
    tools->currentSection = ToolsSection::progress;
    QTest::mouseClick(chip, Qt::LeftButton);
    navtest::settle();
    EXPECT_EQ(tools->currentSection.peek(), ToolsSection::muslimTools);
    EXPECT_EQ(pageNames(), (QStringList{"/main", "/tools/muslim-tools"}));
    root->nav().pop();
    navtest::settle();
    // Enter on the focused card.
    card->face()->setFocus();
    QTest::keyClick(card->face(), Qt::Key_Return);
    navtest::settle();
    EXPECT_EQ(pageNames(), (QStringList{"/main", "/tools/muslim-tools"}));
}

TEST_F(PrayerCardTest, AReloadKeepsTheShownTimesUntilNewOnesArrive) {
    PrayerController* c = controller();
    mount();
    ASSERT_EQ(card->state(), QString("card"));
    const int faces = card->facesMade();
    QList<QPointer<testing_support::FakeExchange>> held;
    // Installed after the first load is done, so only the reload is held back and the card already
    // has times to keep.
    service.onDeferred("GET", "/v1/timings/*", [&](testing_support::FakeExchange* e) { held << e; });
    // The coroutine runs up to its first wait within this call. Keeping the task in a variable
    // lets the test go on while the load is still pending.
    QCoro::Task<> loading = c->load();
    Q_UNUSED(loading);
    ASSERT_TRUE(FakeService::waitUntil([&] { return held.size() == 1; }));
    EXPECT_TRUE(c->loading.peek());
    EXPECT_EQ(card->state(), QString("card"));
    held[0]->respond(FakeResponse::json(dayAnswer(meccaDay())));
    ASSERT_TRUE(FakeService::waitUntil([&] { return !c->loading.peek(); }));
    EXPECT_EQ(card->state(), QString("card"));
    EXPECT_EQ(card->facesMade(), faces);
}

TEST_F(PrayerCardTest, EachSecondOnlyTheCountdownAndTheChipRepaint) {
    controller();
    mount();
    PrayerHeroFace* face = card->face();
    PaintLog facePaints(face);
    navtest::settle();
    QTest::qWait(20);
    // Showing the widget causes full paints. They are flushed by the wait above and dropped here,
    // so only paints caused by the ticks are judged.
    facePaints.rects.clear();
    const int chipPaints = chip->repaints();
    const auto before = face->shownRemaining();
    // Ticks are taken one at a time with the event loop run between them, because Qt merges
    // pending updates and several ticks together could end in a single paint. The short real wait
    // is for painting, which the virtual clock does not drive.
    for (int i = 0; i < 3; ++i) {
        clock->advance(PrayerController::kTickMs);
        navtest::settle();
        QTest::qWait(20);
    }
    EXPECT_EQ(face->shownRemaining(), before - 3s);
    EXPECT_EQ(chip->remainingText(), formatCountdown(before - 3s));
    EXPECT_GT(chip->repaints(), chipPaints);
    // Without this check the loop below would pass on an empty list, even if the countdown had not
    // been redrawn.
    ASSERT_FALSE(facePaints.rects.isEmpty());
    for (const QRect& r : facePaints.rects) EXPECT_TRUE(face->countdownRect().contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

TEST_F(PrayerCardTest, TheGatewayOpensWithTheCardAboveTheMedallions) {
    controller();
    delete host.data();
    auto* gateway = new ToolsGatewayView(0, root->nav().surfaceOf(root->nav().current().id));
    // Handing the gateway to host lets TearDown delete it like a mounted card.
    host = gateway;
    gateway->setGeometry(0, 0, 420, 860);
    gateway->show();
    navtest::settle();
    ASSERT_TRUE(gateway->prayerCard());
    EXPECT_EQ(gateway->prayerCard()->state(), QString("card"));
    const int cardBottom = gateway->prayerCard()->mapTo(gateway, QPoint(0, gateway->prayerCard()->height())).y();
    // Adding one lets the edges touch: a card ending at 300 passes with a medallion starting at
    // 300, but not with one starting at 299.
    EXPECT_LT(cardBottom, gateway->medallion(ToolsSection::progress)->mapTo(gateway, QPoint(0, 0)).y() + 1);
    // Pictures of the gateway with the day's card, as a signed-out user sees it.
    for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance().mode = mode;
        for (int width : {420, 1280}) {
            root->resize(width, 860);
            gateway->setGeometry(0, 0, width, 860);
            navtest::settle();
            QTest::qWait(40);
            EXPECT_TRUE(testing_support::saveShot(
                gateway->grab(), QStringLiteral("gateway_card_%1_%2.png").arg(width).arg(mode == ThemeMode::light ? "light" : "dark")));
        }
    }
    AppTheme::instance().mode = ThemeMode::light;
}

TEST_F(PrayerCardTest, TheChipFollowsTheBoardsTabsBesideTheRail) {
    auto auth = std::make_shared<testing_support::TestAuth>();
    // Registered under the base type, because the registry is asked for AuthService and not for
    // the test class.
    platform::Registry::instance().put<AuthService>(std::static_pointer_cast<AuthService>(auth));
    auth->signIn();
    // Replaces the section bodies with empty widgets, so the board's frame, tabs and chip can be
    // tested without what the sections themselves need. The override is shared by all boards and
    // has to be cleared at the end.
    ToolsBoard::bodyBuilderOverride() = [](ToolsSection, QWidget* parent) -> QWidget* { return new QWidget(parent); };
    controller();
    QWidget* page = root->nav().surfaceOf(root->nav().current().id);
    new ShellInsets(page);
    delete host.data();
    auto* screen = new ToolsScreen(page);
    host = screen;
    root->resize(1280, 800);
    screen->setGeometry(0, 0, 1280, 800);
    screen->show();
    navtest::settle();
    // The chip's place beside the tabs is only meaningful in this layout, so the test stops here
    // if 1280 pixels did not give both the board and the rail.
    ASSERT_TRUE(screen->isBoardMode() && screen->hasRail());
    PrayerNextChip* c = screen->prayerChip();
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->isVisible());
    EXPECT_EQ(c->accessibleName(), QString("الظهر بعد 00:28:00"));
    // It comes after the tabs in reading order: to their left, right to left.
    EXPECT_LT(c->mapTo(screen, QPoint()).x(), screen->tabs()->mapTo(screen, QPoint()).x());
    QTest::mouseClick(c, Qt::LeftButton);
    navtest::settle();
    EXPECT_EQ(tools->currentSection.peek(), ToolsSection::muslimTools);
    for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance().mode = mode;
        navtest::settle();
        QTest::qWait(40);
        EXPECT_TRUE(testing_support::saveShot(screen->grab(QRect(0, 0, 1280, 140)),
                                              QStringLiteral("board_chip_1280_%1.png").arg(mode == ThemeMode::light ? "light" : "dark")));
    }
    AppTheme::instance().mode = ThemeMode::light;
    // The screen is deleted while the override is still in force, and only then is the builder put
    // back to empty.
    delete host.data();
    navtest::settle();
    ToolsBoard::bodyBuilderOverride() = {};
}

TEST_F(PrayerCardTest, PicturesOfEachStateInBothThemes) {
    struct Shot {
        const char* name;
        const char* utc;  // when the day is served
        int status;
    };
    const Shot shots[] = {
        {"sky_asr", "2026-03-07T11:00:00Z", 200},
        {"sky_sunrise", "2026-03-07T02:40:00Z", 200},
        {"sky_night", "2026-03-07T18:00:00Z", 200},
        {"fallback", "2026-03-07T11:00:00Z", 502},
    };
    // Grabs the top 300 pixels of the host, which is 860 high, at whatever width it was last
    // mounted. It reads host at the time of the call, so it follows each new mount.
    auto shoot = [&](const QString& name) {
        navtest::settle();
        QTest::qWait(40);
        EXPECT_TRUE(testing_support::saveShot(host->grab(QRect(0, 0, host->width(), 300)), name + ".png"));
    };
    for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        const QString theme = mode == ThemeMode::light ? "light" : "dark";
        AppTheme::instance().mode = mode;
        for (const Shot& s : shots) {
            at(s.utc);
            if (s.status == 200) serveDay(asrAtHalfPast());
            else service.on("GET", "/v1/timings/*", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 502); });
            controller();
            // Both widths share one controller and one load; only the widgets are built again.
            for (int width : {420, 600}) {
                mount(width);
                shoot(QStringLiteral("prayer_card_%1_%2_%3").arg(s.name).arg(width).arg(theme));
            }
            delete host.data();
            navtest::settle();
            platform::Registry::instance().remove<PrayerController>({}, true);
        }
        QList<QPointer<testing_support::FakeExchange>> held;
        // The handler refers to this round's own list, so it must not be called once the round is
        // over. The next round serves a day in its place before a new controller asks for times.
        service.onDeferred("GET", "/v1/timings/*", [&](testing_support::FakeExchange* e) { held << e; });
        // Made without waiting for the first load, which cannot finish while its answer is held.
        controller(false);
        mount(420);
        ASSERT_EQ(card->state(), QString("skeleton"));
        shoot(QStringLiteral("prayer_card_skeleton_420_%1").arg(theme));
        // The held requests are answered before the controller is removed, so its load can end
        // instead of being left waiting. Exchanges that are already gone are skipped.
        for (auto& e : held)
            if (e) e->respond(FakeResponse::json(QJsonObject{}, 502));
        navtest::settle();
        delete host.data();
        navtest::settle();
        platform::Registry::instance().remove<PrayerController>({}, true);
    }
    // The theme is one shared instance, so it is set back for the tests that run after this one.
    AppTheme::instance().mode = ThemeMode::light;
}
