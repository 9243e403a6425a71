// The roots controller's definitions: online from the fake service with the stored default
// chosen, offline over the shipped database with definition sources installed for one test, the
// notices and banners of each case, quick picks, the font size and the download manager.
#include "tests/app/presentation/roots/roots_controller_fixture.h"

#include "app/data/models/downloads/download_section.model.h"
#include "app/data/offline/offline_readers.h"
#include "app/infrastructure/text/arabic_fold.h"
#include "app/data/services/definition_sources_catalog.service.h"
#include "app/data/services/source_favorites.service.h"

#include <QJsonArray>

#include <iterator>
#include <utility>

using namespace app;
using roots_testing::RootsControllerTest;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;
using testing_support::runTask;

namespace {

// The tests compare these strings with the controller's texts for equality, so a change of wording
// there has to be repeated here. This one is expected when the device has neither a cached
// catalogue nor a downloaded source.
const QString kNoDictionaries = "لا توجد معاجم محمّلة على هذا الجهاز. نزّل معجماً لاستخدامه دون اتصال.";
const QString kNotInDictionaries = "لا يوجد شرح لهذا الجذر ضمن المعاجم المحمّلة على هذا الجهاز.";
// Expected when the selected source is downloaded but holds no text for the shown root.
const QString kNotSaved = "لا يوجد شرح محفوظ لهذا الجذر ضمن هذا المصدر على الجهاز.";
// Expected when the selected source is known from the cached catalogue alone, so its text can't be
// read offline.
const QString kNeedsConnection = "هذا المصدر غير متاح دون اتصال بالإنترنت. اتصل بالإنترنت أو نزّل المصدر لاستخدامه دون اتصال.";
// The banner depends on downloads, not on the catalogue: three catalogued sources with none
// downloaded still give this text.
const QString kBannerNone = "أنت غير متصل بالإنترنت ولا توجد معاجم محمّلة على هذا الجهاز.";
// One downloaded source is enough for this banner, even if it doesn't hold the shown root.
const QString kBannerSome = "أنت غير متصل بالإنترنت — تظهر المعاجم المحمّلة فقط. اتصل بالإنترنت لعرض بقية المعاجم.";

// Definition sources downloaded to the shipped database for one test, each with its
// definitions by root, removed again when the test ends.
class InstalledSources {
public:
    struct Source {
        qint64 id;
        QString name, slug;
        QList<std::pair<QString, QString>> definitions;  // root, text
    };
    // Writes three kinds of rows for a source: the source itself, its definitions under the
    // package key, and the installed asset that marks the package as present. The VALUES lists
    // name no columns, so their count and order must follow the table definitions.
    InstalledSources(OfflineDatabase& offline, const QList<Source>& sources) : db_(offline.database().database()) {
        for (const Source& s : sources) {
            // The key joins the definition rows to the asset row. It is derived from the id, so
            // the destructor can build it again.
            const QString key = OfflineDefinitionsReader::assetKeyForSource(s.id);
            db_.execute("INSERT INTO offline_definition_sources VALUES (?, ?, ?, NULL)", {s.id, s.name, s.slug});
            // Numbering starts at 1 again for each source, so a number identifies a definition
            // only together with the package key. Each root is stored both as given and in the
            // folded form from normalizeArabicRoot.
            int n = 0;
            for (const auto& [root, text] : s.definitions)
                db_.execute("INSERT INTO offline_root_definitions VALUES (?, ?, ?, ?, ?, ?)",
                            {key, ++n, root, normalizeArabicRoot(root), text, s.id});
            db_.execute("INSERT INTO installed_assets VALUES (?, 'definitions', 'db', NULL, 1, NULL, 1)", {key});
            ids_ << s.id;
        }
    }
    // Removes by id and key, definitions before their source. Where ShippedSourcesAside is also
    // used, this object is declared after it and so destroyed first, which clears the test rows
    // before the shipped ones are copied back.
    ~InstalledSources() {
        for (qint64 id : ids_) {
            const QString key = OfflineDefinitionsReader::assetKeyForSource(id);
            db_.execute("DELETE FROM offline_root_definitions WHERE package_asset_key = ?", {key});
            db_.execute("DELETE FROM installed_assets WHERE asset_key = ?", {key});
            db_.execute("DELETE FROM offline_definition_sources WHERE id = ?", {id});
        }
    }

private:
    // Borrowed from the offline database, which must outlive this object because the destructor
    // still writes through it.
    platform::sql::Database& db_;
    QList<qint64> ids_;
};

// Puts the definition sources that ship with the seed aside for one test, so that a case can
// start from a device without dictionaries; they come back when it ends.
class ShippedSourcesAside {
public:
    // Copies the matching rows into an aside_ table and then deletes them, table by table. The
    // aside_ names are fixed, so two of these objects can't be alive on the same database at once.
    explicit ShippedSourcesAside(OfflineDatabase& offline) : db_(offline.database().database()) {
        for (const auto& [table, where] : kTables) {
            db_.execute(QString("CREATE TABLE aside_%1 AS SELECT * FROM %1 WHERE %2").arg(table, where));
            db_.execute(QString("DELETE FROM %1 WHERE %2").arg(table, where));
        }
    }
    // Goes through the tables backwards, so the sources are back before the definitions that refer
    // to them and the asset rows come last. SELECT * fits here because each aside table was
    // created from the same columns in the same order.
    ~ShippedSourcesAside() {
        for (auto it = std::rbegin(kTables); it != std::rend(kTables); ++it) {
            db_.execute(QString("INSERT INTO %1 SELECT * FROM aside_%1").arg(it->first));
            db_.execute(QString("DROP TABLE aside_%1").arg(it->first));
        }
    }

private:
    // Table and row condition. The condition on installed_assets leaves assets of other kinds in
    // place, while "1" matches every row of the other two tables.
    static constexpr std::pair<const char*, const char*> kTables[] = {
        {"installed_assets", "kind = 'definitions'"}, {"offline_root_definitions", "1"}, {"offline_definition_sources", "1"}};
    platform::sql::Database& db_;
};

// Builds a source as the service sends it. Without an order the key is left out altogether and not
// sent as null.
QJsonObject source(qint64 id, const QString& name, const QString& slug, std::optional<int> order = std::nullopt) {
    QJsonObject o{{"id", id}, {"name", name}, {"slug", slug}};
    if (order) o.insert("order", *order);
    return o;
}

class RootsTafsirTest : public RootsControllerTest {
protected:
    void SetUp() override {
        RootsControllerTest::SetUp();
        // A skip inside the base SetUp returns from that function alone, so this check keeps the
        // rest from running on a fixture that was not fully set up.
        if (IsSkipped()) return;
        catalog = std::make_shared<DefinitionSourcesCatalogService>(http.get(), &storage);
        platform::Registry::instance().put(catalog);
        platform::Registry::instance().put(std::make_shared<SourceFavoritesService>(&storage));
    }
    // Undoes SetUp in reverse: the two services leave the registry before the base fixture takes
    // down the storage and client they were built on. GoogleTest also calls this after a skipped
    // SetUp.
    void TearDown() override {
        platform::Registry::instance().remove<DefinitionSourcesCatalogService>({}, true);
        platform::Registry::instance().remove<SourceFavoritesService>({}, true);
        RootsControllerTest::TearDown();
    }
    // Searches a root and waits for the whole task. The loading flag must be down by then, so
    // callers can read the definitions without a further wait. A failed ASSERT leaves this helper
    // only; the calling test goes on.
    void show(const QString& text) {
        runTask(controller->search(text, WordCategory::root));
        ASSERT_TRUE(controller->root.peek());
        EXPECT_FALSE(controller->isLoadingDefinitions.peek());
    }
    QStringList slugsOf(const QList<DefinitionSource>& sources) const {
        QStringList out;
        for (const auto& s : sources) out << s.slug;
        return out;
    }
    QStringList definitionSlugs() const {
        QStringList out;
        for (const auto& d : controller->definitions.peek()) out << d.source.slug;
        return out;
    }
    // Properties of the events sent so far under that name, once no further ones come.
    QList<QJsonObject> settledEvents(const QString& name, int n) {
        EXPECT_TRUE(FakeService::waitUntil([&] { return eventsNamed(name).size() >= n; }));
        FakeService::waitUntil([&] { return eventsNamed(name).size() > n; }, 300);
        return eventsNamed(name);
    }

