/*
 * Builds a fresh database file by removing what lies at the path and running a script in one go;
 * the script-file variant and the fixture both end in that one step.
 */
#include "tests/support/sql_fixture.h"

#include "platform/sql/sqlite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testing_support {

QString writeSqliteFile(const QString& path, const QString& sqlScript) {
    QFileInfo info(path);
    QDir().mkpath(info.absolutePath());
    // An existing file would otherwise be opened as it is, and the script would run on top of its
    // old tables.
    QFile::remove(path);
    auto db = platform::sql::Database::open(path, platform::sql::Database::Mode::ReadWriteCreate);
    db->exec(sqlScript);
    db->close();
    return path;
}

QString writeSqliteFileFromScript(const QString& path, const QString& scriptFile) {
    const QString& full = scriptFile;
    QFile file(full);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::sql::SqlError(QStringLiteral("cannot read SQL script ") + full, 0);
    return writeSqliteFile(path, QString::fromUtf8(file.readAll()));
}

SqlFixture::SqlFixture(const QString& sqlScript, const QString& fileName) {
    path_ = writeSqliteFile(dir_.filePath(fileName), sqlScript);
}

}  // namespace testing_support
