// The jewel kit, the goals overview card over the learning-path service's observables and the
// words journey card over the shipped roots, the user's levels and the server's group counts.

#include "app/presentation/progress/widgets/goals_overview_card.widget.h"
#include "app/presentation/progress/widgets/words_journey_card.widget.h"
#include "platform/time/clock.h"
#include "tests/app/presentation/progress/progress_fixture.h"
#include "tests/support/user_input.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace progress_testing {

TEST(JewelKitTest, ChipCornersAndFillSteps) {
    QWidget host;
    auto* chip = new JewelIconChip(Jewel::blue(), 26, nullptr, &host);
    // The radius follows the size: 0.3 of 26.
    EXPECT_DOUBLE_EQ(chip->cornerRadius(), 7.8);

    platform::VirtualClock clock;
    platform::ScopedClock scoped{clock};
    AppTheme::instance().reduceMotion = false;
    // The painting callback does nothing, as the test looks only at the numbers that drive it.
    auto* fill = new AnimatedFill([](QPainter&, const QRectF&, double) {}, &host);
    fill->setValue(1.4);  // clamped
    host.show();
    EXPECT_DOUBLE_EQ(fill->value(), 1.0);
    // The target is set at once, but the drawn value stays at zero until the clock moves.
    EXPECT_DOUBLE_EQ(fill->current(), 0.0);
    // Twenty frames: beyond the middle of the way, but not yet at the end.
    for (int t = 0; t < 320; t += 16) clock.advance(16);
    const double midway = fill->current();
    EXPECT_GT(midway, 0.5);
    EXPECT_LT(midway, 1.0);
    // A new target in mid-flight starts from the value now drawn, so one frame later the fill has
    // only begun to shrink and does not restart from 0 or 1.
    fill->setValue(0.25);  // from where it stands
    clock.advance(16);
    EXPECT_LT(fill->current(), midway);
    for (int t = 0; t < AnimatedFill::kDurationMs + 64; t += 16) clock.advance(16);
    EXPECT_DOUBLE_EQ(fill->current(), 0.25);

    AppTheme::instance().reduceMotion = true;
    // With reduced motion the drawn value follows in the same call, without any step of the clock.
    fill->setValue(0.75);
    EXPECT_DOUBLE_EQ(fill->current(), 0.75);
    // This is a plain test without the fixture, so it puts the global flag back itself.
    AppTheme::instance().reduceMotion = false;
}

// A card that opens something is one button for a screen reader, named by its texts, and is
// reached by Tab and opened by Enter, the keypad's Enter or Space; a card that opens nothing
// takes no focus.
TEST(JewelKitTest, ATappableCardIsOneButtonReachedByTabAndOpenedByEnterOrSpace) {
    QWidget host;
    auto* col = new QVBoxLayout(&host);
    // A fixed starting point for Tab: it stands directly before the card in the focus order.
    auto* before = new QPushButton(QStringLiteral("قبل"));
    col->addWidget(before);
    auto* label = new QLabel(QStringLiteral("بطاقة الجواهر"));
    auto* card = new JewelCard(Jewel::blue(), label, QMargins(8, 8, 8, 8));
    int taps = 0;
    card->setOnTap([&] { ++taps; });
    col->addWidget(card);
    auto* still = new JewelCard(Jewel::cyan(), new QLabel(QStringLiteral("بلا فتح")), QMargins(8, 8, 8, 8));
    col->addWidget(still);
    host.resize(300, 300);
    host.show();
    // Keyboard focus is given only inside the active window.
    QApplication::setActiveWindow(&host);
    QCoreApplication::processEvents();
    EXPECT_EQ(still->focusPolicy(), Qt::NoFocus);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(card);
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->role(), QAccessible::Button);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("بطاقة الجواهر"));
    // The press that a screen reader sends runs the same action as a tap.
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(taps, 1);
    int expected = 1;
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        // Focus goes back to the first button for each key, so that Tab has to reach the card
        // again every time.
        before->setFocus(Qt::OtherFocusReason);
        testing_support::userKey(&host, Qt::Key_Tab);
        // Stops here if the focus is elsewhere, since the key below would then go to another
        // widget.
        ASSERT_EQ(QApplication::focusWidget(), card) << key;
        testing_support::userKey(&host, key);
        EXPECT_EQ(taps, ++expected) << key;
    }
}

