// Tap targets that take no focus of their own are reached by Tab and pressed by Enter or Space.

#include "platform/accessibility/semantics.h"
#include "tests/support/user_input.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QGridLayout>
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

namespace {

// A row of three cells drawn right to left, the first at the right; each press is counted.
struct DrawnRow {
    QWidget* widget = new QWidget;
    QList<int> presses = {0, 0, 0};
    explicit DrawnRow(bool walked) {
        widget->setFixedSize(150, 50);
        widget->setCursor(Qt::PointingHandCursor);
        platform::Semantics s = platform::Semantics::grid(
            [] { return 3; }, [] { return 3; },
            [this](int i) {
                platform::Semantics::Part cell;
                cell.name = QStringList{QStringLiteral("أ"), QStringLiteral("ب"), QStringLiteral("ت")}.at(i);
                cell.rect = QRect(100 - 50 * i, 0, 50, 50);
                cell.press = [this, i] { ++presses[i]; };
                return cell;
            },
            [] { return QStringLiteral("صف"); });
        s.walkParts = walked;
        platform::declareSemantics(widget, std::move(s));
    }
};

class Host : public QWidget {
public:
    QVBoxLayout* col = new QVBoxLayout(this);
    QPushButton* before = new QPushButton(QStringLiteral("قبل"));
    Host() { col->addWidget(before); }
    void start() {
        show();
        QApplication::setActiveWindow(this);
        QCoreApplication::processEvents();
    }
};

int focusedPart(QWidget* w) {
    const platform::Semantics* s = platform::declaredSemantics(w);
    return s && s->focusedPart ? s->focusedPart() : -1;
}

}  // namespace

TEST(KeyTapTest, AWalkedRowIsOneTabStopItsArrowsMoveByWhereThePartsAreDrawnAndEnterOrSpacePressThePart) {
    Host host;
    DrawnRow row(true);
    host.col->addWidget(row.widget);
    auto* after = new QPushButton(QStringLiteral("بعد"));
    host.col->addWidget(after);
    host.start();

    EXPECT_TRUE(row.widget->focusPolicy() & Qt::TabFocus);
    host.before->setFocus(Qt::OtherFocusReason);
    testing_support::userKey(&host, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), row.widget);
    EXPECT_EQ(focusedPart(row.widget), 0) << "the keyboard starts on the first part";
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(row.widget);
    ASSERT_TRUE(iface);
    EXPECT_TRUE(iface->child(0)->state().focused);
    EXPECT_EQ(iface->focusChild(), iface->child(0));

    // Drawn right to left: the left arrow goes on, the right one back; no wrap at the ends.
    const struct {
        Qt::Key key;
        int part;
    } steps[] = {{Qt::Key_Left, 1}, {Qt::Key_Left, 2}, {Qt::Key_Left, 2}, {Qt::Key_Right, 1}, {Qt::Key_Home, 0},
                 {Qt::Key_End, 2},  {Qt::Key_Up, 2},   {Qt::Key_Right, 1}};
    for (const auto& step : steps) {
        testing_support::userKey(&host, step.key);
        EXPECT_EQ(focusedPart(row.widget), step.part) << step.key;
    }
    EXPECT_EQ(QApplication::focusWidget(), row.widget) << "the arrows stay inside the row";
    testing_support::userKey(&host, Qt::Key_Return);
    testing_support::userKey(&host, Qt::Key_Space);
    EXPECT_EQ(row.presses, (QList<int>{0, 2, 0}));

    // The ring marks the part the keyboard is on, not the whole row.
    const QColor ring = row.widget->palette().color(QPalette::Highlight);
    const QImage shot = row.widget->grab().toImage();
    EXPECT_EQ(shot.pixelColor(51, 25), ring) << "the middle part's edge";
    EXPECT_NE(shot.pixelColor(1, 25), ring) << "another part's edge";

    // One Tab stop: the next Tab leaves the row.
    testing_support::userKey(&host, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    // A click presses nothing of the row's focus: it stays where it was.
    testing_support::userClick(row.widget, QPoint(125, 25));
    EXPECT_EQ(QApplication::focusWidget(), after);
}

