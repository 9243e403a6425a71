/*
 * Drives ayah cards with synthetic mouse, enter and leave events, and checks the verse view inside
 * them by comparing heights and rendered pictures. The interaction tests use a small sample verse
 * and replace the card routes with lambdas that record each call. The layout tests read verse
 * 2:255 from the database under the test data directory and fail when it yields no text. The
 * routes, the theme's reduceMotion flag and the clipboard are shared by the whole process. The
 * fixture resets only the routes, so a test that sets reduceMotion turns it off again itself.
 */
#include "tests/support/shots.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/shared/ayah_card.widget.h"
#include "platform/sql/sqlite.h"
#include "platform/time/clock.h"
#include "tests/app/presentation/shared/sample_ayah.h"

#include <QTemporaryDir>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include <gtest/gtest.h>
#include "test_dirs.h"

namespace {

// Returns a default ayah when the file or the row is absent, so callers must check uthmani for
// emptiness before relying on the verse.
app::QuranAyah ayatAlKursi() {
    const QString path = (testdirs::data() + QStringLiteral("/assets/data/quran-v4.db"));
    app::QuranAyah a;
    if (QFile::exists(path)) {
        auto db = platform::sql::Database::open(path, platform::sql::Database::Mode::ReadOnly);
        const auto row = db->queryOne("SELECT * FROM verse WHERE verse_key = ?", {"2:255"});
        // The column names of the row become the JSON keys that fromJson reads.
        if (row) a = app::QuranAyah::fromJson(QJsonObject::fromVariantMap(*row));
    }
    return a;
}

class AyahCardTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { app::AppTheme::loadFonts(); }
    // Routes set by a test capture its locals by reference. Clearing them here keeps a later card
    // from calling into a stack frame that has ended.
    void TearDown() override { app::AyahCardRoutes::instance() = {}; }

    app::QuranAyah sample() { return app::test::sampleAyah(); }
};

QStringList menuLines(app::AyahCard& card) {
    // The caller of buildMenu owns the menu here, so the texts are copied out before the menu is
    // deleted on return.
    std::unique_ptr<QMenu> menu(card.buildMenu());
    QStringList lines;
    for (QAction* a : menu->actions()) lines << a->text();
    return lines;
}

TEST_F(AyahCardTest, MenuLinesFollowTheActionsGiven) {
    app::AyahCard plain({.ayah = sample()});
    EXPECT_EQ(menuLines(plain), (QStringList{"نسخ الآية", "مشاركة الآية", "فتح في المصحف"}));
    // With neither callback the third line opens the mushaf. With both given, the study line
    // stands in its place and the menu still has three lines.
    app::AyahCard both({.ayah = sample(), .onTap = [] {}, .onStudy = [] {}});
    EXPECT_EQ(menuLines(both), (QStringList{"نسخ الآية", "مشاركة الآية", "ادرس الآية"}));
    EXPECT_EQ(plain.studyButton(), nullptr);
    ASSERT_NE(both.studyButton(), nullptr);
    EXPECT_EQ(both.studyButton()->button()->toolTip(), "ادرس الآية");
}

TEST_F(AyahCardTest, HeaderOnlyWithASourceTag) {
    app::AyahCard plain({.ayah = sample()});
    // An unnamed findChild matches a QLabel at any depth, so null means the whole card holds none;
    // the verse text itself must not be a QLabel either.
    EXPECT_EQ(plain.findChild<QLabel*>(), nullptr);
    app::AyahCard tagged({.ayah = sample(), .sourceTag = "learning-journey"});
    auto* header = tagged.findChild<QLabel*>();
    ASSERT_NE(header, nullptr);
    // The tag only switches the header on; its text is the surah name, not the tag.
    EXPECT_EQ(header->text(), QStringLiteral("سورة الفاتحة"));
}

TEST_F(AyahCardTest, CopyPutsTheUthmaniTextOnTheClipboard) {
    app::AyahCard card({.ayah = sample()});
    card.run(app::AyahCard::Action::copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), sample().uthmani);
}

