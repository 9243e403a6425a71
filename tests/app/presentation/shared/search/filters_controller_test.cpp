/*
 * Checks the range logic of the filter controller without a filter body: which surahs and verses
 * the span lists offer, how bad bounds are mended, and how a range becomes a label and request
 * keys. make() registers a controller under the tag "test" over a new working copy and waits for
 * the surahs. wheels() then hands it real wheel pickers, and onSelectionChanged() turns their
 * positions into bounds. The fixture owns the pickers while the controller holds plain pointers to
 * them, so the controller has to go first.
 */
#include "app/presentation/shared/filters/filters.controller.h"
#include "platform/views/controls.h"
#include "tests/app/presentation/shared/search/search_screens_fixture.h"

namespace {

using namespace search_testing;

class FiltersControllerTest : public SearchFieldTest {
protected:
    void TearDown() override {
        // Removing the controller also mends the range in the working copy, as the last test
        // shows, so it happens while the working copy and the wheels still exist.
        platform::Registry::instance().remove<FiltersController>(QStringLiteral("test"), true);
        SearchFieldTest::TearDown();
    }
    FiltersController* make(FilterParams params = {}) {
        working = std::make_shared<platform::Rx<FilterParamsRef>>(std::make_shared<FilterParams>(params));
        auto* c = platform::Registry::instance().put<FiltersController>(
            std::make_shared<FiltersController>(working, quranService), QStringLiteral("test"));
        EXPECT_TRUE(testing_support::FakeService::waitUntil([c] { return c->surahsLoaded.peek(); }));
        return c;
    }
    // The four span wheels over the controller's lists, at these items.
    void wheels(FiltersController* c, int startSurah, int startAyah, int endSurah, int endAyah) {
        // Items count from 0 in the lists as they stand: start item 2 is surah 3, but end item 0
        // is the first surah allowed as an end, not necessarily surah 1.
        QStringList names;
        for (const QuranSurah& s : c->surahs) names << s.name;
        QStringList ends;
        for (const QuranSurah& s : c->endSurahs.peek()) ends << s.name;
        // This destroys the wheels of an earlier call. The controller's four pointers are stale
        // until they are set again below, so nothing may make it read them in between.
        owned.clear();
        auto make = [&](QStringList items, int at) {
            auto w = std::make_unique<platform::WheelPicker>(items);
            w->setSelectedIndex(at);
            owned.push_back(std::move(w));
            // The plain pointer stays valid as the vector grows, because only the unique_ptr moves
            // and not the picker.
            return owned.back().get();
        };
        c->surahStartScrollController = make(names, startSurah);
        c->ayahStartScrollController = make(c->startAyahs, startAyah);
        c->surahEndScrollController = make(ends, endSurah);
        c->ayahEndScrollController = make(c->endAyahs, endAyah);
    }
    // Surah numbers start at 1, list positions at 0.
    QString name(FiltersController* c, int surah) { return c->surahs.at(surah - 1).name; }

