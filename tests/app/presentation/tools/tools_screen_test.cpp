/*
 * Tests the tools tab as a whole: when it shows the gateway of medallions and when the board of
 * sections, and how tabs, keys, links and menus move between sections. The controller's
 * currentSection is the state they share: a test changes it by a click, a key or a call, settles
 * the events, then reads the widgets or the page stack. Section bodies are replaced by text fields
 * that log when they are built. Some tests compare pixels or recorded painting, for what the
 * widgets' state does not tell. Theme settings and the body builder are shared by the whole
 * process, so they are put back after use.
 */
#include "app/presentation/tools/tools.screen.h"

#include "app/presentation/main/controllers/main.controller.h"
#include "app/presentation/main/shell.open.h"
#include "app/composition/shell_deep_link_navigator.h"
#include "app/presentation/tools/tools.tab.h"
#include "app/presentation/tools/controllers/tools.controller.h"
#include "app/presentation/tools/tools_gateway.h"
#include "app/presentation/tools/screens/tools_section.screen.h"
#include "app/infrastructure/layout/shell_insets.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/fluid_drawer_host.widget.h"
#include "app/infrastructure/widgets/floating_app_bar.widget.h"
#include "app/infrastructure/widgets/glass.h"
#include "app/infrastructure/widgets/kit_button.widget.h"
#include "app/presentation/prayer/prayer.tab.h"
#include "app/presentation/tools/widgets/tools_drawer.widget.h"
#include "app/presentation/tools/widgets/tools_board.widget.h"
#include "app/presentation/tools/widgets/tools_section.style.h"
#include "app/presentation/tools/widgets/tools_section_tabs.widget.h"
#include "app/presentation/roots/roots.tab.h"
#include "app/presentation/tools/tools.open.h"
#include "tests/app/presentation/tools/tools_fixture.h"
#include "tests/support/image_difference.h"
#include "platform/time/clock.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QScrollArea>
#include <QTest>

#include <optional>

namespace tools_testing {
namespace {

// Records where each run of text is drawn, to read the order a painter gave a line's runs.
class TextRunRecorder final : public QPaintEngine {
public:
    // Claims every feature, so QPainter passes text and transforms on as they are and does not
    // emulate them through other calls.
    TextRunRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    struct Run {
        QPointF at;
        QString text;
    };
    QList<Run> runs;
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // Text positions arrive before the painter's transform is applied, so the latest transform is
    // kept for drawTextItem. The flag matters because a state change may concern only the pen or
    // font.
    void updateState(const QPaintEngineState& state) override {
        if (state.state() & QPaintEngine::DirtyTransform) transform_ = state.transform();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    // Mapped to device coordinates, so a run's position can be compared with pixel rows in a
    // picture of the same widget.
    void drawTextItem(const QPointF& p, const QTextItem& item) override { runs.append({transform_.map(p), item.text()}); }
    Type type() const override { return QPaintEngine::User; }

private:
    QTransform transform_;
};

class TextRunDevice final : public QPaintDevice {
public:
    explicit TextRunDevice(QSize size) : size_(size) {}
    TextRunRecorder engine;
    // QPaintDevice declares this function const, yet the painter needs an engine it can change;
    // the cast bridges the two.
    QPaintEngine* paintEngine() const override { return const_cast<TextRunRecorder*>(&engine); }

protected:
    // Describes a plain 96 dpi screen with a pixel ratio of 1, so recorded positions are in
    // whole-widget pixels with no scaling to undo.
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
            case PdmWidth: return size_.width();
            case PdmHeight: return size_.height();
            case PdmDepth: return 32;
            case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
            case PdmDevicePixelRatio: return 1;
            // Qt reads this metric as the ratio times a fixed scale, so a ratio of 1 is reported
            // as the scale itself.
            case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
            // Pixels to millimetres at 96 dpi: 25.4 / 96 written as 254 / 960 to stay in whole
            // numbers, so 960 pixels give 254 mm.
            case PdmWidthMM: return size_.width() * 254 / 960;
            case PdmHeightMM: return size_.height() * 254 / 960;
            default: return 0;
        }
    }

private:
    QSize size_;
};

// Adds the tools controller and one ToolsScreen at a time to the base fixture. Tests sign in or
// out before or after open(), which decides between the board and the gateway. A test that deletes
// the screen itself has to set the pointer to null, because TearDown deletes it again.
class ToolsScreenTest : public ToolsTest {
protected:
    void SetUp() override {
        ToolsTest::SetUp();
        controller = std::make_shared<ToolsController>(nullptr, std::static_pointer_cast<AuthService>(auth));
        platform::Registry::instance().put(controller);
        // The prayer card and chip lead on through the opener the tools tab sets at start-up.
        registerToolsPorts();
        // Each body is a bare text field and its section is noted in built, which shows when and
        // how often sections are made. The keyboard tests also rely on the body being a field that
        // can hold the focus.
        ToolsBoard::bodyBuilderOverride() = [this](ToolsSection section, QWidget* parent) -> QWidget* {
            built << section;
            auto* body = new QLineEdit(parent);
            body->setObjectName(QStringLiteral("body.") + toolsSectionSlug(section));
            return body;
        };
    }
    void TearDown() override {
        // The screen goes while the controller and navigator are still alive. Deleting a null
        // pointer does nothing, so tests that never open a screen, or have already deleted it, are
        // fine.
        delete screen;
        navtest::settle();
        // The override captures this fixture and is static, so it must not outlive the test.
        ToolsBoard::bodyBuilderOverride() = {};
        controller.reset();
        ToolsTest::TearDown();
    }
    // On the "/main" page of the navigator, as the shell's tab page is.
    ToolsScreen& open(int width, int height = 800) {
        root->resize(width, height);
        navtest::settle();
        QWidget* page = root->nav().surfaceOf(root->nav().current().id);
        screen = new ToolsScreen(page);
        screen->setGeometry(0, 0, width, height);
        screen->show();
        // Keyboard focus works only in an active window, and an offscreen one has to be made
        // active by hand.
        root->activateWindow();
        QApplication::setActiveWindow(root.get());
        navtest::settle();
        return *screen;
    }
    // The screen lies on the page without a layout, so the window and the screen are both given
    // the new width.
    void resize(int width) {
        root->resize(width, 800);
        screen->resize(width, 800);
        navtest::settle();
    }
    // Sends the key as the keyboard does, to the focused widget (or the screen).
    void press(int key, Qt::KeyboardModifiers mods, QWidget* to = nullptr) {
        // An explicit target wins, then the focused widget, then the screen itself when nothing
        // has the focus.
        QWidget* target = to ? to : (QApplication::focusWidget() ? QApplication::focusWidget() : screen);
        QTest::keyClick(target, Qt::Key(key), mods);
        navtest::settle();
    }
    ToolsSection section() const { return controller->currentSection.peek(); }
    // A null entry in the menu stands for a separator and is written as a dash, so the tests can
    // see its place too.
    QStringList menuLabels(bool board, ToolsSection s) const {
        QStringList out;
        for (const auto& e : ToolsScreen::menuFor(board, s, screen, {})) out << (e ? e->label : QStringLiteral("-"));
        return out;
    }

