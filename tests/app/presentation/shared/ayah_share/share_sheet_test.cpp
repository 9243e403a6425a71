// The share sheet as a user meets it, and pictures of it at two widths in both themes.

#include "app/data/repositories/quran.repository.h"
#include "app/data/services/quran.service.h"
#include "app/infrastructure/services/share.service.h"
#include "app/presentation/ayah_actions/ayah_actions_host.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/busy_button.widget.h"
#include "app/presentation/shared/ayah_share/ayah_share_card.h"
#include "app/presentation/shared/ayah_share/ayah_share.sheet.h"
#include "app/presentation/shared/ayah_share/root_share_card.h"
#include "app/presentation/shared/ayah_share/share_segmented.h"
#include "app/infrastructure/utils/app_utils.h"
#include "platform/navigation/nav_root.h"
#include "platform/registry/registry.h"
#include "share_verses.h"
#include "tests/app/infrastructure/support.h"
#include "tests/platform/navigation/nav_test_support.h"
#include "tests/support/async.h"
#include "tests/support/fake_service.h"
#include "tests/support/memory_storage.h"
#include "tests/support/shots.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

namespace {

using namespace app;

// Each flag drops one optional part of the data: the witness verse, the forms list or the
// occurrence count. The rest stays fixed, so a change in the styles the sheet offers comes from
// the dropped part alone. A witness carries no surah name here; the sheet has to look it up.
RootShareData rootData(bool witness = true, bool forms = true, bool occurrences = true) {
    RootSearchResult r;
    r.id = 512;
    r.root = QStringLiteral("كتب");
    if (occurrences) r.occurrencesCount = 319;
    r.uniqueAyahsCount = 250;
    r.semanticMeanings = {QStringLiteral("الكتابة"), QStringLiteral("الفرض")};
    r.lisan = QStringLiteral("الكاف والتاء والباء أصل صحيح واحد يدل على جمع شيء إلى شيء.");
    if (forms) r.formList = {{QStringLiteral("الكتاب"), 230}, {QStringLiteral("كتب"), 56}};
    return RootShareData::from(r, witness ? std::optional<QuranAyah>(app::test::shortVerse()) : std::nullopt);
}

// Holds each file share until the test releases it with the method to answer.
class HeldShare final : public ShareService {
public:
    // Text shares answer without waiting on the gate; only file shares are held.
    QCoro::Task<QString> shareText(QString text) override {
        texts << text;
        co_return QStringLiteral("clipboard");
    }
    // The paths are recorded before the wait, so a test can count the calls while one is still
    // pending. The answer is read after the wait, so it is the one given by the latest release.
    QCoro::Task<QString> shareFiles(QStringList paths, QString) override {
        files << paths;
        auto waiting = qCoro(&gate, &QTimer::timeout);
        co_await std::move(waiting);
        co_return answer;
    }
    void release(QString method) {
        answer = method;
        // The timer is not single-shot, so after the first release it keeps firing on every turn
        // of the event loop. That matters because a test may release before the sheet has finished
        // writing its file: the share that arrives later still meets a timeout. It also means that
        // later shares on the same object are no longer held, and get the last answer.
        gate.start(0);
    }
    QStringList texts, files;
    QString answer;
    QTimer gate;
};

// Each test gets a fresh, visible, right-to-left NavRoot with one page. The theme and the share
// folder are shared by the whole process, so SetUp changes them and TearDown has to put them back.
class ShareSheet : public ::testing::Test {
protected:
    void SetUp() override {
        app::test::useBuildDataDir();
        AppTheme::loadFonts();
        AppTheme::instance().install();
        AppTheme::instance().reduceMotion = true;  // theme switches land at once
        // Exports land in the fixture's temporary directory, which is removed with the fixture.
        ShareFolder::setBaseForTests(temp.path());
        root = std::make_unique<platform::NavRoot>();
        root->setLayoutDirection(Qt::RightToLeft);
        root->nav().setAnimationsEnabled(false);
        root->nav().setRoutes({navtest::page("/main")});
        navtest::resultOf(root->nav().offAll("/main"));
        root->resize(420, 900);
        root->show();
    }
    void TearDown() override {
        // The host is a child of the root, so it must go first: deleting it takes it out of the
        // root's children, while the other order would leave this pointer dangling. Deleting null
        // is harmless for tests that never call open.
        delete host;
        root.reset();
        // Lets events still queued by the closed widgets run before the shared state is put back.
        navtest::settle();
        ShareFolder::setBaseForTests({});
        AppTheme::instance().mode = ThemeMode::light;
        AppTheme::instance().reduceMotion = false;
    }
    // The sheet as its own page-sized widget, with a surah lookup the test answers.
    AyahShareSheet* open(std::optional<QuranAyah> ayah, std::optional<RootShareData> data, AyahShareTab initial = AyahShareTab::ayah,
                         bool resolve = true) {
        // There is one sheet at a time: a second call destroys the earlier one, so any pointer
        // that open returned before is dead from here on.
        delete host;
        host = new QWidget(root.get());
        // The host is in no layout of the root, so it gets its size by hand and does not follow a
        // later resize.
        host->setGeometry(root->rect());
        AyahShareSheetOptions o;
        o.ayah = ayah;
        o.root = data;
        o.initialTab = initial;
        // A coroutine lambda keeps its captures in the closure, not in the coroutine's frame. Both
        // captures are used before the wait, and the surah is a parameter, which the frame does
        // hold, so nothing after the wait depends on the closure.
        o.lookupSurah = [this, resolve](int surah) -> QCoro::Task<std::optional<AyahShareSurahInfo>> {
            if (!resolve) {
                // No test starts the fixture's gate, so this wait does not end and the sheet stays
                // in its state before the surah is known.
                auto never = qCoro(&gate, &QTimer::timeout);
                co_await std::move(never);
            }
            // Surah 112 is the one the short verse belongs to; any other number gets the answer
            // for an unknown surah.
            if (surah == 112) co_return AyahShareSurahInfo{QStringLiteral("الإخلاص"), QString()};
            co_return std::nullopt;
        };
        auto* sheet = new AyahShareSheet(o, host);
        auto* l = new QVBoxLayout(host);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(sheet);
        // A child added to a parent that is already visible stays hidden until it is shown, and
        // the tests' isVisible checks need the whole chain of parents visible.
        host->show();
        navtest::settle();
        return sheet;
    }
    // Joins the text of all labels in the current snack bar with spaces, or gives an empty string
    // when there is no bar. Tests compare the result with a full message, so an extra label with
    // text would make them fail.
    QString snack() const {
        QWidget* bar = root->nav().currentSnackBar();
        if (!bar) return {};
        QStringList texts;
        for (auto* l : bar->findChildren<QLabel*>()) texts << l->text();
        return texts.join(u' ');
    }
    QTemporaryDir temp;
    QTimer gate;
    std::unique_ptr<platform::NavRoot> root;
    // Owned by the root as its Qt parent, but deleted earlier by open and TearDown. A test that
    // deletes it must also set it to null, or TearDown would delete it twice.
    QWidget* host = nullptr;
};

TEST_F(ShareSheet, VerseOnlyHasNoSwitcherAndWaitsForItsSurah) {
    AyahShareSheet* sheet = open(app::test::shortVerse(), std::nullopt, AyahShareTab::ayah, false);
    EXPECT_EQ(sheet->tab(), AyahShareTab::ayah);
    EXPECT_FALSE(sheet->tabSwitcher());
    EXPECT_EQ(sheet->titleLabel()->text(), QStringLiteral("مشاركة الآية"));
    EXPECT_EQ(sheet->subtitleLabel()->text(), QStringLiteral("الآية 1"));
    // While the lookup is pending, both picture exports are blocked, but the text can already be
    // copied since it needs only the verse.
    EXPECT_FALSE(sheet->imageButton()->isEnabled());
    EXPECT_FALSE(sheet->videoButton()->isEnabled());
    EXPECT_TRUE(sheet->textButton()->isEnabled());
    // The poster waits for the surah, while the style thumbnails are there from the start.
    EXPECT_FALSE(sheet->versePoster());
    EXPECT_EQ(sheet->verseThumbnails().size(), 6);
    EXPECT_TRUE(sheet->reciterRow()->isVisible());
    EXPECT_EQ(sheet->reciter(), ayahVideoReciterFor(std::nullopt));
    EXPECT_EQ(sheet->reciterRow()->text(), sheet->reciterName());
}

TEST_F(ShareSheet, ResolvedVerseShowsBothPostersAndTheReference) {
    AyahShareSheet* sheet = open(app::test::shortVerse(), std::nullopt);
    EXPECT_EQ(sheet->subtitleLabel()->text(), QStringLiteral("سورة الإخلاص · الآية 1"));
    ASSERT_TRUE(sheet->versePoster());
    ASSERT_TRUE(sheet->videoPoster());
    auto* video = qobject_cast<AyahShareCard*>(sheet->videoPoster().data());
    auto* image = qobject_cast<AyahShareCard*>(sheet->versePoster().data());
    // The two posters differ in their credit: the video's card names the reciter, the still image
    // has nobody to name.
    EXPECT_EQ(video->credit(), sheet->reciterName());
    EXPECT_FALSE(image->credit());
    EXPECT_TRUE(sheet->imageButton()->isEnabled());
    // A tap on a thumbnail chooses its style once.
    sheet->verseThumbnails()[3]->click();
    EXPECT_EQ(sheet->verseStyle(), AyahShareStyle::aurora);
    EXPECT_EQ(image->style(), AyahShareStyle::aurora);
    EXPECT_EQ(video->style(), AyahShareStyle::aurora);
    EXPECT_TRUE(sheet->verseThumbnails()[3]->isChecked());
    EXPECT_FALSE(sheet->verseThumbnails()[0]->isChecked());
    // Copy puts the verse alone on the clipboard.
    sheet->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), app::test::shortVerse().uthmani);
    EXPECT_EQ(snack(), QStringLiteral("تم النسخ إلى الحافظة"));
}

