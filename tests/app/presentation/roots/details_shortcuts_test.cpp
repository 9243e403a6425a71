// The root page's keyboard layer on real widgets offscreen, with key events that carry the
// native code of the key's position (an Arabic layout types other text on the same keys): every
// row of the shortcut table, nothing while a field is edited, Shift with the zoom keys but not
// with the page keys, held keys, the Space of a focused control, and the idle focus.
#include "app/infrastructure/layout/physical_keys.h"
#include "app/presentation/roots/screens/search_details/details_shortcuts.widget.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace app;

namespace {

// One key event to send. The tests fill it by position in braces, so the order of the fields
// matters: a new field belongs at the end, or the existing rows would shift their values.
struct Pressed {
    int key;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    quint32 native = 0;
    bool repeat = false;
    QEvent::Type type = QEvent::KeyPress;
};

class DetailsShortcutsTest : public ::testing::Test {
protected:
    void SetUp() override {
        page = std::make_unique<QWidget>();
        page->setObjectName(QStringLiteral("page"));
        auto* column = new QVBoxLayout(page.get());
        field = new QLineEdit;
        button = new QPushButton(QStringLiteral("زر"));
        list = new QPushButton(QStringLiteral("القائمة"));
        column->addWidget(field);
        column->addWidget(button);
        column->addWidget(list);
        // The list has to exist by now, because actions() copies its pointer into listFocus.
        layer = new DetailsShortcuts(page.get(), actions());
        page->resize(400, 300);
        page->show();
        page->activateWindow();
        // A widget gets the keyboard focus only in the active window, so the page is shown and
        // activated and the pending events are processed before the layer asks for the focus.
        QApplication::setActiveWindow(page.get());
        QApplication::processEvents();
        layer->setFocus();
    }
    // Destroying the page also deletes the field, the button and the list, which its layout made
    // children of the page. Their raw pointers must not be used afterwards.
    void TearDown() override { page.reset(); }

    DetailsShortcuts::Actions actions(bool twoPane = true) {
        DetailsShortcuts::Actions a;
        a.zoom = [this](int s) { log << QStringLiteral("zoom%1").arg(s); };
        // With twoPane false, pageScroll stays an empty function. The layer takes this as a page
        // in one column and lets the paging keys pass.
        if (twoPane) {
            a.pageScroll = [this](DetailsScroll r) {
                // The names are indexed by the enum value, so their order must follow that of
                // DetailsScroll; a value added there needs a name here.
                static const char* names[] = {"pageUp", "pageDown", "top", "bottom"};
                log << QString::fromLatin1(names[int(r)]);
            };
        }
        a.surahStep = [this](int d) { log << QStringLiteral("surah%1").arg(d); };
        a.listStep = [this](int d) { log << QStringLiteral("list%1").arg(d); };
        a.listFocus = list;
        // The returned value tells the layer whether something was closed. With false, the key
        // counts as unhandled although the action ran and wrote to the log.
        a.escape = [this] {
            log << QStringLiteral("escape");
            return surfaceOpen;
        };
        return a;
    }
    // Sent to the focused widget; it bubbles up to the page as a real key does.
    bool send(const Pressed& p) {
        // Without a focused widget the page itself receives the event, so a key can be sent in any
        // state of the focus.
        QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : page.get();
        // The same number is given as native scan code and as native virtual key, so the test does
        // not depend on which of the two a platform uses. The text stays empty: only key,
        // modifiers and native code can decide.
        QKeyEvent e(p.type, p.key, p.mods, p.native, p.native, 0, QString(), p.repeat);
        QApplication::sendEvent(to, &e);
        // Qt passes an ignored key event on to the parent widget. The flag therefore stays false
        // only if no widget on the way up took the key.
        return e.isAccepted();
    }
    // Empties the log as it reads it, so each call reports only what has happened since the one
    // before.
    QString take() {
        const QString out = log.join(',');
        log.clear();
        return out;
    }

