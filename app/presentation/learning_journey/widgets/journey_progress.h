#pragma once
// The chrome around a single-root deck: a strip with one segment per card coloured by the move
// made on it (a proportional bar above 40 cards), the counts of the moves (and today's learned
// roots outside revision), coloured glows at the column's edges while a card is dragged, and the
// bar of four round move buttons that drive the deck as a drag would.

#include "app/presentation/shared/journey/journey_moves.h"
#include "app/presentation/shared/journey/single_action_button.widget.h"
#include "platform/views/ticker.h"

#include <QAbstractButton>
#include <QPointF>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

namespace app {

class LearningJourneyController;

class JourneyProgressStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxSegments = 40;
    static constexpr int kColourMs = 250;
    explicit JourneyProgressStrip(LearningJourneyController* controller, QWidget* parent = nullptr);
    int cardCount() const;
    bool proportional() const { return cardCount() > kMaxSegments; }
    // The colour segment i is drawn in now (segments only).
    QColor segmentColor(int i) const;
    // The parts of the proportional bar: (colour, count), zero counts left out.
    QList<std::pair<QColor, int>> parts() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor targetColor(int i) const;
    void retarget();
    LearningJourneyController* c_;
    QList<QColor> from_, to_;
    double t_ = 1;
    platform::TweenRunner tween_{this};
};

class SessionStatsRow : public QWidget {
    Q_OBJECT
public:
    explicit SessionStatsRow(LearningJourneyController* controller, QWidget* parent = nullptr);
    // next, revision, skip.
    std::array<int, 3> counts() const;
    bool showsToday() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    LearningJourneyController* c_;
};

struct EdgeGlowIntensities {
    double right = 0, top = 0, bottom = 0;
    bool operator==(const EdgeGlowIntensities&) const = default;
};
EdgeGlowIntensities edgeGlowIntensities(QPointF offset, std::optional<SwipeDeckAction> armed);

class EdgeGlows : public QWidget {
    Q_OBJECT
public:
    explicit EdgeGlows(LearningJourneyController* controller, QWidget* parent = nullptr);
    EdgeGlowIntensities intensities() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    LearningJourneyController* c_;
};

class SingleActionBar : public QWidget {
    Q_OBJECT
public:
    SingleActionBar(LearningJourneyController* controller, std::optional<MoveLabels> labels, bool showKeyHints,
                    QWidget* parent = nullptr);
    SingleActionButton* button(SwipeDeckAction move) const { return buttons_[size_t(move)]; }

private:
    void refresh();
    LearningJourneyController* c_;
    bool ended_;
    std::array<SingleActionButton*, 4> buttons_{};
};

}  // namespace app
