// Pictures of the launcher, the word-and-image list and the deck in both themes, for a person to
// look at (written to $TAVREL_SHOT_DIR when set).

#include "app/data/repositories/quran.repository.h"
#include "app/data/services/quran.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/presentation/groups/widgets/icon_selector.widget.h"
#include "app/presentation/tools/controllers/tools.controller.h"
#include "app/presentation/word_image/word_image_detail.screen.h"
#include "app/presentation/word_image/word_image_list.screen.h"
#include "platform/net/network_image.h"
#include "tests/app/presentation/tools/learning_fixture.h"
#include "tests/app/data/roots/roots_fixture.h"
#include "tests/support/shots.h"

#include <QBuffer>
#include <QVBoxLayout>
#include <QPainter>

namespace tools_testing {
namespace {

// Paints a small PNG whose look depends on seed alone. Seed 10 gives a gradient from hue 470 % 360
// = 110 to hue 530 % 360 = 170, under a pale circle of radius 70. The radius stays between 60 and
// 89 for a seed of zero or more, so the circle fits the 240 pixel height.
QByteArray picture(int seed) {
    QImage img(320, 240, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 320, 240);
    g.setColorAt(0, QColor::fromHsv((seed * 47) % 360, 140, 200));
    g.setColorAt(1, QColor::fromHsv((seed * 47 + 60) % 360, 160, 120));
    p.fillRect(img.rect(), g);
    p.setBrush(QColor(255, 255, 255, 90));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(160, 120), 60 + seed % 30, 60 + seed % 30);
    // The painter lets go of the image before it is encoded, so the PNG holds the finished
    // drawing.
    p.end();
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return bytes;
}

// Verses of the shipped text for the deck's verse cards (the sun, the moon, the palm...).
constexpr int kVerseIds[] = {265, 866, 888, 1028, 57, 171, 42, 4951, 1917, 267};

// SetUp fills the rows the fake service answers with and puts the theme's transition time at zero;
// shoot() then turns a widget into an image. The tests save those images and check only that
// saving worked, so a person has to judge what they show.
class LearningShotsTest : public LearningTest {
protected:
    void SetUp() override {
        LearningTest::SetUp();
        AppTheme::loadFonts();
        AppTheme::instance().install();
        // The theme is one shared instance that outlives this test, so its transition time is kept
        // here and put back in TearDown. With zero, a change of mode needs no waiting before a
        // picture.
        transitionMs_ = AppTheme::instance().transitionMs;
        AppTheme::instance().transitionMs = 0;
        // One wildcard handler serves the photo of each word. The colours come from a hash of the
        // path, so /img/3.png looks the same on every request for it, and the remainder keeps the
        // seed within 0 to 96.
        service.on("GET", "/img/*", [](const FakeRequest& r) {
            return FakeResponse::file(r, picture(int(qHash(r.rawPath) % 97)), "image/png");
        });
        // Word i takes its verse from kVerseIds[i]. Both lists have ten entries, and a word added
        // here needs a verse id there too, or the loop reads past the array.
        const QStringList words{"شمس", "قمر", "نخلة", "جبل", "بحر", "سفينة", "شجرة", "عين", "نجم", "طير"};
        for (int i = 0; i < words.size(); ++i)
            photoRows.append(photo(words[i], QStringLiteral("ج ذ ر"), service.url(QStringLiteral("/img/%1.png").arg(i)).toString(),
                                   kVerseIds[i]));
        // The root علم stands in the first pair, in a difference group and in the progress row, so
        // the three sets of data meet on one root.
        pairRows = {pair(1, "علم", "جهل", true), pair(2, "نور", "ظلم"), pair(3, "حق", "باطل")};
        differenceRows.insert("DIFF", QJsonArray{differenceGroup("a", {"علم"}, true), differenceGroup("b", {"فهم"})});
        progressRows = {QJsonObject{{"root", "علم"}, {"level", 3}}};
    }
    // The shared theme is put right before the base class takes its own things down. The mode goes
    // back to system, not to a remembered value.
    void TearDown() override {
        AppTheme::instance().mode = ThemeMode::system;
        AppTheme::instance().transitionMs = transitionMs_;
        LearningTest::TearDown();
    }
    static QString suffix(ThemeMode m) { return m == ThemeMode::dark ? "_dark" : "_light"; }
    // A page on its own background, as the navigator would show it.
    QImage shoot(QWidget* w) {
        // A condition that stays false turns waitUntil into a plain wait, here of 150 ms; the
        // later calls of this form do the same with longer times.
        FakeService::waitUntil([] { return false; }, 150);
        navtest::settle();
        QImage img(w->size(), QImage::Format_ARGB32);
        // A new QImage has undefined pixels, and DrawChildren alone leaves out the widget's own
        // window background. The fill supplies it, in the colour of the theme that holds for this
        // widget.
        img.fill(AppTheme::of(w).scaffoldBackground);
        QPainter p(&img);
        w->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
        return img;
    }
    int transitionMs_ = 0;
};

// For each theme this saves the launcher loading and loaded at three widths, then four pictures of
// the list and deck at two widths: 3 * 2 + 2 * 4 = 14 a theme, 28 in all. File names carry width,
// state and theme, so none overwrites another.
TEST_F(LearningShotsTest, LauncherListAndDeckInBothThemes) {
    if (qEnvironmentVariableIsEmpty("TAVREL_SHOT_DIR")) GTEST_SKIP() << "pictures for a person: set TAVREL_SHOT_DIR";
    // The deck's verses come from the shipped Quran text.
    std::unique_ptr<roots_testing::ShippedData> shipped;
    // Declared after the shipped data, so it is destroyed first, while the database it points to
    // is still open.
    std::unique_ptr<QuranRepository> quranRepository;
    // Without the built data no QuranService is registered, and the pictures are still taken.
    if (roots_testing::shippedDataBuilt()) {
        shipped = std::make_unique<roots_testing::ShippedData>();
        quranRepository = std::make_unique<QuranRepository>(shipped->quranDb.get(), &storage);
        platform::Registry::instance().put<QuranService>(std::make_shared<QuranService>(quranRepository.get()));
    }
    followSession();
    auto tools = std::make_shared<ToolsController>(competitions, std::static_pointer_cast<AuthService>(auth));
    platform::Registry::instance().put<ToolsController>(tools);
    competitions->competition = CompetitionModel{QStringLiteral("مسابقة مفردات الربيع"), {CompetitionTopic{}}};
    for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance().mode = mode;
        navtest::settle();
        for (int width : {700, 1280, 1400}) {
            // Loading: every fetch held.
            QList<FakeExchange*> held;
            // These handlers park each exchange in held, which they capture by reference and which
            // lives for one pass only. They have to be replaced before the pass ends.
            for (const char* path : {"/v2/duo", "/v2/root-photo", "/v2/difference", "/v2/progress"})
                service.onDeferred("GET", QString::fromLatin1(path), [&](FakeExchange* e) { held << e; });
            // The learning service outlives each pass, so what an earlier width or theme loaded is
            // emptied first; otherwise the loading picture would show finished content.
            learning->clearUserState();
            learning->duos.clear();
            learning->rootPhotos.clear();
            auto* loading = new LearningScreen(24);
            loading->resize(width, 1000);
            loading->show();
            // Seven requests for four paths: some paths are asked for more than once. The picture
            // is taken after three seconds even if fewer have come.
            FakeService::waitUntil([&] { return held.size() >= 7; }, 3000);
            EXPECT_TRUE(testing_support::saveShot(shoot(loading), QStringLiteral("launcher_%1_loading%2.png").arg(width).arg(suffix(mode))));
            delete loading;
            SetUpHandlers();
            // Each parked request is ended with an empty list, and the wait for idle lets these
            // replies land before the real load starts, so they cannot empty it afterwards.
            for (FakeExchange* e : held) e->respond(FakeResponse::json(QJsonObject{{"data", QJsonArray{}}}));
            FakeService::waitUntil([&] { return idle(); });
            navtest::settle();
            LearningScreen& s = open(QSize(width, 1000));
            FakeService::waitUntil([] { return false; }, 1000);
            EXPECT_TRUE(testing_support::saveShot(shoot(&s), QStringLiteral("launcher_%1%2.png").arg(width).arg(suffix(mode))));
            closeScreen();
        }
        // The list and the deck below show the root photos held by the learning service; the deck
        // is handed them directly, so the fetch has to finish first.
        runTask(learning->fetchRootPhotos());
        for (int width : {420, 1000}) {
            auto* list = new WordImageListScreen;
            list->resize(width, 800);
            list->show();
            FakeService::waitUntil([] { return false; }, 800);
            EXPECT_TRUE(testing_support::saveShot(shoot(list), QStringLiteral("list_%1%2.png").arg(width).arg(suffix(mode))));
            // The letter ش occurs in two of the ten words, شمس and شجرة.
            list->setQuery(QStringLiteral("ش"));
            EXPECT_TRUE(testing_support::saveShot(shoot(list), QStringLiteral("list_%1_search%2.png").arg(width).arg(suffix(mode))));
            // This word is not among the ten, which gives the picture of a search without a match.
            list->setQuery(QStringLiteral("زيتونة"));
            EXPECT_TRUE(testing_support::saveShot(shoot(list), QStringLiteral("list_%1_nomatch%2.png").arg(width).arg(suffix(mode))));
            delete list;
            auto* deck = new WordImageDetailScreen(learning->rootPhotos.peek(), 1);
            deck->resize(width, 800);
            deck->show();
            FakeService::waitUntil([] { return false; }, 800);
            EXPECT_TRUE(testing_support::saveShot(shoot(deck), QStringLiteral("deck_%1%2.png").arg(width).arg(suffix(mode))));
            delete deck;
            navtest::settle();
        }
    }
    platform::Registry::instance().remove<ToolsController>({}, true);
    // The service holds a bare pointer to the repository, a local of this test, so it leaves the
    // registry before the repository is destroyed.
    platform::Registry::instance().remove<QuranService>({}, true);
}

