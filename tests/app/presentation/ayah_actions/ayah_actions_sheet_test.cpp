// The verse study sheet offscreen over the shipped data: the root tab of a tapped word, stepping
// across the page's words and verses, the two book tabs, the picker with its grouping, favourites
// and offline rows, the text shown as text, and the reader's host opening it as a bottom sheet.
#include "tests/app/presentation/ayah_actions/ayah_study_fixture.h"

#include "app/infrastructure/widgets/app.sheet.h"
#include "app/presentation/ayah_actions/ayah_actions_host.h"
#include "app/presentation/ayah_actions/ayah_actions.sheet.h"
#include "app/presentation/shared/ayah/tafsir_book_picker.sheet.h"
#include "app/presentation/shared/ayah/ayah_book_section.widget.h"
#include "app/presentation/ayah_actions/widgets/root_quick_preview.widget.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QTest>

using namespace ayah_testing;

namespace {

// Holds two separate widget trees: host carries the docked sheet, while nav is where pickers and
// bottom sheets open. A picker is therefore searched for under nav, never under the docked sheet
// that asked for it.
class AyahSheetTest : public AyahStudyTest {
protected:
    void SetUp() override {
        AyahStudyTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to stop by
        // itself. TearDown still runs then and copes with both pointers being null.
        if (IsSkipped()) return;
        nav = roots_testing::offscreenNav();
    }
    void TearDown() override {
        // The sheet goes first, then the navigation it opens pickers in, and the base fixture
        // takes down its own part last. Left to the destructor, nav would go before host, since
        // members are destroyed in reverse order.
        host.reset();
        nav.reset();
        navtest::settle();
        AyahStudyTest::TearDown();
    }
    // The sheet docked in a pane of the given width (the study pane's presentation).
    AyahActionsBottomSheet* docked(std::shared_ptr<MushafAyahActions> actions, int width = 420, int height = 860) {
        host = std::make_unique<QWidget>();
        host->setLayoutDirection(Qt::RightToLeft);
        // The presentation is set on the host before the sheet is made and added, so the sheet is
        // under an end panel scope from the time it joins the host.
        AppSheetScope::set(host.get(), AppSheetPresentation::endPanel);
        auto* l = new QVBoxLayout(host.get());
        l->setContentsMargins(0, 0, 0, 0);
        // The layout hands the sheet to the host, so the returned pointer is valid until the host
        // is reset or docked is called again.
        auto* sheet = new AyahActionsBottomSheet(std::move(actions));
        l->addWidget(sheet);
        host->resize(width, height);
        host->show();
        navtest::settle();
        return sheet;
    }
    // The sheet and its preview are tied only by the tag in the actions. The result is null when
    // no preview is registered under that tag.
    static AyahRootPreviewController* previewOf(AyahActionsBottomSheet* s) {
        return platform::tryFind<AyahRootPreviewController>(s->actions().tag);
    }
    // Waits until the preview has settled and the sheet rebuilt.
    void settled(AyahActionsBottomSheet* s) {
        // The sheet asks for its data after the first frame, so events are run first; otherwise
        // waitIdle could see a preview that has not started yet. The second settle lets the sheet
        // rebuild with the answer.
        navtest::settle();
        waitIdle(previewOf(s));
        navtest::settle();
    }
    static QString shownRoot(AyahActionsBottomSheet* s) {
        auto* c = previewOf(s);
        // Gives an empty string in three cases: no preview, no entry loaded, or an entry without a
        // root text.
        return c && c->root.peek() ? c->root.peek()->root.value_or("") : QString();
    }
    // Looked up on each call and not stored, because a tab change or a rebuild may replace the
    // section.
    AyahBookSection* section(AyahActionsBottomSheet* s) { return s->body()->findChild<AyahBookSection*>(); }

    std::unique_ptr<QWidget> host;
    std::unique_ptr<platform::NavRoot> nav;
};

}  // namespace