using GoalsCardTest = ProgressTest;

namespace {

// The number of roots is given apart from the roots themselves, which the tests put into
// blockRoots; the two may differ on purpose.
PlanBlock block(qint64 id, const QString& title, qint64 position, qint64 roots) {
    PlanBlock b;
    b.id = id;
    b.title = title;
    b.position = position;
    b.effectiveRootsCount = roots;
    return b;
}

}  // namespace

TEST_F(GoalsCardTest, EmptyStatesAndTheirButtons) {
    auto* card = mount(new GoalsOverviewCard);
    // Without an active plan the card invites the user to begin.
    EXPECT_FALSE(card->showsStage());
    EXPECT_EQ(card->emptyTitle(), "ابدأ رحلتك في التعلّم");
    EXPECT_EQ(card->emptyText(), "اختر خطة تعلّم لتتابع مراحلها هنا خطوة بخطوة.");
    EXPECT_EQ(card->emptyButton()->text(), "ابدأ الآن");
    EXPECT_TRUE(card->watermark().isEmpty());

    LearningPathState& learn = paths->state(LearningPathPurpose::learn);
    LearningPlan plan;
    plan.id = 4;
    learn.activePlan = plan;
    // A plan without its stages is not taken for a finished one, otherwise the congratulation
    // would show while the stages are still loading.
    EXPECT_FALSE(card->isCompletedState());  // the structure has not arrived
    PlanResolvedStructure structure;
    structure.blocks = {block(1, "الأولى", 1, 2)};
    learn.activeStructure = structure;
    learn.blockRoots.insert(1, {"كتب", "علم"});
    // Both roots count as learned, the familiar one at 0.5 as well, so the only stage stands at 2
    // of 2.
    setProgress({{"كتب", 2}, {"علم", 0.5}});
    EXPECT_FALSE(card->showsStage());
    EXPECT_TRUE(card->isCompletedState());
    EXPECT_EQ(card->emptyTitle(), "أتممت كل مراحل رحلتك");
    EXPECT_EQ(card->emptyText(), "ما شاء الله. اختر خطة جديدة لتواصل رحلتك في التعلم.");
    // The same button serves both empty states; only its text tells a first plan from a further
    // one.
    EXPECT_EQ(card->emptyButton()->text(), "اختر خطة");
}

