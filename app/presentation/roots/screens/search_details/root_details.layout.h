#pragma once
// The root page's layout by width (one column with tabs, or the meaning pane beside the ayah
// region, with the list and surah index columns where they fit) and the roots home board's
// metrics by width. Pure values, resolved on every layout pass.

#include <QString>

#include <cstddef>

namespace app {

enum class RootDetailsMode { single, twoPane };
const char* rootDetailsModeName(RootDetailsMode mode);

struct RootDetailsLayout {
    double width = 0;
    RootDetailsMode mode = RootDetailsMode::single;
    bool roomy = false;  // a medium window or wider
    double listWidth = 0;
    double meaningWidth = 0;
    double ayahsWidth = 0;
    double indexWidth = 0;
    double streamMaxWidth = 760;
    double meaningMaxWidth = 800;

    static RootDetailsLayout resolve(bool hasList, bool listHidden, double width);
    // The list column has room: two panes at 1280 or more.
    bool listFits() const;
    bool isTwoPane() const { return mode == RootDetailsMode::twoPane; }

    // streamMaxWidth never differs, so it takes no part.
    bool operator==(const RootDetailsLayout& o) const {
        return width == o.width && mode == o.mode && roomy == o.roomy && listWidth == o.listWidth &&
               meaningWidth == o.meaningWidth && ayahsWidth == o.ayahsWidth && indexWidth == o.indexWidth &&
               meaningMaxWidth == o.meaningMaxWidth;
    }
    QString toString() const;
};
size_t qHash(const RootDetailsLayout& l, size_t seed = 0) noexcept;

struct HomeLayout {
    double maxWidth = 600;
    bool sideBySide = false;
    int columns = 1;
    double treeWidth = 0;
    double treeHeight = 232;
    double gap = 11;

    static HomeLayout resolve(double width);
    bool operator==(const HomeLayout&) const = default;
    QString toString() const;
};

}  // namespace app
