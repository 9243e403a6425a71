#pragma once
// SQLite fixtures made from SQL text, so that tests of database code run against real files.
//
//   testing_support::SqlFixture db(R"(CREATE TABLE t(a); INSERT INTO t VALUES (1);)");
//   openSomething(db.path());

#include <QString>
#include <QTemporaryDir>

namespace testing_support {

// Writes a new SQLite database at path (replacing any file there) by running the script.
// Returns path. Throws platform::sql::SqlError when the script fails.
QString writeSqliteFile(const QString& path, const QString& sqlScript);

// Same, with the script read from a file (tests pass (testdirs::source() + QStringLiteral("/tests/..."))).
QString writeSqliteFileFromScript(const QString& path, const QString& scriptFile);

// A database in its own temporary folder, removed with the fixture.
class SqlFixture {
public:
    explicit SqlFixture(const QString& sqlScript, const QString& fileName = QStringLiteral("fixture.db"));
    const QString& path() const { return path_; }
    QString dir() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QString path_;
};

}  // namespace testing_support
