#pragma once
// A grid of group-icon tiles, one of them marked as chosen. It is as tall as its content; a caller
// that needs scrolling puts it in a scroll area. A tap reports the tile's name and changes
// nothing itself: the caller decides what is chosen.

#include "app/infrastructure/widgets/painted_button.widget.h"

#include <QAbstractButton>
#include <QHash>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace app {

// Either a fixed number of columns or a largest tile width, with the gaps and the tiles'
// width-to-height ratio.
struct IconGridLayout {
    std::optional<int> columns;
    std::optional<double> maxTileWidth;
    double mainSpacing = 8;   // between rows
    double crossSpacing = 8;  // between columns
    double aspectRatio = 1.0;

    static IconGridLayout fixedColumns(int n, double spacing = 8, double ratio = 1.0) { return {n, {}, spacing, spacing, ratio}; }
    static IconGridLayout maxWidth(double w, double spacing = 8, double ratio = 1.0) { return {{}, w, spacing, spacing, ratio}; }
};

// One tile: the icon over its label, on the primary tint when chosen. Reports itself to
// accessibility as a checkable button whose state only the grid sets.
class IconPickerTile : public PaintedButton {
    Q_OBJECT
public:
    // The tile
    static constexpr double kIconSize = 28;
    static constexpr double kSelectedTintAlpha = 0.24;
    static constexpr double kRadius = 12;
    static constexpr double kLabelGap = 6;
    static constexpr double kLabelSize = 11;
    static constexpr double kPadding = 4;
    static constexpr double kHoverAlpha = 0.06;
    static constexpr double kFocusAlpha = 0.7;

    explicit IconPickerTile(QString name, QWidget* parent = nullptr);
    const QString& name() const { return name_; }
    QString label() const;
    void setSelected(bool on);
    bool isSelected() const { return isChecked(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void nextCheckState() override {}  // a tap reports; the grid decides the mark

private:
    QString name_;
};

class IconPickerGrid : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::optional<QString> selectedIcon;
        std::function<void(const QString&)> onSelected;
        std::optional<QStringList> icons;  // none: the whole set in its order
        IconGridLayout gridLayout = IconGridLayout::fixedColumns(4);
    };
    explicit IconPickerGrid(Options options, QWidget* parent = nullptr);

    void setSelectedIcon(std::optional<QString> name);
    std::optional<QString> selectedIcon() const { return options_.selectedIcon; }
    // Shows another list of names (none: the whole set), keeping the tiles already made.
    void setIcons(std::optional<QStringList> names);
    QStringList shownIcons() const;
    IconPickerTile* tile(const QString& name) const;
    QList<IconPickerTile*> tiles() const;
    int columnsForWidth(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void place();
    QSizeF tileSize(int width, int columns) const;
    void moveFocus(IconPickerTile* from, int dx, int dy);

    Options options_;
    QStringList shown_;
    QList<IconPickerTile*> tiles_;           // in shown order
    QHash<QString, IconPickerTile*> made_;  // every tile made so far, by name
};

}  // namespace app
