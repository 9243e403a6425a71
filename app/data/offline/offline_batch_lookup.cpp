/*
 * Finds rows for a batch of texts with one query and assigns them in memory. Each text is expanded
 * to one or two candidates, the distinct candidates are searched in both columns, and the returned
 * rows are indexed by column value. A last pass tries each text's candidates in order against that
 * index.
 */
#include "app/data/offline/offline_batch_lookup.h"

#include "app/data/offline/offline_columns.h"
#include "app/infrastructure/text/arabic_fold.h"

#include <QHash>

#include <algorithm>

namespace app {

QMap<QString, platform::sql::Row> lookupRowsByTexts(platform::sql::Database& db, const QString& table,
                                                    const QString& packageKey, const QString& keyColumn,
                                                    const QString& textColumn, const QStringList& texts) {
    QMap<QString, platform::sql::Row> out;
    QList<std::pair<QString, QStringList>> taken;
    QStringList all;
    for (const QString& raw : texts) {
        const QString t = raw.trimmed();
        // Blank texts and repeats are dropped after trimming. The result is keyed by the trimmed
        // text, so callers must look it up in that form.
        if (t.isEmpty() || std::any_of(taken.begin(), taken.end(), [&](const auto& e) { return e.first == t; })) continue;
        QStringList candidates{t};
        const QString n = normalizeArabicRoot(t);
        if (n != t) candidates << n;
        for (const auto& c : candidates)
            if (!all.contains(c)) all << c;
        taken.append({t, candidates});
    }
    if (taken.isEmpty()) return out;
    // Bound in the order of the SQL's two halves: candidates a and b give package, a, b, package,
    // a, b, six values for six markers.
    QVariantList params{packageKey};
    for (const auto& c : all) params << c;
    params << packageKey;
    for (const auto& c : all) params << c;
    // Table and column names are ours, never user text; the values are bound. Each column is
    // matched on its own index (the unary + keeps the package's index off the text's half), in
    // storage order as one scan of the package would give.
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE rowid IN (SELECT rowid FROM %1 WHERE package_asset_key = ? AND %2 IN (%4) "
                                       "UNION ALL SELECT rowid FROM %1 WHERE +package_asset_key = ? AND %3 IN (%4)) ORDER BY rowid")
                            .arg(table, keyColumn, textColumn, offline_columns::placeholders(all.size()));
    const auto rows = db.query(sql, params);
    QHash<QString, qsizetype> byText;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        for (const QString& column : {keyColumn, textColumn}) {
            const QString v = rows.at(i).value(column).toString();
            // The first entry wins: the earlier row in storage order, and within a row the key
            // column. If row 0 holds a value as its text and row 1 holds it as its key, row 0 is
            // taken.
            if (!v.isEmpty() && !byText.contains(v)) byText.insert(v, i);
        }
    }
    for (const auto& [text, candidates] : taken) {
        // The trimmed text comes before its normalised form, so an exact match wins even over an
        // earlier row that matches only the normalised one. A text without a match gets no entry.
        for (const auto& c : candidates) {
            if (byText.contains(c)) {
                out.insert(text, rows.at(byText.value(c)));
                break;
            }
        }
    }
    return out;
}

}  // namespace app
