// The study surfaces of the two-pane root page on the shipped data: the covered pane's place and
// focus coming back, every way of closing, the verse surface's neighbours under quick switches,
// the facets' working copy and "تطبيق", and the comparison's entries and notices.
#include "tests/app/presentation/roots/root_page_fixture.h"

#include "app/data/models/roots/root_definition.model.h"
#include "app/presentation/shared/ayah/ayah_root_preview.controller.h"
#include "app/presentation/roots/screens/search_details/details_shortcuts.widget.h"
#include "app/presentation/roots/screens/search_details/meaning_tab.widget.h"
#include "app/presentation/roots/screens/search_details/root_ayah_surface.widget.h"
#include "app/presentation/roots/screens/search_details/root_compare_surface.widget.h"
#include "app/presentation/roots/screens/search_details/root_facets_surface.widget.h"
#include "app/presentation/roots/screens/search_details/study_surface_frame.widget.h"
#include "app/presentation/roots/widgets/lemmas_sheet.widget.h"
#include "app/presentation/shared/ayah_card.widget.h"
#include "app/presentation/shared/filters/filters.controller.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/roots/screens/search_details/level_capsule.widget.h"

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace app;
using roots_testing::RootPageTest;
using roots_testing::RootPageWithStudyTest;
using testing_support::FakeService;
using testing_support::runTask;

namespace {

// Opens and closes the study surfaces through the page's own calls, clicks and keys, then checks
// which panes show, where the focus lands and what the controller holds. A surface covers one pane
// of the two-pane layout: the facets lie over the meaning pane, the comparison over the verses.
// The facets edit a working copy that reaches the controller's filters only when applied. Surfaces
// and focus settle through queued events, so the tests let those run before reading most results,
// and they activate the window before checking focus.
RootDefinitionModel definition(QString slug, QString name, QString text) {
    RootDefinitionModel d;
    d.source.slug = std::move(slug);
    d.source.name = std::move(name);
    d.def = std::move(text);
    return d;
}

// Makes a verse with just the fields the surfaces read here: verse(2, 255) gets the key "2:255".
// The page is fixed at 1, and the surah's name stays unset when none is given, which leads to the
// shorter title without a surah.
QuranAyah verse(int surah, int ayah, QString name = {}) {
    QuranAyah a;
    a.surah = surah;
    a.ayah = ayah;
    a.verseKey = QString::number(surah) + ":" + QString::number(ayah);
    a.page = 1;
    if (!name.isEmpty()) a.surahName = name;
    return a;
}

// Gives the tests a common start: a page on one root whose definitions are replaced by known ones,
// so that their slugs, order and length do not hang on the shipped data.
class SurfacesTest : public RootPageWithStudyTest {
protected:
    // A two-pane page on قول with a long definition, so that the meaning pane scrolls.
    SearchDetailsScreen* widePage(int width = 1440) {
        SearchDetailsScreen* s = showScreen(width, 900);
        runTask(controller->search("قول", WordCategory::root));
        // Set once the search has finished, so that the search's own definitions do not take their
        // place. "a" comes first and is long enough to scroll; "b" is the other source for the
        // comparison.
        setDefinitions({definition("a", "المصدر الأول", longText()), definition("b", "المصدر الثاني", "شرح ثان")});
        settle();
        return s;
    }
    void setDefinitions(QList<RootDefinitionModel> list) {
        // The flag is lowered first, so the new list is not taken for one that is still loading.
        controller->isLoadingDefinitions = false;
        controller->definitions.assignAll(list);
        settle();
    }
    static QString longText() {
        QString t;
        for (int i = 0; i < 120; ++i) t += QStringLiteral("القول هو الكلام المنطوق به، وقد ورد في مواضع كثيرة.\n\n");
        return t;
    }
    static void waitFor(const std::function<bool()>& done) {
        // Each poll runs the queued events, since focus changes and loaded data arrive through
        // them. A timeout is recorded as a failure but does not stop the test, so the lines after
        // a wait still run.
        EXPECT_TRUE(FakeService::waitUntil([&] {
            settle();
            return done();
        }));
    }
};

}  // namespace

