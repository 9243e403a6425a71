#pragma once
// The memory of a reader who turns through all 604 pages, against a plain text-document reader
// of the same pages. Each walk runs in a process of its own (this program started again with a
// child flag), so that one walk's memory never counts in the other's figure.

#include <QSize>
#include <QStringList>

namespace mushaf_bench {

// Starts `runs` walks of each kind in turns and reports min, median and max of each and the
// ratio of the medians. `childArgs` are passed on to the children (page width, pixel ratio).
int runReadAll(const QStringList& childArgs, int runs);

// The reference walk: each page's words as plain text in one text document at a time, laid out
// and painted into a view-sized image at the given pixel ratio.
int runTextReaderWalk(const QString& databasePath, QSize viewSize, double dpr);

// What a walk prints, and the parent reads back.
void printWalkFigures(long startKiB, long endKiB, int pageFonts, double bitmapsMiB, double masksMiB,
                      double rastersMiB, double spritesMiB);
void printWalkProgress(int page, long rssKiB);

}  // namespace mushaf_bench
