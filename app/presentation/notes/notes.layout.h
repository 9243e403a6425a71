#pragma once
// The notes screen's decisions that need no widget: single pane or list beside a detail pane,
// the note a tab shows as selected, and the surah title of a Quran note.

#include "app/data/models/note.model.h"

#include <QList>
#include <QString>

#include <optional>

namespace app {

struct NotesLayout {
    // The list's width beside the detail pane; none for the single pane.
    std::optional<double> listWidth;

    static constexpr double kListFraction = 0.36;
    static constexpr double kMinListWidth = 340;
    static constexpr double kMaxListWidth = 420;

    static NotesLayout of(double maxWidth);
    bool isWide() const { return listWidth.has_value(); }
};

// The note with the selected id when it is there, else the one at the index clamped to the
// list; none for an empty list.
std::optional<NoteModel> resolveSelectedNote(const QList<NoteModel>& notes, std::optional<qint64> selectedId,
                                             int selectedIndex);

// "سورة " and the surah's name when the page service has its list already, else the number in
// Arabic-Indic digits. Never waits.
QString noteSurahName(std::optional<int> surah);

}  // namespace app
