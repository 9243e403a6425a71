#pragma once
// The continuous mode's text-size drag: each step of the slider and the frames after it, until
// the pages in view show the last size, against the view's own repaint.

#include <QSize>

namespace mushaf_bench {

int runScaleDrag(QSize viewSize, int samples);

}  // namespace mushaf_bench
