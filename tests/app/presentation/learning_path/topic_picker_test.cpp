// The topic picker over a builder catalogue served by the fake server: sheet or end panel by
// width, embedded without grabber or summary, pills, grid or searchable list, the search's
// folding, the whole-type bar, the distinctive card, the summary, and its looks.
#include "tests/app/presentation/learning_path/plan_server.h"

#include "app/presentation/learning_path/controllers/learning_path_builder.controller.h"
#include "app/presentation/learning_path/controllers/learning_path.controller.h"
#include "app/presentation/learning_path/learning_path.screen.h"
#include "app/presentation/learning_path/widgets/topic_picker.sheet.h"
#include "app/infrastructure/theme/revision_theme.h"
#include "platform/time/clock.h"
#include "platform/widgets/rebuild_box.h"

#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

using namespace path_testing;
using app::plan_builder::BuilderStage;

namespace {

// Ids count up from firstId, so two types in one index need different starts or their topics would
// share ids. The root count cycles from 3 to 9 through 3 + i % 7: topics 0 and 1 carry 3 and 4
// roots, and topic 7 is back at 3.
QJsonArray topicsOf(int n, qint64 typeId, const std::function<QString(int)>& name, qint64 firstId = 1000) {
    QJsonArray out;
    for (int i = 0; i < n; ++i) out.append(topicJson(firstId + i, name(i), 3 + i % 7, typeId));
    return out;
}

// Serves two small indexes from the fake server and drives the picker over them. It can be opened
// through showTopicPickerSheet, where sheet() finds it, or placed in a bare host window by
// embed(). Either way the picks go through a real builder controller, so tests read the outcome
// from its stages as well as from the widgets.
class TopicPickerTest : public PlanServerTest {
protected:
    void SetUp() override {
        PlanServerTest::SetUp();
        indexes = {QJsonObject{{"id", 1}, {"name", "فهرس السور"}}, QJsonObject{{"id", 2}, {"name", "فهرس الموضوعات"}}};
        // Twenty-four names without a digit: enough to pass the 21 topics that bring the search
        // field, and unnumbered, so they show as a list and not as a grid.
        const QStringList surahs{"الفاتحة", "البقرة", "آل عمران", "النساء", "المائدة", "الأنعام", "الأعراف", "الأنفال",
                                 "التوبة", "يونس", "هود", "يوسف", "الرعد", "إبراهيم", "الحجر", "النحل", "الإسراء",
                                 "الكهف", "مريم", "طه", "الأنبياء", "الحج", "المؤمنون", "النور"};
        // The second type reuses the first four names under ids from 2000, clear of the 1000 range
        // of the first. Its four topics are what the distinctive card later offers as four stages.
        indexTopics.insert(1, indexJson(1, "فهرس السور",
                                        {typeJson(11, "السور", topicsOf(int(surahs.size()), 11, [&](int i) { return surahs[i]; })),
                                         typeJson(12, "الجذور المميزة", topicsOf(4, 12, [&](int i) { return surahs[i]; }, 2000))}));
        // The three root counts add up to 12 + 9 + 7 = 28, the number that the whole-type bar must
        // announce.
        indexTopics.insert(2, indexJson(2, "فهرس الموضوعات",
                                        {typeJson(21, "الأخلاق", {topicJson(301, "الصبر", 12, 21), topicJson(302, "الصدقة", 9, 21),
                                                                  topicJson(303, "الأمانة", 7, 21)})}));
    }
    // Returns a controller whose first index has already arrived, so a picker built on it has
    // topics from the start. The surah loader it is given simply yields an empty list.
    std::shared_ptr<LearningPathBuilderController> catalogue(LearningPathPurpose purpose = LearningPathPurpose::learn) {
        auto c = std::make_shared<LearningPathBuilderController>(paths, purpose,
                                                                 []() -> QCoro::Task<QList<QuranSurah>> { co_return {}; });
        c->onInit();
        // An EXPECT and not an ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. After a timeout the test goes on with a catalogue that has no topics.
        EXPECT_TRUE(FakeService::waitUntil([&] { return c->indexTopics.peek().has_value(); }));
        return c;
    }
    // The builder's own wiring of the callbacks.
    static TopicPickerCallbacks wiring(const std::shared_ptr<LearningPathBuilderController>& c) {
        // Each callback captures the shared pointer by value, so the controller lives at least as
        // long as the callbacks do.
        TopicPickerCallbacks k;
        k.isPicked = [c](const RootTopicItemModel& t) { return c->isPicked(t); };
        k.onAdd = [c](const RootTopicItemModel& t) { c->addTopic(t); };
        k.onAddMany = [c](const QList<RootTopicItemModel>& ts) { c->appendTopicStages(ts); };
        k.onAddType = [c](const TypeSelection& s) { c->addTopicType(s.name, s.rootsCount, s.typeId); };
        k.isTypePicked = [c](qint64 id) { return c->isTypePicked(id); };
        k.onRemove = [c](const RootTopicItemModel& t) { c->removeTopic(t); };
        k.orderOf = [c](const RootTopicItemModel& t) { return c->pickOrderOf(t); };
        // The pair is the number of stages and the sum of their roots, worked out afresh on each
        // call. Stages of 3 and 4 roots give {2, 7}.
        k.summary = [c]() -> std::pair<int, qint64> {
            qint64 roots = 0;
            for (const BuilderStage& s : c->stages.get()) roots += s.rootsCount;
            return {int(c->stages.get().size()), roots};
        };
        return k;
    }
    // The fixture owns the host and the host owns the sheet, so the returned pointer is good until
    // the fixture goes or embed() is called again, which replaces the host.
    TopicPickerSheet* embed(const std::shared_ptr<LearningPathBuilderController>& c, int width = 480, int height = 760) {
        host = std::make_unique<QWidget>();
        host->setLayoutDirection(Qt::RightToLeft);
        auto* sheet = new TopicPickerSheet(c, wiring(c), true, host.get());
        sheet->setGeometry(0, 0, width, height);
        host->resize(width, height);
        host->show();
        settle();
        return sheet;
    }
    TopicPickerSheet* sheet() const { return PathTest::find<TopicPickerSheet>(); }
    template <typename W>
    W* in(QWidget* w, const QString& name) const {
        // Several widgets may share a name, so hidden ones are passed over. isVisibleTo asks
        // whether the child would show if w did, which keeps the answer independent of the
        // window's own state. A null result is how the tests state that a part is absent.
        for (W* c : w->findChildren<W*>(name))
            if (c->isVisibleTo(w)) return c;
        return nullptr;
    }
    void tapChild(QWidget* w, const QString& name) { tap(in<QWidget>(w, name)); }
    void clickItem(TopicCollectionView* v, int index) {
        // The click goes to the viewport, since a scroll area takes its mouse events there and
        // itemRect is used in the viewport's coordinates. The item must be scrolled into view for
        // the click to reach it.
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->itemRect(index).center());
        settle();
    }
    // Destroyed with the fixture object, after TearDown has run but before the members of the base
    // fixture.
    std::unique_ptr<QWidget> host;
};

