/*
 * Runs DatabaseProviderImpl against real SQLite files in temporary folders. The provider copies a
 * shipped asset into a support folder, writes a version file beside it, opens the copy and answers
 * queries; queries issued before init wait for its outcome. The tests cover when the copy is
 * renewed or kept, that statements which write are refused, and how failures reach callers. The
 * fixture gives each test its own asset and folder, and files are compared byte by byte to tell a
 * fresh copy from an old one.
 */
#include "app/infrastructure/helpers/database_provider.h"

#include "tests/support/async.h"
#include "tests/support/sql_fixture.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

using app::DatabaseProviderImpl;
using testing_support::runTask;

namespace {

const char* const kAssetSql = R"(
CREATE TABLE verses(id INTEGER PRIMARY KEY, verse_key TEXT, text TEXT, page INTEGER);
INSERT INTO verses VALUES (1, '1:1', 'بِسْمِ ٱللَّهِ', 1), (2, '1:2', 'ٱلْحَمْدُ لِلَّهِ', 1), (3, '2:1', 'الٓمٓ', 2);
)";

// A file that cannot be opened reads as an empty array, so a missing version file simply compares
// unequal to "3".
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeText(const QString& path, const QByteArray& text) {
    QFile f(path);
    // ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper; the
    // calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

class DatabaseProviderTest : public ::testing::Test {
protected:
    QString assetPath() const { return asset.path(); }
    QString dbPath() const { return support.filePath("quran.db"); }
    QString versionPath() const { return support.filePath("quran.db.version"); }
    // An older copy in place: a database with other content, so a fresh copy is visible.
    void placeOldCopy(const QByteArray& version) {
        testing_support::writeSqliteFile(dbPath(), "CREATE TABLE verses(id INTEGER, verse_key TEXT, text TEXT, page INTEGER);"
                                                   "INSERT INTO verses VALUES (9, '9:9', 'old', 9);");
        // Null and empty differ here: a null version writes no file, while an empty one would
        // write an empty file.
        if (!version.isNull()) writeText(versionPath(), version);
    }
    QList<app::DbRow> allVerses(DatabaseProviderImpl& p) {
        return runTask(p.getTableData("verses", {.orderBy = "id"}));
    }

    testing_support::SqlFixture asset{kAssetSql, "quran-v4.db"};
    QTemporaryDir supportDir;
    // Built from the path of supportDir, so it must be declared after it.
    QDir support{supportDir.path() + "/support"};  // created by the provider
};

}  // namespace

TEST_F(DatabaseProviderTest, FirstStartCopiesAndAnswersQueriesIssuedBeforeItWasReady) {
    DatabaseProviderImpl provider(support.path(), assetPath());
    // Issued before init: they wait.
    auto early = provider.rawQuery("SELECT verse_key FROM verses WHERE page = ? ORDER BY id", {1});
    auto earlyTable = provider.getTableData("verses", {.where = "page = ?", .whereArgs = {2}});
    EXPECT_FALSE(provider.isReady.peek());
    runTask(provider.init());
    EXPECT_TRUE(provider.isReady.peek());
    // A task cannot be copied, so the waiting one is moved into runTask, which yields the rows it
    // was waiting for.
    const auto rows = runTask(std::move(early));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value("verse_key").toString(), "1:1");
    EXPECT_EQ(rows[1].value("verse_key").toString(), "1:2");
    const auto page2 = runTask(std::move(earlyTable));
    ASSERT_EQ(page2.size(), 1);
    EXPECT_EQ(page2[0].value("text").toString(), "الٓمٓ");
    EXPECT_EQ(fileBytes(dbPath()), fileBytes(assetPath()));
    // The version is stored as bare text: a trailing newline would already make this comparison
    // fail.
    EXPECT_EQ(fileBytes(versionPath()), "3");
}

TEST_F(DatabaseProviderTest, CopiesAgainWhenVersionIsOldOrMissingOrTheDatabaseIsGone) {
    // The copy is kept only when the database exists and its version reads as 3. A missing or
    // unreadable version counts as old, and a current version does not help once the database
    // itself is gone.
    const struct {
        const char* name;
        QByteArray version;  // null: no version file
        bool deleteDb;
        bool expectCopy;
    } cases[] = {{"version 2", "2", false, true},
                 {"version file deleted", QByteArray(), false, true},
                 {"version not a number", "three", false, true},
                 {"database deleted", "3", true, true},
                 {"current copy", "3", false, false}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        // The old copy is placed before any provider runs, so the folder has to be made here.
        QDir().mkpath(support.path());
        // The rows share one folder. Without this, the "3" written by the row before would remain
        // and the row without a version file would not test its case.
        QFile::remove(versionPath());
        placeOldCopy(tc.version);
        if (tc.deleteDb) QFile::remove(dbPath());
        // Local to the row, so this provider is gone before the next row replaces the database
        // file.
        DatabaseProviderImpl provider(support.path(), assetPath());
        runTask(provider.init());
        // The row count tells the two apart: the asset has three verses, the old copy one.
        const auto rows = allVerses(provider);
        if (tc.expectCopy) {
            ASSERT_EQ(rows.size(), 3);
            EXPECT_EQ(fileBytes(dbPath()), fileBytes(assetPath()));
            EXPECT_EQ(fileBytes(versionPath()), "3");
        } else {
            ASSERT_EQ(rows.size(), 1);
            EXPECT_EQ(rows[0].value("text").toString(), "old");
        }
    }
}

