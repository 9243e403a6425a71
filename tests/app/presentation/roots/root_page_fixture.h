#pragma once
// The root page under test: the roots controller over the shipped data registered as the shell
// registers it, a navigator with a stand-in "/main" and the real "/root-details", and helpers
// that show the page at a size and let its queued work run.

#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/roots/roots.open.h"
#include "app/presentation/roots/screens/search_details.screen.h"
#include "app/presentation/roots/screens/search_details/surah_tile.widget.h"
#include "app/presentation/roots/screens/search_details/verse_stream.widget.h"
#include "platform/navigation/nav_root.h"
#include "tests/app/presentation/roots/roots_controller_fixture.h"
#include "tests/platform/navigation/nav_test_support.h"

#include <QCoreApplication>
#include <QLabel>

#include <memory>

namespace roots_testing {

class RootPageTest : public RootsControllerTest {
protected:
    void SetUp() override {
        RootsControllerTest::SetUp();
        if (IsSkipped()) return;
        // The verse lists estimate their heights from what earlier cards measured, across the
        // process: each page starts from the estimate of a fresh start, whatever ran before.
        app::LazyAyahColumn::forgetLearnedLineHeightForTests();
        auto& theme = app::AppTheme::instance();
        theme.transitionMs = 0;
        theme.reduceMotion = true;
        theme.removeTransparency = false;
        theme.mode = app::ThemeMode::light;
        platform::Registry::instance().put<app::RootsController>(controller);
        root = std::make_unique<platform::NavRoot>();
        root->resize(390, 800);
        nav().setAnimationsEnabled(false);
        nav().setRoutes({{QStringLiteral("/main"), [] { return new QLabel(QStringLiteral("main")); }, nullptr, std::nullopt},
                         app::rootDetailsPage()});
        nav().offAll(QStringLiteral("/main"));
        root->show();
        navtest::settle();
    }
    void TearDown() override {
        screen.reset();
        if (root) root.reset();
        navtest::settle();
        platform::Registry::instance().remove<app::RootsController>({}, true);
        // The next suite in this process meets the theme as a fresh start leaves it.
        app::AppTheme::instance().mode = app::ThemeMode::light;
        app::AppTheme::instance().reduceMotion = false;
        RootsControllerTest::TearDown();
    }

    platform::Nav& nav() { return root->nav(); }
    QStringList routeNames() const {
        QStringList names;
        for (const auto& r : root->nav().stack()) names << r.name;
        return names;
    }
    // A standalone page body shown on its own at the given size.
    app::SearchDetailsScreen* showScreen(int width, int height = 800) {
        screen = std::make_unique<app::SearchDetailsScreen>(false, true);
        screen->resize(width, height);
        screen->show();
        settle();
        return screen.get();
    }
    // The page of a root at 390 by 800 on its verses' tab, the stream made.
    app::VerseStream* showVersesOf(const char* root) {
        app::SearchDetailsScreen* s = showScreen(390, 800);
        testing_support::runTask(controller->search(QString::fromUtf8(root), app::WordCategory::root));
        s->changeTab(1);
        settle();
        s->stream()->flush();
        return s->stream();
    }
    // The same page with every surah opened, the cards in view made.
    app::SearchDetailsScreen* showAllOpen(const char* root) {
        app::SearchDetailsScreen* s = showScreen(390, 800);
        testing_support::runTask(controller->search(QString::fromUtf8(root), app::WordCategory::root));
        s->changeTab(1);
        controller->expandAllAyahsTiles();
        settle();
        s->stream()->flush();
        settle();
        return s;
    }
    void resizeTo(int width, int height = 800) {
        screen->resize(width, height);
        settle();
    }
    static void settle() {
        for (int i = 0; i < 6; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Shots and key walks draw with the app's own fonts and palette.
    static void SetUpThemedSuite() {
        RootPageTest::SetUpTestSuite();
        app::AppTheme::loadFonts();
        app::AppTheme::instance().install();
    }

    std::unique_ptr<platform::NavRoot> root;
    std::unique_ptr<app::SearchDetailsScreen> screen;
};

// The page with the verse and search services its study surfaces look up.
class RootPageWithStudyTest : public RootPageTest {
protected:
    void SetUp() override {
        RootPageTest::SetUp();
        if (IsSkipped()) return;
        platform::Registry::instance().put<app::QuranService>(quranService);
        platform::Registry::instance().put<app::SearchService>(searchService);
    }
    void TearDown() override {
        RootPageTest::TearDown();
        platform::Registry::instance().remove<app::SearchService>({}, true);
        platform::Registry::instance().remove<app::QuranService>({}, true);
    }
};

}  // namespace roots_testing
