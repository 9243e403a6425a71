#include "app/data/repositories/quran.repository.h"

#include "app/data/offline/offline_text.normalizer.h"
#include "app/infrastructure/helpers/database_provider.h"
#include "platform/sql/sqlite.h"

#include <QJsonObject>
#include <QSet>

namespace app {

namespace {

QJsonObject toJson(const DbRow& row) { return QJsonObject::fromVariantMap(row); }

template <typename T>
QList<T> mapRows(const QList<DbRow>& rows) {
    QList<T> out;
    out.reserve(rows.size());
    for (const DbRow& row : rows) out.append(T::fromJson(toJson(row)));
    return out;
}

QString placeholders(qsizetype n, const QString& separator) {
    QStringList marks;
    marks.reserve(n);
    for (qsizetype i = 0; i < n; ++i) marks.append(QString::fromUtf8("?"));
    return marks.join(separator);
}

// "%" + text + "%" with the text's own wildcards escaped.
QString likeAnywhere(const QString& text) {
    return QLatin1Char('%') + platform::sql::escapeLike(text) + QLatin1Char('%');
}
QString likePrefix(const QString& text) { return platform::sql::escapeLike(text) + QLatin1Char('%'); }

// The stored texts keep their hamza forms (أ إ آ ٱ, ئ ؤ ء) while queries arrive folded, so a
// column is folded in SQL the same way before it is compared.
QString foldedAlefs(const QString& column) {
    QString sql = column;
    for (const char* from : {"أ", "إ", "آ", "ٱ"})
        sql = QString::fromUtf8("REPLACE(%1, '%2', 'ا')").arg(sql, QString::fromUtf8(from));
    return sql;
}
QString foldedHamzas(const QString& column) {
    return QString::fromUtf8("REPLACE(REPLACE(REPLACE(%1, 'ئ', 'ي'), 'ؤ', 'و'), 'ء', '')").arg(foldedAlefs(column));
}
// The same fold in C++, for the query side of the word search.
QString foldHamzas(const QString& text) {
    QString out = normalizeArabicRoot(text);
    out.replace(QString::fromUtf8("ئ"), QString::fromUtf8("ي"));
    out.replace(QString::fromUtf8("ؤ"), QString::fromUtf8("و"));
    out.remove(QString::fromUtf8("ء"));
    return out;
}

}  // namespace

QuranRepository::QuranRepository(DatabaseProvider* database, StorageProvider* storage, HttpHelper* http)
    : database_(database), storage_(storage), http_(http) {}

QCoro::Task<QList<QuranSurah>> QuranRepository::getQuranSurahs() {
    const QString table = QString::fromUtf8("chapter");
    auto task = database_->getTableData(table);
    const auto rows = co_await std::move(task);
    co_return mapRows<QuranSurah>(rows);
}

QCoro::Task<QList<QuranAyah>> QuranRepository::getAyahsById(int id) {
    TableQuery query{.where = QString::fromUtf8("id = ?"), .whereArgs = QVariantList{id}};
    auto task = database_->getTableData(QString::fromUtf8("verse"), query);
    const auto rows = co_await std::move(task);
    co_return mapRows<QuranAyah>(rows);
}

QCoro::Task<QList<QuranAyah>> QuranRepository::getAyahsByVerseKey(QStringList verseKeys) {
    if (verseKeys.isEmpty()) co_return {};
    QVariantList args;
    for (const QString& key : verseKeys) args.append(key);
    TableQuery query{.where = QString::fromUtf8("verse_key IN (") +
                              placeholders(verseKeys.size(), QString::fromUtf8(",")) + QLatin1Char(')'),
                     .whereArgs = args};
    auto task = database_->getTableData(QString::fromUtf8("verse"), query);
    const auto rows = co_await std::move(task);
    co_return mapRows<QuranAyah>(rows);
}

QCoro::Task<QList<QuranWord>> QuranRepository::getQuranWords(int firstId, int lastId) {
    TableQuery query{.where = QString::fromUtf8("id >= ? AND id <= ?"),
                     .whereArgs = QVariantList{firstId, lastId},
                     .orderBy = QString::fromUtf8("id ASC")};
    auto task = database_->getTableData(QString::fromUtf8("word"), query);
    const auto rows = co_await std::move(task);
    co_return mapRows<QuranWord>(rows);
}

QCoro::Task<QMap<int, PageStartInfo>> QuranRepository::getPageStartInfo() {
    const QString sql = QString::fromUtf8(
        "SELECT page, surah, ayah FROM verse WHERE id IN (SELECT MIN(id) FROM verse GROUP BY page)");
    auto task = database_->rawQuery(sql);
    const auto rows = co_await std::move(task);
    QMap<int, PageStartInfo> out;
    for (const DbRow& row : rows) {
        out.insert(row.value("page").toInt(), {row.value("surah").toInt(), row.value("ayah").toInt()});
    }
    co_return out;
}

QCoro::Task<int> QuranRepository::getPageByAyah(int surah, int ayah) {
    TableQuery query{.where = QString::fromUtf8("surah = ? AND ayah = ?"), .whereArgs = QVariantList{surah, ayah}, .limit = 1};
    auto task = database_->getTableData(QString::fromUtf8("verse"), query);
    const auto rows = co_await std::move(task);
    if (rows.isEmpty()) co_return 1;
    co_return rows.first().value("page").toInt();
}

QCoro::Task<QList<QuranAyah>> QuranRepository::searchAyahs(QStringList words) {
    QStringList conditions;
    QVariantList args;
    for (const QString& word : words) {
        conditions.append(foldedAlefs(QString::fromUtf8("text")) + QString::fromUtf8(" LIKE ? ESCAPE '\\'"));
        args.append(likeAnywhere(normalizeArabicRoot(word)));
    }
    if (conditions.isEmpty()) co_return {};
    TableQuery query{.where = conditions.join(QString::fromUtf8(" AND ")), .whereArgs = args,
                     .orderBy = QString::fromUtf8("id ASC")};
    auto task = database_->getTableData(QString::fromUtf8("verse"), query);
    const auto rows = co_await std::move(task);
    co_return mapRows<QuranAyah>(rows);
}

QCoro::Task<QList<QuranWord>> QuranRepository::searchWords(QString query, bool justRoots) {
    const QString folded = foldHamzas(query);
    QString hamza = folded;
    hamza.replace(QString::fromUtf8("ا"), QString::fromUtf8("أ"));
    const QString& F = folded;
    const QString& H = hamza;
    const QString& Q = query;

    const QString typeFilter = justRoots ? QString::fromUtf8(" AND type = ?") : QString();
    const QVariantList typeArgs = justRoots ? QVariantList{QString::fromUtf8("root")} : QVariantList{};

    QSet<QString> seen;
    QStringList seenOrder;
    QList<QuranWord> result;
    auto collect = [&](const QList<DbRow>& rows) {
        for (const DbRow& row : rows) {
            const QString location = row.value("location").toString();
            if (seen.contains(location)) continue;
            seen.insert(location);
            seenOrder.append(location);
            result.append(QuranWord::fromJson(toJson(row)));
        }
    };
    auto exclusion = [&]() -> QString {
        if (seenOrder.isEmpty()) return {};
        return QString::fromUtf8(" AND location NOT IN (") + placeholders(seenOrder.size(), QString::fromUtf8(", ")) +
               QLatin1Char(')');
    };
    auto exclusionArgs = [&]() {
        QVariantList args;
        for (const QString& l : seenOrder) args.append(l);
        return args;
    };

    // Pass 1: one word per distinct (type, base) among exact base matches.
    {
        QVariantList args{H, F, Q, F};
        args += typeArgs;
        const QString sql = QString::fromUtf8("SELECT * FROM word WHERE id IN (SELECT MIN(id) FROM word WHERE "
                                              "(base = ? OR base = ? OR base = ? OR ") +
                            foldedHamzas(QString::fromUtf8("base")) + QString::fromUtf8(" = ?) AND base IS NOT NULL") +
                            typeFilter + QString::fromUtf8(" GROUP BY type, base) ORDER BY id ASC");
        auto task = database_->rawQuery(sql, args);
        const auto rows = co_await std::move(task);
        collect(rows);
    }
    const QString foldedSimple = foldedHamzas(QString::fromUtf8("simple"));
    // Pass 2: the exact simple form.
    {
        QVariantList args{F};
        args += typeArgs;
        args += exclusionArgs();
        TableQuery query{.where = foldedSimple + QString::fromUtf8(" = ? AND base IS NOT NULL") + typeFilter + exclusion(),
                         .whereArgs = args, .orderBy = QString::fromUtf8("id ASC"), .limit = 3};
        auto task = database_->getTableData(QString::fromUtf8("word"), query);
        const auto rows = co_await std::move(task);
        collect(rows);
    }
    const QString likeCondition =
        QLatin1Char('(') + foldedSimple +
        QString::fromUtf8(" LIKE ? ESCAPE '\\' OR base LIKE ? ESCAPE '\\' OR base LIKE ? ESCAPE '\\') AND base IS NOT NULL");
    // Pass 3: prefixes.
    {
        QVariantList args{likePrefix(F), likePrefix(H), likePrefix(F)};
        args += typeArgs;
        args += exclusionArgs();
        TableQuery query{.where = likeCondition + typeFilter + exclusion(), .whereArgs = args,
                         .orderBy = QString::fromUtf8("id ASC"), .limit = 5};
        auto task = database_->getTableData(QString::fromUtf8("word"), query);
        const auto rows = co_await std::move(task);
        collect(rows);
    }
    // Pass 4: anywhere.
    {
        QVariantList args{likeAnywhere(F), likeAnywhere(F), likeAnywhere(H)};
        args += typeArgs;
        args += exclusionArgs();
        TableQuery query{.where = likeCondition + typeFilter + exclusion(), .whereArgs = args,
                         .orderBy = QString::fromUtf8("id ASC"), .limit = 50};
        auto task = database_->getTableData(QString::fromUtf8("word"), query);
        const auto rows = co_await std::move(task);
        collect(rows);
    }
    co_return result;
}

}  // namespace app
