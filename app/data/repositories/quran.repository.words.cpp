// The word search of QuranRepository: four passes (exact base, exact simple form, prefix,
// anywhere). The indexed form answers each pass from the tables in word_search.index.h; the scan
// is the plain form the index must agree with, and serves a database copy without the index.

#include "app/data/offline/offline_text.normalizer.h"
#include "app/data/repositories/quran.repository.h"
#include "app/data/repositories/word_search.index.h"
#include "app/infrastructure/helpers/database_provider.h"
#include "platform/sql/sqlite.h"

#include <QJsonObject>
#include <QSet>

#include <array>
#include <memory>

namespace app {

namespace {

// The prefix and anywhere passes first scan the words up to this id: a common query fills its
// limit there at once. What is left goes through the forms that match: their ids sorted when they
// are few, else the words in id order tested against those forms, whichever reads fewer rows.
constexpr int kDenseWindow = 800;
// Gathering and sorting the ids of one matching word costs about four times reading one row in
// id order (measured on the shipped database), which decides between the two reads of the rest.
constexpr qint64 kIdCostPerRowRead = 4;
constexpr qint64 kWordCount = 83668;
constexpr int kSimpleLimit = 3;
constexpr int kPrefixLimit = 5;
constexpr int kAnywhereLimit = 50;
// The FTS5 trigram index needs three characters in a row; shorter queries use the element table.
constexpr qsizetype kTrigram = 3;

QString likeAnywhere(const QString& text) {
    return QLatin1Char('%') + platform::sql::escapeLike(text) + QLatin1Char('%');
}
QString likePrefix(const QString& text) { return platform::sql::escapeLike(text) + QLatin1Char('%'); }

// The query side of the fold in word_search::foldedHamzasSql.
QString foldHamzas(const QString& text) {
    QString out = normalizeArabicRoot(text);
    out.replace(QString::fromUtf8("ئ"), QString::fromUtf8("ي"));
    out.replace(QString::fromUtf8("ؤ"), QString::fromUtf8("و"));
    out.remove(QString::fromUtf8("ء"));
    return out;
}

// The query in its three forms and the type filter every pass appends.
struct WordQuery {
    QString F;  // folded
    QString H;  // folded, with every "ا" as "أ"
    QString Q;  // as passed
    QString typeFilter;
    QVariantList typeArgs;

    WordQuery(const QString& query, bool justRoots) : F(foldHamzas(query)), H(F), Q(query) {
        H.replace(QString::fromUtf8("ا"), QString::fromUtf8("أ"));
        if (justRoots) {
            typeFilter = QString::fromUtf8(" AND type = ?");
            typeArgs = {QString::fromUtf8("root")};
        }
    }
};

// The ordered result with its set of seen locations.
struct WordCollector {
    QSet<QString> seen;
    QStringList order;
    QList<QuranWord> result;

