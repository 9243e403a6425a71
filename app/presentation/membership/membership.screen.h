#pragma once
// "عضويتي": the learner's standing in the star membership. The five levels as a carousel (the
// learner's level in front), a one-time introduction card, and every badge as a medal tile in
// its group. The app bar and the sky behind take the tint of the level card in front and follow
// it while the carousel moves.

#include "app/infrastructure/widgets/painted_button.widget.h"
#include "app/presentation/membership/membership.open.h"
#include "app/data/models/achievements.model.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace app {

class IconButton;
class TierCarousel;

// Medal tiles per row for the body's width: 2 below 600, then 3, and 4 from 794.
int membershipBadgeColumnsFor(double width);
// The tint at a carousel position (0 member … 4 ambassador, fractional between two).
QColor membershipTintAt(bool dark, double position);
// The introduction in the app's information sheet.
void showMembershipIntroSheet();
// A badge group's heading: its title and a hairline to the end of the row.
QWidget* membershipSectionLabel(const QString& title, QWidget* parent);

class BadgeMedalTile : public PaintedButton {
    Q_OBJECT
public:
    static constexpr int kMedalBox = 122;
    explicit BadgeMedalTile(BadgeState badge, QWidget* parent = nullptr);
    const BadgeState& badge() const { return badge_; }
    QRect medalRect() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override { return {140, heightForWidth(140)}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    BadgeState badge_;
    QPixmap medal_;
};

class MembershipIntroCard : public QWidget {
    Q_OBJECT
public:
    explicit MembershipIntroCard(QWidget* parent = nullptr);
    QAbstractButton* closeControl() const { return close_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override { return {560, heightForWidth(560)}; }

signals:
    void dismissed();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QAbstractButton* close_;
};

class MembershipScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAppBar = 56, kSectionsMax = 960, kIntroMax = 600;
    explicit MembershipScreen(QWidget* parent = nullptr);
    ~MembershipScreen() override;
    TierCarousel* carousel() const { return carousel_; }
    MembershipIntroCard* introCard() const { return intro_; }
    QList<BadgeMedalTile*> tiles() const { return tiles_; }
    int columns() const { return columns_; }
    double pagePosition() const { return position_; }
    QColor appBarColor() const;
    QScrollArea* scrollArea() const { return scroll_; }
    AchievementsSummary summary() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void focusInEvent(QFocusEvent*) override;

private:
    void rebuild();
    void buildSections();
    void dismissIntro();
    IconButton* info_ = nullptr;
    IconButton* back_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    TierCarousel* carousel_ = nullptr;
    MembershipIntroCard* intro_ = nullptr;
    QWidget* introBox_ = nullptr;
    QWidget* sections_ = nullptr;
    QList<BadgeMedalTile*> tiles_;
    int columns_ = 0;
    double position_ = -1;
    bool showIntro_ = false;
    bool started_ = false;
    bool rebuildQueued_ = false;
    QObject* watchers_ = nullptr;
};

}  // namespace app
