#pragma once
// Folding of Arabic text so that words compare regardless of vowel signs, Quranic marks, tatweel
// and the spelling variants of alef, alef maqsura and ta marbuta.

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace app {

// Deletes diacritics and tatweel, folds the hamza/madda/wasla alef forms to a bare alef, trims.
QString normalizeArabicRoot(const QString& text);
// normalizeArabicRoot, then alef maqsura -> yeh and ta marbuta -> heh.
QString normalizeArabicForSearch(const QString& text);
// True when the folded text, without plain spaces, contains one of the terms (used as given).
bool containsAnyNormalized(const std::optional<QString>& text, const QStringList& terms);

// normalizeArabicForSearch of texts that come again and again (the roots of an index, on every
// keystroke), each folded once.
class SearchForms {
public:
    const QString& of(const QString& text);
    int size() const { return int(forms_.size()); }
    void clear() { forms_.clear(); }

private:
    QHash<QString, QString> forms_;
};

}  // namespace app
