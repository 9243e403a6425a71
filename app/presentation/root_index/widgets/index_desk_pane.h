#pragma once
// The desk, the end column of the root index in the desk arrangement: it reads one root in place
// (a strip with its name, count, level and the open and close buttons over the root's meanings,
// statistics and texts), or, with no root on it, compares the roots of a small open group, sums
// up a larger one, or invites the user to open a group. It scrolls with the arrow and page keys
// and opens the root's page with Enter.

#include "app/presentation/root_index/index_arrangement.h"
#include "app/presentation/root_index/index_cursor.h"
#include "app/presentation/root_index/models/root_index_models.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QScrollArea;

namespace app {

class RootIndexController;

class IndexDeskPane : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMaxContentWidth = 760;
    IndexDeskPane(std::shared_ptr<RootIndexController> controller, std::optional<DrillGroup> group, IndexLayout layout,
                  bool standalone, QWidget* parent = nullptr);
    ~IndexDeskPane() override;
    // Which body shows: "root", "index", "compare" or "group".
    QString bodyKind() const { return kind_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void rebuild();
    QWidget* rootDesk(const DeskRoot& desk);
    QWidget* rootBody(const DeskRoot& desk, const RootSearchResult& entry);
    QWidget* indexCard();
    QWidget* scrolled(QWidget* content);
    void select(const RootModel& root);
    void openFullPage();
    void learn();
    void scrollBy(int delta);

    std::shared_ptr<RootIndexController> controller_;
    std::optional<DrillGroup> group_;
    IndexLayout layout_;
    bool standalone_;
    QWidget* body_ = nullptr;
    QScrollArea* area_ = nullptr;
    QString kind_;
    QPointer<IndexCursorColumns> columns_;
};

// The entries of a small group side by side: two columns from 720 wide, cards 180 high.
class IndexCompareStack : public QWidget {
    Q_OBJECT
public:
    static constexpr double kTwoColumnsFrom = 720;
    static constexpr int kCardHeight = 180;
    IndexCompareStack(std::shared_ptr<RootIndexController> controller, QString title, QList<RootModel> roots,
                      WordCategory category, double width, std::function<void(const RootModel&)> onSelect,
                      QWidget* parent = nullptr);
    int columns() const { return columns_; }

private:
    int columns_ = 1;
};

// The desk's summary of a larger group: its count, a level bar and legend, and the learn button.
class IndexGroupCard : public QWidget {
    Q_OBJECT
public:
    IndexGroupCard(std::shared_ptr<RootIndexController> controller, const DrillGroup& group, const QList<RootModel>& roots,
                   std::function<void()> onLearn, QWidget* parent = nullptr);
    // Roots per rung 0..3.
    const std::array<int, 4>& counts() const { return counts_; }

private:
    std::array<int, 4> counts_{0, 0, 0, 0};
};

}  // namespace app