TEST_F(DatabaseProviderTest, CopiedOncePerVersion) {
    {
        // The block ends this provider's life before the second one starts, as two runs of the
        // program would.
        DatabaseProviderImpl provider(support.path(), assetPath());
        runTask(provider.init());
    }
    const QDateTime firstWrite = QFileInfo(dbPath()).lastModified();
    const QByteArray firstBytes = fileBytes(dbPath());
    // The asset changes, the version does not: the copy stays.
    testing_support::writeSqliteFile(assetPath(), "CREATE TABLE verses(id INTEGER);");
    DatabaseProviderImpl again(support.path(), assetPath());
    runTask(again.init());
    EXPECT_EQ(fileBytes(dbPath()), firstBytes);
    // The time also catches a rewrite with identical content, which the byte comparison would
    // miss.
    EXPECT_EQ(QFileInfo(dbPath()).lastModified(), firstWrite);
    // The changed asset has a verses table without rows, so three rows can only come from the
    // first copy.
    EXPECT_EQ(allVerses(again).size(), 3);
}

TEST_F(DatabaseProviderTest, NothingIsWrittenToTheOpenDatabase) {
    DatabaseProviderImpl provider(support.path(), assetPath());
    runTask(provider.init());
    const QByteArray before = fileBytes(dbPath());
    // The refusal reaches the caller as an SqlError when the query's task is run.
    EXPECT_THROW(runTask(provider.rawQuery("DELETE FROM verses")), platform::sql::SqlError);
    EXPECT_THROW(runTask(provider.rawQuery("INSERT INTO verses(id) VALUES (?)", {7})), platform::sql::SqlError);
    EXPECT_EQ(allVerses(provider).size(), 3);
    // Comparing the whole file also reveals a write that leaves the number of rows unchanged.
    EXPECT_EQ(fileBytes(dbPath()), before);
}

TEST_F(DatabaseProviderTest, QuerySqlErrorsReachTheCaller) {
    DatabaseProviderImpl provider(support.path(), assetPath());
    runTask(provider.init());
    EXPECT_THROW(runTask(provider.rawQuery("SELECT nope FROM verses")), platform::sql::SqlError);
    EXPECT_THROW(runTask(provider.getTableData("no_such_table")), platform::sql::SqlError);
    // The two failed queries have not harmed the provider: descending order with a limit of 1
    // returns the last of the three verses, id 3.
    const auto limited = runTask(provider.getTableData("verses", {.orderBy = "id DESC", .limit = 1}));
    ASSERT_EQ(limited.size(), 1);
    EXPECT_EQ(limited[0].value("id").toInt(), 3);
}

TEST_F(DatabaseProviderTest, AFailedCopyOrOpenFailsWaitingAndLaterQueries) {
    const struct {
        const char* name;
        // A function and not a fixed path, because the folder it works in is created anew for each
        // row.
        std::function<QString(const QTemporaryDir&)> asset;  // the asset file to use
    } cases[] = {
        {"missing asset", [](const QTemporaryDir& d) { return d.filePath("missing.db"); }},
        {"asset not a database",
         [](const QTemporaryDir& d) {
             const QString p = d.filePath("junk.db");
             QFile f(p);
             f.open(QIODevice::WriteOnly);
             // These bytes can be copied like any file, but they lack the header a SQLite file
             // starts with, so the trouble shows only when they are used as a database. The
             // missing asset already fails at the copy.
             f.write(QByteArray(4096, 'x'));
             // f closes as the lambda returns, so the bytes are written out before the provider
             // looks at the file.
             return p;
         }},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        QTemporaryDir work;
        DatabaseProviderImpl provider(work.filePath("support"), tc.asset(work));
        auto waiting = provider.rawQuery("SELECT 1");
        // init does not throw on failure: it finishes normally, leaves isReady false and keeps the
        // reason in failure().
        runTask(provider.init());
        EXPECT_FALSE(provider.isReady.peek());
        ASSERT_TRUE(provider.failure().has_value());
        // A query that was already waiting ends with an exception and is not left hanging.
        // DatabaseUnavailable means there is no database to ask, whereas SqlError comes from an
        // open one that rejects the statement.
        EXPECT_THROW(runTask(std::move(waiting)), app::DatabaseUnavailable);
        EXPECT_THROW(runTask(provider.getTableData("verses")), app::DatabaseUnavailable);
        // A failed copy leaves no version behind, so the next start tries again.
        EXPECT_NE(fileBytes(work.filePath("support/quran.db.version")), "3");
    }
}

TEST_F(DatabaseProviderTest, WithNowhereToCopyItTheShippedFileIsReadInPlace) {
    // The support folder cannot be made (a read-only or full home): its path runs through a file.
    QTemporaryDir work;
    // A regular file stands where a folder is needed, so creating file/support fails whatever
    // rights the process has.
    writeText(work.filePath("file"), "x");
    const QByteArray shipped = fileBytes(assetPath());
    DatabaseProviderImpl provider(work.filePath("file/support"), assetPath());
    auto waiting = provider.rawQuery("SELECT verse_key FROM verses ORDER BY id");
    runTask(provider.init());
    // Only the copy is impossible here; the asset itself can be opened, so the provider becomes
    // ready and reports no failure.
    EXPECT_TRUE(provider.isReady.peek());
    EXPECT_FALSE(provider.failure().has_value());
    // The query that waited through init is answered from the asset, with its three verses.
    EXPECT_EQ(runTask(std::move(waiting)).size(), 3);
    EXPECT_EQ(allVerses(provider).size(), 3);
    EXPECT_EQ(fileBytes(assetPath()), shipped) << "read in place, never written";
}