TEST_F(GoalsCardTest, FirstOpenStageWithItsCount) {
    AppTheme::instance().reduceMotion = true;
    LearningPathState& learn = paths->state(LearningPathPurpose::learn);
    LearningPlan plan;
    plan.id = 4;
    learn.activePlan = plan;
    PlanResolvedStructure structure;
    // The first stage has no roots, so nothing in it could ever be learned; it must not hold the
    // journey up.
    structure.blocks = {block(1, "فارغة", 1, 0), block(2, "الثانية", 2, 20), block(3, "الثالثة", 3, 20)};
    learn.activeStructure = structure;
    QStringList stageRoots;
    QList<std::pair<QString, double>> levels;
    // Roots 0 to 3 are at 0.5 and the rest at 2. The first five rows therefore mix both levels,
    // and all five count as learned.
    for (int i = 0; i < 25; ++i) {
        stageRoots << QStringLiteral("ج%1").arg(i);
        levels.append({QStringLiteral("ج%1").arg(i), i < 4 ? 0.5 : 2.0});
    }
    // 25 roots are listed under a stage whose count is 20, which is what the cap is tested with
    // below.
    learn.blockRoots.insert(2, stageRoots);
    QStringList later;
    for (int i = 0; i < 20; ++i) later << QStringLiteral("ر%1").arg(i);
    learn.blockRoots.insert(3, later);
    setProgress(levels.mid(0, 5));  // five learned, one of them familiar
    auto* card = mount(new GoalsOverviewCard);
    ASSERT_TRUE(card->showsStage());
    EXPECT_EQ(card->stage()->title, "الثانية");  // the empty stage is passed over
    EXPECT_EQ(card->countText(), QStringLiteral("\u200E5/20"));
    // 5 of 20, measured against the stage's own count and not against the 25 listed roots.
    EXPECT_DOUBLE_EQ(card->fraction(), 0.25);
    EXPECT_DOUBLE_EQ(card->stageFill()->current(), 0.25);  // at once without motion
    EXPECT_EQ(card->watermark(), "route");
    {
        // The bar fills from the start of the Arabic page: its right end.
        AnimatedFill* fill = card->stageFill();
        // On a transparent picture, the alpha of a pixel tells whether the bar painted there.
        QImage bar(fill->size(), QImage::Format_ARGB32_Premultiplied);
        bar.fill(Qt::transparent);
        fill->render(&bar, {}, {}, QWidget::DrawChildren);  // the fill alone, without a background
        // Keeps the two sampled points well apart: a quarter of the bar reaches the right one but
        // not the left one.
        ASSERT_GT(bar.width(), 40);
        const int y = bar.height() / 2;
        EXPECT_GT(qAlpha(bar.pixel(bar.width() - 6, y)), 0) << "the start end is filled";
        EXPECT_EQ(qAlpha(bar.pixel(5, y)), 0) << "the far end is not";
    }

    setProgress(levels);  // 25 learned: capped at 20, the stage is done
    ASSERT_TRUE(card->showsStage());
    EXPECT_EQ(card->stage()->title, "الثالثة");
    // None of the third stage's roots has a level yet, so its count begins at zero.
    EXPECT_EQ(card->countText(), QStringLiteral("\u200E0/20"));
    click(card->stageView());
    EXPECT_EQ(routeNames(), QStringList({"/main", "/learning-path"}));
}

// The stage row is one button named by the heading, the stage and its count, and Space or
// Enter opens the plans as a tap does.
TEST_F(GoalsCardTest, TheStageIsOneButtonOpenedFromTheKeyboard) {
    AppTheme::instance().reduceMotion = true;
    LearningPathState& learn = paths->state(LearningPathPurpose::learn);
    LearningPlan plan;
    plan.id = 4;
    learn.activePlan = plan;
    PlanResolvedStructure structure;
    structure.blocks = {block(1, "الأولى", 1, 2)};
    learn.activeStructure = structure;
    learn.blockRoots.insert(1, {"كتب", "علم"});
    setProgress({{"كتب", 2}});
    auto* card = mount(new GoalsOverviewCard);
    ASSERT_TRUE(card->showsStage());
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(card->stageView());
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->role(), QAccessible::Button);
    // The numbers are words here, "1 of 2", instead of the "1/2" drawn on the card: one of the two
    // roots has a level.
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("رحلتك في التعلّم، المرحلة 1: الأولى، 1 من 2"));
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        card->stageView()->setFocus(Qt::TabFocusReason);
        // Stops here if the row cannot take focus, as the key would then prove nothing.
        ASSERT_TRUE(card->stageView()->hasFocus());
        testing_support::userKey(card->stageView(), key);
        settle();
        EXPECT_EQ(routeNames(), QStringList({"/main", "/learning-path"})) << key;
        // Back to the first page, so that each key starts from the same stack.
        root->nav().offAll(QStringLiteral("/main"));
        settle();
    }
}

TEST_F(GoalsCardTest, SignedOutWarmUpAsksNothing) {
    auto* card = mount(new GoalsOverviewCard);
    settle();
    EXPECT_FALSE(card->showsStage());
    // Looks through all requests since the set-up by a part of their path, so a call made by the
    // service itself would be found as well.
    for (const auto& r : service.requests()) EXPECT_FALSE(r.rawPath.contains("learning-path")) << r.rawPath.constData();
}