TEST_F(TopicPickerTest, ASheetBelow840AndAnEndPanelFromIt) {
    auto c = catalogue();
    // The two widths on either side of the breakpoint. Both rounds share one controller, and each
    // must close its sheet, or sheet() could find the old one in the next round.
    for (const int width : {839, 840}) {
        root->resize(width, 900);
        settle();
        showTopicPickerSheet(c, wiring(c));
        settle();
        ASSERT_TRUE(sheet()) << width;
        EXPECT_EQ(sheet()->isBottomSheet(), width < 840);
        EXPECT_EQ(sheet()->grabber()->isVisible(), width < 840);
        ASSERT_TRUE(sheet()->summaryBar());
        EXPECT_TRUE(sheet()->summaryBar()->isVisible());
        // The product is cut to a whole number, as the sheet's height is: an overlay 900 high
        // gives 720. The end panel's height is not checked.
        if (width < 840) { EXPECT_EQ(sheet()->height(), int(nav().overlayContext()->height() * 0.8)); }
        auto* done = in<QPushButton>(sheet(), "pickerDone");
        tap(done);
        settle();
        EXPECT_FALSE(sheet()) << width;
    }
}

TEST_F(TopicPickerTest, EmbeddedItHasNoGrabberNorSummaryAndItsGridFollowsTheWidth) {
    auto c = catalogue();
    TopicPickerSheet* s = embed(c);
    EXPECT_FALSE(s->grabber()->isVisible());
    EXPECT_FALSE(s->summaryBar());
    struct Case {
        bool embedded;
        double width;
        int columns;
    };
    // The expected counts fit (width - 28) / 78 rounded down and held between 5 and 10 when
    // embedded. A width of 574 gives exactly 7 and 573 only 6; 300 would give 3 and is raised to
    // 5; 2000 would give 25 and is cut to 10. Not embedded, the answer is 5 even at 2000.
    for (const Case k : {Case{false, 2000, 5}, Case{true, 300, 5}, Case{true, 28 + 78 * 7, 7}, Case{true, 28 + 78 * 7 - 1, 6},
                         Case{true, 2000, 10}})
        EXPECT_EQ(TopicPickerSheet::gridColumns(k.embedded, k.width), k.columns) << k.width;
}

