// The word search of QuranRepository: four passes (exact base, exact simple form, prefix,
// anywhere). The indexed form answers each pass from the tables in word_search_index.h; the scan
// is the plain form the index must agree with, and serves a database copy without the index.

#include "app/infrastructure/text/arabic_fold.h"
#include "app/data/repositories/quran.repository.h"
#include "app/data/repositories/word_search_index.h"
#include "app/infrastructure/helpers/database_provider.h"
#include "platform/sql/sqlite.h"

#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

namespace app {

namespace {

// The prefix and anywhere passes first scan the words up to this id: a common query fills its
// limit there at once. What is left goes through the forms that match: their ids sorted when they
// are few, else the words in id order tested against those forms, whichever reads fewer rows.
constexpr int kDenseWindow = 800;
// Gathering the id of one matching word from the form indexes costs about 3/5 of testing one
// word row in id order (measured on the shipped database), which decides between the two reads
// of the rest.
constexpr qint64 kIdCost = 3;
constexpr qint64 kRowCost = 5;
constexpr qint64 kWordCount = 83668;
constexpr int kSimpleLimit = 3;
constexpr int kPrefixLimit = 5;
constexpr int kAnywhereLimit = 50;
// The FTS5 trigram index needs three characters in a row; shorter queries use the element table.
constexpr qsizetype kTrigram = 3;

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

