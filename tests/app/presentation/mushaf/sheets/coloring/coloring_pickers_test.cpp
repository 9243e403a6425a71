// The root and group pickers over the shipped roots and a topic index of the fake service: the
// root filter, the group steps, the names and keys a picked group is stored under, and what the
// colouring sheet records.
#include "tests/app/presentation/mushaf/sheets/coloring/coloring_fixture.h"
#include "app/presentation/shared/glass/mushaf_glass_views.h"

namespace {

using namespace coloring_testing;

// Opens either picker from a detached coroutine and keeps its answer. Both openers reset their
// answer and done first, so a test can open pickers one after another; done is separate because a
// picker closed without a choice leaves the optional empty.
class ColoringPickersTest : public ColoringTest {
protected:
    RootPickerSheet* openRootPicker() {
        rootAnswer.reset();
        done = false;
        auto run = [](ColoringPickersTest* self) -> QCoro::Task<> {
            auto shown = RootPickerSheet::show();
            self->rootAnswer = co_await std::move(shown);
            self->done = true;
        };
        run(this);
        RootPickerSheet* sheet = nullptr;
        // The predicate looks the sheet up again at each poll, since it does not exist at first,
        // and also waits for its roots. On a timeout the expectation fails and the result may be
        // null or still loading, so callers assert it.
        EXPECT_TRUE(waitUntil([&] {
            sheet = named<RootPickerSheet>(QStringLiteral("rootPicker"));
            return sheet && !sheet->loading();
        }));
        return sheet;
    }
    GroupPickerSheet* openGroupPicker() {
        groupAnswer.reset();
        done = false;
        auto run = [](ColoringPickersTest* self) -> QCoro::Task<> {
            auto shown = GroupPickerSheet::show();
            self->groupAnswer = co_await std::move(shown);
            self->done = true;
        };
        run(this);
        GroupPickerSheet* sheet = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            sheet = named<GroupPickerSheet>(QStringLiteral("groupPicker"));
            // Loaded means that the request has ended, not that it brought anything: the test with
            // a 503 answer gets through this wait too and then finds an empty list.
            return sheet && sheet->topicIndexesLoaded();
        }));
        return sheet;
    }
    // Rows are told apart by object name, and the search goes through the whole subtree of the
    // given widget. Passing a type's card instead of the sheet therefore limits the titles to that
    // type.
    QStringList rowTitles(QWidget* in, const QString& name) {
        QStringList out;
        for (PickerRow* r : in->findChildren<PickerRow*>(name)) out << r->title();
        return out;
    }
    std::optional<QString> rootAnswer;
    std::optional<bool> groupAnswer;
    bool done = false;
};

// A bottom sheet takes its height from its content, so a filter that leaves few rows or none could
// shrink it until the head no longer fits. The test runs through several queries on the same open
// sheet, ending with the empty one that brings the full list back.
TEST_F(ColoringPickersTest, TheRootPickerKeepsItsTitleAndFieldWhileAFilterLeavesFewRows) {
    resizeWindow({560, 900});  // a bottom sheet
    RootPickerSheet* sheet = openRootPicker();
    ASSERT_TRUE(sheet);
    QWidget* title = sheet->findChild<MushafSheetTitle*>();
    ASSERT_TRUE(title);
    for (const char* query : {"رحم", "ءمن", "zzz", ""}) {
        SCOPED_TRACE(query);
        search_testing::typeInto(sheet->searchField()->lineEdit(), QString());
        sheet->setQuery(QString::fromUtf8(query));
        settle();
        // Both rectangles are mapped into the sheet's coordinates, so they can be compared with
        // its rect and with the height it asks for.
        const QRect field(sheet->searchField()->mapTo(sheet, QPoint()), sheet->searchField()->size());
        const QRect head(title->mapTo(sheet, QPoint()), title->size());
        EXPECT_TRUE(sheet->rect().contains(head)) << sheet->height();
        EXPECT_TRUE(sheet->rect().contains(field)) << sheet->height();
        EXPECT_TRUE(sheet->searchField()->isVisible());
        // The requested height must reach the field's last pixel row; being visible at the current
        // height would not show that.
        EXPECT_GE(sheet->heightForWidth(sheet->width()), field.bottom());
    }
}

