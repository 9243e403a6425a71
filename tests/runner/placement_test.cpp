/*
 * Checks the placement arithmetic without opening a window. Tables of cases set up a
 * FakeEnvironment, call one of the placement functions and compare the outer rectangle that comes
 * back. They cover the stored record's byte format, the first start, restoring a saved placement,
 * the minimum size and what is saved when a window closes. At 96 DPI the fake frame adds 16 to a
 * client width and 39 to a height, which explains most of the expected numbers.
 */
#include "fake_environment.h"
#include "runner/placement.h"

#include <gtest/gtest.h>

using namespace host;
using host::testing::FakeEnvironment;

namespace {

const Size kDefault{1280, 860};
const Size kMinimum{360, 600};

// Performs no checks on its values, so the tests can also build records that loading has to
// reject.
std::string record(int version, Rect r, int dpi, int maximized) {
    WindowPlacementRecord rec;
    rec.version = version;
    rec.rect = r;
    rec.dpi = dpi;
    rec.maximized = maximized;
    return rec.encode();
}

}  // namespace

TEST(PlacementRecord, IsSevenLittleEndianIntegers) {
    const std::string bytes = record(1, {-10, 20, 300, 400}, 144, 1);
    ASSERT_EQ(bytes.size(), 28u);
    // Seven fields of four bytes make 28. The low byte comes first and negatives are two's
    // complement: -10 is f6ffffff, and 300, which is 0x12c, is 2c010000.
    EXPECT_EQ(QByteArray::fromStdString(bytes).toHex(), QByteArray("01000000f6ffffff140000002c01000090010000900000000100000" "0"));
    const auto back = WindowPlacementRecord::decode(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rect, (Rect{-10, 20, 300, 400}));
    EXPECT_EQ(back->dpi, 144);
    EXPECT_FALSE(WindowPlacementRecord::decode(bytes.substr(0, 27)));
}

TEST(PlacementMaths, MulDivRoundsToNearest) {
    struct Case { int n, num, den, want; };
    // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3, while 1554.3 gives 1554. A
    // zero denominator yields -1 instead of dividing.
    for (const Case c : {Case{1280, 144, 96, 1920}, Case{5, 1, 2, 3}, Case{-5, 1, 2, -3}, Case{1727, 90, 100, 1554},
                         Case{7, 3, 0, -1}})
        EXPECT_EQ(mulDiv(c.n, c.num, c.den), c.want) << c.n << "*" << c.num << "/" << c.den;
}

TEST(PlacementMaths, FirstStartIsCentredOnTheMonitorUnderTheCursor) {
    struct Case {
        const char* name;
        std::vector<MonitorInfo> monitors;
        std::optional<Point> cursor;
        Rect want;
    };
    // The default outer size is 1280 + 16 by 860 + 39, or 1296 by 899. It is capped at 90 % of the
    // work area, raised to the minimum of 376 by 639, and finally cut to the work area. In the 400
    // by 500 case 90 % of the width is 360, so 376 wins and leaves (400 - 376) / 2 = 12 on each
    // side, while the height ends at 500. At 144 DPI the client is 1920 by 1290 and the frame adds
    // 24 and 58.
    const Case cases[] = {
        {"1920x1080 at 96 DPI", {{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 96}}, Point{5, 5},
         {(1920 - 1296) / 2, (1080 - 899) / 2, (1920 - 1296) / 2 + 1296, (1080 - 899) / 2 + 899}},
        {"second monitor under the cursor",
         {{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 96}, {{1920, 0, 3840, 1080}, {1920, 0, 3840, 1040}, 96}},
         Point{2500, 500}, {1920 + 312, (1040 - 899) / 2, 1920 + 312 + 1296, (1040 - 899) / 2 + 899}},
        {"small work area: 90 %", {{{0, 0, 1280, 800}, {0, 0, 1280, 760}, 96}}, Point{1, 1},
         {(1280 - 1152) / 2, (760 - 684) / 2, (1280 - 1152) / 2 + 1152, (760 - 684) / 2 + 684}},
        {"tiny work area: the work area wins", {{{0, 0, 400, 500}, {0, 0, 400, 500}, 96}}, std::nullopt, {12, 0, 388, 500}},
        {"144 DPI", {{{0, 0, 3000, 2000}, {0, 0, 3000, 2000}, 144}}, Point{1, 1},
         {(3000 - 1944) / 2, (2000 - 1348) / 2, (3000 - 1944) / 2 + 1944, (2000 - 1348) / 2 + 1348}},
        {"min height beats 90 %", {{{0, 0, 1000, 640}, {0, 0, 1000, 640}, 96}}, Point{1, 1},
         {(1000 - 900) / 2, (640 - 639) / 2, (1000 - 900) / 2 + 900, (640 - 639) / 2 + 639}},
    };
    for (const Case& c : cases) {
        FakeEnvironment env;
        env.monitors = c.monitors;
        env.cursor = c.cursor;
        const InitialPlacement p = ComputeInitialPlacement(env, kDefault, kMinimum, kOverlappedWindowStyle, 0);
        EXPECT_EQ(p.rect, c.want) << c.name << ": " << p.rect.left << "," << p.rect.top << "," << p.rect.right << "," << p.rect.bottom;
        EXPECT_FALSE(p.maximized) << c.name;
    }
}