    // Adds the rows not seen yet, at most `most` of them; returns how many it added.
    qsizetype collect(const QList<DbRow>& rows, qsizetype most = std::numeric_limits<qsizetype>::max()) {
        qsizetype added = 0;
        for (const DbRow& row : rows) {
            if (added == most) break;
            const QString location = row.value("location").toString();
            if (seen.contains(location)) continue;
            seen.insert(location);
            order.append(location);
            result.append(QuranWord::fromJson(QJsonObject::fromVariantMap(row)));
            ++added;
        }
        return added;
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
    using platform::sql::likeAnywhere;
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

// The first `limit` words of a query (in id order, ending in "LIMIT ?") that were not collected
// yet. The words already collected are skipped here rather than excluded in the SQL, so that each
// pass keeps one statement text and stays prepared from one keystroke to the next.
qsizetype collectNew(platform::sql::Database& db, WordCollector& words, const QString& sql, const QVariantList& args,
                     qsizetype limit) {
    qsizetype added = 0;
    qsizetype asked = limit + words.order.size();
    for (;;) {
        QVariantList bound = args;
        bound.append(asked);
        const auto rows = db.queryPrepared(sql, bound);
        added += words.collect(rows, limit - added);
        // Fewer rows than asked: there are no more. Else more of them were collected before than
        // were counted in (a location shared by several words): ask for more.
        if (added >= limit || rows.size() < asked) return added;
        asked *= 2;
    }
}

// The ids above the window of the words whose folded simple form or base a pass matches, in id
// order, read straight from the two indexes.
std::vector<qint64> matchingIds(platform::sql::Database& db, const MatchedForms& forms) {
    std::vector<qint64> ids;
    const QString sides[2] = {
        QString::fromUtf8("SELECT id FROM word_fold WHERE folded IN (%1)").arg(forms.simple),
        QString::fromUtf8("SELECT id FROM word WHERE base IN (%1)").arg(forms.base)};
    const QVariantList args[2] = {forms.simpleArgs, forms.baseArgs};
    for (int side = 0; side < 2; ++side) {
        platform::sql::Statement st(db.handle(), sides[side]);
        st.bindAll(args[side]);
        while (st.step()) {
            const qint64 id = st.value(0).toLongLong();
            if (id > kDenseWindow) ids.push_back(id);
        }
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// The rest of a pass through the ids of its matches: their rows are read a few at a time, in id
// order, until `wanted` new words are collected.
void collectByIds(platform::sql::Database& db, WordCollector& words, const MatchedForms& forms, const WordQuery& q,
                  qsizetype wanted) {
    const std::vector<qint64> ids = matchingIds(db, forms);
    const QString sql = QString::fromUtf8("SELECT * FROM word w WHERE w.id IN (SELECT value FROM json_each(?))") +
                        q.typeFilter + QString::fromUtf8(" ORDER BY w.id ASC");
    std::size_t next = 0;
    qsizetype added = 0;
    while (added < wanted && next < ids.size()) {
        const std::size_t take = std::min(ids.size() - next, std::size_t(wanted - added + words.order.size()));
        QByteArray list = "[";
        for (std::size_t i = next; i < next + take; ++i) {
            if (i > next) list += ',';
            list += QByteArray::number(ids[i]);
        }
        list += ']';
        next += take;
        QVariantList args{QString::fromLatin1(list)};
        args += q.typeArgs;
        added += words.collect(db.queryPrepared(sql, args), wanted - added);
    }
}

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
        const auto rows = db.queryPrepared(sql, args);
        words.collect(rows);
    }
    // Pass 2: the folded simple form, on its index; ordered by the index's own id so that a common
    // form is not sorted in full for three rows.
    {
        QVariantList args{q.F};
        args += q.typeArgs;
        const QString sql = QString::fromUtf8("SELECT w.* FROM word_fold f JOIN word w ON w.id = f.id WHERE f.folded = ?") +
                            q.typeFilter + QString::fromUtf8(" ORDER BY f.id ASC LIMIT ?");
        collectNew(db, words, sql, args, kSimpleLimit);
    }
    // Passes 3 and 4: the first words of the window by a scan, the rest through the forms that match.
    const std::array<LikePass, 2> likePasses{prefixPass(q), anywherePass(q)};
    for (const LikePass& pass : likePasses) {
        QVariantList windowArgs{kDenseWindow, pass.simplePattern, pass.basePatterns[0], pass.basePatterns[1]};
        windowArgs += q.typeArgs;
        const QString windowSql =
            QString::fromUtf8("SELECT w.* FROM word w CROSS JOIN word_fold f ON f.id = w.id WHERE w.id <= ? AND "
                              "(f.folded LIKE ? ESCAPE '\\' OR w.base LIKE ? ESCAPE '\\' OR w.base LIKE ? ESCAPE '\\')") +
            q.typeFilter + QString::fromUtf8(" ORDER BY w.id ASC LIMIT ?");
        const qsizetype found = collectNew(db, words, windowSql, windowArgs, pass.limit);
        const qsizetype wanted = pass.limit - found;
        if (wanted <= 0) continue;

        const MatchedForms counted(pass, QString::fromUtf8("COALESCE(SUM(words), 0)"));
        const QString countSql =
            QString::fromUtf8("SELECT (%1) + (%2) AS n").arg(counted.simple, counted.base);
        const auto countRows = db.queryPrepared(countSql, counted.simpleArgs + counted.baseArgs);
        const qint64 matching = countRows.isEmpty() ? kWordCount : countRows.first().value("n").toLongLong();
        if (matching == 0) continue;

        const MatchedForms forms(pass, QString::fromUtf8("form"));
        // Reading in id order tests about wanted * kWordCount / matching rows; gathering the ids
        // reads `matching` index entries.
        if (kRowCost * wanted * kWordCount > kIdCost * matching * matching) {
            collectByIds(db, words, forms, q, wanted);
            continue;
        }
        // Many words match: read them in id order until the limit is reached.
        QVariantList restArgs{kDenseWindow};
        restArgs += forms.simpleArgs;
        restArgs += forms.baseArgs;
        restArgs += q.typeArgs;
        const QString restSql =
            QString::fromUtf8("SELECT w.* FROM word w CROSS JOIN word_fold f ON f.id = w.id WHERE w.id > ? AND "
                              "(f.folded IN (%1) OR w.base IN (%2))")
                .arg(forms.simple, forms.base) +
            q.typeFilter + QString::fromUtf8(" ORDER BY w.id ASC LIMIT ?");
        collectNew(db, words, restSql, restArgs, wanted);
    }
    return words.result;
}

// The repository went while a query ran: its owner closed, and nobody waits for the words.
void ensureOpen(const std::weak_ptr<bool>& alive) {
    if (alive.expired()) throw std::runtime_error("the Quran repository closed during the search");
}

}  // namespace

QCoro::Task<QList<QuranWord>> QuranRepository::searchWords(QString query, bool justRoots) {
    const std::weak_ptr<bool> alive = alive_;
    if (!hasWordIndex_) {
        const QString sql = QString::fromUtf8(
            "SELECT COUNT(*) AS n FROM sqlite_master WHERE name IN ('word_fold', 'word_form', 'word_form_trigram')");
        auto task = database_->rawQuery(sql);
        const auto rows = co_await std::move(task);
        ensureOpen(alive);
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
    const std::weak_ptr<bool> alive = alive_;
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
        ensureOpen(alive);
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
        ensureOpen(alive);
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
        ensureOpen(alive);
        words.collect(rows);
    }
    co_return words.result;
}

}  // namespace app
