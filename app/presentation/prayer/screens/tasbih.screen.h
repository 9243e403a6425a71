#pragma once
// The prayer-bead counter: free counting in rounds of 33, stored after every count and reset
// ("tasbih_count", "tasbih_rounds"), or one of four remembrances counted down from its goal to a
// done state that ignores further taps and ends with a haptic pattern. The ring counts on a tap,
// a click, Space or Enter, and pulses on each count.

#include <QPointer>
#include <QWidget>

#include <array>

namespace app {

class PrayerTapTarget;
class PrayerToolPage;
class TasbihService;

class TasbihScreen : public QWidget {
    Q_OBJECT
public:
    struct Preset {
        const char* text;
        int goal;
    };
    static const std::array<Preset, 4> kPresets;
    static constexpr int kRound = 33;
    static constexpr qint64 kPulseMs = 180;
    static constexpr qint64 kCelebrateGapMs = 90;

    struct Layout {
        bool row = false;
        double ring = 234;
        double presetWidth = 0;
    };
    static Layout layoutFor(double width, double height);

    explicit TasbihScreen(QWidget* parent = nullptr);
    ~TasbihScreen() override;

    void _tap();
    void _selectDhikr(int index);
    void _reset();

    bool isFree() const { return selected_ < 0; }
    int goal() const;
    int count() const;
    double progress() const;
    bool isDone() const { return !isFree() && remaining_ == 0; }
    int freeCount() const { return freeCount_; }
    int freeRounds() const { return freeRounds_; }
    int selected() const { return selected_; }
    int remaining() const { return remaining_; }
    // The label under the number.
    QString ringLabel() const;
    // The ring's scale now (1 − 0.12 × sin(π t) while pulsing).
    double pulseScale() const;
    PrayerTapTarget* ring() const { return ring_; }
    QList<PrayerTapTarget*> presetTiles() const { return tiles_; }
    QWidget* resetButton() const { return resetButton_; }
    const Layout& currentLayout() const { return layout_; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void persist();
    void celebrate();
    void pulse();
    void rebuild();
    void sync();

    TasbihService* counts_;
    PrayerToolPage* page_;
    QWidget* resetButton_ = nullptr;
    PrayerTapTarget* ring_ = nullptr;
    QList<PrayerTapTarget*> tiles_;
    QList<QPointer<QWidget>> tileFaces_;
    QList<QWidget*> stats_;
    Layout layout_;
    bool built_ = false;
    int freeCount_ = 0;
    int freeRounds_ = 0;
    int selected_ = -1;
    int presetGoal_ = 0;
    int remaining_ = 0;
    qint64 pulseStart_ = -1;
    quint64 pulseFrame_ = 0;
    QObject* celebration_ = nullptr;
};

}  // namespace app
