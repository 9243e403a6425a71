#include "app/presentation/practice/flashcards/widgets/reveal_section.h"

#include "app/data/services/settings.service.h"
#include "app/presentation/practice/flashcards/widgets/fc_controls.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/page_text.h"
#include "platform/registry/registry.h"
#include "platform/views/blur.h"
#include "platform/views/curves.h"
#include "platform/views/svg_icon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

namespace {

// The title row.
constexpr int kRevealSectionDot = 6;
constexpr int kRevealSectionCheckIcon = 16;
constexpr qint64 kCheckFadeMs = 250;
// The answer area.
constexpr int kAreaGap = 8;
constexpr int kAreaRadius = 14;
constexpr int kAreaMinHeight = 60;
constexpr int kAreaPadding = 12;
// The cover.
constexpr int kCoverIcon = 16;
constexpr double kTintDark = 0.16;
constexpr double kTintLight = 0.10;
constexpr double kRevealSectionBorderAlpha = 0.35;
constexpr qint64 kCoverFadeMs = 340;
constexpr int kBlurDownscale = 3;

bool transparencyRemoved() {
    auto* settings = platform::tryFind<SettingsService>();
    return settings && settings->removeTransparency.get();
}

}  // namespace

RevealSectionHead::RevealSectionHead(QColor accent, bool done) : accent_(accent), done_(done), check_(done ? 1 : 0) {
    onThemeChanged(this);
}

void RevealSectionHead::setDone(bool done) {
    if (done == done_) return;
    done_ = done;
    runner_.run(platform::Tween{check_, done ? 1.0 : 0.0, kCheckFadeMs, platform::Curves::easeOut}, [this](double v) {
        check_ = v;
        update();
    });
    update();
}

void RevealSectionHead::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double cy = height() / 2.0;
    const double dotX = rtl ? width() - kRevealSectionDot : 0;
    p.setPen(Qt::NoPen);
    p.setBrush(done_ ? accent_ : t.appColors.textMuted);
    p.drawEllipse(QRectF(dotX, cy - kRevealSectionDot / 2.0, kRevealSectionDot, kRevealSectionDot));
    paintUntilDone(p, rtl, cy, check_);
    if (check_ > 0) {
        p.setOpacity(check_);
        const double x = rtl ? 0 : width() - kRevealSectionCheckIcon;
        platform::SvgIcon::paint(p, appIconPath(QStringLiteral("circle-check")), accent_,
                                 QRectF(x, cy - kRevealSectionCheckIcon / 2.0, kRevealSectionCheckIcon, kRevealSectionCheckIcon));
    }
}

class RevealSection::TitleRow : public RevealSectionHead {
public:
    TitleRow(const QString& title, QColor accent, bool revealed) : RevealSectionHead(accent, revealed) {
        const ThemeData& t = AppTheme::of(nullptr);
        // Room for the dot at the start side, whichever side that is (the margins are not mirrored).
        auto* row = cardRow(this, {kRevealSectionDot + 8, 0, kRevealSectionDot + 8, 0}, 6);
        row->addWidget(textLabel(title, t.textTheme.titleSmall.withWeight(700), TextTone::onSurface, {}, false), 1);
        row->addSpacing(kRevealSectionCheckIcon);
        setMinimumHeight(22);
    }
};

RevealSection::RevealSection(const QString& title, bool revealed, std::function<void()> onReveal, QWidget* content,
                             QColor accent, QWidget* parent)
    : QWidget(parent), title_(title), revealed_(revealed), content_(content) {
    auto* col = cardColumn(this, {0, 0, 0, 0}, kAreaGap);
    // A part shown from the start shows its check at once.
    titleRow_ = new TitleRow(title, accent, revealed);
    col->addWidget(titleRow_);
    area_ = new QWidget;
    area_->setObjectName(QStringLiteral("revealArea"));
    area_->setMinimumHeight(kAreaMinHeight);
    auto* areaL = new QVBoxLayout(area_);
    areaL->setContentsMargins(kAreaPadding, kAreaPadding, kAreaPadding, kAreaPadding);
    // The answer is laid out from the start: the section has its final size while covered.
    areaL->addWidget(content_);
    col->addWidget(area_);
    cover_ = new RevealCover(content_, QStringLiteral("اضغط لكشف ") + title, accent, std::move(onReveal), area_);
    cover_->setGeometry(area_->rect());
    area_->installEventFilter(this);
    if (revealed) cover_->hide();
}

void RevealSection::setRevealed(bool revealed) {
    // The reveal only grows: a part is never covered again.
    if (!revealed || revealed_) return;
    revealed_ = true;
    titleRow_->setDone(true);
    cover_->fadeOut();
}

bool RevealSection::eventFilter(QObject* o, QEvent* e) {
    if (o == area_ && e->type() == QEvent::Resize) cover_->setGeometry(area_->rect());
    return QWidget::eventFilter(o, e);
}

// --- RevealCover ------------------------------------------------------------------------------

RevealCover::RevealCover(QWidget* answer, QString label, QColor accent, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), answer_(answer), label_(std::move(label)), accent_(accent), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label_);
    raise();
    onThemeChanged(this);
    // The cover follows the setting while it is shown.
    if (auto* settings = platform::tryFind<SettingsService>())
        connect(&settings->removeTransparency, &platform::RxBase::changed, this, [this] {
            scheduleBlur();
            update();
        });
}

