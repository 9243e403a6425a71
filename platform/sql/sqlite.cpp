#include "platform/sql/sqlite.h"

#include <algorithm>

#include <sqlite3.h>

namespace platform::sql {

namespace {
// With a connection, the text is that of its latest failed call, so raise must come before any
// other call on db.
[[noreturn]] void raise(sqlite3* db, int rc, const QString& context) {
    const QString detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    throw SqlError(context.isEmpty() ? detail : context + QStringLiteral(": ") + detail, rc);
}
}  // namespace

// Only the first statement in sql is compiled; text after it is ignored. On failure SQLite leaves
// stmt_ null, so nothing leaks although the destructor won't run.
Statement::Statement(sqlite3* db, const QString& sql) : db_(db) {
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db_, utf8.constData(), int(utf8.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK) raise(db_, rc, QStringLiteral("prepare"));
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::bind(int index, const QVariant& value) {
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(stmt_, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            rc = sqlite3_bind_int64(stmt_, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt_, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since b is gone before the statement
            // is stepped.
            rc = sqlite3_bind_blob(stmt_, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        // Strings land here, as does any other type, stored as the text QVariant converts it to.
        default: {
            const QByteArray s = value.toString().toUtf8();
            rc = sqlite3_bind_text(stmt_, index, s.constData(), int(s.size()), SQLITE_TRANSIENT);
        }
        }
    }
    if (rc != SQLITE_OK) raise(db_, rc, QStringLiteral("bind"));
}

// List index 0 goes to parameter 1. A surplus value throws, while parameters left without one read
// as NULL.
void Statement::bindAll(const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i) bind(i + 1, values[i]);
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    raise(db_, rc, QString());
}

// Bindings survive sqlite3_reset, so they are cleared separately. The reset's return code only
// repeats an error step() has already thrown.
void Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

QString Statement::columnName(int i) const { return QString::fromUtf8(sqlite3_column_name(stmt_, i)); }

// Follows the type stored in this row, not the column's declared one. Text and blobs are copied,
// so they outlive the next step(); NULL becomes an invalid QVariant.
QVariant Statement::value(int i) const {
    switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(stmt_, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(stmt_, i));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i)),
                                          sqlite3_column_bytes(stmt_, i)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt_, i)), sqlite3_column_bytes(stmt_, i)));
    default: return QVariant();
    }
}

Row Statement::row() const {
    Row r;
    const int n = columnCount();
    // Keyed by name, so of two columns with the same name the later wins: SELECT 1 AS a, 2 AS a
    // gives only a = 2. Use aliases in joins.
    for (int i = 0; i < n; ++i) r.insert(columnName(i), value(i));
    return r;
}

std::unique_ptr<Database> Database::open(const QString& path, Mode mode) {
    int flags = SQLITE_OPEN_FULLMUTEX;
    switch (mode) {
    case Mode::ReadOnly: flags |= SQLITE_OPEN_READONLY; break;
    case Mode::ReadWrite: flags |= SQLITE_OPEN_READWRITE; break;
    case Mode::ReadWriteCreate: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
    }
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    // SQLite usually hands back a handle even when opening fails; its message is read first, then
    // it must still be closed.
    if (rc != SQLITE_OK) {
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        throw SqlError(QStringLiteral("open %1: %2").arg(path, msg), rc);
    }
    // A locked database is retried for up to 5000 ms before a call fails as busy.
    sqlite3_busy_timeout(db, 5000);
    // SqlError::code() then carries extended codes: a unique violation is 2067, not 19. Compare
    // code() & 0xff for the primary code.
    sqlite3_extended_result_codes(db, 1);
    auto out = std::unique_ptr<Database>(new Database(db, path));
    // Enforcement is set per connection, not stored in the file. The Database already owns db, so
    // a throw here closes it.
    if (mode != Mode::ReadOnly) out->exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    return out;
}

Database::~Database() { close(); }

void Database::close() {
    prepared_.clear();  // finalized before the connection closes
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

// If a statement fails, those before it in the script stay applied unless a transaction encloses
// them.
void Database::exec(const QString& sql) {
    char* err = nullptr;
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString msg = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(err);
        throw SqlError(msg, rc);
    }
}

int Database::execute(const QString& sql, const QVariantList& params) {
    Statement st(db_, sql);
    st.bindAll(params);
    while (st.step()) {
    }
    // Counts the rows changed directly by the latest INSERT, UPDATE or DELETE, without those
    // changed by triggers.
    return sqlite3_changes(db_);
}

