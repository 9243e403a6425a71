// A screen reader asks a scroll area for a child by the count it read a moment before; the area's
// children may change in between (a scroll bar hides) and the question must not read past them.

#include "platform/accessibility/semantics.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

class OwnScrollArea : public QScrollArea {};

}  // namespace

TEST(ScrollAreaAccessibleTest, AChildAskedByAStaleCountIsNoneAndTheListFollowsTheBars) {
    ASSERT_TRUE(platform::semanticsInstalled());
    for (const bool own : {false, true}) {
        SCOPED_TRACE(own ? "a scroll area of our own" : "a plain scroll area");
        std::unique_ptr<QScrollArea> area(own ? new OwnScrollArea : new QScrollArea);
        area->resize(200, 200);
        auto* content = new QWidget;
        content->setFixedSize(150, 1000);
        area->setWidget(content);
        area->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(area.get()));
        settle();
        ASSERT_TRUE(area->verticalScrollBar()->isVisible());

        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(area.get());
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), QAccessible::Client);
        const int before = iface->childCount();
        ASSERT_EQ(before, 2);  // the viewport and the vertical bar's container
        ASSERT_NE(iface->child(1), nullptr);
        EXPECT_EQ(iface->child(1)->object(), area->verticalScrollBar()->parentWidget());
        EXPECT_EQ(iface->indexOfChild(iface->child(0)), 0);
        EXPECT_EQ(iface->child(0)->object(), area->viewport());

        content->setFixedSize(150, 50);  // the bar hides
        settle();
        ASSERT_FALSE(area->verticalScrollBar()->isVisible());
        EXPECT_EQ(iface->childCount(), 1);
        for (const int stale : {before - 1, before, -1}) EXPECT_EQ(iface->child(stale), nullptr) << stale;
    }
}

TEST(ScrollAreaAccessibleTest, ItemViewsAndEditorsKeepTheToolkitsReading) {
    QListWidget list;
    list.addItems({QStringLiteral("أ"), QStringLiteral("ب")});
    QTextEdit edit;
    QAccessibleInterface* listIface = QAccessible::queryAccessibleInterface(&list);
    QAccessibleInterface* editIface = QAccessible::queryAccessibleInterface(&edit);
    ASSERT_NE(listIface, nullptr);
    ASSERT_NE(editIface, nullptr);
    EXPECT_EQ(listIface->role(), QAccessible::List);
    EXPECT_EQ(editIface->role(), QAccessible::EditableText);
    EXPECT_NE(editIface->textInterface(), nullptr);
}
