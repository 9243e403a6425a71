// The round HUD: the end-round message, the timer's red beat and ticks, the score pill's sound,
// the hint button, and the test round as shown at two window sizes with teams and a meaning card.
#include "app/infrastructure/services/game_sound.service.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/games/shared/game_scaffold.h"
#include "app/presentation/games/shared/meaning_question_host.h"
#include "app/presentation/games/shared/meaning_question_round.h"
#include "app/presentation/games/shared/multi_team_round.h"
#include "app/presentation/games/shared/round_hud.h"
#include "platform/registry/registry.h"
#include "tests/support/memory_storage.h"

#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QTextLayout>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <algorithm>
#include <optional>
#include <vector>

#include <gtest/gtest.h>
#include "tests/app/presentation/games/shared/arcade_test_palette.h"

using namespace app;

namespace {

class ShotRound : public MeaningQuestionRound, public MultiTeamRound {
public:
    platform::Rx<int> points{0};
    platform::Rx<int>& score() override { return points; }
    void onMeaningQuestionClosed() override {}
};

// The middle of where a character's glyphs are drawn.
qreal drawnAt(const QTextLayout& layout, qsizetype i) {
    QRectF box;
    for (const QGlyphRun& run : layout.glyphRuns(int(i), 1)) box |= run.boundingRect();
    return box.center().x();
}

// Where a signed number's sign and its first digit are drawn in a right-to-left line.
std::pair<qreal, qreal> signAndDigitX(const QString& text) {
    qsizetype sign = text.indexOf(QChar(0x2212));
    if (sign < 0) sign = text.indexOf(QLatin1Char('+'));
    QTextLayout layout(text, QFont());
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine().setLineWidth(1000);
    layout.endLayout();
    return {drawnAt(layout, sign), drawnAt(layout, sign + 1)};
}

// The bounding boxes of the separate marks drawn in gold (far more red than blue, unlike the grey
// paper and a green frame), each mark the pixels joined to it side by side or corner to corner.
QList<QRect> goldMarks(const QImage& shot) {
    const int w = shot.width(), h = shot.height();
    const auto inked = [&](int x, int y) {
        const QRgb c = shot.pixel(x, y);
        return qRed(c) - qBlue(c) > 60;
    };
    QList<QRect> out;
    std::vector<char> seen(size_t(w) * size_t(h), 0);
    for (int y0 = 0; y0 < h; ++y0)
        for (int x0 = 0; x0 < w; ++x0) {
            if (seen[size_t(y0) * w + x0] || !inked(x0, y0)) continue;
            QRect box(x0, y0, 1, 1);
            QList<QPoint> todo{{x0, y0}};
            seen[size_t(y0) * w + x0] = 1;
            while (!todo.isEmpty()) {
                const QPoint p = todo.takeLast();
                box |= QRect(p, QSize(1, 1));
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int x = p.x() + dx, y = p.y() + dy;
                        if (x < 0 || y < 0 || x >= w || y >= h || seen[size_t(y) * w + x] || !inked(x, y)) continue;
                        seen[size_t(y) * w + x] = 1;
                        todo.append({x, y});
                    }
            }
            out << box;
        }
    return out;
}

}  // namespace

TEST(RoundHud, SignedNumbersReadWithTheirSignBeforeTheDigits) {
    for (const QString& text : {QStringLiteral("نقاط ") + gameSignedNumber(-5), gameSignedNumber(-5) + QStringLiteral(" نقاط"),
                                QStringLiteral("إضافية: ") + gameSignedNumber(12) + QStringLiteral(" نقاط"),
                                gameSignedNumber(7)}) {
        const auto [sign, digit] = signAndDigitX(text);
        EXPECT_LT(sign, digit) << text.toStdString();
    }
    // The bare sign, as it was, lands on the digits' other side.
    const auto [bareSign, bareDigit] = signAndDigitX(QStringLiteral("\u22125 نقاط"));
    EXPECT_GT(bareSign, bareDigit);
    EXPECT_EQ(gameSignedNumber(-5), QStringLiteral("\u2066\u22125\u2069"));
    EXPECT_EQ(gameSignedNumber(15), QStringLiteral("\u2066+15\u2069"));
}