TEST_F(AyahCardTest, TapOpensTheReaderUnlessOnTapIsGiven) {
    QStringList pushed;
    app::AyahCardRoutes::instance().pushMushaf = [&](const QString& source, int page, const QString& key) {
        // Joining the three arguments lets one string comparison check source, page and verse key
        // together.
        pushed << QStringLiteral("%1 %2 %3").arg(source).arg(page).arg(key);
    };
    app::AyahCard card({.ayah = sample()});
    card.resize(400, 120);
    card.show();
    // Press and release follow each other at once, so this stays well below the 500 ms of a long
    // press.
    QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(200, 50));
    EXPECT_EQ(pushed, QStringList{"ayah_card 1 1:2"});

    int taps = 0;
    app::AyahCard tapped({.ayah = sample(), .onTap = [&] { ++taps; }});
    tapped.resize(400, 120);
    tapped.show();
    QTest::mouseClick(&tapped, Qt::LeftButton, {}, QPoint(200, 50));
    EXPECT_EQ(taps, 1);
    // Still one entry: the second card's onTap replaced the route instead of running beside it.
    EXPECT_EQ(pushed.size(), 1);
}

TEST_F(AyahCardTest, LongPressShares) {
    platform::VirtualClock clock;
    // The card's press timer has to run on this clock, so it is installed before the card is
    // pressed. Being declared after the clock, it is also destroyed before it.
    platform::ScopedClock scoped(clock);
    QStringList shared;
    int taps = 0;
    app::AyahCardRoutes::instance().shareAyah = [&](const app::QuranAyah& a, const std::optional<app::RootShareData>& root) {
        // Appending the root letters shows that the card's rootShareData reaches the route along
        // with the verse.
        shared << a.verseKey + (root ? root->letters : QString());
    };
    app::AyahCard card({.ayah = sample(), .onTap = [&] { ++taps; }, .rootShareData = app::RootShareData{.letters = QStringLiteral("حمد")}});
    card.resize(400, 120);
    card.show();
    QTest::mousePress(&card, Qt::LeftButton, {}, QPoint(200, 50));
    // The limit is exactly 500 ms: nothing has happened at 499, and one more millisecond shares
    // while the button is still down.
    clock.advance(499);
    EXPECT_TRUE(shared.isEmpty());
    clock.advance(1);
    EXPECT_EQ(shared, QStringList{QStringLiteral("1:2حمد")});
    QTest::mouseRelease(&card, Qt::LeftButton, {}, QPoint(200, 50));
    EXPECT_EQ(taps, 0);  // a long press is not a tap
    QTest::mousePress(&card, Qt::LeftButton, {}, QPoint(200, 50));
    clock.advance(100);
    QTest::mouseRelease(&card, Qt::LeftButton, {}, QPoint(200, 50));
    // The release came after 100 ms. Running the clock far past 500 shows that it also cancelled
    // the pending long press, so the share count stays at one.
    clock.advance(1000);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(shared.size(), 1);
}

TEST_F(AyahCardTest, HoverShowsTheStudyButton) {
    int studied = 0;
    app::AyahCard card({.ayah = sample(), .onStudy = [&] { ++studied; }});
    card.resize(400, 140);
    card.show();
    EXPECT_FALSE(card.studyButton()->shown());
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    // sendEvent delivers synchronously and no event loop turn follows, so the card must change its
    // hover state and shown() inside the handler itself.
    QApplication::sendEvent(&card, &enter);
    EXPECT_TRUE(card.hovered());
    EXPECT_TRUE(card.studyButton()->shown());
    card.studyButton()->button()->click();
    EXPECT_EQ(studied, 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&card, &leave);
    EXPECT_FALSE(card.studyButton()->shown());
    // The button sits at the bottom end (left) corner.
    const QRect r = card.studyButton()->geometry();
    // On a card of 400 by 140 the button's centre must lie left of 200 and below 70.
    EXPECT_LT(r.center().x(), card.width() / 2);
    EXPECT_GT(r.center().y(), card.height() / 2);
}

