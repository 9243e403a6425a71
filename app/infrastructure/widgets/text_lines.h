#pragma once
// Painted text laid out in lines of one height, for text whose line height is its style's and
// not its font's.

class QTextLayout;

namespace app {

// Lays the layout's text (its text option already set) out at the width in lines `lineHeight`
// apart from `top` down, each line centred in its height; returns the bottom of the last line.
double layOutEvenLines(QTextLayout& layout, double width, double lineHeight, double top = 0);

}  // namespace app
