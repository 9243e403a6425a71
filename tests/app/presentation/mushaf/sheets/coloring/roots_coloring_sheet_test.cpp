// The word-colouring sheet over a real colour configuration: the checks of new counts and ranges
// in their order, the stored keys, the cap of ten, the palette of new roots, the pages and their
// segments, and what the sheet answers when it closes.
#include "tests/app/presentation/mushaf/sheets/coloring/coloring_fixture.h"

#include "platform/views/page_view.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

using namespace coloring_testing;

// The tests act on an open sheet and then read three places: the configuration through
// occurrenceKeys() and occurrenceOn(), the raw JSON in colorStorage, and the messages through
// snacks(). Reading the messages also empties them, so a bare snacks() call discards what the
// setup produced.
class RootsColoringSheetTest : public ColoringTest {};

// Each case starts from the built-in counts with some switched off and some custom entries.
struct EntryCase {
    const char* name;
    QStringList off;                          // built-in counts switched off first
    QStringList ranges;                       // custom entries added first: "n" or "a-b"
    // Written as stored keys, with spaces around the dash ("6 - 20"), because they go straight to
    // toggleOccurrence(); the entries in ranges are split at a bare dash instead.
    QStringList rangesOff;                    // of those, switched off afterwards
    QStringList entry;                        // one text: a number; two: a range
    const char* message;                      // the message shown, or empty when accepted
    // Empty means the entry must be refused. With an empty message as well, the refusal is silent,
    // as for an empty number.
    const char* storedKey;                    // the key stored when accepted
};

TEST_F(RootsColoringSheetTest, NewCountsAndRangesAreCheckedInOrder) {
    // Several inputs break more than one rule, and the expected text shows which check comes
    // first. A second 12-15 also overlaps the stored one, yet it is reported as existing. Overlap
    // counts only against buckets that are on, and bounds are inclusive: 10-15 meets 15-18 at 15.
    const std::vector<EntryCase> cases = {
        {"empty number", {}, {}, {}, {""}, "", ""},
        {"zero", {}, {}, {}, {"0"}, "يرجى إدخال رقم صحيح", ""},
        {"built-in on", {}, {}, {}, {"3"}, "هذا الرقم موجود بالفعل في القائمة الافتراضية", ""},
        {"built-in off", {"3"}, {}, {}, {"3"}, "هذا الرقم موجود بالفعل", ""},
        {"custom exists", {}, {"9"}, {}, {"9"}, "هذا الرقم موجود بالفعل", ""},
        {"inside an enabled range", {}, {"6-20"}, {}, {"10"}, "هذا الرقم يتداخل مع التكرارات المفعّلة الأخرى", ""},
        {"inside a range that is off", {}, {"6-20"}, {"6 - 20"}, {"10"}, "", "10"},
        {"leading zeros", {}, {}, {}, {"07"}, "", "7"},
        {"range with an empty field", {}, {}, {}, {"4", ""}, "يرجى ملء جميع الحقول", ""},
        {"range with zero", {}, {}, {}, {"0", "4"}, "يرجى إدخال أرقام صحيحة", ""},
        {"range upside down", {}, {}, {}, {"9", "6"}, "الرقم \"من\" يجب أن يكون أقل من أو يساوي \"إلى\"", ""},
        {"range over built-ins", {}, {}, {}, {"4", "8"}, "هذا النطاق يتداخل مع التكرارات المفعّلة في القائمة الافتراضية", ""},
        {"range after built-ins off", {"4", "5"}, {}, {}, {"4", "8"}, "", "4 - 8"},
        {"range exists", {}, {"12-15"}, {}, {"12", "15"}, "هذا النطاق موجود بالفعل", ""},
        {"range over a custom count", {}, {"14"}, {}, {"12", "15"}, "هذا النطاق يتداخل مع التكرارات المفعّلة الأخرى", ""},
        {"equal bounds", {}, {}, {}, {"12", "12"}, "", "12 - 12"},
        {"bounds inclusive", {}, {"15-18"}, {}, {"10", "15"}, "هذا النطاق يتداخل مع التكرارات المفعّلة الأخرى", ""},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the storage and loading again brings back the built-in counts, so no case sees
        // the entries of the one before.
        colorStorage.values.clear();
        config->load(true, false);
        RootsColoringSheet* sheet = openSheet();
        ASSERT_TRUE(sheet);
        // The order of the setup matters: built-ins go off first so that custom ranges may cover
        // them, and custom entries can be switched off only once they exist.
        for (const QString& k : c.off) sheet->toggleOccurrence(k);
        for (const QString& r : c.ranges) {
            const QStringList parts = r.split('-');
            // "6-20" gives two parts and is added as a range; "9" gives one and is added as a
            // number. A refused setup entry stops the test here, before it can distort the real
            // check.
            if (parts.size() == 2) ASSERT_TRUE(sheet->submitRange(parts[0], parts[1]));
            else ASSERT_TRUE(sheet->submitSingleNumber(r));
        }
        for (const QString& k : c.rangesOff) sheet->toggleOccurrence(k);
        // Drops messages from the setup, so that said holds only what the entry itself caused.
        snacks();
        const QStringList before = occurrenceKeys();
        const bool accepted = c.entry.size() == 1 ? sheet->submitSingleNumber(c.entry[0])
                                                  : sheet->submitRange(c.entry[0], c.entry[1]);
        const QStringList said = snacks();
        if (QString::fromUtf8(c.storedKey).isEmpty()) {
            EXPECT_FALSE(accepted);
            // A refused entry must leave the list of buckets exactly as it was, order included.
            EXPECT_EQ(occurrenceKeys(), before);
            if (QString::fromUtf8(c.message).isEmpty()) EXPECT_TRUE(said.isEmpty()) << said.join('|').toStdString();
            else EXPECT_EQ(said, QStringList{QString::fromUtf8(c.message)});
        } else {
            EXPECT_TRUE(accepted);
            EXPECT_TRUE(said.isEmpty()) << said.join('|').toStdString();
            // A new bucket goes to the end of the stored order, whatever its number. The key is
            // normalised: "07" is stored as "7", and 4 with 8 as "4 - 8".
            EXPECT_EQ(occurrenceKeys().last(), QString::fromUtf8(c.storedKey));
            EXPECT_TRUE(occurrenceOn(QString::fromUtf8(c.storedKey)));
            // Stored as typed in the key, in the store's own order.
            const QString flags = colorStorage.getString("color_occurences").value_or(QString());
            // Searches the raw text instead of parsing it, so the compact form with no space after
            // the colon is part of what is checked.
            EXPECT_TRUE(flags.contains(QStringLiteral("\"%1\":true").arg(QString::fromUtf8(c.storedKey)))) << flags.toStdString();
        }
        // The sheet has to be gone before the next turn opens another.
        sheet->closeWithResult();
        settle(4);
    }
}

