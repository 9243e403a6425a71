#pragma once
// A small layer over the SQLite C API: connections, bound statements, transactions, and a worker
// that runs a connection's queries off the UI thread. Every value is a bound parameter.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QVariant>
#include <QVariantMap>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform::sql {

class SqlError : public std::runtime_error {
public:
    SqlError(const QString& message, int code)
        : std::runtime_error(message.toStdString()), code_(code) {}
    int code() const { return code_; }
    QString message() const { return QString::fromStdString(what()); }

private:
    int code_;
};

using Row = QVariantMap;

class Statement {
public:
    Statement(sqlite3* db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds in order, 1-based. QVariant null -> NULL; integers, doubles, bools, strings, byte arrays.
    void bind(int index, const QVariant& value);
    void bindAll(const QVariantList& values);
    // One row forward; false at the end.
    bool step();
    void reset();

    int columnCount() const;
    QString columnName(int i) const;
    QVariant value(int i) const;
    Row row() const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

class Database {
public:
    enum class Mode { ReadOnly, ReadWrite, ReadWriteCreate };

    // Throws SqlError when the file cannot be opened.
    static std::unique_ptr<Database> open(const QString& path, Mode mode = Mode::ReadWriteCreate);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs one or more statements without parameters (schema scripts).
    void exec(const QString& sql);
    // Runs one statement; returns the number of changed rows.
    int execute(const QString& sql, const QVariantList& params = {});
    QList<Row> query(const QString& sql, const QVariantList& params = {});
    // As query(), through a statement kept prepared for the next call with the same text (the
    // most recent few dozen texts): for queries run at every keystroke.
    QList<Row> queryPrepared(const QString& sql, const QVariantList& params = {});
    std::optional<Row> queryOne(const QString& sql, const QVariantList& params = {});
    // The first column of the first row, or an invalid QVariant.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    qint64 lastInsertId() const;

    int userVersion();
    void setUserVersion(int version);
    bool tableExists(const QString& name);
    QStringList columns(const QString& table);
    // "ok" when the file is sound.
    QString integrityCheck();

    // Runs fn inside BEGIN (or BEGIN EXCLUSIVE) ... COMMIT; rolls back and rethrows on error.
    void transaction(const std::function<void()>& fn, bool exclusive = false);

    // Plans statements without looking at their bound values. SQLite otherwise prepares a statement
    // again whenever a bound LIKE pattern changes, to test whether an index range could serve it;
    // for a connection whose indexes never can (no NOCASE index, case-insensitive LIKE), that is
    // pure cost, and statements kept prepared stay prepared.
    void planWithoutBoundValues();

    sqlite3* handle() const { return db_; }
    const QString& path() const { return path_; }
    void close();

private:
    Database(sqlite3* db, QString path) : db_(db), path_(std::move(path)) {}
    sqlite3* db_;
    QString path_;
    // The statements queryPrepared keeps, the most recently used last.
    std::vector<std::pair<QString, std::unique_ptr<Statement>>> prepared_;
};

// Escapes "%", "_" and "\" so that user text matches itself in LIKE ... ESCAPE '\'.
QString escapeLike(const QString& text);
// "%" + text + "%" with the text's own wildcards escaped: the text anywhere, for LIKE ... ESCAPE '\'.
QString likeAnywhere(const QString& text);

// Owns one connection and runs jobs on it, one at a time, on a worker thread.
class DatabaseWorker {
public:
    explicit DatabaseWorker(std::unique_ptr<Database> db);
    ~DatabaseWorker();

    // Runs fn(db) off the UI thread; a SqlError (or any exception) is rethrown to the awaiter.
    template <typename F>
    auto run(F fn) -> QCoro::Task<std::invoke_result_t<F, Database&>> {
        using T = std::invoke_result_t<F, Database&>;
        Database* db = db_.get();
        if constexpr (std::is_void_v<T>) {
            // The future is named: g++ 12 destroys temporaries of a co_await expression twice.
            auto future = QtConcurrent::run(&pool_, [db, fn = std::move(fn)]() mutable {
                try {
                    fn(*db);
                    return std::exception_ptr();
                } catch (...) {
                    return std::current_exception();
                }
            });
            std::exception_ptr error = co_await future;
            if (error) std::rethrow_exception(error);
        } else {
            struct Out {
                std::optional<T> value;
                std::exception_ptr error;
            };
            auto future = QtConcurrent::run(&pool_, [db, fn = std::move(fn)]() mutable {
                Out o;
                try {
                    o.value.emplace(fn(*db));
                } catch (...) {
                    o.error = std::current_exception();
                }
                return o;
            });
            Out out = co_await future;
            if (out.error) std::rethrow_exception(out.error);
            co_return std::move(*out.value);
        }
    }

    // Direct access for code already on the worker or in tests.
    Database& database() { return *db_; }

private:
    std::unique_ptr<Database> db_;
    QThreadPool pool_;
};

}  // namespace platform::sql
