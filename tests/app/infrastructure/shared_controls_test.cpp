/*
 * Drives shared widgets, dialogs, sheets and keyboard handling inside a navigator window and
 * checks the current route, the visible widgets and the painted pixels. The fixture registers bare
 * routes, opens "/main" and shows the root; tests then act through nav(), clicks or keys and call
 * settle() before they look at the result. Timed behaviour runs on a VirtualClock held by a
 * ScopedClock, and painting is compared through grabbed or rendered images. Theme, auth flag and
 * registry are shared by the process, so what a test changes there has to be put back.
 */
#include "tests/support/shots.h"
#include "tests/support/user_input.h"
#include "app/infrastructure/layout/app_escape.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/form_field.widget.h"
#include "app/presentation/auth/auth.screen.h"
#include "app/presentation/auth/controllers/auth.controller.h"
#include "app/presentation/practice/flashcards/flashcards.controller.h"
#include "app/presentation/practice/flashcards/flashcards.screen.h"
#include "app/presentation/practice/practice_hub.controller.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "platform/registry/controller.h"
#include "platform/time/clock.h"
#include "support.h"
#include "tests/platform/navigation/nav_test_support.h"

#include <QTemporaryDir>
#include <QApplication>
#include <QLabel>
#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <QPainter>
#include <QPixmapCache>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

using namespace app;
using navtest::settle;

namespace {
// closed records the onClose call, so a test can tell whether the controller was ended while its
// owner still holds it.
class PaneController : public platform::Controller {
public:
    int value = 0;
    bool closed = false;
    void onClose() override { closed = true; }
};
}  // namespace

class SharedControlsTest : public navtest::NavFixture {
protected:
    // Data directory and theme are prepared before the base fixture runs, so what it builds starts
    // from them. The routes have to be set before offAll can name "/main".
    void SetUp() override {
        app::test::useBuildDataDir();
        app::test::resetTheme();
        NavFixture::SetUp();
        root->nav().setRoutes({navtest::page("/main"), navtest::page("/auth"), navtest::page("/notes")});
        navtest::resultOf(root->nav().offAll("/main"));
        root->show();
        settle();
    }
    // A test may have bound a flag that lived on its own stack and is gone by now, so the binding
    // is dropped before the base fixture takes the navigator down.
    void TearDown() override {
        AuthState::bind(nullptr);
        app::test::resetTheme();
        NavFixture::TearDown();
    }
};

