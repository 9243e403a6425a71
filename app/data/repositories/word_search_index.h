#pragma once
// The word search index that ships inside the Quran database: the tables the asset builder writes
// and the hamza fold the search compares with. Header-only (Qt Core), so that the builder and the
// repository share one definition of the fold and the tables stay in step with the queries.
//
//   word_fold (id, folded)           the folded simple form of every word that has a base
//   word_form (id, kind, form, ...)  each distinct folded simple form (kind 0) and base (kind 1),
//                                    with its own fold and how many words carry it
//   word_form_trigram                an FTS5 trigram index over word_form.form
//   word_form_gram (gram, form_id)   every one- and two-character element of each form, for the
//                                    queries too short for trigrams

#include <QString>

namespace app::word_search {

inline constexpr int kFoldedSimple = 0;
inline constexpr int kBase = 1;

// The stored texts keep their hamza forms (أ إ آ ٱ, ئ ؤ ء) while queries arrive folded, so a
// column is folded in SQL the same way before it is compared.
inline QString foldedAlefsSql(const QString& column) {
    QString sql = column;
    for (const char* from : {"أ", "إ", "آ", "ٱ"})
        sql = QString::fromUtf8("REPLACE(%1, '%2', 'ا')").arg(sql, QString::fromUtf8(from));
    return sql;
}
inline QString foldedHamzasSql(const QString& column) {
    return QString::fromUtf8("REPLACE(REPLACE(REPLACE(%1, 'ئ', 'ي'), 'ؤ', 'و'), 'ء', '')").arg(foldedAlefsSql(column));
}

// Builds the index from the word table of an open database (inside the builder's transaction).
inline QString buildSql() {
    const QString foldedSimple = foldedHamzasSql(QString::fromUtf8("simple"));
    const QString foldedBase = foldedHamzasSql(QString::fromUtf8("base"));
    return QString::fromUtf8(
               "CREATE TABLE word_fold (id INTEGER PRIMARY KEY, folded TEXT NOT NULL);\n"
               "INSERT INTO word_fold SELECT id, %1 FROM word WHERE base IS NOT NULL ORDER BY id;\n"
               "CREATE INDEX idx_word_fold_folded ON word_fold(folded);\n"
               "CREATE TABLE word_form (id INTEGER PRIMARY KEY, kind INTEGER NOT NULL, form TEXT NOT NULL,\n"
               "  folded TEXT NOT NULL, words INTEGER NOT NULL);\n"
               "INSERT INTO word_form (kind, form, folded, words)\n"
               "  SELECT %3, folded, folded, COUNT(*) FROM word_fold GROUP BY folded ORDER BY folded;\n"
               "INSERT INTO word_form (kind, form, folded, words)\n"
               "  SELECT %4, base, %2, COUNT(*) FROM word WHERE base IS NOT NULL GROUP BY base ORDER BY base;\n"
               "CREATE UNIQUE INDEX idx_word_form_form ON word_form(kind, form);\n"
               "CREATE INDEX idx_word_form_folded ON word_form(kind, folded);\n"
               "CREATE VIRTUAL TABLE word_form_trigram USING fts5(form, tokenize='trigram', content='word_form',\n"
               "  content_rowid='id');\n"
               "INSERT INTO word_form_trigram(word_form_trigram) VALUES('rebuild');\n"
               "INSERT INTO word_form_trigram(word_form_trigram) VALUES('optimize');\n"
               "CREATE TABLE word_form_gram (gram TEXT NOT NULL, form_id INTEGER NOT NULL,\n"
               "  PRIMARY KEY (gram, form_id)) WITHOUT ROWID;\n"
               "INSERT OR IGNORE INTO word_form_gram\n"
               "  WITH RECURSIVE at(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM at WHERE i < 64)\n"
               "  SELECT substr(form, i, n), id FROM word_form, at, (SELECT 1 AS n UNION ALL SELECT 2)\n"
               "  WHERE i + n - 1 <= length(form);\n")
        .arg(foldedSimple, foldedBase, QString::number(kFoldedSimple), QString::number(kBase));
}

}  // namespace app::word_search
