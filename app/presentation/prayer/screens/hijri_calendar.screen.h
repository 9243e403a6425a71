#pragma once
// One Hijri month at a time: a Sunday-first grid with the Gregorian day under each day, today,
// the selection, Fridays and the occasions marked; the selected day in both calendars and the
// month's occasions. Months change with two buttons, Left and Right (by reading direction, no
// modifiers), a horizontal swipe; a tap on the month's name goes back to today. The dates are
// the Umm al-Qura table's (platform/calendar), 1356 to 1500: the month before Muharram 1356 and
// the one after Dhu al-Hijjah 1500 are not offered.

#include "platform/calendar/hijri_calendar.h"

#include <QWidget>

#include <array>
#include <optional>

class QGraphicsOpacityEffect;
class QVBoxLayout;

namespace platform {
class TweenRunner;
}

namespace app {

class PrayerToolPage;
class PrayerTapTarget;

struct HijriOccasion {
    int month;
    int day;
    const char* title;
    int kind;  // 0 feasts (green), 1 notable days and nights (accent), 2 beginnings (primary)
};

// The grid's cell height in the side-by-side layout.
struct HijriGridMetrics {
    double cellHeight = 44;
    static HijriGridMetrics fit(double height, double width);
    double width() const;
};

class HijriCalendarScreen : public QWidget {
    Q_OBJECT
public:
    static const std::array<HijriOccasion, 10> kOccasions;
    static const std::array<const char*, 12> kHijriMonths;
    static const std::array<const char*, 7> kWeekdays;  // from Sunday
    static constexpr double kSwipeVelocity = 120;
    static constexpr int kChangeMs = 260;

    explicit HijriCalendarScreen(QWidget* parent = nullptr);
    ~HijriCalendarScreen() override;

    // Moves the displayed month by ±1; false (and nothing changes) past either end of the range.
    bool changeMonth(int delta);
    bool canChange(int delta) const;
    void selectDay(int day);
    void goToToday();
    // A drag over the calendar that ended at this horizontal velocity (px/s; right is positive).
    void endSwipe(double velocityX);

    const platform::HijriDate& today() const { return today_; }
    int year() const { return year_; }
    int month() const { return month_; }
    platform::HijriDate selected() const { return {selYear_, selMonth_, selDay_}; }
    // The number of empty cells before day 1 (Sunday 0 … Saturday 6).
    int leadingBlanks() const;
    int days() const;
    QString gregorianRange() const;
    static std::optional<HijriOccasion> occasionOn(int month, int day);
    QList<HijriOccasion> monthOccasions() const;
    bool isSideBySide() const { return sideBySide_; }
    // The day cells of the displayed month, day 1 first.
    QList<PrayerTapTarget*> dayCells() const { return cells_; }
    QWidget* calendar() const { return calendar_; }
    QWidget* previousButton() const { return previous_; }
    QWidget* nextButton() const { return next_; }
    PrayerTapTarget* monthTitle() const { return title_; }
    int rebuildCount() const { return rebuilds_; }

protected:
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent*) override;

private:
    void rebuild(bool animate);
    QWidget* buildNavigator(bool reserveTodayPill);
    QWidget* buildCalendar(double cellWidth);
    QWidget* buildSelectedCard();
    QWidget* buildOccasions(bool withEmptyText);

    platform::HijriDate today_;
    int year_ = 0, month_ = 0;
    int selYear_ = 0, selMonth_ = 0, selDay_ = 0;
    PrayerToolPage* page_;
    bool sideBySide_ = false;
    double builtWidth_ = -1, builtHeight_ = -1;
    QWidget* calendar_ = nullptr;
    QWidget* previous_ = nullptr;
    QWidget* next_ = nullptr;
    PrayerTapTarget* title_ = nullptr;
    QList<PrayerTapTarget*> cells_;
    QGraphicsOpacityEffect* fade_ = nullptr;
    platform::TweenRunner* change_ = nullptr;
    int rebuilds_ = 0;
    // The drag under way over the calendar.
    bool dragging_ = false;
    QPointF dragStart_;
    QPointF dragLast_;
    qint64 dragLastMs_ = 0;
    quint64 dragLastStamp_ = 0;
    double dragVelocity_ = 0;
};

}  // namespace app
