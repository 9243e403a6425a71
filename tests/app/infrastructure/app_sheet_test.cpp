/*
 * Drives sheets through a navigator in a test window and checks which form they take, how they
 * close and what result they return. A test resizes the window, opens a sheet, lets the window
 * settle, then looks at the navigator's state and the widget on screen. The width picks the form
 * unless the options name one, with 840 as the border. Closing by a value, a barrier click, Escape
 * or a pop completes the task, and the test reads the outcome from a shared object.
 */
#include "tests/support/shots.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/app_utils.h"
#include "platform/navigation/nav_parts.h"
#include "platform/views/scrolling.h"
#include "support.h"
#include "tests/platform/navigation/nav_test_support.h"

#include <QTemporaryDir>
#include <QLabel>
#include <QTest>
#include <QToolButton>

using namespace app;
using navtest::settle;

namespace {
// Takes its arguments by value because a coroutine may resume after the caller's temporaries are
// gone, and references to them would dangle. done turns true only once the awaited sheet has
// closed.
QCoro::Task<> runInfo(QString body, QString title, std::shared_ptr<bool> done) {
    co_await showInfoSheet(std::move(body), std::move(title));
    *done = true;
}
}  // namespace

class AppSheetTest : public navtest::NavFixture {
protected:
    void SetUp() override {
        // The data directory is chosen before the base set-up runs, and the navigator gets its
        // page before the window is shown, so a sheet has something to open over.
        app::test::useBuildDataDir();
        NavFixture::SetUp();
        root->nav().setRoutes({navtest::page("/main")});
        resultOf(root->nav().offAll("/main"));
        root->show();
        settle();
    }
    static std::shared_ptr<navtest::Result> resultOf(QCoro::Task<QVariant> t) { return navtest::resultOf(std::move(t)); }
    // Content built for a bottom sheet; reports the presentation it was shown in.
    QWidget* content(QPointer<AppSheetScaffold>* out = nullptr) {
        // The QPointer turns null by itself when the widget is deleted, so a test can keep it past
        // the closing of the sheet without a dangling pointer.
        auto* s = new AppSheetScaffold(new QLabel("محتوى الورقة"), {QStringLiteral("العنوان")});
        if (out) *out = s;
        return s;
    }
    platform::Barrier* barrier() { return root->findChild<platform::Barrier*>(); }
};

TEST(AppSheetResolveTest, ChoosesByWidth) {
    using P = AppSheetPresentation;
    // The two automatic choices change at 840: 839 gives a bottom sheet, 840 a dialog or an end
    // panel. A form asked for by name ignores the width, as with the dialog at 300 and the bottom
    // sheet at 1400.
    const struct { P requested; double width; P expected; } cases[] = {
        {P::autoChoice, 839, P::bottom}, {P::autoChoice, 840, P::dialog},  {P::autoPanel, 839, P::bottom},
        {P::autoPanel, 840, P::endPanel}, {P::bottom, 1400, P::bottom},    {P::dialog, 300, P::dialog},
        {P::endPanel, 300, P::endPanel},
    };
    for (const auto& c : cases) EXPECT_EQ(AppSheetPresentations::resolve(c.requested, c.width), c.expected);
}

TEST_F(AppSheetTest, NarrowWindowShowsABottomSheetWithAGrabber) {
    root->resize(839, 700);
    QPointer<AppSheetScaffold> s;
    auto r = resultOf(showAppSheet([&] { return content(&s); }));
    settle();
    EXPECT_TRUE(nav().isBottomSheetOpen.peek());
    EXPECT_TRUE(isAppSheetOpen());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->presentation(), AppSheetPresentation::bottom);
    EXPECT_TRUE(s->hasGrabber());
    EXPECT_FALSE(s->hasCloseButton());
    testing_support::saveShot(root->grab(), "bottom_sheet.png");
    EXPECT_TRUE(closeAppSheet(s, 7));
    settle();
    ASSERT_TRUE(r->value);
    EXPECT_EQ(r->value->toInt(), 7);
    EXPECT_FALSE(isAppSheetOpen());
}

// askInSheet gives the closing value only when it is of the asked type; a dismissal or another
// type is no answer.
TEST_F(AppSheetTest, AskInSheetAnswersOnlyWithAValueOfItsType) {
    root->resize(839, 700);
    // An empty QString has the asked type and counts as an answer; the 7 does not, even though a
    // QVariant could convert the number to text.
    const struct {
        QVariant closedWith;  // invalid: dismissed
        std::optional<QString> answer;
    } cases[] = {{QStringLiteral("star"), QStringLiteral("star")}, {QString(), QString()}, {7, std::nullopt},
                 {QStringList{"star"}, std::nullopt}, {QVariant(), std::nullopt}};
    for (const auto& c : cases) {
        QPointer<AppSheetScaffold> s;
        // The outer optional tells whether the task has finished, the inner one what it answered.
        // With a single level, a task that still hangs would look the same as one that answered
        // nothing.
        auto answered = std::make_shared<std::optional<std::optional<QString>>>();
        // The lambda captures nothing and takes both objects as parameters: the lambda itself is a
        // temporary that is gone after this statement, while parameters are kept in the
        // coroutine's own frame.
        [](QCoro::Task<std::optional<QString>> asking, std::shared_ptr<std::optional<std::optional<QString>>> out) -> QCoro::Task<> {
            *out = co_await std::move(asking);
        }(askInSheet<QString>([&] { return content(&s); }), answered);
        settle();
        ASSERT_TRUE(s);
        EXPECT_TRUE(closeAppSheet(s, c.closedWith));
        settle();
        ASSERT_TRUE(answered->has_value()) << c.closedWith.toString().toStdString();
        EXPECT_EQ(**answered, c.answer) << c.closedWith.toString().toStdString();
    }
}