    // The same object as in the registry, so a test can read or replace the catalogue that the
    // controller works with.
    std::shared_ptr<DefinitionSourcesCatalogService> catalog;
};

TEST_F(RootsTafsirTest, OnlineTheStoredDefaultIsShownAndTheSourcesAreKeptForOffline) {
    // Puts the device online. Tests that leave the monitor alone run offline.
    monitor->set({"wifi"});
    // Stored through a separate service object over the same storage as the registered one.
    SourceFavoritesService(&storage).toggleDefault(QString("lisan"));
    // Three sources with their definitions; the third has an empty text on purpose, for the pick
    // further down.
    const QJsonArray answer{QJsonObject{
        {"root", "كتب"},
        {"sources", QJsonArray{source(1, "المنصة", "tavrel", 1), source(2, "لسان العرب", "lisan", 2),
                               source(3, "الوسيط", "wasit", 3)}},
        {"def", QJsonArray{QJsonObject{{"sourceId", 1}, {"def", "نص المنصة"}}, QJsonObject{{"sourceId", 2}, {"def", "نص اللسان"}},
                           QJsonObject{{"sourceId", 3}, {"def", ""}}}}}};
    service.on("GET", "/v3/root/search", [&](const FakeRequest&) { return FakeResponse::json(answer); });
    show("كتب");
    EXPECT_EQ(service.requests("GET", "/v3/root/search").value(0).query().queryItemValue("q"), "كتب");
    // The answer names three sources, yet four are listed: "synonyms" is added on the device side,
    // right behind "tavrel".
    EXPECT_EQ(definitionSlugs(), (QStringList{"tavrel", "synonyms", "lisan", "wasit"}));
    EXPECT_EQ(slugsOf(controller->definitionSources.peek()), (QStringList{"tavrel", "synonyms", "lisan", "wasit"}));
    // "lisan" is third in the list, so the stored default and not the position decides the choice.
    EXPECT_EQ(controller->selectedTafsir.peek(), "lisan");
    EXPECT_EQ(controller->tafsirText.peek(), "نص اللسان");
    EXPECT_FALSE(controller->isOfflineDefinitions.peek());
    EXPECT_TRUE(controller->offlineBanner.peek().isEmpty());
    EXPECT_EQ(controller->availableTafsirs().value("wasit"), "الوسيط");
    QStringList cached;
    for (const DefinitionSourceLite& s : catalog->lastKnown()) cached << s.slug;
    EXPECT_EQ(cached, (QStringList{"tavrel", "lisan", "wasit"}));  // never the semantic field

    const QList<QJsonObject> viewed = settledEvents("root_definition_viewed", 1);
    ASSERT_EQ(viewed.size(), 1);
    EXPECT_EQ(viewed[0].value("source").toString(), "auto");
    EXPECT_EQ(viewed[0].value("tafsir_slug").toString(), "lisan");
    EXPECT_EQ(viewed[0].value("root").toString(), "كتب");
    // A choice made by the controller itself counts as a view with source "auto", but not as a
    // change of source.
    EXPECT_TRUE(eventsNamed("tafsir_source_changed").isEmpty());

    // The user's pick of a source with an empty text shows that empty text, not a notice.
    runTask(controller->changeTafsir("wasit"));
    // An empty string is a text that was found. The cases with a notice in the offline test expect
    // no value at all instead.
    EXPECT_EQ(controller->tafsirText.peek(), "");
    EXPECT_TRUE(controller->definitionNotice.peek().isEmpty());
    EXPECT_FALSE(controller->unavailableSourceId.peek());
    // Two are awaited because the automatic view is still in the list; the user's pick is the
    // entry at index 1.
    const QList<QJsonObject> again = settledEvents("root_definition_viewed", 2);
    EXPECT_EQ(again.value(1).value("source").toString(), "user");
    const QList<QJsonObject> changed = settledEvents("tafsir_source_changed", 1);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0].value("tafsir_name").toString(), "الوسيط");
}

