// The journey rail's building blocks and the path layout: layout values by width, the gem's
// diamond, rows whose line halves join, the add card and the switch with and without actions,
// the pocket map button's route, the dashes of the outline, and a screenshot gallery.
#include "tests/app/presentation/learning_path/path_fixture.h"

#include "app/presentation/learning_path/learning_path.layout.h"
#include "app/presentation/learning_path/widgets/dashed_add_card.h"
#include "app/presentation/learning_path/widgets/journey_rail.h"
#include "app/presentation/learning_path/widgets/plan_views.h"
#include "app/presentation/learning_journey/widgets/pocket_map_button.h"
#include "app/infrastructure/theme/revision_theme.h"
#include "platform/views/controls.h"

#include <QImage>
#include <QPainter>
#include <QPainterPathStroker>
#include <QSet>
#include <QVBoxLayout>

using namespace path_testing;

namespace {

TEST(LearningPathLayoutTest, ResolvesByWidth) {
    // The layout's fields read in the order that toString() prints below: twoPane, gutter,
    // railWidth, paneWidth. Two panes begin at 900, and the rail takes 55 percent: 1000 gives 550
    // and 450. The panes stop growing at 1320 in total and the rest is split into gutters, so 1600
    // leaves (1600 - 1320) / 2 = 140 on each side. Below 900 the rail has the full width and the
    // pane has 0.
    const struct {
        double width;
        LearningPathLayout layout;
    } cases[] = {
        {899, {false, 0, 899, 0}},
        {900, {true, 0, 495, 405}},
        {1000, {true, 0, 550, 450}},
        {1320, {true, 0, 726, 594}},
        {1600, {true, 140, 726, 594}},
        {2000, {true, 340, 726, 594}},
        {390, {false, 0, 390, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(LearningPathLayout::resolve(c.width), c.layout) << c.width;
    // Two separate results for the same width, so equality, hash and set membership are checked by
    // value and not by identity. QSet needs equal values to hash alike, or the set would hold
    // both.
    const LearningPathLayout a = LearningPathLayout::resolve(1000), b = LearningPathLayout::resolve(1000);
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_EQ(QSet<LearningPathLayout>({a, b}).size(), 1);
    EXPECT_EQ(LearningPathLayout::resolve(900).toString(),
              "LearningPathLayout(twoPane: true, gutter: 0, railWidth: 495, paneWidth: 405)");
}

TEST(LearningPathLayoutTest, EditControls) {
    // The width limit is inclusive at 600. A true first argument overrides it, even at width 0.
    EXPECT_FALSE(LearningPathLayout::showsEditControls(false, 599));
    EXPECT_TRUE(LearningPathLayout::showsEditControls(false, 600));
    EXPECT_TRUE(LearningPathLayout::showsEditControls(true, 0));
}

TEST(DashedOutlineTest, DashesOfSevenWithGapsOfSixCutAtTheEnd) {
    // A dash and its gap take 13, so dashes start at 0, 13 and 26. The third would run to 33 and
    // is cut at the length of 30.
    const auto d = DashedRRectPainter::dashes(30);
    ASSERT_EQ(d.size(), 3);
    EXPECT_EQ(d[0], (std::pair<double, double>{0, 7}));
    EXPECT_EQ(d[1], (std::pair<double, double>{13, 20}));
    EXPECT_EQ(d[2], (std::pair<double, double>{26, 30}));
    // A change in either constructor argument asks for a repaint, and two painters with equal
    // arguments do not.
    EXPECT_TRUE(DashedRRectPainter(Qt::red, 18).shouldRepaint(DashedRRectPainter(Qt::blue, 18)));
    EXPECT_TRUE(DashedRRectPainter(Qt::red, 18).shouldRepaint(DashedRRectPainter(Qt::red, 19)));
    EXPECT_FALSE(DashedRRectPainter(Qt::red, 18).shouldRepaint(DashedRRectPainter(Qt::red, 18)));
}

class RailViewsTest : public PathTest {};

TEST_F(RailViewsTest, OneSizeOneDiamondWhateverTheStyle) {
    // The set collapses equal sizes, so one entry at the end means that the five styles agree on
    // the widget size.
    QSet<QSize> sizes;
    for (RailGemStyle s : {RailGemStyle::done, RailGemStyle::current, RailGemStyle::todo, RailGemStyle::gold, RailGemStyle::add}) {
        RailGem gem(s, 24);
        sizes.insert(gem.size());
        // The diamond is a square of side 24 standing on its corner, so its width is the diagonal:
        // 24 * 1.414, about 33.94.
        EXPECT_NEAR(gem.diamondRect().width(), 24 * M_SQRT2, 0.01);
    }
    EXPECT_EQ(sizes.size(), 1);
    RailGem bigger(RailGemStyle::current, 30);
    EXPECT_GT(bigger.width(), (*sizes.begin()).width());
}

TEST(RailGemOutlineTest, AGrownGemCoversWhatARoundStrokeOfTheGemCoversWithIt) {
    // The halos and shadows fill the grown shape: the pixels of the gem with a round-joined
    // stroke of twice the growth around it.
    const auto coverage = [](const QPainterPath& path) {
        // Large enough for the biggest case: half the diagonal of a 30 gem is about 21.2, and a
        // growth of 10 brings it to about 31.2, inside the 48 pixels between centre and edge.
        QImage image(96, 96, QImage::Format_Grayscale8);
        image.fill(0);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(path, Qt::white);
        return image;
    };
    const QPointF centre(48, 48);
    for (double size : {24.0, 30.0})
        for (double grow : {0.0, 1.25, 2.5, 5.0, 10.0}) {
            QPainterPathStroker stroker;
            // A stroke lies half inside and half outside the outline, so its width is twice the
            // growth. The lower bound keeps the width above zero when the growth is 0, a case in
            // which the stroke is not used.
            stroker.setWidth(std::max(1e-3, grow * 2));
            stroker.setJoinStyle(Qt::RoundJoin);
            const QPainterPath gem = railGemOutline(size, centre);
            // createStroke() returns just the band along the outline. Uniting it with the gem
            // fills the middle, which the grown shape covers as well.
            const QImage want = coverage(grow > 0 ? stroker.createStroke(gem).united(gem) : gem);
            const QImage got = coverage(railGemOutline(size, centre, grow));
            // Two measures, since each misses something: the worst pixel catches a local error
            // such as a wrong corner, and the summed difference catches a small offset spread
            // along the whole edge.
            int worst = 0;
            double apart = 0, covered = 0;
            for (int y = 0; y < want.height(); ++y)
                for (int x = 0; x < want.width(); ++x) {
                    const int d = std::abs(qGray(want.pixel(x, y)) - qGray(got.pixel(x, y)));
                    worst = std::max(worst, d);
                    apart += d;
                    covered += qGray(want.pixel(x, y));
                }
            // Both trace the same curve: they part by a fraction of a pixel where the stroker
            // flattens it.
            EXPECT_LE(worst, 64) << size << " grown " << grow;
            // The summed difference is taken relative to the coverage of the reference, so one
            // limit of 1 percent serves both sizes and all growths.
            EXPECT_LT(apart / covered, 0.01) << size << " grown " << grow;
        }
}

TEST_F(RailViewsTest, RowsJoinTheirLinesAndCentreTheGem) {
    QWidget host;
    host.setLayoutDirection(Qt::RightToLeft);
    auto* column = new QVBoxLayout(&host);
    // Without margins and spacing the rows touch, which the checks on joined line halves depend
    // on. The gap between cards belongs to the row itself.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto card = [] {
        auto* c = new QWidget;
        c->setMinimumHeight(60);
        c->setFixedHeight(60);
        return c;
    };
    // The two links are the line above and the line below the gem. The first row's lower link and
    // the second row's upper link are both filled, so they form one line across the border; the
    // last number is the gap under the card.
    auto* first = new RailRow(new RailGem(RailGemStyle::done, 24), card(), RailLink::none, RailLink::filled, 14);
    auto* second = new RailRow(new RailGem(RailGemStyle::current, 30), card(), RailLink::filled, RailLink::idle, 14);
    auto* third = new RailRow(new RailGem(RailGemStyle::todo, 24), card(), RailLink::none, RailLink::none, 14);
    column->addWidget(first);
    column->addWidget(second);
    column->addWidget(third);
    // Takes up the spare height, 300 - 3 * 74 = 78 pixels, so that the rows keep their own height
    // instead of being stretched.
    column->addStretch();
    host.resize(400, 300);
    host.show();
    settle();
    // Right to left: the gem column is at the right, the card fills the rest.
    EXPECT_EQ(first->upper()->geometry().right(), first->width() - 1 - RailRow::kStartInset);
    EXPECT_EQ(first->card()->x(), 0);
    EXPECT_EQ(first->card()->width(), 400 - RailRow::kStartInset - RailRow::kColumnWidth - RailRow::kCardGap);
    // The halves span the whole row, gap included: one row's lower half meets the next one's upper.
    EXPECT_EQ(first->height(), 60 + 14);
    EXPECT_EQ(first->lower()->geometry().bottom(), first->height() - 1);
    EXPECT_EQ(second->upper()->y(), 0);
    // QRect::bottom() is the last row of pixels inside the rectangle, so adding 1 gives the y at
    // which the next row must start.
    EXPECT_EQ(first->geometry().bottom() + 1, second->y());
    // The gem sits at the middle of its row.
    EXPECT_NEAR(second->gem()->geometry().center().y(), second->height() / 2.0, 1.0);
    // No link, no line: the row of the third paints nothing over its column.
    const QImage shot = third->grab().toImage();
    // The centre of the gem column, counted from the right edge because the host runs right to
    // left.
    const int lineX = shot.width() - RailRow::kStartInset - RailRow::kColumnWidth / 2;
    // Compares a pixel on the line's axis with one 12 pixels beside it at the same height. Equal
    // colours mean that nothing but background is there; near the top of the row the gem is out of
    // the way.
    EXPECT_EQ(shot.pixel(lineX, 2), shot.pixel(lineX - 12, 2));
    const QImage linked = first->grab().toImage();
    // The counterpart near the bottom of the first row, where the filled lower link has to differ
    // from the background beside it.
    EXPECT_NE(linked.pixel(lineX, linked.height() - 3), linked.pixel(lineX - 12, linked.height() - 3));
    // A filled link paints where an idle one is thinner.
    EXPECT_GT(RailSegment::barWidth(RailLink::filled), RailSegment::barWidth(RailLink::idle));
    EXPECT_EQ(RailSegment::barWidth(RailLink::none), 0);
}

TEST_F(RailViewsTest, CardsAndSwitchesWithoutActionsDoNothing) {
    int taps = 0;
    RailAddCard idle(QStringLiteral("أضف مرحلة"), QStringLiteral("السور · الأجزاء · التكرار · الجذور المميزة"));
    // The same card with a callback. Whether one was passed is what makes a card tappable, so the
    // idle card takes the same click without any effect.
    RailAddCard live(QStringLiteral("أضف مرحلة"), QStringLiteral("السور · الأجزاء · التكرار · الجذور المميزة"), [&] { ++taps; });
    idle.resize(300, 80);
    live.resize(300, 80);
    idle.show();
    live.show();
    QTest::mouseClick(&idle, Qt::LeftButton, {}, idle.rect().center());
    EXPECT_EQ(taps, 0);
    EXPECT_FALSE(idle.isTappable());
    QTest::mouseClick(&live, Qt::LeftButton, {}, live.rect().center());
    EXPECT_EQ(taps, 1);

    // A switch built without a handler shows its value but its toggle is disabled.
    RailRemainderSwitch off(true);
    EXPECT_FALSE(off.toggle()->isEnabled());
    QList<bool> changes;
    RailRemainderSwitch on(false, [&](bool v) { changes << v; }, QStringLiteral("ضمّ الجذور المتبقية"));
    EXPECT_TRUE(on.toggle()->isEnabled());
    EXPECT_EQ(on.toggle()->accessibleName(), "ضمّ الجذور المتبقية");
    on.show();
    // Clears earlier impacts, so that the list compared below holds just those of this click.
    haptics->impacts.clear();
    QTest::mouseClick(on.toggle(), Qt::LeftButton);
    // The switch started at false, so one click reports true, once.
    EXPECT_EQ(changes, QList<bool>{true});
    EXPECT_EQ(haptics->impacts, QList<HapticImpact>{HapticImpact::selectionClick});
    // Setting the value from code moves the switch without calling the handler: the list keeps its
    // single entry while value() is false again.
    on.setValue(false);  // not the user's change
    EXPECT_EQ(changes, QList<bool>{true});
    EXPECT_FALSE(on.value());
}

TEST_F(RailViewsTest, ThePocketMapButtonLeadsBackToThePlanOfItsPurpose) {
    for (const auto& [purpose, label, wire] :
         {std::tuple{LearningPathPurpose::learn, "رحلتي", "LEARN"}, std::tuple{LearningPathPurpose::review, "خطة مراجعتي", "REVIEW"}}) {
        PocketMapButton button(purpose);
        EXPECT_EQ(button.text(), label);
        // The button has no parent or layout here, so it gets its preferred size by hand before
        // its centre is clicked.
        button.resize(button.sizeHint());
        button.show();
        haptics->impacts.clear();
        QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
        settle();
        EXPECT_EQ(top().name, "/learning-path");
        // The whole map is compared, so an additional argument would fail the test as well as a
        // wrong purpose.
        EXPECT_EQ(top().argument.toMap(), (QVariantMap{{"purpose", wire}}));
        EXPECT_EQ(haptics->impacts, QList<HapticImpact>{HapticImpact::light});
        // Takes the pushed route off again, so the second purpose is checked against its own
        // navigation and not against what the first one left on top.
        nav().pop();
        settle();
    }
}

// Every gem style, the link states, the add cards, the switch, the pocket map button and the
// small views, at two widths, in light, dark and review colours.
QWidget* gallery(int width) {
    // Returned without a parent, so the caller owns the page and everything laid out in it.
    auto* page = new QWidget;
    page->setObjectName("railGallery");
    page->setLayoutDirection(Qt::RightToLeft);
    page->setAutoFillBackground(false);
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(0);
    auto label = [](const QString& t) {
        auto* l = new QLabel(t);
        l->setWordWrap(true);
        return l;
    };
    // One row of the rail. An empty text selects the add card in place of a label.
    struct Stage {
        RailGemStyle style;
        double size;
        RailGemChild child;
        RailLink above, below;
        QString text;
    };
    // Each stage's lower link equals the next one's upper link, so the line runs unbroken from the
    // first gem to the add gem and changes from filled to idle below the current stage.
    const QList<Stage> stages{
        {RailGemStyle::done, 24, RailGemChild::check(), RailLink::none, RailLink::filled, "مرحلة منجزة · سورة البقرة"},
        {RailGemStyle::done, 24, RailGemChild::number(2), RailLink::filled, RailLink::filled, "مرحلة منجزة برقم"},
        {RailGemStyle::current, 30, RailGemChild::number(3), RailLink::filled, RailLink::idle, "المرحلة الحالية · 12 من 40 جذرًا"},
        {RailGemStyle::todo, 24, RailGemChild::number(4), RailLink::idle, RailLink::idle, "مرحلة قادمة"},
        {RailGemStyle::gold, 24, RailGemChild::star(), RailLink::idle, RailLink::idle, "الجذور المتبقية"},
        {RailGemStyle::add, 24, RailGemChild::plus(), RailLink::idle, RailLink::none, ""},
    };
    for (const Stage& s : stages) {
        // The two branches yield unrelated pointer types, so one is cast to QWidget* to give the
        // conditional a common type.
        QWidget* card = s.text.isEmpty()
                            ? static_cast<QWidget*>(new RailAddCard(QStringLiteral("أضف مرحلة"),
                                                                    QStringLiteral("السور · الأجزاء · التكرار · الجذور المميزة"), [] {}))
                            : label(s.text);
        if (!s.text.isEmpty()) card->setMinimumHeight(48);
        col->addWidget(new RailRow(new RailGem(s.style, s.size, s.child), card, s.above, s.below, 12));
    }
    auto* row = new QHBoxLayout;
    // The three states of the switch: on and off with a handler that does nothing, then one
    // without a handler, which is shown disabled.
    row->addWidget(new RailRemainderSwitch(true, [](bool) {}, QStringLiteral("الجذور المتبقية")));
    row->addWidget(new RailRemainderSwitch(false, [](bool) {}));
    row->addWidget(new RailRemainderSwitch(true));
    row->addWidget(new PocketMapButton(LearningPathPurpose::learn));
    row->addWidget(new PocketMapButton(LearningPathPurpose::review));
    row->addStretch();
    col->addSpacing(8);
    col->addLayout(row);
    col->addSpacing(8);
    auto* small = new QHBoxLayout;
    small->addWidget(new StateChip(QStringLiteral("قيد التعلّم"), Qt::white, QColor::fromRgba(0xFF5B7BF0)));
    // The top byte is alpha: 0x22 is 34 of 255, so the second colour is a tint of about 13
    // percent.
    small->addWidget(new StateChip(QStringLiteral("منجزة"), QColor::fromRgba(0xFF0B7C6F), QColor::fromRgba(0x2214B8A6)));
    small->addWidget(new RotatedGem(22, QColor::fromRgba(0xFF5B7BF0), QColor::fromRgba(0xFF3450C0), QStringLiteral("5")));
    small->addWidget(new PlanDueText(QStringLiteral("12 جذرًا مستحقًا اليوم"), 13));
    small->addStretch();
    col->addLayout(small);
    auto* bar = new ThinBar(0.62, {QColor::fromRgba(0xFF14B8A6), QColor::fromRgba(0xFF5B7BF0)});
    col->addSpacing(8);
    col->addWidget(bar);
    col->addSpacing(8);
    col->addWidget(new DashedAddCard(QStringLiteral("ابنِ رحلتك"), QStringLiteral("اختر المراحل بنفسك"), [] {}, 96));
    col->addStretch();
    page->resize(width, 760);
    return page;
}

TEST_F(RailViewsTest, Gallery) {
    for (int width : {390, 1280}) {
        for (const char* look : {"light", "dark", "review"}) {
            // The review look uses the light theme; its own colours come from
            // RevisionTheme::apply() on the page below.
            const bool dark = QString(look) == "dark";
            AppTheme::instance().mode = dark ? ThemeMode::dark : ThemeMode::light;
            // Waits for the end of the transition as well as for the new brightness, otherwise the
            // shot could catch colours halfway between the two themes.
            ASSERT_TRUE(FakeService::waitUntil([dark] { return AppTheme::instance().current().isDark() == dark && !AppTheme::instance().isTransitioning(); }));
        settle();
            settle();
            std::unique_ptr<QWidget> page(gallery(width));
            RevisionTheme::apply(page.get(), QString(look) == "review");
            QWidget frame;
            frame.resize(width, 760);
            // From here the frame would delete the page as its child, while the unique_ptr still
            // holds it. The reset at the end of the round settles that.
            page->setParent(&frame);
            frame.show();
            // setParent() hides a widget, and the frame is already on screen, so the page has to
            // be shown explicitly.
            page->show();
            settle();
            // A new QImage has undefined contents, so it is filled before anything is rendered
            // into it.
            QImage image(frame.size(), QImage::Format_ARGB32);
            image.fill(AppTheme::of(page.get()).colorScheme.surface);
            frame.render(&image);
            EXPECT_TRUE(testing_support::saveShot(image, QString("rail_%1_%2.png").arg(width).arg(look)));
            // Deletes the page while the frame still lives, which also takes it out of the frame's
            // children. The frame was declared later and is destroyed first, so without this line
            // the page would be deleted twice.
            page.reset();
        }
    }
}

}  // namespace
