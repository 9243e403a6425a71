#pragma once
// Memory for the line text bitmaps. A line at 2x is some 600 KB, above the allocator's bound for
// blocks mapped on their own: each new bitmap was mapped, faulted in page by page as it was
// cleared and unmapped when dropped, costing a new page's first paint more than its clearing.
// The bitmaps a paint is about to push out of the line store hand their memory to the ones it
// draws instead; memory no bitmap took is freed when the paint is done, so nothing is held idle.

#include <QImage>
#include <QSize>

namespace app {

class MushafLineBitmapPool {
public:
    // A transparent premultiplied bitmap, in memory a dropped bitmap gave back when one fits.
    // Any thread. Unclear: its pixels left as the memory holds them, for a caller that clears
    // each part just before drawing there (while it is in the cache) and the rest at the end.
    static QImage make(QSize size, bool clear = true);
    // While on, a pool bitmap whose last copy goes keeps its memory for make(); off frees it.
    static void setCollecting(bool collecting);
    // Frees the memory no bitmap took.
    static void freeSpare();
    static qint64 spareBytes();
    // Bitmaps made in given-back memory so far (tests).
    static qint64 reused();
};

}  // namespace app