    FilterWorkingCopy working;
    std::vector<std::unique_ptr<platform::WheelPicker>> owned;
};

// Both ends are included: 1 to 7 gives seven strings. If from is greater than to, the list is
// empty.
QStringList numbers(int from, int to) {
    QStringList out;
    for (int i = from; i <= to; ++i) out << QString::number(i);
    return out;
}

TEST_F(FiltersControllerTest, AFreshCopyHasNoRangeAndTheListsOfTheFirstSurah) {
    FiltersController* c = make();
    EXPECT_EQ(c->selectedRange(), "");
    EXPECT_EQ(c->startAyahs, numbers(1, 7));
    EXPECT_EQ(c->endAyahs, numbers(1, 7));
    EXPECT_EQ(c->endSurahs.peek().size(), 114);
    EXPECT_EQ(c->openSection.peek(), 0);
}

TEST_F(FiltersControllerTest, ASpanInOneSurahCannotEndBeforeItStartsAndTheEndSurahsFollowTheStart) {
    FilterParams p;
    p.range.type = FilterRangeType::ayah;
    p.range.surah = 2;
    p.range.toSurah = 2;
    p.range.fromAyah = 10;
    p.range.toAyah = 20;
    FiltersController* c = make(p);
    // With start and end in surah 2 the end list begins at the start verse, 10, and runs to the
    // last verse, 286.
    EXPECT_EQ(c->endAyahs, numbers(10, 286));
    EXPECT_EQ(c->endSurahs.peek().first().id, 2);
    // The start surah moves to 3: items are positions in the lists as they stand.
    wheels(c, 2, 9, 0, 10);
    // Start item 2 is surah 3 and start item 9 is verse 10. End item 0 is still surah 2, and end
    // item 10 is verse 20, because that list began at 10.
    c->onSelectionChanged();
    EXPECT_EQ(c->params().range.surah, 3);
    EXPECT_EQ(c->endSurahs.peek().first().id, 3);
    EXPECT_GE(c->params().range.toSurah, 3);  // mended: the old end surah 2 lies before the start
}

TEST_F(FiltersControllerTest, LabelsAndRequestKeysOfEachRangeKind) {
    struct Case {
        FilterRangeType type;
        int surah, toSurah, juz, fromAyah, toAyah;
        QMap<QString, QString> keys;
    };
    // Each case fills all the bounds, but only those of its own kind may reach the request: the
    // part case holds surah 4 and verse 3, yet sends just juz 12.
    const Case cases[] = {
        {FilterRangeType::ayah, 2, 3, 1, 5, 7, {{"ayah_from", "2:5"}, {"ayah_to", "3:7"}}},
        {FilterRangeType::part, 4, 4, 12, 3, 3, {{"juz", "12"}}},
        {FilterRangeType::surah, 18, 18, 1, 1, 1, {{"surahs", "18"}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.type));
        platform::Registry::instance().remove<FiltersController>(QStringLiteral("test"), true);
        FilterParams p;
        p.range.type = k.type;
        p.range.surah = k.surah;
        p.range.toSurah = k.toSurah;
        p.range.juz = k.juz;
        p.range.fromAyah = k.fromAyah;
        p.range.toAyah = k.toAyah;
        FiltersController* c = make(p);
        const QString expected = k.type == FilterRangeType::ayah
                                     ? QStringLiteral("من ") + name(c, 2) + " (5) إلى " + name(c, 3) + " (7)"
                                 : k.type == FilterRangeType::part ? QStringLiteral("الجزء 12")
                                                                   : QStringLiteral("سورة ") + name(c, 18);
        EXPECT_EQ(c->selectedRange(), expected);
        EXPECT_EQ(c->params().range.toMap().value(), k.keys);
        // The bounds of the other kinds stay as they were.
        EXPECT_EQ(c->params().range.fromAyah, k.fromAyah);
    }
}

TEST_F(FiltersControllerTest, ResetClearsTheRangeTypeAndEveryListAndText) {
    FilterParams p;
    p.nounForms = {QStringLiteral("قول")};
    p.featureCodes = {QStringLiteral("NOM")};
    p.contextText = QStringLiteral("السياق");
    p.partOfSpeech = QStringLiteral("noun");
    p.range.type = FilterRangeType::part;
    FiltersController* c = make(p);
    int notes = 0;
    QObject::connect(working.get(), &platform::RxBase::changed, [&] { ++notes; });
    c->resetFilters();
    // Reset clears several fields but notifies once, so no listener sees a half-cleared copy.
    EXPECT_EQ(notes, 1);
    EXPECT_EQ(c->params(), FilterParams());
    EXPECT_FALSE(c->params().range.type.has_value());
}

TEST_F(FiltersControllerTest, AStartVersePastTheNewStartSurahsEndIsClampedAndNothingIsReadOutOfRange) {
    FilterParams p;
    p.range.type = FilterRangeType::ayah;
    p.range.surah = 2;
    p.range.toSurah = 2;
    p.range.fromAyah = 200;
    p.range.toAyah = 250;
    FiltersController* c = make(p);
    ASSERT_EQ(c->startAyahs.size(), 286);
    // Start verse 200 of surah 2, end 250; then the start surah wheel moves to surah 1.
    wheels(c, 0, 199, 0, 50);
    // Start item 0 is surah 1, and start item 199 is verse 200, which surah 1 does not have, so it
    // is cut to 7. End item 50 is verse 250, since the end list began at 200.
    c->onSelectionChanged();
    const FilterRange& r = c->params().range;
    EXPECT_EQ(r.surah, 1);
    EXPECT_EQ(r.fromAyah, 7);  // surah 1 has 7 verses
    // These check relations instead of fixed values, so they hold whether the end stays in surah 2
    // or moves to the start surah.
    EXPECT_GE(r.toSurah, r.surah);
    EXPECT_LE(r.toAyah, c->versesOf(r.toSurah));
    if (r.toSurah == r.surah) { EXPECT_GE(r.toAyah, r.fromAyah); }
    EXPECT_EQ(c->startAyahs, numbers(1, 7));
    // A wheel whose item lies outside its list keeps the bound it had.
    wheels(c, 0, 0, 0, 0);
    c->ayahStartScrollController->setSelectedIndex(0);
    // Slot 1 is the start-verse wheel, the second one made by wheels(). Item 350 exists in this
    // longer picker but not in the controller's list of 7 verses. The controller gets the new
    // pointer before it reads again.
    owned[1] = std::make_unique<platform::WheelPicker>(numbers(1, 400));
    owned[1]->setSelectedIndex(350);
    c->ayahStartScrollController = owned[1].get();
    c->onSelectionChanged();
    EXPECT_LE(c->params().range.fromAyah, 7);
    // A span that was left ending before it starts is made sound when the editor closes.
    c->edit([](FilterParams& f) {
        f.range.surah = 3;
        f.range.toSurah = 2;
        f.range.fromAyah = 300;
        f.range.toAyah = 1;
    });
    platform::Registry::instance().remove<FiltersController>(QStringLiteral("test"), true);
    // Removing the controller counts as closing the editor, so the result is read from the working
    // copy. End surah 2 is raised to 3, start verse 300 is cut to 200, and end verse 1 is raised
    // to that start.
    const FilterRange& closed = working->peek()->range;
    EXPECT_EQ(closed.surah, 3);
    EXPECT_EQ(closed.toSurah, 3);
    EXPECT_EQ(closed.fromAyah, 200);  // Al Imran has 200 verses
    EXPECT_EQ(closed.toAyah, 200);
}

}  // namespace
