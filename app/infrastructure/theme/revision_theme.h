#pragma once
// The violet variant of the app theme that marks everything about spaced revision: two themes
// built once with the app's own builder, a lookup by brightness, and the wrapper that puts a
// widget under the variant only when asked to.

#include "app/infrastructure/theme/app_theme.h"

class QWidget;

namespace app {

namespace RevisionTheme {

inline constexpr QRgb kLightAccent = 0xFF6A4BD8;
inline constexpr QRgb kDarkAccent = 0xFF9D8CFF;

const ThemeData& light();
const ThemeData& dark();
const ThemeData& forBrightness(Brightness brightness);
// The accent (primary colour) for the app's current brightness.
QColor accentForCurrentBrightness();

// With review, the widget and its children take the revision theme of the brightness around
// it, following later switches of the app's theme; without, nothing changes.
void apply(QWidget* widget, bool review);

}  // namespace RevisionTheme

}  // namespace app
