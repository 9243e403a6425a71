#pragma once
// The pill above the minimap strip while the user scrubs: the surah of the scrubbed page and the
// page number, centred over the page bubble and kept inside its area. It fades in and out with
// the scrub (scaling from 0.94 about its bottom centre) and never takes a pointer.

#include <QWidget>

namespace platform {
class TweenRunner;
}

namespace app {

class MushafMinimapController;
class MushafPageService;

class MushafScrubCallout : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 40;
    static constexpr int kAbove = 46;
    static constexpr qint64 kFadeMs = 140;
    static constexpr double kHiddenScale = 0.94;
    static constexpr double kRadius = 14;
    static constexpr double kPadX = 15, kPadY = 8;
    static constexpr double kTextSize = 14.5;

    explicit MushafScrubCallout(QWidget* parent = nullptr);

    // The bubble's centre across a callout area this wide.
    static double anchorFor(int page, double width);
    // The pill's left edge for an anchor, in an area of width W.
    static double pillLeft(double anchor, double pillWidth, double W);
    QString text() const;
    double shown() const { return shown_; }
    QRectF pillRect() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void follow();
    int page() const;
    MushafMinimapController* minimap_ = nullptr;
    MushafPageService* pages_ = nullptr;
    platform::TweenRunner* fade_ = nullptr;
    double shown_ = 0;
};

}  // namespace app