QList<Row> Database::query(const QString& sql, const QVariantList& params) {
    Statement st(db_, sql);
    st.bindAll(params);
    QList<Row> rows;
    while (st.step()) rows.append(st.row());
    return rows;
}

QList<Row> Database::queryPrepared(const QString& sql, const QVariantList& params) {
    constexpr std::size_t kKept = 32;
    auto it = std::find_if(prepared_.begin(), prepared_.end(), [&](const auto& p) { return p.first == sql; });
    if (it == prepared_.end()) {
        // The front is the least recently used: a 33rd distinct text evicts it.
        if (prepared_.size() >= kKept) prepared_.erase(prepared_.begin());
        prepared_.emplace_back(sql, std::make_unique<Statement>(db_, sql));
    } else {
        // Moves the hit to the back, keeping the others in order: [A, B, C] with a hit on A
        // becomes [B, C, A]. Either branch leaves the wanted statement last.
        std::rotate(it, it + 1, prepared_.end());
    }
    Statement& st = *prepared_.back().second;
    QList<Row> rows;
    try {
        st.bindAll(params);
        while (st.step()) rows.append(st.row());
    } catch (...) {
        // A kept statement must be reset on failure too, or binding it again on the next call
        // would be refused.
        st.reset();
        throw;
    }
    st.reset();
    return rows;
}

void Database::planWithoutBoundValues() { sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_QPSG, 1, nullptr); }

std::optional<Row> Database::queryOne(const QString& sql, const QVariantList& params) {
    Statement st(db_, sql);
    st.bindAll(params);
    // Further rows are never fetched; the statement is finalized on return.
    if (!st.step()) return std::nullopt;
    return st.row();
}

QVariant Database::scalar(const QString& sql, const QVariantList& params) {
    Statement st(db_, sql);
    st.bindAll(params);
    // An invalid result can mean no row, no columns or a stored NULL.
    if (!st.step() || st.columnCount() == 0) return {};
    return st.value(0);
}

qint64 Database::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }

int Database::userVersion() { return scalar(QStringLiteral("PRAGMA user_version")).toInt(); }

void Database::setUserVersion(int version) { exec(QStringLiteral("PRAGMA user_version = %1").arg(version)); }

bool Database::tableExists(const QString& name) {
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"), {name}).toInt() > 0;
}

QStringList Database::columns(const QString& table) {
    QStringList out;
    for (const Row& r : query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table})) out << r.value("name").toString();
    return out;
}

QString Database::integrityCheck() {
    try {
        // quick_check can report several problems, one per row; only the first is returned. It
        // skips comparing index content with the tables.
        return scalar(QStringLiteral("PRAGMA quick_check")).toString();
    } catch (const SqlError& e) {
        return e.message();
    }
}

void Database::transaction(const std::function<void()>& fn, bool exclusive) {
    // Outside the try: if BEGIN fails, as it does inside an open transaction, this call must not
    // roll back the outer one.
    exec(exclusive ? QStringLiteral("BEGIN EXCLUSIVE") : QStringLiteral("BEGIN"));
    try {
        fn();
        // Inside the try because a failed COMMIT can leave the transaction open.
        exec(QStringLiteral("COMMIT"));
    } catch (...) {
        try {
            // SQLite may already have rolled back by itself, which makes this fail; that error is
            // dropped so the caller gets the original one.
            exec(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
        throw;
    }
}

QString escapeLike(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // One pass, so added backslashes aren't escaped again: 50%_a becomes 50\%\_a.
        if (c == u'%' || c == u'_' || c == u'\\') out += u'\\';
        out += c;
    }
    return out;
}

// Empty text gives %%, which matches every non-NULL value.
QString likeAnywhere(const QString& text) { return QLatin1Char('%') + escapeLike(text) + QLatin1Char('%'); }

DatabaseWorker::DatabaseWorker(std::unique_ptr<Database> db) : db_(std::move(db)) {
    // One thread is what runs the jobs one after another; an expiry of -1 keeps that thread alive
    // between them.
    pool_.setMaxThreadCount(1);
    pool_.setExpiryTimeout(-1);
}

DatabaseWorker::~DatabaseWorker() {
    // Queued jobs hold a raw pointer to the connection, so they must finish before it is
    // destroyed.
    pool_.waitForDone();
    db_.reset();
}

}  // namespace platform::sql
