#pragma once
// One page slot of the page mode: the page view, or a light skeleton while the user drags fast
// and the slot has never shown its page. A slot that showed its page keeps it in later fast drags.

#include "app/presentation/mushaf/widgets/mushaf_page.widget.h"

#include <QWidget>

#include <functional>

namespace app {

class MushafScrollGate;
class MushafColorConfigService;

class MushafPageSlot : public QWidget {
    Q_OBJECT
public:
    struct Setup {
        MushafScrollGate* gate = nullptr;
        MushafPageRasterCache* rasters = nullptr;
        MushafOverlayInputs* inputs = nullptr;
        std::function<void()> onLabelTap;
        // Told of the page's own scroll view (width-fitted pages), for the wheel.
        std::function<void(MushafPageWidget*)> onPageView;
        // The page view prepares the pages this many on and back once it has painted (0: none).
        int neighbourStep = 0;
    };

    MushafPageSlot(int page, bool scrollable, double sideInset, Setup setup, QWidget* parent = nullptr);

    int page() const { return page_; }
    bool shown() const { return shown_; }
    bool showsSkeleton() const { return !pageView_; }
    MushafPageWidget* pageView() const { return pageView_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();

    int page_;
    bool scrollable_;
    double sideInset_;
    Setup setup_;
    MushafColorConfigService* config_ = nullptr;
    MushafPageWidget* pageView_ = nullptr;
    bool shown_ = false;
};

}  // namespace app
