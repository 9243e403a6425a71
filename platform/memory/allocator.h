#pragma once
// How the process allocates: set once, first thing in main.

namespace platform {

// Large blocks (a page's line bitmaps, rasters) get pages of their own, given back to the system
// when freed. Left to itself the allocator raises that bound after each such block it frees and
// then keeps later ones in its heap, where turning through the mushaf leaves tens of MiB it never
// returns.
void keepLargeBlocksOutOfTheHeap();

// Gives the free pages inside the heaps back to the system. A start frees most of what its
// workers allocated (database pages, decoded files), but freed blocks below live ones keep their
// pages; called once the start's work is done.
void returnFreePages();

}  // namespace platform
