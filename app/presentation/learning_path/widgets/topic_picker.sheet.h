#pragma once
// The one picker of plan stages, titled "أضف مرحلة إلى رحلتك": the builder's topic indexes tab by
// tab plus the distinctive roots of each surah, with type pills, a whole-type bar, a number grid
// or a searchable list, and for every topic whether it is a stage already and at which place.
// It changes no plan itself: the catalogue is a LearningPathBuilderController and every pick goes
// to the callbacks, so the builder (its stages being composed) and the path screen (the saved
// plan) share it. Embedded, it stands in a page's side pane without grabber or summary bar.

#include "app/data/models/offline/topic.model.h"
#include "app/presentation/learning_path/controllers/learning_path.controller.h"

#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace platform {
class RebuildBox;
class Ticker;
}

namespace app {

class Failure;
class LearningPathBuilderController;

struct TopicPickerCallbacks {
    std::function<bool(const RootTopicItemModel&)> isPicked;
    std::function<void(const RootTopicItemModel&)> onAdd;
    std::function<void(const QList<RootTopicItemModel>&)> onAddMany;
    std::function<void(const TypeSelection&)> onAddType;
    std::function<bool(qint64)> isTypePicked;
    std::function<void(const RootTopicItemModel&)> onRemove;
    std::function<std::optional<int>(const RootTopicItemModel&)> orderOf;
    // (number of stages, roots they cover)
    std::function<std::pair<int, qint64>()> summary;
};

// Passes when the name, folded for search, holds the folded query; an empty or blank query lets
// every topic pass.
QList<RootTopicItemModel> filterTopicsByName(const QList<RootTopicItemModel>& topics, const QString& query);
// The index's short name: a leading "فهرس" and the spaces after it dropped, then trimmed.
QString shortIndexName(const QString& name);

// How a topic's pick shows: picked, with its stage's place when known.
struct TopicPick {
    bool picked = false;
    std::optional<int> order;
    bool operator==(const TopicPick&) const = default;
};

// Rows or tiles of topics painted as they scroll into view; each follows the picks through its
// own observer and animates a change of pick over 200 ms.
class TopicCollectionView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class Kind { list, grid };
    TopicCollectionView(Kind kind, TopicPickerCallbacks callbacks, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    void setTopics(QList<RootTopicItemModel> topics);
    const QList<RootTopicItemModel>& topics() const { return topics_; }
    void setColumns(int columns);
    int columns() const { return columns_; }
    TopicPick pickAt(int index) const;
    // The label a tile shows: the number the name carries in Latin digits, else the name.
    static QString tileLabel(const RootTopicItemModel& topic);
    QRect itemRect(int index) const;  // in viewport coordinates
    int indexAt(const QPoint& viewportPos) const;
    void tap(int index);
    // Rows or tiles painted in the last paint (the lazy part).
    int lastPaintedCount() const { return painted_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void observePicks();
    void updateScroll();
    int contentHeight() const;
    double animationOf(int index) const;
    void paintRow(QPainter& p, int index, const QRect& r);
    void paintTile(QPainter& p, int index, const QRect& r);

    Kind kind_;
    TopicPickerCallbacks callbacks_;
    QList<RootTopicItemModel> topics_;
    QList<TopicPick> picks_;
    QHash<qint64, qint64> changedAt_;  // topic id -> clock time of its last change of pick
    QPointer<QObject> observer_;
    platform::Ticker* ticker_;
    int columns_ = 5;
    int hovered_ = -1;
    int current_ = -1;
    int painted_ = 0;
};

class TopicPickerSheet : public QWidget {
    Q_OBJECT
public:
    TopicPickerSheet(std::shared_ptr<LearningPathBuilderController> catalog, TopicPickerCallbacks callbacks,
                     bool embedded = false, QWidget* parent = nullptr);
    ~TopicPickerSheet() override;

    LearningPathBuilderController& catalog() const { return *catalog_; }
    bool isEmbedded() const { return embedded_; }
    bool isBottomSheet() const;
    QString searchText() const { return searchText_; }
    void setSearchText(const QString& text);
    // Empties the field and the search text; nothing when both are empty.
    void clearSearch();
    // What the content shows now (null when absent).
    QLineEdit* searchField() const { return searchField_; }
    TopicCollectionView* collection() const { return collection_; }
    QWidget* summaryBar() const { return summary_; }
    QWidget* grabber() const { return grabber_; }
    // Columns of the number grid for the available width.
    static int gridColumns(bool embedded, double width);

    QSize sizeHint() const override;
    // The lists scroll: the sheet's height is its share of the window, whatever its content.
    QSize minimumSizeHint() const override { return {0, 0}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildTabs();
    QWidget* buildContent();
    QWidget* buildIndexContent();
    // The error state of a failed catalogue load, with its retry.
    QWidget* catalogueError(const Failure& failure);
    QWidget* buildDistinctive();
    QWidget* buildSummary();
    void refilter();

    std::shared_ptr<LearningPathBuilderController> catalog_;
    TopicPickerCallbacks callbacks_;
    bool embedded_;
    QString searchText_;
    QPointer<QLineEdit> searchField_;
    QPointer<TopicCollectionView> collection_;
    QList<RootTopicItemModel> shownTopics_;  // before the search filter
    QWidget* body_ = nullptr;
    QWidget* grabber_ = nullptr;
    QWidget* topGap_ = nullptr;
    QWidget* summary_ = nullptr;
};

// Opens the sheet from the end edge from 840 wide, as a bottom sheet below; in the review colours
// when the catalogue's purpose is review. Does not wait for it to close.
void presentTopicPicker(std::function<TopicPickerSheet*()> sheet);
// The path screen's entry: a picker over the catalogue with these callbacks, not embedded.
void showTopicPickerSheet(std::shared_ptr<LearningPathBuilderController> catalog, TopicPickerCallbacks callbacks);

// How a dragged stage card is drawn: lift runs 0..1 as the card is picked up (eased out
// quartically); the card grows by 3.5 % about its centre and fades by 6 % at the top.
struct LiftedProxyLook {
    double scale = 1;
    double opacity = 1;
};
LiftedProxyLook liftedReorderProxyLook(double lift);
// The decorator of the stage lists' reorderable columns (platform::ReorderableColumn): paints
// the picture of the dragged card at its place under that look.
void liftedReorderProxy(QPainter& painter, const QPixmap& card, const QRectF& at, double lift);

}  // namespace app