TEST(KeyTapTest, AKeyPadIsOneTabStopWhoseArrowsWalkItsButtonsInReadingOrderAndEnterClicksOne) {
    Host host;
    host.setLayoutDirection(Qt::RightToLeft);
    auto* pad = new QWidget;
    auto* grid = new QGridLayout(pad);
    QStringList clicked;
    const QStringList letters{QStringLiteral("أ"), QStringLiteral("ب"), QStringLiteral("ت"), QStringLiteral("ث")};
    QList<QPushButton*> keys;
    for (int i = 0; i < letters.size(); ++i) {
        auto* key = new QPushButton(letters.at(i));
        key->setFocusPolicy(Qt::NoFocus);  // the screen keeps the keys
        QObject::connect(key, &QPushButton::clicked, [&clicked, letter = letters.at(i)] { clicked << letter; });
        grid->addWidget(key, i / 2, i % 2);  // right to left: column 0 at the right
        keys << key;
    }
    platform::declareSemantics(pad, platform::Semantics::buttonRow(pad, [] { return QStringLiteral("لوحة"); }));
    host.col->addWidget(pad);
    host.start();

    host.before->setFocus(Qt::OtherFocusReason);
    testing_support::userKey(&host, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), pad);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(pad);
    ASSERT_EQ(iface->childCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(iface->child(i)->text(QAccessible::Name), letters.at(i)) << i;
    // The keys themselves are read through the pad and take no focus of their own.
    EXPECT_TRUE(platform::isHiddenFromSemantics(keys.first()));
    EXPECT_EQ(keys.first()->focusPolicy(), Qt::NoFocus);
    testing_support::userKey(&host, Qt::Key_Left);  // on to the key at the left
    testing_support::userKey(&host, Qt::Key_Down);  // the key below it
    testing_support::userKey(&host, Qt::Key_Return);
    testing_support::userKey(&host, Qt::Key_Right);
    testing_support::userKey(&host, Qt::Key_Space);
    EXPECT_EQ(clicked, (QStringList{letters.at(3), letters.at(2)}));
    // A screen reader's press clicks the key too.
    iface->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicked.last(), letters.at(0));
}

TEST(KeyTapTest, AnOwnPaintedButtonWithoutAFocusIsReachedByTabAndClickedByEnter) {
    class Painted : public QAbstractButton {
    public:
        Painted() { setFocusPolicy(Qt::NoFocus); }

    protected:
        void paintEvent(QPaintEvent*) override {}
    };
    Host host;
    auto* button = new Painted;
    button->setFixedSize(80, 30);
    button->setAccessibleName(QStringLiteral("زر"));
    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
    host.col->addWidget(button);
    host.start();
    EXPECT_EQ(button->focusPolicy(), Qt::TabFocus);
    host.before->setFocus(Qt::OtherFocusReason);
    testing_support::userKey(&host, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), button);
    testing_support::userKey(&host, Qt::Key_Return);
    testing_support::userKey(&host, Qt::Key_Space);
    EXPECT_EQ(clicks, 2);
}

TEST(KeyTapTest, AContainerHiddenAndShownAgainIsReadWithItsChildrenAsBefore) {
    Host host;
    auto* box = new QWidget;
    auto* inner = new QVBoxLayout(box);
    inner->addWidget(new QPushButton(QStringLiteral("داخل")));
    host.col->addWidget(box);
    host.start();
    QAccessibleInterface* before = QAccessible::queryAccessibleInterface(box);
    const QAccessible::Role role = before->role();
    const int children = before->childCount();
    ASSERT_GT(children, 0);
    platform::hideFromSemantics(box);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(box)->childCount(), 0);
    platform::hideFromSemantics(box, false);
    QAccessibleInterface* after = QAccessible::queryAccessibleInterface(box);
    EXPECT_EQ(after->role(), role);
    EXPECT_EQ(after->childCount(), children);
}

TEST(KeyTapTest, AButtonReachedByTheKeyboardIsOutlinedAndOneReachedByAClickIsNot) {
    Host host;
    auto* flat = new QPushButton(QStringLiteral("زر"));
    flat->setFixedSize(120, 40);
    flat->setStyleSheet(QStringLiteral("QPushButton{border:none;background:white;}"));  // as the theme draws it
    host.col->addWidget(flat);
    host.start();
    const QColor ring = flat->palette().color(QPalette::Highlight);
    auto outlined = [&] { return flat->grab().toImage().pixelColor(1, flat->height() / 2) == ring; };
    host.before->setFocus(Qt::OtherFocusReason);
    EXPECT_FALSE(outlined());
    testing_support::userKey(&host, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), flat);
    EXPECT_TRUE(outlined());
    host.before->setFocus(Qt::OtherFocusReason);
    testing_support::userClick(flat);
    ASSERT_EQ(QApplication::focusWidget(), flat);
    EXPECT_FALSE(outlined()) << "a click shows no ring";
}
