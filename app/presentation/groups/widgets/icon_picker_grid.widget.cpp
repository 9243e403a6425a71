/*
 * Shows icons as a grid of checkable tiles and turns a click or key press on one into a callback
 * with its name. rebuild() decides which tiles are shown, reusing those in made_, and place()
 * positions them; a resize repeats only place(). The height calculation, the placement and the
 * arrow keys share one column count, so they agree on where a row ends. A click leaves the mark
 * alone until setSelectedIcon() moves it.
 */
#include "app/presentation/groups/widgets/icon_picker_grid.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/islamic_icon_set.h"
#include "app/infrastructure/widgets/page_text.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace app {

// --- the tile ----------------------------------------------------------------------------------

IconPickerTile::IconPickerTile(QString name, QWidget* parent) : PaintedButton({}, parent), name_(std::move(name)) {
    setObjectName(QStringLiteral("iconTile.") + name_);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setText(label());
    setAccessibleName(label());
    setToolTip(label());
}

QString IconPickerTile::label() const { return iconLabelOrName(name_); }

// Checking from code emits toggled but not clicked, so marking a tile does not come back through
// the grid's onSelected.
void IconPickerTile::setSelected(bool on) {
    if (isChecked() == on) return;
    setChecked(on);
    update();
}

void IconPickerTile::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    const bool selected = isSelected();
    const QColor ink = selected ? t.colorScheme.primary : t.appColors.textStrong;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = Qt::transparent;
    if (selected)
        fill = withAlpha(t.colorScheme.primary, kSelectedTintAlpha);
    else if (underMouse() || isDown())
        fill = withAlpha(t.colorScheme.onSurface, kHoverAlpha);
    if (fill.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(r, kRadius, kRadius);
    }
    if (hasFocus() && focusPolicy() != Qt::NoFocus) {
        p.setPen(QPen(withAlpha(t.colorScheme.primary, kFocusAlpha), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), kRadius - 1, kRadius - 1);
    }

    QFont font = t.textTheme.bodySmall.withSize(kLabelSize).font();
    if (selected) font.setWeight(QFont::DemiBold);
    const QFontMetricsF fm(font);
    const double block = kIconSize + kLabelGap + fm.height();
    // Centres icon, gap and label as one block, at least kPadding from the top. In an 84 px tile
    // with a 14 px label line the block is 28 + 6 + 14 = 48, so top is 18.
    const double top = std::max(kPadding, (height() - block) / 2);
    if (auto icon = islamicIcon(name_)) {
        const QRectF iconRect((width() - kIconSize) / 2, top, kIconSize, kIconSize);
        p.drawPixmap(iconRect.topLeft(), icon->pixmap(kIconSize, ink, devicePixelRatioF()));
    }
    p.setFont(font);
    p.setPen(ink);
    const QRectF textRect(kPadding, top + kIconSize + kLabelGap, width() - 2 * kPadding, fm.height());
    drawPageText(p, textRect, Qt::AlignCenter | Qt::TextSingleLine, fm.elidedText(label(), Qt::ElideRight, textRect.width()), layoutDirection());
}

// --- the grid ----------------------------------------------------------------------------------

