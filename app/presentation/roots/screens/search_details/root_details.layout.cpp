/*
 * Turns a window width into measures for the root page and for the roots home board. Both resolve
 * functions get the window class of the width first, then let the thresholds and caps below choose
 * columns and sizes. They keep no state, so the same input gives the same result, which can be
 * compared and printed as a plain value.
 */
#include "app/presentation/roots/screens/search_details/root_details.layout.h"

#include "app/infrastructure/layout/window_class.h"

#include <QHashFunctions>

#include <algorithm>

namespace app {

namespace {
// The page
constexpr double kListColumn = 288;
constexpr double kListGutter = 24;
constexpr double kListFrom = 1280;
constexpr double kSidePadding = 24;
constexpr double kPaneGutter = 24;
constexpr double kRoomyRoom = 1152;
constexpr double kRoomyShare = 0.34, kRoomyMin = 440, kRoomyMax = 560;
constexpr double kShare = 0.42, kMin = 400, kMax = 520;
constexpr double kIndexColumn = 208;
constexpr double kIndexFrom = 680;
constexpr double kStreamMax = 760;
constexpr double kMediumMeaningMax = 680, kCompactMeaningMax = 800;
// The home board
constexpr double kCompactCap = 600, kMediumCap = 720, kExpandedCap = 900, kLargeCap = 1040;
constexpr double kSideBySideFrom = 720, kTwoColumnsFrom = 840;
constexpr double kTreeMaxWidth = 640, kTreeMinHeight = 232, kTreeRatio = 0.58;
constexpr double kWideGap = 16, kGap = 11;

QString n0(double v) { return QString::number(v, 'f', 0); }
}  // namespace

const char* rootDetailsModeName(RootDetailsMode mode) { return mode == RootDetailsMode::single ? "single" : "twoPane"; }

RootDetailsLayout RootDetailsLayout::resolve(bool hasList, bool listHidden, double width) {
    RootDetailsLayout l;
    l.width = width;
    l.streamMaxWidth = kStreamMax;
    const WindowClass cls = WindowClasses::fromWidth(width);
    // Classes that are not wide end here: the list, meaning, ayahs and index widths stay 0, and
    // only the text cap depends on the class.
    if (!WindowClasses::isWide(cls)) {
        l.mode = RootDetailsMode::single;
        l.roomy = cls == WindowClass::medium;
        l.meaningMaxWidth = l.roomy ? kMediumMeaningMax : kCompactMeaningMax;
        return l;
    }
    l.mode = RootDetailsMode::twoPane;
    l.roomy = true;
    const bool list = hasList && !listHidden && width >= kListFrom;
    // The room shared by meaning and ayahs. At 1280 with the list it is 1280 - 48 - 312 = 920: the
    // meaning's 386.4 is raised to 400 and the ayahs get 496, too narrow for the index. With the
    // list hidden it is 1232: 418.88 is raised to 440, the ayahs get 768 and the index appears.
    const double room = width - 2 * kSidePadding - (list ? kListColumn + kListGutter : 0);
    l.meaningWidth = room >= kRoomyRoom ? std::clamp(room * kRoomyShare, kRoomyMin, kRoomyMax)
                                        : std::clamp(room * kShare, kMin, kMax);
    l.ayahsWidth = room - l.meaningWidth - kPaneGutter;
    l.indexWidth = l.ayahsWidth >= kIndexFrom ? kIndexColumn : 0;
    l.listWidth = list ? kListColumn : 0;
    l.meaningMaxWidth = l.meaningWidth;
    return l;
}

// Ignores whether a list exists or is hidden, so it can be true while listWidth is 0.
bool RootDetailsLayout::listFits() const { return mode == RootDetailsMode::twoPane && width >= kListFrom; }

QString RootDetailsLayout::toString() const {
    return QStringLiteral("RootDetailsLayout(%1: %2, list %3, meaning %4, ayahs %5, index %6)")
        .arg(n0(width), QLatin1String(rootDetailsModeName(mode)), n0(listWidth), n0(meaningWidth), n0(ayahsWidth),
             n0(indexWidth));
}

// Mixes in the fields operator== compares; kStreamMax is a constant, so equal layouts still hash
// alike.
size_t qHash(const RootDetailsLayout& l, size_t seed) noexcept {
    return qHashMulti(seed, l.width, int(l.mode), l.roomy, l.listWidth, l.meaningWidth, l.ayahsWidth, l.indexWidth,
                      kStreamMax, l.meaningMaxWidth);
}

HomeLayout HomeLayout::resolve(double width) {
    HomeLayout h;
    const WindowClass cls = WindowClasses::fromWidth(width);
    switch (cls) {
    case WindowClass::compact: h.maxWidth = kCompactCap; break;
    case WindowClass::medium: h.maxWidth = kMediumCap; break;
    case WindowClass::expanded: h.maxWidth = kExpandedCap; break;
    case WindowClass::large: h.maxWidth = kLargeCap; break;
    }
    // The thresholds test the capped width: a compact window, capped at 600, is never side by
    // side, and a medium one, capped at 720, never has two columns.
    const double capped = std::min(width, h.maxWidth);
    h.sideBySide = capped >= kSideBySideFrom;
    h.columns = capped >= kTwoColumnsFrom ? 2 : 1;
    h.gap = capped >= kTwoColumnsFrom ? kWideGap : kGap;
    h.treeWidth = std::min(capped, kTreeMaxWidth);
    // Outside compact the ratio takes over above a tree width of 400 (0.58 * 400 = 232); at the
    // 640 maximum the height is 371.2.
    h.treeHeight = cls == WindowClass::compact ? kTreeMinHeight : std::max(kTreeMinHeight, kTreeRatio * h.treeWidth);
    return h;
}

QString HomeLayout::toString() const {
    return QStringLiteral("HomeLayout(max %1, sideBySide %2, columns %3, tree %4 x %5, gap %6)")
        .arg(n0(maxWidth), sideBySide ? QStringLiteral("true") : QStringLiteral("false"), QString::number(columns),
             QString::number(treeWidth), QString::number(treeHeight), n0(gap));
}

}  // namespace app
