#pragma once
// The arrangement of the root index (one, two or three columns) chosen from the width it is
// given, and the column widths every panel of the index receives.

#include "app/presentation/root_index/models/root_index_models.h"

#include <QString>

namespace app {

// Below 680 (or not finite) single, below 1000 split, desk from 1000.
IndexArrangement indexArrangementFor(double width);

struct IndexLayout {
    static constexpr double kSplitFrom = 680;
    static constexpr double kDeskFrom = 1000;

    IndexArrangement arrangement = IndexArrangement::single;
    double paneWidth = 0;
    double groupsWidth = 0;
    double tableWidth = 0;
    double deskWidth = 0;

    static IndexLayout resolve(double width);
    QString toString() const;
    bool operator==(const IndexLayout&) const = default;
};
size_t qHash(const IndexLayout& layout, size_t seed = 0) noexcept;

}  // namespace app
