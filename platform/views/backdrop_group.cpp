#include "platform/views/backdrop_group.h"

#include "platform/async/frame.h"

#include <QPainter>

#include <algorithm>

namespace platform {

bool BackdropGroup::capturing_ = false;

BackdropGroup* BackdropGroup::of(QWidget* w) {
    if (!w) return nullptr;
    QWidget* window = w->window();
    if (auto* g = window->findChild<BackdropGroup*>(QString(), Qt::FindDirectChildrenOnly)) return g;
    return new BackdropGroup(window);
}

BackdropGroup::BackdropGroup(QWidget* window) : QObject(window), window_(window) {}

void BackdropGroup::ensureCapture(const QRect& need) {
    // The host's first frame, drawn once before its window shows, is never seen: no backdrop.
    if (!window_ || window_->property("drawingHiddenFirstFrame").toBool()) return;
    const QSize full = window_->size();
    if (full.isEmpty()) return;
    // Painted straight at the capture's size: a full-size render scaled down afterwards costs
    // sixteen times the pixels for a picture the blur then flattens anyway.
    const QSize small = (QSizeF(full) * kDownscale).toSize().expandedTo({1, 1});
    if (valid_ && capture_.size() == small) {
        // A surface that was not in view when the turn's capture was made: its part is added.
        const QRegion missing = QRegion(need & capture_.rect()) - painted_;
        if (!missing.isEmpty()) paintCapture(missing);
        return;
    }
    if (capture_.size() != small) capture_ = QImage(small, QImage::Format_ARGB32_Premultiplied);
    capture_.fill(window_->palette().color(QPalette::Window));
    painted_ = QRegion();
    blurred_.clear();
    // What every surface in view shows now, with what its blur reaches, and what was asked for.
    QRegion parts(need);
    for (const Surface& surface : std::as_const(surfaces_)) {
        const QWidget* s = surface.widget.data();
        if (!s || !s->isVisible()) continue;
        const QRectF r(QRectF(s->mapTo(window_, QPoint(0, 0)), QSizeF(s->size())));
        const int reach = surface.reach;
        parts += QRectF(r.x() * kDownscale, r.y() * kDownscale, r.width() * kDownscale, r.height() * kDownscale)
                     .toAlignedRect()
                     .adjusted(-reach, -reach, reach, reach);
    }
    valid_ = true;
    paintCapture(parts & capture_.rect());
    // The capture serves every surface painted in this turn; the next frame captures afresh.
    endOfTurn(this, [this] { valid_ = false; });
}

void BackdropGroup::paintCapture(const QRegion& parts) {
    if (parts.isEmpty()) return;
    const QSize full = window_->size(), small = capture_.size();
    const double sx = double(small.width()) / full.width(), sy = double(small.height()) / full.height();
    QPainter p(&capture_);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The glass and what it holds are no part of what lies behind it. Left out of the render, a
    // surface asking from its own paint is not drawn again inside it either (Qt's "recursive
    // repaint").
    QList<QWidget*> left;
    for (const Surface& surface : std::as_const(surfaces_)) {
        QWidget* s = surface.widget.data();
        if (!s || s->isHidden()) continue;
        s->setAttribute(Qt::WA_WState_Hidden, true);
        left << s;
    }
    // One render for all the parts (a render walks the whole window), clipped to the parts' own
    // pixels: the window's pixels around them, rendered to cover them whole, blend nothing twice
    // into what was painted before.
    QRegion source;
    for (const QRect& part : parts)
        source += QRectF(part.x() / sx, part.y() / sy, part.width() / sx, part.height() / sy).toAlignedRect().adjusted(-1, -1, 1, 1);
    source &= window_->rect();
    capturing_ = true;
    if (!source.isEmpty()) {
        p.setClipRegion(parts);
        p.setTransform(QTransform::fromScale(sx, sy));
        window_->render(&p, source.boundingRect().topLeft(), source, QWidget::DrawChildren);
    }
    capturing_ = false;
    for (QWidget* s : std::as_const(left)) s->setAttribute(Qt::WA_WState_Hidden, false);
    painted_ += parts;
    ++captures_;
}

QImage BackdropGroup::backdropFor(QWidget* glass, double sigma, const std::optional<ColorMatrix>& matrix) {
    if (capturing_ || !window_) return {};
    surfaces_.removeIf([](const Surface& s) { return s.widget.isNull(); });
    const QRect r(glass->mapTo(window_, QPoint(0, 0)), glass->size());
    const QRectF src(r.x() * kDownscale, r.y() * kDownscale, r.width() * kDownscale, r.height() * kDownscale);
    const QRect wanted = src.toAlignedRect();
    // Only the part of the capture the glass shows is blurred, with the pixels its blur reaches
    // around it (a whole window's capture is many times a capsule's): what lies beyond does
    // not change a pixel of it.
    const int reach = blurReach(sigma * kDownscale) + 1;
    auto known = std::find_if(surfaces_.begin(), surfaces_.end(), [glass](const Surface& s) { return s.widget == glass; });
    if (known == surfaces_.end()) surfaces_.append({glass, reach});
    else known->reach = std::max(known->reach, reach);
    ensureCapture(wanted.adjusted(-reach, -reach, reach, reach));
    if (!valid_) return {};
    const QRect region = wanted.adjusted(-reach, -reach, reach, reach) & capture_.rect();
    if (region.isEmpty()) return {};
    QString key = QStringLiteral("%1|%2,%3,%4,%5").arg(sigma).arg(region.x()).arg(region.y()).arg(region.width()).arg(region.height());
    if (matrix) {
        for (double v : *matrix) key += QLatin1Char(',') + QString::number(v, 'f', 4);
    }
    const QString givenKey = key + QStringLiteral("|%1,%2,%3,%4|%5x%6")
                                       .arg(wanted.x())
                                       .arg(wanted.y())
                                       .arg(wanted.width())
                                       .arg(wanted.height())
                                       .arg(glass->width())
                                       .arg(glass->height());
    QImage source = capture_.copy(region);
    QList<Given>& given = given_[givenKey];
    for (qsizetype i = 0; i < given.size(); ++i) {
        if (given.at(i).source != source) continue;
        if (i > 0) given.move(i, 0);
        return given.constFirst().backdrop;
    }
    auto it = blurred_.find(key);
    if (it == blurred_.end()) {
        QImage b = source;
        if (matrix) applyColorMatrix(b, *matrix);
        blurImage(b, sigma * kDownscale);
        ++blurs_;
        it = blurred_.insert(key, b);
    }
    QImage backdrop = drawnUp(*it, wanted.translated(-region.topLeft()), glass->size());
    given.prepend({std::move(source), backdrop});
    if (given.size() > kGivenPerGlass) given.removeLast();
    // A few glass sizes a window: a resize that leaves many behind starts the record afresh.
    if (given_.size() > kGivenKept) {
        QList<Given> kept = std::move(given);
        given_.clear();
        given_.insert(givenKey, std::move(kept));
    }
    return backdrop;
}

QImage BackdropGroup::drawnUp(const QImage& blurred, const QRect& part, QSize size) {
    // The painter's bilinear filter: a smooth rescale of the part cost as much as its blur.
    QImage out(size.expandedTo({1, 1}), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QRectF(out.rect()), blurred, QRectF(part));
    return out;
}

}  // namespace platform