TEST_F(RootsTafsirTest, OfflineCasesShowTheirNoticesAndBanners) {
    // The seventh value orders the sources: gamma has 1, alpha 2 and beta none, which puts beta
    // last.
    const QList<DefinitionSourceLite> twoInCatalogue{{11, "أ", "alpha", {}, {}, {}, 2, {}},
                                                     {12, "ب", "beta", {}, {}, {}, std::nullopt, {}},
                                                     {13, "ج", "gamma", {}, {}, {}, 1, {}}};
    // One row per state of the device: what is catalogued, what is downloaded and what was
    // selected before, followed by what the controller must show.
    const struct Case {
        const char* name;
        QList<DefinitionSourceLite> catalogue;
        QList<InstalledSources::Source> installed;
        // Empty leaves the choice to the controller, which then takes the head of the sorted list.
        // A slug that is in the list stays selected, as "beta" does although it comes last.
        QString selectedBefore;
        // Downloaded sources that hold the root lead, then the other downloaded ones, then the
        // catalogue. So 9002, installed second but holding the root, comes before 9001, and gamma,
        // alpha and beta follow.
        QStringList sources;  // in their order after the sort
        QString selected;
        // Without a value there is nothing to show, and the row then expects a notice as well.
        std::optional<QString> text;
        QString notice, banner;
        // Id of the selected source when its text can't be shown, be it not downloaded (13, gamma)
        // or downloaded without the root (9001).
        std::optional<qint64> unavailable;
    } cases[] = {
        {"nothing at all", {}, {}, "", {}, "", std::nullopt, kNoDictionaries, kBannerNone, std::nullopt},
        {"a cached catalogue only", twoInCatalogue, {}, "", {"gamma", "alpha", "beta"}, "gamma", std::nullopt,
         kNeedsConnection, kBannerNone, 13},
        {"the selection kept", twoInCatalogue, {}, "beta", {"gamma", "alpha", "beta"}, "beta", std::nullopt,
         kNeedsConnection, kBannerNone, 12},
        {"one downloaded source holds the root",
         twoInCatalogue,
         {{9001, "معجم بلا الجذر", "without", {{"قول", "نص آخر"}}}, {9002, "معجم الجذر", "with", {{"كتب", "شرح كتب"}}}},
         "",
         {"with", "without", "gamma", "alpha", "beta"},
         "with",
         QString("شرح كتب"),
         "",
         kBannerSome,
         std::nullopt},
        {"downloaded sources without the root",
         {},
         {{9001, "معجم بلا الجذر", "without", {{"قول", "نص آخر"}}}},
         "",
         {"without"},
         "without",
         std::nullopt,
         kNotSaved,
         kBannerSome,
         9001},
    };
    // Stands outside the loop, so the shipped dictionaries stay away for every case and return
    // after the last one.
    ShippedSourcesAside aside(*data->offline);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Controller and catalogue are shared by the cases, so the catalogue and the selection are
        // set anew in each round; otherwise the choice of one case would leak into the next.
        catalog->replaceCatalog(c.catalogue);
        // Lives for one round. Its destructor empties the tables before the next case installs its
        // own sources.
        InstalledSources installed(*data->offline, c.installed);
        controller->selectedTafsir = c.selectedBefore;
        show("كتب");
        EXPECT_TRUE(controller->isOfflineDefinitions.peek());
        EXPECT_EQ(slugsOf(controller->definitionSources.peek()), c.sources);
        EXPECT_EQ(definitionSlugs(), c.sources);  // one definition per source, in that order
        EXPECT_EQ(controller->selectedTafsir.peek(), c.selected);
        EXPECT_EQ(controller->tafsirText.peek(), c.text);
        EXPECT_EQ(controller->definitionNotice.peek(), c.notice);
        EXPECT_EQ(controller->offlineBanner.peek(), c.banner);
        EXPECT_EQ(controller->unavailableSourceId.peek(), c.unavailable);
        // Sources that hold the root must be among the downloaded ones. The set is copied first
        // because subtract changes the set it is called on.
        EXPECT_TRUE(QSet<qint64>(controller->offlineRootSourceIds.peek()).subtract(controller->downloadedSourceIds.peek()).isEmpty());
    }
    EXPECT_EQ(service.count("GET", "*"), 0);
}

