#pragma once
// The model behind the minimap strip: a strip of page (or spread) ticks that the user drags item
// by item, flicks, taps or long-presses to scrub the whole mushaf. It holds the strip's position
// in items, the page it points at, and the arithmetic from strip pixels to items to pages; it
// follows the reader's page while idle and jumps the reader when a drag or scrub ends.

#include "app/data/models/quran/quran_facts.h"
#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <functional>

namespace app {

class MushafController;

// The width of one item in strip pixels, alternating: even items in, odd items out.
class MinimapPitch {
public:
    MinimapPitch(double in = 60, double out = 60) : in_(in), out_(out) {}
    double in() const;
    double out() const;
    double pair() const { return in() + out(); }
    double average() const { return pair() / 2; }
    // The strip pixels of item x, and the item at strip pixels p.
    double pxOf(double x) const;
    double itemAt(double p) const;
    bool operator==(const MinimapPitch& o) const { return in() == o.in() && out() == o.out(); }

private:
    double in_;
    double out_;
};

enum class MinimapMode { idle, scrubbing, stepping };
enum class MinimapHaptic { selectionClick, mediumImpact };

int spreadOfPage(int page);
int rightPageOfSpread(int spread);
int leftPageOfSpread(int spread);
// The item under strip x: the strip's centre shows the offset, later items lie to the left.
int minimapItemAtStripX(const MinimapPitch& pitch, double offset, double stripWidth, double x);

class MushafMinimapController : public platform::Controller {
    Q_OBJECT
public:
    explicit MushafMinimapController(MushafController* reader, QObject* parent = nullptr);
    ~MushafMinimapController() override;

    platform::Rx<MinimapMode> mode = MinimapMode::idle;
    platform::Rx<int> previewPage = 1;
    platform::Rx<double> offset = 0.0;
    MinimapPitch pitch{60, 60};
    // Haptics have no native side here; the strip's feedback goes through this.
    std::function<void(MinimapHaptic)> haptic;

    void onInit() override;
    void onClose() override;

    bool paired() const { return paired_; }
    bool settling() const { return settling_; }
    int side() const { return side_; }
    bool isScrubbing() const { return mode.peek() == MinimapMode::scrubbing; }
    bool isDragging() const { return mode.peek() != MinimapMode::idle; }
    int itemOfPage(int page) const;
    int pageOfItem(int item) const;

    void setPaired(bool paired);
    void beginDrag(double at);
    void updateDrag(double dx);
    int settleTarget(double velocity) const;
    void beginSettle();
    void commitSettle(int item);
    void abortSettle();
    int beginStepTo(int item);
    void enterScrub();
    void updateScrubFraction(double fraction);
    void endDrag();
    void cancel();

private:
    int maxOffset() const { return paired_ ? quran::kSpreadCount - 1 : quran::kPageCount - 1; }
    void sideFrom(int page) { side_ = page % 2 == 0 ? 1 : 0; }
    void followPage(int page);
    void onExternalPage();
    void feel(MinimapHaptic kind) const;

    MushafController* reader_;
    bool paired_ = false;
    double dragOriginPx_ = 0;
    double dragDeltaPx_ = 0;
    int lastItem_ = 0;
    int side_ = 0;
    bool settling_ = false;
    QObject* pageObserver_ = nullptr;
};

}  // namespace app