// Covers the filter's rules, the empty text and the way from a typed query to the answer. A query
// is trimmed and compared as it stands, so neither a vowel mark nor a hamza in it is dropped to
// find more roots.
TEST_F(ColoringPickersTest, TheRootPickerFiltersByAPlainSubstring) {
    RootPickerSheet* sheet = openRootPicker();
    ASSERT_TRUE(sheet);
    // A lower bound shows that the shipped list is in use without tying the test to its exact
    // length.
    ASSERT_GT(sheet->allRoots().size(), 1000);
    EXPECT_EQ(sheet->shownRoots().size(), sheet->allRoots().size());
    // Rows are made near the view only.
    EXPECT_LT(sheet->list()->builtRows().size(), 80);
    testing_support::saveShot(windowShot(), QStringLiteral("root-picker.png"));
    struct Case {
        const char* query;
        bool finds;
    };
    // The second query matches after its blanks are trimmed. The third carries a vowel mark after
    // its first letter, so it is not a substring of the bare root.
    for (const Case& c : {Case{"رحم", true}, Case{"  رحم ", true}, Case{"رَحم", false}, Case{"ءمن", false}}) {
        SCOPED_TRACE(c.query);
        sheet->setQuery(QString::fromUtf8(c.query));
        bool found = false;
        for (const RootModel& r : sheet->shownRoots()) {
            found |= r.root == QString::fromUtf8("رحم");
            // This holds trivially when nothing is shown, which is why the wanted root is checked
            // separately through found.
            EXPECT_TRUE(r.root->contains(QString::fromUtf8(c.query).trimmed()));
        }
        EXPECT_EQ(found, c.finds);
    }
    // Latin letters in any case (none of the roots has them) and the empty list's text.
    const QList<RootModel> latin{RootModel{QStringLiteral("Abc"), {}, 2}, RootModel{QStringLiteral("xyz"), {}, 1}};
    // " aB " is trimmed to "aB", which is found in "Abc" when case is ignored and not in "xyz", so
    // one root is left.
    EXPECT_EQ(RootPickerSheet::filterRoots(latin, QStringLiteral(" aB ")).size(), 1);
    sheet->setQuery(QStringLiteral("zzz"));
    EXPECT_TRUE(sheet->shownRoots().isEmpty());
    auto* message = named<QLabel>(QStringLiteral("picker.message"), sheet);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text(), QString::fromUtf8("لا توجد نتائج"));
    testing_support::saveShot(windowShot(), QStringLiteral("root-picker-empty.png"));
    // Typing narrows the list; a row's tap answers its root.
    sheet->setQuery(QString());
    // The query was set to empty just before, so the narrowing seen here has to come through the
    // field's own typing path.
    search_testing::typeInto(sheet->searchField()->lineEdit(), QString::fromUtf8("رحم"));
    settle();
    ASSERT_FALSE(sheet->shownRoots().isEmpty());
    PickerRow* row = sheet->list()->rowAt(0);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->subtitle(), QString::number(sheet->shownRoots()[0].count) + QString::fromUtf8(" مرة"));
    // Copied before the click, because the answer closes the sheet and the row may be gone with it
    // by the time the title is compared.
    const QString title = row->title();
    row->click();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(rootAnswer, std::optional<QString>(title));
}