TEST_F(RootsColoringSheetTest, ARangeAfterTheBuiltInsGoOffTakesItsPaletteEntry) {
    RootsColoringSheet* sheet = openSheet();
    // With 4 and 5 still on, the range 4 to 8 would be refused as overlapping the built-in counts.
    sheet->toggleOccurrence("4");
    sheet->toggleOccurrence("5");
    ASSERT_TRUE(sheet->submitRange("4", "8"));
    const QJsonObject colors = QJsonDocument::fromJson(colorStorage.getString("occurrences_colors")->toUtf8()).object();
    // The colour is stored as an unsigned 32-bit number. With full alpha it is above the range of
    // a signed int, so it is read as a double and then narrowed.
    EXPECT_EQ(quint32(colors.value("4 - 8").toDouble()), 0xFF6B5B95u);
    // Switching the built-in 5 back on now overlaps the enabled range.
    snacks();
    // The overlap rule also guards switching on, not just adding: 5 lies inside 4 to 8, so the
    // toggle is refused with a message and the flag stays off.
    sheet->toggleOccurrence("5");
    EXPECT_EQ(snacks(), QStringList{QString::fromUtf8("هذا التكرار يتداخل مع التكرارات المفعّلة الأخرى")});
    EXPECT_FALSE(occurrenceOn("5"));
}

