#include "platform/views/backdrop_group.h"

#include "platform/async/frame.h"

#include <QPainter>

namespace platform {

bool BackdropGroup::capturing_ = false;

BackdropGroup* BackdropGroup::of(QWidget* w) {
    if (!w) return nullptr;
    QWidget* window = w->window();
    if (auto* g = window->findChild<BackdropGroup*>(QString(), Qt::FindDirectChildrenOnly)) return g;
    return new BackdropGroup(window);
}

BackdropGroup::BackdropGroup(QWidget* window) : QObject(window), window_(window) {}

void BackdropGroup::ensureCapture() {
    // The host's first frame, drawn once before its window shows, is never seen: no backdrop.
    if (valid_ || !window_ || window_->property("drawingHiddenFirstFrame").toBool()) return;
    const QSize full = window_->size();
    if (full.isEmpty()) return;
    // Painted straight at the capture's size: a full-size render scaled down afterwards costs
    // sixteen times the pixels for a picture the blur then flattens anyway.
    const QSize small = (QSizeF(full) * kDownscale).toSize().expandedTo({1, 1});
    QImage img(small, QImage::Format_ARGB32_Premultiplied);
    img.fill(window_->palette().color(QPalette::Window));
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.scale(double(small.width()) / full.width(), double(small.height()) / full.height());
        // The glass and what it holds are no part of what lies behind it. Left out of the
        // render, a surface asking from its own paint is not drawn again inside it either
        // (Qt's "recursive repaint").
        QList<QWidget*> left;
        for (const QPointer<QWidget>& s : std::as_const(surfaces_)) {
            if (!s || s->isHidden()) continue;
            s->setAttribute(Qt::WA_WState_Hidden, true);
            left << s;
        }
        capturing_ = true;
        window_->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
        capturing_ = false;
        for (QWidget* s : std::as_const(left)) s->setAttribute(Qt::WA_WState_Hidden, false);
    }
    capture_ = std::move(img);
    blurred_.clear();
    valid_ = true;
    ++captures_;
    // The capture serves every surface painted in this turn; the next frame captures afresh.
    endOfTurn(this, [this] { valid_ = false; });
}

QImage BackdropGroup::backdropFor(QWidget* glass, double sigma, const std::optional<ColorMatrix>& matrix) {
    if (capturing_ || !window_) return {};
    surfaces_.removeIf([](const QPointer<QWidget>& s) { return s.isNull(); });
    if (!surfaces_.contains(glass)) surfaces_ << glass;
    ensureCapture();
    if (!valid_) return {};
    const QRect r(glass->mapTo(window_, QPoint(0, 0)), glass->size());
    const QRectF src(r.x() * kDownscale, r.y() * kDownscale, r.width() * kDownscale, r.height() * kDownscale);
    const QRect wanted = src.toAlignedRect();
    // Only the part of the capture the glass shows is blurred, with the pixels its blur reaches
    // around it (a whole window's capture is many times a capsule's): what lies beyond does
    // not change a pixel of it.
    const int reach = blurReach(sigma * kDownscale) + 1;
    const QRect region = wanted.adjusted(-reach, -reach, reach, reach) & capture_.rect();
    if (region.isEmpty()) return {};
    QString key = QStringLiteral("%1|%2,%3,%4,%5").arg(sigma).arg(region.x()).arg(region.y()).arg(region.width()).arg(region.height());
    if (matrix) {
        for (double v : *matrix) key += QLatin1Char(',') + QString::number(v, 'f', 4);
    }
    auto it = blurred_.find(key);
    if (it == blurred_.end()) {
        QImage b = capture_.copy(region);
        if (matrix) applyColorMatrix(b, *matrix);
        blurImage(b, sigma * kDownscale);
        it = blurred_.insert(key, b);
    }
    return it->copy(wanted.translated(-region.topLeft())).scaled(glass->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace platform
