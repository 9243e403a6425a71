#pragma once
// How many familiar roots a page of quick learning holds, in how many columns and with which
// card shape, from the space given to the pages.

namespace app {

struct FamiliarPageGeometry {
    int perPage = 0;
    int columns = 0;
    double aspectRatio = 1;  // a card cell's width over its height

    static FamiliarPageGeometry of(double width, double height);
    static int columnsFor(double width);
    bool operator==(const FamiliarPageGeometry&) const = default;
};

}  // namespace app
