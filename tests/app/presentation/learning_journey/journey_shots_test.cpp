// Pictures of the journey for a person to look at, light and dark: a single journey at 800 and
// at 1280 with the pane, the tutorial, the reading overlay, a revision round with both covers,
// pairs, groups in three columns, a difference group with its lemma marks, the strip at 12 and 41
// cards, the three endings, and the browse screen at 719, 720 and 1100.
#include "tests/app/presentation/learning_journey/journey_fixture.h"

#include "app/data/services/coach.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/learning_journey/learning_journey.screen.h"
#include "app/presentation/learning_journey/screens/single_roots_browse.screen.h"
#include "app/presentation/learning_journey/widgets/journey_stack_card.h"
#include "app/presentation/learning_journey/widgets/learning_journey_completion.view.h"
#include "app/presentation/learning_journey/widgets/pocket_map_button.h"
#include "app/presentation/shared/ayah_card.widget.h"
#include "tests/support/shots.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace journey_testing;

namespace {

// Adds to JourneyTest a canned dictionary reply and the helpers that open a screen and save its
// picture. The pictures are for a person to judge: nothing compares them with a reference, so the
// test fails over a picture only when it can't be saved.
class JourneyShotsTest : public JourneyTest {
protected:
    // This static method hides the one in JourneyTest and GoogleTest runs just the hiding one, so
    // the base set-up has to be called by hand. The fonts are loaded before the theme is
    // installed.
    static void SetUpTestSuite() {
        JourneyTest::SetUpTestSuite();
        AppTheme::loadFonts();
        AppTheme::instance().install();
    }
    void SetUp() override {
        JourneyTest::SetUp();
        // A skip inside the base SetUp only returns from that function. Without this check the
        // lines below would go on and use the service in a test already marked as skipped.
        if (IsSkipped()) return;
        // The request is ignored, so each root gets this same definition. Its text holds a bold
        // run, a single line break and a blank line, which gives the pictures some markdown to lay
        // out.
        service.on("GET", "/v3/root/search", [](const FakeRequest&) {
            QJsonArray defs;
            defs.append(QJsonObject{{"def", QString::fromUtf8("الكاف والتاء والباء أصلٌ صحيح واحد يدلّ على **جمع شيء إلى شيء**.\n"
                                                             "من ذلك الكتاب والكتابة.\n\nوالكتيبة: الجماعة من الخيل، "
                                                             "سمّيت بذلك لاجتماعها. وكتبت البغلة إذا جمعت بين شفريها "
                                                             "بحلقة. ومنه الكتاب لأنه يجمع حروفًا وكلمات بعضها إلى بعض.")},
                                    {"source", QJsonObject{{"name", "مقاييس اللغة"}, {"slug", "maqayees"}}}});
            return FakeResponse::json(QJsonObject{{"definitions", defs}});
        });
    }
    void shot(QWidget& w, const QString& name, bool dark) {
        // The predicate is never true, so the call runs to its limit of 250 and acts as a fixed
        // wait. Its result means nothing and is dropped.
        FakeService::waitUntil([] { return false; }, 250);
        navtest::settle();
        EXPECT_TRUE(testing_support::saveShot(w.grab(), name + (dark ? "_dark.png" : "_light.png")));
    }
    // Starts a journey from the arguments and shows a screen of the given size on its controller.
    // The caller owns the result, and the blocks in the test end its life before the next journey
    // starts.
    std::unique_ptr<LearningJourneyScreen> screen(const QVariantMap& args, QSize size) {
        auto c = start(args);
        auto s = std::make_unique<LearningJourneyScreen>(c);
        s->resize(size);
        s->show();
        navtest::settle();
        return s;
    }
    // Two chunks of two roots each, nested as the "chunks" argument expects them.
    static QVariantList chunksOfPairs() {
        return {QVariantList{"كتب", "علم"}, QVariantList{"قول", "نور"}};
    }
};

}  // namespace