// Runs on the seed as shipped, with nothing put aside and no connection.
TEST_F(RootsTafsirTest, OfflineTheShippedDictionariesExplainKatabaAndQawl) {
    for (const QString& text : {QString("كتب"), QString("قول")}) {
        show(text);
        const QList<RootDefinitionModel> list = controller->definitions.peek();
        ASSERT_FALSE(list.isEmpty()) << text.toStdString();
        // Downloaded sources without the root are listed too, as the offline cases show, so equal
        // sizes mean that each listed dictionary explains this root.
        EXPECT_EQ(controller->offlineRootSourceIds.peek().size(), list.size());
        for (const RootDefinitionModel& d : list) EXPECT_FALSE(d.def.trimmed().isEmpty()) << d.source.slug.toStdString();
        EXPECT_EQ(controller->selectedTafsir.peek(), list.first().source.slug);
        EXPECT_EQ(controller->tafsirText.peek(), list.first().def);
        EXPECT_TRUE(controller->definitionNotice.peek().isEmpty());
        // The banner speaks of the connection and the downloads, so it stays even though a text
        // was found.
        EXPECT_EQ(controller->offlineBanner.peek(), kBannerSome);
    }
}

TEST_F(RootsTafsirTest, AFailingServiceFallsBackToTheDeviceAndQuickPicksEndOnTheLast) {
    ShippedSourcesAside aside(*data->offline);
    monitor->set({"wifi"});
    // The monitor reports a connection, so it is the error answer that sends the controller to the
    // device.
    service.on("GET", "/v3/root/search", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 500); });
    // Only the third source holds the root searched first; the other two hold the one searched at
    // the end. That makes it visible which load wrote the state.
    InstalledSources installed(*data->offline, {{9001, "الأول", "first", {{"قول", "نص"}}},
                                                {9002, "الثاني", "second", {{"قول", "نص"}}},
                                                {9003, "الثالث", "third", {{"كتب", "شرح"}}}});
    show("كتب");
    // One request: the failure leads straight to the device without a second try.
    EXPECT_EQ(service.count("GET", "/v3/root/search"), 1);
    EXPECT_TRUE(controller->isOfflineDefinitions.peek());
    EXPECT_EQ(controller->offlineBanner.peek(), kBannerSome);
    EXPECT_EQ(controller->selectedTafsir.peek(), "third");
    EXPECT_EQ(controller->tafsirText.peek(), "شرح");

    // Both picks read the device; the first answer must not land over the second pick.
    QCoro::Task<> first = controller->changeTafsir("first");
    QCoro::Task<> second = controller->changeTafsir("second");
    runTask(std::move(second));
    runTask(std::move(first));
    EXPECT_EQ(controller->selectedTafsir.peek(), "second");
    // Neither source holds the shown root, so both picks end in the same notice. The id tells them
    // apart: 9001 here would mean the first pick had won.
    EXPECT_EQ(controller->unavailableSourceId.peek(), 9002);
    EXPECT_EQ(controller->definitionNotice.peek(), kNotSaved);
    EXPECT_TRUE(eventsNamed("tafsir_source_changed").isEmpty());  // texts read from the device send none

    // Another root while its definitions load: the older load leaves the state alone.
    QCoro::Task<> older = controller->fetchAllRootDefinitions("كتب");
    show("قول");
    runTask(std::move(older));
    EXPECT_EQ(controller->root.peek()->root, "قول");
    // These two hold the new root. Had the older load written its result, the set would contain
    // 9003 and "third" would be selected.
    EXPECT_EQ(controller->offlineRootSourceIds.peek(), (QSet<qint64>{9001, 9002}));
    EXPECT_NE(controller->selectedTafsir.peek(), "third");
}

