#pragma once
// The reader's continuous mode: the Quran as one long vertical scroll of the 604 pages, each page
// one item whose words flow as centred paragraphs in the page's own font, broken only by surah
// headers and basmala lines, with a divider between pages. Items start as placeholders of an
// estimated height and resolve one per frame (none while the drag is fast); a row that changes
// height above the view keeps the reader's place.

#include "app/presentation/mushaf/modes/continuous_slot.widget.h"
#include "app/presentation/mushaf/modes/mushaf_mode_view_handle.h"
#include "app/presentation/mushaf/modes/mushaf_scroll_gate.h"
#include "platform/views/scrolling.h"

#include <QPointer>
#include <QWidget>

namespace app {

class MushafPageService;

class ContinuousModeView : public QWidget, public MushafModeViewHandle {
    Q_OBJECT
public:
    // The Part leaves the turn step open: a page at a time.
    static constexpr int kPageStep = 1;

    ContinuousModeView(MushafModeHost* host, MushafOverlayInputs* inputs, double fontScale = 1.0,
                       QWidget* parent = nullptr);
    ~ContinuousModeView() override;

    // The continuous font scale of the view options (0.5 to 3).
    void setFontScale(double scale);
    double fontScale() const { return fontScale_; }

    QCoro::Task<> jumpToPage(int page, bool animate) override;
    std::optional<QCoro::Task<>> scrollScreenful(bool forward) override;
    int pageStep() const override { return kPageStep; }
    bool scrollIdle() const override { return gate_->scrollIdle(); }

    MushafScrollGate& gate() const { return *gate_; }
    platform::IndexedList* list() const { return list_; }
    ContinuousSlot* slotAt(int page) const;
    ContinuousResolveBudget& budget() const { return *budget_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void syncBuilt();
    void onPositions();
    void place();

    MushafModeHost* host_;
    MushafOverlayInputs* inputs_;
    double fontScale_;
    MushafPageService* pages_ = nullptr;
    MushafScrollGate* gate_ = nullptr;
    ContinuousResolveBudget* budget_ = nullptr;
    platform::IndexedList* list_ = nullptr;
    int initialIndex_ = 0;
    bool placed_ = false;
    bool syncQueued_ = false;
    int lastReported_ = 0;
};

}  // namespace app