// What the sheet starts and nobody waits for (storing a pick, reading it back when the next sheet
// opens, an export started by its button) still runs to its end.
TEST_F(ShareSheet, APickIsStoredAndTheNextSheetOpensWithIt) {
    // The service gets a raw pointer to the repository, and the repository one to the storage.
    // Both are locals, so the service must leave the registry before this test returns.
    testing_support::MemoryStorageProvider storage;
    QuranRepository repository(nullptr, &storage);
    auto& registry = platform::Registry::instance();
    registry.put(std::make_shared<QuranService>(&repository));
    AyahShareSheet* sheet = open(app::test::shortVerse(), std::nullopt);
    sheet->verseThumbnails()[3]->click();
    const ReciterRef husary{ReciterSource::everyayah, QStringLiteral("Husary_128kbps")};
    sheet->pickReciter(husary);
    // Nobody waits for the storing, so the event loop must run here before the next sheet reads
    // the pick back.
    navtest::settle();

    sheet = open(app::test::shortVerse(), std::nullopt);
    EXPECT_EQ(sheet->verseStyle(), AyahShareStyle::aurora);
    EXPECT_EQ(sheet->reciter(), husary);
    EXPECT_TRUE(sheet->verseThumbnails()[3]->isChecked());

    auto share = std::make_shared<HeldShare>();
    registry.put<ShareService>(share);
    sheet->imageButton()->click();
    // The click runs the export up to its first wait, so the busy state is already visible before
    // any event is handled.
    EXPECT_TRUE(sheet->imageBusy());
    share->release(QStringLiteral("shared"));
    EXPECT_TRUE(testing_support::FakeService::waitUntil([&] { return !sheet->imageBusy(); }, 30000));
    EXPECT_EQ(share->files.size(), 1);
    registry.remove<ShareService>({}, true);
    // The sheet goes first and its remaining work settles, and only then is the service it may
    // still use removed.
    delete host;
    host = nullptr;
    navtest::settle();
    registry.remove<QuranService>({}, true);
}