TEST_F(TopicPickerTest, PillsOnlyForTwoTypesAndTheSearchFieldFrom21Topics) {
    auto c = catalogue();
    TopicPickerSheet* s = embed(c);
    // Surahs: two types, 24 topics without numbers: pills, search and a list.
    EXPECT_TRUE(in<QWidget>(s, "typePills"));
    ASSERT_TRUE(s->searchField());
    ASSERT_TRUE(s->collection());
    EXPECT_EQ(s->collection()->kind(), TopicCollectionView::Kind::list);
    EXPECT_EQ(s->collection()->topics().size(), 24);
    EXPECT_LT(s->collection()->lastPaintedCount(), 24);  // built as it scrolls
    // Topics: one type, three topics: neither.
    tapChild(s, "indexTab-2");
    // The old index may still be there right after the tap, so waiting for just any value could
    // end too early. The id settles it, and the optional is tested first because it may be empty
    // while loading.
    ASSERT_TRUE(FakeService::waitUntil([&] { return c->indexTopics.peek() && c->indexTopics.peek()->id == 2; }));
    settle();
    EXPECT_FALSE(in<QWidget>(s, "typePills"));
    EXPECT_FALSE(s->searchField());
    // Exactly 20 and 21.
    for (const int n : {20, 21}) {
        // Each round serves an index under an id of its own, 30 and then 31. The names end in
        // consecutive characters and hold no digit, so they are distinct yet unnumbered, and only
        // the count differs between the rounds.
        indexTopics.insert(10 + n, indexJson(10 + n, "ع", {typeJson(90 + n, "ع", topicsOf(n, 90 + n, [](int i) { return QStringLiteral("موضوع ") + QChar(0x0628 + i); }))}));
        runTask(c->selectIndex(10 + n));
        settle();
        EXPECT_EQ(s->searchField() != nullptr, n == 21) << n;
    }
}

