// The roots tree's labels: their texts laid out once, their pictures made once per theme and
// copied into the frames, and the highlighted one drawn as it is.
#include "app/presentation/roots/widgets/tree/roots_tree_canvas.widget.h"

#include "app/infrastructure/theme/app_theme.h"

#include <QPainter>

#include <cmath>
#include <cstring>

namespace app {

namespace {

// Labels.
constexpr double kLabelSize = 12.5;
constexpr int kLabelWeight = 700;
constexpr double kLabelBackingDark = 0.78, kLabelBackingLight = 0.9;
constexpr double kLabelCullMargin = 28, kLabelGap = 5, kLabelRadius = 8, kLabelPadX = 6, kLabelPadY = 5;
constexpr double kLabelOutline = 1.4;

QColor labelBacking(const ThemeData& t, bool dark) {
    QColor c = t.colorScheme.surface;
    c.setAlphaF(float((dark ? kLabelBackingDark : kLabelBackingLight) * c.alphaF()));
    return c;
}

// Clears a rectangle of an image's pixels to transparent.
void clearPixels(QImage& image, const QRect& rect) {
    const QRect r = rect & image.rect();
    constexpr int kBytes = 4;
    for (int y = r.top(); y <= r.bottom(); ++y) std::memset(image.scanLine(y) + r.left() * kBytes, 0, size_t(r.width()) * kBytes);
}

}  // namespace

const QStaticText& RootsTreeCanvas::labelFor(const QString& root) {
    auto it = labels_.find(root);
    if (it != labels_.end()) return *it;
    QStaticText text(root);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(QTextOption::NoWrap);
    text.setTextOption(option);
    text.setTextFormat(Qt::PlainText);
    text.prepare(QTransform(), labelFont());
    return *labels_.insert(root, text);
}

QFont RootsTreeCanvas::labelFont() const {
    QFont font = AppTheme::of(this).font();
    font.setPixelSize(int(std::round(kLabelSize)));
    font.setWeight(QFont::Weight(kLabelWeight));
    return font;
}

void RootsTreeCanvas::paintLabels(QPainter& p, const TreeFit& fit, std::optional<QRectF> V) {
    // The pictures are copied in the view's pixels: one change of the painter's transform for all.
    const QTransform camera = p.transform();
    p.save();
    p.resetTransform();
    for (const TreeLeaf& leaf : model_->leaves) {
        if (hidden_ && leaf.root == *hidden_) continue;
        if (leaf.reveal > detail_) continue;
        if (V && !V->adjusted(-kLabelCullMargin, -kLabelCullMargin, kLabelCullMargin, kLabelCullMargin).contains(leaf.position))
            continue;
        if (highlighted_ && leaf.root == *highlighted_) {
            p.setTransform(camera);
            paintLabel(p, leaf, fit, true);
            p.resetTransform();
        } else {
            drawLabelPicture(p, camera, leaf, fit);
        }
    }
    p.restore();
}

void RootsTreeCanvas::paintLabelLayer(const TreeFit& fit, std::optional<QRectF> V, std::optional<QRectF> area, qreal dpr) {
    // One layer, laid on the frame at the fade's opacity, so that a backing never shows the text
    // under it.
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    if (labelLayer_.size() != pixels) labelLayer_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    labelLayer_.setDevicePixelRatio(dpr);
    // Only the area painted now is cleared and drawn. Cleared by hand: the painter hands a large
    // fill's rows to the thread pool, busy with the bands, and would wait for them.
    clearPixels(labelLayer_, area ? QRectF(area->topLeft() * dpr, area->size() * dpr).toAlignedRect() : labelLayer_.rect());
    QPainter lp(&labelLayer_);
    if (area) lp.setClipRect(*area);
    lp.setRenderHint(QPainter::Antialiasing);
    lp.setTransform(camera_);
    paintLabels(lp, fit, V);
}

const RootsTreeCanvas::LabelPicture& RootsTreeCanvas::labelPicture(const TreeLeaf& leaf, qreal dpr) {
    const size_t i = size_t(&leaf - model_->leaves.data());
    const size_t leaves = size_t(model_->leaves.size());
    if (labelsByLeaf_.size() != leaves) labelsByLeaf_.assign(leaves, std::nullopt);
    if (const std::optional<LabelPicture>& known = labelsByLeaf_[i]) return *known;
    const ThemeData& theme = AppTheme::of(this);
    const bool dark = theme.isDark();
    const QStaticText& text = labelFor(leaf.root);
    const QSizeF ts = text.size();
    // The backing's box from its top; under a leaf it starts a gap below the blade.
    const QRectF box(-ts.width() / 2 - kLabelPadX, 0, ts.width() + 2 * kLabelPadX, ts.height() + kLabelPadY);
    // A label is the same picture at every zoom: drawn once, then copied into each frame.
    auto it = labelImages_.find(leaf.root);
    if (it == labelImages_.end()) {
        QImage image((box.size() * dpr).toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        QPainter ip(&image);
        ip.setRenderHint(QPainter::Antialiasing);
        // The picture starts at the top of the backing.
        ip.translate(-box.left(), 0);
        ip.setPen(Qt::NoPen);
        ip.setBrush(labelBacking(theme, dark));
        ip.drawRoundedRect(box, kLabelRadius, kLabelRadius);
        ip.setPen(theme.colorScheme.onSurface);
        // The font the text was laid out with: another would lay it out again, at its size.
        ip.setFont(labelFont());
        ip.drawStaticText(QPointF(std::round(-ts.width() / 2), std::round(kLabelPadY / 2)), text);
        ip.end();
        it = labelImages_.insert(leaf.root, image);
    }
    return *(labelsByLeaf_[i] = LabelPicture{box.left(), *it});
}

void RootsTreeCanvas::drawLabelPicture(QPainter& p, const QTransform& camera, const TreeLeaf& leaf, const TreeFit& fit) {
    const LabelPicture& picture = labelPicture(leaf, p.device()->devicePixelRatioF());
    // In screen pixels: the text keeps the transform it was laid out for, so it is drawn from its
    // cached glyphs at every zoom.
    const QPointF at = camera.map(leaf.position * fit.scale + fit.offset);
    const double R = leafRadius(leaf.radius, model_->meanLeafRadius, zoom_) * zoom_ * fit.scale + kLabelGap;
    p.drawImage(QPointF(std::round(at.x()) + picture.left, std::round(at.y()) + R), picture.image);
}

void RootsTreeCanvas::paintLabel(QPainter& p, const TreeLeaf& leaf, const TreeFit& fit, bool highlighted) {
    if (!highlighted) {
        const QTransform camera = p.transform();
        p.save();
        p.resetTransform();
        drawLabelPicture(p, camera, leaf, fit);
        p.restore();
        return;
    }
    const ThemeData& theme = AppTheme::of(this);
    const bool dark = theme.isDark();
    const QStaticText& text = labelFor(leaf.root);
    const QSizeF ts = text.size();
    const double z = zoom_;
    const QPointF at = p.transform().map(leaf.position * fit.scale + fit.offset);
    const double R = leafRadius(leaf.radius, model_->meanLeafRadius, z) * z * fit.scale + kLabelGap;
    const QRectF box(-ts.width() / 2 - kLabelPadX, R, ts.width() + 2 * kLabelPadX, ts.height() + kLabelPadY);
    p.save();
    p.setTransform(QTransform::fromTranslate(std::round(at.x()), std::round(at.y())));
    p.setPen(QPen(treeLevelColor(leaf.level, dark), kLabelOutline));
    p.setBrush(labelBacking(theme, dark));
    p.drawRoundedRect(box, kLabelRadius, kLabelRadius);
    p.setPen(theme.colorScheme.onSurface);
    p.setFont(labelFont());
    p.drawStaticText(QPointF(std::round(-ts.width() / 2), std::round(R + kLabelPadY / 2)), text);
    p.restore();
}

}  // namespace app