TEST_F(JourneyShotsTest, EverySurfaceInBothThemes) {
    // The tutorial counts as seen from the start, so that it stays out of the other pictures. The
    // one block that wants it clears this flag before opening its screen and sets it again
    // afterwards.
    kv->setBool(CoachSettings::journeyTutorialSeen.storageKey(), true);
    const QStringList twelve{"كتب", "علم", "قول", "نور", "رحم", "سمع", "بصر", "خلق", "رزق", "هدي", "صبر", "شكر"};
    for (const bool dark : {false, true}) {
        AppTheme::instance().mode = dark ? ThemeMode::dark : ThemeMode::light;
        // The theme in force may follow the mode with a delay. The assertion stops the test here,
        // because going on would save pictures of one theme under the other's name.
        ASSERT_TRUE(FakeService::waitUntil([dark] { return AppTheme::instance().current().isDark() == dark; }));
        navtest::settle();
        {
            auto s = screen({{"title", "جذور السورة"}, {"type", "single"}, {"chunks", chunksOf(twelve)}}, {800, 900});
            shot(*s, "single_800_strip12", dark);
            // The marks are written straight into the controller, keyed by card index, so three
            // differently marked cards appear without any swipe being played.
            s->controller()->cardActions.insert(0, SwipeDeckAction::next);
            s->controller()->cardActions.insert(1, SwipeDeckAction::revision);
            s->controller()->cardActions.insert(2, SwipeDeckAction::skip);
            // A mostly horizontal offset, set without a pointer gesture. It stays set, as do the
            // marks, when the reading overlay is opened for its own picture below.
            s->controller()->dragOffset = QPointF(80, 4);
            shot(*s, "single_800_marked", dark);
            s->controller()->openReadingMode(s->controller()->loadedChunks.peek()[0][0]);
            shot(*s, "reading_overlay_800", dark);
        }
        {
            auto s = screen({{"title", "جذور السورة"}, {"type", "single"}, {"chunks", chunksOf(twelve)}}, {1280, 900});
            shot(*s, "single_1280_pane", dark);
        }
        {
            QStringList many;
            // The twelve roots repeat to fill 41 cards: three full rounds make 36, and the last
            // five cards take the first five roots again (40 % 12 = 4).
            for (int i = 0; i < 41; ++i) many << twelve[i % twelve.size()];
            auto s = screen({{"type", "single"}, {"chunks", chunksOf(many)}}, {800, 900});
            // The cast relies on 0, 1 and 2 being valid actions. Fifteen cards get five marks of
            // each kind, and the other 26 stay unmarked.
            for (int i = 0; i < 15; ++i) s->controller()->cardActions.insert(i, SwipeDeckAction(i % 3));
            shot(*s, "single_800_strip41", dark);
        }
        {
            kv->setBool(CoachSettings::journeyTutorialSeen.storageKey(), false);
            auto s = screen({{"type", "single"}, {"chunks", chunksOf({"كتب", "علم"})}}, {800, 900});
            shot(*s, "tutorial_800", dark);
            kv->setBool(CoachSettings::journeyTutorialSeen.storageKey(), true);
        }
        {
            // One root is probed as receptive and the other as productive, so a single session
            // yields both covers: the first card shows one and the second card the other.
            QVariantList revisionRoots{QVariantMap{{"id", 1}, {"root", "كتب"}, {"lane", "normal"}, {"probe", "receptive"}},
                                       QVariantMap{{"id", 2}, {"root", "علم"}, {"lane", "normal"}, {"probe", "productive"}}};
            auto s = screen({{"title", "مراجعة اليوم"}, {"type", "single"}, {"chunks", chunksOf({"كتب", "علم"})},
                             {"revisionSession", true}, {"revisionRoots", revisionRoots}},
                            {800, 900});
            shot(*s, "revision_root_first", dark);
            // The controller's index is set by hand and the deck is then moved by its own trigger,
            // so that both stand on the second card. The picture has to wait for the animation, or
            // it would catch the card in flight.
            s->controller()->singleIndex = 1;
            s->deck()->trigger(SwipeDeckAction::next);
            FakeService::waitUntil([&] { return !s->deck()->isAnimating(); });
            shot(*s, "revision_meaning_first", dark);
        }
        {
            auto s = screen({{"type", "binary"}, {"chunks", chunksOfPairs()}}, {1280, 900});
            shot(*s, "pairs_1280", dark);
        }
        {
            // A full group of four next to a group of one, to show columns of uneven height.
            auto s = screen({{"title", "مجموعات"}, {"type", "groups"},
                             {"chunks", QVariantList{QVariantList{"كتب", "علم", "قول", "نور"}, QVariantList{"رحم"}}}},
                            {1400, 1000});
            shot(*s, "groups_1400_3col", dark);
        }
        {
            // Verses of the shipped text where each root occurs (24:35 and 10:5), so each card shows one.
            QJsonArray items1{QJsonObject{{"word", "نُور"}, {"difference", "الضوء المنتشر * يعين على الإبصار"}, {"ayah", 2826}}};
            QJsonArray items2{QJsonObject{{"word", "ضِياء"}, {"difference", "ما كان من ذات الشيء المضيء"}, {"ayah", 1369}}};
            // Built as JSON in the shape of the data, then turned into a variant map for the
            // arguments. Each root has one item, and the counts checked below rest on that: two
            // roots give two stack cards and two verse cards.
            QJsonObject group{{"Common_semantic_domain", "الإنارة والضوء"},
                              {"roots", QJsonArray{QJsonObject{{"root", "نور"}, {"items", items1}},
                                                   // spelled as the shipped data spells it
                                                   QJsonObject{{"root", "ضوأ"}, {"items", items2}}}}};
            auto s = screen({{"title", "الفروق"}, {"type", "difference"}, {"differenceType", "takleb"},
                             {"differenceGroups", QVariantList{group.toVariantMap()}}},
                            {1280, 900});
            EXPECT_EQ(s->findChildren<JourneyStackCard*>().size(), 2);
            EXPECT_EQ(s->findChildren<AyahCard*>().size(), 2) << "each root shows the verse of its example";
            shot(*s, "difference_1280", dark);
        }
        // The three runs differ by at most one flag, and the ordinary one sets none. Only the
        // ordinary ending may lack the pocket map button: for the other two a missing button
        // reaches the string comparison below, which then fails.
        for (const char* ending : {"ordinary", "revision", "plan"}) {
            QVariantMap args{{"type", "single"}, {"chunks", chunksOf({"كتب", "علم"})}};
            if (QString(ending) == "revision") args.insert("revisionSession", true);
            if (QString(ending) == "plan") args.insert("planSession", true);
            auto s = screen(args, {1280, 900});
            // Ends the journey directly, without swiping through its cards, and runs the task
            // before the screen is looked at.
            runTask(s->controller()->markEnded());
            navtest::settle();
            // Again a wait that runs to its limit, much longer than the one in shot(), so that the
            // ending has time to finish changing before it is measured and pictured.
            FakeService::waitUntil([] { return false; }, 2600);
            // The bar is rebuilt while shown: the pocket map keeps the width of its text.
            if (auto* pocket = s->findChild<PocketMapButton*>()) EXPECT_GE(pocket->width(), pocket->sizeHint().width()) << ending;
            else EXPECT_STREQ(ending, "ordinary");
            shot(*s, QStringLiteral("ending_%1").arg(ending), dark);
        }
        {
            auto c = start(QVariantMap{{"type", "single"}, {"chunks", chunksOf({"كتب", "علم", "قول", "نور", "رحم"})}});
            QList<RootSearchResult> roots;
            // Appending a list to a list adds its elements, so the chunks become one flat list of
            // roots.
            for (const auto& e : c->loadedChunks.peek()) roots << e;
            // 719 and 720 are one pixel apart, so a layout that changes between them shows in two
            // neighbouring pictures. The carousel is pictured at 1100 alone, after the list,
            // because toggleMode() changes the same screen.
            for (const int w : {719, 720, 1100}) {
                SingleRootsBrowseScreen browse(QStringLiteral("جذور السورة"), roots,
                                               [c](const RootSearchResult& r) { return c->randomAyahFor(r); });
                browse.resize(w, 900);
                browse.show();
                shot(browse, QStringLiteral("browse_list_%1").arg(w), dark);
                if (w == 1100) {
                    browse.toggleMode();
                    shot(browse, QStringLiteral("browse_carousel_%1").arg(w), dark);
                }
            }
        }
    }
    // The theme object is shared by the whole process and the loop ends in dark, so the mode is
    // put back for the tests that run later.
    AppTheme::instance().mode = ThemeMode::light;
}
