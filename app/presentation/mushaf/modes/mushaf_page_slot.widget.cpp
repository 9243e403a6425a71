/*
 * Puts off creating a page widget while a fast drag passes over the slot. The constructor and each
 * change of the gate's fast flag run rebuild(), which creates the page view unless the drag is
 * fast and the slot has not shown its page. Once made, the view fills the slot and is kept, so the
 * skeleton is painted only before that.
 */
#include "app/presentation/mushaf/modes/mushaf_page_slot.widget.h"

#include "app/data/services/mushaf_color_config.service.h"
#include "app/presentation/mushaf/modes/mushaf_scroll_gate.h"
#include "app/presentation/mushaf/widgets/mushaf_page_frame.painter.h"
#include "platform/registry/registry.h"

#include <QPainter>

namespace app {

MushafPageSlot::MushafPageSlot(int page, bool scrollable, double sideInset, Setup setup, QWidget* parent)
    : QWidget(parent), page_(page), scrollable_(scrollable), sideInset_(sideInset), setup_(std::move(setup)) {
    config_ = platform::Registry::instance().tryFind<MushafColorConfigService>();
    // Qt then skips clearing the background, so whatever paints here has to cover the whole slot.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (setup_.gate) connect(&setup_.gate->fast, &platform::RxBase::changed, this, &MushafPageSlot::rebuild);
    rebuild();
}

void MushafPageSlot::rebuild() {
    const bool fast = setup_.gate && setup_.gate->fast.peek();
    if (fast && !shown_) {
        update();
        return;
    }
    shown_ = true;
    // Later changes of the fast flag come through here too and must not create a second view.
    if (pageView_) return;
    MushafPageWidget::Options options;
    options.scrollable = scrollable_;
    options.sideInset = sideInset_;
    options.rasterCache = setup_.rasters;
    options.scrollActive = setup_.gate ? &setup_.gate->active : nullptr;
    options.onLabelTap = setup_.onLabelTap;
    options.khatmaButton = true;
    options.neighbourStep = scrollable_ ? 0 : setup_.neighbourStep;
    pageView_ = new MushafPageWidget(page_, setup_.inputs, options, this);
    pageView_->setGeometry(rect());
    pageView_->show();
    // Called once per slot, after the view has its geometry.
    if (setup_.onPageView) setup_.onPageView(pageView_);
}

void MushafPageSlot::resizeEvent(QResizeEvent*) {
    if (pageView_) pageView_->setGeometry(rect());
}

// The skeleton: the page's paper and the placeholder bars inside its content margin.
void MushafPageSlot::paintEvent(QPaintEvent*) {
    if (pageView_) return;
    QPainter p(this);
    const MushafPageTheme theme = config_ ? config_->pageTheme() : MushafPageTheme{mushafDefaultPreset(MushafBrightness::light)};
    fillMushafPageDecoration(p, rect(), page_, theme, width());
    paintMushafPagePlaceholder(p, QRectF(rect()).marginsRemoved(mushafPageContentMargin(scrollable_, sideInset_)), theme);
}

}  // namespace app
