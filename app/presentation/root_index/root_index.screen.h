#pragma once
// The root index's one screen, in the roots tab or on its own page: one, two or three columns by
// width (the search and the deck card over the body when narrow; a toolbar over the groups
// column, the table and the desk when wide), with the global results taking the start column
// while a search runs, and the lens deck over everything.

#include "app/presentation/root_index/index_arrangement.h"
#include "app/presentation/root_index/index_cursor.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace platform {
class RebuildBox;
}

namespace app {

class RootIndexController;
class RootSearchField;
class IndexDeckOverlay;
class IndexShortcuts;
class IndexSwitchVeil;

class RootIndexScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStandaloneGap = 8;
    static constexpr int kTabGapExtra = 16;
    explicit RootIndexScreen(bool standalone, QWidget* parent = nullptr);
    ~RootIndexScreen() override;

    const IndexLayout& indexLayout() const { return layout_; }
    RootSearchField* searchField() const { return search_; }
    IndexDeckOverlay* overlay() const { return overlay_; }
    IndexShortcuts* shortcuts() const { return shortcuts_; }
    IndexCursorColumns& columns() { return columns_; }
    // Whether global results take the start column now.
    bool globalInStart() const;
    // The deck-collapse rule for one scroll step of a vertical list.
    static std::optional<bool> collapseFor(double position, double maximum, double delta);
    // The veil that cross-fades the middle region when its panel changes.
    IndexSwitchVeil* veil() const { return veil_; }
    // The key of the panel the middle region shows ("table_none", "table_" + group, "groups_" + type).
    const QString& middleKey() const { return middleKey_; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void rebuildFrame();
    QWidget* buildBody();
    QWidget* buildDrill();
    QWidget* drillView(const struct DrillResolution& drill);
    void reportBackRule(bool value);
    void switchMiddle(const QString& key, bool drillView);
    void placeMiddle(QWidget* middle);
    void followScrolling(QWidget* body);
    int topGap() const;

    std::shared_ptr<RootIndexController> controller_;
    bool standalone_;
    IndexLayout layout_;
    bool built_ = false;
    IndexCursorColumns columns_;
    RootSearchField* search_ = nullptr;
    IndexShortcuts* shortcuts_ = nullptr;
    IndexDeckOverlay* overlay_ = nullptr;
    QWidget* frame_ = nullptr;
    IndexSwitchVeil* veil_ = nullptr;
    QPointer<QWidget> middle_;
    QString middleKey_;
    bool veilPending_ = false;
    double veilMs_ = 0, veilIn_ = 0, veilOut_ = 0;
};

// Builds the roots tab's index page into its slot the first time the index opens there; the
// screen then stays, keeping its place while the tab shows another page.
RootIndexScreen* hostRootIndexIn(QWidget* slot);

// The page of "/root-index-page": a bar with the back button over the screen; back closes an
// open deck before it leaves.
class RootIndexPage : public QWidget {
    Q_OBJECT
public:
    explicit RootIndexPage(QWidget* parent = nullptr);
    RootIndexScreen* screen() const { return screen_; }
    // One back step: closes the deck when open (true), else leaves the page.
    void back();

private:
    RootIndexScreen* screen_ = nullptr;
};

}  // namespace app