    std::shared_ptr<ToolsController> controller;
    ToolsScreen* screen = nullptr;
    QList<ToolsSection> built;
};

TEST_F(ToolsScreenTest, TheBoardNeedsASignedInUserAndAWindowAtLeast600Wide) {
    ToolsScreen& s = open(1280);
    EXPECT_FALSE(s.isBoardMode());
    EXPECT_NE(s.gateway(), nullptr);
    EXPECT_EQ(s.tabs(), nullptr);  // no strip on the gateway
    EXPECT_EQ(s.shortcuts(), nullptr);
    EXPECT_EQ(ToolsController::mountedBoards(), 0);
    // Kept to show that switching between gateway and board moves this same widget about and does
    // not make a new one.
    QWidget* stack = s.stack();

    auth->signIn();
    navtest::settle();
    EXPECT_TRUE(s.isBoardMode());
    ASSERT_NE(s.board(), nullptr);
    ASSERT_NE(s.tabs(), nullptr);
    ASSERT_NE(s.shortcuts(), nullptr);
    EXPECT_EQ(ToolsController::mountedBoards(), 1);
    EXPECT_EQ(s.stack(), stack);  // wrapped, not made again
    EXPECT_EQ(s.shortcuts()->child(), stack);

    // 599 and 600 stand on either side of the limit, and the order of the rows makes the screen
    // switch back and forth, so the count of mounted boards has to fall as well as rise.
    const struct {
        int width;
        bool board;
    } widths[] = {{599, false}, {600, true}, {420, false}, {1600, true}};
    for (const auto& w : widths) {
        resize(w.width);
        EXPECT_EQ(s.isBoardMode(), w.board) << w.width;
        EXPECT_EQ(s.board() != nullptr, w.board) << w.width;
        EXPECT_EQ(ToolsController::mountedBoards(), w.board ? 1 : 0) << w.width;
        EXPECT_EQ(s.stack(), stack) << w.width;
    }
    auth->signOut();
    navtest::settle();
    EXPECT_FALSE(s.isBoardMode());
    EXPECT_NE(s.gateway(), nullptr);
    EXPECT_EQ(ToolsController::mountedBoards(), 0);
}

TEST_F(ToolsScreenTest, TheNextPrayerChipFollowsTheTabsOnlyBesideTheRail) {
    auth->signIn();
    // Put on the page before the screen is opened, so the screen finds the insets there and lays
    // itself out beside the rail.
    auto* insets = new ShellInsets(root->nav().surfaceOf(root->nav().current().id));
    ToolsScreen& s = open(1280);
    ASSERT_TRUE(s.hasRail());
    ASSERT_TRUE(s.isBoardMode());
    ASSERT_NE(s.prayerChip(), nullptr);
    ASSERT_NE(s.tabs(), nullptr);
    EXPECT_EQ(s.prayerChip()->parentWidget(), s.tabs()->parentWidget());
    // Without prayer times it takes no room at all.
    EXPECT_FALSE(s.prayerChip()->isVisible());
    EXPECT_EQ(s.prayerChip()->sizeHint(), QSize(0, 0));
    // The phone dock instead of the rail: the tabs stand alone.
    insets->phoneDock = true;
    // The new width makes the screen look at the insets again. At 1000 it is still wide enough for
    // the board, so the tabs stay and only the chip goes.
    resize(1000);
    EXPECT_FALSE(s.hasRail());
    EXPECT_EQ(s.prayerChip(), nullptr);
    ASSERT_NE(s.tabs(), nullptr);
}

TEST_F(ToolsScreenTest, TheGatewaysPrayerCardOpensTheMuslimToolsWithoutTimesToo) {
    ToolsScreen& s = open(420);
    ASSERT_NE(s.gateway(), nullptr);
    PrayerHeroCard* card = s.gateway()->prayerCard();
    ASSERT_NE(card, nullptr);
    // No prayer controller here: the fallback card, which still leads on.
    EXPECT_EQ(card->state(), QString("fallback"));
    // No user is signed in, so there is no board to switch, and the click has to push the section
    // as a page.
    QTest::mouseClick(card->face(), Qt::LeftButton);
    navtest::settle();
    EXPECT_EQ(section(), ToolsSection::muslimTools);
    EXPECT_EQ(pageNames(), (QStringList{"/main", "/tools/" + toolsSectionSlug(ToolsSection::muslimTools)}));
}

TEST_F(ToolsScreenTest, TheTopInsetMakesRoomForTheStripOnTheBoardWithoutTheRail) {
    ToolsScreen& s = open(700);
    EXPECT_DOUBLE_EQ(s.topInset(), 48 + 8);  // outside the shell the bar room is 48
    auth->signIn();
    navtest::settle();
    // The board adds 48 for the strip to the 56 above it, 104 in all. At 700 wide the signed-in
    // user gets the board, and without ShellInsets there is no rail to hold the tabs.
    EXPECT_DOUBLE_EQ(s.topInset(), 48 + 8 + 48);
}

TEST_F(ToolsScreenTest, TheChordsCycleTheSectionsInTheBoardsOrderWithWrap) {
    auth->signIn();
    ToolsScreen& s = open(1280);
    ASSERT_TRUE(s.isBoardMode());
    // Focus on something that Tab skips, as after a click on the board.
    s.shortcuts()->setFocus();
    // The board's order is progress, learning, challenges, muslimTools. The first two rows wrap
    // round its ends: back from progress gives muslimTools, and on from muslimTools gives
    // progress. Meta works like Ctrl, and PageUp and PageDown like Shift+Tab and Tab.
    const struct {
        ToolsSection from;
        int key;
        Qt::KeyboardModifiers mods;
        ToolsSection to;
    } cases[] = {
        {ToolsSection::muslimTools, Qt::Key_Tab, Qt::ControlModifier, ToolsSection::progress},
        {ToolsSection::progress, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, ToolsSection::muslimTools},
        {ToolsSection::learning, Qt::Key_PageDown, Qt::ControlModifier, ToolsSection::challenges},
        {ToolsSection::challenges, Qt::Key_PageDown, Qt::MetaModifier, ToolsSection::muslimTools},
        {ToolsSection::progress, Qt::Key_PageUp, Qt::ControlModifier, ToolsSection::muslimTools},
        {ToolsSection::progress, Qt::Key_Tab, Qt::ControlModifier, ToolsSection::learning},
    };
    for (const auto& c : cases) {
        // Set directly rather than through openSection, so each row starts from its own section
        // whatever the row before did.
        controller->currentSection = c.from;
        navtest::settle();
        press(c.key, c.mods, s.shortcuts());
        EXPECT_EQ(section(), c.to) << toolsSectionSlug(c.from).toStdString() << " key " << c.key;
    }
    EXPECT_TRUE(pageNames() == QStringList{"/main"});  // the board switched; nothing was pushed
}

TEST_F(ToolsScreenTest, TheChordsAreIgnoredWithAltBareOrWhileTextIsEdited) {
    auth->signIn();
    ToolsScreen& s = open(1280);
    s.shortcuts()->setFocus();
    controller->currentSection = ToolsSection::progress;
    press(Qt::Key_Tab, Qt::ControlModifier | Qt::AltModifier, s.shortcuts());
    press(Qt::Key_PageDown, Qt::NoModifier, s.shortcuts());
    EXPECT_EQ(section(), ToolsSection::progress);
    // The progress body is a text field here: typing in it keeps Ctrl+Tab for the field.
    auto* field = s.board()->stack()->body(ToolsSection::progress);
    ASSERT_NE(qobject_cast<QLineEdit*>(field), nullptr);
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    // Asks the handler itself first: false means it leaves the chord to the field. The real key
    // press after it shows that the section stays as it was.
    QKeyEvent chord(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_FALSE(s.shortcuts()->handleKey(chord));
    press(Qt::Key_Tab, Qt::ControlModifier, field);
    EXPECT_EQ(section(), ToolsSection::progress);
}

TEST_F(ToolsScreenTest, ThePointerClaimsAnIdleFocusAndGivesItBackOnLeaving) {
    auth->signIn();
    ToolsScreen& s = open(1280);
    screen->setFocus();  // focus that Tab skips: idle
    // Enter and leave are sent as events, so the test does not depend on where the real pointer
    // is.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(s.shortcuts(), &enter);
    EXPECT_TRUE(s.shortcuts()->hasFocus());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(s.shortcuts(), &leave);
    EXPECT_FALSE(s.shortcuts()->hasFocus());
    // A focused field is not idle: the pointer does not take its focus.
    auto* field = qobject_cast<QLineEdit*>(s.board()->stack()->body(ToolsSection::progress));
    ASSERT_NE(field, nullptr);
    field->setFocus();
    // The same enter event is used again, and this time the field must keep the focus.
    QApplication::sendEvent(s.shortcuts(), &enter);
    EXPECT_TRUE(field->hasFocus());
}

TEST_F(ToolsScreenTest, SectionsAreBuiltWhenFirstShownAndKept) {
    auth->signIn();
    ToolsScreen& s = open(1280);
    ToolsSectionStack* stack = s.board()->stack();
    // Opening the board builds only the current section; the other three wait until they are
    // shown.
    EXPECT_EQ(built, QList<ToolsSection>{ToolsSection::progress});
    QWidget* progress = stack->body(ToolsSection::progress);
    EXPECT_EQ(stack->body(ToolsSection::challenges), nullptr);
    controller->openSection(ToolsSection::challenges);
    navtest::settle();
    EXPECT_EQ(built, (QList<ToolsSection>{ToolsSection::progress, ToolsSection::challenges}));
    QWidget* hub = stack->body(ToolsSection::challenges);
    ASSERT_NE(hub, nullptr);
    EXPECT_TRUE(hub->isVisible());
    EXPECT_FALSE(progress->isVisible());
    // A hidden section stays alive, so its tickers are muted to keep its animations from running
    // unseen.
    EXPECT_TRUE(platform::Ticker::isMuted(progress));
    EXPECT_FALSE(platform::Ticker::isMuted(hub));
    // Going away and back again must bring out the same two widgets, with nothing new in the log.
    controller->openSection(ToolsSection::progress);
    controller->openSection(ToolsSection::challenges);
    navtest::settle();
    EXPECT_EQ(built.size(), 2);  // nothing built twice
    EXPECT_EQ(stack->body(ToolsSection::progress), progress);
    EXPECT_EQ(stack->body(ToolsSection::challenges), hub);
    EXPECT_EQ(stack->shownChild(), hub);
}

TEST_F(ToolsScreenTest, NoSectionIsBuiltWhileTheToolsTabIsNotCurrent) {
    // The other tests run without a MainController and still get their sections built. Here one is
    // present and says that another tab is current, which holds the building back even though the
    // board is open.
    auto main = std::make_shared<MainController>(std::make_shared<PendingRootsTab>(), std::make_shared<PendingToolsTab>());
    platform::Registry::instance().put(main);
    main->currentTab = ShellTab::roots;
    auth->signIn();
    ToolsScreen& s = open(1280);
    controller->currentSection = ToolsSection::learning;
    navtest::settle();
    EXPECT_TRUE(built.isEmpty());
    // A section chosen while the tab is hidden does not count as visited either; it is built only
    // when the tab becomes current.
    EXPECT_TRUE(s.board()->stack()->visitedSections().isEmpty());
    main->currentTab = ShellTab::tools;
    navtest::settle();
    EXPECT_EQ(built, QList<ToolsSection>{ToolsSection::learning});
    // Deleted here, with the pointer cleared so that TearDown does not delete the screen twice.
    delete screen;
    screen = nullptr;
}

TEST_F(ToolsScreenTest, TheTabsShowLabelsFromAQuarterOf84AndMoveFocusRightToLeft) {
    ToolsSection selected = ToolsSection::progress;
    ToolsSectionTabs tabs(ToolsSection::progress, [&](ToolsSection s) { selected = s; });
    tabs.setLayoutDirection(Qt::RightToLeft);
    // Four segments share the width: 335 / 4 = 83.75 is just under the 84 a label needs, and 336 /
    // 4 = 84 just reaches it.
    tabs.resize(335, 40);
    tabs.show();
    navtest::settle();
    EXPECT_FALSE(tabs.showsLabels());
    tabs.resize(336, 40);
    navtest::settle();
    EXPECT_TRUE(tabs.showsLabels());
    // The strip is a window of its own here, not part of the screen, so it has to be the active
    // one for its segments to take the focus.
    QApplication::setActiveWindow(&tabs);
    QStringList names;
    for (ToolsSectionSegment* seg : tabs.segments()) names << seg->objectName();
    QStringList expected;
    for (ToolsSection s : kBoardOrder) expected << QStringLiteral("tools.tab.") + toolsSectionSlug(s);
    EXPECT_EQ(names, expected);
    // The first segment stands on the right.
    EXPECT_GT(tabs.segments()[0]->x(), tabs.segments()[1]->x());
    tabs.focusSegment(0);
    // The strip runs right to left, so Left goes on to the next segment and Right goes back.
    QTest::keyClick(tabs.segments()[0], Qt::Key_Left);
    EXPECT_EQ(tabs.focusedIndex(), 1);
    EXPECT_EQ(selected, ToolsSection::progress);  // arrows move the focus only
    QTest::keyClick(tabs.segments()[1], Qt::Key_Right);
    EXPECT_EQ(tabs.focusedIndex(), 0);
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    EXPECT_TRUE(tabs.onKey(right));  // at the end: handled, and nothing moves
    EXPECT_EQ(tabs.focusedIndex(), 0);
    // With Ctrl held the arrow is not the strip's to handle, so it is left for others.
    QKeyEvent ctrlLeft(QEvent::KeyPress, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_FALSE(tabs.onKey(ctrlLeft));
    // Left moves the focus to the second segment, and only Return on it makes the selection.
    QTest::keyClick(tabs.segments()[0], Qt::Key_Left);
    QTest::keyClick(tabs.segments()[1], Qt::Key_Return);
    EXPECT_EQ(selected, ToolsSection::learning);
    QTest::mouseClick(tabs.segments()[3], Qt::LeftButton);
    EXPECT_EQ(selected, ToolsSection::muslimTools);
    EXPECT_EQ(tabs.segments()[2]->toolTip(), toolsSectionStyle(ToolsSection::challenges).subtitle);
}

TEST_F(ToolsScreenTest, TheStripSelectsThroughTheControllerAndFollowsIt) {
    auth->signIn();
    ToolsScreen& s = open(1280);
    // The click reports to the controller, and the strip then shows what the controller holds, so
    // both ends of the round trip are checked.
    QTest::mouseClick(s.tabs()->segments()[1], Qt::LeftButton);
    navtest::settle();
    EXPECT_EQ(section(), ToolsSection::learning);
    ASSERT_NE(s.tabs(), nullptr);
    EXPECT_TRUE(s.tabs()->segments()[1]->isSelected());
    EXPECT_FALSE(s.tabs()->segments()[0]->isSelected());
}

TEST_F(ToolsScreenTest, TheSelectedTabSitsInsideItsTrackWithAndWithoutTheRail) {
    auth->signIn();
    for (bool rail : {false, true}) {
        // The insets are what gives the screen a rail, so the first pass runs without them and the
        // second with them.
        ShellInsets* insets = rail ? new ShellInsets(root->nav().surfaceOf(root->nav().current().id)) : nullptr;
        ToolsScreen& s = open(1280);
        ASSERT_TRUE(s.isBoardMode());
        ASSERT_EQ(s.hasRail(), rail);
        for (ToolsSection section : kBoardOrder) {
            controller->openSection(section);
            navtest::settle();
            // The strip stands in the bar's search pill, and that pill is the track the segments
            // have to stay inside.
            auto* track = qobject_cast<GlassBase*>(s.appBar()->searchPill());
            ASSERT_NE(track, nullptr);
            // The track and the segments have different parents, so both are mapped to the
            // screen's coordinates before they are compared. The drawn shape is used, not the
            // widget's rectangle, which can be larger.
            const QRectF body = track->shapeRect().translated(track->mapTo(&s, QPoint()));
            for (ToolsSectionSegment* seg : s.tabs()->segments()) {
                // Turned into a QRectF first, because QRect::right() and bottom() lie one pixel
                // short of the true edge.
                const QRectF r = QRectF(seg->rect()).translated(seg->mapTo(&s, QPoint()));
                const std::string what = (rail ? "rail " : "") + toolsSectionSlug(seg->section()).toStdString();
                EXPECT_GE(r.top(), body.top()) << what;
                EXPECT_LE(r.bottom(), body.bottom()) << what;
                EXPECT_NEAR(r.center().y(), body.center().y(), 0.5) << what;
                EXPECT_GE(r.left(), body.left()) << what;
                EXPECT_LE(r.right(), body.right()) << what;
            }
            // The strip's pill clears the bar above it and ends above the board's content.
            if (!rail) { EXPECT_LE(body.bottom(), s.topInset()) << toolsSectionSlug(section).toStdString(); }
        }
        // The screen goes before the insets it was laid out with, and the pointer is cleared so
        // that open() can make the next one.
        delete screen;
        screen = nullptr;
        delete insets;
        navtest::settle();
    }
}

TEST_F(ToolsScreenTest, AMedallionsDescriptionEndsOnTheLeftOfItsLine) {
    // Right to left, a line's closing full stop is its leftmost mark; a painter left to right
    // would put it at the line's right. The card's lines come from a recording of its paint,
    // the marks from its picture: the full stop is the one small cluster of ink.
    for (ToolsSection section : kBoardOrder) {
        MedallionCard card(section, 0, {});
        card.setLayoutDirection(Qt::RightToLeft);
        // A narrow and a wide card, as the text breaks into different lines at each width.
        for (int width : {183, 273}) {
            // A height of zero or less means the card does not tie its height to its width; the
            // size hint then serves instead.
            card.resize(width, card.heightForWidth(width) > 0 ? card.heightForWidth(width) : card.sizeHint().height());
            // The card is painted twice: into the recorder, to learn on which row each text run
            // lies, and into a picture, to see where its ink is.
            TextRunDevice device(card.size());
            card.render(&device);
            const QImage picture = card.grab().toImage();
            const std::string what = (toolsSectionSlug(section) + QStringLiteral(" at %1").arg(width)).toStdString();
            int checked = 0;
            for (const TextRunRecorder::Run& run : device.engine.runs) {
                // Only the run that ends the description is of interest; titles and inner lines
                // are passed over.
                if (!run.text.trimmed().endsWith(QChar('.'))) continue;
                // The ink clusters of that line's letter bodies (clear of the line above), left to
                // right, each with its columns and rows.
                const int top = int(run.at.y()) - 8, bottom = std::min(int(run.at.y()) + 3, picture.height() - 1);
                // A block of neighbouring columns that contain ink: left and right are its first
                // and last column, high and low its top and bottom row.
                struct Cluster {
                    int left, right, high, low;
                };
                QList<Cluster> clusters;
                std::optional<Cluster> open;
                // Goes one column past the picture's edge. No pixel is read there, so the column
                // counts as empty and closes a cluster that touches the right edge.
                for (int x = 0; x <= picture.width(); ++x) {
                    int high = -1, low = -1;
                    // Notes the first and last dark row of this column; a grey value under 170
                    // counts as ink. The start is held at row 0 for text close to the top.
                    for (int y = std::max(0, top); x < picture.width() && y <= bottom; ++y)
                        if (qGray(picture.pixel(x, y)) < 170) {
                            if (high < 0) high = y;
                            low = y;
                        }
                    if (high >= 0) {
                        // The first column with ink opens a cluster and each following one widens
                        // it; the next empty column ends it.
                        if (!open) open = Cluster{x, x, high, low};
                        open->right = x;
                        open->high = std::min(open->high, high);
                        open->low = std::max(open->low, low);
                    } else if (open) {
                        clusters.append(*open);
                        open.reset();
                    }
                }
                // With a single cluster the first and the last would be the same mark, and the two
                // checks below would contradict each other.
                ASSERT_GE(clusters.size(), 2) << what;
                // At most four pixels each way, as the difference between first and last is at
                // most 3; letters joined into a word are larger.
                const auto dot = [](const Cluster& c) { return c.right - c.left <= 3 && c.low - c.high <= 3; };
                EXPECT_TRUE(dot(clusters.first())) << what << ": the full stop is not the leftmost mark";
                EXPECT_FALSE(dot(clusters.last())) << what << ": a full stop stands at the right";
                ++checked;
            }
            // Each card must have exactly one line that ends in a full stop. Without this check a
            // card whose text was not recorded would pass with nothing examined.
            EXPECT_EQ(checked, 1) << what;
        }
    }
}

TEST_F(ToolsScreenTest, TheMenuFollowsTheModeAndTheSection) {
    // Which entries appear depends on the two arguments, not on the open screen, so the board's
    // menus can be read at 400 wide, where no board is shown.
    open(400);
    EXPECT_EQ(menuLabels(false, ToolsSection::progress), QStringList{"المحادثة"});
    EXPECT_EQ(menuLabels(true, ToolsSection::progress), (QStringList{"المساعدة", "المحادثة"}));
    EXPECT_EQ(menuLabels(true, ToolsSection::challenges), (QStringList{"تحديث", "إعدادات الألعاب", "المحادثة"}));
    EXPECT_EQ(menuLabels(true, ToolsSection::learning), QStringList{"المحادثة"});
    EXPECT_EQ(menuLabels(true, ToolsSection::muslimTools), QStringList{"المحادثة"});
}

TEST_F(ToolsScreenTest, ASwitchKeepsTheBarAndChangesOnlyItsMenu) {
    auth->signIn();
    ToolsScreen& s = open(1280);
    const auto labels = [&] {
        QStringList out;
        // The menu is built anew at each call and belongs to the caller, so the lambda deletes it
        // once the labels are copied.
        QMenu* menu = s.appBar()->buildMoreMenu();
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) out << a->text();
        delete menu;
        return out;
    };
    FloatingAppBar* bar = s.appBar();
    EXPECT_EQ(labels(), (QStringList{"المساعدة", "المحادثة"}));
    controller->openSection(ToolsSection::learning);
    navtest::settle();
    // The same bar object has to survive the switch, while the menu built from it changes.
    EXPECT_EQ(s.appBar(), bar);
    EXPECT_EQ(labels(), QStringList{"المحادثة"});
    controller->openSection(ToolsSection::challenges);
    navtest::settle();
    EXPECT_EQ(s.appBar(), bar);  // the challenges board's dark look is put on the same bar
    EXPECT_EQ(labels(), (QStringList{"تحديث", "إعدادات الألعاب", "المحادثة"}));
}

TEST_F(ToolsScreenTest, ABarKeptAcrossASwitchLooksAsOneMadeForTheSection) {
    auth->signIn();
    // The strip's selection lands at once, as on a screen made for the section.
    AppTheme::instance().reduceMotion = true;
    open(1280);
    // Each switch runs on a screen made for the section before; the next screen is made anew for
    // the section switched to, and the two must look the same.
    for (ToolsSection next : {ToolsSection::challenges, ToolsSection::learning, ToolsSection::challenges,
                              ToolsSection::progress}) {
        SCOPED_TRACE(int(next));
        FloatingAppBar* bar = screen->appBar();
        controller->openSection(next);
        navtest::settle();
        ASSERT_EQ(screen->appBar(), bar);
        // The picture, logo and darkness are taken before the screen is deleted, as the comparison
        // needs both screens but only one exists at a time.
        const QImage kept = screen->grab().toImage();
        const QString keptLogo = screen->logoAsset();
        const bool keptDark = AppTheme::of(bar).isDark();
        delete screen;
        screen = nullptr;
        navtest::settle();
        open(1280);
        EXPECT_EQ(keptLogo, screen->logoAsset());
        EXPECT_EQ(keptDark, AppTheme::of(screen->appBar()).isDark());
        EXPECT_EQ(keptDark, next == ToolsSection::challenges);
        // A difference of up to 2 in a colour channel is let through, too little to see; a wrong
        // colour or a shifted control would exceed it.
        EXPECT_LE(testing_support::greatestChannelDifference(kept, screen->grab().toImage()), 2);
    }
    // The theme is shared by the whole process, so later tests get their motion back.
    AppTheme::instance().reduceMotion = false;
}

TEST_F(ToolsScreenTest, TheLogoFollowsTheThemeAndTheChallengesBoardTurnsTheBarDark) {
    auth->signIn();
    ToolsScreen& s = open(1280);
    EXPECT_EQ(s.logoAsset(), QStringLiteral("assets/images/map_logo.svg"));
    auto* logo = s.appBar()->findChild<QWidget*>(QStringLiteral("tools.logo"));
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->height(), ToolsScreen::kLogoHeight);
    EXPECT_GT(logo->width(), 0);  // laid out in the bar, not squeezed away
    controller->openSection(ToolsSection::challenges);
    navtest::settle();
    EXPECT_EQ(s.logoAsset(), QStringLiteral("assets/images/map_logo_dark.svg"));
    EXPECT_TRUE(AppTheme::of(s.appBar()).isDark());
    // Leaving the challenges must bring the light logo back too, so the dark look belongs to that
    // section alone.
    controller->openSection(ToolsSection::learning);
    navtest::settle();
    EXPECT_EQ(s.logoAsset(), QStringLiteral("assets/images/map_logo.svg"));
}

TEST_F(ToolsScreenTest, AMedallionOpensItsSectionAsAPageFromTheGateway) {
    ToolsScreen& s = open(420);
    ASSERT_NE(s.gateway(), nullptr);
    MedallionCard* card = s.gateway()->medallion(ToolsSection::learning);
    ASSERT_NE(card, nullptr);
    // The click lands in the middle, 20 pixels above the lower edge, so the card has to respond
    // outside its round picture as well.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, card->height() - 20));
    navtest::settle();
    EXPECT_EQ(section(), ToolsSection::learning);
    EXPECT_EQ(pageNames(), (QStringList{"/main", "/tools/learning"}));
}

TEST_F(ToolsScreenTest, TheGatewaysColumnIs560WideInTheMiddleOfAWideTab) {
    ToolsScreen& s = open(1000);
    navtest::settle();
    QWidget* column = s.gateway()->column();
    EXPECT_EQ(column->width(), 560);
    const int left = column->mapTo(s.gateway(), QPoint(0, 0)).x();
    // The spare room is split evenly on both sides: a viewport of 1000 leaves (1000 - 560) / 2 =
    // 220 on the left. One pixel is allowed for rounding.
    EXPECT_NEAR(left, (s.gateway()->scrollArea()->viewport()->width() - 560) / 2, 1);
    EXPECT_DOUBLE_EQ(ToolsGatewayView::bottomRoom(s.gateway()), 84 + 16);  // outside the shell
}

TEST_F(ToolsScreenTest, WithoutMotionTheDotsStandAtTheirPhases) {
    AppTheme::instance().reduceMotion = true;
    ToolsScreen& s = open(420);
    // The four dots start a quarter of a turn apart, in the board's order, so they do not move in
    // step.
    const struct {
        ToolsSection section;
        double phase;
    } phases[] = {{ToolsSection::progress, 0}, {ToolsSection::learning, 0.25}, {ToolsSection::challenges, 0.5}, {ToolsSection::muslimTools, 0.75}};
    for (const auto& p : phases) {
        MedallionCard* card = s.gateway()->medallion(p.section);
        ASSERT_NE(card, nullptr);
        EXPECT_DOUBLE_EQ(card->phase(), p.phase);
        EXPECT_FALSE(card->isOrbiting());
        EXPECT_DOUBLE_EQ(card->orbitValue(), 0);
    }
    // Turning motion back on must start the dots of a gateway that is already open, not only of
    // one made later.
    AppTheme::instance().reduceMotion = false;
    navtest::settle();
    EXPECT_TRUE(s.gateway()->medallion(ToolsSection::progress)->isOrbiting());
}

// An idle gateway keeps its dots turning: each of their frames repaints only the dot's old and
// new places, not the whole medallion and the card's texts under it, and at most 25 times a
// second.
TEST_F(ToolsScreenTest, AnOrbitingDotRepaintsOnlyAroundItselfAFewTimesASecond) {
    // Time moves only when the test advances it. The clock is put in place before the card is
    // made, so the dot turns by it from the start.
    platform::VirtualClock clock;
    platform::ScopedClock scoped{clock};
    QWidget window;
    window.resize(320, 280);
    auto* card = new MedallionCard(ToolsSection::learning, 0.25, {}, &window);
    card->setGeometry(20, 20, 273, card->heightForWidth(273));
    window.show();
    // A window that is not exposed gets no paint events, and there would be nothing to count.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    navtest::settle();
    ASSERT_TRUE(card->isOrbiting());
    // Notes the rectangle of each paint event and returns false, so the card still paints as
    // usual.
    struct Paints : QObject {
        QList<QRect> rects;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) rects << static_cast<QPaintEvent*>(e)->rect();
            return false;
        }
    } paints;
    card->installEventFilter(&paints);
    const double before = card->orbitValue();
    // Fifty steps of 20 ms make one second. Events are run after each step, so the repaints of
    // separate frames are not merged into one.
    for (int i = 0; i < 50; ++i) {
        clock.advance(20);
        QCoreApplication::processEvents();
    }
    EXPECT_NEAR(card->orbitValue() - before, 1000.0 / MedallionCard::kTurnMs, 0.01) << "a second of its turn";
    ASSERT_FALSE(paints.rects.isEmpty());
    // 25 frames for the second and one to spare. With 50 steps, a dot that repainted at every step
    // would go well over it.
    EXPECT_LE(paints.rects.size(), 26);
    for (const QRect& r : paints.rects) {
        // Half the dot and its glow on each side of the centre, with 6 pixels over for the
        // distance between the old and new places.
        EXPECT_LE(r.width(), 2 * (MedallionCard::kDot / 2 + int(MedallionCard::kDotGlowBlur)) + 6) << r.width();
        EXPECT_LE(r.height(), 2 * (MedallionCard::kDot / 2 + int(MedallionCard::kDotGlowBlur)) + 6) << r.height();
    }
}