TEST_F(AyahSheetTest, ATapOnAWordOpensItsRootTab) {
    auto* s = docked(actionsOn("2:2:2"));
    EXPECT_EQ(s->selectedTab(), QuickViewTab::root);
    settled(s);
    EXPECT_EQ(shownRoot(s), "كتب");
    ASSERT_TRUE(s->rootPreview());
    EXPECT_EQ(s->rootPreview()->state(), "root");
    // The badge counts from one while wordIndex counts from zero: index 0 of 30 words would read
    // "1/30".
    EXPECT_EQ(s->wordBadge(), QStringLiteral("%1/%2").arg(s->wordIndex() + 1).arg(s->actions().studyWords.size()));
    // The verse's books were asked for after the first frame as well.
    EXPECT_EQ(previewOf(s)->booksVerseKey(), "2:2");
}

TEST_F(AyahSheetTest, SteppingShowsTheParticleThenTheNextRoot) {
    auto* s = docked(actionsOn("2:2:2"));
    settled(s);
    auto* next = s->body()->findChild<WordNavButton*>("nextWord");
    ASSERT_TRUE(next);
    ASSERT_TRUE(next->hasAction());
    next->click();
    settled(s);
    EXPECT_EQ(s->currentWord()->location, "2:2:3");
    EXPECT_EQ(shownRoot(s), "لا");
    // A particle also fills the entry's root text, so the category is what tells it from a real
    // root.
    EXPECT_NE(previewOf(s)->root.peek()->category, WordCategory::root);
    // The button is searched for again because the sheet was rebuilt after the first step and the
    // earlier pointer may be stale.
    s->body()->findChild<WordNavButton*>("nextWord")->click();
    settled(s);
    EXPECT_EQ(shownRoot(s), "ريب");
}

TEST_F(AyahSheetTest, FastStepsEndOnTheLastWordsRoot) {
    auto* s = docked(actionsOn("2:2:2"));
    settled(s);
    const int start = s->wordIndex();
    // From 2:2:2 the four calls go through 2:2:3, 2:2:4 and 2:2:5 to 2:2:6. Each starts before the
    // one before it has been answered.
    for (int i = 1; i <= 4; ++i) s->goToWord(start + i);  // no waiting between the steps
    settled(s);
    // The condition is never true, so this is a plain 150 ms pause in which a late answer to an
    // earlier step could still arrive and overwrite the root.
    FakeService::waitUntil([] { return false; }, 150);
    const QuranWord last = *s->currentWord();
    EXPECT_EQ(last.location, "2:2:6");
    EXPECT_EQ(shownRoot(s), last.base.value_or(""));
    EXPECT_EQ(s->rootPreview()->state(), "root");
}

TEST_F(AyahSheetTest, FirstAndLastWordsDisableTheirStep) {
    auto* s = docked(actionsOn("2:1:1"));
    settled(s);
    // 2:1:1 is the first study word of the page, so there is nothing to step back to.
    EXPECT_EQ(s->wordIndex(), 0);
    EXPECT_FALSE(s->body()->findChild<WordNavButton*>("previousWord")->hasAction());
    s->goToWord(int(s->actions().studyWords.size()) - 1);
    settled(s);
    EXPECT_FALSE(s->body()->findChild<WordNavButton*>("nextWord")->hasAction());
    s->goToWord(int(s->actions().studyWords.size()));  // outside the list: ignored
    // The index is still the last valid one, size minus one, after the call with size itself.
    EXPECT_EQ(s->wordIndex(), s->actions().studyWords.size() - 1);
}