TEST_F(RootsTafsirTest, FontSizeStaysWithinItsBounds) {
    // Sizes run from 12 to 32 in steps of 1, with 18 as the default: 31 goes up to 32 and 32 stays
    // there, 13 goes down to 12 and 12 stays.
    const struct {
        double start;
        void (RootsController::*step)();
        double expected;
    } cases[] = {{31, &RootsController::increaseDefinitionFontSize, 32}, {32, &RootsController::increaseDefinitionFontSize, 32},
                 {13, &RootsController::decreaseDefinitionFontSize, 12}, {12, &RootsController::decreaseDefinitionFontSize, 12},
                 {25, &RootsController::resetDefinitionFontSize, 18}};
    EXPECT_EQ(controller->definitionFontSize.peek(), 18);
    for (const auto& c : cases) {
        controller->setDefinitionFontSize(c.start);
        (controller.get()->*c.step)();
        EXPECT_EQ(controller->definitionFontSize.peek(), c.expected) << c.start;
    }
    // Setting a size directly is bounded as well, not just the steps: 40 becomes 32.
    controller->setDefinitionFontSize(40);
    EXPECT_EQ(controller->definitionFontSize.peek(), 32);
}

TEST_F(RootsTafsirTest, TheDownloadManagerReloadsOnceOnCloseAndTheIndexOpensOnce) {
    // The download page's route is registered, so that the controller has somewhere to navigate.
    const std::unique_ptr<platform::NavRoot> root = roots_testing::offscreenNav({"/download-manager/section"});
    platform::Nav& nav = root->nav();

    // Nothing shown: no reload.
    runTask(controller->retryRootDefinitionsLoad());
    EXPECT_EQ(service.count("GET", "*"), 0);

    monitor->set({"wifi"});
    show("كتب");
    // Counted as a base line, since what matters below is the difference.
    const int loads = service.count("GET", "/v3/root/search");
    // The tables change after the root was shown, so the controller can learn of source 9002 only
    // by loading again.
    ShippedSourcesAside aside(*data->offline);
    InstalledSources installed(*data->offline, {{9002, "معجم الجذر", "with", {{"كتب", "شرح كتب"}}}});
    // The task stays suspended while the page is open; settle() gives the navigation time to put
    // the page on the stack.
    QCoro::Task<> opening = controller->openDefinitionsDownloadManager();
    navtest::settle();
    ASSERT_EQ(nav.stack().back().name, "/download-manager/section");
    EXPECT_EQ(nav.stack().back().argument.value<DownloadSection>(), DownloadSection::definitions);
    // Opening the page must not load anything; the reload belongs to its closing.
    EXPECT_EQ(service.count("GET", "/v3/root/search"), loads);
    // Closing the page lets the waiting task go on, and it asks the service exactly once more.
    nav.pop();
    runTask(std::move(opening));
    EXPECT_EQ(service.count("GET", "/v3/root/search"), loads + 1);
    EXPECT_TRUE(controller->isSourceDownloaded(9002));
    EXPECT_FALSE(controller->isSourceDownloaded(9001));

    // The second openIndex finds the index open and adds no entry, so one back step is enough to
    // reach the root again.
    const qsizetype history = controller->viewHistory().size();
    controller->openIndex();
    controller->openIndex();
    EXPECT_TRUE(controller->isIndexOpen.peek());
    EXPECT_EQ(controller->viewHistory().size(), history + 1);
    ASSERT_TRUE(controller->goBackInRoots());
    EXPECT_FALSE(controller->isIndexOpen.peek());
    EXPECT_EQ(controller->root.peek()->root, "كتب");
}

}  // namespace
