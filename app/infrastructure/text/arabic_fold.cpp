/*
 * Folds Arabic strings into forms that can be compared or searched. The root fold drops marks and
 * trims, the search fold runs it first and then swaps two more letters, and the term test and the
 * cache both build on the search fold.
 */
#include "app/infrastructure/text/arabic_fold.h"

namespace app {
namespace {

// The classes are tested per UTF-16 unit: every listed character lies in the BMP.
bool isDiacritic(char16_t c) {
    return (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06ED) ||
           (c >= 0x0610 && c <= 0x061A) || c == 0x0640;
}

bool isAlefVariant(char16_t c) { return c == 0x0625 || c == 0x0623 || c == 0x0622 || c == 0x0671; }

bool isTrimSpace(char16_t c) {
    return (c >= 0x0009 && c <= 0x000D) || c == 0x0020 || c == 0x0085 || c == 0x00A0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000 || c == 0xFEFF;
}

}  // namespace

QString normalizeArabicRoot(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (isDiacritic(c)) continue;
        out.append(isAlefVariant(c) ? QChar(0x0627) : ch);
    }
    // Trimming comes after the deletions, so a space that stood behind a leading mark is caught
    // too.
    qsizetype begin = 0;
    qsizetype end = out.size();
    while (begin < end && isTrimSpace(out.at(begin).unicode())) ++begin;
    while (end > begin && isTrimSpace(out.at(end - 1).unicode())) --end;
    if (begin == 0 && end == out.size()) return out;
    return out.mid(begin, end - begin);
}

QString normalizeArabicForSearch(const QString& text) {
    if (text.isEmpty()) return text;
    QString out = normalizeArabicRoot(text);
    for (QChar& ch : out) {
        if (ch.unicode() == 0x0649)
            ch = QChar(0x064A);
        else if (ch.unicode() == 0x0629)
            ch = QChar(0x0647);
    }
    return out;
}

bool containsAnyNormalized(const std::optional<QString>& text, const QStringList& terms) {
    if (!text || text->isEmpty()) return false;
    QString folded = normalizeArabicForSearch(*text);
    // Spaces go after folding, so a term can match across a word boundary; a term that itself
    // holds a plain space finds nothing.
    folded.remove(QChar(0x0020));
    for (const QString& term : terms) {
        if (folded.contains(term)) return true;
    }
    return false;
}

const QString& SearchForms::of(const QString& text) {
    auto it = forms_.find(text);
    // Folded on the first miss only. The returned reference points into the hash, so a later
    // insertion or clear() may invalidate it.
    if (it == forms_.end()) it = forms_.insert(text, normalizeArabicForSearch(text));
    return *it;
}

}  // namespace app