bool RevealCover::isOpaque() const { return transparencyRemoved(); }

bool RevealCover::isBlurReady() const { return isOpaque() || (!blurred_.isNull() && blurredFor_ == size()); }

void RevealCover::resizeEvent(QResizeEvent*) { scheduleBlur(); }

void RevealCover::scheduleBlur() {
    // A cover taken off (its part revealed) shows no blur again; an opaque one needs none.
    const bool takenOff = testAttribute(Qt::WA_WState_ExplicitShowHide) && isHidden();
    if (takenOff || isOpaque()) return;
    if (!isVisible()) blurredFor_ = {};
    if (blurQueued_) return;
    blurQueued_ = true;
    // After the answer has been laid out at the new size.
    QTimer::singleShot(0, this, [this] {
        // Done meanwhile by settleBlur.
        if (blurQueued_) refreshBlur();
    });
}

void RevealCover::settleBlur() {
    if (blurQueued_) refreshBlur();
}

void RevealCover::refreshBlur() {
    blurQueued_ = false;
    if (!answer_ || isOpaque() || width() <= 0 || height() <= 0) return;
    QWidget* area = parentWidget();
    // A blur this wide keeps no detail finer than a few pixels: the answer is pictured and blurred
    // at a third of its size and drawn back scaled up, at a ninth of the cost.
    const QSize small((width() + kBlurDownscale - 1) / kBlurDownscale, (height() + kBlurDownscale - 1) / kBlurDownscale);
    QImage image(small, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.scale(1.0 / kBlurDownscale, 1.0 / kBlurDownscale);
        // The answer as it sits in the area, under this cover.
        const QPoint at = answer_->mapTo(area, QPoint(0, 0)) - pos();
        answer_->render(&p, at, QRegion(), QWidget::DrawChildren);
    }
    platform::blurImage(image, kBlurSigma / kBlurDownscale);
    blurred_ = std::move(image);
    blurredFor_ = size();
    update();
}

void RevealCover::fadeOut() {
    // Taps go through to the answer from the start of the fade.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    fade_.run(platform::Tween{opacity_, 0.0, kCoverFadeMs, platform::Curves::easeOut},
              [this](double v) {
                  opacity_ = v;
                  update();
              },
              [this] { hide(); });
}

void RevealCover::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (opacity_ < 1) return paintLook(p, opacity_);  // fading: each layer at the fade's opacity
    // At rest the cover repaints with every paint of its card (a turn's picture, the card going
    // live): its layers are drawn once, then copied.
    const ThemeData& t = AppTheme::of(this);
    const double dpr = devicePixelRatioF();
    const QString key = QStringLiteral("%1x%2@%3 %4 %5 %6 %7 %8")
                            .arg(width())
                            .arg(height())
                            .arg(dpr)
                            .arg(blurred_.cacheKey())
                            .arg(isOpaque())
                            .arg(t.colorScheme.surface.rgba())
                            .arg(t.isDark())
                            .arg(int(layoutDirection()));
    if (look_.isNull() || key != lookKey_) {
        look_ = QPixmap(size() * dpr);
        look_.setDevicePixelRatio(dpr);
        look_.fill(Qt::transparent);
        QPainter l(&look_);
        paintLook(l, 1);
        lookKey_ = key;
    }
    p.drawPixmap(0, 0, look_);
}

void RevealCover::paintLook(QPainter& p, double opacity) const {
    const ThemeData& t = AppTheme::of(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(r, kAreaRadius, kAreaRadius);
    p.setClipPath(path);
    if (isOpaque()) {
        p.fillPath(path, t.colorScheme.surface);
    } else {
        // The surface under the blur keeps the answer's text from showing through sharp edges.
        p.fillPath(path, t.colorScheme.surface);
        if (!blurred_.isNull()) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRectF(0, 0, blurred_.width() * kBlurDownscale, blurred_.height() * kBlurDownscale), blurred_);
        }
        p.fillPath(path, withAlpha(accent_, t.isDark() ? kTintDark : kTintLight));
    }
    p.setClipping(false);
    p.setPen(QPen(withAlpha(accent_, kRevealSectionBorderAlpha), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, kAreaRadius, kAreaRadius);
    // The eye-off icon and the label, centred.
    QFont f = t.font();
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    const QFontMetricsF fm(f);
    const double tw = fm.horizontalAdvance(label_);
    const double total = kCoverIcon + 6 + tw;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double x0 = (width() - total) / 2;
    const double cy = height() / 2.0;
    const QRectF icon(rtl ? x0 + tw + 6 : x0, cy - kCoverIcon / 2.0, kCoverIcon, kCoverIcon);
    platform::SvgIcon::paint(p, appIconPath(QStringLiteral("eye-off")), accent_, icon);
    p.setPen(t.isDark() ? QColor(Qt::white) : FcPalette::kDeepPurple);
    drawPageText(p, QRectF(rtl ? x0 : x0 + kCoverIcon + 6, 0, tw + 2, height()), Qt::AlignCenter, label_, layoutDirection());
}

void RevealCover::mouseReleaseEvent(QMouseEvent* e) {
    if (!rect().contains(e->position().toPoint()) || opacity_ < 1) return;
    fcHaptic(HapticImpact::selectionClick);
    if (onTap_) onTap_();
}

}  // namespace app
