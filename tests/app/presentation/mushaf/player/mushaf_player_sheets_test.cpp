// The player's two sheets over the recitation player with the scripted player and a navigator on
// the offscreen platform: the options sheet's first range, its reading of what was stored, the
// wheels, steppers and speed, playing a range (swapped when needed) and what survives a restart;
// the reciter sheet's sections and search, choosing a reciter during a recitation, and the way
// to a reciter's downloads.
#include "app/presentation/mushaf/player/mushaf_player_options.sheet.h"
#include "app/presentation/mushaf/player/mushaf_player_pill.widget.h"
#include "app/presentation/mushaf/player/mushaf_reciter.sheet.h"
#include "app/presentation/shared/glass/mushaf_glass_controls.h"
#include "app/data/models/audio/everyayah_reciters.model.h"
#include "platform/navigation/nav.h"
#include "platform/navigation/nav_root.h"
#include "platform/time/clock.h"
#include "platform/views/controls.h"
#include "tests/app/presentation/mushaf/player/player_fixture.h"

#include <QJsonDocument>

#include <algorithm>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

using namespace app;
using namespace audio_testing;
using namespace player_testing;

namespace {

// Runs the options and reciter sheets over a real navigator with two plain label pages, so tests
// can see which page is on top after a sheet closes. Sheets are either opened through their
// show(), which needs the window built in SetUp(), or built directly from a range and the chapter
// list when only their own behaviour matters. The range travels through one storage key: store()
// plants raw text there, the sheet writes it when playing, and stored() parses it back. The window
// is destroyed before the base fixture, so no sheet outlives the services it uses.
class SheetsTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        // A skip in the base SetUp() only returns from that function, so this one has to stop by
        // itself.
        if (IsSkipped()) return;
        root = std::make_unique<platform::NavRoot>();
        root->resize(800, 1000);
        // Without animations a page change is complete after a pump, and top() can be read right
        // away.
        root->nav().setAnimationsEnabled(false);
        // This local list hides the fixture's own pages, the source that chapters() reads from.
        QList<platform::Page> pages;
        // Each builder captures the pointer by value; it points to a string literal, so it is
        // still valid when the page is built later.
        for (const char* name : {"/main", "/download-manager/audio-reciter"})
            pages << platform::Page{QString::fromLatin1(name), [name] {
                                        auto* l = new QLabel(QString::fromLatin1(name));
                                        l->setObjectName(QString::fromLatin1(name));
                                        return static_cast<QWidget*>(l);
                                    }};
        root->nav().setRoutes(pages);
        auto opening = root->nav().offAll(QStringLiteral("/main"));
        Q_UNUSED(opening);
        root->show();
        pump();
    }
    // A new window in place of the old one, as when the reader closes and another screen shows.
    void newWindow() {
        // The assignment builds the new window before it deletes an old one. A test that needs the
        // old window gone first resets root itself, as the one with the closing window does.
        root = std::make_unique<platform::NavRoot>();
        root->resize(800, 1000);
        root->nav().setAnimationsEnabled(false);
        root->nav().setRoutes({platform::Page{QStringLiteral("/main"), [] { return static_cast<QWidget*>(new QLabel); }}});
        auto opening = root->nav().offAll(QStringLiteral("/main"));
        Q_UNUSED(opening);
        root->show();
        pump();
    }
    void TearDown() override {
        // The pump after the reset lets deletions and events still queued run before the base
        // fixture goes.
        root.reset();
        pump();
        PlayerTest::TearDown();
    }
    platform::Nav& nav() { return root->nav(); }
    QString top() const { return root->nav().current().name; }

    // The sheet appears only after its first range has been worked out, partly off the UI thread,
    // so this polls for it. On a timeout the result is null, which the callers assert against.
    MushafPlayerOptionsSheet* openOptions() {
        auto showing = MushafPlayerOptionsSheet::show();
        Q_UNUSED(showing);
        waitFor([&] { return root->findChild<MushafPlayerOptionsSheet*>() != nullptr; }, 15000);
        pump();
        return root->findChild<MushafPlayerOptionsSheet*>();
    }
    // Unlike the options, this sheet has nothing to load before it opens, so one pump is enough.
    MushafReciterSheet* openReciters() {
        auto showing = MushafReciterSheet::show();
        Q_UNUSED(showing);
        pump();
        return root->findChild<MushafReciterSheet*>();
    }
    // In surah order, so surah n is at index n - 1.
    QList<QuranSurah> chapters() { return testing_support::runTask(pages.chapters()); }
    void store(const QString& json) { storage.setString(QStringLiteral("mushaf_last_range_config"), json); }
    // The raw text as the settings service hands it out, in the form initialSpec() takes; stored()
    // gives the parsed range instead.
    std::optional<QString> storedRange() { return MushafViewSettingsService(&storage).option(MushafViewSettings::lastPlayerRange); }
    std::optional<RangeSpec> stored() {
        const auto text = storage.getString(QStringLiteral("mushaf_last_range_config"));
        // Empty only when the key is missing, which is how a test tells that no range was stored.
        if (!text) return std::nullopt;
        return RangeSpec::fromJson(QJsonDocument::fromJson(text->toUtf8()).object());
    }
    QString snackText() const {
        QWidget* bar = root->nav().currentSnackBar();
        if (!bar) return {};
        // Joins the texts of all the labels in the bar, so a comparison with the message also
        // fails if the bar shows anything more.
        QStringList texts;
        for (auto* l : bar->findChildren<QLabel*>()) texts << l->text();
        return texts.join(u' ');
    }

    std::unique_ptr<platform::NavRoot> root;
};

}  // namespace