TEST_F(ShareSheet, RootOnlyOffersItsAvailableStyles) {
    struct Case {
        RootShareData data;
        QList<RootShareStyle> shown;
    } cases[] = {
        {rootData(), allRootShareStyles()},
        {rootData(false), {RootShareStyle::glass, RootShareStyle::depth, RootShareStyle::stones, RootShareStyle::number, RootShareStyle::forms}},
        {rootData(false, false, false), {RootShareStyle::glass, RootShareStyle::depth, RootShareStyle::stones}},
    };
    for (const Case& c : cases) {
        AyahShareSheet* sheet = open(std::nullopt, c.data);
        EXPECT_EQ(sheet->tab(), AyahShareTab::root);
        EXPECT_FALSE(sheet->tabSwitcher());
        // With no verse the reciter row and video button are not created at all, so the pointers
        // are null. When a verse is present, the root tab merely hides the row.
        EXPECT_FALSE(sheet->reciterRow());
        EXPECT_FALSE(sheet->videoButton());
        EXPECT_EQ(sheet->titleLabel()->text(), QStringLiteral("مشاركة"));
        // The root's letters are set apart by spaces, so the stored three-letter word reads as
        // three separate letters.
        EXPECT_EQ(sheet->subtitleLabel()->text(), QStringLiteral("الجذر ك ت ب"));
        EXPECT_EQ(sheet->shownRootStyles(), c.shown);
        EXPECT_TRUE(sheet->imageButton()->isEnabled());
        sheet->copy();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), rootShareMessage(c.data));
    }
}

