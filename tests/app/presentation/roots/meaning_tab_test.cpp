// The meaning tab: the definition Markdown with its quotation rule, footnotes and sealed
// resources (colours sampled from a grab), the definition block's states, the definitions picker
// (its order, the stored favourites and default across a restart, offline rows), the semantic
// field, and walking a list: quick steps on the virtual clock, topic chips, the topic sheet and
// column, and the stepper of a root opened from a topic.
#include "tests/app/presentation/roots/root_page_fixture.h"

#include "app/data/models/roots/root_definition.model.h"
#include "app/data/services/source_favorites.service.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "app/presentation/shared/roots/details.style.h"
#include "app/presentation/roots/screens/search_details/meaning_tab.widget.h"
#include "app/presentation/roots/widgets/definition_markdown.widget.h"
#include "app/presentation/shared/roots/definitions_picker.sheet.h"
#include "app/presentation/groups/group_ports.h"
#include "app/presentation/groups/widgets/group_list.sheet.h"
#include "app/presentation/roots/widgets/root_list_sheets.h"
#include "app/presentation/shared/roots/root_list_sheets_port.h"
#include "app/presentation/roots/widgets/root_group_list.widget.h"
#include "app/presentation/roots/widgets/root_actions_flow.h"
#include "app/presentation/roots/widgets/semantic_field.widget.h"
#include "platform/storage/key_value_container.h"
#include "platform/time/clock.h"

#include <QApplication>
#include <QJsonArray>
#include <QScrollArea>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

using namespace app;
using roots_testing::RootPageTest;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;
using testing_support::runTask;

namespace {

// How many pixels of the image lie within a small distance of the colour.
int pixelsNear(const QImage& image, QColor c, int distance = 10) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            // The distance is the sum of the differences over the three channels: a pixel off by
            // 4, 3 and 0 has distance 7 and counts at the default of 10. Blended pixels at the
            // edges of letters mostly fall outside, so the tests ask for a minimum and not for an
            // exact number.
            if (std::abs(p.red() - c.red()) + std::abs(p.green() - c.green()) + std::abs(p.blue() - c.blue()) <= distance) ++n;
        }
    return n;
}