TEST(WordsGroupTest, BoundsAndRequestBodies) {
    const QList<WordsGroup>& g = WordsGroup::all();
    // Gives the index of the first group that takes a root with this count, or -1 when none does.
    const auto groupOf = [&](qint64 count) {
        RootModel r;
        r.root = QStringLiteral("x");
        r.count = count;
        for (int i = 0; i < g.size(); ++i)
            if (g[i].matches(r)) return i;
        return -1;
    };
    // Both sides of each bound: over 40, 11 to 40, 6 to 10, 2 to 5, and exactly 1.
    EXPECT_EQ(groupOf(41), 0);
    EXPECT_EQ(groupOf(40), 1);
    EXPECT_EQ(groupOf(11), 1);
    EXPECT_EQ(groupOf(10), 2);
    EXPECT_EQ(groupOf(6), 2);
    EXPECT_EQ(groupOf(5), 3);
    EXPECT_EQ(groupOf(2), 3);
    EXPECT_EQ(groupOf(1), 4);
    // A root that does not occur belongs to no group.
    EXPECT_EQ(groupOf(0), -1);
    // An open bound and a single count are both sent as "not a range", each with its own key.
    EXPECT_EQ(g.first().toRequestModel().toRequestJson(),
              (OrderedJsonMembers{{"greater_than", 40}, {"is_range", false}}));
    EXPECT_EQ(g.last().toRequestModel().toRequestJson(), (OrderedJsonMembers{{"equal", 1}, {"is_range", false}}));
    // Small shares keep one decimal, as 3 of 1654 is 0.18% and would otherwise read 0%; 200 of
    // 1654 is 12.1% and is shown whole. A total of zero gives 0% without a division.
    EXPECT_EQ(WordsJourneyCard::percentLabel(3, 1654), "0.2%");
    EXPECT_EQ(WordsJourneyCard::percentLabel(200, 1654), "12%");
    EXPECT_EQ(WordsJourneyCard::percentLabel(0, 0), "0%");
}

using WordsJourneyCardTest = ProgressTest;