TEST(PlacementMaths, SavedPlacementIsRestoredOrIgnored) {
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        std::optional<InitialPlacement> want;  // nullopt: ignored, the window is centred
    };
    const Rect normal{100, 50, 1000, 800};
    // A record must be exactly 28 bytes, of version 1, with a usable DPI and rectangle, and must
    // meet the work area. A top of 1045 is still on the 1080 high monitor but below the work
    // area's 1040, so it is ignored. A usable rectangle is moved before it is cut: a right edge of
    // 2100 is 180 too far, so the left goes from 1500 to 1320 and the width stays 600.
    const Case cases[] = {
        {"kept as it was", record(1, normal, 96, 0), InitialPlacement{normal, false}},
        {"maximized", record(1, normal, 96, 1), InitialPlacement{normal, true}},
        {"nothing stored", std::nullopt, std::nullopt},
        {"27 bytes", record(1, normal, 96, 0).substr(0, 27), std::nullopt},
        {"29 bytes", record(1, normal, 96, 0) + std::string(1, '\0'), std::nullopt},
        {"version 2", record(2, normal, 96, 0), std::nullopt},
        {"dpi 0", record(1, normal, 0, 0), std::nullopt},
        {"empty rectangle", record(1, {100, 100, 100, 500}, 96, 0), std::nullopt},
        {"upside down", record(1, {100, 500, 900, 400}, 96, 0), std::nullopt},
        {"on a disconnected monitor", record(1, {2000, 100, 2800, 900}, 96, 0), std::nullopt},
        {"off the work area", record(1, {100, 1045, 900, 1075}, 96, 0), std::nullopt},
        {"beyond the right edge: shifted left", record(1, {1500, 100, 2100, 800}, 96, 0),
         InitialPlacement{{1320, 100, 1920, 800}, false}},
        {"above the top: moved down", record(1, {100, -50, 700, 650}, 96, 0), InitialPlacement{{100, 0, 700, 700}, false}},
        {"larger than the work area", record(1, {-100, -100, 2500, 1500}, 96, 0), InitialPlacement{{0, 0, 1920, 1040}, false}},
        {"below the minimum", record(1, {10, 10, 110, 110}, 96, 0), InitialPlacement{{10, 10, 10 + 376, 10 + 639}, false}},
        // The 144 DPI frame is 24 by 58: a client of 1296 by 1200 is 864 by 800 logical, and so
        // 880 by 839 with the 96 DPI frame.
        {"saved at 144 DPI, restored at 96", record(1, {0, 0, 1296 + 24, 1200 + 58}, 144, 0),
         InitialPlacement{{0, 0, 880, 839}, false}},
    };
    for (const Case& c : cases) {
        FakeEnvironment env;
        env.stored = c.stored;
        const auto p = LoadSavedPlacement(env, kMinimum, kOverlappedWindowStyle, 0);
        // Stops the test on a mismatch, since the next lines dereference both values.
        ASSERT_EQ(p.has_value(), c.want.has_value()) << c.name;
        if (p) {
            EXPECT_EQ(*p, *c.want) << c.name << ": " << p->rect.left << "," << p->rect.top << "," << p->rect.right << "," << p->rect.bottom;
        }
        const InitialPlacement initial = ComputeInitialPlacement(env, kDefault, kMinimum, kOverlappedWindowStyle, 0);
        if (!c.want) {
            // 1296 is the default client width of 1280 plus the frame's 16, so none of the
            // rejected record's size has leaked in.
            EXPECT_EQ(initial.rect.width(), 1296) << c.name << " falls back to centring";
        }
    }
}

