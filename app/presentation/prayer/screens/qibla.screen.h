#pragma once
// The qibla direction from the prayer place: the bearing in degrees clockwise from true north,
// a fixed dial with north at the top and a needle along the bearing, and a chip that tells the
// user how to face it by hand (no device heading is read). The bearing is the prayer
// controller's; while it has none the page says so.

#include <QWidget>

#include <optional>

namespace app {

class PrayerController;
class PrayerToolPage;

// One of the eight Arabic direction names for a bearing (any real number of degrees).
QString qiblaBearingName(double degrees);
// Half away from zero, as every rounding of the page.
long qiblaRounded(double degrees);

class QiblaScreen : public QWidget {
    Q_OBJECT
public:
    struct Layout {
        bool row = false;
        double compass = 280;     // the dial's side
        double infoWidth = 0;     // the information column beside it (row only)
    };
    static Layout layoutFor(double width, double height);

    explicit QiblaScreen(QWidget* parent = nullptr);

    // What the body shows: "message" or "compass".
    QString state() const;
    QWidget* compass() const { return compass_; }
    const Layout& currentLayout() const { return layout_; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void rebuild();

    PrayerController* controller_;
    PrayerToolPage* page_;
    QWidget* compass_ = nullptr;
    Layout layout_;
    std::optional<double> shownBearing_;
    bool built_ = false;
};

}  // namespace app