TEST_F(SurfacesTest, FacetsThenAVerseThenCloseGiveTheMeaningPaneItsPlaceAndFocusBack) {
    SearchDetailsScreen* s = widePage();
    QApplication::setActiveWindow(s);
    QScrollBar* bar = s->mainScroll()->verticalScrollBar();
    // With less room than this, the scroll bar would clamp the 400 set next and the check at the
    // end would compare the wrong place.
    ASSERT_GT(bar->maximum(), 400);
    bar->setValue(400);
    QWidget* control = s->pinnedReferenceRow()->pill();
    // The focused control is the second thing to be restored, next to the scroll position.
    control->setFocus();
    ASSERT_TRUE(control->hasFocus());

    s->openStudySurface(RootDetailsSurface::facets);
    settle();
    ASSERT_TRUE(s->facetsSurface());
    EXPECT_FALSE(s->mainScroll()->isVisible());
    // The surface takes over exactly the rectangle of the pane it hides, so the rest of the page
    // does not move.
    EXPECT_EQ(s->facetsSurface()->geometry(), s->mainScroll()->geometry());
    EXPECT_EQ(s->facetsSegment(), RootFacetsSegment::classification);
    EXPECT_FALSE(s->capsule()->isVisible());  // the capsule floats only over an uncovered meaning pane
    // The frame receives the focus only after it is shown, hence the wait rather than a direct
    // check.
    waitFor([&] { return s->facetsSurface()->frame()->hasFocus(); });

    // The verse replaces the facets without a close between them. What is restored later must be
    // the state from before the first surface, not the one the facets left.
    s->openAyahSurface(verse(2, 5, QStringLiteral("البقرة")));
    settle();
    EXPECT_EQ(s->surface(), RootDetailsSurface::ayah);
    ASSERT_TRUE(s->ayahSurface());
    EXPECT_EQ(s->ayahSurface()->objectName(), "ayah-surface-2:5");
    EXPECT_EQ(s->ayahSurface()->frame()->title(), "سورة البقرة · 5");

    s->closeStudySurface();
    settle();
    EXPECT_FALSE(s->surface());
    EXPECT_TRUE(s->mainScroll()->isVisible());
    // The place and the focus both survive two surfaces in a row.
    EXPECT_EQ(bar->value(), 400);
    EXPECT_TRUE(control->hasFocus());
    EXPECT_TRUE(s->capsule()->isVisible());
}

