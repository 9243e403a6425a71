/*
 * Opens the player's sheets as unframed bottom routes and decides how tall they stand.
 * showMushafPlayerSheet wraps the built content in a SheetFrame, which answers the layout with a
 * share of the root's height when shares were given, and otherwise with the content's own height.
 * A drag at the frame's top changes the share and asks for a new layout; letting go far enough
 * down closes the route that holds the frame. MushafSheetScrollBody is a separate helper for the
 * sheets' scrolled content.
 */
#include "app/presentation/mushaf/player/mushaf_player_sheet_host.h"

#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/shared/glass/mushaf_glass.style.h"
#include "platform/navigation/nav.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {

// Presses this far from the sheet's top (grabber and title) drag it.
constexpr int kDragBand = 64;
// Dragged this far below its smallest share, the sheet closes.
constexpr double kCloseBelow = 0.1;

class SheetFrame : public QWidget {
public:
    SheetFrame(QWidget* content, std::optional<MushafPlayerSheetHeight> height) : height_(height) {
        setAttribute(Qt::WA_TranslucentBackground);
        setLayoutDirection(Qt::RightToLeft);
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(content);
        if (height_) share_ = height_->initial;
        content_ = content;
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override {
        if (height_) return int(rootHeight() * share_);
        return content_->hasHeightForWidth() ? content_->heightForWidth(w) : content_->sizeHint().height();
    }
    QSize sizeHint() const override { return {kMushafPlayerSheetMaxWidth, heightForWidth(kMushafPlayerSheetMaxWidth)}; }
    QSize minimumSizeHint() const override { return {0, 0}; }
    double share() const { return share_; }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // A drag starts only when shares were given, so dragging_ implies that height_ holds a
        // value; the move and release handlers read it unchecked on that ground.
        if (!height_ || e->button() != Qt::LeftButton || e->position().y() > kDragBand) return QWidget::mousePressEvent(e);
        // Taken in global coordinates because the frame changes height under the pointer, which
        // would shift a local y.
        dragFrom_ = e->globalPosition().y();
        dragShare_ = share_;
        dragging_ = true;
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!dragging_) return QWidget::mouseMoveEvent(e);
        // Dragging down lowers the share: under a root 1000 high, 400 down from 0.72 wants 0.32.
        // The frame stops at 0.45, but wanted_ keeps the unclamped value for the release, where
        // 0.32 is below 0.45 - 0.1 and closes the sheet.
        wanted_ = dragShare_ - (e->globalPosition().y() - dragFrom_) / std::max(1, rootHeight());
        share_ = std::clamp(wanted_, height_->min, height_->max);
        updateGeometry();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (!dragging_) return QWidget::mouseReleaseEvent(e);
        dragging_ = false;
        if (wanted_ < height_->min - kCloseBelow) closeMushafPlayerSheet(this);
    }

private:
    int rootHeight() const {
        const QWidget* root = mushafPlayerSheetContext();
        return root ? root->height() : 800;
    }
    std::optional<MushafPlayerSheetHeight> height_;
    QWidget* content_;
    double share_ = 1;
    bool dragging_ = false;
    // wanted_ starts at 1 so that a press released without any move does not close the sheet.
    double dragFrom_ = 0, dragShare_ = 0, wanted_ = 1;
};

}  // namespace

QWidget* mushafPlayerSheetContext() {
    if (auto* nav = platform::Nav::tryInstance())
        if (QWidget* root = nav->overlayContext()) return root;
    return QApplication::activeWindow();
}

QCoro::Task<QVariant> showMushafPlayerSheet(QString name, std::optional<MushafPlayerSheetHeight> height,
                                            std::function<QWidget*()> build) {
    if (!platform::Nav::tryInstance()) co_return QVariant();
    AppSheetOptions options = AppSheetOptions::unframed(AppSheetPresentation::bottom, name);
    options.route.maxWidth = kMushafPlayerSheetMaxWidth;
    // The route's limit follows the largest share, so a drag can reach it.
    options.route.maxHeightFraction = height ? height->max : 0.92;
    auto shown = showAppSheet([build, height] { return new SheetFrame(build(), height); }, options);
    QVariant result = co_await std::move(shown);
    co_return result;
}

void closeMushafPlayerSheet(const QWidget* inside) {
    if (auto* nav = platform::Nav::tryInstance()) nav->closeRouteOf(inside);
}

QVBoxLayout* MushafSheetScrollBody::column(const QMargins& padding, int footExtra) {
    auto* column = cardColumn(this,
                              {padding.left(), padding.top(),
                               padding.right(), int(mushafSheetBottomInset(this)) + footExtra}, 0);
    return column;
}

QScrollArea* MushafSheetScrollBody::intoScrollArea() {
    QScrollArea* scroll = plainScrollArea();
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->setWidget(this);
    // Has to follow setWidget, which would turn the fill on again.
    setAutoFillBackground(false);
    return scroll;
}

}  // namespace app