    void collect(const QList<DbRow>& rows) {
        for (const DbRow& row : rows) {
            const QString location = row.value("location").toString();
            if (seen.contains(location)) continue;
            seen.insert(location);
            order.append(location);
            result.append(QuranWord::fromJson(QJsonObject::fromVariantMap(row)));
        }
    }
    QString exclusion() const {
        if (order.isEmpty()) return {};
        return QString::fromUtf8(" AND location NOT IN (") +
               QStringList(order.size(), QString::fromUtf8("?")).join(QString::fromUtf8(", ")) + QLatin1Char(')');
    }
    QVariantList exclusionArgs() const {
        QVariantList args;
        for (const QString& l : order) args.append(l);
        return args;
    }
};

// The first string after every string that starts with `prefix`, in SQLite's binary order
// (UTF-8 bytes follow code points); empty when no safe bound exists. LIKE folds ASCII case, so a
// query with ASCII letters gets no range and is matched by LIKE alone.
QString prefixEnd(const QString& prefix) {
    if (prefix.isEmpty()) return {};
    for (QChar c : prefix) {
        if (c.isSurrogate() || c.unicode() < 0x80) return {};
    }
    if (prefix.back().unicode() >= 0xD7FF) return {};
    QString end = prefix;
    end.back() = QChar(char16_t(end.back().unicode() + 1));
    return end;
}

bool hasAsciiLetter(const QString& text) {
    for (QChar c : text) {
        if (c.unicode() < 0x80 && c.isLetter()) return true;
    }
    return false;
}

// Whether the trigram index can stand in front of a LIKE "%text%": three characters, none of
// them a LIKE wildcard or the escape (the FTS5 LIKE knows no ESCAPE).
bool trigramUsable(const QString& text) {
    if (text.size() < kTrigram) return false;
    for (QChar c : text) {
        if (c == u'%' || c == u'_' || c == u'\\' || c.isSurrogate()) return false;
    }
    return true;
}

// Whether the element table holds the text as it is: one or two characters, and no ASCII letter
// (LIKE would also match its other case).
bool gramsUsable(const QString& text) {
    if (text.isEmpty() || text.size() >= kTrigram || hasAsciiLetter(text)) return false;
    for (QChar c : text) {
        if (c.isSurrogate()) return false;
    }
    return true;
}

// A prefix or anywhere pass: its three LIKE patterns, the narrowing of the form lookups and the limit.
struct LikePass {
    QString simplePattern;
    QString basePatterns[2];
    QString simpleNarrowing;
    QVariantList simpleNarrowingArgs;
    QString baseNarrowing;
    QVariantList baseNarrowingArgs;
    int limit = 0;
};

LikePass prefixPass(const WordQuery& q) {
    LikePass pass{.simplePattern = likePrefix(q.F), .basePatterns = {likePrefix(q.H), likePrefix(q.F)},
                  .limit = kPrefixLimit};
    const QString fEnd = prefixEnd(q.F);
    const QString hEnd = prefixEnd(q.H);
    if (!fEnd.isEmpty() && !hEnd.isEmpty()) {
        pass.simpleNarrowing = QString::fromUtf8(" AND form >= ? AND form < ?");
        pass.simpleNarrowingArgs = {q.F, fEnd};
        pass.baseNarrowing = QString::fromUtf8(" AND ((form >= ? AND form < ?) OR (form >= ? AND form < ?))");
        pass.baseNarrowingArgs = {q.H, hEnd, q.F, fEnd};
    }
    return pass;
}

LikePass anywherePass(const WordQuery& q) {
    LikePass pass{.simplePattern = likeAnywhere(q.F), .basePatterns = {likeAnywhere(q.F), likeAnywhere(q.H)},
                  .limit = kAnywhereLimit};
    if (trigramUsable(q.F)) {
        const QString plainF = QLatin1Char('%') + q.F + QLatin1Char('%');
        const QString plainH = QLatin1Char('%') + q.H + QLatin1Char('%');
        pass.simpleNarrowing = QString::fromUtf8(" AND id IN (SELECT rowid FROM word_form_trigram WHERE form LIKE ?)");
        pass.simpleNarrowingArgs = {plainF};
        pass.baseNarrowing = QString::fromUtf8(
            " AND id IN (SELECT rowid FROM word_form_trigram WHERE form LIKE ? "
            "UNION SELECT rowid FROM word_form_trigram WHERE form LIKE ?)");
        pass.baseNarrowingArgs = {plainF, plainH};
    } else if (gramsUsable(q.F)) {
        pass.simpleNarrowing = QString::fromUtf8(" AND id IN (SELECT form_id FROM word_form_gram WHERE gram = ?)");
        pass.simpleNarrowingArgs = {q.F};
        pass.baseNarrowing = QString::fromUtf8(" AND id IN (SELECT form_id FROM word_form_gram WHERE gram IN (?, ?))");
        pass.baseNarrowingArgs = {q.F, q.H};
    }
    return pass;
}

// The forms a pass matches, as two selects of `what` from word_form (folded simple forms, bases)
// with their arguments.
struct MatchedForms {
    QString simple;
    QString base;
    QVariantList simpleArgs;
    QVariantList baseArgs;