TEST_F(ToolsScreenTest, TheDrawerListsTheCompetitionOnlyWhileOneIsLoaded) {
    ToolsScreen& s = open(700);
    ASSERT_NE(s.drawer(), nullptr);
    EXPECT_TRUE(s.drawerHost()->isDrawerEnabled());  // no rail outside the shell
    EXPECT_EQ(s.drawer()->rowIds(), (QStringList{"tools.learning", "tools.map"}));
    CompetitionModel c;
    c.name = QStringLiteral("مسابقة");
    // One empty topic is put in, so the competition has something to open; the drawer then lists
    // it last, under the two fixed rows.
    c.topics = {CompetitionTopic{}};
    competitions->competition = c;
    navtest::settle();
    EXPECT_EQ(s.drawer()->rowIds(), (QStringList{"tools.learning", "tools.map", "tools.competition"}));
    // The open drawer follows the value both ways, so the row must go again without the screen
    // being rebuilt.
    competitions->competition = std::nullopt;
    navtest::settle();
    EXPECT_EQ(s.drawer()->rowIds(), (QStringList{"tools.learning", "tools.map"}));
    EXPECT_EQ(s.drawer()->logoAsset(), QStringLiteral("assets/images/map_logo.svg"));
}

TEST_F(ToolsScreenTest, TheChallengesPageHasTheRefreshOnlyFromMediumWindows) {
    const struct {
        int width;
        bool refresh;
    } cases[] = {{420, false}, {599, false}, {600, true}, {900, true}};
    // The pairs 599 and 600 mark the limit, the same width from which a signed-in user gets the
    // board.
    for (const auto& c : cases) {
        platform::Page page = toolsSectionPage(ToolsSection::challenges);
        // The page hands over a screen without a parent, so the unique_ptr owns it and deletes it
        // before the next width.
        std::unique_ptr<QWidget> w(page.screen());
        auto* frame = qobject_cast<ToolsSectionScreen*>(w.get());
        ASSERT_NE(frame, nullptr);
        frame->resize(c.width, 800);
        frame->show();
        navtest::settle();
        EXPECT_EQ(frame->refreshControl() != nullptr, c.refresh) << c.width;
        auto* settings = qobject_cast<KitButton*>(frame->settingsControl());
        ASSERT_NE(settings, nullptr) << c.width;
        EXPECT_EQ(settings->objectName(), QStringLiteral("tools.gamesSettings")) << c.width;
        // The settings button is there at each width, and the page has no title text and is dark
        // whatever the app's theme.
        EXPECT_TRUE(frame->title().isEmpty());
        EXPECT_TRUE(AppTheme::of(frame).isDark());
    }
}

