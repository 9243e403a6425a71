// Screenshots of the verse study sheet for a person to look at (as a bottom sheet at 800 wide and
// docked beside the page at 1400, in both themes: each tab, the loading, error and empty states,
// the book picker), and the time from a word tap to its root tab painted over 50 taps.
#include "tests/app/presentation/ayah_actions/ayah_study_fixture.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/presentation/ayah_actions/ayah_actions_host.h"
#include "app/presentation/ayah_actions/ayah_actions.sheet.h"
#include "app/presentation/shared/ayah/tafsir_book_picker.sheet.h"
#include "app/presentation/shared/ayah/ayah_book_section.widget.h"
#include "app/presentation/ayah_actions/widgets/root_quick_preview.widget.h"
#include "tests/support/shots.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>
#include <iostream>

using namespace ayah_testing;
using testing_support::saveShot;

namespace {

// A stand-in for the page beside the docked pane.
class PagePlaceholder : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const bool dark = AppTheme::of(this).isDark();
        p.fillRect(rect(), dark ? QColor(0x1b, 0x1d, 0x22) : QColor(0xfb, 0xf6, 0xe9));
    }
};

// Keeps both presentations at hand: nav carries the bottom sheet and pane the docked one, and each
// picture is grabbed from one of the two.
class AyahShots : public AyahStudyTest {
protected:
    static void SetUpTestSuite() {
        // This function hides the base one, so the base has to be called by name. Fonts and theme
        // are set up once, before any widget of the suite is made.
        AyahStudyTest::SetUpTestSuite();
        AppTheme::loadFonts();
        AppTheme::instance().install();
    }
    void SetUp() override {
        AyahStudyTest::SetUp();
        if (IsSkipped()) return;
        nav = roots_testing::offscreenNav();
    }
    void TearDown() override {
        // Leaves any open sheet while its services still exist. After a skipped SetUp nav is null,
        // hence the check.
        if (nav) nav->nav().offAll("/main");
        navtest::settle();
        pane.reset();
        nav.reset();
        navtest::settle();
        // The theme outlives the test, so light is restored here, which also covers a test that
        // stopped early in dark mode.
        AppTheme::instance().mode = ThemeMode::light;
        AyahStudyTest::TearDown();
    }
    void settleAll(AyahActionsBottomSheet* s) {
        navtest::settle();
        if (auto* c = platform::tryFind<AyahRootPreviewController>(s->actions().tag)) waitIdle(c);
        navtest::settle();
    }
    void shoot(QWidget* w, const QString& name) {
        // Lets pending state changes reach the widgets before the picture is taken.
        navtest::settle();
        EXPECT_TRUE(saveShot(w->grab(), name + ".png")) << name.toStdString();
    }
    AyahActionsBottomSheet* dockedAt1400(std::shared_ptr<MushafAyahActions> actions) {
        pane = std::make_unique<QWidget>();
        pane->setLayoutDirection(Qt::RightToLeft);
        auto* row = new QHBoxLayout(pane.get());
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        // The placeholder takes all the stretch: at 1400 wide with a 440 dock it gets 960.
        row->addWidget(new PagePlaceholder, 1);
        auto* dock = new QWidget;
        // Only the dock is marked as an end panel, not the page beside it.
        AppSheetScope::set(dock, AppSheetPresentation::endPanel);
        dock->setFixedWidth(440);
        auto* l = new QVBoxLayout(dock);
        l->setContentsMargins(0, 0, 0, 0);
        auto* sheet = new AyahActionsBottomSheet(std::move(actions));
        l->addWidget(sheet);
        row->addWidget(dock);
        pane->resize(1400, 900);
        pane->show();
        navtest::settle();
        return sheet;
    }
    AyahActionsBottomSheet* bottomAt800(std::shared_ptr<MushafAyahActions> actions) {
        // The window gets its size before the sheet opens, so the sheet is laid out for a width of
        // 800.
        nav->resize(800, 1000);
        navtest::settle();
        // The returned task is not awaited, because showing lasts until the sheet is closed. The
        // sheet is searched for afterwards, and null comes back if none opened.
        host.showSheet(std::move(actions));
        navtest::settle();
        return nav->findChild<AyahActionsBottomSheet*>();
    }
    // Takes nine pictures. The first three show data that was really loaded; the others come from
    // writing to the controller's fields. The real ones must come first, since the lists and the
    // root are emptied on the way.
    void states(AyahActionsBottomSheet* s, QWidget* frame, const QString& base) {
        auto* c = platform::tryFind<AyahRootPreviewController>(s->actions().tag);
        shoot(frame, base + "-root");
        s->tapTab(QuickViewTab::ayah);
        settleAll(s);
        shoot(frame, base + "-tafsir");
        s->tapTab(QuickViewTab::i3rab);
        settleAll(s);
        shoot(frame, base + "-i3rab");
        // From here each flag or error is put back before the next is set, so a picture never
        // shows loading and an error of the same tab together.
        c->isBooksLoading = true;
        c->tafsirs.clear();
        shoot(frame, base + "-books-loading");
        c->isBooksLoading = false;
        c->booksError = QStringLiteral("تعذّر الاتصال بالخادم، حاول مرة أخرى.");
        shoot(frame, base + "-books-error");
        c->booksError = std::nullopt;
        shoot(frame, base + "-books-empty");
        s->tapTab(QuickViewTab::root);
        c->isLoading = true;
        shoot(frame, base + "-root-loading");
        c->isLoading = false;
        c->error = QStringLiteral("تعذّر العثور على الجذر");
        shoot(frame, base + "-root-error");
        c->error = std::nullopt;
        c->root = std::nullopt;
        shoot(frame, base + "-root-empty");
    }