TEST_F(AppSheetTest, WideWindowShowsADialogAndBarrierDismissalGivesNoResult) {
    root->resize(840, 700);
    QPointer<AppSheetScaffold> s;
    auto r = resultOf(showAppSheet([&] { return content(&s); }));
    EXPECT_TRUE(isAppSheetOpen());  // before any frame
    settle();
    EXPECT_TRUE(nav().isDialogOpen());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->presentation(), AppSheetPresentation::dialog);
    EXPECT_FALSE(s->hasGrabber());
    EXPECT_TRUE(s->hasCloseButton());  // the same content gains a close button
    QWidget* surface = nav().surfaceOf(nav().current().id);
    ASSERT_TRUE(surface);
    EXPECT_LE(surface->width(), 560);
    EXPECT_EQ(surface->geometry().center().x(), root->rect().center().x());
    ASSERT_TRUE(barrier());
    // The dialog is at most 560 wide and centred in 840, so its left edge lies at about 140 or
    // beyond and a click at x = 5 lands on the barrier.
    QTest::mouseClick(barrier(), Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    // Dismissal still completes the task: a value is there, but it is an invalid QVariant.
    ASSERT_TRUE(r->value.has_value());
    EXPECT_FALSE(r->value->isValid());
    EXPECT_FALSE(isAppSheetOpen());
}

TEST_F(AppSheetTest, EndPanelSitsAtTheEndEdgeAndFitsNarrowWindows) {
    root->resize(1000, 700);
    AppSheetOptions o;
    o.presentation = AppSheetPresentation::autoPanel;
    auto r = resultOf(showAppSheet([&] { return content(); }, o));
    settle();
    QWidget* surface = nav().surfaceOf(nav().current().id);
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->width(), 400);
    EXPECT_EQ(surface->height(), 700);
    EXPECT_EQ(surface->x(), 0);  // right to left: the end edge is the left one
    testing_support::saveShot(root->grab(), "end_panel.png");
    nav().pop();
    settle();

    root->resize(300, 600);
    // The panel has to be asked for by name here, since autoPanel would turn into a bottom sheet
    // at 300. Its usual 400 then shrinks to the width of the window.
    o.presentation = AppSheetPresentation::endPanel;
    r = resultOf(showAppSheet([&] { return content(); }, o));
    settle();
    surface = nav().surfaceOf(nav().current().id);
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->width(), 300);
    nav().pop();
    settle();
}

