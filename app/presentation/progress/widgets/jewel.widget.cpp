#include "app/presentation/progress/widgets/jewel.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "platform/accessibility/semantics.h"
#include "platform/views/svg_icon.h"

#include <QCache>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// The card.
constexpr double kCardRadius = 16;
constexpr double kCardShadowOpacity = 0.13;
constexpr double kCardShadowDy = 4;
constexpr double kCardShadowBlur = 14;
constexpr double kCardBorderOpacity = 0.22;
constexpr double kWatermarkSize = 76;
constexpr double kWatermarkOpacity = 0.08;
constexpr double kWatermarkEndOverhang = 14;
constexpr double kWatermarkBottomOverhang = 18;
// The chip.
constexpr double kChipRadiusFactor = 0.3;
constexpr double kChipShadowOpacity = 0.35;
constexpr double kChipShadowDy = 3;
constexpr double kChipShadowBlur = 8;
// The fill.
constexpr platform::CubicBezier kFillCurve = platform::Curves::easeOutQuart;

// Room kept around the card's panel for its shadow.
constexpr QMargins kShadowRoom{4, 2, 4, 8};

}  // namespace

QLinearGradient Jewel::gradient(const QRectF& r) const {
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, base);
    g.setColorAt(1, deep);
    return g;
}

QLinearGradient Jewel::barGradient(const QRectF& r) const {
    QLinearGradient g(r.left(), 0, r.right(), 0);
    g.setColorAt(0, deep);
    g.setColorAt(1, base);
    return g;
}

Jewel Jewel::blue() { return {QColor::fromRgba(0xFF4363D8), QColor::fromRgba(0xFF2C43A8)}; }
Jewel Jewel::cyan() { return {QColor::fromRgba(0xFF00A8D8), QColor::fromRgba(0xFF076A88)}; }

void drawCardText(QPainter& p, const QRectF& box, int flags, const QString& text, Qt::LayoutDirection direction) {
    flags |= Qt::AlignAbsolute | Qt::TextDontClip;
    flags |= direction == Qt::RightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
    p.drawText(box, flags, text);
}

