#pragma once
// The countdown timer of the prayer tools: five preset durations or a number of minutes typed
// in, start, pause and reset, and the time left in a ring that empties as it runs; "انتهى الوقت"
// when it reaches zero. It counts ticks of its own one-second ticker on the process clock (a
// pause drops the fraction of a second since the last tick) and stops when the page closes.

#include <QWidget>

#include <array>

class QLineEdit;

namespace app {

class ToolPillButton;
class PrayerToolPage;
class ToolRoundButton;

class PrayerTimerScreen : public QWidget {
    Q_OBJECT
public:
    struct Preset {
        const char* label;
        qint64 seconds;
    };
    static const std::array<Preset, 5> kPresets;
    // The longest custom entry: 99:59:00.
    static constexpr qint64 kMaxMinutes = 5999;

    explicit PrayerTimerScreen(QWidget* parent = nullptr);
    ~PrayerTimerScreen() override;

    void _setPreset(qint64 seconds);
    void _addCustom();
    void _toggle();
    void _reset();
    static QString _fmt(qint64 seconds);
    // "جارٍ العد التنازلي...", "اختر مدة" or "متوقف".
    QString statusText() const;
    // The custom row spans the width on compact widths, else at most 440.
    static double customRowWidth(double available);

    qint64 remaining() const { return remaining_; }
    qint64 total() const { return total_; }
    bool running() const { return running_; }
    double progress() const;
    QLineEdit* minutesField() const { return field_; }
    ToolRoundButton* startButton() const { return start_; }
    ToolRoundButton* resetButton() const { return resetButton_; }
    QList<ToolPillButton*> presetButtons() const { return presets_; }
    ToolPillButton* setButton() const { return set_; }
    QWidget* ring() const { return ring_; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void cancelTicker();
    void schedule();
    void tick();
    void sync();

    PrayerToolPage* page_;
    QWidget* ring_ = nullptr;
    ToolRoundButton* start_ = nullptr;
    ToolRoundButton* resetButton_ = nullptr;
    QList<ToolPillButton*> presets_;
    QWidget* customRow_ = nullptr;
    QLineEdit* field_ = nullptr;
    ToolPillButton* set_ = nullptr;
    qint64 remaining_ = 0;
    qint64 total_ = 0;
    bool running_ = false;
    quint64 ticker_ = 0;
};

}  // namespace app