QImage grabOf(DefinitionMarkdownView& view, int width = 520) {
    // The width is fixed first because the height depends on how the text wraps in it. The image
    // is filled with white before rendering, so each run samples colours over the same ground.
    view.setFixedWidth(width);
    view.setFixedHeight(view.heightForWidth(width));
    view.show();
    QCoreApplication::processEvents();
    QImage image(view.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    view.render(&image);
    return image;
}

// An order of nullopt stands for a source that has none, which the picker sorts after those that
// have one.
RootDefinitionModel definition(QString slug, QString name, QString text, std::optional<qint64> order = std::nullopt,
                               qint64 id = 0) {
    RootDefinitionModel d;
    d.source.id = id;
    d.source.slug = std::move(slug);
    d.source.name = std::move(name);
    d.source.order = order;
    d.def = std::move(text);
    return d;
}

QStringList slugs(const QList<RootDefinitionModel>& list) {
    QStringList out;
    for (const auto& d : list) out << d.source.slug;
    return out;
}

// Each line tests one rule: spans beside bold text, stars inside parentheses with an unclosed one
// after them, three footnotes of which the last holds only spaces, and an HTML image tag that
// points at a local file.
const QString kFixture = QString::fromUtf8(
    "الكتابة (ضمّ الحروف بعضها إلى بعض) كما في قوله ﴿وَكَتَبْنَا لَهُ فِي الْأَلْوَاحِ﴾ وهي **أصل** المعنى.\n"
    "وقيل (**ليس غامقًا**) و( بلا إغلاق\n"
    "الأولى[[لسان العرب]] والثانية[[تاج العروس]] والفارغة[[   ]]\n"
    "<img src=\"file:///etc/passwd\">");

// --- the Markdown ------------------------------------------------------------------------------

TEST(DefinitionSpans, CutsParenthesesAndQuotationsAndNothingElse) {
    struct Case {
        const char* text;
        QStringList spans;
    };
    // A span may cross a single line feed but not a blank line, and an unclosed parenthesis opens
    // none. The outermost span wins: parentheses inside a quotation belong to it, so the fifth row
    // yields two spans and not three.
    const Case cases[] = {
        {"(أ) و(ب) معًا", {"(أ)", "(ب)"}},
        {"مفتوح ( بلا إغلاق", {}},
        {"(يعبر\nالسطر)", {"(يعبر\nالسطر)"}},
        {"(لا يعبر\n\nالفقرة)", {}},
        {"﴿آية (فيها قوس)﴾ ثم (هذا)", {"﴿آية (فيها قوس)﴾", "(هذا)"}},
        {"(**نجوم**)", {"(**نجوم**)"}},
    };
    for (const Case& c : cases) {
        const DefinitionSpans cut = cutDefinitionSpans(QString::fromUtf8(c.text));
        EXPECT_EQ(cut.spans, c.spans) << c.text;
        // quoted holds flags, and exactly one is set for each span that was cut.
        EXPECT_EQ(cut.quoted.count(true), c.spans.size()) << c.text;
    }
    // A single line feed becomes a hard break; a blank line stays a paragraph break.
    EXPECT_EQ(definitionMarkdownSource("أ\nب\n\nج"), QString::fromUtf8("أ  \nب\n\nج"));
}

TEST_F(RootPageTest, TheFixtureDefinitionRendersAsWrittenAndLoadsNothing) {
    DefinitionMarkdownView view;
    view.setDefinition(kFixture, 24);
    const QString plain = view.document()->toPlainText();
    // Quotation spans keep their brackets and are never Markdown.
    EXPECT_EQ(view.quotationRuns(), (QStringList{QString::fromUtf8("(ضمّ الحروف بعضها إلى بعض)"),
                                                 QString::fromUtf8("﴿وَكَتَبْنَا لَهُ فِي الْأَلْوَاحِ﴾"),
                                                 QString::fromUtf8("(**ليس غامقًا**)")}));
    EXPECT_TRUE(plain.contains(QString::fromUtf8("و( بلا إغلاق")));
    // Outside the spans the Markdown does apply: the stars around the bold word are gone, whereas
    // those inside the parentheses above are kept.
    EXPECT_FALSE(plain.contains(QString::fromUtf8("**أصل**")));
    // Two numbered footnotes, the blank one gone.
    EXPECT_TRUE(plain.contains(QString::fromUtf8("الأولى [1]")));
    EXPECT_TRUE(plain.contains(QString::fromUtf8("والثانية [2]")));
    // A blank footnote takes no number, so the two real ones are numbered 1 and 2.
    EXPECT_FALSE(plain.contains("[3]"));
    EXPECT_TRUE(plain.contains(QString::fromUtf8("--- المراجع والهوامش ---")));
    EXPECT_TRUE(plain.contains(QString::fromUtf8("[1] لسان العرب")));
    EXPECT_TRUE(plain.contains(QString::fromUtf8("[2] تاج العروس")));
    // The raw HTML is text; nothing was asked for.
    EXPECT_TRUE(plain.contains("<img src=\"file:///etc/passwd\">"));
    EXPECT_EQ(view.sealedDocument()->refusedResources(), 0);
    bool image = false;
    // In a text document an image is a fragment with an image format, so the plain text alone
    // would not prove that there is none.
    for (QTextBlock b = view.document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) image |= it.fragment().charFormat().isImageFormat();
    EXPECT_FALSE(image);
    // A single line feed breaks the line (it is no space).
    EXPECT_TRUE(plain.contains(QString::fromUtf8("المعنى.\nوقيل")));

    // Colours sampled from the grab: quotation spans in the quotation colour, bold in the accent.
    const ThemeData& t = AppTheme::of(&view);
    const QColor quotation = t.appColors.primary, accent = details_style::accentInk(t);
    const QImage all = grabOf(view);
    EXPECT_GT(pixelsNear(all, quotation), 20);
    EXPECT_GT(pixelsNear(all, accent), 20);
    // The full text holds both colours at once. These two views hold one kind of text each, which
    // ties each colour to its cause: quotations must show no accent and bold text no quotation
    // colour. The zero checks use the narrower distance of 6, so that a blended edge pixel is less
    // likely to count.
    DefinitionMarkdownView onlyQuote;
    onlyQuote.setDefinition(QString::fromUtf8("(ضمّ الحروف)"), 28);
    const QImage q = grabOf(onlyQuote);
    EXPECT_GT(pixelsNear(q, quotation), 20);
    EXPECT_EQ(pixelsNear(q, accent, 6), 0);
    DefinitionMarkdownView onlyBold;
    onlyBold.setDefinition(QString::fromUtf8("**ضمّ الحروف**"), 28);
    const QImage b = grabOf(onlyBold);
    EXPECT_GT(pixelsNear(b, accent), 20);
    EXPECT_EQ(pixelsNear(b, quotation, 6), 0);
}

TEST_F(RootPageTest, HeadingsAndStrongTextTakeTheAccentAndTheSizeSteps) {
    DefinitionMarkdownView view;
    view.setDefinition(QString::fromUtf8("# عنوان\n\nنص **قوي** عادي"), 20);
    const QColor accent = details_style::accentInk(AppTheme::of(&view));
    QTextBlock heading = view.document()->begin();
    ASSERT_EQ(heading.blockFormat().headingLevel(), 1);
    const QTextCharFormat hf = heading.begin().fragment().charFormat();
    // The base size is 20, so a first-level heading is 1.4 times as large: 28.
    EXPECT_EQ(hf.property(QTextFormat::FontPixelSize).toInt(), 28);
    EXPECT_EQ(hf.foreground().color(), accent);
    // Proves that the loop met the bold word. Without it the test would pass even if that text had
    // been split or lost, since the checks inside would just not run.
    bool strong = false;
    for (auto it = heading.next().begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        if (it.fragment().text() == QString::fromUtf8("قوي")) {
            strong = true;
            EXPECT_EQ(f.fontWeight(), 700);
            EXPECT_EQ(f.foreground().color(), accent);
        } else {
            // Ordinary text is drawn at 0.8 opacity; the tolerance allows for the rounding of a
            // stored colour channel.
            EXPECT_NEAR(f.foreground().color().alphaF(), 0.8, 0.01);
        }
    }
    EXPECT_TRUE(strong);
}

// --- the definition block ----------------------------------------------------------------------

class MeaningTabTest : public RootPageTest {
protected:
    void SetUp() override {
        RootPageTest::SetUp();
        // After a skip in the base class the members used below may not be set up.
        if (IsSkipped()) return;
        platform::Registry::instance().put<StorageProvider>(std::shared_ptr<StorageProvider>(&storage, [](auto*) {}));
        // The list sheets are the ones the groups register at start-up.
        registerRootListSheets(platform::Registry::instance());
    }
    // Undoes SetUp in reverse order. Some tests below have by then removed one of these entries or
    // put another in its place, so the removal goes by type and not by the object that was
    // registered.
    void TearDown() override {
        platform::Registry::instance().remove<RootListSheetsPort>({}, true);
        platform::Registry::instance().remove<StorageProvider>({}, true);
        RootPageTest::TearDown();
    }
    // Asked of the current screen on each call, because the tests change the root, and the body
    // with it, between two checks.
    MeaningTabBody* body() const { return screen->meaningBody(); }
    // Ends the loading state before filling the list, so that the block is judged by the
    // definitions and not shown as a skeleton.
    void setDefinitions(QList<RootDefinitionModel> list) {
        controller->isLoadingDefinitions = false;
        controller->definitions.assignAll(list);
        settle();
    }
    // Opening a sheet takes a few turns of the event loop, so this waits for the widget to appear.
    // It uses EXPECT because ASSERT can't be used in a function that returns a value; on a timeout
    // the result is null, and callers must check it.
    template <typename T>
    T* waitForSheet() {
        EXPECT_TRUE(FakeService::waitUntil([&] { return root->findChild<T*>() != nullptr; }));
        settle();
        return root->findChild<T*>();
    }
};

// Takes one screen through the states of its block in turn: text, skeleton, the fallback, a
// notice, and the semantic field. Each step writes the controller's fields directly and settles,
// so the order matters: a later step starts from what the one before left behind.
TEST_F(MeaningTabTest, TheBlockFollowsTheRulesOfTheShownDefinition) {
    showScreen(390);
    runTask(controller->search("كتب", WordCategory::root));
    ASSERT_TRUE(body());
    ASSERT_TRUE(body()->referenceRow());
    // Offline with the shipped seed: the classical entry and its source line.
    EXPECT_EQ(body()->block(), MeaningTabBody::Block::text);
    const std::optional<RootDefinitionModel> primary = primaryDefinition(*controller);
    ASSERT_TRUE(primary);
    EXPECT_EQ(body()->blockText(), primary->def.trimmed());
    EXPECT_EQ(body()->referenceRow()->pill()->label(), DefinitionSourceDisplay::displayName(primary->source));
    EXPECT_TRUE(body()->showsOrnament());

    // Loading with no text yet: the skeleton, no ornament.
    controller->isLoadingDefinitions = true;
    // Cleared after the loading flag is set. The other way round, the block would for a moment be
    // in the state of a load that ended with nothing.
    controller->definitions.clear();
    settle();
    EXPECT_EQ(body()->block(), MeaningTabBody::Block::skeleton);
    EXPECT_FALSE(body()->showsOrnament());
    // Loading ended with nothing: the entry's own text, or "لا يوجد" without ornament.
    controller->isLoadingDefinitions = false;
    settle();
    // What is expected here depends on the shipped entry: if it has text of its own, that text is
    // shown with the ornament, and otherwise the placeholder without it. Both checks below follow
    // from this one value.
    const QString lisan = controller->root.peek()->lisan.value_or(QString()).trimmed();
    EXPECT_EQ(body()->blockText(), lisan.isEmpty() ? QString::fromUtf8("لا يوجد") : lisan);
    EXPECT_EQ(body()->showsOrnament(), !lisan.isEmpty());

    // A picked source without text shows the controller's notice and its banner.
    setDefinitions({definition("a", "أ", "نص أ", 1), definition("b", "ب", "", 2)});
    // Source b has an empty text, so the block has nothing of its own to show and what is written
    // to the controller below decides.
    screen->pickDefinition(QString("b"));
    controller->tafsirText = std::nullopt;
    controller->definitionNotice = QString::fromUtf8("لا يوجد شرح محفوظ لهذا الجذر ضمن هذا المصدر على الجهاز.");
    controller->offlineBanner = QString::fromUtf8("أنت غير متصل بالإنترنت");
    settle();
    EXPECT_EQ(body()->block(), MeaningTabBody::Block::notice);
    EXPECT_EQ(body()->bannerText(), QString::fromUtf8("أنت غير متصل بالإنترنت"));
    EXPECT_FALSE(body()->showsOrnament());
    // Without a notice the Markdown says "لا يوجد".
    controller->definitionNotice = QString();
    // The same pick and the same missing text as before; just the notice is gone, which takes the
    // block from notice back to text.
    settle();
    EXPECT_EQ(body()->block(), MeaningTabBody::Block::text);
    EXPECT_EQ(body()->blockText(), QString::fromUtf8("لا يوجد"));
    EXPECT_FALSE(body()->showsOrnament());

    // The synonyms source shows the semantic field and no Markdown.
    setDefinitions({definition("a", "أ", "نص أ", 1), semanticFieldDefinition("كتب")});
    screen->pickDefinition(QString("synonyms"));
    settle();
    EXPECT_EQ(body()->block(), MeaningTabBody::Block::semanticField);
    ASSERT_TRUE(body()->semanticField());
    // The Markdown view is absent rather than hidden, so the two kinds of content can't both be
    // laid out.
    EXPECT_FALSE(body()->definitionView());

    // A new root forgets the pick.
    runTask(controller->search("قول", WordCategory::root));
    // The pick belongs to the root it was made on; carried over, it could name a source that the
    // next root doesn't have.
    EXPECT_FALSE(screen->pickedSource());
}

TEST_F(MeaningTabTest, NamesAndLettersShowTheirOwnTextWithoutRowOrChips) {
    showScreen(390);
    runTask(controller->search("الله", WordCategory::name));
    ASSERT_TRUE(controller->root.peek());
    ASSERT_TRUE(body());
    EXPECT_FALSE(body()->referenceRow());
    EXPECT_TRUE(body()->topicChips().isEmpty());
    setDefinitions({definition("a", "أ", "نص أ", 1)});
    screen->pickDefinition(QString("a"));
    settle();
    EXPECT_EQ(body()->block(), MeaningTabBody::Block::text);
    EXPECT_EQ(body()->blockText(), QString::fromUtf8("نص أ"));  // its primary text, picked or not
}

TEST_F(MeaningTabTest, TheTextSizeToolsStepTheControllerAndTheStoredSize) {
    showScreen(390);
    runTask(controller->search("كتب", WordCategory::root));
    // The size is stored, so the test compares with whatever it finds and not with a fixed number.
    const double before = controller->definitionFontSize.peek();
    QTest::mouseClick(body()->referenceRow()->tools()->larger(), Qt::LeftButton);
    EXPECT_EQ(controller->definitionFontSize.peek(), before + 2);
    EXPECT_EQ(body()->definitionView()->fontSize(), before + 2);
    QTest::mouseClick(body()->referenceRow()->tools()->smaller(), Qt::LeftButton);
    QTest::mouseClick(body()->referenceRow()->tools()->smaller(), Qt::LeftButton);
    // One step up and two down, at 2 each: before + 2 - 4 is before - 2.
    EXPECT_EQ(controller->definitionFontSize.peek(), before - 2);
}

// --- the picker --------------------------------------------------------------------------------

TEST(DefinitionsPickerOrder, DefaultThenFavouritesThenOrderThenName) {
    // z and y have no order, and a and b share order 2, so both the missing-order rule and the tie
    // rule come into play.
    const QList<RootDefinitionModel> list{definition("z", "ي", "x"), definition("b", "ب", "x", 2),
                                          definition("a", "أ", "x", 2), definition("c", "ج", "x", 1),
                                          definition("y", "ا", "x")};
    struct Case {
        std::optional<QString> def;
        QSet<QString> favorites;
        QStringList order;
    };
    // In the first row c leads with order 1; a and b tie at 2 and go by name, U+0623 before
    // U+0628; y and z have no order and come last, U+0627 before U+064A. In the third, both
    // favourites move up but keep this order between themselves: b with its order 2 stands before
    // y, which has none.
    const Case cases[] = {
        // By order, sources without one last, ties by name code unit by code unit.
        {std::nullopt, {}, {"c", "a", "b", "y", "z"}},
        {QString("z"), {}, {"z", "c", "a", "b", "y"}},
        {std::nullopt, {"y", "b"}, {"b", "y", "c", "a", "z"}},
        // Default and favourite at once ranks as the default.
        {QString("y"), {"y", "b"}, {"y", "b", "c", "a", "z"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(slugs(DefinitionsPickerSheet::orderDefinitions(list, c.def, c.favorites)), c.order)
            << c.def.value_or("-").toStdString();
}

TEST_F(MeaningTabTest, FavouritesAndTheDefaultOutliveARestart) {
    // Real files in a temporary folder replace the fixture's storage, since the test is about what
    // survives on disk.
    QTemporaryDir dir;
    platform::Registry::instance().remove<StorageProvider>({}, true);
    platform::Registry::instance().put<StorageProvider>(StorageProviderImpl::open(kMainStorageName, dir.path()));
    const QList<RootDefinitionModel> list{definition("a", "أ", "x", 1), definition("b", "ب", "x", 2),
                                          definition("c", "ج", "x", 3)};
    {
        DefinitionsPickerSheet sheet({list, list[0], {}, {}, {}, {}, {}});
        sheet.show();
        settle();
        sheet.toggleFavorite("c");
        sheet.toggleDefault("b");
        // b is the default, c a favourite and a neither. That gives b, c, a, although by order
        // alone it would be a, b, c.
        EXPECT_EQ(slugs(sheet.orderedDefinitions()), (QStringList{"b", "c", "a"}));
        // Making a favourite the default and clearing it puts it back among the favourites.
        sheet.toggleDefault("c");
        // The first toggle moved the default from b to c, and this one clears it. b does not get
        // it back, so it falls to its place by order and the list reads c, a, b.
        sheet.toggleDefault("c");
        EXPECT_FALSE(sheet.defaultSlug());
        EXPECT_EQ(slugs(sheet.orderedDefinitions()), (QStringList{"c", "a", "b"}));
        sheet.toggleDefault("b");
        const QStringList said = roots_testing::snackMessages(*root);
        EXPECT_TRUE(said.contains(QString::fromUtf8("أُلغي المرجع الافتراضي")));
        EXPECT_TRUE(said.contains(QString::fromUtf8("أصبح المرجع الافتراضي عند فتح أي جذر")));
    }
    // Stands for a restart: flushing writes the values to disk, and closing drops the open
    // containers, so the reopened provider has to read the files instead of finding the values in
    // memory.
    platform::storage::KeyValueContainer::flushAll();
    platform::storage::KeyValueContainer::closeAllForTests();
    platform::Registry::instance().remove<StorageProvider>({}, true);
    auto reopened = StorageProviderImpl::open(kMainStorageName, dir.path());
    platform::Registry::instance().put<StorageProvider>(reopened);
    EXPECT_EQ(reopened->getString("default_definition_source"), "b");
    DefinitionsPickerSheet again({list, list[0], {}, {}, {}, {}, {}});
    again.show();
    settle();
    EXPECT_EQ(again.defaultSlug(), "b");
    EXPECT_EQ(again.favorites(), (QSet<QString>{"c"}));
    EXPECT_EQ(slugs(again.orderedDefinitions()), (QStringList{"b", "c", "a"}));
    EXPECT_TRUE(again.tileFor("b")->state().isDefault);
    // Closes the files before dir goes out of scope and deletes the folder.
    platform::storage::KeyValueContainer::closeAllForTests();
}

TEST_F(MeaningTabTest, OfflineRowsThatAreNotDownloadedAreDimmedWithTheirReason) {
    // Each row stands for one case, by its id: a is downloaded, b has text but is not downloaded,
    // and c has neither.
    QList<RootDefinitionModel> list{definition("a", "أ", "x", 1, 1), definition("b", "ب", "x", 2, 2),
                                    definition("c", "ج", "", 3, 3)};
    list[0].source.category = QString("   ");
    bool downloads = false;
    // A notice text is what makes the sheet treat itself as offline. The callback after it is for
    // the downloads button, and the predicate after that answers, by source id, whether a source
    // is downloaded.
    DefinitionsPickerSheet offline({list, list[0], {}, QString::fromUtf8("أنت غير متصل"), [&] { downloads = true; },
                                    [](qint64 id) { return id == 1; }, {}});
    offline.show();
    settle();
    EXPECT_TRUE(offline.tileFor("a")->state().enabled);
    EXPECT_FALSE(offline.tileFor("b")->state().enabled);
    EXPECT_EQ(offline.tileFor("b")->subtitle(), QString::fromUtf8("غير متاح دون اتصال — نزّله لقراءته دون إنترنت"));
    EXPECT_DOUBLE_EQ(offline.tileFor("b")->drawnOpacity(), 0.4);
    // c also has no text, but offline the missing download is given as the reason. The online
    // sheet at the end shows the other reason for the same row.
    EXPECT_EQ(offline.tileFor("c")->subtitle(), QString::fromUtf8("غير متاح دون اتصال — نزّله لقراءته دون إنترنت"));
    EXPECT_TRUE(offline.heroCategory().isEmpty());  // a category of spaces shows no pill
    ASSERT_TRUE(offline.downloadsButton());
    QTest::mouseClick(offline.downloadsButton(), Qt::LeftButton);
    EXPECT_TRUE(downloads);
    // A disabled row ignores taps.
    int picked = 0;
    DefinitionsPickerSheet tapping({list, list[0], [&](const RootDefinitionModel&) { ++picked; }, QString::fromUtf8("غير متصل"),
                                    {}, [](qint64 id) { return id == 1; }, {}});
    tapping.show();
    settle();
    EXPECT_FALSE(tapping.downloadsButton());  // the notice stands without its button
    ASSERT_TRUE(tapping.noticeBox());
    // Both rows are clicked and one pick is counted, so the click on the dimmed b had no effect
    // and the one on a went through.
    QTest::mouseClick(tapping.tileFor("b"), Qt::LeftButton);
    QTest::mouseClick(tapping.tileFor("a"), Qt::LeftButton);
    EXPECT_EQ(picked, 1);
    // Online every row with text is enabled, whatever the downloaded test says.
    DefinitionsPickerSheet online({list, list[0], {}, {}, {}, [](qint64) { return false; }, {}});
    online.show();
    settle();
    EXPECT_TRUE(online.tileFor("b")->state().enabled);
    EXPECT_EQ(online.tileFor("c")->subtitle(), QString::fromUtf8("لا يوجد شرح متاح"));
}

TEST_F(MeaningTabTest, OnlineAPickedDefaultIsChosenForTheNextRoot) {
    // A connected network makes the controller ask the service below instead of staying with the
    // shipped data.
    monitor->set({"wifi"});
    // The root is written into each text, so that the answer for one root can't be taken for the
    // answer for the next.
    auto answerFor = [](const QString& root) {
        return QJsonArray{QJsonObject{
            {"root", root},
            {"sources", QJsonArray{QJsonObject{{"id", 1}, {"name", "المنصة"}, {"slug", "tavrel"}, {"order", 1}},
                                   QJsonObject{{"id", 2}, {"name", "لسان العرب"}, {"slug", "lisan"}, {"order", 2}}}},
            {"def", QJsonArray{QJsonObject{{"sourceId", 1}, {"def", "نص المنصة " + root}},
                               QJsonObject{{"sourceId", 2}, {"def", "نص اللسان " + root}}}}}};
    };
    service.on("GET", "/v3/root/search", [&](const FakeRequest& r) { return FakeResponse::json(answerFor(r.query().queryItemValue("q"))); });
    showScreen(390);
    runTask(controller->search("كتب", WordCategory::root));
    // Both conditions are needed: before loading starts the flag may already be false, and the
    // list alone may be filled while loading still goes on.
    ASSERT_TRUE(FakeService::waitUntil([&] { return !controller->isLoadingDefinitions.peek() && !controller->definitions.peek().isEmpty(); }));
    settle();
    QTest::mouseClick(body()->referenceRow()->pill(), Qt::LeftButton);
    auto* sheet = waitForSheet<DefinitionsPickerSheet>();
    ASSERT_TRUE(sheet);
    // The default is set first and the same source picked after it, so that by the time of the
    // pick it is already the primary one.
    sheet->toggleDefault("lisan");
    QTest::mouseClick(sheet->tileFor("lisan"), Qt::LeftButton);
    settle();
    // The pick is the primary (it is the default now), so no slug is pinned.
    EXPECT_FALSE(screen->pickedSource());
    ASSERT_TRUE(FakeService::waitUntil([&] { return controller->tafsirText.peek() == QString::fromUtf8("نص اللسان كتب"); }));
    runTask(controller->search("قول", WordCategory::root));
    // The second root is searched without another pick. Text from the second source can therefore
    // come only from the stored default, since by order the first source would lead.
    ASSERT_TRUE(FakeService::waitUntil([&] { return controller->tafsirText.peek() == QString::fromUtf8("نص اللسان قول"); }));
    settle();
    EXPECT_EQ(body()->blockText(), QString::fromUtf8("نص اللسان قول"));
    EXPECT_EQ(body()->referenceRow()->pill()->label(), QString::fromUtf8("لسان العرب"));
}

// --- the semantic field ------------------------------------------------------------------------

TEST_F(MeaningTabTest, TheSemanticFieldShowsNoneSideBySideAndMailsItsRemark) {
    runTask(controller->search("كتب", WordCategory::root));
    SemanticFieldView view;
    EXPECT_TRUE(view.synonyms().isEmpty());
    // With no synonyms and no opposites, each of the two halves shows its own placeholder.
    EXPECT_EQ(view.findChildren<QLabel*>(QStringLiteral("semanticField.none")).size(), 2);
    RootSearchResult r = *controller->root.peek();
    r.synonym = {QString::fromUtf8("خطّ"), QString::fromUtf8("رقم")};
    r.semanticDifference = QString::fromUtf8("الكتابة جمعٌ");
    // Assigned while the view is open; it has to follow the controller without being built again.
    controller->root = r;
    settle();
    EXPECT_EQ(view.synonyms().size(), 2);
    EXPECT_EQ(view.difference(), QString::fromUtf8("الكتابة جمعٌ"));
    QUrl sent;
    // The launcher is a replaceable global. It is put back as soon as the click has been handled,
    // because the replacement refers to a local variable of this test.
    RootReportMailLauncher keep = launchRootReportMail();
    launchRootReportMail() = [&](QUrl link) -> QCoro::Task<bool> {
        sent = link;
        co_return true;
    };
    QTest::mouseClick(view.reportButton(), Qt::LeftButton);
    settle();
    launchRootReportMail() = keep;
    // Compared in fully encoded form, since that is how Arabic text and line feeds travel in a
    // mailto link. A decoded comparison would not notice a line feed that had been left raw.
    const QString encoded = sent.toString(QUrl::FullyEncoded);
    EXPECT_TRUE(encoded.startsWith("mailto:"));
    EXPECT_TRUE(encoded.contains("subject=" + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8("إرسال ملاحظة")))));
    EXPECT_TRUE(encoded.contains(QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8("- الجذر: كتب\n")))));
}