    std::unique_ptr<QWidget> page;
    QLineEdit* field = nullptr;
    QPushButton* button = nullptr;
    QPushButton* list = nullptr;
    DetailsShortcuts* layer = nullptr;
    QStringList log;
    // Read at the moment Escape is handled, not when the actions are built, so a test can change
    // it after SetUp.
    bool surfaceOpen = true;
};

// The codes come from the same function the application uses for physical positions, so the tests
// hold no numbers of a particular platform.
const quint32 kEqual = nativeCodeOf(PhysicalKey::equal);
const quint32 kMinus = nativeCodeOf(PhysicalKey::minus);
const quint32 kDigit0 = nativeCodeOf(PhysicalKey::digit0);
const quint32 kPadPlus = nativeCodeOf(PhysicalKey::keypadPlus);
const quint32 kPadMinus = nativeCodeOf(PhysicalKey::keypadMinus);
const quint32 kPad0 = nativeCodeOf(PhysicalKey::keypad0);
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;

}  // namespace

TEST_F(DetailsShortcutsTest, EveryRowOfTheTableRunsItsAction) {
    // An empty want makes two demands: no action runs, and the event stays unaccepted so that
    // others can handle it.
    const struct {
        const char* name;
        Pressed key;
        const char* want;  // empty: the key goes on unhandled
    } cases[] = {
        {"ctrl =", {Qt::Key_Equal, kCtrl, kEqual}, "zoom1"},
        {"ctrl shift = (types +)", {Qt::Key_Plus, kCtrl | kShift, kEqual}, "zoom1"},
        {"meta =", {Qt::Key_Equal, Qt::MetaModifier, kEqual}, "zoom1"},
        {"ctrl keypad +", {Qt::Key_Plus, kCtrl | Qt::KeypadModifier, kPadPlus}, "zoom1"},
        {"ctrl -", {Qt::Key_Minus, kCtrl, kMinus}, "zoom-1"},
        {"ctrl keypad -", {Qt::Key_Minus, kCtrl | Qt::KeypadModifier, kPadMinus}, "zoom-1"},
        {"ctrl 0", {Qt::Key_0, kCtrl, kDigit0}, "zoom0"},
        {"ctrl keypad 0", {Qt::Key_0, kCtrl | Qt::KeypadModifier, kPad0}, "zoom0"},
        // An Arabic layout types "٠" on the 0 key and "ج" on the = key's neighbour: the place counts.
        {"ctrl 0 under an Arabic layout", {0x0660, kCtrl, kDigit0}, "zoom0"},
        {"ctrl on another key that types =", {Qt::Key_Equal, kCtrl, kDigit0 + 30}, ""},
        {"ctrl alt =", {Qt::Key_Equal, kCtrl | kAlt, kEqual}, ""},
        {"alt up", {Qt::Key_Up, kAlt}, "list-1"},
        {"alt down", {Qt::Key_Down, kAlt}, "list1"},
        {"alt down held", {Qt::Key_Down, kAlt, 0, true}, ""},
        {"ctrl alt up", {Qt::Key_Up, kCtrl | kAlt}, ""},
        {"alt left", {Qt::Key_Left, kAlt}, ""},
        {"]", {Qt::Key_BracketRight}, "surah1"},
        {"[", {Qt::Key_BracketLeft}, "surah-1"},
        {"] held", {Qt::Key_BracketRight, Qt::NoModifier, 0, true}, ""},
        {"shift ]", {Qt::Key_BracketRight, kShift}, ""},
        {"page up", {Qt::Key_PageUp}, "pageUp"},
        {"page down", {Qt::Key_PageDown}, "pageDown"},
        {"page down held", {Qt::Key_PageDown, Qt::NoModifier, 0, true}, "pageDown"},
        {"home", {Qt::Key_Home}, "top"},
        {"end", {Qt::Key_End}, "bottom"},
        {"shift page down", {Qt::Key_PageDown, kShift}, ""},
        {"space", {Qt::Key_Space}, "pageDown"},
        {"shift space", {Qt::Key_Space, kShift}, "pageUp"},
        {"escape with a surface", {Qt::Key_Escape}, "escape"},
        {"a release", {Qt::Key_PageDown, Qt::NoModifier, 0, false, QEvent::KeyRelease}, ""},
        {"a plain letter", {Qt::Key_A}, ""},
    };
    for (const auto& c : cases) {
        // The Alt steps move the focus to the list, which is a button and would keep a later Space
        // for itself. Taking the focus back makes each row independent of the rows before it.
        layer->setFocus();
        const bool handled = send(c.key);
        EXPECT_EQ(take(), QString::fromLatin1(c.want)) << c.name;
        // Ties acceptance to the action: a key that runs nothing must not be swallowed, and one
        // that runs something must not travel on.
        EXPECT_EQ(handled, *c.want != '\0') << c.name;
    }
}

