// The seed database builder installs bundled definition sources as packages of their own and
// keeps the source of the short meanings it imports.

#include "app/infrastructure/errors/offline_errors.h"
#include "app/data/offline/offline_seeder.h"
#include "platform/sql/sqlite.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace app;

namespace {

// The two roots cover both shapes a meaning can take: the one for كتب names a source, the one for
// قول has none. The last two checks of the first test depend on that difference, because the
// stored JSON is an object for one and a bare string for the other.
const QString kRoots = QStringLiteral(
    R"({"roots":[{"id":1,"root":"كتب","semantic_meanings":[{"meaning":"جمع شيء إلى شيء","source":"مقاييس اللغة"}]},)"
    R"({"id":2,"root":"قول","semantic_meanings":[{"meaning":"النطق"}]}]})");
const QString kNames = QStringLiteral(R"({"data":[]})");

}  // namespace

TEST(OfflineSeedDefinitions, EachSourceIsAnInstalledPackageWithItsEntries) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("seed.db"));
    // The two sources hold one and two definitions, so the counts per package cannot pass if
    // entries land under the wrong source. Definition ids start again at 1 in each source, which
    // means the build has to accept the same id in different packages.
    OfflineSeedBuilder::build(kRoots, kNames, path, QStringLiteral(
        R"({"sources":[{"id":9001,"name":"مقاييس اللغة","slug":"maqayis","info":"تحقيق هارون",)"
        R"("definitions":[{"id":1,"root":"كتب","def":"الكاف والتاء والباء أصل صحيح"}]},)"
        R"({"id":9003,"name":"المفردات للراغب","slug":"mufradat","definitions":[{"id":1,"root":"كتب","def":"الكتب ضم أديم"},)"
        R"({"id":2,"root":"قول","def":"القول يستعمل على أوجه"}]}]})"));
    auto db = platform::sql::Database::open(path);
    const auto assets = db->query(QStringLiteral("SELECT asset_key, kind, storage FROM installed_assets ORDER BY asset_key"));
    // Two packages besides the definition sources make up the four. Sorting by key puts the
    // definition sources last, at indexes 2 and 3. The size is asserted because the rows are then
    // read by index.
    ASSERT_EQ(assets.size(), 4);
    EXPECT_EQ(assets[2].value("asset_key").toString(), QStringLiteral("definition_source_9001"));
    EXPECT_EQ(assets[3].value("asset_key").toString(), QStringLiteral("definition_source_9003"));
    for (int i : {2, 3}) {
        EXPECT_EQ(assets[i].value("kind").toString(), QStringLiteral("definitions"));
        EXPECT_EQ(assets[i].value("storage").toString(), QStringLiteral("bundle"));
    }
    const auto source = db->queryOne(QStringLiteral("SELECT name, slug, info FROM offline_definition_sources WHERE id = 9001"));
    ASSERT_TRUE(source);
    EXPECT_EQ(source->value("name").toString(), QStringLiteral("مقاييس اللغة"));
    EXPECT_EQ(source->value("info").toString(), QStringLiteral("تحقيق هارون"));
    const auto counts = db->query(QStringLiteral(
        "SELECT package_asset_key, COUNT(*) AS n FROM offline_root_definitions GROUP BY package_asset_key ORDER BY 1"));
    // The rows are ordered by package key, so the first belongs to source 9001 with its one entry
    // and the second to 9003 with two.
    ASSERT_EQ(counts.size(), 2);
    EXPECT_EQ(counts[0].value("n").toInt(), 1);
    EXPECT_EQ(counts[1].value("n").toInt(), 2);
    // The meaning quoted from a work keeps its source; a meaning without one stays a plain text.
    EXPECT_EQ(db->queryOne(QStringLiteral("SELECT semantic_meanings_json FROM offline_roots WHERE root = 'كتب'"))
                  ->value("semantic_meanings_json").toString(),
              QStringLiteral(R"([{"meaning":"جمع شيء إلى شيء","source":"مقاييس اللغة"}])"));
    EXPECT_EQ(db->queryOne(QStringLiteral("SELECT semantic_meanings_json FROM offline_roots WHERE root = 'قول'"))
                  ->value("semantic_meanings_json").toString(),
              QStringLiteral(R"(["النطق"])"));
}

TEST(OfflineSeedDefinitions, AnEmptySourceFailsTheBuildAndLeavesNoFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("seed.db"));
    // The source is well formed apart from its empty definitions array, so that array is what has
    // to raise the error.
    EXPECT_THROW(OfflineSeedBuilder::build(kRoots, kNames, path,
                                           QStringLiteral(R"({"sources":[{"id":9002,"name":"مختار الصحاح","slug":"m","definitions":[]}]})")),
                 OfflineError);
    // The temporary folder starts empty, so a file found here could only be left over from the
    // failed build.
    EXPECT_FALSE(QFileInfo::exists(path));
}