TEST_F(WordsJourneyCardTest, GroupsFromTheShippedRootsWithFakeProgress) {
    AppTheme::instance().reduceMotion = true;
    // The server counts more roots in the first group than the seed holds and fewer in the last.
    heatmapAnswer = QJsonArray{QJsonObject{{"roots_count", 5000}}, QJsonObject{}, QJsonObject{{"roots_count", "3"}},
                               QJsonObject{}, QJsonObject{{"roots_count", 1}}};
    auto* card = mount(new WordsJourneyCard);
    // The answer was set before mounting, because the card starts loading as soon as it is
    // mounted.
    EXPECT_TRUE(card->isLoading());
    ASSERT_TRUE(FakeService::waitUntil([&] { return !card->isLoading(); }, 20000));
    const QList<RootModel> all = index->allRoots;
    // Makes sure that the shipped database was really read, since the comparisons below would also
    // hold for an empty list.
    ASSERT_GT(all.size(), 1000);
    EXPECT_EQ(card->total(), all.size());
    EXPECT_EQ(heatmapRequests, 1);
    // One request carries all five groups, in the order in which the answers come back.
    const QJsonArray items = heatmapBody.value("items").toArray();
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[0].toObject(), (QJsonObject{{"greater_than", 40}, {"is_range", false}}));
    EXPECT_EQ(items[4].toObject(), (QJsonObject{{"equal", 1}, {"is_range", false}}));

    // Counts the members of each group here as well, to have a figure that does not come from the
    // card.
    QList<int> members(5, 0);
    for (const RootModel& r : all)
        for (int i = 0; i < 5; ++i)
            if (WordsGroup::all()[i].matches(r)) ++members[i];
    EXPECT_EQ(card->groups()[0].total, 5000);
    // An answer without a count leaves the number found in the database.
    EXPECT_EQ(card->groups()[1].total, members[1]);
    // The larger of the two figures wins, and a count sent as text is read as a number.
    EXPECT_EQ(card->groups()[2].total, std::max(3, members[2]));
    EXPECT_EQ(card->groups()[4].total, members[4]);  // a smaller server count gives way

    // Learn a frequent root, a familiar one and a single-occurrence one; level 1 is not learned.
    QString frequent, once, another;
    // The walk takes two different roots above 40, as the second is looked for only once the first
    // is found, and one root that occurs exactly once.
    for (const RootModel& r : all) {
        if (!r.root) continue;
        if (frequent.isEmpty() && r.count > 40) frequent = *r.root;
        else if (another.isEmpty() && r.count > 40) another = *r.root;
        if (once.isEmpty() && r.count == 1) once = *r.root;
    }
    setProgress({{frequent, 3}, {another, 0.5}, {once, 1}});
    // Levels 3 and 0.5 count, level 1 does not: familiar is learned, merely read is not.
    EXPECT_EQ(card->groups()[0].learned, 2);
    EXPECT_EQ(card->groups()[4].learned, 0);
    EXPECT_EQ(card->learned(), 2);
    // The learned count comes from the user's levels and the total from the server.
    EXPECT_EQ(card->legendText(0), QStringLiteral("الأكثر تكرارًا \u200E2/5000"));
    EXPECT_EQ(heatmapRequests, 1);  // changes of progress ask nothing

    click(card);  // the full heatmap goes through the deep links, absent here: nothing opens
    EXPECT_EQ(routeNames(), QStringList({"/main"}));
}

TEST_F(WordsJourneyCardTest, FailedCountsFallBackAndEmptyRootsOfferARetry) {
    AppTheme::instance().reduceMotion = true;
    // Registered again for the same path, so that the count request now fails.
    service.on("POST", "/v2/root/occurrences-aggregation", [this](const FakeRequest&) {
        ++heatmapRequests;
        return FakeResponse::json(QJsonObject{{"message", "down"}}, 500);
    });
    withoutOfflineDatabase();
    // The fixture's index was built while the database was still there, so the service and its
    // controller are made anew.
    indexService = std::make_shared<RootIndexService>(quranService.get(), topics.get());
    // The old controller leaves the registry before the new one takes its place; the card must
    // find the one without data. TearDown waits on the index member, so that is replaced too.
    platform::Registry::instance().remove<RootIndexController>({}, true);
    index = std::make_shared<RootIndexController>(indexService, quranService, learning, nullptr, auth);
    platform::Registry::instance().put<RootIndexController>(index);
    auto* card = mount(new WordsJourneyCard);
    ASSERT_TRUE(FakeService::waitUntil([&] { return !card->isLoading(); }, 20000));
    EXPECT_TRUE(card->needsRetry());
    EXPECT_FALSE(card->retryButton()->isHidden());
    // With no roots at all the share is 0 of 0.
    EXPECT_EQ(card->percentLabel(), "0%");
    card->retryButton()->click();
    // Checked before any event is handled: the press itself puts the card back into loading.
    EXPECT_TRUE(card->isLoading());
    ASSERT_TRUE(FakeService::waitUntil([&] { return !card->isLoading(); }, 20000));
    // The cause is still there, so the second failure must offer the button again and not leave
    // the card loading.
    EXPECT_TRUE(card->needsRetry());
}

