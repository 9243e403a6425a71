#pragma once
// The card of a search suggestion: the root or entry, its most frequent forms and the verse of
// the matched word.

#include "app/data/models/offline/root_search_result.model.h"
#include "app/data/models/quran/quran_ayah.model.h"

#include <QStringList>

#include <optional>

namespace app {

struct RootSearchCard {
    QString root;
    WordCategory category = WordCategory::root;
    QStringList forms;  // at most 4, most frequent first; empty for names and letters
    std::optional<QuranAyah> ayah;
    bool operator==(const RootSearchCard&) const = default;
};

// True for a root entry whose trimmed text is one of the roots whose Quranic uses include
// attributes of God (the root's page shows a notice for them).
bool carriesDivineAttributesNotice(const RootSearchResult* result);

}  // namespace app
