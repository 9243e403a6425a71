#pragma once
// A small RAII layer over the SQLite C API for the asset builders.

#include <sqlite3.h>

#include <QString>
#include <QVariant>

#include <stdexcept>
#include <string>

namespace tools {

class Statement;

class Database {
public:
  enum class Mode { ReadOnly, Create };
  Database(const QString& path, Mode mode);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  void exec(const char* sql);
  Statement prepare(const char* sql);
  sqlite3* handle() const { return db_; }

private:
  sqlite3* db_ = nullptr;
};

class Statement {
public:
  Statement(sqlite3* db, const char* sql);
  ~Statement();
  Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) { other.stmt_ = nullptr; }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Steps once; true while rows come back.
  bool step();
  // Runs an insert or update to the end and resets for the next binding.
  void run();

  void bind(int index, const QVariant& value);
  void bindNull(int index);
  void bind(int index, qint64 value);
  void bind(int index, const QString& value);

  int columnType(int col) const { return sqlite3_column_type(stmt_, col); }
  qint64 integer(int col) const { return sqlite3_column_int64(stmt_, col); }
  QString text(int col) const;

private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

[[noreturn]] void fail(const QString& message);

}  // namespace tools
