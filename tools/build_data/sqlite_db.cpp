/*
 * Wraps SQLite connections and prepared statements so that failures which are checked surface as
 * exceptions through fail(). A Database opens the connection and hands out Statements that borrow
 * its handle, so it must outlive them. A reader calls step() and fetches columns while it returns
 * true; a writer binds parameters, then calls run(), which leaves the statement ready for the next
 * row.
 */
#include "tools/build_data/sqlite_db.h"

namespace tools {

void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

Database::Database(const QString& path, Mode mode) {
  const int flags = mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY
                                           : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  if (sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr) != SQLITE_OK) {
    const QString error = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("out of memory");
    // SQLite can hand back a handle even when opening fails, and the destructor won't run after a
    // throwing constructor, so it is closed here, once its error text is copied.
    sqlite3_close(db_);
    db_ = nullptr;
    fail(QStringLiteral("cannot open %1: %2").arg(path, error));
  }
}

Database::~Database() { sqlite3_close(db_); }

void Database::exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    // Copied before sqlite3_free releases SQLite's buffer.
    const QString message = QString::fromUtf8(error ? error : "unknown error");
    sqlite3_free(error);
    fail(QStringLiteral("%1 in: %2").arg(message, QString::fromUtf8(sql)));
  }
}

Statement Database::prepare(const char* sql) { return Statement(db_, sql); }

Statement::Statement(sqlite3* db, const char* sql) : db_(db) {
  if (sqlite3_prepare_v2(db_, sql, -1, &stmt_, nullptr) != SQLITE_OK)
    fail(QStringLiteral("%1 in: %2").arg(QString::fromUtf8(sqlite3_errmsg(db_)), QString::fromUtf8(sql)));
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

bool Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail(QString::fromUtf8(sqlite3_errmsg(db_)));
}

void Statement::run() {
  while (step()) {
  }
  // A reset keeps the old bindings, so they are cleared too; a parameter left unbound next time is
  // then NULL, not the previous row's value.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

void Statement::bindNull(int index) { sqlite3_bind_null(stmt_, index); }

void Statement::bind(int index, qint64 value) { sqlite3_bind_int64(stmt_, index, value); }

void Statement::bind(int index, const QString& value) {
  const QByteArray utf8 = value.toUtf8();
  // SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 dies on return, before the statement
  // is stepped.
  sqlite3_bind_text(stmt_, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
}

void Statement::bind(int index, const QVariant& value) {
  if (!value.isValid() || value.isNull()) {
    bindNull(index);
  } else if (value.typeId() == QMetaType::QString) {
    bind(index, value.toString());
  } else {
    bind(index, value.toLongLong());
  }
}

QString Statement::text(int col) const {
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
  // NULL becomes a null QString. The byte count is read after the text call, so it measures the
  // UTF-8 form.
  return data ? QString::fromUtf8(data, sqlite3_column_bytes(stmt_, col)) : QString();
}

}  // namespace tools
