#pragma once
// A board's paged list: the board error and a header, the podium of the first three, one row per
// other player (built only as they scroll into view) and the footer. A drag down at the top
// (mouse or touch) refreshes; coming within 320 px of the end asks for the next page.

#include "app/data/models/challenge.model.h"
#include "app/presentation/shared/games/leaderboard.style.h"
#include "platform/views/ticker.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace app {

class LeaderboardRow;

class LeaderboardListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 720;
    static constexpr int kLoadMoreDistance = 320;
    static constexpr int kRowGap = 8;
    // The pull, after its resistance, that refreshes (a drag of about 96 px).
    static constexpr int kPullThreshold = 48;

    struct Input {
        QList<LeaderboardRowModel> rows;
        QString unit = kLeaderboardUnit;
        bool hasMore = false;
        bool loadingMore = false;
        std::optional<ChallengesError> moreError;
        std::optional<ChallengesError> error;
        std::function<QCoro::Task<>()> refresh;
        std::function<void()> loadMore;
        std::function<QWidget*()> header;
    };

    explicit LeaderboardListView(QWidget* parent = nullptr);
    ~LeaderboardListView() override;
    void setInput(Input input);
    const Input& input() const { return input_; }

    // Row widgets that exist now (tests: rows are built lazily).
    int builtRowCount() const { return int(rows_.size()); }
    QList<LeaderboardRow*> builtRows() const;
    QWidget* podium() const { return podium_; }
    QWidget* footer() const { return footer_; }
    QWidget* topBlock() const { return top_; }
    bool isRefreshing() const { return refreshing_; }
    double pullDistance() const { return pull_; }
    int contentHeight() const;
    // Runs the refresh as the pull gesture does.
    void refreshNow();

protected:
    void resizeEvent(QResizeEvent*) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    bool viewportEvent(QEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void rebuildBlocks();
    void relayout();
    void onScroll();
    int listRows() const;
    int rowsTop() const;
    QRect contentRect(int y, int height) const;
    void dragTo(double y);
    void endDrag();

    Input input_;
    QPointer<QWidget> top_, podium_, footer_;
    QHash<int, LeaderboardRow*> rows_;
    QList<LeaderboardRow*> spare_;
    bool refreshing_ = false;
    std::optional<double> dragStart_;
    double pull_ = 0;
    platform::Ticker spin_{this};
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace app