// ----- the options sheet ----------------------------------------------------------------------

TEST_F(SheetsTest, TheFirstRangeRunsFromTheReadersPageToTheEndOfItsSurah) {
    registerReader(50);
    const std::optional<QString> first = testing_support::runTask(service().firstVerseOfPage(50));
    ASSERT_TRUE(first);
    auto* sheet = openOptions();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(top(), QStringLiteral("/mushaf-player-options"));
    // The part before the colon: "2:255" would give 2.
    const int surah = first->section(u':', 0, 0).toInt();
    EXPECT_EQ(QStringLiteral("%1:%2").arg(sheet->fromSurah()).arg(sheet->fromAyah()), *first);
    EXPECT_EQ(sheet->toSurah(), surah);
    // The end is the last verse of the surah in which the page begins, even if further surahs
    // start on that page.
    EXPECT_EQ(sheet->toAyah(), chapters()[surah - 1].versesCount);
    EXPECT_EQ(sheet->rangeRepeat(), 1);
    EXPECT_FALSE(sheet->infinite());
    EXPECT_EQ(sheet->perAyahRepeat(), 1);
    EXPECT_EQ(sheet->speedControl()->selected().toDouble(), 1.0);
    // Only the beginning is compared, up to the word before the verse number.
    EXPECT_TRUE(sheet->boundText(MushafPlayerOptionsSheet::Bound::to)
                    .startsWith(QStringLiteral("سورة ") + chapters()[surah - 1].name + QStringLiteral(" · آية ")));
}

