/*
 * Runs the SQLite wrapper against real files: binding and reading values, LIKE escaping, kept
 * statements, transactions, opening modes and the worker thread. Each test has a file of its own
 * in a temporary directory, which is declared before the database so that it is destroyed after
 * it. Failures arrive as SqlError, whether from a direct call or through a task of the worker.
 */
#include "platform/sql/sqlite.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "tests/support/async.h"

using namespace platform::sql;

TEST(Sqlite, BindsValuesAndReadsRowsBack) {
    QTemporaryDir dir;
    auto db = Database::open(dir.filePath("t.db"));
    db->exec("CREATE TABLE t (i INTEGER, r REAL, s TEXT, b BLOB, n TEXT)");
    // The blob needs its length given, as its first byte is zero and would otherwise end it. The
    // empty QVariant is stored as NULL.
    db->execute("INSERT INTO t VALUES (?, ?, ?, ?, ?)", {42, 1.5, QString::fromUtf8("رحم"), QByteArray("\x00\x01", 2), QVariant()});
    const auto row = db->queryOne("SELECT * FROM t");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value("i").toLongLong(), 42);
    EXPECT_DOUBLE_EQ(row->value("r").toDouble(), 1.5);
    EXPECT_EQ(row->value("s").toString(), QString::fromUtf8("رحم"));
    EXPECT_EQ(row->value("b").toByteArray(), QByteArray("\x00\x01", 2));
    EXPECT_TRUE(row->value("n").isNull());
}

TEST(Sqlite, LikeEscapingMatchesTextLiterally) {
    QTemporaryDir dir;
    auto db = Database::open(dir.filePath("t.db"));
    db->exec("CREATE TABLE t (s TEXT); INSERT INTO t VALUES ('50% off'), ('500 off'), ('a_b'), ('axb'), ('c\\d')");
    const struct {
        const char* needle;
        int matches;
    } cases[] = {{"0%", 1}, {"a_", 1}, {"\\", 1}, {"off", 2}};
    for (const auto& c : cases) {
        // Escaping turns "0%" into 0\%, so with the outer wildcards only '50% off' matches;
        // unescaped, '500 off' would match too. Likewise "a_" finds 'a_b' but not 'axb'.
        const int n = db->scalar("SELECT count(*) FROM t WHERE s LIKE ? ESCAPE '\\'",
                                 {"%" + escapeLike(QString::fromUtf8(c.needle)) + "%"}).toInt();
        EXPECT_EQ(n, c.matches) << c.needle;
        EXPECT_EQ(likeAnywhere(QString::fromUtf8(c.needle)), "%" + escapeLike(QString::fromUtf8(c.needle)) + "%");
    }
}

TEST(Sqlite, PreparedQueriesAnswerEachCallWithItsOwnValues) {
    QTemporaryDir dir;
    auto db = Database::open(dir.filePath("t.db"));
    db->exec("CREATE TABLE t (s TEXT); INSERT INTO t VALUES ('kataba'), ('kitab'), ('qala'), ('qul')");
    db->planWithoutBoundValues();
    const QString sql = "SELECT s FROM t WHERE s LIKE ? ESCAPE '\\' ORDER BY s LIMIT ?";
    const struct {
        const char* pattern;
        int limit;
        QStringList expected;
    } cases[] = {{"k%", 5, {"kataba", "kitab"}}, {"q%", 1, {"qala"}}, {"%a%", 5, {"kataba", "kitab", "qala"}}, {"x%", 5, {}},
                 {"k%", 1, {"kataba"}}};
    // The second round meets the statements kept from the first, so a value left over from an
    // earlier call would show up as wrong rows.
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            QStringList got;
            for (const Row& row : db->queryPrepared(sql, {QString::fromUtf8(c.pattern), c.limit})) got << row.value("s").toString();
            EXPECT_EQ(got, c.expected) << c.pattern << " round " << round;
        }
    }
    // A failing call leaves the kept statement usable, and a change of the schema is seen.
    EXPECT_THROW(db->queryPrepared(sql, {QString::fromUtf8("k%"), QString::fromUtf8("not a number")}), SqlError);
    db->exec("INSERT INTO t VALUES ('kutub')");
    EXPECT_EQ(db->queryPrepared(sql, {QString::fromUtf8("k%"), 5}).size(), 3);
    db->exec("ALTER TABLE t ADD COLUMN n INTEGER");
    EXPECT_EQ(db->queryPrepared(sql, {QString::fromUtf8("q%"), 5}).size(), 2);
    db->close();  // with statements still kept
}

TEST(Sqlite, FailedTransactionRollsBack) {
    QTemporaryDir dir;
    auto db = Database::open(dir.filePath("t.db"));
    db->exec("CREATE TABLE t (i INTEGER PRIMARY KEY)");
    // The first insert succeeds and the second breaks the primary key. The error leaves the
    // callback, the transaction is rolled back and the caller gets the same kind of error, so the
    // count is 0 and not 1.
    EXPECT_THROW(db->transaction([&] {
        db->execute("INSERT INTO t VALUES (1)");
        db->execute("INSERT INTO t VALUES (1)");
    }), SqlError);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM t").toInt(), 0);
}

TEST(Sqlite, OpeningMissingFileReadOnlyFails) {
    QTemporaryDir dir;
    // A read-only open does not create the file, so a missing one is an error.
    EXPECT_THROW(Database::open(dir.filePath("missing.db"), Database::Mode::ReadOnly), SqlError);
}

TEST(Sqlite, WorkerRunsOffTheCallingThreadAndRethrows) {
    QTemporaryDir dir;
    DatabaseWorker worker(Database::open(dir.filePath("t.db")));
    const auto uiThread = QThread::currentThread();
    // The calling thread is captured by value and compared inside the task, where currentThread()
    // is the thread that does the work.
    const bool offThread = testing_support::runTask(worker.run([uiThread](Database& db) {
        db.exec("CREATE TABLE t (i INTEGER)");
        return QThread::currentThread() != uiThread;
    }));
    EXPECT_TRUE(offThread);
    // The query fails on the worker's thread, yet the error must reach whoever waits for the task.
    EXPECT_THROW(testing_support::runTask(worker.run([](Database& db) { return db.query("SELECT * FROM nope"); })), SqlError);
}
