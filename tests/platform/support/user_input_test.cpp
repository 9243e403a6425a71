// The user-input helpers see what a user sees: a click lands on what lies on top of the point, a
// control that loses the focus between press and release clicks nothing, and a drag moves with
// the button held.

#include "tests/support/user_input.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using testing_support::userClick;
using testing_support::userDrag;

namespace {

struct Window {
    QWidget top;
    QPushButton* button = new QPushButton(QStringLiteral("ابدأ"), &top);
    QLineEdit* field = new QLineEdit(&top);
    int clicks = 0;
    Window() {
        auto* layout = new QVBoxLayout(&top);
        layout->addWidget(button);
        layout->addWidget(field);
        top.resize(300, 200);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        top.show();
    }
};

struct Dragged : QWidget {
    QList<QPoint> moves;
    void mouseMoveEvent(QMouseEvent* e) override {
        if (e->buttons() & Qt::LeftButton) moves << e->position().toPoint();
    }
};

}  // namespace

TEST(UserInput, AClickPressesPausesAndReleasesOnWhatIsOnTop) {
    Window w;
    userClick(w.button);
    EXPECT_EQ(w.clicks, 1);

    // A cover over the button takes the press; the button never sees it.
    QWidget cover(&w.top);
    cover.setGeometry(w.button->geometry());
    cover.show();
    cover.raise();
    userClick(w.button);
    EXPECT_EQ(w.clicks, 1);
}

TEST(UserInput, AClickWaitsForAButtonJustAddedToAShownLayout) {
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.top));
    // Added to a shown layout, the button is shown and placed a few turns of the loop later:
    // a user clicks it once it is there, and it clicks.
    auto* retry = new QPushButton(QStringLiteral("إعادة المحاولة"));
    int retried = 0;
    QObject::connect(retry, &QPushButton::clicked, [&] { ++retried; });
    // At the end: until the layout places it, it stands at its default place, over the first button.
    static_cast<QVBoxLayout*>(w.top.layout())->addWidget(retry);
    ASSERT_FALSE(retry->isVisible());
    userClick(retry);
    EXPECT_EQ(retried, 1);
    EXPECT_EQ(w.clicks, 0);
}

TEST(UserInput, AClickSeesAFocusTakenAwayWhileTheButtonIsDown) {
    Window w;
    w.button->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(w.button, &QPushButton::pressed, [&] { QTimer::singleShot(0, w.field, [&] { w.field->setFocus(); }); });
    userClick(w.button);
    // A button that loses the focus while down drops its press: what a user meets.
    EXPECT_EQ(w.clicks, 0);
    EXPECT_TRUE(w.field->hasFocus());
}

TEST(UserInput, ADragMovesWithTheButtonHeld) {
    Dragged target;
    target.resize(200, 100);
    target.show();
    userDrag(&target, {20, 50}, {180, 50}, 4);
    // Every step arrives with the button down, ending where the release is.
    ASSERT_GE(target.moves.size(), 4);
    EXPECT_TRUE(target.moves.contains(QPoint(60, 50)));
    EXPECT_TRUE(target.moves.contains(QPoint(100, 50)));
    EXPECT_EQ(target.moves.last(), QPoint(180, 50));
}