TEST_F(RootsColoringSheetTest, AnEntryAddedAtTheCapIsKeptOffWithTheCapMessage) {
    RootsColoringSheet* sheet = openSheet();
    // Five built-in counts plus these five roots make ten enabled options; the cap counts counts
    // and roots together.
    for (const char* root : {"رحم", "علم", "كتب", "قول", "سمع"}) sheet->addPickedRoot(QString::fromUtf8(root));
    snacks();
    // Returns true even at the cap: the entry is valid and gets stored, and only its flag is held
    // back.
    ASSERT_TRUE(sheet->submitSingleNumber("30"));
    EXPECT_EQ(snacks(), QStringList{QString::fromUtf8("يمكنك تفعيل 10 خيارات للتلوين معاً كحد أقصى")});
    EXPECT_TRUE(occurrenceKeys().contains("30"));
    EXPECT_FALSE(occurrenceOn("30"));
    // Switching another on at the cap is refused by the service; switching off is not.
    sheet->toggleOccurrence("30");
    EXPECT_EQ(snacks(), QStringList{QString::fromUtf8("يمكنك تفعيل 10 خيارات للتلوين معاً كحد أقصى")});
    EXPECT_FALSE(occurrenceOn("30"));
    // Leaves nine options on, so 30 can now be switched on as the tenth.
    sheet->toggleOccurrence("1");
    EXPECT_FALSE(occurrenceOn("1"));
    sheet->toggleOccurrence("30");
    EXPECT_TRUE(occurrenceOn("30"));
    // A new root at the cap is stored switched off.
    sheet->addPickedRoot(QString::fromUtf8("نور"));
    // Switching 30 on filled the cap again. A new root is appended, so the last pair holds its
    // name and its flag.
    ASSERT_EQ(config->rootEnabled().back().first, QString::fromUtf8("نور"));
    EXPECT_FALSE(config->rootEnabled().back().second);
}

TEST_F(RootsColoringSheetTest, NewRootsTakeThePaletteInTurn) {
    RootsColoringSheet* sheet = openSheet(1);
    const QStringList roots = QString::fromUtf8("رحم علم كتب قول سمع بصر نور هدي رزق").split(' ');
    // Nine roots, one more than the palette has colours, so that the wrap shows.
    for (const QString& r : roots) sheet->addPickedRoot(r);
    ASSERT_EQ(config->rootColors().size(), 9u);
    EXPECT_EQ(config->rootColors()[4].second.rgba(), 0xFF6B5B95u);  // the fifth
    // With eight colours, the root at index 8 gets the colour at index 0. The position in the list
    // decides the colour, whether or not the root could be enabled.
    EXPECT_EQ(config->rootColors()[8].second.rgba(), 0xFFFF6F61u);  // the ninth starts again
    // Rows follow the stored order; the sheet rebuilt for every version.
    QStringList titles;
    // Rows are asked for after the last addition, because a rebuild replaces them.
    for (ColoringRow* row : sheet->rootsTab()->rows()) titles << row->title();
    EXPECT_EQ(titles, roots);
    EXPECT_TRUE(sheet->changed());
}

TEST_F(RootsColoringSheetTest, CustomBucketsAreSortedAndTitledAndTheAddButtonsStopAtTen) {
    RootsColoringSheet* sheet = openSheet();
    // Added out of numeric order on purpose, 20 before 11-15 and 3-4 last, so that the sorted
    // titles below cannot come from insertion order.
    ASSERT_TRUE(sheet->submitSingleNumber("20"));
    ASSERT_TRUE(sheet->submitRange("11", "15"));
    // 3 and 4 must be off before a range covering them is accepted.
    sheet->toggleOccurrence("3");
    sheet->toggleOccurrence("4");
    ASSERT_TRUE(sheet->submitRange("3", "4"));
    QStringList titles;
    for (ColoringRow* row : sheet->occurrencesTab()->rows()) titles << row->title();
    // Custom buckets come after the five built-ins, sorted by number among themselves, so 3-4
    // stands below the row for five. The noun follows the number: one form for 3-4, another for
    // 11-15 and 20.
    EXPECT_EQ(titles.mid(5), QStringList({QString::fromUtf8("3-4 مرات"), QString::fromUtf8("11-15 مرة"),
                                          QString::fromUtf8("20 مرة")}));
    EXPECT_EQ(titles.mid(0, 5), QString::fromUtf8("مرة واحدة,مرتين,ثلاث مرات,أربع مرات,خمس مرات").split(','));
    EXPECT_EQ(sheet->occurrencesTab()->actionButtons().size(), 2);
    ASSERT_TRUE(sheet->submitSingleNumber("40"));
    ASSERT_TRUE(sheet->submitSingleNumber("50"));
    // This limit is on stored buckets, not enabled ones: five built-ins and five custom make ten,
    // though 3 and 4 are off and only eight are on.
    EXPECT_EQ(occurrenceKeys().size(), 10);
    EXPECT_TRUE(sheet->occurrencesTab()->actionButtons().isEmpty());
    // Back to nine stored buckets, so both add buttons return.
    sheet->removeOccurrence("50");
    EXPECT_EQ(sheet->occurrencesTab()->actionButtons().size(), 2);
    // The built-in buckets are never removed, and only custom rows carry a trash button.
    sheet->removeOccurrence("3");
    EXPECT_TRUE(occurrenceKeys().contains("3"));
    EXPECT_FALSE(sheet->occurrencesTab()->rowTitled(QString::fromUtf8("مرتين"))->removeButton());
    EXPECT_TRUE(sheet->occurrencesTab()->rowTitled(QString::fromUtf8("20 مرة"))->removeButton());
}

