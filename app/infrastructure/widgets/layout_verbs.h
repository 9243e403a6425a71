#pragma once
// The few layout verbs that screens and shared controls repeat: a themed text label, a titled
// heading row, a card's column, a centred column capped in width, the plain scroll area and the
// hairline between sections.

#include "app/infrastructure/theme/app_theme.h"

#include <QMargins>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QLayout;
class QScrollArea;
class QVBoxLayout;

namespace app {

// A label in a text style whose colour is a tone of the app style sheet (it follows the theme).
QLabel* textLabel(const QString& text, const TextStyle& style, TextTone tone, Qt::Alignment alignment = {},
                  bool wordWrap = true);

// A heading row: a leading icon, a gap, and the title taking the rest of the width.
QHBoxLayout* titledRow(QWidget* icon, QLabel* title, int gap);

// The column inside a card (or any box): its padding and the gap between its items.
QVBoxLayout* cardColumn(QWidget* card, QMargins padding, int spacing = -1);  // -1: the style's
// The same across: the row inside a box.
QHBoxLayout* cardRow(QWidget* card, QMargins padding, int spacing = -1);

// Puts content in the middle of the row, as wide as the row allows up to maxWidth.
QHBoxLayout* cappedColumn(QWidget* content, int maxWidth);

// How a plain scroll area differs from the usual one: a horizontal bar other than none, or a
// viewport left to paint its own background.
struct PlainScroll {
    Qt::ScrollBarPolicy horizontal = Qt::ScrollBarAlwaysOff;
    bool clearViewport = true;
};

// The scroll area screens put their content in: the content as wide as the area, no frame, no
// horizontal bar, and a viewport that paints nothing, so that what lies behind shows through.
QScrollArea* plainScrollArea(QWidget* parent = nullptr, PlainScroll options = {});

// Empties a layout for a rebuild: every item goes, and its widget is deleted later, since the
// rebuild may run inside that widget's own click. Hidden first, a widget also leaves the screen
// and the focus chain at once.
enum class DroppedWidgets { hidden, leftShown };
void clearLayout(QLayout* layout, DroppedWidgets dropped = DroppedWidgets::hidden);

// A line across its box, between rows, panes or sections: `thickness` across and as long as the
// layout makes it, filled with a colour read at paint time. It takes no clicks.
class Hairline : public QWidget {
public:
    using Color = std::function<QColor(const ThemeData&)>;
    // Where a line lies in its box when it does not fill it, and its tone.
    struct Look {
        int thickness = 1;
        // Room kept clear around the line (fractions draw it between pixels); across the line,
        // the box is the thickness and this room.
        QMarginsF inset;
        std::optional<double> alpha;  // the colour's alpha
        double gap = 0;               // a break this long in the middle, for an ornament
    };
    Hairline(Qt::Orientation orientation, Color color, int thickness = 1, QWidget* parent = nullptr);
    Hairline(Qt::Orientation orientation, Color color, Look look, QWidget* parent = nullptr);
    // The colour read from the line's place instead (a look its holder hands down).
    using ColorAt = QColor (*)(const QWidget& line);
    Hairline(Qt::Orientation orientation, ColorAt color, int thickness = 1, QWidget* parent = nullptr);

    // The two colours most lines take.
    static QColor outlineVariant(const ThemeData& theme);
    static QColor hairline(const ThemeData& theme);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Orientation orientation_;
    Color color_;
    ColorAt colorAt_ = nullptr;
    Look look_;
};

}  // namespace app
