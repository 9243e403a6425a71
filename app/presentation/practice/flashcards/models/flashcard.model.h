#pragma once
// The data of one flashcards session: where its roots come from, how it is set up, and its
// cards, which the controller looks up lazily and changes in place.

#include "app/data/models/offline/root_search_result.model.h"
#include "app/data/models/quran/quran_ayah.model.h"
#include "app/infrastructure/errors/failures.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace app {

enum class FlashcardSource { suggested, learned, group, topic };

// The face a card opens on; the other parts are revealed.
enum class FlashcardFront { root, meaning };

struct FlashcardConfig {
    FlashcardSource source = FlashcardSource::suggested;
    std::optional<qint64> groupId;  // only for the group source
    QStringList topicRoots;         // only for the topic source
    int limit = 20;                 // 10, 20, 30, or -1 for all
    FlashcardFront front = FlashcardFront::root;
    bool shuffle = true;
    bool operator==(const FlashcardConfig&) const = default;
};

struct Flashcard {
    QString root;  // trimmed, never empty; the key of the ratings
    std::optional<RootSearchResult> details;
    std::optional<QuranAyah> ayah;  // the root's first verse, with its surah name
    bool loaded = false;
    bool failed = false;  // looked up without a root record
    // Why the look-up could not answer (the service down, no connection): not "no record".
    std::optional<Failure> failure;
};

// Trimmed, without empty entries and without repeats (the first occurrence kept).
QStringList distinctTrimmedRoots(const QStringList& roots);

}  // namespace app