TEST_F(TopicPickerTest, MoreThanHalfNumberedMakesAGridLabelledInLatinDigits) {
    auto c = catalogue();
    TopicPickerSheet* s = embed(c);
    // Of ten topics, five numbered ones are exactly half and still make a list; the sixth tips it
    // to a grid. Ten topics also stay under the search field's threshold in both rounds.
    for (const int numbered : {5, 6}) {
        QJsonArray topics;
        for (int i = 0; i < 10; ++i)
            topics.append(topicJson(700 + i, i < numbered ? QStringLiteral("الجزء ") + QString::number(i + 1) : QStringLiteral("باب ") + QChar(0x0628 + i), 5, 70));
        indexTopics.insert(70 + numbered, indexJson(70 + numbered, "ج", {typeJson(70, "ج", topics)}));
        runTask(c->selectIndex(70 + numbered));
        settle();
        ASSERT_TRUE(s->collection());
        EXPECT_EQ(s->collection()->kind(), numbered == 6 ? TopicCollectionView::Kind::grid : TopicCollectionView::Kind::list);
        EXPECT_FALSE(s->searchField());
    }
    // The grid of the last round still stands here. It holds all ten topics, the four without a
    // number included.
    EXPECT_EQ(s->collection()->topics().size(), 10);
    RootTopicItemModel indic = topic(1, 1, QStringLiteral("الحزب ١٤"));
    // A tile shows just the number, with Arabic-Indic digits turned into Latin ones. A name
    // without a number is its own label.
    EXPECT_EQ(TopicCollectionView::tileLabel(indic), "14");
    EXPECT_EQ(TopicCollectionView::tileLabel(topic(2, 1, "باب")), "باب");
}

TEST_F(TopicPickerTest, TheSearchFoldsLettersAndMarks) {
    // Topics 1 and 2 are one word spelt two ways: with a different final letter, and with or
    // without vowel marks. Topic 4 ends in a letter that is often typed as another, which the
    // query for it does.
    const QList<RootTopicItemModel> topics{topic(1, 1, "الصدقة"), topic(2, 1, "الصَّدَقه"), topic(3, 1, "الصبر"), topic(4, 1, "موسى")};
    struct Case {
        QString query;
        QList<qint64> ids;
    };
    // Either spelling finds both forms, so the folding must apply to the query as well as to the
    // names. A query of blanks counts as none and keeps all four topics, while a blank inside a
    // query still counts: the last one finds nothing.
    for (const Case& k : {Case{"صدقه", {1, 2}}, Case{"الصدقة", {1, 2}}, Case{"   ", {1, 2, 3, 4}}, Case{"موسي", {4}}, Case{"ال ص", {}}}) {
        QList<qint64> got;
        for (const RootTopicItemModel& t : filterTopicsByName(topics, k.query)) got << t.id;
        EXPECT_EQ(got, k.ids) << k.query.toStdString();
    }
    // The leading word goes only when a space parts it from the rest, and spare spaces go with it.
    // Joined to the next word, or missing, it leaves the name as it was.
    for (const auto& [in, out] : {std::pair<QString, QString>{"فهرس السور", "السور"}, {"  فهرس   الأجزاء ", "الأجزاء"},
                                  {"فهرسالسور", "فهرسالسور"}, {"التكرار", "التكرار"}})
        EXPECT_EQ(shortIndexName(in), out);
}

TEST_F(TopicPickerTest, SearchingNarrowsTheListAndAChangeOfTabClearsIt) {
    auto c = catalogue();
    TopicPickerSheet* s = embed(c);
    ASSERT_TRUE(s->searchField());
    s->searchField()->setText(QStringLiteral("ال"));
    settle();
    EXPECT_LT(s->collection()->topics().size(), 24);
    s->searchField()->setText(QStringLiteral("لا شيء"));
    settle();
    // With no match the collection view still exists and is merely hidden, with the message shown
    // in its place.
    EXPECT_FALSE(s->collection()->isVisible());
    EXPECT_TRUE(in<QLabel>(s, "noResults"));
    // A type pill keeps the text; a tab clears it.
    c->selectType(12);
    settle();
    EXPECT_EQ(s->searchText(), "لا شيء");
    c->selectType(11);
    settle();
    ASSERT_TRUE(s->searchField());
    EXPECT_EQ(s->searchField()->text(), "لا شيء");
    tapChild(s, "indexTab-2");
    EXPECT_TRUE(s->searchText().isEmpty());
}

