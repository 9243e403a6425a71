// The search overlay's layers: the scrim with the blurred page under it, the panel's slide and
// fade with the pull progress, the query's focus while the search is open, and closing by a tap
// on the scrim or Escape.
#include "app/presentation/mushaf/sheets/mushaf_search.overlay.h"

#include "app/data/services/mushaf_color_config.service.h"
#include "app/presentation/mushaf/controllers/mushaf_search.controller.h"
#include "platform/async/frame.h"
#include "platform/registry/registry.h"
#include "platform/views/backdrop_group.h"
#include "platform/views/blur.h"
#include "platform/views/curves.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// A change this large is a jump (open, close), animated; smaller ones follow a drag.
constexpr double kJumpThreshold = 0.25;
// The blurred page is captured this much smaller than the area.
constexpr double kBlurDownscale = 0.25;

}  // namespace

MushafSearchOverlay::MushafSearchOverlay(QWidget* area, MushafSearchController* search)
    : QWidget(area), MushafGlassElement(mushafGlass(area)), area_(area), search_(search) {
    setObjectName(QStringLiteral("mushaf.searchOverlay"));
    setLayoutDirection(Qt::RightToLeft);
    setFocusPolicy(Qt::NoFocus);
    panel_ = new MushafSearchPanel(spec(), search_, this);
    fade_ = new QGraphicsOpacityEffect(panel_);
    panel_->setGraphicsEffect(fade_);
    area_->installEventFilter(this);
    onThemeChanged(this, [this] { refreshSpec(); });
    if (auto* config = platform::tryFind<MushafColorConfigService>())
        platform::ever(config->configVersion, this, [this] { refreshSpec(); });
    platform::ever(search_->pullProgressRx, this, [this] { follow(search_->pullProgressRx.peek()); });
    platform::ever(search_->isOpen, this, [this] { focusChanged(search_->isOpen.peek()); });
    panel_->setResultsShown(search_->isOpen.peek());
    setShown(search_->pullProgressRx.peek());
}

void MushafSearchOverlay::refreshSpec() { applySpecBelow(this, mushafGlass(this)); }

QColor MushafSearchOverlay::scrimColor() const {
    QColor paper = AppTheme::of(this).colorScheme.surface;
    if (auto* config = platform::tryFind<MushafColorConfigService>()) paper = config->pageTheme().preset.background();
    // Without transparency the scrim hides the page outright once the panel is in.
    const double alpha = spec().solid ? shown_ : shown_ * kScrimAlpha;
    return withAlpha(paper, std::clamp(alpha, 0.0, 1.0));
}

void MushafSearchOverlay::follow(double progress) {
    const double jump = std::abs(progress - shown_);
    if (jump < kJumpThreshold || motionMs(kSettleMs) == 0) {
        runner_.stop();
        setShown(progress);
        return;
    }
    runner_.run(platform::Tween{shown_, progress, kSettleMs, platform::Curves::easeOutCubic},
                [this](double v) { setShown(v); });
}

void MushafSearchOverlay::setShown(double value) {
    shown_ = std::clamp(value, 0.0, 1.0);
    // Open, it stands (and holds the focus) while the panel is still sliding in.
    const bool visible = shown_ > kHiddenBelow || search_->isOpen.peek();
    if (visible == isHidden()) setVisible(visible);
    if (visible) place();
    update();
}

void MushafSearchOverlay::place() {
    setGeometry(area_->rect());
    raise();
    const int w = std::min(MushafSearchPanel::kMaxWidth, width());
    const int y = int(std::lround(-kSlide * (1 - shown_)));
    panel_->setGeometry((width() - w) / 2, y, w, height());
    fade_->setOpacity(shown_);
    fade_->setEnabled(shown_ < 0.999);
}

void MushafSearchOverlay::focusChanged(bool open) {
    panel_->setResultsShown(open);
    backdrop_ = QImage();
    if (!open) {
        if (QLineEdit* edit = panel_->queryField()->lineEdit(); edit->hasFocus()) edit->clearFocus();
        return;
    }
    // The focus moves at once, so that letters typed right after the find key land in the query.
    setShown(shown_);
    if (isVisible()) panel_->queryField()->lineEdit()->setFocus(Qt::OtherFocusReason);
    const QPointer<MushafSearchOverlay> self(this);
    platform::afterNextFrame(this, [self] {
        if (!self || !self->isVisible() || !self->search_->isOpen.peek()) return;
        if (QLineEdit* edit = self->panel_->queryField()->lineEdit(); !edit->hasFocus()) edit->setFocus(Qt::OtherFocusReason);
    });
}

bool MushafSearchOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == area_ && event->type() == QEvent::Resize) {
        backdrop_ = QImage();
        if (isVisible()) place();
    }
    return QWidget::eventFilter(watched, event);
}

void MushafSearchOverlay::captureBackdrop() {
    // The page under the panel: the area's other layers drawn small and softened, once per
    // opening and size (the page does not move while the search is open).
    const QSize small = (QSizeF(size()) * kBlurDownscale).toSize().expandedTo({1, 1});
    QImage image(small, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter bp(&image);
        bp.scale(kBlurDownscale, kBlurDownscale);
        for (QWidget* sibling : area_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (sibling == this || !sibling->isVisible()) continue;
            sibling->render(&bp, sibling->pos(), QRegion(), QWidget::DrawChildren);
        }
    }
    platform::blurImage(image, kBlurSigma * kBlurDownscale);
    backdrop_ = std::move(image);
}

void MushafSearchOverlay::paintEvent(QPaintEvent*) {
    if (platform::BackdropGroup::capturing()) return;
    QPainter p(this);
    if (search_->isOpen.peek() && !spec().solid) {
        if (backdrop_.isNull()) captureBackdrop();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(rect()), backdrop_);
    }
    p.fillRect(rect(), scrimColor());
}

void MushafSearchOverlay::keyPressEvent(QKeyEvent* e) {
    if (e->key() != Qt::Key_Escape || !search_->isOpen.peek()) return QWidget::keyPressEvent(e);
    search_->close();
    e->accept();
}

void MushafSearchOverlay::mousePressEvent(QMouseEvent* e) {
    // Only the scrim reaches here: the panel takes its own presses.
    if (!panel_->geometry().contains(e->pos())) search_->close();
    e->accept();
}

}  // namespace app
