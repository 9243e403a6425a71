#pragma once
// The UI fonts are registered on a worker from the start of the process, while the databases open
// (the font database is thread-safe); the theme waits for that registration when it needs them.

#include <QSet>
#include <QString>

namespace app::ui_fonts {

struct Registered {
    int count = 0;
    QSet<QString> families;
};

// Starts the registration once; later calls do nothing.
void preload();
// The registration's outcome: waits for the preload, or registers now when nothing started it.
const Registered& await();

}  // namespace app::ui_fonts
