// Pictures of learning in groups for a person to look at, light and dark: written only when
// TAVREL_SHOT_DIR names a folder. The browse page at 700 and 1280, a group's page and pane, the
// hub at 700 and 1200, the composer at 420 and 1000, and the picker in both layouts.

#include "app/infrastructure/widgets/app.sheet.h"
#include "app/presentation/groups/groups_learning_hub.screen.h"
#include "app/presentation/groups/widgets/compose_topic_group.sheet.h"
#include "tests/app/presentation/groups/group_learning_fixture.h"
#include "tests/support/shots.h"

#include <QVBoxLayout>

namespace groups_testing {
namespace {

// Renders the learning screens over canned data and saves each one as a PNG. SetUp fills the
// progress rows and registers the suggestion, index and topic routes before progress is loaded.
// Each test then switches the theme, builds its widgets afresh, waits for their loading to end and
// passes them to shoot(). The tests assert nothing themselves, so the pictures are their result.
// The theme is process-wide state, which TearDown sets back to light.
class GroupLearningShotsTest : public GroupLearningTest {
protected:
    void SetUp() override {
        // Checked before the base SetUp, so a run without the folder builds no fixture. GTEST_SKIP
        // returns from this function only, and TearDown still runs afterwards.
        if (qEnvironmentVariableIsEmpty("TAVREL_SHOT_DIR")) GTEST_SKIP() << "no TAVREL_SHOT_DIR";
        GroupLearningTest::SetUp();
        // A skip raised inside the base SetUp returns only from that call, so it has to be tested
        // again here before the fixture is used.
        if (IsSkipped()) return;
        // Without motion or transitions a grab can't catch a widget halfway through a change.
        AppTheme::instance().reduceMotion = true;
        AppTheme::instance().transitionMs = 0;
        const QStringList r = someRoots(40);
        // Spreads the rows over several strengths: i = 0, 4 and 8 get 0.5, and the other nine get
        // 2, 3 or 4, for example i = 5 gives 2 + 5 % 3 = 4.
        for (int i = 0; i < 12; ++i) progressRows.append(progressRow(r[i], i % 4 == 0 ? 0.5 : 2 + i % 3));
        QJsonArray suggestions;
        const QStringList names{"الصلاة والذكر", "الرزق والعمل", "الجنة والنار", "الأسرة", "العلم والمعرفة", "الطبيعة", "التوبة"};
        for (int g = 0; g < names.size(); ++g) {
            QJsonArray roots;
            // Each group starts three roots after the one before and takes four, so neighbours
            // share one root: group 0 has 0 to 3, group 1 has 3 to 6. The last group ends at 21,
            // so the modulo matters only if more names are added.
            for (int k = 0; k < 4; ++k) roots.append(r[(g * 3 + k) % 40]);
            suggestions.append(QJsonObject{{"name", names[g]}, {"unlearned_roots", roots}});
        }
        // The list is captured by value because the handler is called after SetUp has returned and
        // its locals are gone.
        service.on("GET", "/v2/suggestion", [suggestions](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"data", suggestions}}); });
        service.on("GET", "/v2/topic-index", [](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 301}, {"name", "الفهرس الموضوعي"}},
                                                                      QJsonObject{{"id", 302}, {"name", "فهرس القيم والأخلاق"}},
                                                                      QJsonObject{{"id", 303}, {"name", "فهرس الأسماء"}}}}});
        });
        // One handler answers for all three indexes. Only the id differs, read from the last path
        // segment, so 301 and 303 show the same topics.
        service.on("GET", "/v2/root-topics/by-index/*", [r](const FakeRequest& req) {
            const int id = req.rawPath.split('/').last().toInt();
            const QJsonArray typed{topicJson(1, "الصلاة", r.mid(0, 5)), topicJson(2, "الزكاة", r.mid(5, 3)), topicJson(3, "الصيام", r.mid(8, 6))};
            // The second topic reuses the first three roots of topic 1, so the data includes roots
            // that belong to two topics.
            const QJsonArray second{topicJson(4, "الصبر", r.mid(14, 4)), topicJson(5, "الشكر", r.mid(0, 3))};
            return FakeResponse::json(QJsonObject{
                {"data", QJsonObject{{"id", id},
                                     {"name", "فهرس"},
                                     {"types", QJsonArray{QJsonObject{{"typeId", 1}, {"type", QJsonObject{{"name", "العبادات"}}}, {"topics", typed}},
                                                          QJsonObject{{"typeId", 2}, {"type", QJsonObject{{"name", "الأخلاق"}}}, {"topics", second}}}},
                                     {"topics", QJsonObject{{"count", 1}, {"items", QJsonArray{topicJson(6, "متفرقات", r.mid(20, 2))}}}}}}});
        });
        // Comes last so that the rows and routes above are in place for whatever it reads.
        loadProgress();
    }
    void TearDown() override {
        // Both tests end their loop in dark mode, which would otherwise carry over to later tests
        // in the same process.
        if (!IsSkipped()) AppTheme::instance().mode = ThemeMode::light;
        GroupLearningTest::TearDown();
    }
    void theme(bool dark) {
        AppTheme::instance().mode = dark ? ThemeMode::dark : ThemeMode::light;
        navtest::settle();
    }
    void shoot(QWidget* w, const QString& name) {
        navtest::settle();
        // Gives work that runs on short timers time to finish. The second settle then handles what
        // that work has queued, before the grab.
        QTest::qWait(120);
        navtest::settle();
        testing_support::saveShot(w->grab(), name + ".png");
    }
    QList<RootGroupBrowseEntry> entries() {
        const QStringList r = someRoots(40);
        QList<RootGroupBrowseEntry> out;
        const QStringList domains{"الخوف والخشية", "الهداية والرشاد", "القوة والشدة", "الرحمة والرأفة", "العلم والمعرفة", "الصبر والحلم"};
        // Gives each entry its own three roots with no overlap: entry 1 gets 3, 4 and 5, and entry
        // 5 ends at 17, well inside the 40 asked for.
        for (int i = 0; i < domains.size(); ++i) out << titled(domains[i], {r[i * 3], r[i * 3 + 1], r[i * 3 + 2]});
        return out;
    }
};

