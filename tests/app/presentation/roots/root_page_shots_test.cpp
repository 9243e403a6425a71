// Screenshots of the root page for a person to look at: the verses tab with its sticky tabs, the
// two panes with the surah index, the loading, empty and error streams, the lemmas sheet and the
// level capsule folded and unfolded, at four widths in both themes.
#include "tests/app/presentation/roots/root_page_fixture.h"

#include "app/presentation/roots/screens/search_details/level_capsule.widget.h"
#include "app/presentation/roots/screens/search_details/verse_stream.widget.h"
#include "app/presentation/roots/widgets/lemmas_sheet.widget.h"
#include "tests/support/shots.h"

#include <QJsonObject>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

using namespace app;
using roots_testing::RootPageTest;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::runTask;
using testing_support::saveShot;

namespace {

// Puts the root page into one state after another and saves a picture of each; the checks only
// make sure that the pictures are saved and that the lemmas sheet appears. Several states are
// forced by writing to the controller's observable values rather than by waiting for real loads.
// The order within a pass matters, because the pictures share one page and each state starts from
// what the previous one left.
class RootPageShots : public RootPageTest {
protected:
    static void SetUpTestSuite() { SetUpThemedSuite(); }
    void shoot(const QString& name) {
        settle();
        // The first settling lets pending changes reach the stream, the flush makes its cards, and
        // the second settling lays them out before the grab.
        screen->stream()->flush();
        settle();
        EXPECT_TRUE(saveShot(screen->grab(), name + ".png")) << name.toStdString();
    }
};

TEST_F(RootPageShots, AtFourWidthsInBothThemes) {
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance().mode = mode;
        const QString theme = mode == ThemeMode::light ? "light" : "dark";
        for (const int width : {390, 700, 1100, 1440}) {
            SearchDetailsScreen* s = showScreen(width, 820);
            runTask(controller->search("قول", WordCategory::root));
            const QString base = QStringLiteral("%1-%2").arg(width).arg(theme);
            if (!s->currentLayout().isTwoPane()) {
                s->changeTab(1);
                settle();
                shoot(base + "-verses");
                // The tabs pin themselves at the stick line, so the page is scrolled 160 past it;
                // without such a line the position stays as it is.
                if (s->stickLine()) s->mainScroll()->verticalScrollBar()->setValue(int(*s->stickLine()) + 160);
                shoot(base + "-verses-sticky");
            } else {
                shoot(base + "-panes");
                s->focusSurah(QStringLiteral("البقرة"));
                shoot(base + "-panes-narrowed");
                // The narrowing is lifted so that the expanded picture covers every surah again.
                s->focusSurah(std::nullopt);
            }
            controller->expandAllAyahsTiles();
            shoot(base + "-expanded");
            s->capsule()->unfold();
            shoot(base + "-capsule-open");
            s->capsule()->fold();
            // A null pointer stands for verses still loading, while the empty but non-null list
            // set below stands for a finished load without verses.
            controller->ayahsBySurah = AyahsBySurah();
            shoot(base + "-loading");
            controller->ayahsBySurah = std::make_shared<const SurahAyahGroups>();
            shoot(base + "-empty");
            controller->search("", WordCategory::root);
        }
    }
}

TEST_F(RootPageShots, TheErrorStreamAndTheLemmasSheet) {
    // The root's own request succeeds while those under /v1 fail with 500, so the page has a root
    // to show and an error in its stream.
    service.on("GET", "/v2/root/*", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"id", 9}, {"root", "ثثث"}, {"occurrences_count", 1}});
    });
    service.on("GET", "/v1/*", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"message", "down"}}, 500); });
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance().mode = mode;
        const QString theme = mode == ThemeMode::light ? "light" : "dark";
        SearchDetailsScreen* s = showScreen(390, 820);
        runTask(controller->search("ثثث", WordCategory::root));
        s->changeTab(1);
        shoot("390-" + theme + "-error");

        root->resize(390, 820);
        runTask(controller->search("قول", WordCategory::root));
        std::optional<QStringList> answer;
        // The controller is passed as a parameter because parameters live in the coroutine's
        // frame, while a capture would die with the temporary lambda. The call returns at the
        // first suspension, with the sheet still waiting for an answer.
        [](std::shared_ptr<RootsController> c) -> QCoro::Task<> {
            QCoro::Task<std::optional<QStringList>> asking = c->selectLemmas();
            co_await std::move(asking);
        }(controller);
        ASSERT_TRUE(testing_support::FakeService::waitUntil([&] { return root->findChild<LemmasBottomSheet*>() != nullptr; }));
        settle();
        EXPECT_TRUE(saveShot(root->grab(), "390-" + theme + "-lemmas.png"));
        root->findChild<LemmasBottomSheet*>()->body()->searchField()->setText(QString::fromUtf8("قالوا"));
        settle();
        EXPECT_TRUE(saveShot(root->grab(), "390-" + theme + "-lemmas-search.png"));
        // Closing ends the pending question, so the next theme's search for the sheet does not
        // find this one.
        root->findChild<LemmasBottomSheet*>()->close();
        settle();
    }
}

}  // namespace
