#pragma once
// The launcher's featured strip: the practice hub's entry card alone, or, while a competition is
// loaded (or its load failed, shown with a retry), a looping two-slide carousel (the competition
// card, then the practice card) with two dots below. On the desktop it never moves by itself: a drag, a dot or the arrow keys move it.

#include "app/data/models/competition.model.h"
#include "app/infrastructure/errors/failures.h"
#include "app/presentation/shared/practice/practice_cards.h"
#include "platform/views/page_view.h"

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QMouseEvent;

namespace app {

// The invitation into the current competition: the tag "مسابقة", its name and what to do.
class LearningCompetitionCard : public QWidget {
    Q_OBJECT
public:
    LearningCompetitionCard(CompetitionModel competition, std::function<void()> onTap, QWidget* parent = nullptr);
    const CompetitionModel& competition() const { return competition_; }
    void click();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override { update(); }
    void focusOutEvent(QFocusEvent*) override { update(); }

private:
    CompetitionModel competition_;
    std::function<void()> onTap_;
};

class FeaturedLearningCarousel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 158;
    static constexpr int kSideInset = 16, kMaxWidth = 600, kBottomGap = 16;
    static constexpr int kDotsGap = 10, kDotsHeight = 12;
    static constexpr int kDotsMs = 300, kDotTapMs = 400;
    // Enough pages either way that a learner never reaches an end.
    static constexpr int kLoopPages = 10000;

    FeaturedLearningCarousel(std::function<void()> onCompetition, std::function<void()> onPractice, QWidget* parent = nullptr);

    void setCompetition(std::optional<CompetitionModel> competition);
    // Without a competition, a failed load takes its slide: the error state with the retry.
    void setCompetitionFailure(std::optional<Failure> failure, std::function<void()> retry);
    bool hasCompetition() const { return competition_.has_value(); }
    bool showsCompetitionFailure() const { return !competition_ && failure_.has_value(); }
    // The slide shown: 0 the competition, 1 the practice card (0 without a competition).
    int currentSlide() const;
    void showSlide(int slide);
    platform::PageView* pager() const { return pager_; }
    platform::PageIndicator* dots() const { return dots_; }
    PracticeEntryCard* practiceCard() const { return practice_; }

    int heightForWidth(int) const override;
    bool hasHeightForWidth() const override { return true; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuild();
    QRect slotRect() const;
    QWidget* slide(int index, QWidget* parent);
    bool hasSlides() const { return competition_ || failure_; }
    bool slideMouse(QWidget* slide, QMouseEvent* event);

    std::function<void()> onCompetition_, onPractice_;
    std::optional<CompetitionModel> competition_;
    std::optional<Failure> failure_;
    std::function<void()> retry_;
    QPointer<platform::PageView> pager_;
    QPointer<platform::PageIndicator> dots_;
    QPointer<PracticeEntryCard> practice_;
    // The pointer over a slide, passed on to the pager.
    QPointF slidePress_;
    bool slideDragged_ = false;
    bool releasingAway_ = false;
};

}  // namespace app
