#pragma once
// The results of the search across every index: a status line while the indexes are walked, a
// card per root with the places it was found (grouped by index, topical indexes first, long
// groups collapsed), and the empty state; plus the two chips that leave a pinned place.

#include "app/presentation/root_index/index_arrangement.h"
#include "app/presentation/root_index/index_cursor.h"
#include "app/presentation/root_index/models/root_index_models.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QScrollArea;
class QVBoxLayout;

namespace app {

class RootIndexController;

// One row of a hit's places: a single place, or a group of more than 3 places of one index.
struct LocationRow {
    GlobalHitLocation location;
    int count = 1;  // above 1 for a collapsed row
};
QList<LocationRow> globalLocationRows(const QList<GlobalHitLocation>& locations);

class GlobalSearchResultsView : public QWidget {
    Q_OBJECT
public:
    GlobalSearchResultsView(std::shared_ptr<RootIndexController> controller, bool standalone, IndexLayout layout,
                            IndexCursorColumn column, QWidget* parent = nullptr);
    ~GlobalSearchResultsView() override;
    QString statusText() const;
    int cardCount() const { return cards_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void rebuild();
    QWidget* hitCard(const GlobalRootHit& hit, int index);
    void openHit(const GlobalRootHit& hit);

    std::shared_ptr<RootIndexController> controller_;
    bool standalone_;
    IndexLayout layout_;
    IndexCursorColumn column_;
    QScrollArea* area_;
    QWidget* content_ = nullptr;
    int cards_ = 0;
    int cursor_ = -1;
    QList<QWidget*> cardWidgets_;
    QPointer<IndexCursorColumns> columns_;
};

// "عرض كل المطابقات" while a root is pinned.
QWidget* showAllMatchesChip(std::shared_ptr<RootIndexController> controller, QWidget* parent = nullptr);
// "كل نتائج البحث" while a place of the results is open.
QWidget* backToResultsChip(std::shared_ptr<RootIndexController> controller, QWidget* parent = nullptr);

}  // namespace app