// --- walking a list ----------------------------------------------------------------------------

QList<RootModel> rowsOf(const QStringList& roots) {
    // Gives each root the same text twice and a count of 1; the tests look at the order and number
    // of rows and not at the counts.
    QList<RootModel> out;
    for (const QString& r : roots) out << RootModel{r, r, 1};
    return out;
}

// Steps are gathered: each one moves the target row and starts the wait of 250 ms again, and the
// root opens when the wait runs out. Five steps from row 3 thus lead to one load, of row 8.
TEST_F(MeaningTabTest, FiveQuickStepsFromRowThreeOpenRowEightOnce) {
    SearchDetailsScreen* s = showScreen(700);
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    const QStringList roots{"كتب", "قول", "رحم", "علم", "سمع", "بصر", "خلق", "أمن", "نور", "حمد"};
    const IndexGroupList list(QStringLiteral("g"), QString::fromUtf8("مجموعتي"), rowsOf(roots), WordCategory::root);
    runTask(controller->search(roots[3], WordCategory::root, list));
    settle();
    ASSERT_EQ(controller->listPosition(), 3);
    ASSERT_TRUE(s->stepper());
    // Rows count from 0 and the label from 1, so row 3 of ten reads 4 / 10.
    EXPECT_EQ(s->stepper()->labelText(), QString::fromUtf8("مجموعتي · 4 / 10"));
    QStringList shown;
    QObject watching;
    // Notes each root that comes up after the start, leaving out the starting one and direct
    // repeats. An intermediate root that was loaded even briefly would show in the list.
    platform::ever(controller->root, &watching, [&] {
        const QString text = controller->root.peek() ? controller->root.peek()->root.value_or(QString()) : QString();
        if (text != roots[3] && (shown.isEmpty() || shown.last() != text)) shown << text;
    });
    for (int i = 0; i < 5; ++i) {
        // No advance before the first step, so the five steps span 400 ms. That is more than the
        // wait in total, but no single gap of 100 ms lets it run out.
        if (i > 0) clock.advance(100);
        s->stepList(1);
        settle();
    }
    EXPECT_EQ(s->pendingListRow(), 8);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(",").toStdString();
    // 249 ms and then 1 more pin the limit from both sides: nothing may open before 250 ms, and
    // the row must open at it.
    clock.advance(249);
    settle();
    EXPECT_TRUE(shown.isEmpty());
    clock.advance(1);
    ASSERT_TRUE(FakeService::waitUntil([&] { return controller->listPosition() == 8; }));
    settle();
    EXPECT_EQ(shown, (QStringList{roots[8]}));
    EXPECT_FALSE(s->pendingListRow());
    EXPECT_EQ(s->stepper()->labelText(), QString::fromUtf8("مجموعتي · 9 / 10"));
    EXPECT_TRUE(s->openRecordPending());  // a debounced step records after 8 seconds
    // Beyond the end nothing happens.
    s->stepList(5);
    // 8 + 5 is 13 and the last row is 9. The step is dropped and not cut down to the last row, so
    // nothing is left waiting.
    EXPECT_FALSE(s->pendingListRow());
}

