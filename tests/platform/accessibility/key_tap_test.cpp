// Tap targets that take no focus of their own are reached by Tab and pressed by Enter or Space.

#include "platform/accessibility/semantics.h"
#include "tests/support/user_input.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A plain widget that counts its taps, as a bare tap target does.
class Tappable : public QWidget {
public:
    int taps = 0;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (rect().contains(e->position().toPoint())) ++taps;
    }
};

}  // namespace

TEST(KeyTapTest, BareAndDeclaredTapTargetsAreReachedByTabAndPressedByEnterOrSpace) {
    QWidget host;
    auto* col = new QVBoxLayout(&host);
    auto* before = new QPushButton(QStringLiteral("قبل"));
    col->addWidget(before);
    auto* bare = new Tappable;
    bare->setFixedSize(120, 40);
    bare->setCursor(Qt::PointingHandCursor);
    col->addWidget(bare);
    auto* declared = new QWidget;
    declared->setFixedSize(120, 40);
    int presses = 0;
    platform::declareSemantics(declared, platform::Semantics::button([&] { ++presses; }, [] { return QStringLiteral("زر"); }));
    col->addWidget(declared);
    auto* segments = new QWidget;
    segments->setFixedSize(120, 40);
    segments->setCursor(Qt::PointingHandCursor);
    platform::declareSemantics(segments, platform::Semantics::segments([] { return QStringList{QStringLiteral("أ")}; },
                                                                         [] { return 0; }, [](int) { return QRect(); },
                                                                         [](int) {}));
    col->addWidget(segments);
    auto* plain = new QWidget;  // taps nothing: no focus given
    plain->setFixedSize(120, 40);
    col->addWidget(plain);
    host.show();
    QApplication::setActiveWindow(&host);
    QCoreApplication::processEvents();

    EXPECT_TRUE(bare->focusPolicy() & Qt::TabFocus);
    EXPECT_TRUE(declared->focusPolicy() & Qt::TabFocus);
    // Parts are walked by the holder's own keys, which the layer leaves to it.
    EXPECT_EQ(segments->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(plain->focusPolicy(), Qt::NoFocus);

    int expected = 0;
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        ++expected;
        before->setFocus(Qt::OtherFocusReason);
        testing_support::userKey(&host, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), bare) << key;
        testing_support::userKey(&host, key);
        EXPECT_EQ(bare->taps, expected) << key;
        testing_support::userKey(&host, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), declared) << key;
        testing_support::userKey(&host, key);
        EXPECT_EQ(presses, expected) << key;
    }
    // Reached by the keyboard it is outlined; reached by a click, not.
    const QColor ring = bare->palette().color(QPalette::Highlight);
    auto outlined = [&] { return bare->grab().toImage().pixelColor(1, bare->height() / 2) == ring; };
    bare->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(outlined());
    before->setFocus(Qt::OtherFocusReason);
    bare->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(outlined());
    // A click presses it and leaves the focus where the screen keeps its keys.
    before->setFocus(Qt::OtherFocusReason);
    testing_support::userClick(bare);
    EXPECT_EQ(bare->taps, ++expected);
    EXPECT_TRUE(before->hasFocus()) << "a click took the focus";
    // A modified key is left to shortcuts.
    bare->setFocus(Qt::TabFocusReason);
    testing_support::userKey(&host, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(bare->taps, expected);

    // No longer a tap target: out of the tab order again.
    bare->setCursor(Qt::ArrowCursor);
    EXPECT_EQ(bare->focusPolicy(), Qt::NoFocus);
}