TEST_F(GroupLearningShotsTest, BrowseAndDetail) {
    for (bool dark : {false, true}) {
        theme(dark);
        const QString s = dark ? "_dark" : "";
        for (int w : {700, 1280}) {
            auto* screen = showAlone(new RootGroupsBrowseScreen(QStringLiteral("الفرق الدلالي"), entries(), QColor(0xE8, 0x72, 0x1C),
                                                                DifferenceType::diff),
                                     QSize(w, 860));
            // A screen without a detail pane passes at once; one with a pane is held until its
            // content has loaded.
            waitFor([&] { return !screen->detailPane() || !screen->detailPane()->isLoading(); });
            shoot(screen, QStringLiteral("browse_%1%2").arg(w).arg(s));
        }
        RootGroupDetailView::Args a;
        // Copies the entry out of a temporary list, which is destroyed at the end of this
        // statement. The index set next has to match this position.
        a.entry = entries().at(1);
        a.index = 1;
        a.screenTitle = QStringLiteral("الفرق الدلالي");
        a.accent = QColor(0xE8, 0x72, 0x1C);
        a.differenceType = DifferenceType::diff;
        a.pane = true;
        a.onNext = [] {};
        auto* pane = showAlone(new RootGroupDetailView(a), QSize(900, 860));
        waitFor([&] { return !pane->isLoading(); });
        shoot(pane, "detail_pane" + s);
        auto* page = showAlone(new RootGroupDetailScreen(entries().at(0), 0, QColor(0xE8, 0x72, 0x1C), QStringLiteral("الفرق الدلالي"),
                                                         DifferenceType::diff),
                               QSize(700, 900));
        waitFor([&] { return !page->view()->isLoading(); });
        shoot(page, "detail_page" + s);
    }
}

TEST_F(GroupLearningShotsTest, HubComposerPicker) {
    for (bool dark : {false, true}) {
        theme(dark);
        const QString s = dark ? "_dark" : "";
        for (int w : {700, 1200}) {
            auto* hub = showAlone(new GroupsLearningHubScreen, QSize(w, 900));
            // Seven suggestions are served but the hub is ready at six cards, so a change to the
            // number of cards it shows must be made here too.
            waitFor([&] { return hub->suggestionCards().size() == 6; });
            // The browser is optional, so its topics are awaited only where the hub has one.
            if (hub->browser()) waitFor([&] { return hub->browser()->topics().has_value(); });
            shoot(hub, QStringLiteral("hub_%1%2").arg(w).arg(s));
        }
        for (int w : {420, 1000}) {
            auto* host = showAlone(new QWidget, QSize(w, 760));
            host->setLayoutDirection(Qt::RightToLeft);
            auto* col = new QVBoxLayout(host);
            // At 1000 the side margins leave exactly the dialog's maximum width for the sheet, or
            // one pixel more if the difference is odd. At 420 the sheet fills the host from edge
            // to edge.
            col->setContentsMargins(w > 600 ? (w - ComposeTopicGroupSheet::kMaxDialogWidth) / 2 : 0, 40,
                                    w > 600 ? (w - ComposeTopicGroupSheet::kMaxDialogWidth) / 2 : 0, 0);
            auto* sheet = new ComposeTopicGroupSheet;
            // Set before the sheet joins the layout, so it is already marked as a dialog when it
            // is first shown. The narrow one keeps the default presentation.
            if (w > 600) AppSheetScope::set(sheet, AppSheetPresentation::dialog);
            col->addWidget(sheet);
            // The sheet was added after the host had been set up, so the host is shown and settled
            // again before the toggles and the picture.
            host->show();
            navtest::settle();
            sheet->toggle(TopicGroupDifficulty::hard);
            sheet->toggle(TopicGroupFrequency::most);
            shoot(host, QStringLiteral("composer_%1%2").arg(w).arg(s));
        }
        auto* steps = showAlone(new TopicIndexLearningPickerSheet, QSize(480, 700));
        // Waits for the counts of the first and last index served, so the list isn't pictured
        // while those are pending.
        waitFor([&] { return steps->browser()->indexCounts(301).has_value() && steps->browser()->indexCounts(303).has_value(); });
        shoot(steps, "picker_steps_indexes" + s);
        steps->browser()->selectIndex(TopicIndexModel{301, "الفهرس الموضوعي", std::nullopt}, 0);
        // Relies on selectIndex having raised the loading flag by the time it returns; otherwise
        // this would pass before the topics arrive.
        waitFor([&] { return !steps->browser()->topicsLoading(); });
        shoot(steps, "picker_steps_topics" + s);
        // The columns layout is built directly, without the picker sheet, and the empty callback
        // drops any pick.
        auto* columns = showAlone(new TopicIndexBrowser([](TopicLearningPickResult) {}, TopicIndexBrowserLayout::columns), QSize(900, 640));
        waitFor([&] { return columns->topics().has_value(); });
        shoot(columns, "picker_columns" + s);
    }
}

}  // namespace
}  // namespace groups_testing
