// The round-end sheet as a player reads it: stars, the team board, the roots, Enter for a new
// round, and how it looks at 500 and 1200 wide.
#include "app/presentation/games/shared/game_keyboard_scope.h"
#include "app/presentation/games/shared/game_result_sheet.h"
#include "platform/registry/registry.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace app;

namespace {

const ArcadePalette kPalette{QColor::fromRgba(0xFF52E0B8), QColor::fromRgba(0xFF1E8F73), QColor::fromRgba(0xFF33C79E)};

GameResultInputs inputs(int& newRounds, int& finishes) {
    GameResultInputs in;
    in.palette = kPalette;
    in.title = QStringLiteral("أداء رائع!");
    in.subtitle = QStringLiteral("أصبت 2 من 3 من المعاني");
    in.score = 85;
    in.stars = 2;
    in.isNewBest = true;
    in.foundRoots = {"كتب", "علم", "رحم"};
    in.foundTitle = QStringLiteral("جذور اكتشفتها (3)");
    in.missedRoots = {"ملك", "قول"};
    in.teamScores = {30, 45, 12};
    in.onNewRound = [&] { ++newRounds; };
    in.onFinish = [&] { ++finishes; };
    return in;
}

}  // namespace

TEST(ResultSheet, HeadlinesOfTheTeamBoard) {
    EXPECT_EQ(TeamResultBoard::headlineFor({10, 30, 20}), QStringLiteral("فاز الفريق الثاني"));
    EXPECT_EQ(TeamResultBoard::headlineFor({30, 30, 20}), QStringLiteral("تعادل!"));
    EXPECT_EQ(StarRating(5).rating(), 3);
    EXPECT_EQ(StarRating(-1).rating(), 0);
}

TEST(ResultSheet, EnterStartsANewRoundAndFinishLeaves) {
    platform::Registry::instance().reset();
    int newRounds = 0, finishes = 0;
    GameResultSheet sheet(inputs(newRounds, finishes));
    sheet.resize(500, 900);
    sheet.show();
    QTest::qWait(10);
    EXPECT_EQ(sheet.rootChips().size(), 5);
    sheet.frame()->keyboardScope()->setFocus();
    QTest::keyClick(sheet.frame()->keyboardScope(), Qt::Key_Return);
    EXPECT_EQ(newRounds, 1);
    QTest::keyClick(sheet.frame()->keyboardScope(), Qt::Key_Space);  // only Enter
    EXPECT_EQ(newRounds, 1);
    QTest::mouseClick(static_cast<QAbstractButton*>(sheet.newRoundButton()), Qt::LeftButton);
    EXPECT_EQ(newRounds, 2);
    EXPECT_EQ(static_cast<QAbstractButton*>(sheet.secondaryButton())->text(), QStringLiteral("إنهاء"));
    QTest::mouseClick(static_cast<QAbstractButton*>(sheet.secondaryButton()), Qt::LeftButton);
    EXPECT_EQ(finishes, 1);
}

TEST(ResultSheet, AsShownAt500And1200) {
    QTemporaryDir dir;
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("TAVREL_KEEP_SHOTS"));
    int a = 0, b = 0;
    for (int width : {500, 1200}) {
        GameResultInputs in = inputs(a, b);
        in.onRetry = [] {};
        GameResultSheet sheet(in);
        sheet.setLayoutDirection(Qt::RightToLeft);
        sheet.resize(width, 900);
        sheet.show();
        QTest::qWait(20);
        EXPECT_EQ(static_cast<QAbstractButton*>(sheet.secondaryButton())->text(), QStringLiteral("إعادة المحاولة"));
        const QImage shot = sheet.grab().toImage();
        EXPECT_FALSE(shot.isNull());
        shot.save(dir.filePath(QStringLiteral("result_%1.png").arg(width)));
    }
    if (!dir.autoRemove()) std::printf("shots in %s\n", qPrintable(dir.path()));
}
