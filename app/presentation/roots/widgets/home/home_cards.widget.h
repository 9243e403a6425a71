#pragma once
// The cards of the roots home: the legend of the three leaf levels, the guest card and the
// progress card (learned words and streak, the word map, today's mission with its ring, and the
// nearest star). The membership card is in widgets/membership.

#include "app/data/models/achievements.model.h"
#include "app/data/models/learning_progress.model.h"
#include "app/presentation/roots/widgets/home/roots_home_logic.h"
#include "platform/views/ticker.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

namespace app {


class HomeLevelLegend : public QWidget {
    Q_OBJECT
public:
    explicit HomeLevelLegend(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {320, 18}; }

protected:
    void paintEvent(QPaintEvent*) override;
};

class HomeGuestCard : public QWidget {
    Q_OBJECT
public:
    explicit HomeGuestCard(QWidget* parent = nullptr);
    QAbstractButton* signInButton() const { return signIn_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QAbstractButton* signIn_;
};

// The ring of today's roots against the goal, filling over 800 ms whenever the count changes.
class DailyRing : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 44;
    static constexpr qint64 kFillMs = 800;
    DailyRing(int learnedToday, int goal, QColor colour, QWidget* parent = nullptr);
    double progress() const { return progress_; }
    QSize sizeHint() const override { return {kSize, kSize}; }
    // The painter of the ring: a track and, above 0, an arc from the top, clockwise.
    static void paintRing(QPainter& p, QRectF box, double progress, QColor main, QColor track);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int today_, goal_;
    QColor colour_;
    double progress_ = 0;
    platform::TweenRunner runner_{this};
};

class ProgressCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 158;
    ProgressCard(int learnedCount, QList<ProgressLevel> progress, int learnedToday, int dailyGoal, QWidget* parent = nullptr);
    bool goalReached() const { return today_ >= goal_; }
    QString missionSubtitle() const;
    QString missionSpokenLabel() const;
    QString statsSpokenLabel() const;
    // Reading only, understanding and mastery, as the word map counts them.
    struct Rings {
        int reading = 0, understanding = 0, mastery = 0;
    };
    static Rings ringsOf(const QList<ProgressLevel>& progress);
    QSize sizeHint() const override { return {360, kHeight}; }
    QAbstractButton* statsTile() const { return stats_; }
    QAbstractButton* missionTile() const { return mission_; }
    QAbstractButton* starTile() const { return star_; }
    QAbstractButton* mapTile() const { return map_; }
    // The heatmap's level rings on the map tile.
    QWidget* mapRings() const { return mapRings_; }
    // The badge closest to its next star, none when every badge is complete.
    const std::optional<BadgeState>& nearestStar() const { return nearest_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    int count_, today_, goal_, streak_;
    Rings rings_;
    QAbstractButton* stats_;
    QAbstractButton* map_;
    QAbstractButton* mission_;
    QAbstractButton* star_;
    DailyRing* ring_;
    QWidget* mapRings_;
    std::optional<BadgeState> nearest_;
};

}  // namespace app