TEST_F(SheetsTest, AStoredRangeOpensAsItCanAndAnUnreadableOneIsIgnored) {
    registerReader(1);
    const QList<QuranSurah> list = chapters();
    // Values that can be read are brought into range one by one: verse 999 of surah 2 becomes 286,
    // surah 200 becomes 114, a key without a verse gets verse 1, 25 repeats per verse become 10
    // and 0 range repeats become 1. A field of the wrong type drops the whole range, even if its
    // ends are fine, as with the repeat given as "3".
    const struct {
        const char* stored;
        const char* from;
        const char* to;
        int range;  // 0: without end
        int perAyah;
    } cases[] = {
        {R"({"from_verse_key":"2:5","to_verse_key":"2:9","range_repeat":3,"per_ayah_repeat":2})", "2:5", "2:9", 3, 2},
        {R"({"from_verse_key":"2:5","to_verse_key":"2:9","range_repeat":null,"per_ayah_repeat":1})", "2:5", "2:9", 0, 1},
        {R"({"from_verse_key":"2:5","to_verse_key":"2:9","range_repeat":0,"per_ayah_repeat":25})", "2:5", "2:9", 1, 10},
        {R"({"from_verse_key":"x:y","to_verse_key":"2:999","range_repeat":1,"per_ayah_repeat":1})", "1:1", "2:286", 1, 1},
        {R"({"from_verse_key":"200:1","to_verse_key":"2","range_repeat":1,"per_ayah_repeat":1})", "114:1", "2:1", 1, 1},
        // Unreadable: the default range from the reader's page (1:1 to 1:7).
        {"not json", "1:1", "1:7", 1, 1},
        {"[1, 2]", "1:1", "1:7", 1, 1},
        {R"({"from_verse_key":5,"to_verse_key":"2:9","range_repeat":1})", "1:1", "1:7", 1, 1},
        {R"({"from_verse_key":"2:5","to_verse_key":"2:9","range_repeat":"3"})", "1:1", "1:7", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        store(QString::fromUtf8(c.stored));
        const RangeSpec spec = testing_support::runTask(MushafPlayerOptionsSheet::initialSpec(&service(), storedRange(), list));
        // The expected values hold for the choice of the range and the sheet's reading of it
        // together, so the sheet is built from the spec just as it came.
        MushafPlayerOptionsSheet sheet(spec, list);
        EXPECT_EQ(QStringLiteral("%1:%2").arg(sheet.fromSurah()).arg(sheet.fromAyah()), QLatin1String(c.from));
        EXPECT_EQ(QStringLiteral("%1:%2").arg(sheet.toSurah()).arg(sheet.toAyah()), QLatin1String(c.to));
        EXPECT_EQ(sheet.infinite(), c.range == 0);
        EXPECT_EQ(sheet.rangeRepeat(), c.range == 0 ? 1 : c.range);
        EXPECT_EQ(sheet.perAyahRepeat(), c.perAyah);
        // Without end: the range stepper rests, showing 1.
        EXPECT_EQ(sheet.rangePlus()->isEnabled(), c.range != 0);
        // Minus needs something to take away: it is off at 1, and also without end, where the
        // table's 0 fails the same test.
        EXPECT_EQ(sheet.rangeMinus()->isEnabled(), c.range > 1);
    }
}

TEST_F(SheetsTest, AStoredRangeWinsOverTheRecitedVerse) {
    select(QStringLiteral("qf:7"));
    registerReader(1);
    store(QStringLiteral(R"({"from_verse_key":"2:5","to_verse_key":"2:9","range_repeat":3,"per_ayah_repeat":2})"));
    // Verse 114:2 is far from the reader's page 1, so a range starting there can only have come
    // from the recitation.
    testing_support::runTask(service().playAyah(QStringLiteral("114:2")));
    ASSERT_TRUE(waitFor([&] { return service().playingVerse.peek() == QStringLiteral("114:2"); }, 5000));
    const RangeSpec spec = testing_support::runTask(MushafPlayerOptionsSheet::initialSpec(&service(), storedRange(), chapters()));
    EXPECT_EQ(spec.fromVerseKey, QStringLiteral("2:5"));
    // With nothing stored the recited verse comes next in line, and the range runs from it to the
    // end of its surah, 114:6.
    storage.remove(QStringLiteral("mushaf_last_range_config"));
    const RangeSpec recited = testing_support::runTask(MushafPlayerOptionsSheet::initialSpec(&service(), storedRange(), chapters()));
    EXPECT_EQ(recited.fromVerseKey, QStringLiteral("114:2"));
    EXPECT_EQ(recited.toVerseKey, QStringLiteral("114:6"));
}

TEST_F(SheetsTest, PlayingPutsTheEndsInOrderStoresAndStartsTheRange) {
    select(QStringLiteral("qf:7"));
    registerReader(1);
    // The ends are stored the wrong way round on purpose. Playing must write them back as 2:1 to
    // 2:255, keep the repeat of 2 and tell the user about the swap.
    store(QStringLiteral(R"({"from_verse_key":"2:255","to_verse_key":"2:1","range_repeat":2,"per_ayah_repeat":1})"));
    auto* sheet = openOptions();
    ASSERT_TRUE(sheet);
    QTest::mouseClick(sheet->playButton(), Qt::LeftButton);
    pump();
    const auto range = stored();
    ASSERT_TRUE(range);
    EXPECT_EQ(range->fromVerseKey, QStringLiteral("2:1"));
    EXPECT_EQ(range->toVerseKey, QStringLiteral("2:255"));
    EXPECT_EQ(range->rangeRepeat, 2);
    EXPECT_EQ(snackText(), QStringLiteral("تم تبديل بداية النطاق ونهايته"));
    EXPECT_EQ(top(), QStringLiteral("/main"));
    // Playback begins at the lower end, so the service was given the swapped range and not the one
    // first stored.
    EXPECT_TRUE(waitFor([&] { return service().playingVerse.peek() == QStringLiteral("2:1"); }, 10000));
}

TEST_F(SheetsTest, TheWheelsOfOneEndAtATimeAndTheVerseFollowsTheSurah) {
    AppTheme::instance().reduceMotion = true;
    registerReader(1);
    MushafPlayerOptionsSheet sheet({"2:1", "2:200", 1, 1}, chapters());
    sheet.resize(640, 900);
    sheet.show();
    pump();
    using Bound = MushafPlayerOptionsSheet::Bound;
    QTest::mouseClick(sheet.boundRow(Bound::to), Qt::LeftButton);
    ASSERT_EQ(sheet.openBound(), Bound::to);
    ASSERT_TRUE(sheet.surahWheel());
    // Wheel indexes count from 0: surah 2 is index 1 and verse 200 is index 199.
    EXPECT_EQ(sheet.surahWheel()->selectedIndex(), 1);
    EXPECT_EQ(sheet.ayahWheel()->selectedIndex(), 199);
    // Surah 1 has 7 verses, so verse 200 cannot stay; it becomes the last one, 7, which is index 6
    // on the verse wheel.
    sheet.surahWheel()->setSelectedIndex(0);
    pump();
    EXPECT_EQ(sheet.toSurah(), 1);
    EXPECT_EQ(sheet.toAyah(), 7);
    EXPECT_EQ(sheet.ayahWheel()->selectedIndex(), 6);
    sheet.ayahWheel()->setSelectedIndex(2);
    pump();
    EXPECT_EQ(sheet.toAyah(), 3);
    EXPECT_EQ(sheet.fromSurah(), 2) << "the other end stays";

    // Opening one end closes the other. The wheels now stand for the start, which is still in
    // surah 2, hence index 1; a second click on the same row closes them.
    QTest::mouseClick(sheet.boundRow(Bound::from), Qt::LeftButton);
    EXPECT_EQ(sheet.openBound(), Bound::from);
    EXPECT_EQ(sheet.surahWheel()->selectedIndex(), 1);
    QTest::mouseClick(sheet.boundRow(Bound::from), Qt::LeftButton);
    EXPECT_EQ(sheet.openBound(), std::nullopt);
    EXPECT_EQ(sheet.surahWheel(), nullptr);
}

// Closed wheels still draw while their area folds, and go once it has, on the platform clock.
TEST_F(SheetsTest, ClosedWheelsGoOnceTheirAreaHasFoldedOnTheClock) {
    platform::VirtualClock clock;
    // Put in place before the sheet opens, so its folding is timed by this clock and moves only
    // when the test advances it. Being declared after the clock, it is also undone before the
    // clock goes.
    platform::ScopedClock scoped(clock);
    registerReader(1);
    auto* sheet = openOptions();
    ASSERT_TRUE(sheet);
    using Bound = MushafPlayerOptionsSheet::Bound;
    QTest::mouseClick(sheet->boundRow(Bound::to), Qt::LeftButton);
    ASSERT_EQ(sheet->openBound(), Bound::to);
    // Lets the opening finish, so that the time counted below belongs to the closing alone.
    clock.advance(300);
    pump();
    // QPointer turns null when its widget is deleted, so the old wheels can be checked after they
    // are gone.
    QPointer<QWidget> surah = sheet->surahWheel(), ayah = sheet->ayahWheel();
    ASSERT_TRUE(surah && ayah);
    QTest::mouseClick(sheet->boundRow(Bound::to), Qt::LeftButton);
    EXPECT_EQ(sheet->openBound(), std::nullopt);
    // The sheet lets go of its wheels at once, although the widgets themselves live on until the
    // fold ends.
    EXPECT_EQ(sheet->surahWheel(), nullptr);
    // 249 ms and then 1 more pin the fold to 250 ms: the wheels must still exist just before that
    // and be gone exactly then.
    clock.advance(249);
    pump();
    EXPECT_TRUE(surah && ayah);
    clock.advance(1);
    pump();
    EXPECT_FALSE(surah);
    EXPECT_FALSE(ayah);
}

TEST_F(SheetsTest, TheSteppersStopAtTheirEndsAndTheChipRestsTheRangeStepper) {
    registerReader(1);
    // Both counts start one step below their upper ends, 99 and 10, so one click reaches each end.
    MushafPlayerOptionsSheet sheet({"1:1", "1:7", 98, 9}, chapters());
    sheet.resize(640, 900);
    sheet.show();
    pump();
    QTest::mouseClick(sheet.rangePlus(), Qt::LeftButton);
    EXPECT_EQ(sheet.rangeRepeat(), 99);
    EXPECT_FALSE(sheet.rangePlus()->isEnabled());
    // Plus is disabled by now, so this click must leave the count at 99.
    QTest::mouseClick(sheet.rangePlus(), Qt::LeftButton);
    EXPECT_EQ(sheet.rangeRepeat(), 99);
    QTest::mouseClick(sheet.ayahPlus(), Qt::LeftButton);
    EXPECT_EQ(sheet.perAyahRepeat(), 10);
    EXPECT_FALSE(sheet.ayahPlus()->isEnabled());
    // Nine clicks bring 10 down to 1; the other three meet a disabled button and must change
    // nothing.
    for (int i = 0; i < 12; ++i) QTest::mouseClick(sheet.ayahMinus(), Qt::LeftButton);
    EXPECT_EQ(sheet.perAyahRepeat(), 1);
    EXPECT_FALSE(sheet.ayahMinus()->isEnabled());

    QTest::mouseClick(sheet.infiniteChip(), Qt::LeftButton);
    EXPECT_TRUE(sheet.infinite());
    EXPECT_FALSE(sheet.rangePlus()->isEnabled());
    EXPECT_FALSE(sheet.rangeMinus()->isEnabled());
    EXPECT_EQ(sheet.rangeRepeat(), 99) << "the count waits under the chip";
    QTest::mouseClick(sheet.infiniteChip(), Qt::LeftButton);
    // Turning the chip off gives the steppers back. Minus is the one to check, since plus would be
    // off anyway at 99.
    EXPECT_TRUE(sheet.rangeMinus()->isEnabled());
}

TEST_F(SheetsTest, TheSpeedAppliesAtOnceAndADismissedSheetStoresNoRange) {
    registerReader(1);
    auto* sheet = openOptions();
    ASSERT_TRUE(sheet);
    MushafSegmented* speed = sheet->speedControl();
    // The speeds are segments of a single widget, so the place of the click decides which one is
    // chosen; index 3 is the fourth.
    QTest::mouseClick(speed, Qt::LeftButton, {}, speed->segmentRect(3).center().toPoint());
    pump();
    EXPECT_DOUBLE_EQ(service().speed.peek(), kMushafPlaybackSpeeds[3]);
    // A change elsewhere shows in the sheet.
    testing_support::runTask(service().setSpeed(0.75));
    pump();
    EXPECT_EQ(speed->selected().toDouble(), 0.75);
    // Leaves the sheet without playing. The speed was saved as it changed, but a range is written
    // only by the play button, so none may be found.
    nav().pop();
    pump();
    EXPECT_FALSE(stored());
    EXPECT_EQ(storage.getString(QStringLiteral("playback_speed")).value_or(QString()).toDouble(), 0.75);
}

TEST_F(SheetsTest, TheRangeTheSpeedAndTheReciterSurviveARestart) {
    registerReader(1);
    auto* reciters = openReciters();
    ASSERT_TRUE(reciters);
    const ReciterRef chosen{ReciterSource::everyayah, everyayahReciters().at(1).id};
    QTest::mouseClick(reciters->rowFor(chosen), Qt::LeftButton);
    pump();
    auto* sheet = openOptions();
    ASSERT_TRUE(sheet);
    // Each setting is moved away from its default, since a default value could not show that
    // anything was kept.
    QTest::mouseClick(sheet->speedControl(), Qt::LeftButton, {}, sheet->speedControl()->segmentRect(2).center().toPoint());
    QTest::mouseClick(sheet->ayahPlus(), Qt::LeftButton);
    QTest::mouseClick(sheet->infiniteChip(), Qt::LeftButton);
    QTest::mouseClick(sheet->playButton(), Qt::LeftButton);
    pump();
    testing_support::runTask(service().stop());

    // A new run over the same store.
    TearDown();
    audio.reset();
    SetUp();
    // A different page from the first run: the default range would now start at page 30, so
    // finding 1:1 to 1:7 proves that it was read from storage.
    registerReader(30);
    EXPECT_EQ(service().selectedReciter.peek(), chosen);
    EXPECT_DOUBLE_EQ(service().speed.peek(), kMushafPlaybackSpeeds[2]);
    auto* again = openOptions();
    ASSERT_TRUE(again);
    EXPECT_EQ(QStringLiteral("%1:%2").arg(again->fromSurah()).arg(again->fromAyah()), QStringLiteral("1:1"));
    EXPECT_EQ(QStringLiteral("%1:%2").arg(again->toSurah()).arg(again->toAyah()), QStringLiteral("1:7"));
    EXPECT_EQ(again->perAyahRepeat(), 2);
    EXPECT_TRUE(again->infinite());
}

// ----- the reciter sheet ----------------------------------------------------------------------

TEST_F(SheetsTest, AnEmptyQueryListsTheServiceReciterThenTheBuiltInOnes) {
    registerReader(1);
    ASSERT_TRUE(waitFor([&] { return !service().recitations.peek().isEmpty(); }));
    auto* sheet = openReciters();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(top(), QStringLiteral("/mushaf-reciter"));
    EXPECT_EQ(sheet->sectionTitles(), (QStringList{"تحديد بالكلمة", "تحديد بالآية"}));
    // A query of spaces alone counts as empty and must list everything too.
    for (const QString& query : {QString(), QStringLiteral("   ")}) {
        sheet->setQuery(query);
        EXPECT_EQ(sheet->wordRows().size(), 3);
        const auto verse = sheet->verseRows();
        // The mp3quran entry leads and the other 41 rows follow from the first everyayah reciter
        // on; with the 3 word-timed rows that makes 45.
        ASSERT_EQ(verse.size(), 42);
        EXPECT_EQ(verse.first().ref, ReciterRef::mp3quran());
        EXPECT_EQ(verse.at(1).ref, everyayahReciters().first().ref());
        EXPECT_EQ(sheet->rows().size(), 45);
    }
    EXPECT_EQ(sheet->wordRows().first().ref, ReciterRef::qf(901)) << "in the service's order, by name";
}

TEST_F(SheetsTest, WithoutTheServicesCredentialsTheWordTimedSectionSaysItsRecitersCannotBeUsed) {
    // Comes before the reader is registered, so that the service is without credentials from its
    // start.
    withoutCredentials();
    registerReader(1);
    auto* sheet = openReciters();
    ASSERT_TRUE(sheet);
    // The section stays, with its reason in place of rows; the built-in reciters follow.
    EXPECT_EQ(sheet->sectionTitles(), (QStringList{"تحديد بالكلمة", "تحديد بالآية"}));
    EXPECT_TRUE(sheet->wordRows().isEmpty());
    auto* note = sheet->findChild<MushafMiniLabel*>(QStringLiteral("mushaf.reciter.unavailable"));
    ASSERT_TRUE(note);
    // Asks whether the note would be visible with its sheet shown, so the result does not hang on
    // the window's own state.
    EXPECT_TRUE(note->isVisibleTo(sheet));
    EXPECT_EQ(note->text(), QStringLiteral("قرّاء التحديد بالكلمة غير متاحين في هذه النسخة"));
    // Only the verse-timed rows are left: 45 less the 3 word-timed ones.
    EXPECT_EQ(sheet->rows().size(), 42);
    // A search keeps saying it: a word-timed reciter is not simply missing from the results.
    sheet->setQuery(QStringLiteral("zzzz"));
    EXPECT_TRUE(sheet->findChild<MushafMiniLabel*>(QStringLiteral("mushaf.reciter.unavailable")));
    EXPECT_TRUE(sheet->showsNoMatches());
}

TEST_F(SheetsTest, TheSearchIgnoresMarksAlefFormsAndCase) {
    registerReader(1);
    ASSERT_TRUE(waitFor([&] { return !service().recitations.peek().isEmpty(); }));
    auto* sheet = openReciters();
    ASSERT_TRUE(sheet);
    // Looked up by id, so the test does not depend on its place in the list.
    const EveryayahReciter& husary = *std::find_if(everyayahReciters().begin(), everyayahReciters().end(),
                                                  [](const EveryayahReciter& r) { return r.id.contains("Husary"); });
    // Alef forms match in both directions, vowel marks are dropped and spaces around the query are
    // ignored. The last case guards the other side: folding must not make two different names
    // match.
    const struct {
        QString query;
        QString name;
        bool found;
    } cases[] = {
        {QStringLiteral("أحمد"), QStringLiteral("احمد العجمي"), true},
        {QStringLiteral("احمد"), QStringLiteral("أحمد العجمي"), true},
        {QStringLiteral("مُحَمَّد"), QStringLiteral("محمد أيوب"), true},
        {QStringLiteral("  zed "), QStringLiteral("Zed Reciter"), true},
        {QStringLiteral("ZED"), QStringLiteral("zed reciter"), true},
        {QStringLiteral("محمد"), QStringLiteral("أحمد"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MushafReciterSheet::matches(c.query, c.name), c.found) << c.query.toStdString() << " / " << c.name.toStdString();

    // A folder name, whatever the case.
    sheet->setQuery(QStringLiteral("HUSARY"));
    const auto found = sheet->verseRows();
    EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const auto& r) { return r.ref == husary.ref(); }));
    EXPECT_TRUE(sheet->wordRows().isEmpty());
    EXPECT_EQ(sheet->sectionTitles(), (QStringList{"تحديد بالآية"}));
    sheet->setQuery(QStringLiteral("zed"));
    EXPECT_EQ(sheet->sectionTitles(), (QStringList{"تحديد بالكلمة"}));

    // Typed into the field: nothing found, then cleared.
    QTest::keyClicks(sheet->searchField()->lineEdit(), QStringLiteral("qqqq"));
    pump();
    EXPECT_TRUE(sheet->showsNoMatches());
    EXPECT_TRUE(sheet->searchField()->showsClear());
    EXPECT_TRUE(sheet->rows().isEmpty());
    QTest::mouseClick(sheet->searchField()->clearButton(), Qt::LeftButton);
    pump();
    EXPECT_EQ(sheet->query(), QString());
    EXPECT_FALSE(sheet->showsNoMatches());
    EXPECT_EQ(sheet->rows().size(), 45);
}