TEST_F(SharedControlsTest, ChipCleansItsLabelAndShowsTheBadgeOnlyWithACount) {
    // The small yeh U+06E6 becomes the ordinary letter U+064A, and the small high meem U+06E2 is
    // dropped.
    EXPECT_EQ(AppChip::cleanLabel(QString::fromUtf8("عل\u06E6م\u06E2")), QString::fromUtf8("عل\u064Aم"));
    // What makes the badge is that a count is given, not that it has text: an empty one still
    // counts.
    AppChip withEmptyCount({.label = "كتب", .count = QString()});
    EXPECT_TRUE(withEmptyCount.hasBadge());
    AppChip plain({.label = "كتب"});
    EXPECT_FALSE(plain.hasBadge());
    EXPECT_EQ(plain.chipHeight(), 22);
    EXPECT_EQ(AppChip({.label = "x", .quranFont = true}).chipHeight(), 26);
    EXPECT_EQ(AppChip({.label = "x", .large = true}).chipHeight(), 30);
    int taps = 0;
    AppChip tappable({.label = "جذر", .onTap = [&] { ++taps; }});
    // This chip is in no layout and is not shown, so it needs a size for the click, aimed at its
    // centre, to land on it.
    tappable.resize(tappable.sizeHint());
    QTest::mouseClick(&tappable, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
}

// A chip's picture is drawn once for its look and shared: chips alike look alike, each look has
// its own, and a theme's change is drawn anew.
TEST_F(SharedControlsTest, AChipsPictureFollowsItsLookAndTheTheme) {
    // Builds a new chip for each shot, so equal images come from equal options and not from
    // reusing a widget.
    const auto shot = [](const AppChip::Options& o) {
        AppChip chip(o);
        chip.setLayoutDirection(Qt::RightToLeft);
        chip.resize(chip.sizeHint());
        return chip.grab().toImage();
    };
    const AppChip::Options plain{.label = "كتب"};
    const AppChip::Options counted{.label = "كتب", .count = QStringLiteral("٣")};
    const AppChip::Options selected{.label = "كتب", .selected = true};
    const AppChip::Options tinted{.label = "كتب", .color = QColor(0, 120, 0, 40), .border = QColor(0, 120, 0)};
    const QImage first = shot(plain);
    EXPECT_EQ(shot(plain), first);
    QList<QImage> looks{first};
    for (const AppChip::Options& o : {counted, selected, tinted, AppChip::Options{.label = "قول"}}) {
        // Each look is compared with all those before it: 1 + 2 + 3 + 4 = 10 pairs, so no two of
        // the five may share a picture.
        const QImage look = shot(o);
        for (const QImage& other : looks) EXPECT_NE(look, other);
        looks << look;
    }
    // With Qt's global pixmap cache emptied, a picture kept there has to be drawn afresh.
    QPixmapCache::clear();
    EXPECT_EQ(shot(plain), first) << "a picture drawn again is the same";
    AppTheme::instance().mode = ThemeMode::light;
    settle();
    const QImage light = shot(selected);
    AppTheme::instance().mode = ThemeMode::dark;
    settle();
    EXPECT_NE(shot(selected), light);
    // Back in light mode the chip must match its first light picture; one left over from dark mode
    // would show here.
    AppTheme::instance().mode = ThemeMode::light;
    settle();
    EXPECT_EQ(shot(selected), light);
}

TEST_F(SharedControlsTest, ThemeModeButtonGoesLightDarkLightFromSystem) {
    ThemeModeButton button;
    QList<ThemeMode> requested;
    // Start-up stores the choice, and the mode follows the stored one.
    QObject::connect(&AppTheme::instance(), &AppTheme::modeRequested, &button, [&](ThemeMode m) {
        requested << m;
        AppTheme::instance().mode = m;
    });
    EXPECT_EQ(button.property("iconName").toString(), QString("sun-moon"));
    button.click();
    button.click();
    button.click();
    EXPECT_EQ(requested, (QList<ThemeMode>{ThemeMode::light, ThemeMode::dark, ThemeMode::light}));
    EXPECT_EQ(button.property("iconName").toString(), QString("sun"));
    EXPECT_EQ(button.toolTip(), QString("تغيير نمط الألوان"));
    AppTheme::instance().mode = ThemeMode::system;
}

TEST_F(SharedControlsTest, BoneWithoutWidthStretches) {
    QWidget box;
    auto* l = new QVBoxLayout(&box);
    auto* bone = new SkeletonBone(std::nullopt, 12, 6);
    auto* fixed = new SkeletonBone(150, 15, 7);
    l->addWidget(bone);
    l->addWidget(fixed);
    box.resize(400, 100);
    box.show();
    settle();
    // The style decides the margins, so they are read from the layout instead of being written as
    // numbers. What remains of the 400 belongs to the bone without a width.
    EXPECT_EQ(bone->width(), 400 - l->contentsMargins().left() - l->contentsMargins().right());
    EXPECT_EQ(fixed->width(), 150);
    SkeletonPulse pulse(new SkeletonBone(100, 10, 5));
    EXPECT_GE(pulse.opacity(), 0.45 - 1e-6);
}

// The pulse runs on the platform clock while shown: up to its high end in one duration, back
// down in the next.
TEST_F(SharedControlsTest, ASkeletonPulsesOnTheClockWhileShown) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    SkeletonPulse pulse(new SkeletonBone(100, 10, 5), 0.2, 0.8, 320);
    EXPECT_DOUBLE_EQ(pulse.opacity(), 0.2);
    clock.advance(640);
    EXPECT_DOUBLE_EQ(pulse.opacity(), 0.2) << "not shown, not pulsing";
    pulse.show();
    settle();
    // Half of 320 ms gives half of the rise: 0.2 + 0.6 × 0.5 = 0.5. On the way down, 240 ms is
    // three quarters: 0.8 - 0.6 × 0.75 = 0.35.
    clock.advance(160);
    EXPECT_NEAR(pulse.opacity(), 0.5, 1e-9);
    clock.advance(160);
    EXPECT_NEAR(pulse.opacity(), 0.8, 1e-9);
    clock.advance(240);
    EXPECT_NEAR(pulse.opacity(), 0.35, 1e-9);
    clock.advance(80);
    EXPECT_NEAR(pulse.opacity(), 0.2, 1e-9);
    pulse.hide();
    // Hiding stops the pulse where it stands; it neither jumps back to the low end nor moves on
    // with the clock.
    const double still = pulse.opacity();
    clock.advance(160);
    EXPECT_EQ(pulse.opacity(), still);
}