    MatchedForms(const LikePass& pass, const QString& what) {
        simple = QString::fromUtf8("SELECT %1 FROM word_form WHERE kind = %2 AND form LIKE ? ESCAPE '\\'")
                     .arg(what)
                     .arg(word_search::kFoldedSimple) +
                 pass.simpleNarrowing;
        base = QString::fromUtf8("SELECT %1 FROM word_form WHERE kind = %2 AND (form LIKE ? ESCAPE '\\' OR "
                                 "form LIKE ? ESCAPE '\\')")
                   .arg(what)
                   .arg(word_search::kBase) +
               pass.baseNarrowing;
        simpleArgs = QVariantList{pass.simplePattern} + pass.simpleNarrowingArgs;
        baseArgs = QVariantList{pass.basePatterns[0], pass.basePatterns[1]} + pass.baseNarrowingArgs;
    }
};

// The indexed passes, run on the database thread in one go: each pass depends on the last.
QList<QuranWord> searchWordsOn(platform::sql::Database& db, const QString& query, bool justRoots) {
    const WordQuery q(query, justRoots);
    WordCollector words;

    // Pass 1: the bases equal to a form of the query, through the table of distinct bases.
    {
        QVariantList args{word_search::kBase, q.H, q.F, q.Q, q.F};
        args += q.typeArgs;
        const QString sql =
            QString::fromUtf8("SELECT * FROM word WHERE id IN (SELECT MIN(id) FROM word WHERE base IN "
                              "(SELECT form FROM word_form WHERE kind = ? AND (form = ? OR form = ? OR form = ? OR folded = ?))"
                              " AND base IS NOT NULL") +
            q.typeFilter + QString::fromUtf8(" GROUP BY type, base) ORDER BY id ASC");
        const auto rows = db.query(sql, args);
        words.collect(rows);
    }
    // Pass 2: the folded simple form, on its index; ordered by the index's own id so that a common
    // form is not sorted in full for three rows.
    {
        QVariantList args{q.F};
        args += q.typeArgs;
        args += words.exclusionArgs();
        const QString sql = QString::fromUtf8("SELECT w.* FROM word_fold f JOIN word w ON w.id = f.id WHERE f.folded = ?") +
                            q.typeFilter + words.exclusion() +
                            QString::fromUtf8(" ORDER BY f.id ASC LIMIT %1").arg(kSimpleLimit);
        const auto rows = db.query(sql, args);
        words.collect(rows);
    }
    // Passes 3 and 4: the first words of the window by a scan, the rest through the forms that match.
    const std::array<LikePass, 2> likePasses{prefixPass(q), anywherePass(q)};
    for (const LikePass& pass : likePasses) {
        const QString filters = q.typeFilter + words.exclusion();
        QVariantList filterArgs = q.typeArgs;
        filterArgs += words.exclusionArgs();

        QVariantList windowArgs{kDenseWindow, pass.simplePattern, pass.basePatterns[0], pass.basePatterns[1]};
        windowArgs += filterArgs;
        const QString windowSql =
            QString::fromUtf8("SELECT w.* FROM word w CROSS JOIN word_fold f ON f.id = w.id WHERE w.id <= ? AND "
                              "(f.folded LIKE ? ESCAPE '\\' OR w.base LIKE ? ESCAPE '\\' OR w.base LIKE ? ESCAPE '\\')") +
            filters + QString::fromUtf8(" ORDER BY w.id ASC LIMIT %1").arg(pass.limit);
        const auto windowRows = db.query(windowSql, windowArgs);
        words.collect(windowRows);
        const qsizetype wanted = pass.limit - windowRows.size();
        if (wanted <= 0) continue;

        const MatchedForms counted(pass, QString::fromUtf8("COALESCE(SUM(words), 0)"));
        const QString countSql =
            QString::fromUtf8("SELECT (%1) + (%2) AS n").arg(counted.simple, counted.base);
        const auto countRows = db.query(countSql, counted.simpleArgs + counted.baseArgs);
        const qint64 matching = countRows.isEmpty() ? kWordCount : countRows.first().value("n").toLongLong();
        if (matching == 0) continue;

        const MatchedForms forms(pass, QString::fromUtf8("form"));
        QVariantList restArgs{kDenseWindow};
        restArgs += forms.simpleArgs;
        restArgs += forms.baseArgs;
        restArgs += filterArgs;
        QString restSql;
        // Reading in id order costs about wanted * kWordCount / matching rows, gathering the ids
        // about kIdCostPerRowRead * matching.
        if (kIdCostPerRowRead * matching * matching > wanted * kWordCount) {
            // Many words match: read them in id order until the limit is reached.
            restSql = QString::fromUtf8("SELECT w.* FROM word w CROSS JOIN word_fold f ON f.id = w.id WHERE w.id > ? AND "
                                        "(f.folded IN (%1) OR w.base IN (%2))")
                          .arg(forms.simple, forms.base);
        } else {
            restSql = QString::fromUtf8("SELECT * FROM word w WHERE id > ? AND id IN (SELECT f.id FROM word_fold f WHERE "
                                        "f.folded IN (%1) UNION SELECT b.id FROM word b WHERE b.base IN (%2))")
                          .arg(forms.simple, forms.base);
        }
        restSql += filters + QString::fromUtf8(" ORDER BY w.id ASC LIMIT %1").arg(wanted);
        const auto restRows = db.query(restSql, restArgs);
        words.collect(restRows);
    }
    return words.result;
}

}  // namespace

QCoro::Task<QList<QuranWord>> QuranRepository::searchWords(QString query, bool justRoots) {
    if (!hasWordIndex_) {
        const QString sql = QString::fromUtf8(
            "SELECT COUNT(*) AS n FROM sqlite_master WHERE name IN ('word_fold', 'word_form', 'word_form_trigram')");
        auto task = database_->rawQuery(sql);
        const auto rows = co_await std::move(task);
        hasWordIndex_ = !rows.isEmpty() && rows.first().value("n").toInt() == 3;
    }
    if (!*hasWordIndex_) {
        auto scan = searchWordsByScan(query, justRoots);
        auto words = co_await std::move(scan);
        co_return words;
    }
    auto indexed = searchWordsByIndex(query, justRoots);
    auto words = co_await std::move(indexed);
    co_return words;
}

QCoro::Task<QList<QuranWord>> QuranRepository::searchWordsByIndex(QString query, bool justRoots) {
    auto found = std::make_shared<QList<QuranWord>>();
    auto job = [found, query, justRoots](platform::sql::Database& db) { *found = searchWordsOn(db, query, justRoots); };
    auto task = database_->runOnDatabase(std::move(job));
    co_await std::move(task);
    co_return *found;
}

QCoro::Task<QList<QuranWord>> QuranRepository::searchWordsByScan(QString query, bool justRoots) {
    const WordQuery q(query, justRoots);
    WordCollector words;

    // Pass 1: one word per distinct (type, base) among exact base matches.
    {
        QVariantList args{q.H, q.F, q.Q, q.F};
        args += q.typeArgs;
        const QString sql = QString::fromUtf8("SELECT * FROM word WHERE id IN (SELECT MIN(id) FROM word WHERE "
                                              "(base = ? OR base = ? OR base = ? OR ") +
                            word_search::foldedHamzasSql(QString::fromUtf8("base")) +
                            QString::fromUtf8(" = ?) AND base IS NOT NULL") + q.typeFilter +
                            QString::fromUtf8(" GROUP BY type, base) ORDER BY id ASC");
        auto task = database_->rawQuery(sql, args);
        const auto rows = co_await std::move(task);
        words.collect(rows);
    }
    const QString foldedSimple = word_search::foldedHamzasSql(QString::fromUtf8("simple"));
    // Pass 2: the exact simple form.
    {
        QVariantList args{q.F};
        args += q.typeArgs;
        args += words.exclusionArgs();
        TableQuery query{.where = foldedSimple + QString::fromUtf8(" = ? AND base IS NOT NULL") + q.typeFilter +
                                  words.exclusion(),
                         .whereArgs = args, .orderBy = QString::fromUtf8("id ASC"), .limit = kSimpleLimit};
        auto task = database_->getTableData(QString::fromUtf8("word"), query);
        const auto rows = co_await std::move(task);
        words.collect(rows);
    }
    const QString likeCondition =
        QLatin1Char('(') + foldedSimple +
        QString::fromUtf8(" LIKE ? ESCAPE '\\' OR base LIKE ? ESCAPE '\\' OR base LIKE ? ESCAPE '\\') AND base IS NOT NULL");
    // Pass 3: prefixes; pass 4: anywhere.
    const std::array<LikePass, 2> likePasses{prefixPass(q), anywherePass(q)};
    for (const LikePass& pass : likePasses) {
        QVariantList args{pass.simplePattern, pass.basePatterns[0], pass.basePatterns[1]};
        args += q.typeArgs;
        args += words.exclusionArgs();
        TableQuery query{.where = likeCondition + q.typeFilter + words.exclusion(), .whereArgs = args,
                         .orderBy = QString::fromUtf8("id ASC"), .limit = pass.limit};
        auto task = database_->getTableData(QString::fromUtf8("word"), query);
        const auto rows = co_await std::move(task);
        words.collect(rows);
    }
    co_return words.result;
}

}  // namespace app
