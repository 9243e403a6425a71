// Screenshots of the meaning tab for a person to look at: a long definition with footnotes, the
// definitions picker as a bottom sheet and as a panel, the semantic field, the topic roots sheet
// and the list column with its cursor, at 390, 1100 and 1440 in both themes.
#include "tests/app/presentation/roots/root_page_fixture.h"

#include "app/data/models/roots/root_definition.model.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "app/presentation/roots/screens/search_details/meaning_tab.widget.h"
#include "app/presentation/shared/roots/definitions_picker.sheet.h"
#include "app/presentation/groups/group_ports.h"
#include "app/presentation/groups/widgets/group_list.sheet.h"
#include "app/presentation/roots/widgets/root_list_sheets.h"
#include "app/presentation/shared/roots/root_list_sheets_port.h"
#include "app/presentation/roots/widgets/root_group_list.widget.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "tests/support/shots.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace app;
using roots_testing::RootPageTest;
using testing_support::FakeService;
using testing_support::runTask;
using testing_support::saveShot;

namespace {

// One text holding what the page has to draw: a heading, bold words, parentheses, a quotation, two
// footnotes and a list. The last line adds the awkward cases, stars inside parentheses and a
// parenthesis that is never closed.
const QString kLong = QString::fromUtf8(
    "## الكتابة\n\n"
    "الكَتْبُ: **ضمُّ** أديمٍ إلى أديمٍ بالخياطة، ويُستعمل عرفًا في ضمِّ الحروف بعضها إلى بعض بالخطّ (وقد يقال ذلك "
    "للمضموم بعضه إلى بعض باللفظ)، والأصل في الكتابة النَّظم بالخطّ[[المفردات في غريب القرآن]]. قال تعالى "
    "﴿كُتِبَ عَلَيْكُمُ الصِّيَامُ كَمَا كُتِبَ عَلَى الَّذِينَ مِن قَبْلِكُمْ﴾ أي فُرض.\n"
    "ويُعبَّر عن الإثبات والتقدير والإيجاب والفرض والعزم بالكتابة[[لسان العرب، مادة كتب]].\n\n"
    "- الكتاب: المكتوب (ويأتي بمعنى الفرض)\n"
    "- الكاتب: من يكتب\n\n"
    "وقيل (**ليس غامقًا**) و( بلا إغلاق.");

class MeaningTabShots : public RootPageTest {
protected:
    static void SetUpTestSuite() { SetUpThemedSuite(); }
    void SetUp() override {
        RootPageTest::SetUp();
        // A skip in the base class ends only the base's SetUp, so the derived one has to ask
        // before it goes on to use the fixture.
        if (IsSkipped()) return;
        // storage belongs to the fixture. The empty deleter keeps the shared pointer from deleting
        // it when the registry lets go.
        platform::Registry::instance().put<StorageProvider>(std::shared_ptr<StorageProvider>(&storage, [](auto*) {}));
        // The list sheets are the ones the groups register at start-up.
        registerRootListSheets(platform::Registry::instance());
    }
    // Takes out what SetUp put in before the base class tears down, so the registry doesn't keep a
    // pointer to storage beyond the fixture's life. GoogleTest also calls this after a skipped
    // SetUp.
    void TearDown() override {
        platform::Registry::instance().remove<RootListSheetsPort>({}, true);
        platform::Registry::instance().remove<StorageProvider>({}, true);
        RootPageTest::TearDown();
    }
    // Puts the long text at the head of the list with order 0, so that it is the definition on
    // show. It builds on the definitions already loaded, so a search has to come first.
    void withLongDefinition() {
        QList<RootDefinitionModel> list = controller->definitions.peek();
        RootDefinitionModel d;
        d.source.id = 77;
        d.source.slug = "comprehensive-meaning";
        d.source.name = QString::fromUtf8("المعنى الجامع للجذور");
        d.source.category = QString::fromUtf8("إنتاج منصة Tavrel");
        d.source.order = 0;
        d.def = kLong;
        list.prepend(d);
        controller->definitions.assignAll(list);
        settle();
    }
    // Settles before grabbing, so that pending layouts and paints are in the picture.
    QImage shotOf(QWidget* w) {
        settle();
        return w->grab().toImage();
    }
};

TEST_F(MeaningTabShots, AtThreeWidthsInBothThemes) {
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance().mode = mode;
        const QString theme = mode == ThemeMode::light ? "light" : "dark";
        // Two themes by three widths make six rounds. Each saves four pictures, and the wider
        // layouts add one with a list: the column at 1440, the stepper in a two-pane layout below
        // 1280.
        for (const int width : {390, 1100, 1440}) {
            root->resize(width, 860);
            SearchDetailsScreen* s = showScreen(width, 860);
            // Begins each file name, for example 390-light-definition.png, so no round overwrites
            // another's pictures.
            const QString base = QStringLiteral("%1-%2").arg(width).arg(theme);
            runTask(controller->search("رحم", WordCategory::root));
            withLongDefinition();
            if (!s->currentLayout().isTwoPane()) {
                // Scroll past the header to the text.
                s->mainScroll()->verticalScrollBar()->setValue(s->meaningBody()->mapTo(s->mainScroll()->widget(), QPoint()).y() - 40);
            }
            EXPECT_TRUE(saveShot(shotOf(s), base + "-definition.png"));

            // The picker over the page (bottom sheet below 840, an end panel above).
            root->resize(width, 860);
            navtest::resultOf(nav().push(QStringLiteral("/root-details")));
            settle();
            // The pick callback does nothing, since the sheet is opened here for its picture and
            // then closed.
            openSourcePicker(controller.get(), [](std::optional<QString>) {}, std::nullopt);
            ASSERT_TRUE(FakeService::waitUntil([&] { return root->findChild<DefinitionsPickerSheet*>() != nullptr; }));
            settle();
            EXPECT_TRUE(saveShot(shotOf(root.get()), base + "-picker.png"));
            // Each sheet is closed and settled before the next one opens; otherwise it would still
            // lie over the page in the following picture.
            closeAppSheet(root->findChild<DefinitionsPickerSheet*>());
            settle();

            // The topic roots sheet.
            showTopicRootsBottomSheet(controller->root.peek()->rootTopicRoots.value(0));
            ASSERT_TRUE(FakeService::waitUntil([&] {
                auto* t = root->findChild<TopicRootsSheet*>();
                // The sheet exists before its rows do, so waiting for the widget alone could
                // photograph it while it is still loading.
                return t && t->loaded();
            }));
            settle();
            EXPECT_TRUE(saveShot(shotOf(root.get()), base + "-topic-sheet.png"));
            closeAppSheet(root->findChild<TopicRootsSheet*>());
            settle();
            // Drops the pushed details page, so the part that follows starts again from the main
            // route with a screen of its own.
            navtest::resultOf(nav().offAll(QStringLiteral("/main")));
            settle();

            // The semantic field.
            s = showScreen(width, 860);
            // A changed copy is assigned back as a whole, so that whatever watches
            // controller->root learns of the change. The search earlier in the round has filled
            // the root that is dereferenced here.
            RootSearchResult r = *controller->root.peek();
            r.synonym = {QString::fromUtf8("رأف"), QString::fromUtf8("حنن"), QString::fromUtf8("عطف"), QString::fromUtf8("شفق")};
            // Left empty on purpose beside four synonyms, so that the picture shows a filled half
            // and one with nothing in it.
            r.opposite = {};
            r.semanticDifference = QString::fromUtf8("الرحمة رقّةٌ تقتضي الإحسان إلى المرحوم، والرأفة أشدّ الرحمة وأرقّها.");
            controller->root = r;
            QList<RootDefinitionModel> list = controller->definitions.peek();
            // The source has to be in the list before pickDefinition names it by its slug,
            // synonyms.
            list << semanticFieldDefinition("رحم");
            controller->definitions.assignAll(list);
            s->pickDefinition(QString("synonyms"));
            settle();
            if (!s->currentLayout().isTwoPane())
                s->mainScroll()->verticalScrollBar()->setValue(s->meaningBody()->mapTo(s->mainScroll()->widget(), QPoint()).y() - 40);
            EXPECT_TRUE(saveShot(shotOf(s), base + "-semantic-field.png"));

            // The list column with its cursor, where it fits.
            if (width >= 1280) {
                QList<RootModel> rows;
                for (const char* t : {"حرم", "حمر", "رحم", "رمح", "مرح", "كتب", "قول", "علم"}) rows << RootModel{QString::fromUtf8(t), QString::fromUtf8(t), 12};
                runTask(controller->search("رحم", WordCategory::root,
                                           IndexGroupList("g", QString::fromUtf8("جذور الرحمة وتقليباتها"), rows, WordCategory::root)));
                settle();
                ASSERT_TRUE(s->listColumn());
                QWidget* focus = s->listColumn()->focusWidget();
                // Keyboard focus takes effect in the active window, so the window is activated
                // before setFocus().
                QApplication::setActiveWindow(s);
                focus->setFocus();
                // Moves the cursor one row down from the current root, so that the cursor and the
                // highlight can be seen on different rows.
                QTest::keyClick(focus, Qt::Key_Down);
                settle();
                EXPECT_TRUE(saveShot(shotOf(s), base + "-list-column.png"));
            } else if (s->currentLayout().isTwoPane()) {
                QList<RootModel> rows;
                for (const char* t : {"حرم", "حمر", "رحم", "رمح", "مرح"}) rows << RootModel{QString::fromUtf8(t), QString::fromUtf8(t), 12};
                runTask(controller->search("رحم", WordCategory::root,
                                           IndexGroupList("g", QString::fromUtf8("جذور الرحمة"), rows, WordCategory::root)));
                settle();
                EXPECT_TRUE(saveShot(shotOf(s), base + "-stepper.png"));
            }
            // Clears the list and the search, so that the next width doesn't open with this
            // round's rows.
            controller->listContext = NoRootList;
            controller->search("", WordCategory::root);
        }
    }
}

}  // namespace
