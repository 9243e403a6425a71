#pragma once
// The shipped entries ("كتب", "رحم", "الله") read through the search service, a navigator
// offscreen with the routes the root actions open, the app's theme installed, and screenshots
// of a widget at a width in both themes.

#include "app/data/services/search.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "tests/app/presentation/roots/roots_controller_fixture.h"
#include "tests/support/shots.h"

#include <QGuiApplication>
#include <QPainter>
#include <QVBoxLayout>
#include "test_dirs.h"

namespace roots_testing {

// The page's background behind an element, so that both themes show as on the page.
class Backdrop : public QWidget {
public:
    explicit Backdrop(QWidget* child) {
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(16, 24, 16, 24);
        col->addWidget(child);
        col->addStretch(1);
        setLayoutDirection(Qt::RightToLeft);
        app::onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), app::AppTheme::of(this).scaffoldBackground);
    }
};

class RootHeaderTest : public RootsTest {
protected:
    static void SetUpTestSuite() {
        RootsTest::SetUpTestSuite();
        app::AppTheme::loadFonts();
        app::AppTheme::instance().install();
    }
    void SetUp() override {
        RootsTest::SetUp();
        if (IsSkipped()) return;
        qputenv("TAVREL_DATA_DIR", testdirs::data().toUtf8());
        search = std::make_shared<app::SearchService>(roots.get(), quran.get(), &storage);
        platform::Registry::instance().put<app::SearchService>(search);
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        nav = offscreenNav({"/map", "/auth"});
        app::AppTheme::instance().transitionMs = 0;
        app::AppTheme::instance().mode = app::ThemeMode::light;
        navtest::settle();
    }
    void TearDown() override {
        nav.reset();
        navtest::settle();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        platform::Registry::instance().remove<app::SearchService>({}, true);
        app::AppTheme::instance().mode = app::ThemeMode::system;
        app::AppTheme::instance().transitionMs = 200;
        app::AppTheme::instance().reduceMotion = false;
        app::AppTheme::instance().removeTransparency = false;
        RootsTest::TearDown();
    }
    app::RootSearchResult entry(const QString& text, app::WordCategory category = app::WordCategory::root) {
        auto r = category == app::WordCategory::root ? testing_support::runTask(search->search(text))
                                                     : testing_support::runTask(search->lookupAsmaHorof(text));
        EXPECT_TRUE(r.has_value()) << text.toStdString();
        return r.value_or(app::RootSearchResult{});
    }
    // The widget on the navigator's page at this width, in the given theme, kept as a picture.
    void shoot(QWidget* w, int width, bool dark, const QString& name) {
        app::AppTheme::instance().mode = dark ? app::ThemeMode::dark : app::ThemeMode::light;
        navtest::settle();
        w->setFixedWidth(width);
        w->adjustSize();
        navtest::settle();
        testing_support::saveShot(w->grab().toImage(), name);
    }

    std::shared_ptr<app::SearchService> search;
    std::unique_ptr<platform::NavRoot> nav;
};

}  // namespace roots_testing