// Picks three times from the same index, with a new picker each time while the configuration keeps
// what was stored. The key is built from ids and not from names, so the way a topic was reached
// may change its stored name but not its key.
TEST_F(ColoringPickersTest, ATopicIsStoredByTypeOrAloneUnderOneKey) {
    GroupPickerSheet* sheet = openGroupPicker();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->titleText(), QString::fromUtf8("اختر مجموعة من الفهرس"));
    EXPECT_EQ(rowTitles(sheet, "groupPicker.index"), QStringList{QString::fromUtf8("الفهرس الموضوعي")});
    ASSERT_TRUE(named<PickerRow>(QStringLiteral("groupPicker.userGroups"), sheet));
    testing_support::saveShot(windowShot(), QStringLiteral("group-picker-sources.png"));
    named<PickerRow>(QStringLiteral("groupPicker.index"), sheet)->click();
    // The index's content is fetched after the tap, so the step alone is not enough: its rows
    // exist once loading has ended as well.
    ASSERT_TRUE(waitUntil([&] { return sheet->step() == 1 && !sheet->loading(); }));
    EXPECT_EQ(sheet->titleText(), QString::fromUtf8("الفهرس الموضوعي"));
    // The type's rows: the whole type, then each topic with roots (the empty one is left out).
    auto* type = named<TypeSectionCard>(QStringLiteral("groupPicker.type"), sheet);
    ASSERT_TRUE(type);
    // The type's rows are read after its card has been opened through the header.
    type->header()->click();
    settle(2);
    EXPECT_EQ(rowTitles(type, "groupPicker.wholeType"), QStringList{QString::fromUtf8("الكل - الصفات")});
    EXPECT_EQ(rowTitles(type, "groupPicker.typeTopic"), QStringList{QString::fromUtf8("الرحمة")});
    // The flat list uses another object name than the rows inside a type, so "الرحمة" is found
    // once here although it is on the sheet twice.
    EXPECT_EQ(rowTitles(sheet, "groupPicker.topic"), QString::fromUtf8("الرحمة,العلم").split(','));
    testing_support::saveShot(windowShot(), QStringLiteral("group-picker-topics.png"));
    named<PickerRow>(QStringLiteral("groupPicker.typeTopic"), type)->click();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(groupAnswer, std::optional<bool>(true));
    ASSERT_EQ(config->groupNames().size(), 1u);
    // Index 7 and topic 71 give this key. The type's id 3 has no part in it, and that is what lets
    // the flat list address the same entry later.
    EXPECT_EQ(config->groupNames()[0].first, QStringLiteral("topic_index_7_topic_71"));
    EXPECT_EQ(config->groupNames()[0].second, QString::fromUtf8("الصفات - الرحمة"));
    EXPECT_EQ(config->groupRoots()[0].second, QString::fromUtf8("رحم,رأف").split(','));
    EXPECT_EQ(config->groupColors()[0].second.rgba(), 0xFFFF6F61u);

    // The same topic from the flat list replaces it under the same key, with its name alone.
    sheet = openGroupPicker();
    // Chosen by a direct call, since the tap on the index row has been covered above.
    sheet->selectTopicIndex(sheet->topicIndexes().first());
    ASSERT_TRUE(waitUntil([&] { return !sheet->loading() && sheet->topicIndexData(); }));
    named<PickerRow>(QStringLiteral("groupPicker.topic"), sheet)->click();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // Still one entry, so the second pick overwrote the first and did not append.
    ASSERT_EQ(config->groupNames().size(), 1u);
    EXPECT_EQ(config->groupNames()[0].second, QString::fromUtf8("الرحمة"));
    const QString stored = colorStorage.getString("index_groups").value_or(QString());
    // The quotation marks are part of the search, so the key must be stored as a complete string;
    // a longer key that merely begins the same way would not match.
    EXPECT_TRUE(stored.contains(QString::fromUtf8("\"topic_index_7_topic_71\""))) << stored.toStdString();

    // A whole type: its roots in order, named with " - الكل", and the next palette entry.
    sheet = openGroupPicker();
    sheet->selectTopicIndex(sheet->topicIndexes().first());
    ASSERT_TRUE(waitUntil([&] { return !sheet->loading() && sheet->topicIndexData(); }));
    named<PickerRow>(QStringLiteral("groupPicker.wholeType"), sheet)->click();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_EQ(config->groupNames().size(), 2u);
    EXPECT_EQ(config->groupNames()[1].first, QStringLiteral("topic_index_7_type_3"));
    // The stored name puts the type first, while the row's title above reads the other way round,
    // "الكل - الصفات".
    EXPECT_EQ(config->groupNames()[1].second, QString::fromUtf8("الصفات - الكل"));
    // One group is stored at this point, so the second palette entry is used; replacing the topic
    // earlier did not use one up.
    EXPECT_EQ(config->groupColors()[1].second.rgba(), 0xFF88B04Bu);
}

