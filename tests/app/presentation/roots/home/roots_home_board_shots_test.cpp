/*
 * Renders the home screens, the drawer, the membership cards and the badge medals into image
 * files, for both themes. A fake session, storage in memory and a learning service are put into
 * the shared registry first, because the screens are filled from them. Each theme then runs
 * through two widths, as guest and as member, and ends with one sheet on which cards and medals
 * are painted together. Apart from whether each picture could be saved, nothing is asserted about
 * what it shows. Theme and registry are put back at the end.
 */
#include "app/data/repositories/learning.repository.h"
#include "app/data/services/learning.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/roots/screens/empty_search.screen.h"
#include "app/presentation/roots/widgets/home/home_cards.widget.h"
#include "app/presentation/membership/widgets/badge_medal.h"
#include "app/presentation/membership/widgets/membership_cards.widget.h"
#include "app/presentation/roots/widgets/roots_drawer.widget.h"
#include "tests/app/data/learning/learning_fixture.h"
#include "tests/app/presentation/roots/tree/tree_fixture.h"
#include "tests/support/memory_storage.h"
#include "tests/support/shots.h"

#include <QPainter>
#include <QThread>

#include <gtest/gtest.h>

using namespace app;
using testing_support::saveShot;
using tree_testing::settle;

// Pictures for a person to look at (taken when TAVREL_SHOT_DIR is set): the homes with their
// shortcut sections, the drawer, every membership card status with the crest, the medals.
TEST(RootsHomeBoardShots, HomesDrawerCardsAndMedals) {
    // The check comes before any setup, so an ordinary run leaves the theme, the registry and the
    // storage untouched.
    if (qEnvironmentVariableIsEmpty("TAVREL_SHOT_DIR")) GTEST_SKIP() << "set TAVREL_SHOT_DIR to take the pictures";
    AppTheme::loadFonts();
    AppTheme::instance().install();
    learning_testing::LearningSession session;
    auto storage = std::make_shared<testing_support::MemoryStorageProvider>();
    // Registered under the interface type, which is why the pointer is cast: a lookup by
    // StorageProvider would not find an entry stored as the memory class.
    platform::Registry::instance().put<StorageProvider>(std::static_pointer_cast<StorageProvider>(storage));
    auto* learning = platform::Registry::instance().put(
        std::make_shared<LearningService>(std::make_shared<LearningRepository>(session.rest())));
    QList<ProgressLevel> list;
    const QList<TreeRoot> roots = tree_testing::sampleRoots(240);
    for (int i = 0; i < roots.size(); ++i) {
        ProgressLevel p;
        p.root = roots[i].root;
        // Each seventh root, starting with the first, gets the half level 0.5 and the others keep
        // the level of the sample tree, so the pictures show a mixture.
        p.level = i % 7 == 0 ? 0.5 : double(roots[i].level);
        // Each root is a minute older than the one before: the first is from now and the last of
        // the 240 from 239 minutes ago, which gives the list a clear order in time.
        p.updatedAt = QDateTime::currentDateTime().addSecs(-60 * i);
        list << p;
    }
    storage->setInt(QStringLiteral("membership_stars_7"), 23);
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance().mode = mode;
        const QString theme = mode == ThemeMode::light ? "light" : "dark";
        for (const int width : {390, 1280}) {
            const QString base = QStringLiteral("%1-%2").arg(width).arg(theme);
            // Needed on each pass, because the one before ends signed in and with progress set;
            // the guest picture would otherwise show a member.
            session.signOut();
            learning->progress = std::nullopt;
            {
                EmptySearchScreen home;
                home.resize(width, 1500);
                home.show();
                settle(8);
                EXPECT_TRUE(saveShot(home.grab().toImage(), base + "-guest.png"));
            }
            session.signIn(7);
            learning->progress = list;
            {
                EmptySearchScreen home;
                home.resize(width, 1500);
                home.show();
                settle(8);
                // The sleep gives animations real time but handles no events itself, so a second
                // settle has to follow before the picture shows their later state.
                QThread::msleep(1900);
                settle(8);
                EXPECT_TRUE(saveShot(home.grab().toImage(), base + "-member.png"));
                // A closer look at the board and the shortcut tiles.
                if (auto* columns = home.findChild<QWidget*>(QStringLiteral("roots-home.shortcuts"))) {
                    // Three times the pixels at a pixel ratio of 3 keep the logical size, so the
                    // widget is drawn anew in finer detail instead of being enlarged. A section of
                    // 300 by 100 becomes 900 by 300 pixels. The fill is needed because a new
                    // pixmap has undefined content.
                    QPixmap zoom(columns->size() * 3);
                    zoom.setDevicePixelRatio(3);
                    zoom.fill(Qt::transparent);
                    columns->render(&zoom);
                    EXPECT_TRUE(saveShot(zoom.toImage(), base + "-shortcuts-x3.png"));
                }
            }
            {
                RootsDrawer drawer([] {});
                drawer.resize(320, 820);
                drawer.show();
                settle(8);
                EXPECT_TRUE(saveShot(drawer.grab().toImage(), base + "-drawer.png"));
            }
        }
        // Every membership card: the velvet ones of the board, the gem ones of each status.
        QImage sheet(2 * 400 + 30, 7 * 200 + 20, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(mode == ThemeMode::light ? QColor(0xF2F9F4) : QColor(0x1F2724));
        QPainter p(&sheet);
        int row = 0;
        // Lets a card reach its drawn state and copies its picture to the sheet, so the card may
        // be destroyed right afterwards. Columns are 410 apart for cards 380 wide: the second
        // spans 420 to 800 on a sheet of 830.
        auto place = [&](QWidget& card, int col, int y) {
            card.resize(380, card.sizeHint().height());
            card.show();
            settle(4);
            QThread::msleep(760);
            settle(4);
            p.drawImage(QPoint(10 + col * 410, 10 + y), card.grab().toImage());
        };
        for (const auto level : {MembershipLevel::member, MembershipLevel::silver, MembershipLevel::gold, MembershipLevel::diamond,
                                 MembershipLevel::ambassador}) {
            VelvetMembershipCard velvet(level, level == MembershipLevel::gold ? 25 : level == MembershipLevel::member ? 2 : 45,
                                        level == MembershipLevel::ambassador ? std::optional<QString>(QStringLiteral("سارة")) : std::nullopt,
                                        false);
            place(velvet, 0, row * 200);
            // Member and silver fall through to passed, so the five levels together show four
            // different statuses.
            const CardStatus status = level == MembershipLevel::ambassador ? CardStatus::invitation
                                      : level == MembershipLevel::gold     ? CardStatus::current
                                      : level == MembershipLevel::diamond  ? CardStatus::locked
                                                                           : CardStatus::passed;
            GemMembershipCard gem(level, status, 25, std::nullopt);
            place(gem, 1, row * 200);
            ++row;
        }
        // The five levels fill rows 0 to 4, this pair takes row 5 and the medals row 6. That uses
        // up the seven rows for which the sheet is sized.
        VelvetMembershipCard pending(MembershipLevel::member, 0, std::nullopt, true);
        place(pending, 0, row * 200);
        GemMembershipCard plain(MembershipLevel::member, CardStatus::current, 3, QStringLiteral("سارة"));
        place(plain, 1, row * 200);
        ++row;
        const QStringList ids{"most_frequent", "rare", "golden_letter", "surahs", "streak", "best_day", "committed",
                              "meanings", "anagrams", "swaps", "quad", "certificates", "games", "ambassador"};
        // Fourteen medals 56 apart fit in one row: the last starts at 738 and ends at 790. The
        // remainders of the index vary the medals' settings along the row.
        for (int i = 0; i < ids.size(); ++i) {
            const BadgeLook look = badgeLook(ids[i]);
            BadgeMedal{QColor::fromRgba(look.color), QColor::fromRgba(look.darkColor), i % 5, i % 4 == 3, look.icon,
                       ids[i] == QStringLiteral("ambassador")}
                .paint(p, QRectF(10 + i * 56, 10 + row * 200, 52, 52));
        }
        // The painter must let go of the sheet before the finished image is saved.
        p.end();
        EXPECT_TRUE(saveShot(sheet, QStringLiteral("cards-%1.png").arg(theme)));
    }
    // The theme object is shared by the whole process, so later tests would otherwise start in the
    // dark mode of the last pass.
    AppTheme::instance().mode = ThemeMode::light;
    // Removed in the reverse order of registration, the service before the storage. The learning
    // pointer must not be used from here on.
    platform::Registry::instance().remove<LearningService>({}, true);
    platform::Registry::instance().remove<StorageProvider>({}, true);
}
