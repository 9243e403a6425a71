// The share picker driven by sources the test answers, and pictures of it.

#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/share_picker/share_picker.screen.h"
#include "app/presentation/shared/ayah_share/share_segmented.h"
#include "platform/navigation/nav_root.h"
#include "tests/support/semantics_audit.h"
#include "tests/app/infrastructure/support.h"
#include "tests/platform/navigation/nav_test_support.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "tests/support/async.h"
#include "tests/support/fake_service.h"
#include "tests/support/shots.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QLabel>
#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <QCoro/QCoroSignal>

namespace {

using namespace app;
using testing_support::FakeService;

// Leaves surahName empty on purpose of the checks below: a name seen later on a found verse was
// filled in by the picker from the surahNames source. The verse key, such as 112:1, also ends the
// object name of the verse's card.
QuranAyah verse(int surah, int ayah, QString text = QStringLiteral("قُلۡ هُوَ ٱللَّهُ أَحَدٌ")) {
    QuranAyah a;
    a.surah = surah;
    a.ayah = ayah;
    a.verseKey = QStringLiteral("%1:%2").arg(surah).arg(ayah);
    a.uthmani = text;
    a.highlightedWords = {1};
    return a;
}

RootSearchCard card(QString root, WordCategory category = WordCategory::root) {
    RootSearchCard c;
    c.root = root;
    c.category = category;
    // The second form is blank, so the cards are also built with a form that has nothing to show.
    c.forms = {root, QStringLiteral("  ")};
    // Verse 1:2 comes back later as the witness of the shared root, which shows that the picker
    // passes the card's own verse on.
    c.ayah = verse(1, 2, QStringLiteral("ٱلۡحَمۡدُ لِلَّهِ رَبِّ ٱلۡعَٰلَمِينَ"));
    return c;
}

// Sources whose answers wait until the test releases them, one gate per query.
struct Held {
    // One timer per waiting query, under the query's text. It is created stopped, and release() is
    // what lets it fire.
    QMap<QString, QTimer*> gates;
    QStringList ayahQueries, rootQueries;
    QList<RootSearchCard> rootOpens;
    int verseCount = 3;
    // While false, sources answer without waiting, so a submitted search has its outcome by the
    // time submit() returns. Tests turn it on after the idle load.
    bool hold = false;
    bool failRoots = false;
    QList<QuranAyah> sharedAyahs;
    QList<RootShareData> sharedRoots;
    // By default a root search finds one card, for the very text that was typed. Tests replace it
    // to put other roots first.
    std::function<QList<RootSearchCard>(const QString&)> cardsFor = [](const QString& q) { return QList<RootSearchCard>{card(q)}; };

