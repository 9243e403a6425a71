// Pictures of the badges for a person to look at: the fourteen medals, the membership screen at
// three widths, the tier details, the medal screen split and stacked, the celebration and the
// roadmap on both sides of 900, in the light and the dark theme.

#include "app/data/repositories/learning.repository.h"
#include "app/data/services/learning.service.h"
#include "app/infrastructure/helpers/build_settings_object.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "tests/app/infrastructure/support.h"
#include "tests/support/fake_service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/membership/badge_medal.screen.h"
#include "app/presentation/membership/levels_roadmap.screen.h"
#include "app/presentation/membership/membership.screen.h"
#include "app/presentation/membership/star_celebration.service.h"
#include "app/presentation/membership/star_celebration.widget.h"
#include "app/presentation/membership/widgets/tier_carousel.widget.h"
#include "app/presentation/membership/widgets/badge_medal.h"
#include "platform/navigation/nav_root.h"
#include "tests/platform/navigation/nav_test_support.h"
#include "tests/support/memory_storage.h"
#include "tests/support/shots.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace app;

namespace {

// Draws the badge screens with fixed data and saves each picture under a name carrying its theme
// and, where it varies, its size. SetUp resets the shared registry, builds a navigation root on
// /main and registers storage and a learning service holding made-up progress. The test then
// resizes the root, opens a screen, calls shot() and pops back before the next one. The pictures
// are not compared with anything: a run fails if a picture can't be saved or the membership screen
// isn't found.
class MembershipShotsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Registry::instance().reset();
        app::test::useBuildDataDir();
        AppTheme::loadFonts();
        AppTheme::instance().install();
        AppTheme::instance().reduceMotion = true;  // end states
        root = std::make_unique<platform::NavRoot>();
        root->setLayoutDirection(Qt::RightToLeft);
        root->nav().setAnimationsEnabled(false);
        root->nav().setRoutes({navtest::page("/main")});
        // /main is the bottom of the stack, so the pops in the test have a page to come back to.
        navtest::resultOf(root->nav().offAll("/main"));
        root->show();
        kv = std::make_shared<testing_support::MemoryStorageProvider>();
        platform::Registry::instance().put<StorageProvider>(std::static_pointer_cast<StorageProvider>(kv));
        // The helper gets a bare pointer to kv. kv is declared before http, so it is destroyed
        // after it.
        http = std::make_shared<HttpHelperImpl>(BuildSettingsObject::local(service.port()), kv.get());
        learning = std::make_shared<LearningService>(std::make_shared<LearningRepository>(std::static_pointer_cast<HttpHelper>(http)));
        QList<ProgressLevel> progress;
        for (int i = 0; i < 45; ++i) {
            ProgressLevel p;
            // Numbering gives 45 different roots, ج0 to ج44; one repeated name could count as a
            // single root.
            p.root = QStringLiteral("ج%1").arg(i);
            p.level = 2;
            progress << p;
        }
        learning->progress = progress;
        platform::Registry::instance().put<LearningService>(learning);
    }
    void TearDown() override {
        // The widgets go first, while the services they were built with are still registered.
        root.reset();
        navtest::settle();
        platform::Registry::instance().reset();
        // The theme is a singleton shared with later tests, and the loop leaves it dark.
        AppTheme::instance().mode = ThemeMode::light;
        AppTheme::instance().reduceMotion = false;
    }
    void shot(const QString& name) {
        navtest::settle();
        EXPECT_TRUE(testing_support::saveShot(root->grab(), name));
    }
    // Declared first because http needs its port; it also outlives the members below it.
    testing_support::FakeService service;
    std::unique_ptr<platform::NavRoot> root;
    std::shared_ptr<testing_support::MemoryStorageProvider> kv;
    std::shared_ptr<HttpHelperImpl> http;
    std::shared_ptr<LearningService> learning;
};

}  // namespace

TEST_F(MembershipShotsTest, EveryPicture) {
    for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance().mode = mode;
        const QString theme = mode == ThemeMode::dark ? "dark" : "light";
        // The fourteen medals, with stars and without.
        QImage medals(7 * 130, 2 * 130, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so the 910 by 260 sheet is filled before painting,
        // in a ground that suits the theme.
        medals.fill(mode == ThemeMode::dark ? QColor(0x20, 0x24, 0x28) : QColor(0xF4, 0xF6, 0xF8));
        {
            // The inner block ends the painter before the image is saved.
            QPainter p(&medals);
            int i = 0;
            for (const BadgeSpec& s : BadgeSpec::catalogue()) {
                // Stars run 0 to 4 and start again, and the third argument is true for medals 3, 7
                // and 11. Cells are 130 wide with a margin of 4: medal 9 falls in column 2, row 1,
                // so it is drawn at (264, 134). Two rows hold 14 medals; a longer catalogue needs
                // a taller image.
                BadgeMedal::of(s.id, i % 5, i % 4 == 3, s.inDevelopment).paint(p, QRectF((i % 7) * 130 + 4, (i / 7) * 130 + 4, 122, 122));
                ++i;
            }
        }
        EXPECT_TRUE(testing_support::saveShot(medals, "medals-" + theme + ".png"));
        for (int w : {420, 800, 1280}) {
            root->resize(w, 900);
            openMembershipScreen();
            shot(QStringLiteral("membership-%1-%2.png").arg(w).arg(theme));
            if (w == 800) {
                auto* s = qobject_cast<MembershipScreen*>(root->nav().surfaceOf(root->nav().current().id));
                // Stops here on a null screen, since the next lines dereference it.
                ASSERT_TRUE(s);
                s->carousel()->openDetails(s->carousel()->currentIndex());
                shot("tier-details-" + theme + ".png");
                // Takes off the details alone. The membership screen stays on the stack, so s is
                // still valid for the second tier.
                root->nav().pop();
                s->carousel()->openDetails(2);
                shot("tier-details-locked-" + theme + ".png");
                root->nav().pop();
            }
            root->nav().pop();
        }
        const BadgeState chasing(*BadgeSpec::byId("most_frequent"), 30, std::nullopt, 0);
        for (QSize size : {QSize(700, 756), QSize(1000, 656)}) {
            root->resize(size);
            // The task is kept and not awaited, because the picture has to be taken while the
            // screen is open.
            QCoro::Task<> opening = openBadgeMedalScreen(chasing, true);
            Q_UNUSED(opening);
            // The name gives the height left under the top bar, not the height of the window.
            shot(QStringLiteral("medal-%1x%2-%3.png").arg(size.width()).arg(size.height() - BadgeMedalScreen::kTopBar).arg(theme));
            root->nav().pop();
        }
        // Over the screen it would come up on, blurred behind it, as the app shows it.
        root->resize(800, 600);
        openMembershipScreen();
        navtest::settle();
        // Seven days is where the streak earns its second star, so the value and the star shown
        // agree.
        QCoro::Task<> celebrating = showStarCelebration(BadgeState(*BadgeSpec::byId("streak"), 7, std::nullopt, 0), 2);
        Q_UNUSED(celebrating);
        shot("celebration-" + theme + ".png");
        // Two pops: this one removes the celebration, the later one the membership screen beneath
        // it.
        root->nav().pop();
        navtest::settle();
        root->nav().pop();
        for (int w : {899, 900}) {
            root->resize(w, 1000);
            root->nav().pushPage(levelsRoadmapPage());
            shot(QStringLiteral("roadmap-%1-%2.png").arg(w).arg(theme));
            root->nav().pop();
        }
    }
}