TEST_F(TopicPickerTest, AListRowsNameStartsBesideItsBadge) {
    auto c = catalogue();
    TopicPickerSheet* s = embed(c);
    tapChild(s, "indexTab-2");
    // The collection is asked for again on every poll, since a change of tab may replace it. Three
    // topics tell the second index from the first, which opens with 24.
    ASSERT_TRUE(FakeService::waitUntil([&] {
        settle();
        return s->collection() && s->collection()->topics().size() == 3;
    }));
    TopicCollectionView* list = s->collection();
    const QImage image = list->viewport()->grab().toImage();
    // Cutting the row to the image keeps every pixelColor call below within its bounds.
    const QRect row = list->itemRect(0).intersected(image.rect());
    // The row's background, taken three pixels under its top edge, above the name. Ink is then
    // judged by its distance from this colour and not by a fixed value, so the check holds in any
    // theme.
    const QColor paper = image.pixelColor(row.center().x(), row.top() + 3);
    // The ink of the row's middle, between the badge at the start and the count at the end.
    int inkStart = -1;
    for (int x = row.left() + row.width() / 6; x < row.right() - 48; ++x)
        for (int y = row.top() + 4; y < row.bottom() - 4; ++y) {
            const QColor c = image.pixelColor(x, y);
            // Keeping the largest x gives the rightmost inked column, which is where a
            // right-to-left name begins. The gap of 60 in lightness leaves out faint tints and
            // soft glyph edges.
            if (std::abs(c.lightness() - paper.lightness()) > 60) inkStart = std::max(inkStart, x);
        }
    // Right to left, the name starts at the right, next to the badge.
    EXPECT_GT(inkStart, row.center().x()) << "the name is drawn at the end edge";
}

TEST_F(TopicPickerTest, PickingTheWholeTypeMarksEveryTopicAndRemovingOneFreesThemAll) {
    auto c = catalogue();
    TopicPickerSheet* s = embed(c);
    tapChild(s, "indexTab-2");
    ASSERT_TRUE(FakeService::waitUntil([&] { return c->indexTopics.peek() && c->indexTopics.peek()->id == 2; }));
    settle();
    // The box stays while its content is made anew, so later steps keep the box and ask it for
    // content() each time. The action pointer below serves only until the first pick.
    auto* bar = in<platform::RebuildBox>(s, "wholeTypeBar");
    ASSERT_TRUE(bar);
    QWidget* action = bar->content();
    EXPECT_EQ(action->accessibleName(), "أضف «الأخلاق» كلها كمرحلة واحدة — 28 جذرًا");
    // One topic first, then the whole type.
    clickItem(s->collection(), 0);
    EXPECT_EQ(c->stages.peek().size(), 1);
    // Picks are numbered from 1 in the order of their stages.
    EXPECT_EQ(s->collection()->pickAt(0), (TopicPick{true, 1}));
    tap(bar->content());  // made again when the picks changed
    settle();
    // Still one stage: the whole type takes the place of the single topic it covers and does not
    // join it as a second stage. All three topics then show the order of that one stage.
    ASSERT_EQ(c->stages.peek().size(), 1);
    EXPECT_TRUE(c->stages.peek()[0].isTopicType());
    EXPECT_EQ(bar->content()->accessibleName(), "«الأخلاق» مضافة كمرحلة واحدة");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s->collection()->pickAt(i), (TopicPick{true, 1})) << i;
    // Tapping a topic the type covers removes the whole-type stage.
    clickItem(s->collection(), 2);
    // A stage for a whole type can't be split, so taking one topic out drops the stage with its
    // other topics too. They are not turned into stages of their own.
    EXPECT_TRUE(c->stages.peek().isEmpty());
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(s->collection()->pickAt(i).picked);
    // The type that spans all roots has no bar.
    indexTopics.insert(9, indexJson(9, "ك", {typeJson(91, "كل الجذور", topicsOf(3, 91, [](int i) { return QStringLiteral("ب") + QChar(0x0628 + i); }))}));
    runTask(c->selectIndex(9));
    settle();
    EXPECT_FALSE(in<platform::RebuildBox>(s, "wholeTypeBar"));
}

