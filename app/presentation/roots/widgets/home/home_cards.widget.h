#pragma once
// The cards of the roots home: the legend of the three leaf levels, the guest card, the
// learner's membership card (level, stars and their progress, a loading look while the stars
// are unknown) and the progress card (learned words and streak, the word map, today's mission
// with its ring, and the badges quarter).

#include "app/data/models/learning_progress.model.h"
#include "app/presentation/roots/widgets/home/roots_home.logic.h"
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

// The learner's own level on the home board, 158 high.
class VelvetMembershipCard : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 158;
    VelvetMembershipCard(HomeMembershipLevel level, int stars, std::optional<QString> name, bool pending,
                         QWidget* parent = nullptr);
    QString title() const;
    QString progressLine() const;
    double fraction() const;
    bool isPending() const { return pending_; }
    QSize sizeHint() const override { return {360, kHeight}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    HomeMembershipLevel level_;
    int stars_;
    std::optional<QString> name_;
    bool pending_;
    double bar_ = 0;
    platform::TweenRunner barRunner_{this};
    platform::Ticker pulse_{this};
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
    QAbstractButton* missionTile() const { return mission_; }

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
};

}  // namespace app
