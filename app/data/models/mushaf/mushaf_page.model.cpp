/*
 * Builds a MushafWordData from one database row. fromRow reads the required columns through
 * helpers that throw ParsingException on a null or wrongly typed value, and derives the word key;
 * only base and occurrences_count may be null.
 */
#include "app/data/models/mushaf/mushaf_page.model.h"

#include "app/data/models/quran/word_keys.h"
#include "app/infrastructure/errors/exceptions.h"

#include <QMetaType>

namespace app {

namespace {

bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

// The stored type is checked before converting, because toInt alone would turn a null or a
// non-numeric text into 0. A text holding digits is refused too.
int requireInt(const DbRow& row, const char* key) {
    const QVariant v = row.value(QString::fromLatin1(key));
    const int type = v.metaType().id();
    if (isNull(v) || (type != QMetaType::LongLong && type != QMetaType::Int && type != QMetaType::ULongLong &&
                      type != QMetaType::UInt))
        throw ParsingException(QStringLiteral("word row: %1 is not an integer").arg(QLatin1String(key)));
    return v.toInt();
}

QString requireText(const DbRow& row, const char* key) {
    const QVariant v = row.value(QString::fromLatin1(key));
    if (isNull(v) || v.metaType().id() != QMetaType::QString)
        throw ParsingException(QStringLiteral("word row: %1 is missing").arg(QLatin1String(key)));
    return v.toString();
}

}  // namespace

MushafWordData MushafWordData::fromRow(const DbRow& row) {
    MushafWordData w;
    w.id = requireInt(row, "id");
    w.location = requireText(row, "location");
    w.surah = requireInt(row, "surah");
    w.ayah = requireInt(row, "ayah");
    const int word = requireInt(row, "word");
    // The key uses the corrected word number, while location keeps the text of the row.
    w.wordKey = wordKeyOf(w.surah, w.ayah, correctWordNumber(w.surah, w.ayah, word));
    w.codeV4 = requireText(row, "code_v4");
    const auto type = wordTypeFromName(requireText(row, "type"));
    // A null type has already failed in requireText, so this catches unrecognised names.
    if (!type) throw ParsingException(QStringLiteral("word row: unknown type"));
    w.type = *type;
    const QVariant base = row.value("base");
    if (!isNull(base)) w.base = base.toString();
    const QVariant count = row.value("occurrences_count");
    if (!isNull(count)) w.occurrencesCount = count.toInt();
    return w;
}

}  // namespace app
