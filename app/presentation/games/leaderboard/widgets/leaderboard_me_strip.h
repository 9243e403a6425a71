#pragma once
// The player's own standing under a board, the line with the number of players, and the small
// global-rank badge of the games statistics card.

#include <QString>
#include <QWidget>

#include <optional>

namespace app {

class LeaderboardMeStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 68;
    LeaderboardMeStrip(std::optional<qint64> rank, std::optional<qint64> points, QString unit, std::optional<QString> detail,
                       QString hint, QWidget* parent = nullptr);
    bool isRanked() const { return rank_ && *rank_ > 0; }
    QString title() const;
    QString secondLine() const;
    QSize sizeHint() const override { return {360, kHeight}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<qint64> rank_, points_;
    QString unit_;
    std::optional<QString> detail_;
    QString hint_;
};

// Nothing below 1 player.
QWidget* leaderboardTotalLine(qint64 count, const QString& label);

// "#" and the overall rank of the registered statistics controller; hidden while it is unknown.
class GlobalRankBadge : public QWidget {
    Q_OBJECT
public:
    explicit GlobalRankBadge(QWidget* parent = nullptr);
    std::optional<qint64> rank() const { return rank_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<qint64> rank_;
};

}  // namespace app