TEST_F(RootsColoringSheetTest, ABucketWithoutAColourShowsAnEmptySwatchAndStillToggles) {
    // Only the bucket for one has a colour here, opaque red (4294901760 is 0xFFFF0000). The reload
    // makes the configuration take it up before the sheet opens.
    colorStorage.setString("occurrences_colors", R"({"1":4294901760})");
    config->load(true, false);
    RootsColoringSheet* sheet = openSheet();
    ColoringRow* two = sheet->occurrencesTab()->rowTitled(QString::fromUtf8("مرتين"));
    ASSERT_TRUE(two);
    EXPECT_TRUE(two->swatch()->isEmptyMark());
    EXPECT_FALSE(sheet->occurrencesTab()->rowTitled(QString::fromUtf8("مرة واحدة"))->swatch()->isEmptyMark());
    // Clicks the row itself, so the path from the widget to the configuration is covered. The row
    // is then looked up again by title, since the toggle rebuilds the rows and the old pointer may
    // be stale.
    two->click();
    settle();
    EXPECT_FALSE(occurrenceOn("2"));
    EXPECT_FALSE(sheet->occurrencesTab()->rowTitled(QString::fromUtf8("مرتين"))->enabledFlag());
}

TEST_F(RootsColoringSheetTest, AGuestIsAskedToSignInInsteadOfTheDialog) {
    // Set before the sheet opens, so the whole visit is that of a guest.
    signedIn = false;
    RootsColoringSheet* sheet = openSheet();
    auto* add = named<GlassActionButton>(QStringLiteral("coloring.addNumber"), sheet);
    ASSERT_TRUE(add);
    add->click();
    settle(4);
    // The number dialog must not appear behind or before the request to sign in.
    EXPECT_FALSE(named<NumberEntryDialog>(QStringLiteral("numberEntryDialog")));
    auto* dialog = named<QWidget>(QStringLiteral("authRequiredDialog"));
    ASSERT_TRUE(dialog);
    // The reason may be in any label of the dialog, so one match among them is enough.
    bool saysWhy = false;
    for (QLabel* l : dialog->findChildren<QLabel*>()) saysWhy |= l->text() == QString::fromUtf8("يجب تسجيل الدخول لإضافة تكرارات مخصصة");
    EXPECT_TRUE(saysWhy);
}

TEST_F(RootsColoringSheetTest, TheNumberDialogStaysOpenUntilAnEntryIsAccepted) {
    RootsColoringSheet* sheet = openSheet();
    named<GlassActionButton>(QStringLiteral("coloring.addRange"), sheet)->click();
    settle(4);
    auto* dialog = named<NumberEntryDialog>(QStringLiteral("numberEntryDialog"));
    ASSERT_TRUE(dialog);
    ASSERT_EQ(dialog->fields().size(), 2);
    EXPECT_EQ(dialog->title(), QString::fromUtf8("إضافة مجال"));
    // An Arabic-Indic nine is read as 9, which makes the range 9 to 6 and gets it refused.
    search_testing::typeInto(dialog->fields()[0]->lineEdit(), QString::fromUtf8("٩"));
    search_testing::typeInto(dialog->fields()[1]->lineEdit(), QStringLiteral("6"));
    dialog->confirmButton()->click();
    settle(4);
    EXPECT_EQ(snacks(), QStringList{QString::fromUtf8("الرقم \"من\" يجب أن يكون أقل من أو يساوي \"إلى\"")});
    // Looked up again by name to prove that the refusal left the dialog open; its fields are then
    // used for the second try.
    ASSERT_TRUE(named<NumberEntryDialog>(QStringLiteral("numberEntryDialog")));
    // The leading space must not reach the key, which is expected as "9 - 12". That range is clear
    // of the built-in counts 1 to 5, so it is accepted and the dialog closes.
    dialog->fields()[1]->lineEdit()->setText(QStringLiteral(" 12"));
    dialog->confirmButton()->click();
    settle(6);
    EXPECT_FALSE(named<NumberEntryDialog>(QStringLiteral("numberEntryDialog")));
    EXPECT_TRUE(occurrenceKeys().contains("9 - 12"));
}