// The first picker meets an empty group list and goes back step by step until it closes. The
// second sees groups that were given in between, and a tap stores one of them.
TEST_F(ColoringPickersTest, TheUserGroupsStepAndGoingBack) {
    GroupPickerSheet* sheet = openGroupPicker();
    sheet->selectUserGroups();
    ASSERT_TRUE(waitUntil([&] { return !sheet->loading(); }));
    EXPECT_EQ(sheet->titleText(), QString::fromUtf8("اختر المجموعة"));
    ASSERT_TRUE(named<GlassIconButton>(QStringLiteral("groupPicker.newGroup"), sheet));
    auto* message = named<QLabel>(QStringLiteral("picker.message"), sheet);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text(), QString::fromUtf8("لا توجد مجموعات مستخدم. أنشئ مجموعة من أدوات الجذور."));
    // Back at step 1 returns to the sources; at step 0 it closes with nothing.
    named<GlassIconButton>(QStringLiteral("groupPicker.back"), sheet)->click();
    settle(2);
    EXPECT_EQ(sheet->step(), 0);
    // Going back also clears the chosen kind of group, so the sources step starts afresh.
    EXPECT_FALSE(sheet->groupType());
    EXPECT_FALSE(named<GlassIconButton>(QStringLiteral("groupPicker.newGroup"), sheet));
    named<GlassIconButton>(QStringLiteral("groupPicker.back"), sheet)->click();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // done is set while the answer is empty, which is how closing without a choice is told from a
    // pick.
    EXPECT_FALSE(groupAnswer);

    // The first group has a blank entry among its three roots, which must neither be counted nor
    // stored. The second has no roots at all.
    groups->groups = {userGroup(4, QString::fromUtf8("مفرداتي"), {"رحم", "", "علم"}), userGroup(5, QString::fromUtf8("فارغة"), {})};
    GroupModel progress = userGroup(0, QString::fromUtf8("التقدم"), {"كتب"});
    progress.type = QString::fromLatin1(GroupModel::kDynamicType);
    groups->groups.append(progress);
    sheet = openGroupPicker();
    sheet->selectUserGroups();
    ASSERT_TRUE(waitUntil([&] { return !sheet->loading(); }));
    QList<PickerRow*> rows = sheet->findChildren<PickerRow*>(QStringLiteral("groupPicker.group"));
    ASSERT_EQ(rows.size(), 2);
    ASSERT_TRUE(rows[0]->badge());
    // The group was given three entries and userGroup set its rootsCount to 3, so a badge of 2
    // shows that the blank one is left out of the count.
    EXPECT_EQ(rows[0]->badge()->text(), QStringLiteral("2"));
    testing_support::saveShot(windowShot(), QStringLiteral("group-picker-users.png"));
    rows[0]->click();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(groupAnswer, std::optional<bool>(true));
    ASSERT_EQ(config->groupNames().size(), 1u);
    EXPECT_EQ(config->groupNames()[0].first, QStringLiteral("user_group_4"));
    EXPECT_EQ(config->groupRoots()[0].second, QString::fromUtf8("رحم,علم").split(','));
}

