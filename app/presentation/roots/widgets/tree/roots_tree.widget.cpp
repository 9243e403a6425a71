/*
 * Wraps a canvas that does the drawing and feeds it roots, a share of leaves and a growth value.
 * The first show event starts the growth, and started_ keeps later shows from repeating it. New
 * roots change the picture but leave the growth where it is.
 */
#include "app/presentation/roots/widgets/tree/roots_tree.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/roots/widgets/tree/roots_tree_canvas.widget.h"

namespace app {

RootsTree::RootsTree(QList<TreeRoot> roots, int height, QWidget* parent)
    : QWidget(parent), roots_(std::move(roots)), canvas_(new RootsTreeCanvas(this)) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Pointer events pass through the canvas to this widget.
    canvas_->setAttribute(Qt::WA_TransparentForMouseEvents);
    canvas_->setRoots(roots_);
    canvas_->setDetail(detailFor(int(roots_.size())));
    canvas_->setZoom(1);
    canvas_->setGrowth(0);
    // Reduced motion switched on mid-growth shows the grown tree at once.
    connect(&AppTheme::instance().reduceMotion, &platform::RxBase::changed, this, [this] {
        // A tree not yet shown is left at 0, since startGrowth checks the setting itself.
        if (AppTheme::instance().reduceMotion.peek() && started_) {
            grower_.stop();
            canvas_->setGrowth(1);
        }
    });
}

void RootsTree::setRoots(QList<TreeRoot> roots) {
    roots_ = std::move(roots);
    canvas_->setRoots(roots_);
    canvas_->setDetail(detailFor(int(roots_.size())));
}

double RootsTree::growth() const { return canvas_->growth(); }

void RootsTree::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    startGrowth();
}

void RootsTree::resizeEvent(QResizeEvent*) { canvas_->setGeometry(rect()); }

void RootsTree::startGrowth() {
    // A tree that grew once does not grow again.
    if (started_) return;
    // Set before the motion check, so a tree shown whole also counts as grown.
    started_ = true;
    if (AppTheme::instance().reduceMotion.peek()) {
        canvas_->setGrowth(1);
        return;
    }
    grower_.run(platform::Tween{0, 1, kGrowMs, platform::Curves::linear}, [this](double v) { canvas_->setGrowth(v); });
}

}  // namespace app