// A sheet with a look of its own opens on the same road, unframed: its content is the route's
// surface, on the route, barrier and dismissal it asks for, and it is no app sheet.
TEST_F(AppSheetTest, UnframedSheetsKeepTheirOwnRouteAndContent) {
    root->resize(1000, 700);
    QPointer<QLabel> own;
    AppSheetOptions o = AppSheetOptions::unframed(AppSheetPresentation::dialog, QStringLiteral("/own-dialog"));
    o.route.dismissible = false;
    o.barrierColor = Qt::transparent;
    o.route.margins = QMargins();
    o.route.transition = platform::Transition::none();
    auto r = resultOf(showAppSheet([&] { return own = new QLabel("حوار"); }, o));
    settle();
    ASSERT_TRUE(own);
    EXPECT_EQ(nav().current().name, QStringLiteral("/own-dialog"));
    EXPECT_EQ(nav().surfaceOf(nav().current().id), own.data());  // no frame of the app's
    EXPECT_FALSE(AppSheetScope::maybeOf(own).has_value());
    EXPECT_FALSE(isAppSheetOpen());
    ASSERT_TRUE(barrier());
    QTest::mouseClick(barrier(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(root.get(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(r->value.has_value());  // neither a barrier tap nor Escape closes it
    // Closing works from the content widget, though no AppSheetScaffold surrounds it, and true
    // comes back as the result.
    EXPECT_TRUE(closeAppSheet(own, true));
    settle();
    ASSERT_TRUE(r->value.has_value());
    EXPECT_TRUE(r->value->toBool());

    // Unset, the route is the navigator's plain dialog: its name, and a barrier tap dismisses.
    r = resultOf(showAppSheet([&] { return own = new QLabel("حوار"); }, AppSheetOptions::unframed(AppSheetPresentation::dialog)));
    settle();
    EXPECT_EQ(nav().current().name, platform::DialogOptions().name);
    QTest::mouseClick(barrier(), Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    ASSERT_TRUE(r->value.has_value());
    EXPECT_FALSE(r->value->isValid());

    // A bottom sheet of its own on a wide window: its width cap, and still a bottom sheet.
    o = AppSheetOptions::unframed(AppSheetPresentation::bottom, QStringLiteral("/own-sheet"));
    o.route.maxWidth = 500;
    r = resultOf(showAppSheet([&] { return own = new QLabel("ورقة"); }, o));
    settle();
    EXPECT_TRUE(nav().isBottomSheetOpen.peek());
    EXPECT_EQ(nav().current().name, QStringLiteral("/own-sheet"));
    QWidget* surface = nav().surfaceOf(nav().current().id);
    EXPECT_EQ(surface, own.data());
    ASSERT_TRUE(surface);
    EXPECT_LE(surface->width(), 500);
    QTest::keyClick(root.get(), Qt::Key_Escape);
    settle();
    ASSERT_TRUE(r->value.has_value());
    EXPECT_FALSE(r->value->isValid());
}

TEST_F(AppSheetTest, InfoSheetIsABottomSheetOnNarrowWindowsWithoutCloseButton) {
    root->resize(700, 700);
    auto done = std::make_shared<bool>(false);
    runInfo("<p>نص <a href='\"https://example.org\"'>رابط</a></p>", "معلومة", done);
    settle();
    EXPECT_TRUE(nav().isBottomSheetOpen.peek());
    auto* sheet = root->findChild<InfoBottomSheet*>();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->showsCloseButton());
    auto* drag = root->findChild<platform::DraggableSheet*>();
    ASSERT_TRUE(drag);
    // The sheet opens at half the window height: 0.5 of 700 is 350.
    EXPECT_DOUBLE_EQ(drag->extent(), 0.5);
    EXPECT_EQ(drag->height(), 350);
    QWidget* surface = nav().surfaceOf(nav().current().id);
    ASSERT_TRUE(surface);
    const int before = surface->height();
    // Extent 0.75 allows 0.75 * 700 = 525. The surface must grow from its earlier height, stay
    // within 525 and keep its lower edge on that of the window.
    drag->setExtent(0.75);
    navtest::settle();
    EXPECT_GT(surface->height(), before);
    EXPECT_LE(surface->height(), 700 * 3 / 4);  // the sheet's cap
    EXPECT_EQ(surface->geometry().bottom(), root->rect().bottom());
    // cleanLink takes off outer spaces, the quotation marks and the backslash before the closing
    // mark, leaving the bare address.
    EXPECT_EQ(InfoBottomSheet::cleanLink(" \"https://example.org\\\" "), QString("https://example.org"));
    nav().pop();
    settle();
    EXPECT_TRUE(*done);
    root->resize(1000, 700);
    runInfo("<p>نص</p>", "معلومة", done);
    settle();
    EXPECT_TRUE(nav().isDialogOpen());
    sheet = root->findChild<InfoBottomSheet*>();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->showsCloseButton());
    testing_support::saveShot(root->grab(), "info_dialog.png");
    nav().pop();
    settle();
}

TEST_F(AppSheetTest, InfoSheetLinksPassTheSchemeCheck) {
    QStringList opened, deep;
    // Both handlers are set statically and the lambdas refer to local lists, so they must be
    // cleared before the test returns, or a later link would write to lists that no longer exist.
    AppUtils::setExternalLauncher([&](const QUrl& u) { opened << u.toString(); return true; });
    AppUtils::setDeepLinkHandler([&](const QUrl& u) { deep << u.toString(); });
    root->resize(700, 700);
    auto done = std::make_shared<bool>(false);
    runInfo("<p><a href='https://example.org/a'>رابط</a></p>", "معلومة", done);
    settle();
    auto* sheet = root->findChild<InfoBottomSheet*>();
    ASSERT_TRUE(sheet);
    // The body label is recognised by its flag for links that the mouse can reach; the last match
    // wins.
    QLabel* body = nullptr;
    for (auto* label : sheet->findChildren<QLabel*>())
        if (label->textInteractionFlags() & Qt::LinksAccessibleByMouse) body = label;
    ASSERT_TRUE(body);
    for (const QString link : {"file:///etc/passwd", "\\\\server\\share\\x.exe", "javascript:alert(1)",
                               "\"https://example.org/a\"", "tavrel://roots/ktb"})
        emit body->linkActivated(link);
    // Of the five links, the quoted https address is cleaned and launched, the tavrel one goes to
    // the deep link handler, and the other three reach neither.
    EXPECT_EQ(opened, QStringList{"https://example.org/a"});
    EXPECT_EQ(deep, QStringList{"tavrel://roots/ktb"});
    AppUtils::setExternalLauncher({});
    AppUtils::setDeepLinkHandler({});
    nav().pop();
    settle();
    EXPECT_TRUE(*done);
}
