#pragma once
// Start-up wiring of where a verse card leads: "open in reader" opens the reader at the verse,
// "share" hands the verse's text to the host's share channel (on this desktop: the clipboard,
// with a short confirmation).

#include <QString>

namespace engine {
class BinaryMessenger;
}

namespace app {

struct QuranAyah;

// The text a shared verse carries: the verse, then its surah and number.
QString mushafVerseShareText(const QuranAyah& verse);

void wireAyahCardRoutes(engine::BinaryMessenger& messenger);

}  // namespace app