TEST_F(AyahSheetTest, BothBookTabsShowTheirTexts) {
    // Set before the sheet is made, so that its first request for books already goes to the
    // service. Tests here that leave this out run offline.
    monitor->set({"wifi"});
    auto* s = docked(actionsOn("2:2:2"));
    settled(s);
    s->tapTab(QuickViewTab::ayah);
    settled(s);
    EXPECT_EQ(s->verseBadge(), "2:2");
    ASSERT_TRUE(section(s));
    EXPECT_EQ(section(s)->state(), "content");
    EXPECT_EQ(section(s)->chipLabel(), "التفسير الوجيز للزحيلي");
    auto* text = s->body()->findChild<QLabel*>("ayahBookText");
    ASSERT_TRUE(text);
    // The fake text names the book id and the verse's number counted from the start of the Quran:
    // chapter 1 has 7 verses, so 2:2 is number 9.
    EXPECT_TRUE(text->text().contains("نص الكتاب 11 للآية 9"));
    // The words of the verse, the current one marked; the note action is for the verse.
    EXPECT_EQ(s->verseWordButtons().size(), 7);
    s->tapTab(QuickViewTab::i3rab);
    settled(s);
    EXPECT_EQ(section(s)->chipLabel(), "الإعراب الميسر");
    ASSERT_TRUE(s->body()->findChild<QLabel*>("ayahBookText"));
    EXPECT_TRUE(s->body()->findChild<QLabel*>("ayahBookText")->text().contains("نص الكتاب 21 للآية 9"));
    QStringList actions;
    for (auto* a : s->headerActions()) actions << a->objectName();
    // The whole list is compared, so an extra action or another order on this tab fails as well.
    EXPECT_EQ(actions, (QStringList{"shareAction", "closeAction"}));
}

TEST_F(AyahSheetTest, AWordOfTheNextVerseSwitchesTheBooks) {
    monitor->set({"wifi"});
    auto* s = docked(actionsOn("2:2:2"));
    settled(s);
    s->tapTab(QuickViewTab::ayah);
    settled(s);
    auto words = s->verseWordButtons();
    ASSERT_FALSE(words.isEmpty());
    s->selectWord(s->actions().studyWords.at(s->wordIndex() + 6));  // 2:3:2
    // Checked with no settling in between: the badge follows the chosen word at once, while the
    // books of the new verse arrive later.
    EXPECT_EQ(s->verseBadge(), "2:3");
    // The books follow once the new verse is looked up on a worker and its tafsir has come: no
    // loading shows before the lookup answers, so the wait is for the books of 2:3 themselves.
    AyahRootPreviewController* preview = previewOf(s);
    ASSERT_TRUE(preview);
    ASSERT_TRUE(FakeService::waitUntil([&] {
        return preview->booksVerseKey() == QStringLiteral("2:3") && !preview->isBooksLoading.peek() && !preview->tafsirs.peek().isEmpty();
    }));
    // The label is looked up at each poll, since the rebuild for the new verse may replace it.
    // Verse 2:3 is number 10, that is 7 + 3.
    const auto bookText = [&] { return s->body()->findChild<QLabel*>("ayahBookText"); };
    EXPECT_TRUE(FakeService::waitUntil([&] { return bookText() && bookText()->text().contains("للآية 10"); }))
        << (bookText() ? bookText()->text().toStdString() : std::string("no book text"));
}

TEST_F(AyahSheetTest, TextsAreShownAsTextAndImagePagesAreNeverDrawn) {
    monitor->set({"wifi"});
    // Replaces the usual answer for verse 9 with texts that end in markup, a local image and a
    // [[...]] footnote.
    service.on("GET", "/v3/tafsir/verse/9", [](const FakeRequest&) {
        return FakeResponse::json(onlineTafsir(9, QStringLiteral(" <b>x</b><img src=\"file:///etc/passwd\"> [[حاشية]]")));
    });
    auto* s = docked(actionsOn("2:2:1"));
    settled(s);
    s->tapTab(QuickViewTab::ayah);
    settled(s);
    auto* text = s->body()->findChild<QLabel*>("ayahBookText");
    ASSERT_TRUE(text);
    // The label is given rich text of its own, so tags from a book must arrive escaped: <b> has to
    // be written as &lt;b&gt; to be read as letters and not as bold type.
    EXPECT_TRUE(text->text().contains("&lt;b&gt;x&lt;/b&gt;&lt;img")) << text->text().toStdString();
    EXPECT_FALSE(text->text().contains("<img"));
    EXPECT_TRUE(text->text().contains("--- المراجع والهوامش ---")) << "footnotes numbered";

    BookModel pages;
    pages.id = 5;
    pages.name = "pages";
    pages.pageType = "SVG";
    TafsirModel entry;
    entry.data = "<svg onload=\"x()\"></svg>";
    entry.book = pages;
    QWidget place;
    const GlassPalette plain = ayahBookPlainGlass(&place);
    EXPECT_TRUE(plain.solid);
    // Each case has one sign of an image page: a book whose page type is SVG with ordinary text,
    // and data that starts with an svg tag and has no book at all. Either one is enough for the
    // "images" state.
    const QList<std::pair<std::optional<BookModel>, QString>> cases{{pages, "نص"}, {std::nullopt, "<svg/>"}};
    for (const auto& [book, data] : cases) {
        TafsirModel e;
        e.book = book;
        e.data = data;
        AyahBookContent content(plain, e, 18, "فارغ");
        EXPECT_EQ(content.state(), "images");
        EXPECT_FALSE(content.textLabel());
    }
    // The last argument is an action for the reader. When it is given, an image page offers a
    // button for it.
    AyahBookContent withAction(plain, entry, 18, "فارغ", [] {});
    EXPECT_TRUE(withAction.findChild<BookTextButton*>());
}