TEST(RoundHud, EndRoundMessages) {
    EXPECT_EQ(endRoundMessage(4, 30), QStringLiteral("سيُحتسب الوقت المتبقي كنقاط إضافية: \u2066+4\u2069 نقاط"));
    EXPECT_EQ(endRoundMessage(25, 30), QStringLiteral("سيُحتسب الوقت المتبقي كنقاط إضافية: \u2066+10\u2069 نقاط"));
    EXPECT_EQ(endRoundMessage(25, 2), QStringLiteral("لم يتبقَّ من الوقت ما يكفي لنقاط إضافية"));
    EXPECT_EQ(endRoundMessage(0, 30), QStringLiteral("لم يتبقَّ من الوقت ما يكفي لنقاط إضافية"));
}

TEST(RoundHud, TimerTicksAndBeatsInTheLastTenSeconds) {
    auto& registry = platform::Registry::instance();
    registry.reset();
    auto* sound = registry.put(std::make_shared<GameSoundService>(std::make_shared<testing_support::MemoryStorageProvider>()));
    RoundTimer timer(games_testing::kArcadeTestPalette);
    timer.setTime(12, 60, 0);
    const int start = sound->playedCount();
    timer.setTime(11, 60, 0);
    EXPECT_FALSE(timer.isRed());
    EXPECT_EQ(timer.ringScale(), 1.0);
    timer.setTime(10, 60, 0);
    EXPECT_TRUE(timer.isRed());
    EXPECT_EQ(timer.ringScale(), 1.0);
    timer.setTime(9, 60, 0);
    EXPECT_EQ(timer.ringScale(), 1.12);
    EXPECT_EQ(sound->playedCount(), start + 2);  // at 10 and 9, not at 11
    timer.setTime(9, 60, 0);                      // not down: no tick
    timer.setTime(0, 60, 0);                      // 0: no tick
    EXPECT_EQ(sound->playedCount(), start + 2);
    timer.setTime(5, 0, 0);
    timer.setTime(4, 0, 0);  // no limit: no tick
    EXPECT_EQ(sound->playedCount(), start + 2);
    int ended = 0;
    RoundTimer early(games_testing::kArcadeTestPalette);
    early.setTime(30, 60, 25);
    early.setEndEarly([&] { ++ended; });
    EXPECT_EQ(early.accessibleName(), QStringLiteral("إنهاء الجولة الآن، وكسب 10 نقاط من الوقت المتبقي"));
    early.click();
    EXPECT_EQ(ended, 1);

    HudScorePill pill(games_testing::kArcadeTestPalette);
    pill.setScore(10, 1);
    const int before = sound->playedCount();
    pill.setScore(25, 2);
    EXPECT_TRUE(pill.showsStreak());
    pill.setScore(20, 0);
    EXPECT_FALSE(pill.showsStreak());
    EXPECT_EQ(sound->playedCount(), before + 1);  // only the rise

    int hints = 0;
    HintButton hint(games_testing::kArcadeTestPalette, [&] { ++hints; });
    hint.setState(2, true);
    EXPECT_EQ(hint.cost(), 10);
    EXPECT_EQ(hint.accessibleName(), QStringLiteral("مساعدة بخصم 10 نقاط"));
    const auto [sign, digit] = signAndDigitX(hint.costText());
    EXPECT_LT(sign, digit);
    {
        // As drawn: the cost line's leftmost ink is the word, not the minus (a thin bar); the
        // number comes first, on the right. The line is found by its ink, wherever it is drawn.
        hint.resize(hint.sizeHint());
        const QImage shot = hint.grab().toImage();
        const QList<QRect> marks = goldMarks(shot);
        ASSERT_FALSE(marks.isEmpty()) << "the cost is drawn";
        QRect line;
        for (const QRect& m : marks) line |= m;
        // The minus: a mark far wider than high whose nearest neighbour on the right is a digit
        // standing across its middle (dots above the word have no such neighbour).
        const auto nearestRight = [&](const QRect& m) {
            std::optional<QRect> found;
            for (const QRect& o : marks)
                if (o.left() > m.right() && (!found || o.left() < found->left())) found = o;
            return found;
        };
        const auto bar = std::find_if(marks.cbegin(), marks.cend(), [&](const QRect& m) {
            if (m.width() < 3 || m.width() < 2 * m.height()) return false;
            const std::optional<QRect> next = nearestRight(m);
            return next && next->height() > 2 * m.height() && next->top() <= m.center().y() && m.center().y() <= next->bottom();
        });
        ASSERT_NE(bar, marks.cend()) << "the minus is drawn";
        // The leftmost mark stands high: it is the word's, not the bar.
        const QRect leftmost = *std::min_element(marks.cbegin(), marks.cend(), [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
        EXPECT_GT(leftmost.height(), 3) << "the leftmost ink is a bar: the minus leads the line on the left";
        EXPECT_GT(bar->left(), line.left());
        // The digits stand right of the minus, the word left of it.
        int digitsRight = 0, wordLeft = 0;
        for (const QRect& m : marks) {
            digitsRight += m.left() > bar->right() && m.height() > bar->height();
            wordLeft += m.right() < bar->left() && m.height() > bar->height();
        }
        EXPECT_GE(digitsRight, 2) << "the 1 and the 0 of the cost";
        EXPECT_GE(wordLeft, 1);
    }
    hint.click();
    hint.setState(3, false);
    hint.click();
    EXPECT_EQ(hints, 1);
    registry.reset();
}

TEST(RoundHud, TheTestRoundAsShown) {
    platform::Registry::instance().reset();
    QTemporaryDir dir;
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("TAVREL_KEEP_SHOTS"));
    const QMap<QString, QString> meanings = {{"كتب", "جمع شيء إلى شيء"}, {"علم", "أثر بالشيء يتميز به عن غيره"},
                                             {"رحم", "الرقة والعطف والرأفة"}, {"ملك", "قوة في الشيء وصحة"}, {"قول", "الكلام"}};
    struct Shot {
        QSize size;
        int teams;
        bool question;
    };
    for (const Shot& shot : {Shot{{800, 1000}, 2, false}, Shot{{1400, 900}, 3, true}, Shot{{800, 1000}, 3, true}, Shot{{1400, 900}, 1, false}}) {
        ShotRound round;
        round.configurePlayers(shot.teams);
        round.resetRoundPoints();
        round.resetPlayers();
        round.meaningEnabled = true;
        round.bindMeanings(meanings, meanings.keys());
        round.awardPoints(round.bumpStreak());
        round.awardPoints(round.bumpStreak());
        round.markTurnResult(true, 15, "كتب");

        auto* body = new QWidget;
        auto* v = new QVBoxLayout(body);
        auto* hint = new HintButton(games_testing::kArcadeTestPalette, [] {});
        auto* timer = new RoundTimer(games_testing::kArcadeTestPalette);
        timer->setTime(8, 120, round.points.peek());
        timer->setEndEarly([] {});
        auto* pill = new HudScorePill(games_testing::kArcadeTestPalette);
        pill->setScore(round.hudScore(), round.streak.peek());
        v->addWidget(new GameHudRow(hint, timer, pill));
        auto* stage = new QWidget;
        auto* sv = new QVBoxLayout(stage);
        if (round.isDuel()) {
            auto* bar = new PlayerTurnBar;
            bar->setTeams(round.turn.peek(), round.balances.peek(), round.parkedStreaks.peek(), round.lastVerdict.peek());
            sv->addWidget(bar);
        }
        auto* board = new QLabel(QStringLiteral("ك  ت  ب\nع  ل  م\nر  ح  م"));
        board->setAlignment(Qt::AlignCenter);
        board->setStyleSheet(QStringLiteral("color: white; font-size: 40px;"));
        sv->addWidget(board, 1);
        auto* host = new MeaningQuestionHost(stage, games_testing::kArcadeTestPalette, [&](int i) { round.answerMeaningQuestion(i); });
        v->addWidget(host, 1);
        GameScaffold page(QStringLiteral("شبكة الجذور"), games_testing::kArcadeTestPalette, body);
        page.setLayoutDirection(Qt::RightToLeft);
        if (shot.question) {
            ASSERT_TRUE(round.offerMeaningQuestion("علم"));
            host->show(round.meaningQuestion.peek(), round.meaningChoice.peek(), round.turnName(), round.turnColor());
        }
        page.resize(shot.size);
        page.show();
        QTest::qWait(30);
        EXPECT_EQ(host->isOpen(), shot.question);
        EXPECT_TRUE(timer->isRed());
        page.grab().save(dir.filePath(QStringLiteral("round_%1x%2_%3teams.png").arg(shot.size.width()).arg(shot.size.height()).arg(shot.teams)));
    }
    if (!dir.autoRemove()) std::printf("shots in %s\n", qPrintable(dir.path()));
}