TEST_F(SheetsTest, ChoosingAnotherReciterDuringARecitationStopsItAndTheSameOneDoesNot) {
    select(QStringLiteral("qf:7"));
    registerReader(1);
    MushafPlayerPill pill;
    pill.show();
    testing_support::runTask(service().playAyah(QStringLiteral("1:2")));
    ASSERT_TRUE(waitState(MushafAudioState::playing, 10000));

    auto* sheet = openReciters();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->rowFor(ReciterRef::qf(7)));
    QTest::mouseClick(sheet->rowFor(ReciterRef::qf(7)), Qt::LeftButton);
    pump();
    EXPECT_EQ(top(), QStringLiteral("/main"));
    // The condition is never true, so this simply lets half a second pass; a stop that came late
    // would show in the state after it.
    waitFor([] { return false; }, 500);
    EXPECT_EQ(service().state.peek(), MushafAudioState::playing) << "the same reciter leaves playback running";

    // The first sheet closed with the choice, so a new one is opened and the old pointer must not
    // be used again.
    sheet = openReciters();
    const ReciterRef other = everyayahReciters().at(2).ref();
    QTest::mouseClick(sheet->rowFor(other), Qt::LeftButton);
    pump();
    EXPECT_EQ(top(), QStringLiteral("/main"));
    ASSERT_TRUE(waitState(MushafAudioState::idle, 3000));
    EXPECT_EQ(storage.getString(QStringLiteral("selected_recitation")), other.encode());
    // Gives the pill time to change over to the new name before its label is read.
    waitFor([] { return false; }, 400);
    EXPECT_EQ(pill.reciterLabel(), everyayahReciters().at(2).name);
}

