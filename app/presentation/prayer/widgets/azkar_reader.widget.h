#pragma once
// The azkar reader: the items of one category as a column of cards with their repetitions
// counted in a tally the owner hands in. A pointer tap counts one and never moves the focus; the
// keyboard (Space, Enter) counts and, once the item is complete, moves on to the next item still
// to count after it (no wrap) and reveals it. Items of a theme without counter are only read.
// Also what the adhkar screens share: a section tab, a theme's label and the load of the azkar.

#include "app/data/models/azkar.model.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace platform {
class IndexedList;
}

namespace app {

class PrayerTapTarget;

// The azkar, or null where the asset could not be read: the reason is logged under `where` and
// the caller's progress indicator stays, so that opening again tries again.
QCoro::Task<AzkarSections> loadAzkarOrNull(QString where);

class AzkarReader : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kHighlightMs = 2500;
    static constexpr int kRevealMs = 350;
    static constexpr double kRevealFraction = 0.08;
    static constexpr int kItemGap = 10;

    AzkarReader(AzkarCategoryPtr category, AzkarThemePtr theme, AzkarTally* tally, std::optional<int> item = std::nullopt,
                double maxWidth = 600, QWidget* parent = nullptr);
    ~AzkarReader() override;

    // Counting of item i: advance on keyboard activation, not on a pointer tap.
    void count(int index, bool advance);
    int progressOf(int index) const;
    bool isComplete(int index) const;
    // The first index after `index` still to count, or none.
    std::optional<int> nextToCount(int index) const;
    void reveal(int index);
    std::optional<int> highlight() const { return highlight_; }

    const AzkarCategoryPtr& category() const { return category_; }
    platform::IndexedList* list() const { return list_; }
    QWidget* card(int index) const;
    int cardCount() const { return int(cards_.size()); }

protected:
    void showEvent(QShowEvent*) override;

private:
    void placeInitially();
    void syncCard(int index);

    AzkarCategoryPtr category_;
    AzkarThemePtr theme_;
    AzkarTally* tally_;
    std::optional<int> item_;
    std::optional<int> highlight_;
    platform::IndexedList* list_;
    QList<QWidget*> cards_;
    bool placed_ = false;
    quint64 highlightTimer_ = 0;
};

// A section tab: a pill, filled with the accent gradient when selected.
class AdhkarSectionChip : public QWidget {
    Q_OBJECT
public:
    AdhkarSectionChip(QString label, bool selected, std::function<void()> onTap, int height, QWidget* parent = nullptr);
    bool isSelected() const { return selected_; }
    QString label() const { return label_; }
    PrayerTapTarget* target() const { return target_; }
    QSize sizeHint() const override;

private:
    QString label_;
    bool selected_;
    PrayerTapTarget* target_;
};

// A theme's label (emoji and title) that does nothing when tapped.
class AzkarThemeChip : public QWidget {
    Q_OBJECT
public:
    explicit AzkarThemeChip(AzkarThemePtr theme, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    AzkarThemePtr theme_;
};

// The emoji in the colour emoji face when there is one.
QFont azkarEmojiFont(const QWidget* w, double size);

}  // namespace app
