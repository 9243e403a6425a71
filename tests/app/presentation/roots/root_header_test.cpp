// The root's header over the shipped entries: the name, chips, the notice only for the roots of
// its set, the difficulty chip, the statistics tiles, the Markdown block that reaches nothing
// outside, and pictures of the headers in both themes at a phone and a desk width.
#include "app/presentation/shared/roots/divine_attributes_notice.widget.h"
#include "app/infrastructure/widgets/ink_text.widget.h"
#include "app/presentation/roots/widgets/root_actions_fan.widget.h"
#include "app/presentation/shared/roots/root_detail_blocks.widget.h"
#include "app/presentation/roots/widgets/root_header.widget.h"
#include "app/presentation/shared/roots/root_name.widget.h"
#include "app/presentation/shared/roots/root_stats.widget.h"
#include "app/data/models/roots/root_search_card.model.h"
#include "app/infrastructure/utils/app_utils.h"
#include "platform/markdown/markdown.view.h"
#include "platform/time/clock.h"
#include "tests/app/presentation/roots/root_header_fixture.h"

#include "app/infrastructure/widgets/app.sheet.h"

#include <QFile>
#include <QLabel>
#include <QTest>

using namespace app;
using roots_testing::Backdrop;

namespace {

// Builds the header's widgets directly, feeds them entries looked up through the fixture and reads
// the outcome back through the widgets' accessors. Entries are edited in place to reach cases that
// the lookup may not give, such as an unknown count or an index out of range. Motion runs on a
// virtual clock or with reduced motion, and either must be in force before the toggle it affects.
// The last two tests also save pictures, and the chip test needs the fixture's navigator to carry
// the sheet that the click opens.
class RootHeaderWidgetsTest : public roots_testing::RootHeaderTest {};

}  // namespace

TEST_F(RootHeaderWidgetsTest, NoticeOnlyForRootsOfTheSetAndNeverForNames) {
    const struct {
        const char* text;
        WordCategory category;
        bool notice;
        // Expected size of the fan: the two roots offer 6 actions, the name entry one fewer.
        int actions;
    } cases[] = {{"رحم", WordCategory::root, true, 6},
                 {"كتب", WordCategory::root, false, 6},
                 {"الله", WordCategory::name, false, 5}};
    for (const auto& c : cases) {
        const RootSearchResult r = entry(QString::fromUtf8(c.text), c.category);
        RootDetailsHeader header;
        header.setResult(r);
        EXPECT_EQ(header.noticeChip() != nullptr, c.notice) << c.text;
        // The chip and the rule function are held to the same flag, so the widget cannot drift
        // from the rule without a failure here.
        EXPECT_EQ(carriesDivineAttributesNotice(&r), c.notice) << c.text;
        // An ASSERT leaves the test at once, which keeps a missing fan from being dereferenced on
        // the next line.
        ASSERT_TRUE(header.fan()) << c.text;
        EXPECT_EQ(header.fan()->actions().size(), c.actions) << c.text;
        EXPECT_EQ(header.meaningChips().size(), r.semanticMeanings.size()) << c.text;
        // A root is drawn as its split letters, while a name must stay one unbroken word exactly
        // as stored.
        if (c.category == WordCategory::root) {
            EXPECT_EQ(header.nameWidget()->nameText()->text(), AppUtils::splitRootLetters(r.root)) << c.text;
        } else {
            EXPECT_EQ(header.nameWidget()->nameText()->text(), QString::fromUtf8(c.text));
        }
    }
    // The same text as a names-and-letters entry never carries the notice.
    RootSearchResult asName = entry("رحم");
    asName.category = WordCategory::name;
    // The padding stays for both checks. With category root the padded text must still match, so
    // surrounding blanks have to be ignored; the refusal under category name therefore comes from
    // the category and not from the spaces.
    asName.root = QStringLiteral("  رحم ");
    EXPECT_FALSE(carriesDivineAttributesNotice(&asName));
    asName.category = WordCategory::root;
    EXPECT_TRUE(carriesDivineAttributesNotice(&asName));
}

TEST_F(RootHeaderWidgetsTest, DifficultyChipForOneToFourOnly) {
    RootSearchResult r = entry("كتب");
    const struct {
        std::optional<qint64> index;
        // A null label means that no chip may exist. 0 and 5 sit just outside the accepted range
        // on either side, and the last case has no index.
        const char* label;
    } cases[] = {{1, "معروفة"}, {2, "معروفة جزئيًا"}, {3, "اشتقاق غريب"}, {4, "غير مألوفة"},
                 {0, nullptr}, {5, nullptr}, {std::nullopt, nullptr}};
    for (const auto& c : cases) {
        r.difficultyIndex = c.index;
        RootDetailsHeader header;
        header.setResult(r);
        if (c.label) {
            ASSERT_TRUE(header.difficultyChip()) << c.label;
            EXPECT_EQ(header.difficultyChip()->text(), QString::fromUtf8(c.label));
        } else {
            EXPECT_FALSE(header.difficultyChip());
        }
    }
}