TEST_F(ShareSheet, BothSubjectsStartOnTheAskedTabAndSwitch) {
    AyahShareSheet* sheet = open(app::test::shortVerse(), rootData(), AyahShareTab::root);
    EXPECT_EQ(sheet->tab(), AyahShareTab::root);
    ASSERT_TRUE(sheet->tabSwitcher());
    EXPECT_EQ(sheet->tabSwitcher()->labels(), (QStringList{QStringLiteral("الآية"), QStringLiteral("الجذر")}));
    EXPECT_TRUE(sheet->rootPoster()->isVisible());
    EXPECT_FALSE(sheet->reciterRow()->isVisible());
    sheet->switchTo(AyahShareTab::ayah);
    EXPECT_EQ(sheet->tab(), AyahShareTab::ayah);
    EXPECT_FALSE(sheet->rootPoster()->isVisible());
    EXPECT_TRUE(sheet->versePoster()->isVisible());
    EXPECT_TRUE(sheet->reciterRow()->isVisible());
    // The witness verse's surah was filled in once.
    ASSERT_TRUE(sheet->rootData()->witnessSurah);
    EXPECT_EQ(sheet->rootData()->witnessSurah->name, QStringLiteral("الإخلاص"));
    // A height of 5000 stops at 222 instead of growing on. In between, the width is 9/16 of what
    // 92% of the height leaves after a fixed part: for 900 on the verse tab (828 - 492) * 9 / 16 =
    // 189, for 800 on the root tab (736 - 428) * 9 / 16 = 173.25. The root tab's fixed part is
    // smaller by 64.
    EXPECT_EQ(AyahShareSheet::previewWidthFor(800, 0, true, AyahShareTab::ayah), 158);
    EXPECT_EQ(AyahShareSheet::previewWidthFor(5000, 0, true, AyahShareTab::ayah), 222);
    EXPECT_NEAR(AyahShareSheet::previewWidthFor(900, 0, false, AyahShareTab::ayah), (900 * 0.92 - 492) * 9 / 16, 1e-9);
    EXPECT_NEAR(AyahShareSheet::previewWidthFor(800, 0, false, AyahShareTab::root), (800 * 0.92 - 428) * 9 / 16, 1e-9);
    // A verse-only opening ignores the root tab it was asked for.
    EXPECT_EQ(open(app::test::shortVerse(), std::nullopt, AyahShareTab::root)->tab(), AyahShareTab::ayah);
}

