// A capped row centres its one child in the room inside its margins, as wide as the room up to the
// child's cap, and asks the child's height at the very width the child is then given.
#include "app/infrastructure/widgets/capped_row.layout.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using app::CappedRow;

namespace {

// Remembers the widths its height was asked at; it grows taller as it narrows.
class WidthAsked : public QWidget {
public:
    WidthAsked() {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override {
        asked.push_back(w);
        return 60000 / std::max(1, w);
    }
    mutable std::vector<int> asked;
};

}  // namespace

TEST(CappedRowTest, CentresTheChildUnderItsCapAndAsksItsHeightAtItsWidth) {
    QWidget box;
    auto* row = new CappedRow(&box);
    row->setContentsMargins(30, 0, 10, 0);
    auto* child = new WidthAsked;
    child->setMaximumWidth(300);
    row->addWidget(child);
    ASSERT_EQ(row->count(), 1);
    // Wider than the cap: the child is as wide as its cap, in the middle of the room.
    EXPECT_EQ(row->heightForWidth(540), 60000 / 300);
    EXPECT_EQ(child->asked.back(), 300);
    row->setGeometry(QRect(0, 0, 540, 400));
    EXPECT_EQ(child->geometry(), QRect(30 + (500 - 300) / 2, 0, 300, 400));
    // Narrower than the cap: the child takes the whole room inside the margins.
    EXPECT_EQ(row->heightForWidth(240), 60000 / 200);
    EXPECT_EQ(child->asked.back(), 200);
    row->setGeometry(QRect(0, 0, 240, 400));
    EXPECT_EQ(child->geometry(), QRect(30, 0, 200, 400));
    // A second child takes the place of the first.
    auto* other = new WidthAsked;
    row->addWidget(other);
    EXPECT_EQ(row->count(), 1);
    EXPECT_EQ(row->itemAt(0)->widget(), other);
}