TEST_F(RootHeaderWidgetsTest, StatisticsKnownOnlyAndNounsAndVerbsDimmedAtZero) {
    RootSearchResult r = entry("كتب");
    // A known zero and an unknown count take different paths: the zero verbs keep a dimmed tile,
    // the missing nouns drop theirs. That leaves four labels, with the verbs last.
    r.verbLemmasCount = 0;
    r.nounLemmasCount = std::nullopt;
    const QList<RootHeaderStat> stats = rootHeaderStats(r);
    QStringList labels;
    for (const auto& s : stats) labels << s.label;
    EXPECT_EQ(labels, QStringList({"تكرار", "الآيات", "تصريف", "أفعال"}));
    EXPECT_TRUE(stats.last().dimmed);
    EXPECT_FALSE(stats.first().dimmed);
    RootStatsTilesRow row(r);
    ASSERT_EQ(row.tiles().size(), 4);
    // The opacity is read from the tile itself, so the dimmed flag is followed through to what is
    // drawn.
    EXPECT_DOUBLE_EQ(row.tiles().last()->drawnOpacity(), 0.55);
    EXPECT_TRUE(rootHeaderStats(std::nullopt).isEmpty());
    // An entry without counts yields a row that asks for no space at all, so a layout holding it
    // leaves no empty band.
    RootSearchResult none;
    RootStatsTilesRow empty(none);
    EXPECT_EQ(empty.sizeHint(), QSize(0, 0));
    // The cards are a second view of the same statistics and must also skip the unknown nouns,
    // giving 4.
    RootDetailStatsRow cards(r);
    EXPECT_EQ(cards.cardCount(), 4);
}

TEST_F(RootHeaderWidgetsTest, NameWithBlanksOnlyAndTheBalancedTwin) {
    RootNameWidget::Options blank;
    blank.text = QStringLiteral("   ");
    // The button is asked for here, yet a name made of blanks must still come without it.
    blank.showAddToGroup = true;
    RootNameWidget bare(blank);
    EXPECT_EQ(bare.nameText()->text(), QStringLiteral("   "));
    EXPECT_FALSE(bare.addToGroupButton());

    RootNameWidget::Options o;
    o.text = QStringLiteral(" كتب ");
    o.showAddToGroup = true;
    o.balanced = true;
    // The outer blanks are trimmed before the letters are spaced, so " كتب " becomes "ك ت ب" with
    // no gap at either end.
    o.spacedLetters = true;
    RootNameWidget balanced(o);
    balanced.resize(360, 80);
    balanced.show();
    // The geometry read below exists only after the layout has run, hence the show and the
    // settling first.
    navtest::settle();
    EXPECT_EQ(balanced.nameText()->text(), QStringLiteral("ك ت ب"));
    ASSERT_TRUE(balanced.twin() && balanced.trailing() && balanced.addToGroupButton());
    // The twin mirrors the width of the trailing controls on the other side; equal widths are what
    // keep the name in the middle.
    EXPECT_EQ(balanced.twin()->width(), balanced.trailing()->width());
    EXPECT_TRUE(balanced.twin()->testAttribute(Qt::WA_TransparentForMouseEvents));
    const QRect name = balanced.nameText()->geometry();
    // Integer halves may round either way: at a width of 360 the name's centre may lie at 179, 180
    // or 181.
    EXPECT_NEAR(name.center().x(), balanced.width() / 2, 1);
}

TEST_F(RootHeaderWidgetsTest, InfoBlockShowsTextOnlyAndAsksNothingOutside) {
    // The image address points at the test service, which counts requests, so a fetch would leave
    // a trace.
    const QString image = service.url("/pic.png").toString();
    // Two ways out are tried in one text: a raw HTML tag naming a local file and a Markdown image
    // on the network.
    RootDetailInfoBlock block(QStringLiteral("<img src=\"file:///etc/hostname\">\n\n![صورة](") + image +
                                  QStringLiteral(")\n\n**المعنى**"),
                              16);
    block.resize(360, 200);
    block.show();
    navtest::settle();
    // The wait and the grab that follows give a load started late, or by painting, the chance to
    // happen before the counts are read.
    QTest::qWait(100);
    (void)block.grab();
    const QString plain = block.view()->toPlainText();
    EXPECT_TRUE(plain.contains("<img src="));
    EXPECT_TRUE(plain.contains("المعنى"));
    // Where the file is absent or empty there is nothing to compare, so that check is skipped.
    QFile host(QStringLiteral("/etc/hostname"));
    const QString hostName = host.open(QIODevice::ReadOnly) ? QString::fromUtf8(host.readAll()).trimmed() : QString();
    if (!hostName.isEmpty()) { EXPECT_FALSE(plain.contains(hostName)); }
    // A refusal shows that a resource was really asked for and turned away, which gives the zero
    // count below its meaning.
    EXPECT_GT(block.view()->sealedDocument()->refusedResources(), 0);
    EXPECT_EQ(service.count("GET", "/pic.png"), 0);
    EXPECT_TRUE(block.view()->isReadOnly());
    EXPECT_EQ(RootDetailInfoBlock::shownMarkdown(QStringLiteral("  \n")), QStringLiteral("لا يوجد"));
    EXPECT_EQ(RootDetailInfoBlock::shownMarkdown(std::nullopt), QStringLiteral("لا يوجد"));
}