TEST_F(ShareSheet, OneExportAtATimeAndTheFailureTexts) {
    AyahShareSheet* sheet = open(app::test::shortVerse(), std::nullopt);
    // A share facility that answers when the test lets it: a second tap meanwhile does nothing.
    auto share = std::make_shared<HeldShare>();
    platform::Registry::instance().put<ShareService>(share);
    // The task starts at once and runs on this stack to its first wait, so the disabled controls
    // can be checked on the next lines without running the event loop.
    QCoro::Task<> first = sheet->shareImage();
    EXPECT_TRUE(sheet->imageBusy());
    EXPECT_FALSE(sheet->imageButton()->isEnabled());
    EXPECT_FALSE(sheet->videoButton()->isEnabled());
    EXPECT_FALSE(sheet->reciterRow()->isEnabled());
    // Called directly rather than through the disabled button, so it is the export itself that
    // must turn the second request away. The single entry in the share's files proves it below.
    QCoro::Task<> second = sheet->shareImage();
    share->release(QString());  // and it refuses the file
    // The file is written off the UI thread: the first export ends when it is.
    EXPECT_TRUE(testing_support::FakeService::waitUntil([&] { return !sheet->imageBusy(); }, 30000));
    navtest::settle();
    EXPECT_EQ(share->files.size(), 1);
    // The name is made of surah, ayah and style: 112, 1 and night, the style in use when nothing
    // was picked.
    EXPECT_TRUE(share->files.value(0).endsWith("ayah-112-1-night.png"));
    EXPECT_FALSE(sheet->imageBusy());
    EXPECT_TRUE(sheet->imageButton()->isEnabled());
    // The file was written all the same: where it is, and that its folder could not be opened.
    const QString folder = AppUtils::leftToRightRun(QDir::toNativeSeparators(ShareFolder::path()));
    EXPECT_TRUE(testing_support::FakeService::waitUntil(
        [&] { return snack() == QStringLiteral("حُفظت الصورة في ") + folder + QStringLiteral("، وتعذّر فتح مجلده"); }))
        << snack().toStdString();
    // The registry outlives the test, so a share service left in it would be met by later tests.
    platform::Registry::instance().remove<ShareService>({}, true);

    // The video: the recitation comes from the cache, then no composer answers.
    QFile cached(QDir(ShareFolder::path()).filePath(AyahShareAudio::cacheFileName(sheet->reciter(), 112, 1)));
    ASSERT_TRUE(cached.open(QIODevice::WriteOnly));
    cached.write("MP3");
    cached.close();
    testing_support::runTask(sheet->shareVideo());
    EXPECT_FALSE(sheet->videoBusy());
    EXPECT_TRUE(testing_support::FakeService::waitUntil([&] { return snack() == QStringLiteral("تعذّر تجهيز الفيديو، حاول مرة أخرى"); }));
    // The video's still picture is written before the composer is asked, so it is there even
    // though the export failed. Its name ends in -video, which keeps it apart from the shared
    // image.
    EXPECT_TRUE(QFile::exists(QDir(ShareFolder::path()).filePath("ayah-112-1-night-video.png")));

    // The same reciter again changes nothing.
    const ReciterRef before = sheet->reciter();
    sheet->pickReciter(before);
    EXPECT_EQ(sheet->reciter(), before);
    const ReciterRef husary{ReciterSource::everyayah, QStringLiteral("Husary_128kbps")};
    sheet->pickReciter(husary);
    EXPECT_EQ(sheet->reciterRow()->text(), QStringLiteral("محمود خليل الحصري"));
    // The poster already on show takes the new credit; the sheet is not reopened for it.
    EXPECT_EQ(qobject_cast<AyahShareCard*>(sheet->videoPoster().data())->credit(), QStringLiteral("محمود خليل الحصري"));
}

TEST_F(ShareSheet, SavingTheImageSaysWhereItWentOrWhyItCouldNot) {
    AyahShareSheet* sheet = open(app::test::shortVerse(), std::nullopt);
    auto share = std::make_shared<HeldShare>();
    platform::Registry::instance().put<ShareService>(share);
    const QString folder = AppUtils::leftToRightRun(QDir::toNativeSeparators(ShareFolder::path()));
    // Shown in its folder: the user is told which.
    QCoro::Task<> revealed = sheet->shareImage();
    // This answer leads to the plain message with the folder, whereas an empty one adds that the
    // folder could not be opened.
    share->release(QStringLiteral("reveal"));
    EXPECT_TRUE(testing_support::FakeService::waitUntil([&] { return snack() == QStringLiteral("حُفظت الصورة في ") + folder; }))
        << snack().toStdString();
    ASSERT_EQ(share->files.size(), 1);
    EXPECT_TRUE(QFile::exists(share->files.first()));
    // The first message is closed and those waiting behind it are dropped, so the next one read is
    // the failure's.
    root->nav().closeSnackBar();
    root->nav().clearSnackBars();
    navtest::settle();
    // The file cannot be written (a folder stands where it would go): why, and nothing shared.
    QFile::remove(share->files.first());
    ASSERT_TRUE(QDir().mkpath(share->files.first()));
    // Can be run to its end directly, because the failed write ends the export before it reaches
    // the share service.
    testing_support::runTask(sheet->shareImage());
    EXPECT_TRUE(testing_support::FakeService::waitUntil([&] {
        return snack() == QStringLiteral("تعذّر حفظ الصورة في ") + folder + QStringLiteral("، تحقّق من المساحة المتاحة");
    })) << snack().toStdString();
    EXPECT_EQ(share->files.size(), 1);
    platform::Registry::instance().remove<ShareService>({}, true);
}