TEST_F(SharedControlsTest, AuthWallRevealsItsChildWhenTheFlagTurns) {
    // Declared before the wall, so the wall is destroyed first and does not outlive the flag it
    // follows.
    platform::Rx<bool> signedIn{false};
    AuthState::bind(&signedIn);
    auto* child = new QLabel("الملف الشخصي");
    AuthWall wall("يجب تسجيل الدخول لتعديل الملف الشخصي", child);
    wall.show();
    settle();
    EXPECT_FALSE(child->isVisible());
    auto* button = wall.findChild<QPushButton*>();
    ASSERT_TRUE(button);
    button->click();
    settle();
    EXPECT_EQ(nav().current().name, QString("/auth"));
    // Opening "/auth" signed nobody in; the child appears because the bound flag changes, with no
    // further call on the wall.
    signedIn = true;
    settle();
    EXPECT_TRUE(child->isVisible());
}

TEST_F(SharedControlsTest, AuthRequiredDialogUsesTheDefaultTitle) {
    showAuthRequiredDialog("يجب تسجيل الدخول لإضافة الجذر");
    settle();
    EXPECT_TRUE(nav().isDialogOpen());
    // The open dialog is itself the current entry, so its id leads to the widgets inside it.
    QWidget* surface = nav().surfaceOf(nav().current().id);
    ASSERT_TRUE(surface);
    bool found = false;
    for (auto* l : surface->findChildren<QLabel*>()) found |= l->text() == QString("تسجيل الدخول مطلوب");
    EXPECT_TRUE(found);
    QPushButton* signIn = nullptr;
    for (auto* b : surface->findChildren<QPushButton*>())
        if (b->text() == QString("تسجيل الدخول")) signIn = b;
    ASSERT_TRUE(signIn);
    // One click has to do both: close the dialog and then open the sign-in page, so that going
    // back does not return to the dialog.
    signIn->click();
    settle();
    EXPECT_FALSE(nav().isDialogOpen());
    EXPECT_EQ(nav().current().name, QString("/auth"));
}

TEST_F(SharedControlsTest, TwoOwnersHoldTwoControllers) {
    // Held on the heap so that the test can end this owner while b is still alive.
    auto a = std::make_unique<OwnedController<PaneController>>([] { return std::make_shared<PaneController>(); });
    OwnedController<PaneController> b([] { return std::make_shared<PaneController>(); });
    a->get()->value = 1;
    b->value = 2;
    EXPECT_NE(a->get(), b.get());
    PaneController* first = a->get();
    EXPECT_FALSE(first->closed);
    // Copied before the reset, because the registry is asked for this tag after its owner is gone.
    const QString tag = a->tag();
    a.reset();
    EXPECT_FALSE(platform::Registry::instance().isRegistered<PaneController>(tag));
    EXPECT_EQ(b->value, 2);
}

TEST_F(SharedControlsTest, AControllerMadeUnderADialogOutlivesTheDialog) {
    OwnedController<PaneController> owned([] { return std::make_shared<PaneController>(); });
    showAuthRequiredDialog("يجب تسجيل الدخول لإضافة الجذر");
    settle();
    ASSERT_TRUE(nav().isDialogOpen());
    // get() is first called here, with the dialog on top. That is the moment at which the
    // controller could be tied to the dialog's life instead of the pane's.
    PaneController* made = owned.get();
    made->value = 7;
    nav().pop();
    settle();
    ASSERT_FALSE(nav().isDialogOpen());
    EXPECT_FALSE(made->closed) << "the dialog took the pane's controller with it";
    PaneController* again = nullptr;
    // The second get() must find the same object with its value of 7, not throw and not build a
    // new one.
    EXPECT_NO_THROW(again = owned.get());
    EXPECT_EQ(again, made);
    EXPECT_EQ(again->value, 7);
}

TEST_F(SharedControlsTest, SnackBarsAndUp) {
    GetSnackbars::shortSnackbar("تم");
    settle();
    EXPECT_TRUE(nav().isSnackBarOpen());
    // Clears the first bar, so the one found below can only be the success message.
    nav().clearSnackBars();
    GetSnackbars::successSnackbar("تم الحفظ");
    settle();
    ASSERT_TRUE(nav().currentSnackBar());
    testing_support::saveShot(root->grab(), "success_snackbar.png");
    nav().clearSnackBars();
    navtest::resultOf(nav().push("/notes"));
    settle();
    GetNavigation::up();
    settle();
    EXPECT_EQ(nav().current().name, QString("/main"));
    GetNavigation::up();  // nothing below: replaced by "/main"
    settle();
    // A depth of 1 shows that "/main" was replaced and not stacked on itself.
    EXPECT_EQ(nav().depth(), 1);
    EXPECT_EQ(nav().current().name, QString("/main"));
}