TEST_F(TopicPickerTest, TheDistinctiveCardAddsOneStageOrOneStagePerSurah) {
    auto c = catalogue();
    TopicPickerSheet* s = embed(c);
    tapChild(s, "indexTab-1");
    // The pill is found by its accessible name, a shorter form of the type's full name. The loop
    // ends right after the tap, because the tap may rebuild the very widgets that the list points
    // to. If no pill matched, the wait that follows would fail.
    for (QWidget* w : s->findChildren<QWidget*>())
        if (w->accessibleName() == "المميزة") {
            tap(w);
            break;
        }
    ASSERT_TRUE(FakeService::waitUntil([&] { return !c->distinctiveTopics.peek().isEmpty(); }));
    settle();
    auto* add = in<QPushButton>(s, "distinctiveAdd");
    ASSERT_TRUE(add);
    EXPECT_EQ(add->text(), "أضفها كلها — مرحلة واحدة");
    tap(add);
    settle();
    ASSERT_EQ(c->stages.peek().size(), 1);
    // The pick is stored as a selector for the whole type, id 12, and not as a list of its four
    // topics.
    EXPECT_EQ(c->stages.peek()[0].selector, PlanBlockSelector::topicType(12));
    // Looked up again and not reused, since the pick may have rebuilt the card and left the old
    // pointer dangling.
    add = in<QPushButton>(s, "distinctiveAdd");
    EXPECT_EQ(add->text(), "مضافة إلى سكتك");
    EXPECT_FALSE(add->isEnabled());

    // Without a distinctive type: one stage per surah through onAddMany.
    c->removeStageAt(0);
    // The stage goes first, so that the card is on offer again. Clearing the type id by hand
    // leaves the four loaded topics without a type to stand for them, and the card can then only
    // add one stage for each.
    c->distinctiveTypeId = std::nullopt;
    settle();
    add = in<QPushButton>(s, "distinctiveAdd");
    EXPECT_EQ(add->text(), "أضفها كلها — 4 مراحل");
    tap(add);
    EXPECT_EQ(c->stages.peek().size(), 4);
}

TEST_F(TopicPickerTest, TheSummaryBarCountsStagesAndRoots) {
    auto c = catalogue();
    root->resize(600, 900);
    showTopicPickerSheet(c, wiring(c));
    settle();
    ASSERT_TRUE(sheet());
    // Reads the bar's texts afresh on each call, from both kinds of text widget it may use, and
    // skips hidden ones. The order is that of findChildren, so the expected lists depend on how
    // the bar is put together.
    auto labels = [&] {
        QStringList out;
        for (QWidget* w : sheet()->summaryBar()->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(sheet())) continue;
            if (auto* l = qobject_cast<QLabel*>(w)) out << l->text();
            else if (auto* t = qobject_cast<PathText*>(w)) out << t->text();
        }
        return out;
    };
    EXPECT_EQ(labels(), QStringList{"اختر أول مرحلة لسكتك"});
    clickItem(sheet()->collection(), 0);
    clickItem(sheet()->collection(), 1);
    settle();
    // The first two topics carry 3 + 0 and 3 + 1 roots, hence 7 in all.
    EXPECT_EQ(labels(), (QStringList{"مرحلتان مضافتان", "7 جذور في سكتك"}));
    nav().pop();
    settle();
}