TEST_F(AyahSheetTest, OfflineTheInstalledBookIsReadAndThePickerDimsTheRest) {
    // The monitor is left alone here, and the fixture then counts as offline.
    auto* s = docked(actionsOn("2:2:2"));
    settled(s);
    s->tapTab(QuickViewTab::ayah);
    settled(s);
    EXPECT_EQ(section(s)->state(), "content");
    EXPECT_EQ(section(s)->chipLabel(), "التفسير المحمّل");
    ASSERT_TRUE(s->body()->findChild<QLabel*>("ayahBookText"));
    EXPECT_TRUE(s->body()->findChild<QLabel*>("ayahBookText")->text().contains("نص محمّل للآية الثانية"));
    EXPECT_TRUE(s->body()->findChild<QWidget*>("manageDownloads"));

    section(s)->openPicker();
    navtest::settle();
    // openPicker shows the sheet through the navigation, which is why it is found under nav and
    // not under the section.
    auto* picker = nav->findChild<TafsirBookCategorySheet*>();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(picker->typeTab());
    QStringList enabled, dimmed;
    // The condition chooses which of the two lists the slug is added to, so every tile ends up in
    // exactly one of them and the comparisons below cover the whole tab.
    for (auto* t : picker->typeTab()->tiles()) (t->isTileEnabled() ? enabled : dimmed) << t->property("slug").toString();
    EXPECT_EQ(enabled, QStringList{"saved"});
    EXPECT_EQ(dimmed, QStringList{"muyassar"});
    for (auto* t : picker->typeTab()->tiles())
        if (!t->isTileEnabled()) {
            EXPECT_EQ(t->subtitle(), "غير متاح دون اتصال — نزّله لقراءته دون إنترنت");
        }

    // The i3rab side has no installed book: it says so instead of a text.
    closeAppSheet(picker);
    navtest::settle();
    s->tapTab(QuickViewTab::i3rab);
    settled(s);
    // Unlike the tafsir side, where the installed book gives the "content" state, there is nothing
    // to read here without a connection.
    EXPECT_EQ(section(s)->state(), "unavailable");
}

