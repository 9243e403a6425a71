#pragma once
// The reader's floating recitation player. At rest it is compact (the play circle and the chosen
// reciter); while a recitation is active it widens to stop and previous on the start side and
// next, speed and options on the end side, and a chip beside it leads back to the recited verse
// once the reader stopped following. It keeps no state of its own: everything comes from the
// audio service and the highlight controller, and every control calls one of them or opens one
// of the two player sheets.

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QGraphicsOpacityEffect;

namespace platform {
class TweenRunner;
}

namespace app {

class MushafAudioService;
class MushafAudioHighlightController;
class MushafChromeOverlay;
class GlassSurface;
enum class MushafAudioState;

namespace player_pill {
class SlotSwitcher;
class PlayCircle;
class SpeedChip;
class ReciterButton;
}  // namespace player_pill

class MushafPlayerPill : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 480;
    static constexpr int kSide = 16;
    // Above the chrome's bottom row: its inset, its height and a gap.
    static constexpr int kBottom = 16 + 56 + 16;
    // The pill's own height at rest: its controls and padding, without the shadow or the chip.
    static int restingHeight();
    static constexpr double kSlide = 1.6;

    explicit MushafPlayerPill(QWidget* parent = nullptr);
    ~MushafPlayerPill() override;

    // Stands a pill over the chrome's page area, above its bottom row, sliding and fading with
    // the chrome. The pill belongs to the area.
    static MushafPlayerPill* mountOver(MushafChromeOverlay* chrome);

    // A recitation is active (neither idle nor in error).
    bool isActive() const;
    QString startSlotKey() const;
    QString endSlotKey() const;
    QString resumeKey() const;
    bool resumeChipShown() const;
    QAbstractButton* playCircle() const;
    // The buttons of the slots by their object names ("mushaf.player.stop" and the like), when
    // shown.
    QAbstractButton* control(const QString& name) const;
    QWidget* surface() const;
    // The width the pill's glass is drawn at (animated towards its content's).
    int drawnWidth() const;
    QString reciterLabel() const;
    QString speedLabel() const;

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void refresh();
    void refreshResume();
    void relayout();
    void morphTo(QSize target);
    int chipGap() const;
    // Puts the pill's glass and the chip beside it in a width of w.
    void arrange(int w);
    void place();
    bool reduceMotion() const;

    MushafAudioService* audio_ = nullptr;
    MushafAudioHighlightController* highlight_ = nullptr;
    QPointer<MushafChromeOverlay> chrome_;
    player_pill::SlotSwitcher* resume_ = nullptr;
    GlassSurface* surface_ = nullptr;
    QWidget* body_ = nullptr;
    QWidget* row_ = nullptr;
    player_pill::SlotSwitcher* start_ = nullptr;
    player_pill::PlayCircle* circle_ = nullptr;
    player_pill::SlotSwitcher* end_ = nullptr;
    platform::TweenRunner* morph_ = nullptr;
    QSize bodySize_;
    QSize morphTarget_;
    QGraphicsOpacityEffect* fade_ = nullptr;
    bool placing_ = false;
};

}  // namespace app
