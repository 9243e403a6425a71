#pragma once
// The upper parts of a group's information: the goal's progress (an expandable tile holding the
// ring, the name, the description and the bar), the system badge with the description, the hint
// on editing the roots and the card naming the group's source. Names and descriptions are plain
// text, never markup.

#include <QString>
#include <QWidget>

class QAbstractButton;
class QLabel;

namespace app {

class GroupInfoController;

class GroupAchievement : public QWidget {
    Q_OBJECT
public:
    // The ring
    static constexpr int kRing = 90;
    static constexpr int kRingMargin = 6;
    static constexpr double kTrackStroke = 4;
    static constexpr double kTrackAlpha = 0.24;
    static constexpr double kProgressStroke = 4;
    static constexpr double kCompleteStroke = 6;
    static constexpr int kInner = 75;
    static constexpr double kInnerEndAlpha = 0.10;
    static constexpr int kIcon = 48;
    // The bar
    static constexpr int kBarHeight = 12;
    static constexpr double kBarRadius = 12;

    explicit GroupAchievement(QString tag = {}, QWidget* parent = nullptr);
    // Progress over roots count, 0 without roots, limited to 0..1 for the ring and the bar.
    double fraction() const;
    // The shown percentage, which may pass 100.
    QString percentText() const;
    bool isComplete() const;
    QLabel* percentLabel() const { return percent_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    GroupInfoController* controller() const;
    QString tag_;
    QLabel* name_ = nullptr;
    QLabel* description_ = nullptr;
    QLabel* percent_ = nullptr;
    QWidget* bar_ = nullptr;
};

class GroupHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr double kRadius = 8;
    static constexpr double kTintAlpha = 0.20;
    explicit GroupHeader(QString tag = {}, QWidget* parent = nullptr);
    bool isExpanded() const;
    QAbstractButton* toggle() const { return toggle_; }
    GroupAchievement* achievement() const { return achievement_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QAbstractButton* toggle_ = nullptr;
    QWidget* card_ = nullptr;
    GroupAchievement* achievement_ = nullptr;
};

class GroupSystemInfo : public QWidget {
    Q_OBJECT
public:
    explicit GroupSystemInfo(QString tag = {}, QWidget* parent = nullptr);
    QLabel* descriptionLabel() const { return description_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QLabel* description_ = nullptr;
};

class GroupHintText : public QWidget {
    Q_OBJECT
public:
    explicit GroupHintText(QString tag = {}, QWidget* parent = nullptr);
};

// The card "نوع المجموعة" with the source's name; built only once the name is known.
QWidget* groupSourceCard(GroupInfoController* controller);

}  // namespace app