// Stacked rounded rectangles whose alphas sum to the colour's: a cheap blur.
void paintSoftShadowSteps(QPainter& p, const QRectF& rect, double radius, QColor color, double dy, double blur) {
    const int steps = std::max(3, int(blur / 2));
    const double alpha = color.alphaF() / steps * 1.6;
    p.save();
    p.setPen(Qt::NoPen);
    for (int i = steps; i >= 1; --i) {
        const double grow = blur * i / steps / 2;
        QColor c = color;
        c.setAlphaF(float(std::min(1.0, alpha * (1.0 - double(i - 1) / steps))));
        p.setBrush(c);
        p.drawRoundedRect(rect.translated(0, dy).adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
    }
    p.restore();
}

namespace {

// Pictures of shadows up to this many device pixels each, and this many pixels in all.
constexpr qint64 kShadowPictureMaxPixels = 4'000'000, kShadowPicturesPixels = 24'000'000;
int shadowPicturesMade = 0;

// Along one axis of a shadow's picture (device pixels from its first one): the first pixel of its
// straight middle, where no corner of any of its steps reaches, and how many pixels wide that
// middle is. A corner's curve lies between the outermost step's edge and `radius` inside the
// rectangle's edge; a pixel more on each side keeps the antialiasing out of it.
struct Middle {
    int from = 0;
    int count = 0;
};

Middle middleOf(double start, double end, double radius, double offset, double scale, int origin) {
    const int from = int(std::ceil((start + radius + offset) * scale)) - origin + 1;
    const int to = int(std::floor((end - radius + offset) * scale)) - origin - 1;
    return {from, std::max(0, to - from)};
}

}  // namespace

int softShadowPicturesMade() { return shadowPicturesMade; }

void paintSoftShadow(QPainter& p, const QRectF& rect, double radius, QColor color, double dy, double blur) {
    // A card's shadow is the same picture in every frame, and a dozen card-sized rectangles
    // blended one over another each time: drawn once into a picture, then copied. The picture
    // is of the corners and one pixel of each straight middle, which is stretched to the card's
    // size: a window resized across widths draws every width from the same picture.
    const QTransform world = p.worldTransform();
    if (world.type() > QTransform::TxTranslate || p.opacity() < 1 || p.compositionMode() != QPainter::CompositionMode_SourceOver ||
        !p.device() || rect.isEmpty())
        return paintSoftShadowSteps(p, rect, radius, color, dy, blur);
    const qreal s = p.device()->devicePixelRatioF();
    const double reach = blur / 2 + 1;
    const QRectF outer = rect.translated(0, dy).adjusted(-reach, -reach, reach, reach);
    const QPointF device = (outer.topLeft() + QPointF(world.dx(), world.dy())) * s;
    const QPoint origin(int(std::floor(device.x())), int(std::floor(device.y())));
    // Where the shadow falls within its first pixel: a picture serves one such place.
    const QPointF within = device - QPointF(origin);
    const QSize size(int(std::ceil(outer.width() * s + within.x())), int(std::ceil(outer.height() * s + within.y())));
    // The straight middles, less the one pixel the picture keeps of each: whole device pixels,
    // so that the far edges fall within their pixels as they do on the card.
    const QRectF shadow = rect.translated(0, dy);
    const Middle mx = middleOf(shadow.left(), shadow.right(), radius, world.dx(), s, origin.x());
    const Middle my = middleOf(shadow.top(), shadow.bottom(), radius, world.dy(), s, origin.y());
    const int cutX = std::max(0, mx.count - 1), cutY = std::max(0, my.count - 1);
    const QSize pictureSize(size.width() - cutX, size.height() - cutY);
    if (qint64(pictureSize.width()) * pictureSize.height() > kShadowPictureMaxPixels)
        return paintSoftShadowSteps(p, rect, radius, color, dy, blur);
    const QRectF drawn = rect.adjusted(0, 0, -cutX / s, -cutY / s);
    static QCache<QString, QImage> pictures{qsizetype(kShadowPicturesPixels)};
    const QString key = QStringLiteral("%1x%2|%3|%4|%5|%6|%7@%8,%9|%10|%11,%12")
                            .arg(drawn.width())
                            .arg(drawn.height())
                            .arg(radius)
                            .arg(color.rgba())
                            .arg(blur)
                            .arg(s)
                            .arg(dy)
                            .arg(std::round(within.x() * 64) / 64)
                            .arg(std::round(within.y() * 64) / 64)
                            .arg(int(p.renderHints()))
                            .arg(cutX > 0 ? mx.from : -1)
                            .arg(cutY > 0 ? my.from : -1);
    QImage* picture = pictures.object(key);
    if (!picture) {
        picture = new QImage(pictureSize, QImage::Format_ARGB32_Premultiplied);
        picture->fill(Qt::transparent);
        {
            QPainter ip(picture);
            ip.setRenderHints(p.renderHints());
            // The rectangle where it lies on the device, less the picture's first pixel.
            ip.setTransform(QTransform::fromTranslate(world.dx(), world.dy()) * QTransform::fromScale(s, s) *
                            QTransform::fromTranslate(-origin.x(), -origin.y()));
            paintSoftShadowSteps(ip, drawn, radius, color, dy, blur);
        }
        ++shadowPicturesMade;
        pictures.insert(key, picture, qsizetype(pictureSize.width()) * pictureSize.height());
    }
    p.save();
    p.setWorldTransform(QTransform());
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Up to three spans an axis: before the middle, the middle's one pixel stretched, after it.
    struct Span {
        int from, length, to, stretched;
    };
    const auto spans = [](int length, int from, int cut) {
        if (cut == 0) return QList<Span>{{0, length, 0, length}};
        return QList<Span>{{0, from, 0, from}, {from, 1, from, cut + 1}, {from + 1, length - from - 1, from + 1 + cut, length - from - 1}};
    };
    for (const Span& x : spans(pictureSize.width(), mx.from, cutX))
        for (const Span& y : spans(pictureSize.height(), my.from, cutY)) {
            if (x.length <= 0 || y.length <= 0) continue;
            const QRectF target(QPointF(origin.x() + x.to, origin.y() + y.to) / s, QSizeF(x.stretched, y.stretched) / s);
            p.drawImage(target, *picture, QRectF(x.from, y.from, x.length, y.length));
        }
    p.restore();
}

JewelCard::JewelCard(Jewel jewel, QWidget* child, QMargins inset, QWidget* parent) : ActionTapWidget({}, parent), jewel_(jewel) {
    // Inert until it is given an action.
    unsetCursor();
    setFocusPolicy(Qt::NoFocus);
    auto* layout = cardColumn(this, inset + kShadowRoom, 0);
    if (child) layout->addWidget(child);
    onThemeChanged(this);
}

void JewelCard::setWatermark(const QString& iconName) {
    icon_ = iconName;
    update();
}

void JewelCard::setOnTap(std::function<void()> onTap) {
    onTap_ = std::move(onTap);
    setCursor(onTap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Reached by Tab and opened by Enter or Space as by a tap.
    setFocusPolicy(onTap_ ? Qt::StrongFocus : Qt::NoFocus);
    // A card that opens something is one button, named by its accessible name or its texts.
    if (onTap_)
        platform::declareSemantics(this, platform::Semantics::button([this] { tapped(); }));
}

void JewelCard::paintEvent(QPaintEvent*) {
    const ThemeData& theme = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = QRectF(rect()).marginsRemoved(QMarginsF(kShadowRoom));
    paintSoftShadow(p, panel, kCardRadius, withAlpha(jewel_.base, kCardShadowOpacity), kCardShadowDy, kCardShadowBlur);
    QPainterPath clip;
    clip.addRoundedRect(panel, kCardRadius, kCardRadius);
    p.fillPath(clip, theme.colorScheme.surface);
    if ((pressed_ || keyFocused()) && onTap_) p.fillPath(clip, withAlpha(jewel_.base, 0.06));
    if (!icon_.isEmpty()) {
        p.save();
        p.setClipPath(clip);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The end edge is the left one in a right-to-left layout.
        const double x = rtl ? panel.left() - kWatermarkEndOverhang : panel.right() + kWatermarkEndOverhang - kWatermarkSize;
        const QRectF icon(x, panel.bottom() + kWatermarkBottomOverhang - kWatermarkSize, kWatermarkSize, kWatermarkSize);
        platform::SvgIcon::paint(p, appIconPath(icon_), withAlpha(jewel_.base, kWatermarkOpacity), icon);
        p.restore();
    }
    p.setPen(QPen(withAlpha(jewel_.base, kCardBorderOpacity), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(panel.adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
}

void JewelCard::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && onTap_) {
        pressed_ = true;
        update();
        return;
    }
    QWidget::mousePressEvent(e);
}

void JewelCard::mouseReleaseEvent(QMouseEvent* e) {
    if (!pressed_) return QWidget::mouseReleaseEvent(e);
    pressed_ = false;
    update();
    if (rect().contains(e->position().toPoint())) tapped();
}

JewelIconChip::JewelIconChip(Jewel jewel, int size, QWidget* child, QWidget* parent)
    : QWidget(parent), jewel_(jewel), size_(size), child_(child) {
    if (child_) child_->setParent(this);
    setFixedSize(sizeHint());
}

QRectF JewelIconChip::square() const {
    return QRectF((width() - size_) / 2.0, 2, size_, size_);
}

void JewelIconChip::resizeEvent(QResizeEvent*) {
    if (!child_) return;
    const QSize s = child_->sizeHint();
    child_->setGeometry(QRect(QPoint(0, 0), s).translated((square().center() - QRectF(QPointF(), s).center()).toPoint()));
}

void JewelIconChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF sq = square();
    const double radius = kChipRadiusFactor * size_;
    paintSoftShadow(p, sq, radius, withAlpha(jewel_.base, kChipShadowOpacity), kChipShadowDy, kChipShadowBlur);
    p.setPen(Qt::NoPen);
    p.setBrush(jewel_.gradient(sq));
    p.drawRoundedRect(sq, radius, radius);
}

AnimatedFill::AnimatedFill(Painter painter, QWidget* parent) : QWidget(parent), painter_(std::move(painter)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AnimatedFill::setValue(double value) {
    target_ = std::clamp(value, 0.0, 1.0);
    if (shown_) animate();
}

void AnimatedFill::showEvent(QShowEvent*) {
    if (shown_) return;
    shown_ = true;
    animate();
}

void AnimatedFill::animate() {
    if (AppTheme::instance().reduceMotion.peek()) {
        runner_.stop();
        current_ = target_;
        update();
        return;
    }
    if (current_ == target_) return;
    runner_.run(platform::Tween{current_, target_, kDurationMs, kFillCurve}, [this](double v) {
        current_ = v;
        update();
    });
}

void AnimatedFill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A painter starts in the application's direction; the fill grows from the page's start.
    p.setLayoutDirection(layoutDirection());
    p.setRenderHint(QPainter::Antialiasing);
    if (painter_) painter_(p, QRectF(rect()), current_);
}

}  // namespace app
