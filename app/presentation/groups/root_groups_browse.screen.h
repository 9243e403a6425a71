#pragma once
// A family of learning groups of roots (the difference groups of one type, or the learner's
// pairs): find a group by its title or one of its roots, see its learning state as a badge, and
// open it to mark it learned or due for review. From 900 wide the list and the selected group's
// detail stand side by side under full keyboard control; narrower, a tap opens the group's page.

#include "app/presentation/groups/groups.tab.h"
#include "app/presentation/groups/root_group_detail.screen.h"
#include "platform/navigation/nav.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QVBoxLayout;

namespace platform {
class LazyList;
class TweenRunner;
}

namespace app {

class GroupBrowseCard;

// The learning state of a group: "تعلمت" from a rounded 3, "تحتاج مراجعة" at 2, else "لم تُتعلم".
class GroupLevelBadge : public QWidget {
    Q_OBJECT
public:
    explicit GroupLevelBadge(std::optional<int> level = std::nullopt, QWidget* parent = nullptr);
    void setLevel(std::optional<int> level);
    std::optional<int> level() const { return level_; }
    QString label() const;
    // The badge's colour; none for the outline look.
    std::optional<QColor> color() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<int> level_;
};

// One group: its title (or "زوج " and the row), the badge, the roots as chips and, full size, a
// "عرض" footer.
class GroupBrowseCard : public QWidget {
    Q_OBJECT
public:
    GroupBrowseCard(RootGroupBrowseEntry entry, int index, std::optional<QColor> accent, bool compact,
                    QWidget* parent = nullptr);
    int index() const { return index_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    QString titleText() const;
    GroupLevelBadge* badge() const { return badge_; }
    void setOnTap(std::function<void()> tap) { onTap_ = std::move(tap); }
    void setOnPress(std::function<void()> press) { onPress_ = std::move(press); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    // The height a card of this entry takes at a width, without making it.
    static int heightFor(const RootGroupBrowseEntry& entry, bool compact, int width, const ThemeData& theme);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    QColor accentColor() const;
    RootGroupBrowseEntry entry_;
    int index_;
    std::optional<QColor> accent_;
    bool compact_;
    bool selected_ = false;
    bool pressed_ = false;
    GroupLevelBadge* badge_;
    QList<QWidget*> chips_;
    std::function<void()> onTap_, onPress_;
    // The last width asked and its height: a list of hundreds of cards shown again asks each for
    // the same width, and measuring the chips' text is most of a relayout.
    mutable std::pair<int, int> heightFor_{-1, 0};
};

class RootGroupsBrowseScreen : public QWidget {
    Q_OBJECT
public:
    // The layouts
    static constexpr int kSplitFrom = 900;
    static constexpr int kSideWidth = 380, kWideSideWidth = 420, kWideSideFrom = 1600;
    static constexpr int kColumnMaxWidth = 720;
    // The reveal
    static constexpr int kRevealMs = 180;

    RootGroupsBrowseScreen(QString title, QList<RootGroupBrowseEntry> entries, std::optional<QColor> accent,
                           std::optional<DifferenceType> differenceType, QWidget* parent = nullptr);
    ~RootGroupsBrowseScreen() override;

    const QList<RootGroupBrowseEntry>& entries() const { return entries_; }
    std::optional<int> selectedIndex() const { return selected_; }
    const QString& query() const { return query_; }
    QString detailKey() const { return detailKey_; }
    bool isSplit() const { return split_; }
    QLineEdit* searchField() const { return search_; }
    QWidget* listNode() const { return listNode_; }
    QWidget* chordNode() const { return chordNode_; }
    RootGroupDetailView* detailPane() const { return pane_; }
    QScrollArea* listScroll() const;
    // The filtered rows by index, in list order; only those near the view have cards.
    QList<int> shownRows() const;
    // The cards of the filtered rows that stand in the list (those in view), in list order.
    QList<GroupBrowseCard*> shownCards() const;
    QLabel* emptyLabel() const { return empty_; }

    // The first row whose group shows no level, else row 0; none without rows.
    static std::optional<int> firstUnlearnedIndex(const QList<RootGroupBrowseEntry>& entries,
                                                  const std::optional<QList<ProgressLevel>>& progress);

    void select(int index, bool forward = true, bool reveal = true);
    void stepSelection(int delta);
    std::optional<int> nextIndex() const;
    // The rows the query leaves, worked out once per query: a keystroke asks for them several
    // times (the list, the selection, the pane's next group).
    QList<RootGroupBrowseRow> filteredRows() const;

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onQueryChanged(const QString& text);
    void clearQuery();
    void focusSearch();
    void revealSelected(bool forward);
    bool onChordKey(QKeyEvent* e);
    bool onListKey(QKeyEvent* e);
    void claimIdle();
    void releaseIdle();
    void buildLayout();
    QWidget* buildSplit();
    QWidget* buildColumn();
    QWidget* searchRow();
    void decorateSearch();
    void refreshList();
    void refreshBadges();
    void refreshPane();
    void openPage(int index);
    platform::LazyList* makeList(QVBoxLayout* column);
    GroupBrowseCard* makeCard(int index);

    QString title_;
    QList<RootGroupBrowseEntry> entries_;
    std::optional<QColor> accent_;
    std::optional<DifferenceType> type_;
    QString query_;
    mutable std::optional<std::pair<QString, QList<RootGroupBrowseRow>>> filtered_;
    std::optional<int> selected_;
    QString detailKey_;
    bool split_ = false;
    bool built_ = false;

    QVBoxLayout* body_ = nullptr;
    QPointer<QWidget> content_;
    QLineEdit* search_ = nullptr;
    QWidget* clear_ = nullptr;
    QWidget* chordNode_ = nullptr;
    QWidget* listNode_ = nullptr;
    // Cards are made for the rows near the view only, and kept by row index for when they show
    // again: a keystroke lays out a screenful, not every group.
    QPointer<platform::LazyList> list_;
    QPointer<QLabel> empty_;
    QPointer<QWidget> paneHost_;
    QPointer<RootGroupDetailView> pane_;
    // By row index, made the first time a layout shows the row in view; one set per layout.
    QHash<int, QPointer<GroupBrowseCard>> cards_;
    platform::TweenRunner* reveal_ = nullptr;
    std::function<void()> placeIcons_;
};

}  // namespace app

#include <QCoro/QCoroTask>

namespace app {

// A link to a difference family: its groups fetched, then the browse page pushed under
// "/difference-" and the type's name, or "لا توجد مجموعات دلالية للتعلم" when it has none.
QCoro::Task<> openDifferenceFamilyLink(DifferenceType type);
// What the launcher and the links push.
platform::Page rootGroupsBrowsePage(QString name, QString title, QList<RootGroupBrowseEntry> entries,
                                    std::optional<QColor> accent, std::optional<DifferenceType> type);

}  // namespace app
