#pragma once
// The translucent top bar of the tab screens and the sections under them: glass pills for the
// menu button or leading controls, a title or a search field, and a "more" menu, floating over
// the content with a soft fade behind. With the rail it is one pane-header row.

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QMenu;

namespace app {

class GlassPill;
struct ThemeData;

// "56 scaled by the text scale": the app keeps one text scale, so it is 56.
double paneHeaderHeightFor(const QWidget* w);

struct FloatingAppBarPopupMenuButton {
    QString iconName;
    QString label;
    std::function<void()> action;
};

struct FloatingAppBarOptions {
    QWidget* leading = nullptr;
    QWidget* secondLeading = nullptr;
    bool wideLeading = false;
    QWidget* title = nullptr;
    QWidget* trailing = nullptr;  // the "more" menu when none
    bool moreMenu = true;         // false: no trailing control at all (a page without a menu)
    QWidget* searchField = nullptr;
    std::optional<QColor> borderColor;     // the outline colour when none
    std::optional<QColor> menuGlyphColor;  // on-surface-variant when none
    QList<std::optional<FloatingAppBarPopupMenuButton>> menuEntries;  // an empty entry is a divider
    double extraFadeHeight = 0;
    bool showFade = true;
    std::optional<QColor> fadeColor;  // the surface colour when none
    // The fade's colour of the theme in force, read at paint time (wins over fadeColor), so that a
    // theme change repaints the band in the new theme's colour.
    std::function<QColor(const ThemeData&)> fadeColorOf;
    std::optional<double> searchFillOpacity;
    // The bottom view's pill below the bar grows to the view's own height (centred on its row)
    // instead of clipping it to the bar's 48: for a view taller than a text field.
    bool fitBottomView = false;
    bool hasRail = false;
    double rowWidthLimit = 712;
};

class FloatingAppBar : public QWidget {
    Q_OBJECT
public:
    // The pills
    static constexpr double kPillBlur = 5, kPillShadowBlur = 20, kStadiumRadius = 50;
    static constexpr int kPillGap = 8, kPillSpacing = 12;
    static constexpr int kMoreInset = 8;
    static constexpr int kMenuItemHeight = 48, kMenuIconGap = 8;
    static constexpr double kMenuShadowOpacity = 0.16;
    // The search pill
    static constexpr int kSearchInset = 16;
    static constexpr double kSearchMaxWidth = 600, kSearchMaxWidthRail = 560;
    // Placement
    static constexpr int kSideInset = 16, kTopGap = 2;
    static constexpr double kBarHeight = 48;
    static constexpr int kSecondRowGap = 8;
    // The fade
    static constexpr double kFadeMidStop = 0.8, kFadeMidOpacity = 0.8;

    explicit FloatingAppBar(FloatingAppBarOptions options, QWidget* parent = nullptr);

    double barHeight() const;
    // The whole height the bar covers, fade included.
    int coveredHeight() const;
    QWidget* menuButton() const { return menuButton_; }
    QWidget* moreButton() const { return moreButton_; }
    QWidget* searchPill() const { return searchPill_; }
    bool searchInSecondRow() const;
    // The height of the bottom view's pill when it lies below the bar.
    int secondRowHeight() const;
    QMenu* buildMoreMenu();
    // The menu's entries change without the bar being made again (read when the menu opens).
    void setMenuEntries(QList<std::optional<FloatingAppBarPopupMenuButton>> entries) { options_.menuEntries = std::move(entries); }
    // Follows the parent's width; placed at the top.
    void place();
    // The look's colours change in place, without the bar being made again (a theme switch, a
    // scroll step).
    void setFadeColor(std::optional<QColor> color);
    void setSearchFillOpacity(std::optional<double> opacity);
    // The pills' outline, the menu glyphs and the fade change in place: a bar that changes its
    // look keeps its pills, their captures and its title.
    struct Look {
        std::optional<QColor> borderColor;
        std::optional<QColor> menuGlyphColor;
        bool showFade = true;
        double extraFadeHeight = 0;
    };
    void setLook(const Look& look);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    GlassPill* circlePill(QWidget* child);
    GlassPill* stadiumPill(QWidget* child, std::optional<double> fillOpacity = {});
    void layoutRow();

    FloatingAppBarOptions options_;
    QWidget* row_;
    QPointer<QWidget> menuButton_, moreButton_;
    QPointer<QWidget> leadingPill_, secondPill_, trailingPill_, searchPill_, title_;
};

}  // namespace app
