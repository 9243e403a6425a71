#pragma once
// The few layout verbs that screens and shared controls repeat: a themed text label, a titled
// heading row, a card's column and a centred column capped in width.

#include "app/infrastructure/theme/app_theme.h"

#include <QMargins>
#include <QString>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace app {

// A label in a text style whose colour is a tone of the app style sheet (it follows the theme).
QLabel* textLabel(const QString& text, const TextStyle& style, TextTone tone, Qt::Alignment alignment = {},
                  bool wordWrap = true);

// A heading row: a leading icon, a gap, and the title taking the rest of the width.
QHBoxLayout* titledRow(QWidget* icon, QLabel* title, int gap);

// The column inside a card (or any box): its padding and the gap between its items.
QVBoxLayout* cardColumn(QWidget* card, QMargins padding, int spacing = -1);  // -1: the style's

// Puts content in the middle of the row, as wide as the row allows up to maxWidth.
QHBoxLayout* cappedColumn(QWidget* content, int maxWidth);

}  // namespace app