// The launcher and the list when every learning request fails.
TEST_F(LearningShotsTest, LauncherAndListWithTheServiceDown) {
    if (qEnvironmentVariableIsEmpty("TAVREL_SHOT_DIR")) GTEST_SKIP() << "pictures for a person: set TAVREL_SHOT_DIR";
    // The four learning paths now answer 503, in place of the handlers the fixture gave them.
    for (const char* path : {"/v2/duo", "/v2/root-photo", "/v2/difference", "/v2/progress"})
        service.on("GET", QString::fromLatin1(path), [](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"message", "down"}}, 503);
        });
    for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance().mode = mode;
        navtest::settle();
        LearningScreen& s = open(QSize(700, 1000));
        FakeService::waitUntil([] { return false; }, 600);
        EXPECT_TRUE(testing_support::saveShot(shoot(&s), QStringLiteral("launcher_700_down%1.png").arg(suffix(mode))));
        closeScreen();
        auto* list = new WordImageListScreen;
        list->resize(420, 800);
        list->show();
        FakeService::waitUntil([&] { return !learning->isLoadingRootPhotos.peek(); }, 3000);
        EXPECT_TRUE(testing_support::saveShot(shoot(list), QStringLiteral("list_420_down%1.png").arg(suffix(mode))));
        delete list;
        navtest::settle();
    }
}