TEST_F(AyahCardTest, TheStudyButtonIsARoundSurface) {
    // The shape comes from the app's style sheet, as every card's surface does.
    app::AppTheme::instance().install();
    // The picture is taken straight after the enter event, so the button must not need time to
    // appear. The flag is process-wide and is turned off again at the end.
    app::AppTheme::instance().reduceMotion.set(true);
    app::AyahCard card({.ayah = sample(), .onStudy = [] {}});
    card.resize(400, 140);
    card.show();
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(&card, &enter);
    ASSERT_TRUE(card.studyButton()->shown());
    QToolButton* button = card.studyButton()->button();
    QImage shot(button->size(), QImage::Format_ARGB32);
    shot.fill(Qt::transparent);
    // Only DrawChildren is passed, which leaves out the window background. Otherwise the corner
    // pixel could be filled by the widget's background rather than stay transparent.
    button->render(&shot, {}, {}, QWidget::DrawChildren);
    const QColor surface = app::AppTheme::of(&card).colorScheme.surface;
    const auto near = [](QColor a, QColor b) {
        // The three channel differences are summed: 7 + 8 + 8 = 23 still counts as near, while 8 +
        // 8 + 8 = 24 does not.
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 24;
    };
    // The middle is the surface; a corner lies outside the circle, where the button draws nothing.
    EXPECT_TRUE(near(shot.pixelColor(shot.width() / 2, 2), surface));
    // A limit of 40 rather than zero leaves room for a faint antialiased edge.
    EXPECT_LT(shot.pixelColor(0, 0).alpha(), 40);
    EXPECT_EQ(button->width(), button->height());
    app::AppTheme::instance().reduceMotion.set(false);
}

TEST_F(AyahCardTest, AyatAlKursiRendersWithAHighlightedWord) {
    app::QuranAyah kursi = ayatAlKursi();
    // FAIL returns from the test, so an unreadable verse gives this one message instead of a
    // confusing pixel count further down.
    if (kursi.uthmani.isEmpty()) FAIL() << "the Quran database is not built";
    // The two positions given here are the two highlighted spans counted near the end.
    kursi = kursi.copyWith(QList<int>{6, 7}, QStringLiteral("البقرة"));
    QWidget host;
    host.setLayoutDirection(Qt::RightToLeft);
    host.setAutoFillBackground(true);
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, QColor(0xf4, 0xf1, 0xea));
    host.setPalette(palette);
    auto* layout = new QVBoxLayout(&host);
    auto* card = new app::AyahCard(
        {.ayah = kursi, .showBorder = true, .sourceTag = "single-roots-browse", .fontSize = 22, .onStudy = [] {}}, &host);
    layout->addWidget(card);
    layout->addStretch(1);
    const QMargins m = layout->contentsMargins();
    app::AppTheme::instance().reduceMotion = true;  // the study button shows at once
    host.resize(640, 480);
    host.show();
    // Lets the pending show and layout events run before the card is asked for its height.
    QApplication::processEvents();
    // The card is as wide as the host less the side margins, so its height is asked at that width
    // and the vertical margins are added back. With margins of 9 on each side, the host would
    // become heightForWidth(622) + 18 high.
    host.resize(640, card->heightForWidth(640 - m.left() - m.right()) + m.top() + m.bottom());
    QApplication::processEvents();
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(card, &enter);
    QApplication::processEvents();
    const QImage image = host.grab().toImage();
    testing_support::saveShot(image, "ayah_card_2_255.png");

    // Highlighted elements are the primary colour; that colour appears on screen.
    const QColor primary = app::AppTheme::of(card).colorScheme.primary;
    int primaryPixels = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Each channel may differ by up to 39, so blended glyph edges count too; more than 50
            // such pixels are needed to pass.
            if (std::abs(c.red() - primary.red()) < 40 && std::abs(c.green() - primary.green()) < 40 &&
                std::abs(c.blue() - primary.blue()) < 40)
                ++primaryPixels;
        }
    EXPECT_GT(primaryPixels, 50);
    int highlighted = 0;
    // The bool adds 0 or 1 for each span.
    for (const auto& s : card->textView()->spans()) highlighted += s.highlighted;
    EXPECT_EQ(highlighted, 2);
    ASSERT_NE(card->studyButton(), nullptr);
    EXPECT_TRUE(card->studyButton()->isVisible());
    // The button's geometry is relative to the card, whereas the card's own is relative to the
    // host. Shifting by the card's position puts both in host coordinates.
    EXPECT_TRUE(card->geometry().contains(card->studyButton()->geometry().translated(card->pos())));

    card->run(app::AyahCard::Action::copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kursi.uthmani);
    app::AppTheme::instance().reduceMotion = false;
}

}  // namespace