// The i3rab side reads the Quranic sciences books: its notice and its empty picker speak of them,
// not of tafsir, while the tafsir side keeps its own words.
TEST_F(AyahSheetTest, TheI3rabSideSpeaksOfItsOwnBooks) {
    monitor->set({"wifi"});
    // Connected, but the service fails: the installed books are shown with the service's notice.
    service.on("GET", "/v3/tafsir/verse/9", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 500); });
    auto* s = docked(actionsOn("2:2:2"));
    settled(s);
    // Opens the picker from the given tab, copies its notice and closes it again, so the next call
    // cannot find the old picker. With no picker or no badge the result is empty and the
    // startsWith check fails instead of the test crashing.
    const auto pickerNotice = [&](QuickViewTab tab) {
        s->tapTab(tab);
        settled(s);
        section(s)->openPicker();
        navtest::settle();
        auto* picker = nav->findChild<TafsirBookCategorySheet*>();
        auto* badge = picker ? picker->findChild<WipBadgeWidget*>() : nullptr;
        const QString notice = badge ? badge->message() : QString();
        if (picker) closeAppSheet(picker);
        navtest::settle();
        return notice;
    };
    const QString tafsir = pickerNotice(QuickViewTab::ayah);
    EXPECT_TRUE(tafsir.startsWith("تعذّر تحميل التفسير من الخدمة")) << tafsir.toStdString();
    const QString i3rab = pickerNotice(QuickViewTab::i3rab);
    EXPECT_TRUE(i3rab.startsWith("تعذّر تحميل الكتب من الخدمة")) << i3rab.toStdString();
    EXPECT_FALSE(i3rab.contains("تفسير")) << i3rab.toStdString();

    // A picker with no book of its side says which books are missing.
    const auto emptyText = [&](const QString& type) {
        // Opens the picker directly with no entries at all, so the type alone decides the wording.
        // No sheet or section takes part in this.
        showTafsirBookPicker({}, [](std::optional<qint64>) { return true; }, {}, {}, {}, type, {}, "اختر");
        navtest::settle();
        auto* picker = nav->findChild<TafsirBookCategorySheet*>();
        auto* empty = picker ? picker->findChild<QLabel*>("pickerEmpty") : nullptr;
        const QString text = empty ? empty->text() : QString();
        if (picker) closeAppSheet(picker);
        navtest::settle();
        return text;
    };
    EXPECT_EQ(emptyText("tafsir"), "لا توجد كتب تفسير متاحة حالياً.");
    EXPECT_EQ(emptyText("3olom"), "لا توجد كتب علوم القرآن متاحة حالياً.");
}

TEST_F(AyahSheetTest, AnEmptyPickerTakesTheInkOfAModeChosenWhileItIsOpen) {
    showTafsirBookPicker({}, [](std::optional<qint64>) { return true; }, {}, {}, {}, "tafsir", {}, "اختر");
    navtest::settle();
    auto* picker = nav->findChild<TafsirBookCategorySheet*>();
    ASSERT_TRUE(picker);
    auto* empty = picker->findChild<QLabel*>("pickerEmpty");
    ASSERT_TRUE(empty);
    // Reads the label's palette anew on each call, so the same label can be compared before and
    // after the change of mode.
    const auto ink = [&] { return empty->palette().color(QPalette::WindowText); };
    // The theme is shared by the whole process, so the mode is put back at the end. Both ASSERT
    // lines stand before the first change: an early return cannot leave another mode behind.
    const ThemeMode was = AppTheme::instance().mode.peek();
    // Light is set outright and not assumed, so the comparison does not depend on the mode an
    // earlier test left.
    AppTheme::instance().mode = ThemeMode::light;
    navtest::settle();
    const QColor light = ink();
    EXPECT_EQ(light, mushafGlass(picker).mutedText);
    AppTheme::instance().mode = ThemeMode::dark;
    navtest::settle();
    // Shows that the two modes have different inks. Without it the next check could pass with a
    // colour that never changed.
    EXPECT_NE(ink(), light);
    EXPECT_EQ(ink(), mushafGlass(picker).mutedText);
    AppTheme::instance().mode = was;
    closeAppSheet(picker);
    navtest::settle();
}