TEST_F(ToolsScreenTest, TheSectionPagesCarryTheirTitlesAndMenus) {
    const struct {
        ToolsSection section;
        QString title;
        int menu;
    } cases[] = {{ToolsSection::progress, "التقدم", 1}, {ToolsSection::learning, "التعلم", 0}, {ToolsSection::muslimTools, "أدوات المسلم", 0}};
    for (const auto& c : cases) {
        ToolsSectionPageSpec spec = toolsSectionPageSpec(c.section);
        EXPECT_EQ(spec.title, c.title);
        // A section without a menu may leave the function empty, and calling an empty
        // std::function throws, so it is tested first and counted as 0.
        EXPECT_EQ(spec.menuEntries ? spec.menuEntries(nullptr).size() : 0, c.menu) << c.title.toStdString();
        EXPECT_TRUE(spec.backdrop);
    }
    EXPECT_EQ(toolsSectionPageSpec(ToolsSection::muslimTools).tint(true), QColor::fromRgba(0xFF9678FF));
    EXPECT_EQ(toolsSectionPageSpec(ToolsSection::muslimTools).tint(false), QColor::fromRgba(0xFF7A5AF8));
    EXPECT_EQ(toolsSectionPageSpec(ToolsSection::progress).menuEntries(nullptr)[0]->label, QStringLiteral("المساعدة"));
}