TEST_F(MeaningTabTest, ATopicChipOpensTheSheetBelow1280AndTheColumnFrom1280) {
    // 1100 lies below the 1280 at which the list column fits, so the chip has to open a sheet. The
    // second half repeats the click at 1440.
    SearchDetailsScreen* s = showScreen(1100);
    runTask(controller->search("رحم", WordCategory::root));
    settle();
    ASSERT_EQ(body()->topicGroups().size(), 1);
    ASSERT_EQ(body()->topicChips().size(), 1);
    EXPECT_EQ(body()->topicGroups()[0].topic, QString::fromUtf8("تقليب - ح ر م"));
    QTest::mouseClick(body()->topicChips()[0], Qt::LeftButton);
    auto* sheet = waitForSheet<TopicRootsSheet>();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(FakeService::waitUntil([&] { return sheet->loaded(); }));
    settle();
    ASSERT_TRUE(sheet->list());
    EXPECT_EQ(sheet->list()->rows().size(), 5);
    EXPECT_EQ(sheet->list()->highlightIndex(), 2);  // حرم حمر رحم رمح مرح
    EXPECT_EQ(sheet->list()->headerSubtitle(), QString::fromUtf8("جذور المجموعة (5)"));
    // A root opened from the sheet walks the topic: the stepper shows its name and place.
    sheet->openRoot(sheet->list()->options().rows[4]);
    ASSERT_TRUE(FakeService::waitUntil([&] { return controller->listPosition() == 4; }));
    settle();
    EXPECT_EQ(controller->listContext.peek().kind(), RootListContext::Kind::topic);
    ASSERT_TRUE(s->stepper());
    // Row 4 is the last of five, so the label reads 5 / 5, and the step forward is disabled while
    // the one back stays enabled.
    EXPECT_EQ(s->stepper()->labelText(), QString::fromUtf8("تقليب - ح ر م · 5 / 5"));
    EXPECT_FALSE(s->stepper()->nextButton()->isEnabled());
    EXPECT_TRUE(s->stepper()->previousButton()->isEnabled());

    // From 1280 the chip loads the topic into the list column instead.
    runTask(controller->search("رحم", WordCategory::root));
    // Empties the list left by the sheet. Otherwise the wait below for a list would be met at once
    // by the old topic, before the chip had done anything.
    controller->listContext = NoRootList;
    resizeTo(1440);
    ASSERT_TRUE(screen->currentLayout().listFits());
    QTest::mouseClick(body()->topicChips()[0], Qt::LeftButton);
    ASSERT_TRUE(FakeService::waitUntil([&] { return controller->listContext.peek().isNotEmpty(); }));
    settle();
    ASSERT_TRUE(s->listColumn());
    EXPECT_TRUE(s->listColumn()->isVisible());
    EXPECT_EQ(s->listColumn()->rows().size(), 5);
    EXPECT_EQ(s->listColumn()->highlightIndex(), 2);
    EXPECT_FALSE(s->stepper());  // the column stands for it
    // Folding the column brings the stepper.
    QTest::mouseClick(s->listColumn()->closeButton(), Qt::LeftButton);
    settle();
    // Folding hides the column but keeps the list, so the stepper still has something to walk. Its
    // list button unfolds the column here; where the column doesn't fit, it opens a sheet.
    EXPECT_TRUE(s->listHidden());
    ASSERT_TRUE(s->stepper());
    QTest::mouseClick(s->stepper()->listButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(s->listHidden());
}

// The stepper's list button lives on the root page; the sheet behind it is the one the groups
// register at start-up, and a pick comes back to the page, which opens that row.
TEST_F(MeaningTabTest, TheStepperListButtonOpensTheListSheetTheGroupsRegistered) {
    SearchDetailsScreen* s = showScreen(700);
    const QStringList roots{"كتب", "قول", "رحم", "علم"};
    runTask(controller->search(roots[1], WordCategory::root,
                               IndexGroupList(QStringLiteral("g"), QString::fromUtf8("مجموعتي"), rowsOf(roots), WordCategory::root)));
    settle();
    ASSERT_TRUE(s->stepper());
    QTest::mouseClick(s->stepper()->listButton(), Qt::LeftButton);
    auto* sheet = waitForSheet<GroupListSheet>();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->list());
    EXPECT_EQ(sheet->list()->rows().size(), 4);
    EXPECT_EQ(sheet->list()->highlightIndex(), 1);
    // Calls the row's callback directly, which tests the way from the sheet back to the page
    // without depending on where the row is drawn.
    sheet->list()->options().onOpen(sheet->list()->options().rows[3]);
    ASSERT_TRUE(FakeService::waitUntil([&] { return controller->listPosition() == 3; }));
    // The pick also has to close the sheet, and this may happen a little after the new row has
    // opened, hence the second wait.
    EXPECT_TRUE(FakeService::waitUntil([&] { return !root->findChild<GroupListSheet*>(); }));
    ASSERT_TRUE(controller->root.peek());
    EXPECT_EQ(controller->root.peek()->root, roots[3]);

    // Without the groups' sheets the button opens nothing.
    platform::Registry::instance().remove<RootListSheetsPort>({}, true);
    QTest::mouseClick(s->stepper()->listButton(), Qt::LeftButton);
    // An absence can't be waited for, so the event loop is settled once and the sheet must not
    // have appeared by then.
    settle();
    EXPECT_FALSE(root->findChild<GroupListSheet*>());
}

