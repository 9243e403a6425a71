#pragma once
// The word-colouring sheet "تلوين الكلمات": three pages (by occurrence count, by root, by group)
// under a segmented control that follows swipes. Every change goes straight to the colour
// configuration, which stores it and reloads; the sheet only checks new counts and ranges,
// opens the pickers and the colour picker, rebuilds on every configuration version, and
// remembers whether anything changed so that its opener can refresh the pages.

#include "app/data/services/mushaf_color_config.service.h"
#include "app/presentation/mushaf/sheets/coloring/coloring_widgets.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <optional>
#include <utility>

class QScrollArea;
class QVBoxLayout;

namespace platform {
class PageView;
}

namespace app {

class MushafSheetShell;
class RootsColoringSheet;

// The value under key in one of the colour configuration's ordered maps, or null.
template <typename V>
const V* coloringValue(const OrderedMap<V>& map, const QString& key) {
    for (const auto& [k, v] : map)
        if (k == key) return &v;
    return nullptr;
}

// One page of the sheet: a scrolling column rebuilt from the configuration's maps.
class ColoringTabPage : public QWidget, public MushafGlassElement {
    Q_OBJECT
public:
    ColoringTabPage(GlassPalette spec, RootsColoringSheet* sheet, QWidget* parent = nullptr);
    virtual void rebuild() = 0;
    QScrollArea* scrollArea() const { return scroll_; }
    // The colouring rows shown now, in order.
    QList<ColoringRow*> rows() const;
    ColoringRow* rowTitled(const QString& title) const;
    QList<GlassActionButton*> actionButtons() const;
    EmptyTab* emptyTab() const;

protected:
    // Replaces the page's content, keeping the scroll position.
    void setContent(QWidget* content);
    QWidget* cardOf(const GlassPalette& spec, const QList<QWidget*>& rows);
    RootsColoringSheet* sheet_;
    MushafColorConfigService* config_;

private:
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    QWidget* content_ = nullptr;
};

class OccurrencesColoringTab : public ColoringTabPage {
    Q_OBJECT
public:
    static constexpr int kMaxBuckets = 10;
    using ColoringTabPage::ColoringTabPage;
    void rebuild() override;
    // A custom bucket's title: "12-15 مرة" for "12 - 15", "7 مرات" for "7".
    static QString rangeLabel(const QString& key);
    // The bucket's lower bound (0 when it does not read as a number).
    static int rangeFrom(const QString& key);
};

class RootsColoringTab : public ColoringTabPage {
    Q_OBJECT
public:
    using ColoringTabPage::ColoringTabPage;
    void rebuild() override;
};

class GroupsColoringTab : public ColoringTabPage {
    Q_OBJECT
public:
    using ColoringTabPage::ColoringTabPage;
    void rebuild() override;
};

class RootsColoringSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMaxHeightShare = 0.85;
    static constexpr int kWidth = 560;

    RootsColoringSheet(std::optional<int> initialTab, bool asBottomSheet, QWidget* parent = nullptr);
    ~RootsColoringSheet() override;

    MushafColorConfigService* config() const { return config_; }
    int tabIndex() const { return tabIndex_; }
    bool changed() const { return changed_; }
    MushafSegmented* segments() const { return segments_; }
    platform::PageView* pages() const { return pages_; }
    OccurrencesColoringTab* occurrencesTab() const { return occurrences_; }
    RootsColoringTab* rootsTab() const { return roots_; }
    GroupsColoringTab* groupsTab() const { return groups_; }
    GlassIconButton* closeButton() const { return close_; }
    // How often the pages were rebuilt (once per configuration version).
    int rebuilds() const { return rebuilds_; }

    // Moves the pages (animated) to a tab; the segments follow.
    void selectTab(int index);

    // Roots.
    void openRootPicker();
    void addPickedRoot(const QString& root);
    void showRootColorPicker(const QString& root, const QColor& current);
    void toggleRoot(const QString& root);
    void removeRoot(const QString& root);
    // Groups.
    void openGroupPicker();
    void showGroupColorPicker(const QString& key, const QColor& current);
    void toggleGroup(const QString& key);
    void removeGroup(const QString& key);
    // Occurrences.
    void showAddSingleNumberDialog();
    void showAddRangeDialog();
    void showOccurrenceColorPicker(const QString& key);
    void toggleOccurrence(const QString& key);
    void removeOccurrence(const QString& key);
    // What the number dialogs' confirm runs: true when the entry was added (the dialog closes);
    // otherwise a short message tells why and the dialog stays.
    bool submitSingleNumber(const QString& text);
    bool submitRange(const QString& from, const QString& to);

    // (from, to) of a key: "a - b" read on both sides of the hyphen, else the number twice;
    // 0 where a side does not read as a number.
    static std::pair<int, int> getRangeBounds(const QString& key);
    // The enabled keys other than the excluded one whose bounds meet from .. to (taken from the
    // key when not given), in map order.
    QStringList findOverlappingEntries(const QString& key, std::optional<int> from, std::optional<int> to,
                                       const QString& excluded) const;

    // Closes the sheet with whether anything changed.
    void closeWithResult();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override { return {kWidth, heightForWidth(kWidth)}; }

    // Opens the sheet over the app on a tab (0 counts, 1 roots, 2 groups); true when it was
    // closed by its close button after a change, false otherwise.
    static QCoro::Task<bool> show(std::optional<int> initialTab = std::nullopt);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void markChanged() { changed_ = true; }
    void rebuildTabs();
    QCoro::Task<> runRootPicker();
    QCoro::Task<> runGroupPicker();
    QCoro::Task<> runColorPicker(QColor current, std::function<void(QColor)> apply);

    MushafColorConfigService* config_ = nullptr;
    int tabIndex_ = 0;
    bool changed_ = false;
    int rebuilds_ = 0;
    MushafSheetShell* shell_ = nullptr;
    MushafSegmented* segments_ = nullptr;
    platform::PageView* pages_ = nullptr;
    OccurrencesColoringTab* occurrences_ = nullptr;
    RootsColoringTab* roots_ = nullptr;
    GroupsColoringTab* groups_ = nullptr;
    GlassIconButton* close_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The reader's entry: the sheet on a tab; after a change it forces a reload of the colouring
// and asks for a store review a moment later.
QCoro::Task<> openRootsColoringSheet(std::optional<int> initialTab = std::nullopt);

}  // namespace app
