#pragma once
// The reader's chrome: a band along the top of the page area (back or leave, the surah of the
// current page) and one along the bottom (the juz and the page number, and the way back to the
// app). Both follow the chrome-visible flag, sliding out by 1.6 of their height and fading over
// 250 ms (at once with reduced motion), and take no pointer while hidden. The bands are painted
// in the page theme's background and rule colours, flat or as a soft scrim by the chrome layout.

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace platform {
class TweenRunner;
}

namespace app {

class IconButton;
class MushafController;
class MushafViewController;
class MushafPageService;

class MushafChromeBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTopRow = 48;
    static constexpr int kBottomRow = 56;

    MushafChromeBar(bool atTop, QWidget* parent = nullptr);

    bool atTop() const { return atTop_; }
    // 0 hidden .. 1 shown; the owner moves the bar by it.
    double shown() const { return shown_; }
    void setShown(double t);
    void setFlat(bool flat) {
        flat_ = flat;
        update();
    }
    bool flat() const { return flat_; }
    int rowHeight() const { return atTop_ ? kTopRow + 10 : kBottomRow + 8; }
    // The line drawn in the middle of the band, in the page's ink.
    void setText(QString text);
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool atTop_;
    bool flat_ = true;
    double shown_ = 1;
    QString text_;
};

class MushafChromeOverlay : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kSlideMs = 250;

    // The bars are made as children of area and placed over it by place().
    MushafChromeOverlay(QWidget* area, QObject* parent = nullptr);
    ~MushafChromeOverlay() override;

    // Lays the bars along the area's edges for the current slide.
    void place();

    MushafChromeBar* topBar() const { return top_; }
    MushafChromeBar* bottomBar() const { return bottom_; }
    IconButton* backButton() const { return back_; }
    IconButton* leaveButton() const { return leave_; }
    QString surahText() const { return top_->text(); }
    QString placeText() const { return bottom_->text(); }
    // The slide's value: 1 while the chrome shows, 0 once it is hidden.
    double shown() const { return top_->shown(); }

private:
    void follow(bool visible);
    QCoro::Task<> refreshLabels(int page);
    void leave();

    QWidget* area_;
    MushafController* reader_ = nullptr;
    MushafViewController* view_ = nullptr;
    MushafPageService* pages_ = nullptr;
    MushafChromeBar* top_ = nullptr;
    MushafChromeBar* bottom_ = nullptr;
    IconButton* back_ = nullptr;
    IconButton* leave_ = nullptr;
    platform::TweenRunner* tween_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    int labelledPage_ = 0;
};

}  // namespace app