TEST_F(SheetsTest, TheDownloadButtonLeadsToTheReciterWithoutChoosingIt) {
    select(QStringLiteral("qf:7"));
    registerReader(1);
    auto* sheet = openReciters();
    ASSERT_TRUE(sheet);
    const EveryayahReciter row = everyayahReciters().at(3);
    // The button sits with a row that chooses a reciter when clicked, so the check at the end
    // makes sure that qf:7 is still selected.
    QTest::mouseClick(sheet->downloadButtonFor(row.ref()), Qt::LeftButton);
    pump();
    EXPECT_EQ(top(), QStringLiteral("/download-manager/audio-reciter"));
    // The page gets the encoded reference and the name together.
    const QVariantMap argument = nav().current().argument.toMap();
    EXPECT_EQ(argument.value("reciter").toString(), row.ref().encode());
    EXPECT_EQ(argument.value("name").toString(), row.name);
    EXPECT_EQ(service().selectedReciter.peek(), ReciterRef::qf(7));
}

TEST_F(SheetsTest, OptionsAskedFromAWindowThatClosesBeforeTheyLoadOpenNowhere) {
    registerReader(1);
    // It waits on the first verse of the reader's page, read off the UI thread.
    QCoro::Task<> showing = MushafPlayerOptionsSheet::show();
    // The window goes while the task is still waiting. The task must finish all the same, and must
    // not put the sheet into the new window that has taken its place.
    root.reset();
    newWindow();
    ASSERT_TRUE(waitFor([&] { return showing.isReady(); }, 10000));
    pump();
    EXPECT_EQ(top(), QStringLiteral("/main"));
    EXPECT_EQ(root->findChild<MushafPlayerOptionsSheet*>(), nullptr);
}

TEST_F(SheetsTest, WithoutTheDownloadManagerTheDownloadButtonSaysSo) {
    registerReader(1);
    // Replaces the routes of SetUp() with a list that lacks the download page, so the button has
    // nowhere to lead.
    nav().setRoutes({platform::Page{QStringLiteral("/main"), [] { return static_cast<QWidget*>(new QLabel); }}});
    auto* sheet = openReciters();
    ASSERT_TRUE(sheet);
    QTest::mouseClick(sheet->downloadButtonFor(ReciterRef::mp3quran()), Qt::LeftButton);
    pump();
    // The sheet has closed even though no page could be opened, and the message shows over the
    // main page.
    EXPECT_EQ(top(), QStringLiteral("/main"));
    EXPECT_EQ(snackText(), QStringLiteral("تنزيل السور غير متاح في هذا الإصدار"));
}
