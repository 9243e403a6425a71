// Results awaited through further coroutines, the way presenters wrap the navigator.
#include "nav_test_support.h"

using namespace navtest;

namespace {

// The sheet's task is held in a variable and then moved into co_await, so the popped value travels
// through two coroutines before the test sees it.
QCoro::Task<QVariant> wrapped(platform::Nav& nav) {
    QCoro::Task<QVariant> shown = nav.showBottomSheet([] { return label("sheet"); });
    QVariant result = co_await std::move(shown);
    co_return result;
}

class NavAwait : public NavFixture {
protected:
    void SetUp() override {
        NavFixture::SetUp();
        nav().setRoutes({page("/main")});
        nav().push("/main");
    }
};

TEST_F(NavAwait, AResultPassesThroughAWrappingCoroutine) {
    auto r = resultOf(wrapped(nav()));
    settle();
    nav().pop(7);
    settle();
    ASSERT_TRUE(r->value);
    EXPECT_EQ(r->value->toInt(), 7);
}

}  // namespace

namespace {

struct Options {
    QString title = "عنوان";
    std::function<void()> onClose;
};

// Both arguments come by value, so the coroutine keeps its own copies while it is suspended.
// References would dangle, since the test passes temporaries that are gone once the call returns.
QCoro::Task<QVariant> presenter(std::function<QWidget*()> builder, Options options) {
    platform::Nav& nav = platform::Nav::instance();
    std::function<QWidget*()> build = [builder, options] { return builder(); };
    QCoro::Task<QVariant> shown = nav.showBottomSheet(build, {});
    QVariant result = co_await std::move(shown);
    co_return result;
}

// The route is found from the widget inside it, not from its place on the stack, and the 7 still
// comes out through the presenter.
TEST_F(NavAwait, APresenterClosedFromItsContent) {
    QPointer<QWidget> content;
    auto r = resultOf(presenter([&] { return content = label("inside"); }, {}));
    settle();
    ASSERT_TRUE(content);
    EXPECT_TRUE(nav().closeRouteOf(content, 7));
    settle();
    ASSERT_TRUE(r->value);
    EXPECT_EQ(r->value->toInt(), 7);
}

}  // namespace
