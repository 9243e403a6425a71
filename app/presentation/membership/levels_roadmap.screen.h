#pragma once
// "خريطة المستويات": the twelve learned-roots levels of the learning ladder as a path of nodes and
// cards, each with how far the learner has come in it. One column below 900 wide; the three
// stages side by side from 900, each column's rail running unbroken from card to card.

#include "app/data/models/learning_level_progression.model.h"
#include "platform/navigation/nav.h"

#include <QWidget>

class QScrollArea;

namespace app {

inline constexpr const char kLevelsRoadmapScreenRoute[] = "/levels-roadmap";

// One level's tile: the rail with its node and the card.
class LevelNodeTile : public QWidget {
    Q_OBJECT
public:
    // Level index 0 to 11 for a learned count.
    static LevelNodeTile* forLevel(int index, bool hasAbove, bool hasBelow, int learned, bool railFollowsCard = false,
                                   QWidget* parent = nullptr);
    const LearningLevelEntry& entry() const { return entry_; }
    double fraction() const { return fraction_; }
    bool done() const { return fraction_ >= 1; }
    bool inProgress() const { return fraction_ > 0 && fraction_ < 1; }
    bool isTop() const { return isTop_; }
    bool hasAbove() const { return hasAbove_; }
    bool hasBelow() const { return hasBelow_; }
    QString percentText() const;
    QString statusText() const;
    int heightForWidth(int w) const override;
    QSize sizeHint() const override { return {420, height()}; }
    // The fraction of a level's row for a learned count.
    static double fractionFor(int index, int learned);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    LevelNodeTile(LearningLevelEntry entry, double fraction, bool isTop, bool hasAbove, bool hasBelow, bool railFollowsCard, QWidget* parent);
    QColor stageColor() const;
    int cardHeight(int w) const;
    double percentWidth() const;
    double statusHeight(double inner) const;
    LearningLevelEntry entry_;
    double fraction_;
    bool isTop_, hasAbove_, hasBelow_, railFollowsCard_;
};

class LevelsRoadmapScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumnsFrom = 900, kWideMax = 1200, kNarrowMax = 600;
    explicit LevelsRoadmapScreen(QWidget* parent = nullptr);
    // The learned count read when the screen was made: every progress entry.
    int learnedCount() const { return learned_; }
    bool isStaged() const { return staged_; }
    QList<LevelNodeTile*> tiles() const { return tiles_; }
    QScrollArea* scrollArea() const { return scroll_; }
    // The band the levels are laid out in (content coordinates of the scroll area).
    QRect band() const;

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void build(bool staged);
    int learned_ = 0;
    bool staged_ = false;
    bool built_ = false;
    QWidget* bar_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QList<LevelNodeTile*> tiles_;
};

// The route table's entry for "/levels-roadmap".
platform::Page levelsRoadmapPage();

}  // namespace app
