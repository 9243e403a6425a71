// A learner's pass over the two-pane root page at 1440 wide with the keyboard alone: a root
// opened from a list, Alt+↓ to the next root, "]" to the first surah, Ctrl+= for a larger text,
// each study surface opened from its control with Space and closed with Escape, a verse's tafsir
// read and the verse opened in the mushaf, the page keys scrolling the active pane.
#include "tests/app/presentation/roots/root_page_fixture.h"

#include "app/infrastructure/layout/physical_keys.h"
#include "app/presentation/shared/ayah/ayah_book_section.widget.h"
#include "app/presentation/roots/screens/search_details/meaning_tab.widget.h"
#include "app/presentation/roots/screens/search_details/root_ayah_surface.widget.h"
#include "app/presentation/roots/screens/search_details/root_compare_surface.widget.h"
#include "app/presentation/roots/screens/search_details/root_facets_surface.widget.h"
#include "app/presentation/roots/screens/search_details/study_surface_frame.widget.h"
#include "app/presentation/roots/screens/search_details/verse_stream.widget.h"
#include "app/presentation/shared/ayah_card.widget.h"
#include "platform/time/clock.h"
#include "tests/support/shots.h"

#include <QApplication>
#include <QEnterEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace app;
using roots_testing::RootPageTest;
using roots_testing::RootPageWithStudyTest;
using testing_support::FakeService;
using testing_support::runTask;
using testing_support::saveShot;

namespace {

QList<RootModel> rowsOf(const QStringList& roots) {
    QList<RootModel> out;
    for (const QString& r : roots) out << RootModel{r, r, 1};
    return out;
}

class KeyboardJourney : public RootPageWithStudyTest {
protected:
    static void SetUpTestSuite() { SetUpThemedSuite(); }
    void TearDown() override {
        RootPageWithStudyTest::TearDown();
        AyahCardRoutes::instance().pushMushaf = {};
    }
    // A key as the window system delivers it: to the focused widget, with its native code.
    static void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, quint32 native = 0) {
        QWidget* to = QApplication::focusWidget();
        ASSERT_TRUE(to);
        QKeyEvent down(QEvent::KeyPress, key, mods, native, native, 0, QString());
        QApplication::sendEvent(to, &down);
        QKeyEvent up(QEvent::KeyRelease, key, mods, native, native, 0, QString());
        QApplication::sendEvent(QApplication::focusWidget(), &up);
        settle();
    }
    static void waitFor(const std::function<bool()>& done) {
        EXPECT_TRUE(FakeService::waitUntil([&] {
            settle();
            return done();
        }));
    }
    void shoot(const QString& name) {
        settle();
        EXPECT_TRUE(saveShot(screen->grab(), name + ".png"));
    }
    // Space on a control, as a keyboard user presses it.
    static void activate(QWidget* control) {
        ASSERT_TRUE(control);
        control->setFocus(Qt::TabFocusReason);
        QTest::keyClick(control, Qt::Key_Space);
        settle();
    }
    static void escapeFromTheSurface(SearchDetailsScreen* s) {
        waitFor([&] { return QApplication::focusWidget() != nullptr && s->surfaceView() &&
                             s->surfaceView()->isAncestorOf(QApplication::focusWidget()); });
        press(Qt::Key_Escape);
        EXPECT_FALSE(s->surface());
    }
};

}  // namespace

