// Screenshots of the root page's study surfaces for a person to look at: the facets with a
// selection, a verse with its neighbours and tafsir, the comparison and its source menu, at
// 1100 and 1440 wide in both themes.
#include "tests/app/presentation/roots/root_page_fixture.h"

#include "app/data/models/roots/root_definition.model.h"
#include "app/presentation/roots/screens/search_details/root_ayah_surface.widget.h"
#include "app/presentation/roots/screens/search_details/root_compare_surface.widget.h"
#include "app/presentation/roots/screens/search_details/root_facets_surface.widget.h"
#include "app/presentation/roots/screens/search_details/verse_stream.widget.h"
#include "app/presentation/roots/widgets/lemmas_sheet.widget.h"
#include "tests/support/shots.h"

#include <QMenu>
#include <QPainter>

using namespace app;
using roots_testing::RootPageTest;
using roots_testing::RootPageWithStudyTest;
using testing_support::FakeService;
using testing_support::runTask;
using testing_support::saveShot;

namespace {

// Each shot leaves one PNG for a person to judge. What is asserted is that the file could be
// saved, not how the page looks.
class SurfaceShots : public RootPageWithStudyTest {
protected:
    // GoogleTest calls this once, before the suite's first test, not before each one.
    static void SetUpTestSuite() { SetUpThemedSuite(); }
    // Settles on both sides of the stream's flush, so the grab comes after a settle that follows
    // the flushed content. A failed save is an EXPECT, so the remaining shots are still taken.
    void shoot(const QString& name) {
        settle();
        screen->stream()->flush();
        settle();
        EXPECT_TRUE(saveShot(screen->grab(), name + ".png")) << name.toStdString();
    }
    static RootDefinitionModel definition(QString slug, QString name, QString text) {
        RootDefinitionModel d;
        d.source.slug = std::move(slug);
        d.source.name = std::move(name);
        d.def = std::move(text);
        return d;
    }
};

TEST_F(SurfaceShots, EachSurfaceOverItsPaneAtTwoWidthsInBothThemes) {
    // Two themes by two widths make four passes. The base name keeps their files apart, as in
    // "1100-light-ayah.png" and "1440-dark-ayah.png".
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance().mode = mode;
        const QString theme = mode == ThemeMode::light ? "light" : "dark";
        for (const int width : {1100, 1440}) {
            SearchDetailsScreen* s = showScreen(width, 860);
            runTask(controller->search("قول", WordCategory::root));
            // Set by hand once the search task has run, so the surfaces opened below have these
            // fixed texts to show. The last definition has an empty text.
            controller->isLoadingDefinitions = false;
            controller->definitions.assignAll(
                {definition("comprehensive-meaning", "المعنى الجامع للجذور",
                            "**القول**: الكلام المنطوق به. قال تعالى: ﴿وَقُلْنَا يَا آدَمُ اسْكُنْ﴾ (البقرة ٣٥)."),
                 definition("lisan", "لسان العرب", "القَوْلُ: الكلام على الترتيب، وهو عند المحقِّق كلُّ لفظ قال به اللسان، تامًّا كان أو ناقصًا."),
                 definition(kSemanticFieldSlug, "الحقل الدلالي", "")});
            settle();
            const QString base = QStringLiteral("%1-%2").arg(width).arg(theme);

            s->openStudySurface(RootDetailsSurface::facets, RootFacetsSegment::conjugations);
            settle();
            // Picks the first and third chips, the third only when there are at least three. The
            // chips are asked for again after the first toggle, so no pointer taken before it is
            // reused.
            if (RootFacetsSurface* f = s->facetsSurface(); f && f->lemmasBody() && !f->lemmasBody()->chips().isEmpty()) {
                f->lemmasBody()->toggle(f->lemmasBody()->chips().first()->property("form").toString());
                if (f->lemmasBody()->chips().size() > 2)
                    f->lemmasBody()->toggle(f->lemmasBody()->chips().at(2)->property("form").toString());
            }
            shoot(base + "-facets-conjugations");
            s->openStudySurface(RootDetailsSurface::facets, RootFacetsSegment::classification);
            shoot(base + "-facets-classification");

            const AyahsBySurah map = controller->ayahsBySurah.peek();
            ASSERT_TRUE(map && !map->empty());
            // The third verse of the first surah, or its last if it has fewer: five verses give
            // index 2, one verse gives index 0. The surah must hold at least one verse.
            QuranAyah ayah = map->front().second.at(std::min<qsizetype>(2, map->front().second.size() - 1));
            s->openAyahSurface(ayah);
            // The neighbours may come later than the surface itself, so this polls for both,
            // settling on each try.
            EXPECT_TRUE(FakeService::waitUntil([&] {
                settle();
                return s->ayahSurface() && !s->ayahSurface()->neighbours().isEmpty();
            }));
            shoot(base + "-ayah");

            s->openStudySurface(RootDetailsSurface::compare);
            shoot(base + "-compare");
            if (RootCompareSurface* c = s->compareSurface(); c && c->menu()) {
                // The menu is never popped up: it is sized by hand, grabbed and painted over a
                // grab of the page.
                QMenu* menu = c->menu()->buildMenu();
                menu->adjustSize();
                const QImage page = screen->grab().toImage();
                QImage both(page.size(), QImage::Format_ARGB32_Premultiplied);
                QPainter p(&both);
                p.drawImage(0, 0, page);
                // Right edges align, just below the control: a control 120 wide with a menu 200
                // wide starts the menu at x = -80 in the control's coordinates.
                const QPoint at = c->menu()->mapTo(screen.get(), QPoint(c->menu()->width() - menu->width(), c->menu()->height()));
                p.drawPixmap(at, menu->grab());
                // The painter must let go of the image before it is saved.
                p.end();
                EXPECT_TRUE(saveShot(both, base + "-compare-menu.png"));
                delete menu;
            }
            s->closeStudySurface();
            settle();
        }
    }
    // The theme is one instance shared by the whole process, and the last pass leaves it dark.
    AppTheme::instance().mode = ThemeMode::light;
}

}  // namespace