    // Lets the caller through at once unless hold is set; otherwise suspends until release() is
    // called with the same key. The key is taken by value, so the coroutine has its own copy while
    // it is suspended.
    QCoro::Task<> wait(QString key) {
        if (!hold) co_return;
        auto* gate = new QTimer;
        gate->setSingleShot(true);
        gates.insert(key, gate);
        auto waiting = qCoro(gate, &QTimer::timeout);
        co_await std::move(waiting);
    }
    // Starting the timer with 0 only schedules the answer, so the waiting search goes on when the
    // event loop next runs and not inside this call. Tests therefore wait or settle after a
    // release. A key nobody waits on is ignored.
    void release(const QString& key) {
        if (auto* g = gates.take(key)) {
            g->start(0);
            g->deleteLater();
        }
    }
    // Builds the picker's sources on top of this object. The lambdas keep a pointer to it, so it
    // has to outlive the picker and any search still waiting.
    SharePickerSources sources() {
        SharePickerSources s;
        // A short pause keeps the tests quick while still being long enough to observe that a
        // typed search does not start at once.
        s.debounceMs = 30;
        s.searchAyahs = [this](QString q) -> QCoro::Task<Result<QList<QuranAyah>>> {
            // Logged before any waiting, so a test can see that a search was started even while
            // its answer is held back.
            ayahQueries << q;
            // The idle page looks up its suggested phrases through this same source. They get
            // their verse directly and skip the gate, so a held search cannot block the idle page.
            if (SharePickerScreen::suggestedPhrases().contains(q)) co_return QList<QuranAyah>{verse(20, 114)};
            auto waiting = wait(q);
            co_await std::move(waiting);
            // Two fixed texts choose the other outcomes: this one fails and the next finds
            // nothing. Anything else gives verses 112:1 up to verseCount.
            if (q == QStringLiteral("خطأ")) co_return fail(UnknownFailure(QStringLiteral("boom")));
            if (q == QStringLiteral("لاشيء")) co_return QList<QuranAyah>{};
            QList<QuranAyah> out;
            for (int i = 0; i < verseCount; ++i) out << verse(112, i + 1);
            co_return out;
        };
        s.searchRoots = [this](QString q) -> QCoro::Task<Result<QList<RootSearchCard>>> {
            rootQueries << q;
            auto waiting = wait(q);
            co_await std::move(waiting);
            // Read after the wait, so a test can still change the result of a search that is
            // already under way.
            if (failRoots) co_return fail(UnknownFailure(QStringLiteral("boom")));
            co_return cardsFor(q);
        };
        s.loadRoot = [this](RootSearchCard c) -> QCoro::Task<Result<RootSearchResult>> {
            rootOpens << c;
            // The prefix gives the opening of a root its own gate, apart from the search for the
            // same root, so a test can stop between the two steps.
            auto waiting = wait(QStringLiteral("load:") + c.root);
            co_await std::move(waiting);
            RootSearchResult r;
            r.root = c.root;
            r.category = c.category;
            co_return r;
        };
        // Covers the three kinds of summary: a count of 0 with a meaning in padded blanks, a count
        // without a meaning, and no summary at all for the other roots.
        s.loadRootSummary = [](QString root) -> QCoro::Task<std::optional<SharePickerRootSummary>> {
            if (root == QStringLiteral("رحم")) co_return SharePickerRootSummary{0, QStringLiteral(" الرحمة ")};
            if (root == QStringLiteral("علم")) co_return SharePickerRootSummary{854, std::nullopt};
            co_return std::nullopt;
        };
        s.surahNames = []() -> QCoro::Task<QMap<int, QString>> {
            co_return QMap<int, QString>{{112, QStringLiteral("الإخلاص")}, {20, QStringLiteral("طه")}};
        };
        // The expectations run on each shared verse: a pick from this screen carries no root data
        // and opens the sheet on its verse tab.
        s.shareAyah = [this](const QuranAyah& a, const std::optional<RootShareData>& r, AyahShareTab t) {
            EXPECT_FALSE(r);
            EXPECT_EQ(t, AyahShareTab::ayah);
            sharedAyahs << a;
        };
        s.shareRoot = [this](const RootShareData& d) { sharedRoots << d; };
        return s;
    }
};

class SharePicker : public ::testing::Test {
protected:
    // Gives each test a fresh navigation root at its main route, laid out right to left and with
    // route animations off, so a settled event loop is enough to see the final state.
    void SetUp() override {
        app::test::useBuildDataDir();
        AppTheme::loadFonts();
        AppTheme::instance().install();
        AppTheme::instance().reduceMotion = true;  // theme switches land at once
        root = std::make_unique<platform::NavRoot>();
        root->setLayoutDirection(Qt::RightToLeft);
        root->nav().setAnimationsEnabled(false);
        root->nav().setRoutes({navtest::page("/main")});
        navtest::resultOf(root->nav().offAll("/main"));
        root->resize(420, 900);
        root->show();
    }
    // The picker is a child of the root and is deleted first, which takes it out of the root's
    // children, so resetting the root does not delete it again. Settling then runs what both left
    // queued, and the shared theme goes back to its defaults.
    void TearDown() override {
        delete screen;
        root.reset();
        navtest::settle();
        AppTheme::instance().mode = ThemeMode::light;
        AppTheme::instance().reduceMotion = false;
    }
    // May be called repeatedly in one test: the previous picker is deleted first, and deleting
    // null is harmless. The geometry is copied from the root, so a new window size has to be set
    // before this call.
    SharePickerScreen* open() {
        delete screen;
        screen = new SharePickerScreen(held.sources(), root.get());
        screen->setGeometry(root->rect());
        screen->show();
        navtest::settle();
        return screen;
    }
    // QLineEdit emits textEdited for user input but not for setText(), so it is emitted by hand.
    // This is the way through the debounce; tests that call setText() and submit() go around it.
    void type(const QString& text) {
        screen->field()->setText(text);
        emit screen->field()->textEdited(text);
    }
    static bool until(const std::function<bool()>& p) { return FakeService::waitUntil(p, 3000); }
    // All label texts of the current snack bar joined by a space, or an empty string when no bar
    // is shown.
    QString snack() const {
        QWidget* bar = root->nav().currentSnackBar();
        if (!bar) return {};
        QStringList texts;
        for (auto* l : bar->findChildren<QLabel*>()) texts << l->text();
        return texts.join(u' ');
    }
    // The verse cards that stand inside the list's view, top to bottom.
    QList<QWidget*> cardsInView() const {
        // A card counts as in view when its rectangle, mapped to the viewport, overlaps it, even
        // if only in part.
        QScrollArea* scroll = screen->findChild<QScrollArea*>();
        QList<QWidget*> out;
        for (QWidget* c : screen->list()->findChildren<QWidget*>(QRegularExpression("^picker\\.ayah\\.")))
            if (c->isVisibleTo(screen->list()) &&
                QRect(c->mapTo(scroll->viewport(), QPoint(0, 0)), c->size()).intersects(scroll->viewport()->rect()))
                out << c;
        // findChildren returns the tree's order, which need not be the order on screen when cards
        // are made as the list scrolls.
        std::sort(out.begin(), out.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
        return out;
    }
    // Every verse card met while the list scrolls from its top to its end, half a view at a time.
    QStringList versesReachedByScrolling() const {
        QScrollBar* bar = screen->findChild<QScrollArea*>()->verticalScrollBar();
        QStringList seen;
        // Steps of half a view overlap, so no card can fall between two stops. The end is compared
        // with the bar's maximum on each round, as it may change while cards are made. A value
        // past the maximum is clamped, which is what ends the loop.
        for (int v = 0;; v += screen->findChild<QScrollArea*>()->viewport()->height() / 2) {
            bar->setValue(v);
            navtest::settle();
            for (QWidget* c : cardsInView())
                if (!seen.contains(c->objectName())) seen << c->objectName();
            if (bar->value() >= bar->maximum()) break;
        }
        // Back to the top, so the caller finds the list where scrolling began.
        bar->setValue(0);
        return seen;
    }
    Held held;
    std::unique_ptr<platform::NavRoot> root;
    // Owned by the tests through open() and TearDown. A test that deletes it has to set it back to
    // null.
    SharePickerScreen* screen = nullptr;
};

// Before anything is typed, the verse tab shows one verse per suggested phrase and the root tab
// shows tiles, with counts and meanings where a summary was found.
TEST_F(SharePicker, OpensIdleWithSuggestionsAndSummaries) {
    open();
    EXPECT_TRUE(until([&] { return !screen->idleLoading(); }));
    EXPECT_EQ(held.ayahQueries, SharePickerScreen::suggestedPhrases());
    ASSERT_EQ(screen->idleAyahs().size(), 4);
    EXPECT_EQ(screen->idleAyahs().first().surahName, QStringLiteral("طه"));
    EXPECT_TRUE(std::holds_alternative<SharePickerIdle>(screen->outcome()));
    // Of the eight suggested roots only two have a summary in the source, and roots without one
    // are left out of the map.
    EXPECT_EQ(screen->summaries().size(), 2);
    screen->setTab(SharePickerTab::root);
    navtest::settle();
    EXPECT_EQ(screen->list()->findChildren<QWidget*>(QRegularExpression("^picker\\.tile\\.")).size(), 8);
    auto* rahma = screen->list()->findChild<QWidget*>(QStringLiteral("picker.tile.رحم"));
    ASSERT_TRUE(rahma);
    // The source returned the meaning with blanks around it; the tile shows it trimmed.
    EXPECT_EQ(rahma->findChild<QLabel*>("tile.meaning")->text(), QStringLiteral("الرحمة"));
    // A count of 0 is still a known count and gets its label, whereas a root without a summary,
    // checked next, has no count label at all.
    EXPECT_EQ(rahma->findChild<QLabel*>("tile.count")->text(), arabicPlaceCount(0));
    EXPECT_FALSE(screen->list()->findChild<QWidget*>(QStringLiteral("picker.tile.صبر"))->findChild<QLabel*>("tile.count"));
    EXPECT_TRUE(held.rootQueries.isEmpty());  // an empty field searches nothing
}

TEST_F(SharePicker, AScreenReaderNamesEveryControlOfBothTabs) {
    for (const int width : {420, 1400}) {
        // Resized before opening, because the picker takes its size from the root at that moment.
        root->resize(width, 900);
        open();
        EXPECT_TRUE(until([&] { return !screen->idleLoading(); }));
        navtest::settle();
        testing_support::expectReadableScreen(screen, QStringLiteral("share picker verses %1").arg(width));
        screen->setTab(SharePickerTab::root);
        navtest::settle();
        testing_support::expectReadableScreen(screen, QStringLiteral("share picker roots %1").arg(width));
    }
}

// Follows the typed text through its three ways: too short to search, searched after the pause,
// and searched at once by submit().
TEST_F(SharePicker, OneLetterIsIdleTwoWaitForTheDebounceEnterRunsAtOnce) {
    open();
    until([&] { return !screen->idleLoading(); });
    // Drops the queries of the idle page, so that the log holds only what the field asks for.
    held.ayahQueries.clear();
    type(QStringLiteral("ق"));
    // The counter going up shows that the pause is over and the letter was handled, so the empty
    // query log that follows is a decision and not just an early look.
    EXPECT_TRUE(until([&] { return screen->requestCounter() == 1; }));
    EXPECT_TRUE(held.ayahQueries.isEmpty());
    EXPECT_TRUE(std::holds_alternative<SharePickerIdle>(screen->outcome()));
    type(QStringLiteral("قل"));
    EXPECT_TRUE(held.ayahQueries.isEmpty());  // not before the pause
    EXPECT_TRUE(until([&] { return held.ayahQueries == QStringList{QStringLiteral("قل")}; }));
    EXPECT_TRUE(until([&] { return std::holds_alternative<SharePickerAyahs>(screen->outcome()); }));
    screen->field()->setText(QStringLiteral(" قل هو "));
    screen->submit();
    EXPECT_EQ(held.ayahQueries.last(), QStringLiteral("قل هو"));  // at once, trimmed
    // Available without a wait, because the source answers at once while hold is off.
    const auto& ayahs = std::get<SharePickerAyahs>(screen->outcome()).ayahs;
    EXPECT_EQ(ayahs.first().surahName, QStringLiteral("الإخلاص"));
    EXPECT_EQ(screen->list()->findChild<QLabel*>("picker.count")->text(), arabicVerseCount(3));
}

// The clear button empties the field and leaves the keyboard in it, for the next search.
TEST_F(SharePicker, ClearingTheFieldKeepsTheKeyboardInIt) {
    open();
    // Keyboard focus is only given to widgets of the active window, so hasFocus() below depends on
    // this and on the window being exposed.
    QApplication::setActiveWindow(root.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
    until([&] { return !screen->idleLoading(); });
    screen->field()->setFocus(Qt::OtherFocusReason);
    type(QStringLiteral("قل"));
    QAbstractButton* clear = nullptr;
    // The button is found by the name a screen reader would announce, which the test thereby
    // checks as well.
    for (auto* b : screen->findChildren<QAbstractButton*>())
        if (b->accessibleName() == QStringLiteral("مسح")) clear = b;
    ASSERT_TRUE(clear);
    ASSERT_TRUE(until([&] { return clear->isVisible(); }));
    // Press and release are sent apart with the event loop running in between, like a real tap.
    // The 60 ms are longer than the 30 ms debounce, so the typed search may start while the button
    // is down.
    QTest::mousePress(clear, Qt::LeftButton, {}, clear->rect().center());
    QTest::qWait(60);
    QTest::mouseRelease(clear, Qt::LeftButton, {}, clear->rect().center());
    navtest::settle();
    EXPECT_TRUE(screen->field()->text().isEmpty());
    EXPECT_FALSE(clear->isVisible());
    EXPECT_TRUE(screen->field()->hasFocus());
    // The next key typed lands in the field, wherever the keyboard focus is.
    ASSERT_TRUE(QApplication::focusWidget());
    // The letter travels as the event's text, which is what a line edit inserts; the key code does
    // not matter. It is sent to whichever widget has the focus, so it reaches the field only if
    // clearing left the focus there.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("ه"));
    QApplication::sendEvent(QApplication::focusWidget(), &press);
    EXPECT_EQ(screen->field()->text(), QStringLiteral("ه"));
}

// Found verses stay as they are while the next search runs: the list is made once, for the answer.
TEST_F(SharePicker, TheNextSearchKeepsTheFoundListUntilItsAnswer) {
    open();
    until([&] { return !screen->idleLoading(); });
    screen->field()->setText(QStringLiteral("قل"));
    screen->submit();
    ASSERT_TRUE(until([&] { return std::holds_alternative<SharePickerAyahs>(screen->outcome()); }));
    // A QPointer turns null when its widget is deleted. While the search is held it shows that the
    // list is the same object, and afterwards that the old list is gone.
    const QPointer<QWidget> shown = screen->list();
    held.hold = true;
    // The verses are made after the gate opens, so the held answer will have two of them while the
    // three old cards are still shown.
    held.verseCount = 2;
    screen->field()->setText(QStringLiteral("قل هو"));
    screen->submit();
    EXPECT_TRUE(screen->loading());
    EXPECT_TRUE(screen->progressShown());
    EXPECT_EQ(screen->list(), shown.data());
    EXPECT_EQ(screen->list()->findChildren<QWidget*>(QRegularExpression("^picker\\.ayah\\.")).size(), 3);
    held.release(QStringLiteral("قل هو"));
    ASSERT_TRUE(until([&] { return !screen->loading(); }));
    EXPECT_FALSE(shown);
    EXPECT_EQ(screen->list()->findChildren<QWidget*>(QRegularExpression("^picker\\.ayah\\.")).size(), 2);
    EXPECT_EQ(screen->list()->findChild<QLabel*>("picker.count")->text(), arabicVerseCount(2));
}

// Answers may arrive in any order, and only the one for the latest request may change the screen.
TEST_F(SharePicker, StaleAnswersAreDropped) {
    open();
    until([&] { return !screen->idleLoading(); });
    screen->setTab(SharePickerTab::root);
    held.hold = true;
    screen->field()->setText(QStringLiteral("كت"));
    // From here two searches wait at their own gates. The later one is released first, so the
    // earlier answer is the last to arrive.
    screen->submit();
    screen->field()->setText(QStringLiteral("كتب"));
    screen->submit();
    EXPECT_TRUE(screen->loading());
    held.release(QStringLiteral("كتب"));
    EXPECT_TRUE(until([&] { return !screen->loading(); }));
    held.release(QStringLiteral("كت"));  // the earlier answer comes last
    navtest::settle();
    ASSERT_TRUE(std::holds_alternative<SharePickerRoots>(screen->outcome()));
    EXPECT_EQ(std::get<SharePickerRoots>(screen->outcome()).cards.first().root, QStringLiteral("كتب"));
    // Back to one letter while a search runs: idle, and the late answer is dropped.
    screen->field()->setText(QStringLiteral("علم"));
    screen->submit();
    screen->field()->setText(QStringLiteral("ع"));
    // One letter starts no search, but it still has to outdate the one under way; otherwise the
    // late answer would replace the idle page.
    screen->submit();
    EXPECT_FALSE(screen->loading());
    held.release(QStringLiteral("علم"));
    navtest::settle();
    EXPECT_TRUE(std::holds_alternative<SharePickerIdle>(screen->outcome()));
}

// Closes the picker while a search is suspended and lets the answer come afterwards, once for each
// tab.
TEST_F(SharePicker, ASearchAnsweredAfterThePickerClosedTouchesNothing) {
    // Under the address checker a resume into the deleted picker is a use after free.
    for (const SharePickerTab tab : {SharePickerTab::ayah, SharePickerTab::root}) {
        open();
        until([&] { return !screen->idleLoading(); });
        screen->setTab(tab);
        held.hold = true;
        screen->field()->setText(QStringLiteral("قل"));
        screen->submit();
        EXPECT_TRUE(screen->loading());
        delete screen;
        // Both open() and TearDown delete this pointer, so it must not keep the address of the
        // deleted picker.
        screen = nullptr;
        // The gate and the source belong to held and outlive the picker, so the search really does
        // resume here.
        held.release(QStringLiteral("قل"));
        navtest::settle();
        held.hold = false;
    }
}

TEST_F(SharePicker, AtMostSixtyVersesEmptyAndError) {
    open();
    until([&] { return !screen->idleLoading(); });
    // More than the picker shows: of 200 verses found it keeps the first 60, and the count label
    // states 60 as well.
    held.verseCount = 200;
    screen->field()->setText(QStringLiteral("الله"));
    screen->submit();
    EXPECT_TRUE(until([&] { return std::holds_alternative<SharePickerAyahs>(screen->outcome()); }));
    EXPECT_EQ(std::get<SharePickerAyahs>(screen->outcome()).ayahs.size(), 60);
    EXPECT_EQ(screen->list()->findChild<QLabel*>("picker.count")->text(), arabicVerseCount(60));
    // Sixty cards, one per verse in order, each reached by scrolling.
    const QStringList seen = versesReachedByScrolling();
    ASSERT_EQ(seen.size(), 60);
    for (int i = 0; i < 60; ++i) EXPECT_EQ(seen[i], QStringLiteral("picker.ayah.112:%1").arg(i + 1));

    // Blanks around the text are dropped before the search, and the message quotes the trimmed
    // text.
    screen->field()->setText(QStringLiteral("  لاشيء "));
    screen->submit();
    EXPECT_TRUE(until([&] { return std::holds_alternative<SharePickerEmpty>(screen->outcome()); }));
    EXPECT_EQ(screen->list()->findChild<QLabel*>("picker.empty")->text(), QStringLiteral("لا نتائج لـ «لاشيء»"));

    screen->field()->setText(QStringLiteral("خطأ"));
    screen->submit();
    EXPECT_TRUE(until([&] { return std::holds_alternative<SharePickerError>(screen->outcome()); }));
    auto* retry = screen->list()->findChild<QPushButton*>("picker.retry");
    ASSERT_TRUE(retry);
    const int before = int(held.ayahQueries.size());
    retry->click();
    // No wait is needed: the click starts the search within the call, and the source logs the
    // query first.
    EXPECT_EQ(held.ayahQueries.size(), before + 1);
    // Switching tabs reruns the typed text at once as a root search.
    screen->tabs()->setFocus();
    screen->setTab(SharePickerTab::root);
    EXPECT_EQ(held.rootQueries.last(), QStringLiteral("خطأ"));
}

// Checks that a list of 60 verses makes its cards for the part in view, also when the answer
// arrives while the list is scrolled down.
TEST_F(SharePicker, AVerseScrolledIntoViewGetsItsCard) {
    open();
    until([&] { return !screen->idleLoading(); });
    held.verseCount = 60;
    const auto cards = [&] { return screen->list()->findChildren<QWidget*>(QRegularExpression("^picker\\.ayah\\.")); };
    struct Case {
        const char* text;
        int scrollTo;  // where the list stands when the next answer comes
    };
    // The second case runs on the list the first one left, so it has enough height to scroll. Its
    // text differs from the first, which makes it a new search.
    for (const Case c : {Case{"الله", 0}, Case{"الله ا", 2400}}) {
        QScrollArea* scroll = screen->findChild<QScrollArea*>();
        scroll->verticalScrollBar()->setValue(c.scrollTo);
        // Read back instead of using scrollTo, since the bar clamps a value beyond its maximum.
        const int at = scroll->verticalScrollBar()->value();
        screen->field()->setText(QString::fromUtf8(c.text));
        screen->submit();
        // The answer is at hand: it is shown within the call, with the cards of the view made.
        ASSERT_TRUE(std::holds_alternative<SharePickerAyahs>(screen->outcome())) << c.text;
        EXPECT_EQ(scroll->verticalScrollBar()->value(), at) << c.text;
        const QList<QWidget*> inView = cardsInView();
        ASSERT_FALSE(inView.isEmpty()) << c.text;
        // All 60 verses are in the outcome, but fewer cards exist, because those further down have
        // not been needed yet.
        EXPECT_LT(cards().size(), 60) << c.text << ": the cards below the view wait until it scrolls to them";
        // They fill the view where it stood, one after the other.
        const QWidget* viewport = scroll->viewport();
        // The lower edge of the last card reaches the bottom of the viewport, so no blank space
        // shows below the cards.
        EXPECT_GE(inView.last()->mapTo(viewport, QPoint(0, inView.last()->height())).y(), viewport->height()) << c.text;
        if (c.scrollTo == 0) { EXPECT_EQ(inView.first()->objectName(), "picker.ayah.112:1"); }
        // Each card starts below the one before it, so cards made at different times do not
        // overlap.
        for (int i = 1; i < inView.size(); ++i) EXPECT_GT(inView[i]->y(), inView[i - 1]->geometry().bottom()) << c.text;
        // Scrolled to the end, the last verse has its card, in view.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        navtest::settle();
        ASSERT_FALSE(cardsInView().isEmpty()) << c.text;
        EXPECT_EQ(cardsInView().last()->objectName(), "picker.ayah.112:60") << c.text;
        // A tap on a card in view shares its verse.
        QWidget* last = cardsInView().last();
        held.sharedAyahs.clear();
        // The tap goes to a card that was made by scrolling, so such late cards must be connected
        // like the first ones.
        QTest::mouseClick(last, Qt::LeftButton, {}, last->rect().center());
        ASSERT_EQ(held.sharedAyahs.size(), 1) << c.text;
        EXPECT_EQ(held.sharedAyahs.first().verseKey, "112:60") << c.text;
    }
}

TEST_F(SharePicker, PicksOpenTheSheetsAndTheOpeningLockHolds) {
    open();
    until([&] { return !screen->idleLoading(); });
    screen->pickAyah(verse(112, 1));
    ASSERT_EQ(held.sharedAyahs.size(), 1);

    // A suggested root whose search finds other roots first opens the one that equals it.
    held.cardsFor = [](const QString& q) { return QList<RootSearchCard>{card(QStringLiteral("رحمة")), card(q)}; };
    held.hold = true;
    // The coroutine starts running at the call, so opening() is already set when it returns. The
    // task is kept in a variable while the search waits at its gate.
    QCoro::Task<> first = screen->pickSuggestedRoot(QStringLiteral("رحم"));
    EXPECT_EQ(screen->opening(), QStringLiteral("رحم"));
    QCoro::Task<> second = screen->pickSuggestedRoot(QStringLiteral("علم"));  // ignored
    held.release(QStringLiteral("رحم"));
    EXPECT_TRUE(until([&] { return held.rootOpens.size() == 1; }));
    EXPECT_EQ(held.rootOpens.first().root, QStringLiteral("رحم"));
    // Opening has two steps, the search and then the load of the chosen card, and each is released
    // on its own.
    held.release(QStringLiteral("load:رحم"));
    EXPECT_TRUE(until([&] { return held.sharedRoots.size() == 1; }));
    EXPECT_EQ(held.sharedRoots.first().letters, QStringLiteral("ر ح م"));
    EXPECT_EQ(held.sharedRoots.first().witness->verseKey, "1:2");
    EXPECT_TRUE(until([&] { return !screen->opening(); }));
    // One query in the log: the second tap was ignored while the first root was opening and did
    // not search at all.
    EXPECT_EQ(held.rootQueries, QStringList{QStringLiteral("رحم")});

    // None equal: the first card.
    held.hold = false;
    held.cardsFor = [](const QString&) { return QList<RootSearchCard>{card(QStringLiteral("سلام")), card(QStringLiteral("سلم"))}; };
    // No card equals the root asked for, so the first of the two is opened.
    testing_support::runTask(screen->pickSuggestedRoot(QStringLiteral("نور")));
    EXPECT_EQ(held.rootOpens.last().root, QStringLiteral("سلام"));
    // No card at all: the snack bar, and taps work again.
    held.failRoots = true;
    // A failed search leaves no card to open. The lock has to be released here too, or no further
    // root could be picked.
    testing_support::runTask(screen->pickSuggestedRoot(QStringLiteral("نور")));
    EXPECT_FALSE(screen->opening());
    EXPECT_TRUE(until([&] { return snack() == QStringLiteral("تعذّر تحميل الجذر، حاول مجددًا"); }));
}

// Saves the idle and the answered state of both tabs, for each theme and width. The checks are
// that each file was saved.
TEST_F(SharePicker, Pictures) {
    for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance().mode = mode;
        const QString theme = mode == ThemeMode::dark ? "dark" : "light";
        for (int w : {420, 1280}) {
            root->resize(w, 900);
            open();
            until([&] { return !screen->idleLoading(); });
            navtest::settle();
            EXPECT_TRUE(testing_support::saveShot(root->grab(), QStringLiteral("picker-idle-verses-%1-%2.png").arg(w).arg(theme)));
            screen->setTab(SharePickerTab::root);
            navtest::settle();
            EXPECT_TRUE(testing_support::saveShot(root->grab(), QStringLiteral("picker-idle-roots-%1-%2.png").arg(w).arg(theme)));
            // Two cards of different categories, so that the picture shows both looks.
            held.cardsFor = [](const QString& q) {
                return QList<RootSearchCard>{card(q), card(QStringLiteral("الرحمن"), WordCategory::name)};
            };
            screen->field()->setText(QStringLiteral("كتب"));
            screen->submit();
            until([&] { return std::holds_alternative<SharePickerRoots>(screen->outcome()); });
            navtest::settle();
            EXPECT_TRUE(testing_support::saveShot(root->grab(), QStringLiteral("picker-roots-%1-%2.png").arg(w).arg(theme)));
            screen->setTab(SharePickerTab::ayah);
            // Switching the tab reruns the text still in the field, so the verses arrive without
            // another submit().
            until([&] { return std::holds_alternative<SharePickerAyahs>(screen->outcome()); });
            navtest::settle();
            EXPECT_TRUE(testing_support::saveShot(root->grab(), QStringLiteral("picker-verses-%1-%2.png").arg(w).arg(theme)));
        }
    }
}

}  // namespace