TEST_F(SurfacesTest, ClosingWithTheFocusInsideLeavesItToThePageNotToTheNextControl) {
    SearchDetailsScreen* s = widePage();
    QApplication::setActiveWindow(s);
    // With no focused control beforehand there is nothing to give the focus back to, which is the
    // case under test.
    if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
    s->openStudySurface(RootDetailsSurface::compare);
    settle();
    waitFor([&] { return s->compareSurface()->frame()->hasFocus(); });
    // The focus is inside the frame when it goes away. Qt would by itself pass it to the next
    // widget in the focus chain, so the page has to claim it for its shortcut layer.
    QTest::mouseClick(s->compareSurface()->frame()->closeButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(s->surface());
    EXPECT_TRUE(s->shortcuts()->hasFocus());
}

TEST_F(SurfacesTest, APressInAPaneMakesItTheOneThePageKeysScroll) {
    SearchDetailsScreen* s = widePage();
    QApplication::setActiveWindow(s);
    QScrollBar* meaning = s->mainScroll()->verticalScrollBar();
    QScrollBar* ayahs = s->ayahScroll()->verticalScrollBar();
    // The page step can be checked only if the verses overflow their pane.
    ASSERT_GT(ayahs->maximum(), 0);
    QTest::mouseClick(s->ayahScroll()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    // Pane 1 is the verses and pane 0 the meaning.
    EXPECT_EQ(s->activePane(), 1);
    s->scrollActivePane(DetailsScroll::pageDown);
    // The pane starts at 0, so one step lands on 0.9 of the viewport's height, rounded: a viewport
    // of 800 would give 720. The maximum caps it when the content is shorter.
    EXPECT_EQ(ayahs->value(), std::min(ayahs->maximum(), int(std::lround(0.9 * s->ayahScroll()->viewport()->height()))));
    // The inactive pane must not move along.
    EXPECT_EQ(meaning->value(), 0);
    s->scrollActivePane(DetailsScroll::bottom);
    EXPECT_EQ(ayahs->value(), ayahs->maximum());
    QTest::mouseClick(s->mainScroll()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(s->activePane(), 0);
    s->scrollActivePane(DetailsScroll::bottom);
    EXPECT_EQ(meaning->value(), meaning->maximum());
    s->scrollActivePane(DetailsScroll::top);
    EXPECT_EQ(meaning->value(), 0);
}

TEST_F(SurfacesTest, OneColumnClosesTheSurfaceAndWideningShowsNone) {
    SearchDetailsScreen* s = widePage();
    s->openStudySurface(RootDetailsSurface::compare);
    settle();
    ASSERT_TRUE(s->compareSurface());
    // The comparison hides the verses and leaves the meaning pane in view, so the two texts can be
    // read side by side.
    EXPECT_FALSE(s->ayahScroll()->isVisible());
    resizeTo(700);
    EXPECT_FALSE(s->surface());
    EXPECT_FALSE(s->surfaceView());
    // Narrowing has to drop the surface for good: going back to two panes must show both of them
    // and not bring it back.
    resizeTo(1440, 900);
    EXPECT_FALSE(s->surface());
    EXPECT_FALSE(s->surfaceView());
    EXPECT_TRUE(s->ayahScroll()->isVisible());
    EXPECT_TRUE(s->mainScroll()->isVisible());
    // In one column the filter and the study paths open no surface.
    resizeTo(700);
    s->openStudySurface(RootDetailsSurface::facets);
    EXPECT_FALSE(s->surface());
}

TEST_F(SurfacesTest, EscapeClosesAnOpenSurfaceAndIsLeftAloneWithoutOne) {
    SearchDetailsScreen* s = widePage();
    // False tells the caller that nothing was closed, so the key remains free for another use.
    EXPECT_FALSE(s->escapeSurface());
    s->openStudySurface(RootDetailsSurface::facets, RootFacetsSegment::conjugations);
    settle();
    // The key goes to the frame, which holds the focus once shown, and bubbles to the layer.
    QApplication::setActiveWindow(s);
    waitFor([&] { return s->facetsSurface()->frame()->hasFocus(); });
    QTest::keyClick(s->facetsSurface()->frame(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(s->surface());
    EXPECT_EQ(s->facetsSegment(), RootFacetsSegment::conjugations);  // kept for the next opening
}

TEST_F(SurfacesTest, InTheRootsTabTheBackStepClosesTheSurfaceFirst) {
    // Built by hand because showScreen makes a standalone page, while this test needs the one that
    // lives in the shell.
    screen = std::make_unique<SearchDetailsScreen>(/*inShell=*/true, /*standalone=*/false);
    screen->resize(1440, 900);
    screen->show();
    settle();
    runTask(controller->search("قول", WordCategory::root));
    // The second search leaves an earlier root to go back to. Without it, a back step that wrongly
    // left the root could not be told from one that closed the surface.
    runTask(controller->search("رحم", WordCategory::root));
    settle();
    EXPECT_FALSE(controller->backHandler.peek());
    screen->openStudySurface(RootDetailsSurface::facets);
    // The handler must be there as soon as the surface is asked for; no events are run in between.
    EXPECT_TRUE(controller->backHandler.peek());
    EXPECT_TRUE(controller->goBackInRoots());
    settle();
    EXPECT_FALSE(screen->surface());
    EXPECT_FALSE(controller->backHandler.peek());
    EXPECT_EQ(controller->root.peek()->root, "رحم");  // the step closed the surface only
    screen->openStudySurface(RootDetailsSurface::facets);
    // The page is destroyed with its surface still open, the case in which a handler could be left
    // pointing at it.
    screen.reset();
    EXPECT_FALSE(controller->backHandler.peek());  // no stale handler outlives the page
}

TEST_F(SurfacesTest, OnThePushedPageTheFirstBackClosesTheSurfaceAndTheSecondLeaves) {
    // The pushed page takes its size from the navigator's window, which has to be wide enough for
    // two panes.
    root->resize(1440, 900);
    runTask(controller->search("قول", WordCategory::root));
    nav().push(QString::fromLatin1(kRootDetailsRoute));
    settle();
    auto* page = root->findChild<SearchDetailsScreen*>();
    ASSERT_TRUE(page);
    page->openStudySurface(RootDetailsSurface::compare);
    ASSERT_TRUE(page->surface());
    // False means that the route stayed: the page used this step to close its surface. The second
    // call finds none open and pops the route.
    EXPECT_FALSE(nav().maybePop());
    settle();
    EXPECT_FALSE(page->surface());
    EXPECT_EQ(routeNames().last(), QString::fromLatin1(kRootDetailsRoute));
    EXPECT_TRUE(nav().maybePop());
    settle();
    EXPECT_EQ(routeNames(), QStringList{"/main"});
}

TEST_F(SurfacesTest, ANewRootClosesTheComparisonAndForgetsItsSource) {
    SearchDetailsScreen* s = widePage();
    s->openStudySurface(RootDetailsSurface::compare);
    settle();
    ASSERT_TRUE(s->compareSurface());
    ASSERT_TRUE(s->compareSurface()->menu());
    // A source chosen by hand is remembered by the page, so one is picked here to give the new
    // root something to forget.
    s->compareSurface()->menu()->buildMenu()->actions().first()->trigger();
    settle();
    EXPECT_TRUE(s->compareSource());
    runTask(controller->search("رحم", WordCategory::root));
    settle();
    EXPECT_FALSE(s->surface());
    EXPECT_FALSE(s->compareSource());
    EXPECT_TRUE(s->ayahScroll()->isVisible());
}

TEST_F(SurfacesTest, TheVerseSurfaceShowsOnlyTheNeighboursOfTheLastVerse) {
    // Each case gives a verse and the neighbours expected for it, in order; the first and last
    // verse of a surah have one each.
    const struct {
        QuranAyah ayah;
        QList<int> shown;
    } cases[] = {
        {verse(1, 1), {2}},        // the first verse has none before it
        {verse(1, 7), {6}},        // the last one has none after it, and no error
        {verse(2, 5), {4, 6}},
    };
    for (const auto& c : cases) {
        RootAyahSurface surface(c.ayah, {}, 0);
        surface.resize(600, 800);
        surface.show();
        // The list is empty until the load has finished, so reading it earlier would say nothing
        // about the verse.
        waitFor([&] { return !surface.neighbours().isEmpty(); });
        EXPECT_EQ(surface.shownNeighbours(), c.shown) << c.ayah.verseKey.toStdString();
    }
    // Quick switches: the earlier loads are dropped.
    RootAyahSurface surface(verse(2, 10), {}, 0);
    surface.show();
    // No events run between the two changes, so the loads for 2:10 and 3:20 may still be under way
    // when 4:30 is set.
    surface.setAyah(verse(3, 20));
    surface.setAyah(verse(4, 30));
    waitFor([&] { return !surface.neighbours().isEmpty(); });
    settle();
    EXPECT_EQ(surface.shownNeighbours(), (QList<int>{29, 31}));
    // The numbers 29 and 31 alone would not reveal a verse of another surah, so the surah is
    // checked as well.
    for (const QuranAyah& n : surface.neighbours()) EXPECT_EQ(n.surah, 4);
    EXPECT_EQ(RootAyahSurface::titleFor(verse(4, 30)), "الآية 30");
}

TEST_F(SurfacesTest, TheVerseSurfaceOwnsItsPreviewControllerAndOpensTheReaderAtTheVerse) {
    // Kept outside the inner block, since the tag is looked up once more after the surface is
    // gone.
    QString tag;
    QStringList pushed;
    // Records the call in place of opening the reader. The routes object is shared and this
    // function refers to local variables, so it has to be cleared before the test returns.
    AyahCardRoutes::instance().pushMushaf = [&](const QString& source, int page, const QString& key) {
        pushed << source + "|" + QString::number(page) + "|" + key;
    };
    {
        RootAyahSurface surface(verse(2, 255), {}, 0);
        tag = surface.controllerTag();
        EXPECT_TRUE(platform::Registry::instance().isRegistered<AyahRootPreviewController>(tag));
        QTest::mouseClick(surface.openInMushafButton(), Qt::LeftButton);
    }
    // The surface's end must also remove the controller registered under its tag, or each opened
    // verse would leave one behind.
    EXPECT_FALSE(platform::Registry::instance().isRegistered<AyahRootPreviewController>(tag));
    EXPECT_EQ(pushed, QStringList{"root_details_ayah_surface|1|2:255"});
    AyahCardRoutes::instance().pushMushaf = {};
}

TEST_F(SurfacesTest, ApplyIsEnabledOnlyWhileTheWorkingCopyDiffers) {
    SearchDetailsScreen* s = widePage();
    s->openStudySurface(RootDetailsSurface::facets, RootFacetsSegment::conjugations);
    settle();
    RootFacetsSurface* f = s->facetsSurface();
    ASSERT_TRUE(f && f->lemmasBody());
    // The working copy starts equal to the applied filters, so there is nothing to apply yet.
    EXPECT_FALSE(f->applyButton()->isEnabled());
    QList<AppChip*> chips = f->lemmasBody()->chips();
    ASSERT_FALSE(chips.isEmpty());
    const QString form = chips.first()->property("form").toString();
    // The first toggle adds the form and the second takes it out again. The button follows the
    // comparison with the applied filters, not the fact that something was touched.
    f->lemmasBody()->toggle(form);
    settle();
    EXPECT_TRUE(f->applyButton()->isEnabled());
    f->lemmasBody()->toggle(form);
    settle();
    EXPECT_FALSE(f->applyButton()->isEnabled());  // an undone change is no change
    // A wheel still turning holds the button back.
    f->lemmasBody()->toggle(form);
    settle();
    f->filtersController()->setScrolling(true);
    // Read without running events: the button has to react to the wheel's state at once.
    EXPECT_FALSE(f->applyButton()->isEnabled());
    f->filtersController()->setScrolling(false);
    EXPECT_TRUE(f->applyButton()->isEnabled());
    // The shown verse list stays as it was until "تطبيق".
    EXPECT_TRUE(controller->filters.peek()->conjugations.isEmpty());
    // Applying does two things: it hands the one chosen form to the controller and closes the
    // surface.
    QTest::mouseClick(f->applyButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(s->surface());
    EXPECT_EQ(controller->filters.peek()->conjugations.size(), 1);
}

TEST_F(SurfacesTest, ResetEmptiesOnlyTheWorkingCopyAndConjugationsClearTheOtherLists) {
    SearchDetailsScreen* s = widePage();
    // The filters are set before the surface opens, because that is when its working copy is taken
    // from them.
    auto applied = std::make_shared<FilterParams>();
    applied->nounForms = {QStringLiteral("قول")};
    controller->filters = applied;
    s->openStudySurface(RootDetailsSurface::facets);
    settle();
    RootFacetsSurface* f = s->facetsSurface();
    ASSERT_TRUE(f && f->filtersBody());
    QTest::mouseClick(f->resetButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(f->working()->peek()->hasData());
    EXPECT_EQ(controller->filters.peek()->nounForms, QStringList{"قول"});
    // An emptied copy differs from the applied noun form, so clearing everything counts as a
    // change to apply.
    EXPECT_TRUE(f->applyButton()->isEnabled());
    // The conjugations segment writes through the controller's rule.
    s->openStudySurface(RootDetailsSurface::facets, RootFacetsSegment::conjugations);
    settle();
    ASSERT_TRUE(f->lemmasBody());
    ASSERT_FALSE(f->lemmasBody()->chips().isEmpty());
    const QString form = f->lemmasBody()->chips().first()->property("form").toString();
    // A verb form is planted directly in the working copy, so that the toggle has another list to
    // clear.
    f->working()->update([](FilterParamsPtr& p) { p->verbForms = {QStringLiteral("قال")}; });
    f->lemmasBody()->toggle(form);
    settle();
    EXPECT_TRUE(f->working()->peek()->verbForms.isEmpty());
    EXPECT_EQ(f->working()->peek()->partOfSpeech, "all");
    // Closing throws the working copy away, with the reset and the new form in it.
    s->closeStudySurface();
    settle();
    EXPECT_EQ(controller->filters.peek()->nounForms, QStringList{"قول"});  // closed without applying
}

TEST_F(SurfacesTest, TheSegmentsArrowsFollowTheTextDirection) {
    QList<int> picked;
    // Selection starts at index 1, and the callback only notes what was asked for without changing
    // the selection.
    SurfaceSegments segments({QStringLiteral("أ"), QStringLiteral("ب")}, 1, [&](int i) { picked << i; });
    // Right to left, index 0 lies at the right end. The Right key therefore goes from 1 to 0 and
    // the Left key from 0 to 1, the opposite of a left-to-right row.
    segments.setLayoutDirection(Qt::RightToLeft);
    segments.show();
    QAbstractButton* second = segments.segments().at(1);
    QTest::keyClick(second, Qt::Key_Right);
    EXPECT_EQ(picked, QList<int>{0});
    // The owner's part is played by hand here, since the callback did not move the selection.
    segments.setSelected(0);
    QTest::keyClick(segments.segments().at(0), Qt::Key_Right);  // nothing before the first
    EXPECT_EQ(picked, QList<int>{0});
    QTest::keyClick(segments.segments().at(0), Qt::Key_Left);
    EXPECT_EQ(picked, (QList<int>{0, 1}));
    EXPECT_TRUE(segments.segments().at(1)->isChecked() == false);  // the owner decides the selection
}

TEST_F(SurfacesTest, TheComparisonOffersOtherSourcesWithTextAndExplainsTheRest) {
    SearchDetailsScreen* s = widePage();
    s->openStudySurface(RootDetailsSurface::compare);
    settle();
    RootCompareSurface* c = s->compareSurface();
    ASSERT_TRUE(c);
    // The meaning pane shows "a": the comparison starts on "b".
    EXPECT_EQ(c->selectedSlug(), "b");
    EXPECT_EQ(c->body(), RootCompareSurface::Body::text);
    EXPECT_EQ(c->menu()->label(), "المصدر الثاني");

    const struct {
        const char* name;
        QList<RootDefinitionModel> definitions;
        bool offline;
        bool loading;
        RootCompareSurface::Body body;
        const char* notice;
    } cases[] = {
        {"one source", {definition("a", "أ", "نص")}, false, false, RootCompareSurface::Body::notice,
         "لا توجد مراجع أخرى لهذا الجذر."},
        {"still loading", {}, false, true, RootCompareSurface::Body::notice, "يجري تحميل المراجع…"},
        {"online, a source without text is not offered", {definition("a", "أ", "نص"), definition("c", "ج", "  ")}, false,
         false, RootCompareSurface::Body::notice, "لا توجد مراجع أخرى لهذا الجذر."},
        {"offline, it is explained", {definition("a", "أ", "نص"), definition("c", "ج", "")}, true, false,
         RootCompareSurface::Body::notice, "لا يوجد شرح محفوظ لهذا الجذر ضمن هذا المصدر على الجهاز."},
        {"the semantic field", {definition("a", "أ", "نص"), definition(kSemanticFieldSlug, "الحقل الدلالي", "")}, false,
         false, RootCompareSurface::Body::semanticField, ""},
    };
    // The cases run on one open surface, so each also checks the change from the state before it.
    for (const auto& k : cases) {
        controller->isOfflineDefinitions = k.offline;
        controller->isLoadingDefinitions = k.loading;
        controller->definitions.assignAll(k.definitions);
        // The pane goes back to "a" after the list is replaced, which makes "a" the source that
        // the comparison has to leave out.
        s->pickDefinition(QStringLiteral("a"));
        settle();
        // Fetched again for each case rather than trusting the earlier pointer, as the page may
        // have replaced its surface.
        c = s->compareSurface();
        ASSERT_TRUE(c) << k.name;
        EXPECT_EQ(c->body(), k.body) << k.name;
        EXPECT_EQ(c->noticeText(), QString::fromUtf8(k.notice)) << k.name;
        // A download is offered in the offline case alone; the other notices come without a
        // button.
        EXPECT_EQ(c->downloadButton() != nullptr, k.offline) << k.name;
    }
}

TEST_F(SurfacesTest, TheFrameHasItsHeaderAndClosesWithItsButton) {
    int closed = 0;
    StudySurfaceFrame::Parts parts;
    parts.title = QStringLiteral("عنوان");
    parts.onClose = [&] { ++closed; };
    parts.bottomInset = 30;
    // The parts are moved into the frame, so they must not be read after this line.
    StudySurfaceFrame frame(std::move(parts));
    frame.resize(500, 600);
    frame.show();
    EXPECT_EQ(frame.closeButton()->toolTip(), "إغلاق");
    EXPECT_EQ(frame.findChild<QWidget*>("studySurface.header")->height(), StudySurfaceFrame::kHeaderHeight);
    QTest::mouseClick(frame.closeButton(), Qt::LeftButton);
    // One click must give exactly one call; a second would make the owner close twice.
    EXPECT_EQ(closed, 1);
    // The frame takes the focus when a surface opens, yet it stays out of the Tab order so that
    // Tab moves between its controls.
    EXPECT_FALSE(frame.focusPolicy() & Qt::TabFocus);
}