TEST_F(KeyboardJourney, OneRootStudiedWithTheKeyboardAlone) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    QString pushed;
    AyahCardRoutes::instance().pushMushaf = [&](const QString& source, int, const QString& key) { pushed = source + "|" + key; };
    SearchDetailsScreen* s = showScreen(1440, 900);
    QApplication::setActiveWindow(s);
    const QStringList roots{"كتب", "قول", "رحم"};
    runTask(controller->search(roots[0], WordCategory::root,
                               IndexGroupList(QStringLiteral("g"), QString::fromUtf8("مجموعتي"), rowsOf(roots), WordCategory::root)));
    settle();

    // Nothing holds the focus; the mouse comes over the page: the layer takes the idle focus, so
    // keys work at once.
    if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), s->mapToGlobal(QPointF(10, 10)));
    QApplication::sendEvent(s, &enter);
    ASSERT_TRUE(s->shortcuts()->hasFocus()) << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none")
                                            << " " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "");
    shoot("journey-1-opened");

    // Alt+↓: the next root of the list, once the quick-step pause has passed.
    press(Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(s->pendingListRow(), 1);
    clock.advance(SearchDetailsScreen::kListStepDebounceMs);
    waitFor([&] { return controller->listPosition() == 1; });
    EXPECT_EQ(controller->root.peek()->root, "قول");

    // "]": the first surah of the index; Ctrl with the = key: a larger definition.
    if (!QApplication::focusWidget()) s->shortcuts()->claimIdleFocus();
    waitFor([&] { return controller->ayahsBySurah.peek() != nullptr; });
    press(Qt::Key_BracketRight);
    ASSERT_TRUE(s->focusedSurah());
    EXPECT_EQ(*s->focusedSurah(), controller->ayahsBySurah.peek()->front().first);
    const double size = controller->definitionFontSize.peek();
    press(Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, nativeCodeOf(PhysicalKey::equal));
    EXPECT_EQ(controller->definitionFontSize.peek(), size + 2);
    shoot("journey-2-stepped");

    // Page Down scrolls the pane the learner works in by 0.9 of its height.
    s->shortcuts()->setFocus();
    QScrollBar* main = s->mainScroll()->verticalScrollBar();
    // The larger text lays the pane out again; on a busy machine its height may still grow after
    // the key's turn of the loop: the page to scroll is the one laid out.
    int lastMaximum = -1;
    waitFor([&] {
        settle();
        const bool stable = main->maximum() == lastMaximum && main->maximum() > 0;
        lastMaximum = main->maximum();
        return stable;
    });
    const int top = main->value();
    press(Qt::Key_PageDown);
    EXPECT_EQ(main->value(), std::min(main->maximum(), top + int(std::lround(0.9 * s->mainScroll()->viewport()->height()))));
    press(Qt::Key_Home);
    EXPECT_EQ(main->value(), 0);

    // The facets from the verse toolbar's filter button, closed with Escape.
    QWidget* filter = s->toolbar()->findChild<QWidget*>(QStringLiteral("stream.filter"));
    activate(filter);
    ASSERT_EQ(s->surface(), RootDetailsSurface::facets);
    shoot("journey-3-facets");
    escapeFromTheSurface(s);
    waitFor([&] { return filter->hasFocus(); });

    // The comparison from the meaning pane's compare button.
    ASSERT_TRUE(s->pinnedReferenceRow()->compare());
    activate(s->pinnedReferenceRow()->compare()->button());
    ASSERT_EQ(s->surface(), RootDetailsSurface::compare);
    shoot("journey-4-compare");
    escapeFromTheSurface(s);

    // A verse of the narrowed surah studied from its card: its tafsir, then the mushaf.
    s->stream()->flush();
    settle();
    ASSERT_FALSE(s->stream()->narrowedCards().isEmpty());
    AyahCard* card = s->stream()->narrowedCards().first();
    ASSERT_TRUE(card->studyButton());
    activate(card->studyButton()->button());
    ASSERT_EQ(s->surface(), RootDetailsSurface::ayah);
    RootAyahSurface* ayah = s->ayahSurface();
    waitFor([&] { return ayah->bookSection()->state() != QStringLiteral("loading"); });
    EXPECT_FALSE(ayah->bookSection()->state().isEmpty());
    shoot("journey-5-verse");
    activate(ayah->openInMushafButton());
    EXPECT_EQ(pushed, QStringLiteral("root_details_ayah_surface|") + s->surfaceAyah()->verseKey);
    escapeFromTheSurface(s);
}
