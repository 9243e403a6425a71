#pragma once
// Start-up wiring of where a verse card leads: "open in reader" opens the reader at the verse,
// "share" opens the share sheet for the verse, with the root of the page the card is on.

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