IconPickerGrid::IconPickerGrid(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options)) {
    setObjectName(QStringLiteral("iconPickerGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    rebuild();
}

QStringList IconPickerGrid::shownIcons() const { return shown_; }

// made_ also holds tiles hidden by an earlier list, so a name counts only while it is in shown_;
// otherwise the result is null.
IconPickerTile* IconPickerGrid::tile(const QString& name) const {
    IconPickerTile* t = made_.value(name);
    return t && shown_.contains(name) ? t : nullptr;
}

QList<IconPickerTile*> IconPickerGrid::tiles() const { return tiles_; }

void IconPickerGrid::setSelectedIcon(std::optional<QString> name) {
    options_.selectedIcon = std::move(name);
    // Hidden tiles are skipped here: rebuild() sets their mark when it shows them again.
    for (IconPickerTile* t : tiles_) t->setSelected(options_.selectedIcon && t->name() == *options_.selectedIcon);
}

void IconPickerGrid::setIcons(std::optional<QStringList> names) {
    options_.icons = std::move(names);
    rebuild();
}

void IconPickerGrid::rebuild() {
    shown_ = options_.icons.value_or(islamicIconNames());
    tiles_.clear();
    // Everything is hidden first, and place() shows the tiles of the new list again. Hidden tiles
    // stay children of the grid, ready for reuse.
    for (IconPickerTile* t : std::as_const(made_)) t->hide();
    for (const QString& name : std::as_const(shown_)) {
        IconPickerTile*& t = made_[name];
        if (!t) {
            t = new IconPickerTile(name, this);
            t->installEventFilter(this);
            connect(t, &QAbstractButton::clicked, this, [this, name] {
                if (options_.onSelected) options_.onSelected(name);
            });
        }
        t->setSelected(options_.selectedIcon && name == *options_.selectedIcon);
        tiles_.append(t);
    }
    // Tab walks the tiles in reading order.
    for (qsizetype i = 1; i < tiles_.size(); ++i) setTabOrder(tiles_[i - 1], tiles_[i]);
    // The number of rows may have changed, so the parent layout must ask for the height again.
    // place() is called directly because an unchanged size brings no resize event.
    updateGeometry();
    place();
}

// A fixed count wins over a tile width. Otherwise this finds the fewest columns that keep tiles
// within the largest width: 360 px with 88 px tiles and 8 px gaps gives 368 / 96 = 3.83, so 4
// columns of 84 px. The 1e-9 keeps an exact fit, such as 376 px for 4 columns, from becoming 5
// through floating-point error.
int IconPickerGrid::columnsForWidth(int width) const {
    const IconGridLayout& g = options_.gridLayout;
    if (g.columns) return std::max(1, *g.columns);
    const double extent = std::max(1.0, g.maxTileWidth.value_or(88));
    return std::max(1, int(std::ceil((width + g.crossSpacing) / (extent + g.crossSpacing) - 1e-9)));
}

QSizeF IconPickerGrid::tileSize(int width, int columns) const {
    const IconGridLayout& g = options_.gridLayout;
    const double w = std::max(0.0, (width - g.crossSpacing * (columns - 1)) / columns);
    return {w, w / std::max(0.01, g.aspectRatio)};
}

int IconPickerGrid::heightForWidth(int width) const {
    // Without the early return an empty list would count zero rows and minus one gap, a negative
    // height.
    if (shown_.isEmpty() || width <= 0) return 0;
    const int columns = columnsForWidth(width);
    const int rows = int((shown_.size() + columns - 1) / columns);
    const double h = tileSize(width, columns).height();
    // Ten square tiles in four columns at 360 px with 8 px gaps: 3 rows of 84 px plus 2 gaps make
    // 268 px.
    return int(std::ceil(rows * h + (rows - 1) * options_.gridLayout.mainSpacing));
}

QSize IconPickerGrid::sizeHint() const {
    const int w = 360;
    return {w, heightForWidth(w)};
}

QSize IconPickerGrid::minimumSizeHint() const { return {0, 0}; }

void IconPickerGrid::resizeEvent(QResizeEvent*) { place(); }

void IconPickerGrid::place() {
    if (tiles_.isEmpty() || width() <= 0) return;
    const int columns = columnsForWidth(width());
    const QSizeF size = tileSize(width(), columns);
    const IconGridLayout& g = options_.gridLayout;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (qsizetype i = 0; i < tiles_.size(); ++i) {
        const int row = int(i / columns), col = int(i % columns);
        const double x0 = col * (size.width() + g.crossSpacing);
        const double x = rtl ? width() - x0 - size.width() : x0;
        const double y = row * (size.height() + g.mainSpacing);
        // Rounds the edges, not the sizes, so fractions do not add up along a row. Four columns
        // with 8 px gaps in 350 px are 81.5 px each and come out 82, 81, 82 and 81 wide, ending
        // exactly at 350. The second corner of a QRect is inclusive, hence the - 1.
        const QRect r(QPoint(int(std::round(x)), int(std::round(y))), QPoint(int(std::round(x + size.width())) - 1, int(std::round(y + size.height())) - 1));
        tiles_[i]->setGeometry(r);
        tiles_[i]->show();
    }
}

bool IconPickerGrid::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* tile = qobject_cast<IconPickerTile*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (tile && key->modifiers() == Qt::NoModifier) {
            switch (key->key()) {
            // An arrow is consumed even when there is nowhere to go, so the button's own arrow
            // handling cannot move the focus elsewhere.
            case Qt::Key_Left: moveFocus(tile, -1, 0); return true;
            case Qt::Key_Right: moveFocus(tile, 1, 0); return true;
            case Qt::Key_Up: moveFocus(tile, 0, -1); return true;
            case Qt::Key_Down: moveFocus(tile, 0, 1); return true;
            case Qt::Key_Return:
            case Qt::Key_Enter: tile->click(); return true;
            default: break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Arrows move on screen: with right-to-left tiles, the left arrow goes to the next one.
void IconPickerGrid::moveFocus(IconPickerTile* from, int dx, int dy) {
    const qsizetype at = tiles_.indexOf(from);
    if (at < 0) return;
    const int columns = columnsForWidth(width());
    const int step = layoutDirection() == Qt::RightToLeft ? -dx : dx;
    // With 4 columns and 10 tiles, down from index 5 reaches 9, while down from 7 would be 11 and
    // does nothing. Right from 3 gives 4, which lies on the next row and is refused below.
    const qsizetype to = at + step + qsizetype(dy) * columns;
    if (to < 0 || to >= tiles_.size()) return;
    if (dx != 0 && to / columns != at / columns) return;  // stay on the row
    tiles_[to]->setFocus(Qt::TabFocusReason);
}

}  // namespace app