TEST(PlacementMaths, MinimumTrackSizeStaysWithinTheWorkArea) {
    struct Case { MonitorInfo monitor; int dpi; Size want; };
    // The minimum client size is scaled to the given DPI and then gets the frame: 360 * 1.5 + 24
    // by 600 * 1.5 + 58. On the low monitor the needed 639 exceeds the work area, so the height
    // stops at 560.
    const Case cases[] = {
        {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96}, 96, {376, 639}},
        {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 144}, 144, {540 + 24, 900 + 58}},
        {{{0, 0, 1024, 600}, {0, 0, 1024, 560}, 96}, 96, {376, 560}},
    };
    for (const Case& c : cases) {
        FakeEnvironment env;
        env.monitors = {c.monitor};
        EXPECT_EQ(MinimumTrackSize(env, {10, 10, 500, 500}, kMinimum, kOverlappedWindowStyle, 0, c.dpi), c.want);
    }
}

TEST(PlacementMaths, WhatIsSavedForEachWindowState) {
    struct Case {
        const char* name;
        // The last member of WindowPlacementInfo tells whether a minimized window was maximized
        // before; it decides the saved flag in that state.
        std::optional<WindowPlacementInfo> placement;
        std::optional<Rect> windowRect;
        std::optional<Rect> wantRect;
        int wantMaximized;
    };
    const Rect outer{10, 20, 900, 700};
    const Rect restored{5, 5, 805, 605};
    // A restored rectangle is relative to the work area, so its offset of 40 is added to top and
    // bottom: 5 becomes 45 and 605 becomes 645. The outer rectangle of a normal window is already
    // in screen coordinates and is saved unchanged.
    const Case cases[] = {
        {"normal: the outer rectangle", WindowPlacementInfo{ShowState::Normal, restored, false}, outer, outer, 0},
        {"normal without a rectangle", WindowPlacementInfo{ShowState::Normal, restored, false}, std::nullopt, std::nullopt, 0},
        {"maximized: the restored rectangle", WindowPlacementInfo{ShowState::Maximized, restored, true}, outer,
         Rect{5, 45, 805, 645}, 1},
        {"minimized from normal", WindowPlacementInfo{ShowState::Minimized, restored, false}, outer, Rect{5, 45, 805, 645}, 0},
        {"minimized from maximized", WindowPlacementInfo{ShowState::Minimized, restored, true}, outer, Rect{5, 45, 805, 645}, 1},
        {"placement unreadable", std::nullopt, outer, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        FakeEnvironment env;
        // The work area starts 40 pixels below the monitor (a task bar at the top).
        env.monitors = {{{0, 0, 1920, 1080}, {0, 40, 1920, 1080}, 96}};
        const auto rec = PlacementRecordFor(env, c.placement, c.windowRect, 120);
        ASSERT_EQ(rec.has_value(), c.wantRect.has_value()) << c.name;
        // Cases that expect no record end here, after the check above has confirmed that none was
        // made.
        if (!rec) continue;
        EXPECT_EQ(rec->rect, *c.wantRect) << c.name;
        EXPECT_EQ(rec->maximized, c.wantMaximized) << c.name;
        // The DPI is the one passed in, 120, and not the monitor's 96.
        EXPECT_EQ(rec->dpi, 120);
        EXPECT_EQ(rec->version, 1);
    }
}