TEST_F(ToolsScreenTest, TheToolsLinkOpensItsSectionOnTheBoardOrAsAPage) {
    auto main = std::make_shared<MainController>(std::make_shared<PendingRootsTab>(), std::make_shared<ToolsShellTab>());
    platform::Registry::instance().put(main);
    auth->signIn();
    ToolsScreen& s = open(1280);
    auto link = std::make_shared<ToolsSectionLink>();
    link->section = ToolsSection::challenges;
    // The link is opened to its end, then events are settled, because the switch of tab and of
    // section shows up in the widgets only afterwards.
    runTask(ShellDeepLinkNavigator().open(link));
    navtest::settle();
    EXPECT_EQ(main->currentTab.peek(), ShellTab::tools);
    EXPECT_EQ(section(), ToolsSection::challenges);
    EXPECT_EQ(pageNames(), QStringList{"/main"});
    EXPECT_EQ(s.board()->stack()->shownChild(), s.board()->stack()->body(ToolsSection::challenges));
    // Signing out replaces the board with the gateway, so the same kind of link now has no board
    // to switch and pushes a page.
    auth->signOut();
    navtest::settle();
    link->section = ToolsSection::muslimTools;
    runTask(ShellDeepLinkNavigator().open(link));
    navtest::settle();
    EXPECT_EQ(pageNames(), (QStringList{"/main", "/tools/" + toolsSectionSlug(ToolsSection::muslimTools)}));
    delete screen;
    screen = nullptr;
}

}  // namespace
}  // namespace tools_testing