TEST_F(RootHeaderWidgetsTest, NoticeCardFoldsOverItsIntervalOrAtOnce) {
    platform::VirtualClock clock;
    // The virtual clock is put in place before the card is made, so its fold moves only when the
    // test advances time.
    platform::ScopedClock use(clock);
    DivineAttributesNoticeCard card;
    card.resize(360, 40);
    card.show();
    navtest::settle();
    EXPECT_FALSE(card.isExpanded());
    EXPECT_EQ(card.bodyHeight(), 0);
    card.toggle();
    clock.advance(120);
    navtest::settle();
    EXPECT_GT(card.openness(), 0.3);
    EXPECT_LT(card.openness(), 1.0);
    // 120 ms left the card partly open; 200 more, 320 in all, must carry it to the end.
    clock.advance(200);
    navtest::settle();
    EXPECT_DOUBLE_EQ(card.openness(), 1.0);
    EXPECT_GT(card.bodyHeight(), 40);

    // From here the clock is not advanced, so each toggle has to reach its end state within the
    // call.
    AppTheme::instance().reduceMotion = true;
    card.toggle();
    EXPECT_DOUBLE_EQ(card.openness(), 0.0);
    EXPECT_EQ(card.bodyHeight(), 0);
    card.toggle();
    EXPECT_DOUBLE_EQ(card.openness(), 1.0);
}

TEST_F(RootHeaderWidgetsTest, HeadersOfKatabaAndAllahLookRightInBothThemes) {
    const struct {
        const char* text;
        WordCategory category;
        const char* name;
    } entries[] = {{"كتب", WordCategory::root, "kataba"}, {"الله", WordCategory::name, "allah"},
                   {"رحم", WordCategory::root, "rahima"}};
    // Three entries at two widths in two themes give twelve pictures, the first being
    // header_kataba_390_light.png.
    for (const auto& e : entries) {
        for (int width : {390, 1100}) {
            for (bool dark : {false, true}) {
                auto* header = new RootDetailsHeader;
                // Of the two widths, 390 leaves the statistics uncapped and 1100 caps them.
                header->setStatsCapped(width > 840);
                header->setResult(entry(QString::fromUtf8(e.text), e.category));
                Backdrop page(header);
                page.show();
                shoot(&page, width, dark, QStringLiteral("header_%1_%2_%3.png").arg(e.name).arg(width).arg(dark ? "dark" : "light"));
                EXPECT_GT(header->height(), 100);
            }
        }
    }
    auto* card = new DivineAttributesNoticeCard;
    Backdrop page(card);
    page.show();
    // Set before the toggle, so the picture shows the card fully open without waiting.
    AppTheme::instance().reduceMotion = true;
    card->toggle();
    shoot(&page, 390, false, QStringLiteral("notice_card_390_light.png"));
}

TEST_F(RootHeaderWidgetsTest, TheNoticeChipOpensTheNoticeWithItsTitleAndParagraph) {
    for (int width : {390, 1100}) {
        nav->resize(width, 760);
        navtest::settle();
        DivineAttributesNoticeChip chip(false);
        ASSERT_TRUE(chip.isButton());
        QTest::mouseClick(&chip, Qt::LeftButton);
        navtest::settle();
        // The notice may open as an app sheet or as the navigator's bottom sheet; either one
        // counts.
        ASSERT_TRUE(isAppSheetOpen() || nav->nav().isBottomSheetOpen.peek());
        QStringList texts;
        for (QLabel* l : nav->findChildren<QLabel*>())
            if (l->isVisible()) texts << l->text();
        const QString all = texts.join('\n');
        EXPECT_TRUE(all.contains(QString::fromUtf8(kDivineAttributesNoticeTitle)));
        EXPECT_TRUE(all.contains(QStringLiteral("وكتب التفسير والعقيدة المعتمدة.")));
        for (bool dark : {false, true}) {
            AppTheme::instance().mode = dark ? ThemeMode::dark : ThemeMode::light;
            navtest::settle();
            testing_support::saveShot(nav->grab().toImage(),
                                      QStringLiteral("notice_sheet_%1_%2.png").arg(width).arg(dark ? "dark" : "light"));
        }
        // The sheet must go before the next width, or the check after the next click could pass on
        // the one left open.
        nav->nav().pop();
        navtest::settle();
    }
}
