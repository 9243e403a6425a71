#pragma once
// The prayer screen's day card: a sky of the next prayer behind the date line, the weekday
// picture, the six times (the next one boxed) and the deep-violet strip with the countdown and
// how far the current interval has run. Painted in one widget: only the strip repaints each
// second. In skeleton mode texts become bones and the picture a placeholder box.

#include "app/data/models/prayer.model.h"

#include <QWidget>

#include <chrono>
#include <optional>

namespace app {

class PrayerController;
class PrayerRemaining;

// The sky of the card by next prayer key ("Fajr" and none share one): two colours and an
// optional sun glow, and the three gradient stops for a theme.
struct PrayerSky {
    QColor first, second;
    std::optional<QColor> glow;
    static PrayerSky of(const std::optional<QString>& nextKey);
    QList<QColor> stops(bool dark) const;
};

// The weekday picture under "assets/days/" and its Arabic name (Monday is 1).
QString weekdayArtPath(int dayOfWeek);
QString weekdayName(int dayOfWeek);

// 1 − remaining ÷ (next − previous), on the place's clock; 0 when a time cannot be read.
double prayerIntervalProgress(const PrayerController& controller, const PrayerTimesModel& times,
                              const std::optional<QString>& nextKey, std::chrono::milliseconds remaining);

class PrayerDayCard : public QWidget {
    Q_OBJECT
public:
    // skeleton: the placeholder day, frozen at zero. Otherwise it follows the controller.
    PrayerDayCard(PrayerController* controller, bool skeleton, QWidget* parent = nullptr);

    // The skeleton's placeholder day (all times "00:00").
    static PrayerTimesModel placeholder(QDate today);

    bool isSkeleton() const { return skeleton_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Where the strip is (tests and the repaint bound).
    QRect stripRect() const;
    // What the strip shows now.
    QString headingText() const;
    std::chrono::milliseconds shownRemaining() const;
    double shownProgress() const;
    std::optional<QString> shownNextKey() const;
    int stripRepaints() const { return stripRepaints_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const PrayerTimesModel* times() const;
    void paintSky(QPainter& p, const QRectF& card, bool dark);
    void paintDateLine(QPainter& p, const QRectF& row);
    void paintDayArt(QPainter& p, const QRectF& box);
    void paintTimes(QPainter& p, const QRectF& row);
    void paintStrip(QPainter& p, const QRectF& strip);

    PrayerController* controller_;
    bool skeleton_;
    PrayerTimesModel placeholder_;
    PrayerRemaining* remaining_ = nullptr;
    int stripRepaints_ = 0;
};

}  // namespace app
