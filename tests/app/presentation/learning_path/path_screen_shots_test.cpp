// Pictures of the path screens for a person to look at (light, dark and the review colours): the
// path at 899 and 1400 wide, the picker without plans, the plans sheet at 700 (bottom) and 1200
// (end panel). Each picture is also checked for the two-pane split it shows.
#include "tests/app/presentation/learning_path/path_screen_fixture.h"

#include "app/infrastructure/theme/color_math.h"
#include "app/presentation/learning_path/widgets/plan_views.h"

using namespace path_testing;

namespace {

struct Look {
    const char* name;
    ThemeMode mode;
    const char* purpose;
};
const Look kLooks[] = {{"light", ThemeMode::light, "LEARN"}, {"dark", ThemeMode::dark, "LEARN"}, {"review", ThemeMode::light, "REVIEW"}};

class PathShotsTest : public PathScreenTest {
protected:
    void SetUp() override {
        PathScreenTest::SetUp();
        AppTheme::instance().reduceMotion = true;  // end states only
        AppTheme::instance().transitionMs = 0;
    }
    void TearDown() override {
        AppTheme::instance().reduceMotion = false;
        PathScreenTest::TearDown();
    }
    void seed(const QString& purpose) {
        ServerPlan mine{7, purpose == "REVIEW" ? QStringLiteral("مراجعة السور الطوال") : QStringLiteral("رحلتي: السور المكية"), "CUSTOM",
                        purpose, {1, 2, 3, 4, 5}, true, purpose == "REVIEW" ? std::optional<qint64>(12) : std::nullopt};
        follow(mine);
        plans.append(ServerPlan{8, QStringLiteral("جزء عمّ"), "DEFAULT", purpose, {6, 7}, true, std::optional<qint64>(3)});
        joined.insert(8);
        plans.append(ServerPlan{20, QStringLiteral("رحلة القرآن كاملة"), "DEFAULT", purpose, {8}, true, std::nullopt});
        learnedRoots({topicRoot(1, 0), topicRoot(1, 1), topicRoot(1, 2), topicRoot(2, 0), topicRoot(2, 1)});
    }
    void shoot(const QString& name) {
        pump(6);
        EXPECT_TRUE(testing_support::saveShot(root->grab(), name + ".png")) << name.toStdString();
    }
};

}  // namespace

TEST_F(PathShotsTest, ThePathAt899And1400) {
    for (const Look& look : kLooks) {
        plans.clear();
        joined.clear();
        primary.clear();
        AppTheme::instance().mode = look.mode;
        seed(look.purpose);
        for (int width : {899, 1400}) {
            LearningPathScreen* s = open(width, look.purpose, 1000);
            ASSERT_TRUE(body(s)) << look.name;
            EXPECT_EQ(body(s)->layoutNow().twoPane, width >= 900);
            if (width >= 900) body(s)->select("b1002");
            shoot(QStringLiteral("path-%1-%2").arg(look.name).arg(width));
            if (width >= 900) {
                body(s)->setShowPlans(true);
                shoot(QStringLiteral("path-%1-%2-plans").arg(look.name).arg(width));
            }
            nav().pop();
            pump();
        }
    }
}

// The state chips and the current plan's badge read on their tints in both themes: the deep
// accent they are given is lightened on the dark theme's cards.
TEST_F(PathShotsTest, TheChipsAndTheCurrentPlansBadgeReadInBothThemes) {
    // The text colour against the tint as drawn: the colour most of the pill's pixels have.
    const auto drawnContrast = [](QWidget* w, const QColor& ink) {
        const QImage img = w->grab().toImage();
        QHash<QRgb, int> seen;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) ++seen[img.pixel(x, y)];
        QRgb fill = 0;
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            if (it.value() > seen.value(fill)) fill = it.key();
        return contrastRatio(ink, QColor::fromRgba(fill));
    };
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        plans.clear();
        joined.clear();
        primary.clear();
        AppTheme::instance().mode = mode;
        seed("LEARN");
        LearningPathScreen* s = open(1400, "LEARN", 1000);
        ASSERT_TRUE(body(s));
        body(s)->select("b1002");
        pump(6);
        QStringList chips;
        for (StateChip* chip : root->findChildren<StateChip*>()) {
            if (!chip->isVisible()) continue;
            chips << chip->text();
            EXPECT_GE(drawnContrast(chip, chip->shownInk()), kTextContrast)
                << chip->text().toStdString() << (mode == ThemeMode::dark ? " dark" : " light");
        }
        EXPECT_TRUE(chips.contains(QStringLiteral("أنت هنا")) && chips.contains(QStringLiteral("مكتملة"))) << chips.join(',').toStdString();
        body(s)->setShowPlans(true);
        pump(6);
        auto* badge = root->findChild<PathButton*>(QStringLiteral("currentPlanBadge"));
        ASSERT_TRUE(badge);
        EXPECT_GE(drawnContrast(badge, badge->ink()), kTextContrast) << (mode == ThemeMode::dark ? "dark" : "light");
        nav().pop();
        pump();
    }
}

TEST_F(PathShotsTest, ThePickerWithoutPlansAndWithThem) {
    for (const Look& look : kLooks) {
        plans.clear();
        joined.clear();
        AppTheme::instance().mode = look.mode;
        LearningPathScreen* s = open(899, look.purpose);
        ASSERT_EQ(s->bodyKind(), LearningPathScreen::BodyKind::picker);
        shoot(QStringLiteral("picker-empty-%1").arg(look.name));
        nav().pop();
        pump();
        plans.append(ServerPlan{20, QStringLiteral("رحلة القرآن كاملة"), "DEFAULT", look.purpose, {1}, true, std::nullopt});
        plans.append(ServerPlan{21, QStringLiteral("جزء عمّ"), "DEFAULT", look.purpose, {2}, true, std::nullopt});
        s = open(899, look.purpose);
        shoot(QStringLiteral("picker-%1").arg(look.name));
        nav().pop();
        pump();
    }
}

TEST_F(PathShotsTest, ThePlansSheetAt700And1200) {
    for (const Look& look : kLooks) {
        plans.clear();
        joined.clear();
        primary.clear();
        AppTheme::instance().mode = look.mode;
        seed(look.purpose);
        for (int width : {700, 1200}) {
            LearningPathScreen* s = open(width, look.purpose, 800);
            ASSERT_TRUE(s);
            showPlansSheet(s->controller());
            FakeService::waitUntil([&] {
                settle();
                auto* panel = root->findChild<PlansPanel*>();
                return panel && !panel->joinableRows().isEmpty();
            });
            QWidget* sheet = root->findChild<QWidget*>("plansSheet");
            ASSERT_TRUE(sheet);
            if (width < 840)
                EXPECT_LE(sheet->height(), int(800 * 0.78) + 1);
            else
                EXPECT_EQ(AppSheetScope::of(sheet), AppSheetPresentation::endPanel);
            shoot(QStringLiteral("sheet-%1-%2").arg(look.name).arg(width));
            closeAppSheet(sheet);
            pump();
            nav().pop();
            pump();
        }
    }
}