TEST_F(WordsJourneyCardTest, TheRetryFitsItsRowBesideTheFailureTextAndAboveTheLink) {
    AppTheme::instance().reduceMotion = true;
    withoutOfflineDatabase();
    indexService = std::make_shared<RootIndexService>(quranService.get(), topics.get());
    platform::Registry::instance().remove<RootIndexController>({}, true);
    index = std::make_shared<RootIndexController>(indexService, quranService, learning, nullptr, auth);
    platform::Registry::instance().put<RootIndexController>(index);
    // Four cards in all, a narrow and a wide one in each theme, since text wrapping and colours
    // both change what is painted.
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        for (const int width : {360, 700}) {
            SCOPED_TRACE(testing::Message() << width << (mode == ThemeMode::dark ? " dark" : " light"));
            AppTheme::instance().mode = mode;
            auto* card = mount(new WordsJourneyCard, width);
            ASSERT_TRUE(FakeService::waitUntil([&] { return !card->isLoading(); }, 20000));
            ASSERT_TRUE(card->needsRetry());
            // The card was sized while still loading; the failure state has its own height at this
            // width.
            card->resize(width, card->heightForWidth(width));
            settle();
            QPushButton* retry = card->retryButton();
            ASSERT_TRUE(retry->isVisible());
            // The row under the header (44) and its gap (12) is 44 high; the link comes 4 below it.
            const QRect button = retry->geometry();
            EXPECT_GE(button.top(), 44 + 12);
            // bottom() is the last row inside the rectangle, so 1 is added to get the edge.
            EXPECT_LE(button.bottom() + 1, 44 + 12 + 44);
            // The link's gap of 4 must still end inside the body, otherwise the link would have no
            // room.
            EXPECT_LT(button.bottom() + 1 + 4, retry->parentWidget()->height());
            // The failure text is drawn beside the button, never under it: the body alone leaves
            // the button's place in its row blank.
            QWidget* body = retry->parentWidget();
            QImage ink(body->size(), QImage::Format_ARGB32_Premultiplied);
            ink.fill(Qt::transparent);
            // Hidden while the body is painted, so that the button's own pixels are not taken for
            // text.
            retry->hide();
            body->render(&ink, QPoint(), QRegion(), QWidget::RenderFlags());
            retry->show();
            int covered = 0;
            // Counts the pixels in the button's place that are clearly painted; an alpha up to 40
            // passes as a faint tint or a smoothed edge.
            for (int y = button.top(); y <= button.bottom(); ++y)
                for (int x = button.left(); x <= button.right(); ++x) covered += qAlpha(ink.pixel(x, y)) > 40;
            EXPECT_EQ(covered, 0);
            // And it shows: some of it stands beside the button.
            int beside = 0;
            // The same rows over the full width, leaving out the button and 8 pixels on either
            // side. Without this check a text that is not drawn at all would pass the one above.
            for (int y = button.top(); y <= button.bottom(); ++y)
                for (int x = 0; x < body->width(); ++x)
                    if (!button.adjusted(-8, 0, 8, 0).contains(x, y)) beside += qAlpha(ink.pixel(x, y)) > 40;
            EXPECT_GT(beside, 0);
            // Removed before the next one is mounted, as all of them would lie at the same place
            // in the root.
            delete card;
        }
    }
    AppTheme::instance().mode = ThemeMode::light;
}