// The muted texts of open sheets take the new mode's ink, the one a sheet opened in it takes.
TEST_F(ColoringPickersTest, TheEmptyTextsFollowAModeChangeWhileTheyAreOpen) {
    // The colour is read from the label's palette, so the comparison needs no painted picture.
    const auto ink = [](const QLabel* l) { return l->palette().color(QPalette::WindowText); };
    RootsColoringSheet* sheet = openSheet(2);
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->groupsTab()->emptyTab());
    auto* empty = named<QLabel>(QStringLiteral("emptyTab.message"), sheet->groupsTab()->emptyTab());
    ASSERT_TRUE(empty);
    // Taken before the mode changes, both to prove that the ink moves and to check that it comes
    // back.
    const QColor lightEmpty = ink(empty);
    setDark(true);
    EXPECT_NE(ink(empty), lightEmpty);
    EXPECT_EQ(ink(empty), mushafGlass(sheet).mutedText);
    setDark(false);
    EXPECT_EQ(ink(empty), lightEmpty);

    GroupPickerSheet* picker = openGroupPicker();
    ASSERT_TRUE(picker);
    picker->selectUserGroups();
    ASSERT_TRUE(waitUntil([&] { return !picker->loading(); }));
    auto* message = named<QLabel>(QStringLiteral("picker.message"), picker);
    ASSERT_TRUE(message);
    const QColor lightMessage = ink(message);
    setDark(true);
    // The label must be the same object as before. It proves that the open text was recoloured in
    // place, and it keeps the pointer used below valid.
    ASSERT_EQ(named<QLabel>(QStringLiteral("picker.message"), picker), message);
    EXPECT_NE(ink(message), lightMessage);
    EXPECT_EQ(ink(message), mushafGlass(picker).mutedText);
}

TEST_F(ColoringPickersTest, WithoutTopicIndexesOnlyTheUserGroupsAreOffered) {
    // Registered before the picker opens, because the picker asks for the indexes as it opens;
    // this answer takes the place of the fixture's.
    service.on("GET", "/v2/topic-index", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 503); });
    GroupPickerSheet* sheet = openGroupPicker();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->topicIndexes().isEmpty());
    EXPECT_TRUE(rowTitles(sheet, "groupPicker.index").isEmpty());
    EXPECT_TRUE(named<PickerRow>(QStringLiteral("groupPicker.userGroups"), sheet));
}

// Follows changed through both pickers: it stays false when a picker is closed empty-handed and
// turns true once a root has come back and been coloured.
TEST_F(ColoringPickersTest, TheSheetRecordsWhatThePickersAdd) {
    RootsColoringSheet* sheet = openSheet(2);
    // The empty tab's button is the way in, so the sheet itself opens the picker and awaits its
    // answer.
    sheet->groupsTab()->emptyTab()->actionButton()->click();
    GroupPickerSheet* picker = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        picker = named<GroupPickerSheet>(QStringLiteral("groupPicker"));
        return picker && picker->topicIndexesLoaded();
    }));
    // Closing the picker without a choice records nothing.
    named<GlassIconButton>(QStringLiteral("groupPicker.back"), picker)->click();
    settle(6);
    EXPECT_FALSE(sheet->changed());
    // A root picked in the root picker is coloured with the first palette entry.
    sheet->selectTab(1);
    settle(2);
    sheet->rootsTab()->emptyTab()->actionButton()->click();
    RootPickerSheet* roots = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        roots = named<RootPickerSheet>(QStringLiteral("rootPicker"));
        return roots && !roots->loading();
    }));
    roots->setQuery(QString::fromUtf8("رحم"));
    // pick answers as a row's tap would, without depending on which rows are built near the view.
    roots->pick(QString::fromUtf8("رحم"));
    // The row appears after the picker has answered and the sheet's waiting code has gone on, so
    // it has to be waited for.
    ASSERT_TRUE(waitUntil([&] { return !sheet->rootsTab()->rows().isEmpty(); }));
    EXPECT_TRUE(sheet->changed());
    EXPECT_EQ(sheet->rootsTab()->rows()[0]->title(), QString::fromUtf8("رحم"));
    EXPECT_EQ(sheet->rootsTab()->rows()[0]->swatch()->color().rgba(), 0xFFFF6F61u);
}

}  // namespace