TEST_F(TopicPickerTest, ALiftedCardGrowsAndFades) {
    EXPECT_EQ(liftedReorderProxyLook(0).scale, 1.0);
    EXPECT_EQ(liftedReorderProxyLook(0).opacity, 1.0);
    EXPECT_NEAR(liftedReorderProxyLook(1).scale, 1.035, 1e-9);
    EXPECT_NEAR(liftedReorderProxyLook(1).opacity, 0.94, 1e-9);
    // A linear growth would stand at 1.0175 half way.
    EXPECT_GT(liftedReorderProxyLook(0.5).scale, 1 + 0.035 * 0.5);  // eased out: ahead of linear
    // As the columns' decorator: a lifted card of 200 by 100 covers 207 by 103.5, at 94 %.
    QPixmap card(200, 100);
    // A black card on a clear canvas lets the alpha channel alone tell both results: where it is
    // set shows the card's extent, and its value shows the opacity.
    card.fill(Qt::black);
    QImage canvas(400, 300, QImage::Format_ARGB32_Premultiplied);
    for (const double lift : {0.0, 1.0}) {
        canvas.fill(Qt::transparent);
        QPainter p(&canvas);
        liftedReorderProxy(p, card, QRectF(100, 100, 200, 100), lift);
        p.end();
        int left = 400, right = 0;
        // One row through the card's middle is enough to measure its width. The threshold of half
        // alpha decides whether a partly covered edge pixel counts, and the check allows one pixel
        // for it.
        for (int x = 0; x < 400; ++x)
            if (qAlpha(canvas.pixel(x, 150)) > 128) left = std::min(left, x), right = std::max(right, x);
        EXPECT_NEAR(right - left + 1, lift == 0 ? 200 : 207, 1) << lift;
        // An opacity of 0.94 gives 0.94 * 255 = 239.7, so 240 is expected, give or take one.
        EXPECT_NEAR(qAlpha(canvas.pixel(200, 150)), lift == 0 ? 255 : 240, 1) << lift;
    }
}

TEST_F(TopicPickerTest, Screenshots) {
    // The picks' animations run on this clock: the pictures show their ends.
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    auto c = catalogue();
    for (const char* look : {"light", "dark", "review"}) {
        const bool dark = QString(look) == "dark";
        AppTheme::instance().mode = dark ? ThemeMode::dark : ThemeMode::light;
        // Each poll moves the virtual clock itself, as nothing else would and the blend would
        // never end. Both conditions are needed: the theme may already call itself dark while its
        // colours are still on their way.
        ASSERT_TRUE(FakeService::waitUntil([&] {
            clock.advance(50);  // the blend runs on this clock too
            return AppTheme::instance().current().isDark() == dark && !AppTheme::instance().isTransitioning();
        }));
        // The third look is no theme but another purpose: it is drawn in light mode, from a
        // catalogue of its own. The first two share one controller.
        auto shown = QString(look) == "review" ? catalogue(LearningPathPurpose::review) : c;
        root->resize(480, 900);
        settle();
        showTopicPickerSheet(shown, wiring(shown));
        settle();
        ASSERT_TRUE(sheet());
        clickItem(sheet()->collection(), 1);
        clickItem(sheet()->collection(), 3);
        clock.advance(250);
        settle();
        EXPECT_TRUE(testing_support::saveShot(root->grab(), QString("topic_picker_list_%1.png").arg(look)));
        sheet()->searchField()->setText(QStringLiteral("الأن"));
        settle();
        EXPECT_TRUE(testing_support::saveShot(root->grab(), QString("topic_picker_search_%1.png").arg(look)));
        QJsonArray parts;
        // Thirty numbered names, well over half, so the picker turns to its grid for the last
        // picture.
        for (int i = 0; i < 30; ++i) parts.append(topicJson(800 + i, QStringLiteral("الجزء ") + QString::number(i + 1), 40 + i, 80));
        indexTopics.insert(8, indexJson(8, "فهرس الأجزاء", {typeJson(80, "الأجزاء", parts)}));
        runTask(shown->selectIndex(8));
        settle();
        clickItem(sheet()->collection(), 0);
        clickItem(sheet()->collection(), 6);
        clock.advance(250);
        settle();
        EXPECT_TRUE(testing_support::saveShot(root->grab(), QString("topic_picker_grid_%1.png").arg(look)));
        nav().pop();
        settle();
        // Puts the shared controller back as it was, on the first index and with no stages.
        // Otherwise the next look would open on the grid with the earlier picks still marked.
        runTask(shown->selectIndex(1));
        shown->stages.clear();
    }
}

}  // namespace
