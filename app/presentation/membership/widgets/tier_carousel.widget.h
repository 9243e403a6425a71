#pragma once
// The five membership levels side by side as cards in a paged carousel, opened on the learner's
// level: swiped, stepped by the arrows on wide windows and by Left and Right (in reading
// direction), and opened by a tap, Enter or Space into the level's details: the same card above
// a panel that unfolds with what the level means for the learner.

#include "app/data/models/achievements.model.h"
#include "app/presentation/membership/widgets/membership_cards.widget.h"
#include "platform/views/ticker.h"

#include <QImage>
#include <QWidget>

#include <optional>

namespace platform {
class PageView;
struct Transition;
}

namespace app {

class IconButton;

// The share of the carousel's width one card page takes.
double membershipTierViewportFraction(double width);
// The level's page: member 0 … ambassador 4.
int tierIndexOf(MembershipLevel level);
MembershipLevel tierAt(int index);

class TierCarousel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 156, kSideInset = 56, kCompactBelow = 600, kStepMs = 320;

    TierCarousel(const AchievementsSummary& summary, std::optional<QString> userName, QWidget* parent = nullptr);
    // New stars: the cards show them; the current level stays the one of the first build.
    void setSummary(const AchievementsSummary& summary, std::optional<QString> userName);
    int currentIndex() const { return currentIndex_; }
    CardStatus statusOf(int index) const;
    int pageIndex() const;
    double pagePosition() const;
    platform::PageView* pager() const { return pager_; }
    IconButton* arrow(bool left) const { return left ? leftArrow_ : rightArrow_; }
    bool focusRingShown() const { return focusRing_; }
    void stepTowards(bool left);
    // Takes the keyboard when wide and no other control holds it; true when it has it.
    bool claimFocus();
    void openDetails(int index);
    QSize sizeHint() const override { return {600, kHeight}; }

signals:
    void positionChanged(double position);

protected:
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    platform::PageView* newPager();
    void followPager();
    void buildPages();
    void arrange();
    void updateArrows();
    AchievementsSummary summary_;
    std::optional<QString> userName_;
    int currentIndex_ = 0;
    platform::PageView* pager_ = nullptr;
    IconButton* leftArrow_ = nullptr;
    IconButton* rightArrow_ = nullptr;
    bool focusRing_ = false;
};

// One stat of the details panel, as the rows show it.
struct TierDetailRow {
    enum class Kind { stat, reward, divider, axis } kind = Kind::stat;
    QString icon, text;
    QRgb iconColor = 0;  // 0: the palette's secondary colour; 1: its accent
    std::optional<double> meter;
    int stars = 0, maximum = 0;  // axis rows
};
// The details' see-through route: it fades in over 430 ms and out over 340.
platform::Transition tierDetailsTransition();

QList<TierDetailRow> tierDetailRows(MembershipLevel level, CardStatus status, const AchievementsSummary& summary);

class TierDetailsView : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kUnfoldMs = 720, kUnfoldDelayMs = 380;
    static constexpr double kBlurSigma = 7;
    TierDetailsView(MembershipLevel level, CardStatus status, const AchievementsSummary& summary, std::optional<QString> userName,
                    QImage behind, QWidget* parent = nullptr);
    const QList<TierDetailRow>& rows() const { return rows_; }
    double unfold() const { return unfold_; }
    QRectF panelRect() const;
    GemMembershipCard* card() const { return card_; }
    // Flies the card in from the carousel's card (window coordinates); it shows once landed.
    void flyFrom(QRect fromInWindow, int ms);
    bool isCardFlying() const;
    QSize sizeHint() const override { return {100000, 100000}; }

protected:
    void showEvent(QShowEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    double rowsHeight() const;
    void close();
    MembershipLevel level_;
    CardStatus status_;
    QList<TierDetailRow> rows_;
    BlurredBackdrop backdrop_;
    GemMembershipCard* card_ = nullptr;
    CardShadowBox* cardBox_ = nullptr;
    platform::Ticker ticker_{this};
    double unfold_ = 0;
    bool started_ = false;
};

}  // namespace app