// The icon sheet at 420 and 1000 and the group sheet's icon row as a bottom sheet (420) and as a
// dialog (1000), in both themes.
class IconGroupChoice final : public GroupIconChoice {
public:
    const platform::Rx<std::optional<QString>>& chosenGroupIcon() const override { return chosen; }
    void setGroupIcon(const QString& name) override { chosen = std::optional<QString>(name); }
    platform::Rx<std::optional<QString>> chosen;
};

// Each theme gives six pictures: the icon sheet plain and searched at two widths, then the icon
// row at two widths. They are grabs of the whole navigator window, so what lies around the sheet
// is in them too.
TEST_F(LearningShotsTest, IconSheetAndSelectorInBothThemes) {
    if (qEnvironmentVariableIsEmpty("TAVREL_SHOT_DIR")) GTEST_SKIP() << "pictures for a person: set TAVREL_SHOT_DIR";
    // The selectors opened below keep a pointer to this object, so it is declared outside the
    // loops and outlives each of them.
    IconGroupChoice choice;
    choice.chosen = QString("brain");
    for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance().mode = mode;
        for (int width : {420, 1000}) {
            root->resize(width, 860);
            navtest::settle();
            IconGridBottomSheet::open(QString("sparkles"));
            FakeService::waitUntil([] { return false; }, 300);
            EXPECT_TRUE(testing_support::saveShot(root->grab(), QStringLiteral("icon_sheet_%1%2.png").arg(width).arg(suffix(mode))));
            // The sheet is looked up under the navigator's root, because open() is used here
            // without a result. Each sheet is closed before the next opens, so the search finds
            // the current one.
            if (auto* sheet = root->findChild<IconGridBottomSheet*>()) {
                sheet->setQuery(QStringLiteral("علم"));
                navtest::settle();
                EXPECT_TRUE(testing_support::saveShot(root->grab(), QStringLiteral("icon_sheet_%1_search%2.png").arg(width).arg(suffix(mode))));
                closeAppSheet(sheet);
            }
            navtest::settle();
        }
        // The presentation is set by hand for each width, so the pictures do not depend on how a
        // sheet would choose its own form.
        for (auto [width, pres] : {std::pair{420, AppSheetPresentation::bottom}, std::pair{1000, AppSheetPresentation::dialog}}) {
            root->resize(width, 860);
            navtest::settle();
            AppSheetOptions o;
            o.presentation = pres;
            o.surfaceBackground = true;
            showAppSheet([&choice] {
                auto* box = new QWidget;
                auto* l = new QVBoxLayout(box);
                l->setContentsMargins(16, 16, 16, 16);
                l->addWidget(new AllIconSelector(AllIconSelector::defaultQuickIcons(), &choice));
                return box;
            }, o);
            FakeService::waitUntil([] { return false; }, 300);
            EXPECT_TRUE(testing_support::saveShot(root->grab(), QStringLiteral("icon_selector_%1%2.png").arg(width).arg(suffix(mode))));
            if (auto* selector = root->findChild<AllIconSelector*>()) closeAppSheet(selector);
            navtest::settle();
        }
    }
}

}  // namespace
}  // namespace tools_testing