    std::unique_ptr<platform::NavRoot> nav;
    std::unique_ptr<QWidget> pane;
    AyahActionsHost host;
};

}  // namespace

TEST_F(AyahShots, BottomSheetAt800AndDockedAt1400InBothThemes) {
    monitor->set({"wifi"});
    // Per theme there are nine states in each of two sizes and one picker, 19 pictures. With the
    // two offline ones the test saves 40, named like "800-light-root.png".
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance().mode = mode;
        const QString theme = mode == ThemeMode::light ? "light" : "dark";

        auto* bottom = bottomAt800(actionsOn("2:2:2"));
        ASSERT_TRUE(bottom);
        settleAll(bottom);
        states(bottom, nav.get(), "800-" + theme);
        bottom->tapTab(QuickViewTab::ayah);
        settleAll(bottom);
        bottom->body()->findChild<AyahBookSection*>()->openPicker();
        navtest::settle();
        shoot(nav.get(), "800-" + theme + "-picker");
        nav->nav().offAll("/main");
        navtest::settle();

        // Another verse than above, and so another preview tag: the docked sheet does not meet the
        // preview whose fields states has overwritten.
        auto* docked = dockedAt1400(actionsOn("2:3:2"));
        settleAll(docked);
        states(docked, pane.get(), "1400-" + theme);
        // The pane is removed before the mode changes for the next pass.
        pane.reset();
    }
    // Offline: the installed book and the dimmed rest in the picker.
    AppTheme::instance().mode = ThemeMode::light;
    monitor->set({"none"});
    auto* bottom = bottomAt800(actionsOn("2:2:2"));
    settleAll(bottom);
    bottom->tapTab(QuickViewTab::ayah);
    settleAll(bottom);
    shoot(nav.get(), "800-light-offline-tafsir");
    bottom->body()->findChild<AyahBookSection*>()->openPicker();
    navtest::settle();
    shoot(nav.get(), "800-light-offline-picker");
}

// Not a check: prints the time from a word tap (the page's words read, the sheet made) to its
// root tab painted, offline, over 50 taps.
TEST_F(AyahShots, BenchWordTapToRootTabPainted) {
    const QList<QuranWord> words = pageTwoWords();
    QStringList targets;
    // Verse ends and words without a base have nothing to look up, so they could not be timed to a
    // root tab.
    for (const QuranWord& w : words)
        if (w.type != WordType::end && w.base) targets << w.location;
    QList<double> ms;
    for (int i = 0; i < 50; ++i) {
        // Starts again from the first word when the page has fewer than 50 targets.
        const QString location = targets.at(i % targets.size());
        QElapsedTimer timer;
        timer.start();
        auto* sheet = dockedAt1400(actionsOn(location));
        auto* c = platform::tryFind<AyahRootPreviewController>(sheet->actions().tag);
        ASSERT_TRUE(FakeService::waitUntil([&] {
            // The root view may not exist yet while the sheet is being built, so it is tested
            // before it is used.
            if (!sheet->rootPreview() || c->isLoading.peek()) return false;
            const QString state = sheet->rootPreview()->state();
            // An error also ends the wait: a word that cannot be answered offline still paints its
            // tab, and waiting for "root" alone would run into the time limit.
            return state == "root" || state == "error";
        }));
        // repaint draws before it returns, so the painting is part of the measured time; update
        // would only schedule it.
        pane->repaint();
        ms << timer.nsecsElapsed() / 1e6;
        pane.reset();
        // Previews are kept per verse: "2:2:4" gives the tag for "2:2". Removing it makes a later
        // word of the same verse start from nothing. This happens after the time is taken.
        platform::Registry::instance().remove<AyahRootPreviewController>(AyahRootPreviewController::tagFor(location.section(':', 0, 1)), true);
    }
    std::sort(ms.begin(), ms.end());
    // With 50 sorted values the median is the mean of the 25th and 26th, at indexes 24 and 25.
    std::cout << "[bench] word tap to root tab painted, offline, 50 taps: median " << (ms.at(24) + ms.at(25)) / 2
              << " ms, worst " << ms.last() << " ms" << std::endl;
}
