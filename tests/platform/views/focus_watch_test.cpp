// The focus watch of a widget: its handler follows focus changes while the widget is whole and
// never runs once the widget's destruction has begun, though deleting the focused child moves
// the focus then.
#include "platform/views/focus_watch.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

class Watching : public QWidget {
public:
    explicit Watching(int* calls, int* callsWhileDying) : calls_(calls), callsWhileDying_(callsWhileDying) {
        auto* column = new QVBoxLayout(this);
        first = new QLineEdit;
        second = new QLineEdit;
        column->addWidget(first);
        column->addWidget(second);
        watch_.watch(this, [this](QWidget*, QWidget*) {
            ++*calls_;
            if (dying_) ++*callsWhileDying_;
        });
    }
    ~Watching() override { dying_ = true; }

    QLineEdit* first = nullptr;
    QLineEdit* second = nullptr;

private:
    int* calls_;
    int* callsWhileDying_;
    bool dying_ = false;
    platform::FocusWatch watch_;
};

TEST(FocusWatchTest, TheHandlerFollowsTheFocusAndNeverRunsOnAWidgetBeingDestroyed) {
    int calls = 0, callsWhileDying = 0;
    auto* w = new Watching(&calls, &callsWhileDying);
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    w->first->setFocus();
    QApplication::processEvents();
    w->second->setFocus();
    QApplication::processEvents();
    EXPECT_GT(calls, 0);
    ASSERT_EQ(QApplication::focusWidget(), w->second);
    delete w;  // the focused child goes with it and the focus moves
    QApplication::processEvents();
    EXPECT_EQ(callsWhileDying, 0);
}

}  // namespace