TEST_F(RootsColoringSheetTest, TheFirstPageIsTheClampedTabAndSegmentsFollowThePages) {
    // Pages run from 0 to 2: no tab gives 0, -1 is raised to 0 and 7 is lowered to 2.
    const std::vector<std::pair<std::optional<int>, int>> cases = {{std::nullopt, 0}, {-1, 0}, {1, 1}, {7, 2}};
    for (const auto& [tab, shown] : cases) {
        RootsColoringSheet* sheet = openSheet(tab);
        ASSERT_TRUE(sheet);
        // The sheet's index, the selected segment and the visible page are three separate states
        // that have to agree from the first frame.
        EXPECT_EQ(sheet->tabIndex(), shown);
        EXPECT_EQ(sheet->segments()->selected().toInt(), shown);
        EXPECT_EQ(sheet->pages()->currentPage(), shown);
        sheet->closeWithResult();
        settle(4);
    }
    RootsColoringSheet* sheet = openSheet();
    // A swipe to the next page moves the segment to "حسب الجذر".
    emit sheet->pages()->pageChanged(1);
    EXPECT_EQ(sheet->tabIndex(), 1);
    EXPECT_EQ(sheet->segments()->selected().toInt(), 1);
    // The other direction: choosing a tab in code. No groups are stored, so the third tab shows
    // its empty state with a button for adding one.
    sheet->selectTab(2);
    settle(4);
    EXPECT_EQ(sheet->tabIndex(), 2);
    EXPECT_TRUE(sheet->groupsTab()->emptyTab());
    EXPECT_EQ(sheet->groupsTab()->emptyTab()->actionButton()->label(), QString::fromUtf8("أضف مجموعة"));
}

TEST_F(RootsColoringSheetTest, TheCloseButtonAnswersWhetherAnythingChanged) {
    RootsColoringSheet* sheet = openSheet();
    sheet->closeButton()->click();
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    // Compared as an optional, so a sheet that closed with no answer at all would fail instead of
    // passing for false.
    EXPECT_EQ(answer, std::optional<bool>(false));

    sheet = openSheet(1);
    // One change during this visit is enough to turn the answer of the close button to true.
    sheet->addPickedRoot(QString::fromUtf8("رحم"));
    sheet->closeButton()->click();
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_EQ(answer, std::optional<bool>(true));

    // A dismissal answers false, whatever changed.
    sheet = openSheet(1);
    // The root added through the previous sheet is still in the configuration, so this toggle is a
    // real change. Popping the route goes past the close button, and the answer is therefore
    // false.
    sheet->toggleRoot(QString::fromUtf8("رحم"));
    nav().pop();
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_EQ(answer, std::optional<bool>(false));
}

TEST_F(RootsColoringSheetTest, GroupsAreReadAgainWhenTheSheetOpens) {
    // The first state is loaded into the configuration; the second goes only into the storage. The
    // sheet can show the new name and flag only by reading the groups again as it opens.
    colorStorage.setString("index_groups",
                           QString::fromUtf8(R"({"user_group_4":{"c":4287090426,"r":["رحم"],"n":"قديم","t":"userGroup","i":"4","e":true},)"
                                             R"("topic_index_7_topic_9":{"c":4294934369,"r":["علم"],"t":"topic_index","i":"9"}})"));
    config->load(true, false);
    // Written by another part of the app since the last load: a new name and a flag.
    colorStorage.setString("index_groups",
                           QString::fromUtf8(R"({"user_group_4":{"c":4287090426,"r":["رحم"],"n":"مفرداتي","t":"userGroup","i":"4","e":false},)"
                                             R"("topic_index_7_topic_9":{"c":4294934369,"r":["علم"],"t":"topic_index","i":"9"}})"));
    RootsColoringSheet* sheet = openSheet(2);
    const QList<ColoringRow*> rows = sheet->groupsTab()->rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->title(), QString::fromUtf8("مفرداتي"));
    EXPECT_FALSE(rows[0]->enabledFlag());
    // No stored name: titled by its key; no stored flag: on.
    EXPECT_EQ(rows[1]->title(), QStringLiteral("topic_index_7_topic_9"));
    EXPECT_TRUE(rows[1]->enabledFlag());
    // The stored flag is false, so one toggle switches the group on. The row is looked up afresh
    // because the list has been rebuilt.
    sheet->toggleGroup(QStringLiteral("user_group_4"));
    EXPECT_TRUE(sheet->groupsTab()->rowTitled(QString::fromUtf8("مفرداتي"))->enabledFlag());
    // Groups that came from a topic index can be removed as well as the user's own.
    sheet->removeGroup(QStringLiteral("topic_index_7_topic_9"));
    EXPECT_EQ(sheet->groupsTab()->rows().size(), 1);
}

}  // namespace
