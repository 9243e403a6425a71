#pragma once
// The rows of a leaderboard: one player's card with the rank badge, the name (and "أنت"), the
// country and detail line and the points; the podium of the first three; and the painting steps
// the rows and the player's strip share.

#include "app/presentation/shared/games/leaderboard.style.h"

#include <QList>
#include <QWidget>

#include <optional>

class QPainter;
class QPen;

namespace app {

// A rect laid out from the start side of w (the right in right-to-left).
QRectF leaderboardFromStart(const QWidget* w, QRectF r);

// `spread` rings of the colour at `alpha` around the rounded box, each a pixel wider and lower.
void drawLeaderboardGlow(QPainter& p, const QRectF& r, double radius, QColor color, int spread, double alpha);
// `spread` rings of the colour at `alpha` around the circle.
void drawLeaderboardDiscGlow(QPainter& p, const QRectF& circle, QColor color, int spread, double alpha);

// The named icon filled with one colour, drawn into r (rendered at twice its size).
void drawLeaderboardIcon(QPainter& p, const QString& name, const QRectF& r, QColor color);

// A row's rounded card: its border, an opaque base under the fill when given, and its fill.
void drawLeaderboardCard(QPainter& p, const QRectF& r, double radius, const QPen& border, std::optional<QColor> base,
                         const QColor& fill);

// The points over their unit at the end of row, `padding` from its end and `inset` from its top
// and bottom; returns the column's width.
struct LeaderboardPoints {
    QString points;
    double size;
    QColor color;
    QString unit;
    double unitSize;
};
double drawLeaderboardPoints(QPainter& p, const QWidget* row, const LeaderboardPoints& points, double padding, double inset);

class RankBadge : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 38;
    RankBadge(qint64 rank, std::optional<QColor> medal, int side = kSide, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {side_, side_}; }
    static void paint(QPainter& p, const QRectF& r, qint64 rank, const std::optional<QColor>& medal);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    qint64 rank_;
    std::optional<QColor> medal_;
    int side_;
};

class YouBadge : public QWidget {
    Q_OBJECT
public:
    explicit YouBadge(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    static QSizeF sizeFor(const QFont& font);
    static void paint(QPainter& p, const QRectF& r);

protected:
    void paintEvent(QPaintEvent*) override;
};

class LeaderboardRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 68;
    LeaderboardRow(LeaderboardRowModel row, QString unit, QWidget* parent = nullptr);
    void setRow(LeaderboardRowModel row);
    const LeaderboardRowModel& row() const { return row_; }
    // The second line as shown: country label, dot, detail.
    QString secondLine() const;
    QSize sizeHint() const override { return {360, kHeight}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    LeaderboardRowModel row_;
    QString unit_;
};

class LeaderboardPodium : public QWidget {
    Q_OBJECT
public:
    // The first three rows of the board (fewer leave their columns empty).
    LeaderboardPodium(QList<LeaderboardRowModel> rows, QString unit, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    const QList<LeaderboardRowModel>& rows() const { return rows_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void paintStep(QPainter& p, const QRectF& column, const LeaderboardRowModel& row, QColor color, double stepHeight,
                   bool champion);
    QList<LeaderboardRowModel> rows_;
    QString unit_;
};

}  // namespace app