namespace {

TEST_F(AyahCardTest, AVerseAskedItsHeightAtOtherWidthsPaintsAtItsOwn) {
    const app::QuranAyah a = ayatAlKursi();
    ASSERT_FALSE(a.uthmani.isEmpty());
    const QList<app::AyahSpan> spans = app::buildAyahSpans(a, 18);
    auto shot = [&](const QList<int>& askedFirst) {
        app::AyahTextView view;
        // AlignAbsolute makes AlignRight mean the physical right side, so right-to-left text does
        // not mirror it.
        view.setSpans(spans, Qt::AlignRight | Qt::AlignAbsolute);
        view.resize(300, view.heightForWidth(300));
        // These questions come after the resize and before the grab. A view that kept the layout
        // of the last width asked would paint lines broken for that width instead of for 300.
        for (const int w : askedFirst) EXPECT_GT(view.heightForWidth(w), 0);
        return view.grab().toImage();
    };
    const QImage plain = shot({});
    EXPECT_EQ(shot({120, 700}), plain);
    EXPECT_EQ(shot({700, 300, 120}), plain);
}

}  // namespace

namespace {

// A layout asks a verse its height at widths near its own (hints, margins): each answer is the
// height a verse laid out at that width has, and the verse stays laid out at its own width.
TEST_F(AyahCardTest, HeightsAtOtherWidthsMatchAFreshLayoutAndKeepTheViewsOwn) {
    const app::QuranAyah a = ayatAlKursi();
    ASSERT_FALSE(a.uthmani.isEmpty());
    for (const double size : {14.0, 18.0, 26.0}) {
        const QList<app::AyahSpan> spans = app::buildAyahSpans(a, size);
        app::AyahTextView view;
        view.setSpans(spans, Qt::AlignRight | Qt::AlignAbsolute);
        view.resize(400, view.heightForWidth(400));
        // One view answers all of these in turn, so anything left over from an earlier width would
        // show up in a later answer. The list mixes near and far widths on both sides of 400.
        for (const int w : {399, 398, 396, 390, 371, 340, 250, 120, 460, 401}) {
            app::AyahTextView fresh;
            fresh.setSpans(spans, Qt::AlignRight | Qt::AlignAbsolute);
            EXPECT_EQ(view.heightForWidth(w), fresh.heightForWidth(w)) << "size " << size << " width " << w;
            EXPECT_EQ(view.laidOutWidth(), 400) << "size " << size << " width " << w;
        }
    }
}

}  // namespace

namespace {

// The verse goes into its document when its width is first asked: setting it lays nothing out,
// and what the view measures and paints is what a document filled at once gives, for each width
// and when the verse is changed.
TEST_F(AyahCardTest, AVerseFilledAtItsFirstWidthMeasuresAndPaintsAsOneFilledAtOnce) {
    const app::QuranAyah a = ayatAlKursi();
    ASSERT_FALSE(a.uthmani.isEmpty());
    const app::QuranAyah short_ = sample();
    // Builds the expected result without the view: a plain document filled at once, laid out at
    // the width and painted with fixed render hints. The images are compared pixel for pixel, so
    // changed hints here would break equality.
    const auto reference = [](const QList<app::AyahSpan>& spans, int width) {
        QTextDocument document;
        app::fillAyahDocument(document, spans, Qt::AlignRight | Qt::AlignAbsolute);
        document.setTextWidth(width);
        // Rounds up, so a height of 100.2 becomes 101 and the last line is not cut.
        const int height = int(std::ceil(document.size().height()));
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        document.drawContents(&p);
        p.end();
        return std::pair{height, image};
    };
    for (const int width : {120, 300, 460}) {
        SCOPED_TRACE(width);
        app::AyahTextView view;
        view.setAttribute(Qt::WA_TranslucentBackground);
        view.setSpans(app::buildAyahSpans(short_, 18), Qt::AlignRight | Qt::AlignAbsolute);
        // -1 means that no width has been laid out yet.
        EXPECT_EQ(view.laidOutWidth(), -1);
        // Then the verse it shows is changed before any width was asked.
        const QList<app::AyahSpan> spans = app::buildAyahSpans(a, 18);
        // The short verse was never measured, so it must leave no trace in the height or the
        // picture of the long one.
        view.setSpans(spans, Qt::AlignRight | Qt::AlignAbsolute);
        const auto [height, image] = reference(spans, width);
        // This first question fills and lays out the document, after which laidOutWidth reports
        // the width asked.
        EXPECT_EQ(view.heightForWidth(width), height);
        EXPECT_EQ(view.laidOutWidth(), width);
        view.resize(width, height);
        QImage shown(width, height, QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::transparent);
        view.render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_EQ(shown, image);
        // A repaint draws the lines it kept: the same picture.
        QImage again(width, height, QImage::Format_ARGB32_Premultiplied);
        again.fill(Qt::transparent);
        view.render(&again, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_EQ(again, image);
    }
}

}  // namespace