TEST_F(AyahSheetTest, PickingAndStarringABook) {
    monitor->set({"wifi"});
    auto* s = docked(actionsOn("2:2:2"));
    settled(s);
    s->tapTab(QuickViewTab::ayah);
    settled(s);
    section(s)->openPicker();
    navtest::settle();
    auto* picker = nav->findChild<TafsirBookCategorySheet*>();
    ASSERT_TRUE(picker);
    auto* tab = picker->typeTab();
    EXPECT_FALSE(tab->showsFavoritesSection());
    TafsirBookTile* muyassar = nullptr;
    for (auto* t : tab->tiles())
        if (t->property("slug") == "muyassar") muyassar = t;
    ASSERT_TRUE(muyassar);
    muyassar->tapStar();
    navtest::settle();
    EXPECT_TRUE(tab->showsFavoritesSection());
    // The service gives two tafsir books, wajiz-zuhaili and muyassar. The starred one appears in
    // the favourites and again in its own group, which makes three tiles.
    EXPECT_EQ(tab->tiles().size(), 3) << "a favourite is listed twice";
    // Favourites are stored at once, as a JSON array of slugs.
    EXPECT_EQ(storage.getString("favorite_tafsir_books"), R"(["muyassar"])");
    // Starring lays the tab out again, so the tile must be fetched anew. Two tiles now match and
    // the loop keeps the later one.
    for (auto* t : tab->tiles())
        if (t->property("slug") == "muyassar") muyassar = t;
    // A real mouse event in the middle of the tile, so the pick goes through the tile's own event
    // handling.
    QTest::mouseClick(muyassar, Qt::LeftButton, {}, QPoint(muyassar->width() / 2, muyassar->height() / 2));
    navtest::settle();
    EXPECT_FALSE(nav->findChild<TafsirBookCategorySheet*>()) << "a pick closes the picker";
    EXPECT_EQ(previewOf(s)->selectedTafsirSlug.peek(), "muyassar");
    EXPECT_EQ(storage.getString("last_tafsir_book"), "muyassar");
    navtest::settle();
    EXPECT_EQ(section(s)->chipLabel(), "التفسير الميسر");
}

TEST_F(AyahSheetTest, ZoomChangesTheTextSize) {
    monitor->set({"wifi"});
    auto* s = docked(actionsOn("2:2:2"));
    settled(s);
    s->tapTab(QuickViewTab::ayah);
    settled(s);
    auto* zoomIn = s->body()->findChild<QAbstractButton*>("zoomIn");
    ASSERT_TRUE(zoomIn);
    zoomIn->click();
    navtest::settle();
    // The size starts at 18 and a step is 2, so one click gives 20.
    EXPECT_EQ(previewOf(s)->tafsirFontSize.peek(), 20);
    ASSERT_TRUE(s->body()->findChild<QLabel*>("ayahBookText"));
    // The size reaches the label as a style inside its rich text, not as a widget font, so the
    // text is what has to be checked.
    EXPECT_TRUE(s->body()->findChild<QLabel*>("ayahBookText")->text().contains("font-size:20px"));
}

TEST_F(AyahSheetTest, AWordWithoutARootOpensOnTheTafsirTab) {
    auto actions = actionsOn("2:2:2");
    // The words and the root are emptied before the sheet is made, because the sheet chooses its
    // first tab while it is being built.
    actions->studyWords.clear();
    actions->root.clear();
    auto* s = docked(actions);
    EXPECT_EQ(s->selectedTab(), QuickViewTab::ayah);
    EXPECT_FALSE(s->tabs()->rootEnabled());
    s->tapTab(QuickViewTab::root);
    // The tap on the disabled tab is ignored: the selection stays where it was.
    EXPECT_EQ(s->selectedTab(), QuickViewTab::ayah);
}

TEST_F(AyahSheetTest, MoreDetailsAndPlayCallTheReader) {
    auto* s = docked(actionsOn("2:2:4"));
    settled(s);
    auto* more = s->body()->findChild<AccentActionButton*>("moreDetails");
    ASSERT_TRUE(more && more->hasAction());
    more->click();
    // The details callback gets the full word location, while the play callback below gets only
    // the verse key, "2:2" out of "2:2:4".
    EXPECT_EQ(opened, QStringList{"2:2:4"});
    s->playCard()->click();
    EXPECT_EQ(played, QStringList{"2:2"});
    s->findChild<HeaderAction*>("closeAction")->click();
    EXPECT_EQ(closes, 1);
}

