/*
 * Works out the notes list's width, the note to show as selected, and a surah's display name.
 */
#include "app/presentation/notes/notes.layout.h"

#include "app/data/services/mushaf_page.service.h"
#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/utils/app_utils.h"
#include "platform/registry/registry.h"

#include <algorithm>

namespace app {

NotesLayout NotesLayout::of(double maxWidth) {
    if (!WindowClasses::isWide(WindowClasses::fromConstraints(maxWidth))) return {};
    return {std::clamp(maxWidth * kListFraction, kMinListWidth, kMaxListWidth)};
}

std::optional<NoteModel> resolveSelectedNote(const QList<NoteModel>& notes, std::optional<qint64> selectedId,
                                             int selectedIndex) {
    // The clamp below needs at least one note: with none its upper bound would be -1, under its
    // lower bound.
    if (notes.isEmpty()) return std::nullopt;
    if (selectedId) {
        for (const NoteModel& n : notes)
            if (n.id == selectedId) return n;
    }
    // Reached when the id is absent or no longer in the list. With 3 notes, index 5 gives the last
    // one (2) and -1 the first.
    return notes.at(std::clamp(selectedIndex, 0, int(notes.size()) - 1));
}

QString noteSurahName(std::optional<int> surah) {
    const QString prefix = QStringLiteral("سورة ");
    if (auto* pages = platform::tryFind<MushafPageService>(); pages && surah) {
        if (const auto& list = pages->cachedChapters()) {
            for (const QuranSurah& s : *list)
                if (s.id == *surah) return prefix + s.name;
        }
    }
    // Until the chapters are cached the number stands in for the name, with 0 for no surah.
    return prefix + AppUtils::toArabicNumbers(surah.value_or(0));
}

}  // namespace app
