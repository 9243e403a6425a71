#pragma once
// The games hub, the body of the challenges section: a night sky with a field of stars, the
// player's statistics header and one card per game. It lays out in one of three tiers by its
// width (a column up to 560, a wide column up to 720, or header and grid side by side) and
// reloads by pull-to-refresh.

#include "app/infrastructure/widgets/pull_to_refresh.h"
#include "app/presentation/games/games_registry.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QScrollArea;

namespace app {

class GameCard;

enum class GamesHubTier { column, wideColumn, split };

// The hub's geometry for an available width.
struct GamesHubLayout {
    GamesHubTier tier = GamesHubTier::column;
    double side = 20;        // column tiers: the padding each side
    double gutter = 0;       // split: the room beyond 1440, each side
    double panel = 360;      // split: the header's panel width
    double startColumn = 0;  // split: the header column's width
    double contentWidth() const;
    double width = 0;
    static GamesHubLayout forWidth(double width);
};

// The night sky's stars: how many for a size, and where (seed 7: the same size, the same sky).
class StarfieldPainter {
public:
    static constexpr int kSeed = 7;
    static constexpr int kFew = 46, kMany = 160;
    static constexpr double kBaseWidth = 390, kBaseHeight = 844;
    static constexpr double kSkyShare = 0.85;
    struct Star {
        QPointF at;
        double radius, opacity;
    };
    static int starsFor(QSizeF size);
    static QList<Star> starsOf(QSizeF size);
    static void paint(QPainter& p, QSizeF size);
};

// The sky behind the hub: the radial gradient and the stars, drawn once per size.
class GamesNightSky : public QWidget {
    Q_OBJECT
public:
    explicit GamesNightSky(QWidget* parent = nullptr);
    int renders() const { return renders_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage sky_;
    int renders_ = 0;
};

// The grid of game cards: columns that keep each tile at most 200 wide, tiles 236 high, 10 apart.
class GamesGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxTile = 200, kTileHeight = 236, kGap = 10;
    using Open = std::function<void(const GameInfo&)>;
    explicit GamesGrid(Open open, QWidget* parent = nullptr);

    static int columnsFor(int width);
    void setBests(const QHash<QString, qint64>& bests);
    const QList<GameCard*>& cards() const { return cards_; }
    int rebuilds() const { return rebuilds_; }
    std::optional<qint64> bestOf(const QString& gameId) const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void rebuild();
    void place();
    Open open_;
    QHash<QString, qint64> bests_;
    QList<GameCard*> cards_;
    int rebuilds_ = 0;
};

// A rule between parts of the statistics header.
class StatsSectionRule : public QWidget {
    Q_OBJECT
public:
    static constexpr int kThickness = 1, kSpace = 9;
    static constexpr double kOpacity = 0.16;
    explicit StatsSectionRule(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// The statistics header: the games statistics card, a rule and the standing, in one panel.
class GamesHubCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBottomMargin = 14;
    static constexpr QMargins kPadding{13, 12, 13, 10};
    explicit GamesHubCard(QWidget* parent = nullptr);
};

class GamesHubBody : public QWidget {
    Q_OBJECT
public:
    static constexpr double kTopGap = 4;
    static constexpr double kBottomOutsideShell = 100, kBottomGap = 16;
    static constexpr double kSettleGap = 12;
    using Refresh = std::function<QCoro::Task<>()>;
    GamesHubBody(double topInset, Refresh onRefresh, QWidget* header, QWidget* grid, QWidget* parent = nullptr);

    static double bottomReserve(const QWidget* context);
    GamesHubTier tier() const { return layout_.tier; }
    const GamesHubLayout& layout() const { return layout_; }
    QWidget* header() const { return header_; }
    QWidget* grid() const { return grid_; }
    // The list that holds the grid (the only one in the column tiers), and the header's list.
    QScrollArea* gridList() const { return gridArea_; }
    QScrollArea* headerList() const { return headerArea_; }
    PullToRefresh* refresher() const { return refresher_; }
    PullToRefresh* headerRefresher() const { return nullptr; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void arrange();
    void place();
    void pad();
    QScrollArea* makeList(QWidget* content);
    double topInset_;
    Refresh onRefresh_;
    QPointer<QWidget> header_, grid_;
    GamesHubLayout layout_;
    bool arranged_ = false;
    QPointer<QScrollArea> gridArea_, headerArea_;
    QPointer<PullToRefresh> refresher_;
};

// The whole hub, bound to the registered games controller and statistics controller.
class GamesView : public QWidget {
    Q_OBJECT
public:
    explicit GamesView(double topInset, QWidget* parent = nullptr);
    GamesHubBody* body() const { return body_; }
    GamesGrid* grid() const { return grid_; }
    GamesNightSky* sky() const { return sky_; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    GamesNightSky* sky_;
    GamesGrid* grid_;
    GamesHubBody* body_;
};

// What the tools tab's bar offers for the hub: a new fetch of the hub's data (false, and nothing
// done, without the games controller; a failure reaches the caller) and the games settings sheet.
bool hasGamesHub();
QCoro::Task<> refreshGamesHub();
QCoro::Task<> openGamesSettings();

}  // namespace app