TEST_F(MeaningTabTest, TheListColumnFollowsItsCursorAndEnterMovesToTheMeaningPane) {
    SearchDetailsScreen* s = showScreen(1440);
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    const QStringList roots{"كتب", "قول", "رحم", "علم"};
    runTask(controller->search(roots[0], WordCategory::root,
                               IndexGroupList(QStringLiteral("g"), QString::fromUtf8("مجموعتي"), rowsOf(roots), WordCategory::root)));
    settle();
    ASSERT_TRUE(s->listColumn() && s->listColumn()->isVisible());
    // The key presses go to the inner widget that takes the focus, since the column itself is just
    // its frame.
    QWidget* list = s->listColumn()->focusWidget();
    QApplication::setActiveWindow(s);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    settle();
    EXPECT_EQ(s->listColumn()->cursor(), 2);
    // The cursor moves at once, but the root waits for the same 250 ms as the stepper's steps. Two
    // quick presses therefore leave one row pending, row 2, and row 1 is never opened.
    EXPECT_EQ(s->pendingListRow(), 2);
    clock.advance(250);
    ASSERT_TRUE(FakeService::waitUntil([&] { return controller->listPosition() == 2; }));
    settle();
    // The cursor's row is already open by now, so Enter has just the focus to move.
    QTest::keyClick(list, Qt::Key_Return);
    settle();
    EXPECT_EQ(controller->listPosition(), 2);  // Enter does not reopen the row
    EXPECT_TRUE(s->mainScroll()->hasFocus());
}