TEST_F(AyahSheetTest, TheReadersHostShowsItAsABottomSheetAndRemovesThePreview) {
    // The host makes the preview with the services the app registers.
    auto& r = platform::Registry::instance();
    r.put(searchService);
    r.put(quranService);
    AyahActionsHost readerHost;
    auto actions = actionsOn("2:2:2");
    // Whatever is already registered under this tag is removed first, so the preview found next
    // can only be the one the host made.
    platform::Registry::instance().remove<AyahRootPreviewController>(actions->tag, true);
    readerHost.createRootPreview(actions->tag);
    EXPECT_TRUE(readerHost.hasRootPreview(actions->tag));
    // The host and the actions are parameters, not captures: the lambda is a temporary that is
    // gone after this statement, while the coroutine keeps its parameters for as long as the sheet
    // is open.
    auto shown = navtest::resultOf([](AyahActionsHost* h, std::shared_ptr<MushafAyahActions> a) -> QCoro::Task<QVariant> {
        auto showing = h->showSheet(a);
        co_await std::move(showing);
        co_return QVariant(true);
    }(&readerHost, actions));
    navtest::settle();
    auto* sheet = nav->findChild<AyahActionsBottomSheet*>();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isBottomSheet());
    waitIdle(previewOf(sheet));
    EXPECT_TRUE(readerHost.rootResultOf(actions->tag).isValid());
    // The sheet is closed before its preview is removed, since it finds that preview by the tag.
    nav->nav().pop();
    navtest::settle();
    readerHost.removeRootPreview(actions->tag);
    EXPECT_FALSE(readerHost.hasRootPreview(actions->tag));
    r.remove<SearchService>({}, true);
    r.remove<QuranService>({}, true);
}

TEST(TafsirBookPickerGroups, TypesCategoriesAndOrder) {
    auto entry = [](qint64 id, const char* slug, const char* title, const char* type, std::optional<qint64> cat,
                    const char* catName, std::optional<qint64> order) {
        // Builds one entry. A null type leaves the type unset, and a category is made when either
        // its id or its name is given.
        TafsirModel e;
        e.bookId = id;
        BookModel b;
        b.id = id;
        b.name = QString::fromUtf8(slug);
        b.arabicName = QString::fromUtf8(title);
        if (type) b.type = QString::fromUtf8(type);
        if (cat || catName) b.category = TafsirCategoryModel{cat, catName ? std::optional(QString::fromUtf8(catName)) : std::nullopt, order};
        e.book = b;
        return e;
    };
    const QList<TafsirModel> entries{entry(1, "b", "ب", "tafsir", 5, "لغة", 2),   entry(2, "a", "أ", "tafsir", 5, "لغة", 2),
                                     entry(3, "c", "ت", "tafsir", 6, "أثر", 1),   entry(4, "d", "ث", "tafsir", {}, nullptr, {}),
                                     entry(5, "", "ج", "tafsir", 6, "أثر", 1),    entry(6, "e", "ح", " 3olom ", 7, "علوم", 1),
                                     entry(2, "a", "أ", "tafsir", 5, "لغة", 2)};
    // Seven entries go in and id 2 is there twice, so six come out.
    const auto distinct = distinctTafsirBooks(entries);
    EXPECT_EQ(distinct.size(), 6) << "the same book id once";
    TafsirModel noId;
    // An entry without a book id cannot be told apart from others and is dropped.
    EXPECT_EQ(distinctTafsirBooks({noId}).size(), 0);

    const auto groups = groupTafsirBooksByType(distinct);
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups.at(0).label, "تفسير");
    // The type was given as " 3olom " with spaces around it, and the key comes out trimmed.
    EXPECT_EQ(groups.at(1).key, "3olom");
    const auto& cats = groups.at(0).categories;
    ASSERT_EQ(cats.size(), 3);
    // Categories follow their order number and not the input: this one has order 1 and comes
    // first, though its first entry is third in the list. Entries without a category form the last
    // group.
    EXPECT_EQ(cats.at(0).label, "أثر");
    EXPECT_EQ(cats.at(1).label, "لغة");
    EXPECT_EQ(cats.at(2).label, "بدون تصنيف");
    EXPECT_EQ(cats.at(2).sortOrder, kTafsirCategoryNoOrder);
    // Book "b" was listed first, but the title of "a" sorts before it.
    EXPECT_EQ(tafsirEntrySlug(cats.at(1).entries.at(0)), "a") << "books by title";
    EXPECT_EQ(cats.at(0).entries.size(), 1) << "an empty slug is left out";
}