TEST_F(ShareSheet, EntriesOpenTheSheetAsTheyShould) {
    // The verse card: the sheet for its verse with the page's root, on the verse tab.
    QCoro::Task<> fromCard = showAyahShareSheet(app::test::shortVerse(), rootData());
    navtest::settle();
    auto* sheet = root->findChild<AyahShareSheet*>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->tab(), AyahShareTab::ayah);
    EXPECT_TRUE(sheet->tabSwitcher());
    closeAppSheet(sheet);
    // The closed sheet must be gone before the next one opens, or findChild could return the old
    // one.
    navtest::settle();
    // The reader's study sheet on its root tab: the studied word's root, its words marked.
    AyahActionsHost host;
    // The local host above hides the fixture's member of the same name, which stays null in this
    // test.
    RootSearchResult record;
    record.id = 9;
    record.root = QStringLiteral("أحد");
    QuranWord word;
    word.surah = 112;
    word.ayah = 1;
    // The word's number within its verse is what must come back in the witness's highlightedWords
    // below.
    word.word = 4;
    word.base = QStringLiteral("احد");
    QCoro::Task<> fromStudy = host.share(app::test::shortVerse(), QVariant::fromValue(std::optional<RootSearchResult>(record)),
                                         QStringLiteral("أحد"), true, {word});
    navtest::settle();
    sheet = root->findChild<AyahShareSheet*>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->tab(), AyahShareTab::root);
    ASSERT_TRUE(sheet->rootData());
    EXPECT_EQ(sheet->rootData()->witness->highlightedWords, QList<int>{4});
    closeAppSheet(sheet);
    navtest::settle();
    // Without share data the study sheet opens the verse alone.
    QCoro::Task<> verseOnly = host.share(app::test::shortVerse(), QVariant(), QStringLiteral("أحد"), true, {word});
    navtest::settle();
    sheet = root->findChild<AyahShareSheet*>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->tab(), AyahShareTab::ayah);
    EXPECT_FALSE(sheet->tabSwitcher());
    closeAppSheet(sheet);
    navtest::settle();
}

// Two themes, two widths and two tabs give eight pictures, named like sheet-verse-420-light.png.
// The loop ends in the dark theme, which TearDown undoes.
TEST_F(ShareSheet, Pictures) {
    for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance().mode = mode;
        const QString theme = mode == ThemeMode::dark ? "dark" : "light";
        for (int w : {420, 1280}) {
            root->resize(w, 900);
            navtest::settle();
            // Opened as the app opens it: a bottom sheet over the page.
            QCoro::Task<> shown = showAyahShareSheet(app::test::shortVerse(), rootData());
            navtest::settle();
            auto* sheet = root->findChild<AyahShareSheet*>();
            ASSERT_TRUE(sheet);
            EXPECT_TRUE(testing_support::saveShot(root->grab(), QStringLiteral("sheet-verse-%1-%2.png").arg(w).arg(theme)));
            sheet->switchTo(AyahShareTab::root);
            navtest::settle();
            EXPECT_TRUE(testing_support::saveShot(root->grab(), QStringLiteral("sheet-root-%1-%2.png").arg(w).arg(theme)));
            // Closed on each round, so that the next findChild meets only the new sheet.
            closeAppSheet(sheet);
            navtest::settle();
        }
    }
}

}  // namespace