TEST_F(SharedControlsTest, EscapePopsPagesButNotWhileEditing) {
    AppEscape::install(root.get());
    // Qt gives keyboard focus only within the active window, so the root is activated before a
    // field asks for it.
    QApplication::setActiveWindow(root.get());
    navtest::resultOf(nav().push("/notes"));
    settle();
    QWidget* screen = nav().surfaceOf(nav().current().id);
    ASSERT_TRUE(screen);
    auto* field = new QLineEdit(screen);
    field->show();
    field->setFocus();
    settle();
    // While a line edit has the focus, Escape belongs to the editing and the page stays. Once the
    // page itself has the focus, the same key pops it.
    QTest::keyClick(field, Qt::Key_Escape);
    settle();
    EXPECT_EQ(nav().current().name, QString("/notes"));
    screen->setFocusPolicy(Qt::StrongFocus);
    screen->setFocus();
    settle();
    QTest::keyClick(screen, Qt::Key_Escape);
    settle();
    EXPECT_EQ(nav().current().name, QString("/main"));
    EXPECT_FALSE(AppEscape::enabled());  // the first route stays
}

// Keys as a desktop user expects them, over a dialog, a sheet and a page: Enter presses the
// focused button (as Space does), and Escape closes the topmost dialog or sheet first.
TEST_F(SharedControlsTest, EnterPressesTheFocusedButtonAndEscapeClosesTheTopmostFirst) {
    AppEscape::install(root.get());
    QApplication::setActiveWindow(root.get());
    enum class Kind { dialog, sheet, page };
    const struct {
        Kind kind;
        const char* name;
    } cases[] = {{Kind::dialog, "a dialog"}, {Kind::sheet, "a sheet"}, {Kind::page, "a page"}};
    for (const auto& c : cases) {
        int pressed = 0;
        // The button dies with its surface, and the QPointer turns null then. Asserting it later
        // also proves that the navigator really ran build.
        QPointer<QPushButton> button;
        const auto build = [&] {
            auto* box = new QWidget;
            auto* col = new QVBoxLayout(box);
            // A second button placed before the target makes sure that Enter goes to the focused
            // button and not simply to the first one.
            col->addWidget(new QPushButton(QStringLiteral("أولًا")));
            button = new QPushButton(QStringLiteral("موافق"));
            QObject::connect(button, &QPushButton::clicked, button, [&] { ++pressed; });
            col->addWidget(button);
            return box;
        };
        if (c.kind == Kind::dialog) navtest::resultOf(nav().showDialog(build));
        else if (c.kind == Kind::sheet) navtest::resultOf(nav().showBottomSheet(build));
        else {
            navtest::resultOf(nav().push("/notes"));
            settle();
            // The page route is bare, so the box is put into its surface by hand. A child added to
            // a visible parent stays hidden until show() is called.
            QWidget* box = build();
            box->setParent(nav().surfaceOf(nav().current().id));
            box->show();
        }
        settle();
        ASSERT_TRUE(button) << c.name;
        button->setFocus(Qt::TabFocusReason);
        settle();
        testing_support::userKey(button, Qt::Key_Return);
        EXPECT_EQ(pressed, 1) << c.name;
        // Qt marks the keypad's Enter with KeypadModifier, so that modifier must not be taken for
        // a chord as Ctrl is below.
        testing_support::userKey(button, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(pressed, 2) << c.name;
        // Enter with a modifier is someone else's chord.
        testing_support::userKey(button, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(pressed, 2) << c.name;
        // Removes whatever this round opened, so the next kind starts from "/main" again.
        nav().popUntil("/main");
        settle();
    }
    // A dialog over a sheet over a page: Escape takes them away from the top down.
    navtest::resultOf(nav().push("/notes"));
    navtest::resultOf(nav().showBottomSheet([] { return new QPushButton(QStringLiteral("ورقة")); }));
    navtest::resultOf(nav().showDialog([] { return new QPushButton(QStringLiteral("حوار")); }));
    settle();
    QStringList seen;
    for (int i = 0; i < 3; ++i) {
        QWidget* top = nav().surfaceOf(nav().current().id);
        // Puts the keyboard inside the topmost surface before each Escape, as it would be for
        // someone using it.
        if (auto* b = top->findChild<QPushButton*>()) b->setFocus();
        else top->setFocus();
        settle();
        testing_support::userKey(QApplication::focusWidget() ? QApplication::focusWidget() : root.get(), Qt::Key_Escape);
        settle();
        // Noted after the key, so the list shows what each Escape uncovered: the sheet under the
        // dialog, then the page, then "/main".
        seen << nav().current().name;
    }
    EXPECT_EQ(seen, (QStringList{"/bottom-sheet", "/notes", "/main"}));
}

// The app's own dialogs, sheets, forms and deck under a desktop user's keys: Enter presses the
// focused button, or sends the form from its last field; Escape leaves the deck as its exit
// control does, with the keyboard on it or nowhere; and over a page, a sheet and a dialog, Escape
// takes the topmost first.
TEST_F(SharedControlsTest, TheAppsOwnSurfacesTakeEnterAndEscape) {
    AppEscape::install(root.get());
    QApplication::setActiveWindow(root.get());
    // A sign-in controller with no service behind it: forms sent empty never reach one.
    platform::Registry::instance().put(std::make_shared<AuthController>(nullptr));
    // The "/deck" route reads this variable by reference when it is opened, so a case has to fill
    // it before pushing the route. The second deck case opens the controller left by the first.
    std::shared_ptr<FlashcardsController> deck;
    nav().addRoute(platform::Page{QStringLiteral("/auth-screen"), [] { return new AuthScreen; }, nullptr, std::nullopt});
    nav().addRoute(platform::Page{QStringLiteral("/deck"), [&deck] { return new FlashcardsScreen(deck); }, nullptr, std::nullopt});
    const auto surface = [&] { return nav().surfaceOf(nav().current().id); };
    // Takes the first visible widget of that name on the current surface and passes over hidden
    // ones; nullptr means that there is none.
    const auto named = [&](const char* name) -> QWidget* {
        for (QWidget* w : surface()->findChildren<QWidget*>(QString::fromLatin1(name)))
            if (w->isVisible()) return w;
        return nullptr;
    };
    // Joins the texts of all the bar's labels, so a case can search for a message without knowing
    // how the bar is laid out. Without a bar the result is empty.
    const auto snack = [&] {
        QWidget* bar = nav().currentSnackBar();
        QStringList texts;
        if (bar)
            for (QLabel* l : bar->findChildren<QLabel*>()) texts << l->text();
        return texts.join(' ');
    };
    std::shared_ptr<navtest::Result> welcome;
    // open brings up a surface and returns the widget that should hold the keyboard, or nullptr to
    // send the key to the root. done must be false before the key and true after it, which ties
    // the change to the key itself.
    const struct {
        const char* name;
        std::function<QWidget*()> open;  // what the keyboard is on (none: nothing)
        Qt::Key key;
        std::function<bool()> done;
    } cases[] = {
        {"the practice hub's welcome, its button",
         [&]() -> QWidget* {
             // The result is kept outside the lambda because done reads it later. Closing without
             // an answer becomes an invalid QVariant, so isValid() is true only when the button
             // gave one.
             welcome = navtest::resultOf([]() -> QCoro::Task<QVariant> {
                 const std::optional<bool> r = co_await showPracticeWelcomeDialog();
                 co_return r ? QVariant(*r) : QVariant();
             }());
             settle();
             return named("practiceWelcomeOk");
         },
         Qt::Key_Return, [&] { return welcome->value.has_value() && welcome->value->isValid(); }},
        {"the sign-in dialog, its button",
         [&]() -> QWidget* {
             showAuthRequiredDialog(QStringLiteral("يجب تسجيل الدخول لإضافة الجذر"));
             settle();
             for (auto* b : surface()->findChildren<QPushButton*>())
                 if (b->text() == QStringLiteral("تسجيل الدخول")) return b;
             return nullptr;
         },
         Qt::Key_Return, [&] { return nav().current().name == QStringLiteral("/auth"); }},
        {"the sign-in screen, its password",
         [&]() -> QWidget* {
             navtest::resultOf(nav().push(QStringLiteral("/auth-screen")));
             settle();
             // The named widget is the surrounding FormField; keys have to go to the line edit
             // inside it.
             auto* f = qobject_cast<FormField*>(named("passwordField"));
             return f ? f->edit() : nullptr;
         },
         Qt::Key_Return, [&] { return snack().contains(QStringLiteral("يرجى إدخال اسم المستخدم وكلمة المرور")); }},
        {"the registration form, its confirmation",
         [&]() -> QWidget* {
             navtest::resultOf(nav().push(QStringLiteral("/auth-screen")));
             settle();
             // The sign-in form opens first, so its own control is used to switch to registration
             // before the last field is looked up.
             if (auto* b = qobject_cast<QAbstractButton*>(named("goToSignUpButton"))) b->click();
             settle();
             auto* f = qobject_cast<FormField*>(named("confirmPasswordField"));
             return f ? f->edit() : nullptr;
         },
         Qt::Key_Enter, [&] {
             // Enter was pressed in the confirmation field, so an error on the first name shows
             // that the whole form was checked.
             auto* f = qobject_cast<FormField*>(named("firstNameField"));
             return f && f->error() == std::optional<QString>(QStringLiteral("الرجاء إدخال الاسم الأول"));
         }},
        {"the flashcards deck, the keyboard on it",
         [&]() -> QWidget* {
             FlashcardConfig config;
             config.source = FlashcardSource::topic;
             config.topicRoots = {QStringLiteral("كتب"), QStringLiteral("علم")};
             deck = std::make_shared<FlashcardsController>(config);
             // This controller is not put in the registry, so the test makes the lifecycle calls
             // itself: onInit here and onClose at the end.
             deck->onInit();
             navtest::resultOf(nav().push(QStringLiteral("/deck")));
             settle();
             // findChild looks only below the surface, so when nothing is found the surface itself
             // is tried as the screen.
             auto* screen = surface()->findChild<FlashcardsScreen*>();
             if (!screen) screen = qobject_cast<FlashcardsScreen*>(surface());
             return screen ? screen->deck() : nullptr;
         },
         Qt::Key_Escape, [&] { return nav().current().name == QStringLiteral("/main"); }},
        {"the flashcards deck, the keyboard nowhere",
         [&]() -> QWidget* {
             navtest::resultOf(nav().push(QStringLiteral("/deck")));
             settle();
             // With no focus widget the key goes to the root, so the deck must be left without
             // having received the key itself.
             if (QApplication::focusWidget()) QApplication::focusWidget()->clearFocus();
             return nullptr;
         },
         Qt::Key_Escape, [&] { return nav().current().name == QStringLiteral("/main"); }},
        {"an info sheet, its close button",
         [&]() -> QWidget* {
             showInfoSheet(QStringLiteral("<p>نص</p>"), QStringLiteral("عنوان"));
             settle();
             return surface()->findChild<QAbstractButton*>();
         },
         Qt::Key_Escape, [&] { return nav().current().name == QStringLiteral("/main"); }},
    };
    for (const auto& c : cases) {
        QWidget* on = c.open();
        if (on) {
            ASSERT_TRUE(on->isVisible()) << c.name;
            on->setFocus(Qt::TabFocusReason);
        }
        settle();
        // Stops here if the outcome already holds, since the key would then prove nothing.
        ASSERT_FALSE(c.done()) << c.name;
        testing_support::userKey(on ? on : root.get(), c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        settle();
        EXPECT_TRUE(c.done()) << c.name;
        // A message left from this case could otherwise satisfy a later one that searches the
        // snack bar.
        nav().clearSnackBars();
        nav().popUntil("/main");
        settle();
    }
    // A dialog over a sheet over the sign-in screen: Escape takes them away from the top down.
    navtest::resultOf(nav().push(QStringLiteral("/auth-screen")));
    settle();
    showInfoSheet(QStringLiteral("<p>نص</p>"), QStringLiteral("عنوان"));
    settle();
    showAuthRequiredDialog(QStringLiteral("يجب تسجيل الدخول لإضافة الجذر"));
    settle();
    QStringList seen;
    for (int i = 0; i < 3; ++i) {
        // Clears the focus in each round, so closing from the top down has to work even when no
        // widget holds the keyboard.
        if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
        testing_support::userKey(root.get(), Qt::Key_Escape);
        settle();
        seen << nav().current().name;
    }
    EXPECT_EQ(seen, (QStringList{"/bottom-sheet", "/auth-screen", "/main"}));
    // The registry outlives the test, so the controller put in at the start is taken out again.
    platform::Registry::instance().remove<AuthController>({}, true);
    if (deck) deck->onClose();
}

namespace {
// Waits on whichever clock is current, so under a VirtualClock the 500 ms pass only when the test
// advances it.
QCoro::Task<int> slowAnswer() {
    co_await platform::Clock::current().delay(500);
    co_return 42;
}
// The shared pointer is copied into the coroutine's frame, so the place for the result stays valid
// while the task is suspended, whatever the caller does.
QCoro::Task<> runLoading(std::shared_ptr<std::optional<int>> out) {
    *out = co_await GetSnackbars::loading<int>([] { return slowAnswer(); });
}
}  // namespace

TEST_F(SharedControlsTest, LoadingShowsAnOverlayWhileTheOperationRuns) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    auto out = std::make_shared<std::optional<int>>();
    // Started and not awaited: it runs up to the delay and then returns here, which leaves the
    // test free to look at the window while the operation is pending.
    runLoading(out);
    settle();
    EXPECT_FALSE(out->has_value());
    // Counted among the root's direct children while the overlay is up. Once the answer has
    // arrived, exactly one fewer must remain.
    const int before = int(root->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size());
    // 600 ms passes the 500 ms delay with some room.
    clock.advance(600);
    settle();
    ASSERT_TRUE(out->has_value());
    EXPECT_EQ(**out, 42);
    EXPECT_EQ(int(root->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size()), before - 1);
}

// A wrapped Arabic line ends, at its left, on a letter whose ink reaches past its advance; over a
// range of widths no line may lose that ink at either edge of the label.
TEST_F(SharedControlsTest, AWrappedArabicLabelKeepsTheInkOfItsLastLetters) {
    // Where lines break and how far the ink reaches depend on the font, so the app's fonts are
    // loaded before a label is built.
    AppTheme::loadFonts();
    const ThemeData& t = AppTheme::of(nullptr);
    const QString text = QString::fromUtf8("ان تغييرك للتصريفات المحددة يجعلك تفقد الاعدادات المتقدمة التي وضعتها بسبب "
                                           "التعارض بين الخيارات المختلفة وعليك أن تعيد اختيارها من جديد");
    int clipped = 0;
    // Steps through 71 widths, so that many different letters come to stand at the end of a line.
    for (int width = 200; width <= 340; width += 2) {
        std::unique_ptr<QLabel> label(textLabel(text, t.textTheme.bodyMedium, TextTone::onSurface));
        label->setLayoutDirection(Qt::RightToLeft);
        // Black on white makes ink measurable as dark pixels, whatever the theme's colours are.
        label->setStyleSheet(QStringLiteral("QLabel{background:white;color:black;}"));
        // Gives the label the height its wrapped text needs at this width, so no line is missing
        // from the picture.
        label->resize(width, label->heightForWidth(width));
        const QImage image = label->grab().toImage();
        // Looks only at the first and last pixel columns. Grey below 200 counts as ink, which
        // ignores faint smoothing, and each column adds at most one to the count.
        for (int x : {0, image.width() - 1})
            for (int y = 0; y < image.height(); ++y)
                if (qGray(image.pixel(x, y)) < 200) {
                    ++clipped;
                    break;
                }
    }
    EXPECT_EQ(clipped, 0);
}

// The plain scroll area: content as wide as the area, no frame; the options change only the bar
// and the viewport's painting.
TEST_F(SharedControlsTest, APlainScrollAreaIsResizableAndFrameless) {
    struct Case { PlainScroll options; Qt::ScrollBarPolicy horizontal; bool viewportFills; };
    // By default the viewport does not fill its background. With clearViewport off, the expected
    // value is read from a bare QScrollArea, so the test follows Qt's own default.
    const Case cases[] = {{{}, Qt::ScrollBarAlwaysOff, false},
                          {{.horizontal = Qt::ScrollBarAsNeeded}, Qt::ScrollBarAsNeeded, false},
                          {{.clearViewport = false}, Qt::ScrollBarAlwaysOff, QScrollArea().viewport()->autoFillBackground()}};
    for (const Case& c : cases) {
        QWidget parent;
        QScrollArea* area = plainScrollArea(&parent, c.options);
        EXPECT_EQ(area->parentWidget(), &parent);
        EXPECT_TRUE(area->widgetResizable());
        EXPECT_EQ(area->frameShape(), QFrame::NoFrame);
        EXPECT_EQ(area->horizontalScrollBarPolicy(), c.horizontal);
        EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        EXPECT_EQ(area->viewport()->autoFillBackground(), c.viewportFills);
    }
}

// A line kept clear of its box's edges, of a tone of its colour, broken in its middle, or drawn
// between pixels: its box is the line and the room around it across, and it takes no clicks.
TEST_F(SharedControlsTest, AHairlineLiesWhereItsLookSays) {
    const auto red = [](const ThemeData&) { return QColor(255, 0, 0); };
    // Rendering with no flags leaves out the window background and child widgets, so white remains
    // wherever the line itself paints nothing.
    const auto painted = [](QWidget& w) {
        QImage image(w.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        w.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return image;
    };
    // Margins are left 4, top 2, right 3, bottom 1. Across, 4 + 1 + 3 = 8; the line is then the
    // column x = 4, and in a height of 20 it covers rows 2 to 18.
    Hairline inset(Qt::Vertical, red, {.inset = QMarginsF(4, 2, 3, 1)});
    EXPECT_EQ(inset.minimumWidth(), 8);
    EXPECT_EQ(inset.maximumWidth(), 8);
    EXPECT_TRUE(inset.testAttribute(Qt::WA_TransparentForMouseEvents));
    inset.resize(8, 20);
    const QImage a = painted(inset);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(a.pixel(x, y), (x == 4 && y >= 2 && y <= 18) ? qRgb(255, 0, 0) : qRgb(255, 255, 255)) << x << "," << y;

    Hairline toned(Qt::Horizontal, red, {.thickness = 2, .alpha = 0.5});
    EXPECT_EQ(toned.maximumHeight(), 2);
    toned.resize(10, 2);
    // Half-transparent red over white keeps red at 255 and brings green to about 255 × 0.5 = 128.
    // The tolerance of 1 allows for rounding.
    const QRgb half = painted(toned).pixel(5, 1);
    EXPECT_EQ(qRed(half), 255);
    EXPECT_NEAR(qGreen(half), 128, 1);

    // Drawn between two rows, with a break of 10 in its middle: 20 on each side of it.
    Hairline broken(Qt::Horizontal, red, {.inset = QMarginsF(5, 4.5, 5, 4.5), .gap = 10});
    // 4.5 + 1 + 4.5 = 10. The line runs from 4.5 to 5.5, covering half of row 4 and half of row 5,
    // so both show the same half tone.
    EXPECT_EQ(broken.maximumHeight(), 10);
    broken.resize(60, 10);
    const QImage b = painted(broken);
    EXPECT_EQ(b.pixel(4, 4), qRgb(255, 255, 255));
    EXPECT_EQ(b.pixel(5, 3), qRgb(255, 255, 255));
    // Margins of 5 leave 5 to 55 of the 60, and the gap takes 25 to 35 out of it. These are the
    // first and last pixels of each part: 5 to 24 and 35 to 54.
    for (int x : {5, 24, 35, 54}) {
        EXPECT_EQ(qGreen(b.pixel(x, 4)), qGreen(b.pixel(x, 5))) << x;
        EXPECT_NEAR(qGreen(b.pixel(x, 4)), 128, 1) << x;
    }
    for (int x : {25, 30, 34, 55}) EXPECT_EQ(b.pixel(x, 4), qRgb(255, 255, 255)) << x;
}

// A hairline is one thickness across, takes its colour when painted, and follows a theme switch.
TEST_F(SharedControlsTest, AHairlinePaintsItsThemeColourAcrossItsBox) {
    auto& theme = AppTheme::instance();
    // The colour is given as a function of the theme, not as a value, so the same two widgets can
    // be painted again after a switch.
    Hairline vertical(Qt::Vertical, Hairline::outlineVariant);
    Hairline horizontal(Qt::Horizontal, Hairline::hairline, 3);
    EXPECT_EQ(vertical.minimumWidth(), 1);
    EXPECT_EQ(vertical.maximumWidth(), 1);
    EXPECT_EQ(horizontal.minimumHeight(), 3);
    EXPECT_EQ(horizontal.maximumHeight(), 3);
    vertical.resize(1, 20);
    horizontal.resize(20, 3);
    // What the widget paints over white, against the colour filled over white by hand.
    const auto paintedOverWhite = [](QWidget& w, QPoint at) {
        QImage image(w.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        w.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return image.pixel(at);
    };
    // A theme colour may be translucent, so the expected pixel is blended over white in the same
    // way as the widget's.
    const auto filledOverWhite = [](const QColor& c) {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter(&image).fillRect(0, 0, 1, 1, c);
        return image.pixel(0, 0);
    };
    QList<QRgb> seen;
    for (ThemeMode m : {ThemeMode::light, ThemeMode::dark}) {
        theme.mode = m;
        settle();
        // Read again in each round, after the switch has settled, so the expected colours belong
        // to the mode being painted.
        const ThemeData& t = AppTheme::of(&vertical);
        EXPECT_EQ(paintedOverWhite(vertical, {0, 10}), filledOverWhite(t.colorScheme.outlineVariant)) << int(m);
        EXPECT_EQ(paintedOverWhite(horizontal, {10, 2}), filledOverWhite(t.appColors.hairline)) << int(m);
        seen << paintedOverWhite(vertical, {0, 10});
    }
    // The two modes must give different pixels; otherwise the loop would not show that the line
    // follows the theme.
    EXPECT_NE(seen[0], seen[1]);
}