TEST(JewelKitTest, ASoftShadowFromItsPictureMatchesTheShadowDrawnStraight) {
    struct Case {
        QRectF rect;
        double radius, dy, blur;
        QColor color;
        qreal dpr;
        QPointF painterAt;  // the painter's translation (a child's place in a grab)
    };
    // The cases vary what a stored picture could get wrong: the position within a pixel, the pixel
    // ratio, a moved painter and a colour so faint that rounding shows.
    const Case cases[] = {
        {{12, 10, 300, 180}, 16, 4, 14, QColor(0x43, 0x63, 0xD8, 0x21), 1, {}},  // a card
        {{12.5, 10.25, 300, 180}, 16, 4, 14, QColor(0x43, 0x63, 0xD8, 0x21), 1, {}},  // within a pixel
        {{40, 30, 26, 26}, 7.8, 3, 8, QColor(0x43, 0x63, 0xD8, 0x59), 2, {}},        // a chip at 2x
        {{8, 6, 200, 90}, 12, 1, 4, QColor(0, 0, 0, 0x50), 1.5, {3.5, 7}},            // at 1.5x, moved
        {{20, 20, 120, 60}, 24, 3, 8, QColor(0, 0, 0, 0x10), 1, {0.3, -2.6}},         // a faint one
    };
    for (const Case& c : cases) {
        // Draws one shadow on white, either in steps straight onto the picture or through the
        // stored one; everything else is equal, so a difference can come only from the way of
        // drawing.
        auto shot = [&](bool straight, QPointF shift) {
            // The size is in device pixels: at 1.5 the 360 by 240 area becomes 540 by 360.
            QImage img((QSizeF(360, 240) * c.dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
            img.setDevicePixelRatio(c.dpr);
            img.fill(Qt::white);
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(c.painterAt + shift);
            (straight ? paintSoftShadowSteps : paintSoftShadow)(p, c.rect, c.radius, c.color, c.dy, c.blur);
            return img;
        };
        // The second one of a size comes from the first one's picture, a few pixels away.
        for (const QPointF shift : {QPointF(0, 0), QPointF(5, 3)}) {
            const QImage expected = shot(true, shift), drawn = shot(false, shift);
            int off = 0, ink = 0;
            for (int y = 0; y < expected.height(); ++y)
                for (int x = 0; x < expected.width(); ++x) {
                    const QRgb a = expected.pixel(x, y), b = drawn.pixel(x, y);
                    // A pixel is off when its worst colour channel differs by more than 2 of 255;
                    // less than that is rounding in the blending.
                    off += std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))}) > 2;
                    // Counts the pixels that the straight shadow darkens, so that two blank
                    // pictures cannot pass as equal.
                    ink += a != qRgb(255, 255, 255);
                }
            EXPECT_EQ(off, 0) << c.rect.x() << "," << c.dpr;
            EXPECT_GT(ink, 100) << c.rect.x() << "," << c.dpr;
        }
    }
}

TEST(JewelKitTest, ASoftShadowResizedAcrossWidthsComesFromOnePictureAndMatchesTheStraightOne) {
    // A window dragged wider gives the cards a new width in every frame: each is drawn from the
    // picture of the corners, its straight middles stretched, and looks as the straight shadow.
    const QColor color(0x43, 0x63, 0xD8, 0x21);
    for (const qreal dpr : {1.0, 2.0}) {
        // The counter runs on from earlier drawings, so only its growth within this pixel ratio is
        // looked at.
        const int before = softShadowPicturesMade();
        // Grows by 3 from 0 to 21. The height follows by whole steps of one, from 180 to 187,
        // through the integer division.
        for (int grow = 0; grow < 24; grow += 3) {
            // The corner stays at the same fraction of a pixel for all sizes; another fraction
            // could need a picture of its own.
            const QRectF rect(12.5, 10.25, 300 + grow, 180 + grow / 3);
            auto shot = [&](bool straight) {
                QImage img((QSizeF(360, 240) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
                img.setDevicePixelRatio(dpr);
                img.fill(Qt::white);
                QPainter p(&img);
                p.setRenderHint(QPainter::Antialiasing);
                (straight ? paintSoftShadowSteps : paintSoftShadow)(p, rect, 16, color, 4, 14);
                return img;
            };
            const QImage expected = shot(true), drawn = shot(false);
            int off = 0;
            for (int y = 0; y < expected.height(); ++y)
                for (int x = 0; x < expected.width(); ++x) {
                    const QRgb a = expected.pixel(x, y), b = drawn.pixel(x, y);
                    off += std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))}) > 2;
                }
            // The stretched middle must match at every width, not only at the size for which the
            // picture was made.
            EXPECT_EQ(off, 0) << grow << " at " << dpr;
        }
        // Eight sizes, one place within a pixel: a picture or two, not one a size.
        EXPECT_LE(softShadowPicturesMade() - before, 2) << dpr;
    }
}

}  // namespace progress_testing
