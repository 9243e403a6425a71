#pragma once
// The parts of the badge medal screen below or beside its medal: the heading (title, caption,
// the completed pill), the four milestones with their state, and the calls to action. They sit
// on the screen's own dark stage, so their colours are fixed rather than the theme's.

#include "app/data/models/achievements.model.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

namespace app {

class KitButton;

class MedalHeading : public QWidget {
    Q_OBJECT
public:
    explicit MedalHeading(BadgeState badge, QWidget* parent = nullptr);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override { return {360, heightForWidth(360)}; }
    bool showsCompletePill() const { return badge_.complete(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    BadgeState badge_;
};

// One milestone as the panel shows it.
struct MilestoneRow {
    int target = 0;
    bool reached = false, current = false, labelled = false;
    QString label;
    // The counter of the current, unlabelled milestone: "⁦value / target⁩"; empty otherwise.
    QString counter;
    double opacity = 1;
    static MilestoneRow of(const BadgeState& badge, int index);
};

class MilestonePanel : public QWidget {
    Q_OBJECT
public:
    MilestonePanel(BadgeState badge, QColor accent, QWidget* parent = nullptr);
    const QList<MilestoneRow>& rows() const { return rows_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {200, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    BadgeState badge_;
    QColor accent_;
    QList<MilestoneRow> rows_;
};

// A call to action of the badge screen: its label then its icon, on a pill filled in the accent
// (primary) or outlined in it (secondary).
KitButton* medalCtaButton(const QString& label, const QString& icon, QColor accent, bool secondary, QWidget* parent = nullptr);

// The chip that opens the badges page: a medal and its label on a pill in the accent.
KitButton* allBadgesChip(QColor accent, QWidget* parent = nullptr);

}  // namespace app