TEST_F(DetailsShortcutsTest, EscapeWithNothingOpenGoesOnToTheOtherHandlers) {
    surfaceOpen = false;
    // The log still shows the action, because the layer has to call it to learn that nothing was
    // open; the false it returns leaves the event unaccepted.
    EXPECT_FALSE(send({Qt::Key_Escape}));
    EXPECT_EQ(take(), "escape");
}

TEST_F(DetailsShortcutsTest, NothingFiresWhileAFieldOfThePageIsEdited) {
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    for (const Pressed& p : {Pressed{Qt::Key_Escape}, Pressed{Qt::Key_Equal, kCtrl, kEqual}, Pressed{Qt::Key_Up, kAlt},
                             Pressed{Qt::Key_BracketRight}, Pressed{Qt::Key_PageDown}, Pressed{Qt::Key_End}}) {
        // The result is not checked, because the field may accept keys such as End for its own
        // editing. The empty log is what shows that the layer stayed out.
        send(p);
    }
    EXPECT_EQ(take(), "");
}

TEST_F(DetailsShortcutsTest, AFocusedControlKeepsItsSpaceAndAltStepsMoveTheFocusToTheList) {
    button->setFocus();
    // A push button accepts Space itself, so the event ends there and the layer does not scroll.
    // It ignores Page Down, which bubbles up and does reach the layer.
    send({Qt::Key_Space});
    EXPECT_EQ(take(), "");
    send({Qt::Key_PageDown});  // the page keys still reach the layer
    EXPECT_EQ(take(), "pageDown");
    send({Qt::Key_Down, kAlt});
    EXPECT_EQ(take(), "list1");
    // The step came from a focused button, and the focus ends on the widget given as listFocus.
    EXPECT_TRUE(list->hasFocus());
}

TEST_F(DetailsShortcutsTest, InOneColumnThePageKeysAndSpaceAreLeftAlone) {
    // Replaces the actions on the living layer with a set that has no pageScroll. The zoom check
    // at the end shows that only the paging keys are affected.
    layer->setActions(actions(/*twoPane=*/false));
    layer->setFocus();
    for (int key : {Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End, Qt::Key_Space})
        EXPECT_FALSE(send({key})) << key;
    EXPECT_EQ(take(), "");
    EXPECT_TRUE(send({Qt::Key_Equal, kCtrl, kEqual}));
    EXPECT_EQ(take(), "zoom1");
}

TEST_F(DetailsShortcutsTest, HoldingTheBracketStepsOnceWhileHoldingPageDownKeepsScrolling) {
    send({Qt::Key_BracketRight});
    // These carry the auto-repeat flag, as a held key does. One press and four repeats give a
    // single step, while one press and three repeats of Page Down below give four scrolls.
    for (int i = 0; i < 4; ++i) send({Qt::Key_BracketRight, Qt::NoModifier, 0, true});
    EXPECT_EQ(take(), "surah1");
    send({Qt::Key_PageDown});
    for (int i = 0; i < 3; ++i) send({Qt::Key_PageDown, Qt::NoModifier, 0, true});
    EXPECT_EQ(take(), "pageDown,pageDown,pageDown,pageDown");
}

TEST_F(DetailsShortcutsTest, TheLayerTakesOnlyAnIdleFocus) {
    // A field elsewhere keeps its focus when the mouse comes over the page.
    QWidget other;
    // The field belongs to a second window, so the claim is tested against a focus outside the
    // page.
    auto* elsewhere = new QLineEdit(&other);
    other.show();
    QApplication::setActiveWindow(&other);
    elsewhere->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(elsewhere->hasFocus());
    layer->claimIdleFocus();
    EXPECT_TRUE(elsewhere->hasFocus());
    other.hide();

    // On the page itself: an idle focus is taken, a control's is kept, and leaving gives it back.
    QApplication::setActiveWindow(page.get());
    button->setFocus();
    layer->claimIdleFocus();
    EXPECT_TRUE(button->hasFocus());
    page->setFocus();  // nothing of the page's controls holds it
    // Leaves the page without a focused control, the state that counts as idle. Before this, the
    // focused button kept its focus against the same call.
    button->clearFocus();
    QApplication::processEvents();
    layer->claimIdleFocus();
    EXPECT_TRUE(layer->hasFocus());
    layer->releaseIdleFocus();
    EXPECT_FALSE(layer->hasFocus());
}