TEST_F(MeaningTabTest, WithoutTheOfflineDatabaseTheTopicSheetSaysSo) {
    showScreen(390);
    runTask(controller->search("رحم", WordCategory::root));
    // Taken away after the search, because the chips come from the root that is already loaded; it
    // is the rows of the topic that need the database.
    withoutOfflineDatabase();
    QTest::mouseClick(body()->topicChips()[0], Qt::LeftButton);
    auto* sheet = waitForSheet<TopicRootsSheet>();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(FakeService::waitUntil([&] { return sheet->loaded(); }));
    settle();
    // Set apart from "empty", which would say that the topic has no roots. Without rows there is
    // nothing to learn, so the button is missing too.
    EXPECT_EQ(sheet->list()->bodyState(), "unavailable");
    EXPECT_FALSE(sheet->list()->learnButton());
}

TEST(RootGroupListWidget, HighlightsByTrimmedRootAndKeepsTheCursorWhenTheRootIsNotListed) {
    RootGroupList::Options o;
    o.title = "t";
    o.rows = rowsOf({"كتب", "قول", "رحم"});
    o.currentRoot = QString::fromUtf8("  قول ");
    int opened = -1;
    // Looks the root up in the test's own rows, so opened holds its position; -1 means that
    // nothing has been opened yet.
    o.onOpen = [&](const RootModel& r) { opened = int(o.rows.indexOf(r)); };
    RootGroupList list(o);
    EXPECT_EQ(list.highlightIndex(), 1);
    EXPECT_EQ(list.cursor(), 1);
    o.currentRoot = QString::fromUtf8("علم");
    list.setOptions(o);
    EXPECT_EQ(list.highlightIndex(), -1);
    // No row matches the new root, so there is none to move to and the cursor stays on row 1,
    // where the previous root had put it.
    EXPECT_EQ(list.cursor(), 1);
    // Enter opens the cursor row when the owner does not follow the cursor.
    list.show();
    QApplication::setActiveWindow(&list);
    list.focusWidget()->setFocus();
    QTest::keyClick(list.focusWidget(), Qt::Key_Down);
    QTest::keyClick(list.focusWidget(), Qt::Key_Return);
    // The cursor was kept on row 1, so one press down leads to row 2. A cursor that had been reset
    // to the top would give 1 here.
    EXPECT_EQ(opened, 2);
    list.open(7);
    // Row 7 does not exist in a list of three; the call is ignored and the last opened row stays
    // 2.
    EXPECT_EQ(opened, 2);
    // An empty list keeps its title and its count.
    o.rows.clear();
    o.subtitle = QString::fromUtf8("جذور المجموعة (0)");
    o.emptyText = QString::fromUtf8("لا توجد جذور مسجّلة لهذا الموضوع.");
    list.setOptions(o);
    // Having no rows is a state of its own with its own text, and the header is expected to go on
    // showing the count, here 0.
    EXPECT_EQ(list.bodyState(), "empty");
    EXPECT_EQ(list.headerSubtitle(), QString::fromUtf8("جذور المجموعة (0)"));
}

TEST(RootGroupStepperWidget, TheEndsDisableTheirStep) {
    int stepped = 0;
    // The position counts from 1, so this is the first of three. The last two values are the
    // previous and the next root; the first row has no previous one.
    RootGroupStepper first({QString::fromUtf8("م"), 1, 3, [&](int d) { stepped += d; }, {}, std::nullopt, QString::fromUtf8("قول")});
    EXPECT_FALSE(first.previousButton()->isEnabled());
    EXPECT_TRUE(first.nextButton()->isEnabled());
    EXPECT_EQ(first.previousButton()->toolTip(), QString::fromUtf8("الجذر السابق (Alt+↑)"));
    EXPECT_EQ(first.nextButton()->toolTip(), QString::fromUtf8("الجذر التالي (Alt+↓)"));
    first.show();
    QTest::mouseClick(first.previousButton(), Qt::LeftButton);
    QTest::mouseClick(first.nextButton(), Qt::LeftButton);
    // Steps are added up with their sign: the disabled button adds nothing and the other adds 1.
    // Had both worked, -1 and 1 would have come to 0.
    EXPECT_EQ(stepped, 1);
    // The mirror case, 3 of 3, with a previous root and no next one. No step callback is given, as
    // nothing is clicked here.
    RootGroupStepper last({QString::fromUtf8("م"), 3, 3, {}, {}, QString::fromUtf8("قول"), std::nullopt});
    EXPECT_FALSE(last.nextButton()->isEnabled());
    EXPECT_EQ(last.labelText(), QString::fromUtf8("م · 3 / 3"));
}

}  // namespace
