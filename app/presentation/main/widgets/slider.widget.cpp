/*
 * Shows the cards of one slug as a carousel that pages by timer, arrows or swipe, with a row of
 * dots beneath. Three animated values drive it: offset_ is the carousel's position in cards, dots_
 * the place of the wide dot, and arrowsOpacity_ the arrows' fade. page_ is the selected card and
 * stays within the list, whereas offset_ may run past either end and is wrapped only when
 * painting. goTo() and settleSwipe() set new targets, value changes repaint, and a settled offset
 * starts the wait for the next advance. reload() puts all of this back to the first card whenever
 * the controller's cards change.
 */
#include "app/presentation/main/widgets/slider.widget.h"

#include "app/infrastructure/analytics/track.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/app_utils.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/network_image.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/main/controllers/slider.controller.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"
#include "platform/views/blur.h"

#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

namespace app {

namespace {

// The remainder of a negative number is negative in C++, hence the second step: wrap(-1, 4) gives
// (-1 + 4) % 4 = 3, and wrap(4, 4) gives 0. An empty list gives 0 instead of a division by zero.
int wrap(int i, int n) { return n ? ((i % n) + n) % n : 0; }

// The description in at most three lines, its font shrunk as far as the smallest size to fit.
QFont fittingFont(QFont font, const QString& text, const QRectF& box, int lines, double minPt) {
    // Shrinks by half a point at a time until the wrapped text meets both the line limit and the
    // box's height. At minPt the loop ends even if the text still does not fit, so the caller must
    // limit the height itself.
    while (font.pointSizeF() > minPt) {
        const QRect needed = QFontMetrics(font).boundingRect(box.toRect(), Qt::TextWordWrap | Qt::AlignHCenter, text);
        if (needed.height() <= QFontMetrics(font).lineSpacing() * lines && needed.height() <= box.height()) break;
        font.setPointSizeF(std::max(minPt, font.pointSizeF() - 0.5));
    }
    return font;
}

}  // namespace

SliderWidget::SliderWidget(QString slug, ColorOf activeDotColor, QWidget* parent)
    : QWidget(parent), slug_(std::move(slug)), activeDot_(std::move(activeDotColor)), controller_(platform::tryFind<SliderController>()) {
    setObjectName(QStringLiteral("slider:") + slug_);
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Needed for layouts to ask heightForWidth(), since the carousel keeps its aspect ratio and
    // its height follows from the width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    const auto surfaceFill = [](const ThemeData& t) {
        QColor c = t.colorScheme.surface;
        c.setAlphaF(kArrowFillOpacity);
        return c;
    };
    const auto ink = [](const ThemeData& t) { return t.colorScheme.onSurface; };
    const bool rtl = true;  // the app is laid out right to left
    prev_ = new IconButton(rtl ? QStringLiteral("chevron-left") : QStringLiteral("chevron-right"), kChevronSize, 36, ink, this);
    next_ = new IconButton(rtl ? QStringLiteral("chevron-right") : QStringLiteral("chevron-left"), kChevronSize, 36, ink, this);
    prev_->setObjectName(QStringLiteral("slider.previous"));
    next_->setObjectName(QStringLiteral("slider.next"));
    prev_->setToolTip(QString::fromUtf8("السابق"));
    next_->setToolTip(QString::fromUtf8("التالي"));
    for (IconButton* b : {prev_, next_}) {
        b->setFill(surfaceFill);
        auto* fade = new QGraphicsOpacityEffect(b);
        // The arrows start both transparent and hidden; setHovered() shows them before it fades
        // them in.
        fade->setOpacity(0);
        b->setGraphicsEffect(fade);
        b->hide();
    }
    connect(prev_, &QAbstractButton::clicked, this, [this] { previous(); });
    connect(next_, &QAbstractButton::clicked, this, [this] { next(); });
    connect(&offset_, &platform::SpringMotion::valueChanged, this, [this] { update(); });
    // The wait starts anew when a slide comes to rest, so a card gets its full time after the
    // motion.
    connect(&offset_, &platform::SpringMotion::settled, this, [this] { scheduleAdvance(); });
    connect(&dots_, &platform::SpringMotion::valueChanged, this, [this] { update(); });
    connect(&arrowsOpacity_, &platform::SpringMotion::valueChanged, this, [this](double o) {
        for (IconButton* b : {prev_, next_})
            if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(b->graphicsEffect())) fade->setOpacity(o);
    });
    // Visibility follows only at the end of the fade; hiding the buttons at its start would cut
    // the fade-out short.
    connect(&arrowsOpacity_, &platform::SpringMotion::settled, this, [this] {
        // Hidden arrows take neither the pointer nor the focus.
        const bool shown = arrowsOpacity_.value() > 0;
        prev_->setVisible(shown && cards_.size() > 1);
        next_->setVisible(shown && cards_.size() > 1);
    });
    // Pictures arrive after the first paint. The signal is not matched to this slider's own cards,
    // so any finished image repaints it.
    connect(&NetworkImageCache::instance(), &NetworkImageCache::finished, this, [this] { update(); });
    if (controller_) platform::ever(controller_->cardsBySlug, this, [this] { reload(); });
    onThemeChanged(this);
    reload();
}

QAbstractButton* SliderWidget::previousButton() const { return prev_; }
QAbstractButton* SliderWidget::nextButton() const { return next_; }

void SliderWidget::reload() {
    // Without a controller the list is empty, and the widget hides itself below.
    cards_ = controller_ ? controller_->getCradsBySlug(slug_) : QList<SliderCard>();
    page_ = 0;
    offset_.jumpTo(0);
    dots_.jumpTo(0);
    // An empty set takes no room at all.
    setVisible(!cards_.isEmpty());
    updateGeometry();
    scheduleAdvance();
    update();
}

// The row of dots adds its height, with an inset above and below, only when there are at least two
// cards. paintEvent() leaves the dots out under the same condition.
int SliderWidget::heightForWidth(int w) const {
    if (cards_.isEmpty()) return 0;
    const int carousel = int(std::round(w / kAspectRatio));
    return cards_.size() > 1 ? carousel + 2 * kDotsInset + kDotSize : carousel;
}

QSize SliderWidget::sizeHint() const { return {280, heightForWidth(280)}; }

QRect SliderWidget::carouselRect() const { return QRect(0, 0, width(), int(std::round(width() / kAspectRatio))); }

void SliderWidget::scheduleAdvance() {
    // Cancelling first keeps at most one advance pending, however many callers ask for one. An id
    // of 0 stands for none.
    if (advanceTimer_) platform::Clock::current().cancel(advanceTimer_);
    advanceTimer_ = 0;
    if (cards_.size() < 2) return;
    advanceTimer_ = platform::Clock::current().singleShot(kAutoAdvanceMs, this, [this] {
        // The timer has fired, so its id is cleared before scheduleAdvance() could try to cancel
        // it.
        advanceTimer_ = 0;
        // A card held, moving, or on a hidden tab stays where it is.
        if (pressed_ || offset_.isAnimating() || platform::Ticker::isMuted(this)) return scheduleAdvance();
        next();
    });
}

void SliderWidget::goTo(int page) {
    if (cards_.size() < 2) return;
    // Wrap-around: the offset moves one step and is folded back once it rests.
    const double from = offset_.value();
    // The step is taken before wrapping, to keep its direction. With four cards at rest on page 3,
    // next() asks for page 4: the step is 1, page_ becomes 0 and the offset runs from 3 on to 4,
    // which painting wraps to card 0. Taking the step from the wrapped page would run the carousel
    // back across all the cards.
    const int step = page - page_;
    page_ = wrap(page, int(cards_.size()));
    if (controller_) controller_->currentIndex = page_;
    const bool reduce = AppTheme::instance().reduceMotion.peek();
    dots_.jumpTo(dots_.value());
    // The dots aim at the wrapped page, so from the last card to the first the wide dot travels
    // back along the row.
    if (reduce) dots_.jumpTo(page_);
    else dots_.tweenTo(page_, kDotMs, platform::Curves::easeInOut);
    if (reduce) {
        // With reduced motion the change is immediate, and the next advance is scheduled here
        // directly instead of being left to the end of a tween.
        offset_.jumpTo(page_);
        scheduleAdvance();
        return;
    }
    const double base = std::round(from);
    offset_.jumpTo(from);
    offset_.tweenTo(base + step, kAdvanceMs, platform::Curves::easeInOut);
}

void SliderWidget::next() { goTo(page_ + 1); }
void SliderWidget::previous() { goTo(page_ - 1); }

void SliderWidget::tapCard(int index) {
    if (index < 0 || index >= cards_.size()) return;
    const SliderCard& card = cards_[index];
    // Must come before the url is dereferenced below.
    if (!card.isTappable()) return;
    Track::sliderClicked(index, *card.url);
    AppUtils::openUrl(card.url);
}

void SliderWidget::setHovered(bool hovered) {
    if (hovered == hovered_) return;
    hovered_ = hovered;
    if (hovered_ && cards_.size() > 1) {
        // Shown now, as the settled handler sets visibility only once the fade is over.
        prev_->show();
        next_->show();
    }
    arrowsOpacity_.tweenTo(hovered_ ? 1 : 0, kArrowFadeMs, platform::Curves::easeInOut);
}

void SliderWidget::enterEvent(QEnterEvent*) { setHovered(true); }
void SliderWidget::leaveEvent(QEvent*) { setHovered(false); }

// Records where the pointer and the offset stood; mouseMoveEvent() and settleSwipe() both measure
// from these values.
void SliderWidget::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    pressed_ = true;
    dragging_ = false;
    pressX_ = e->position().x();
    pressOffset_ = offset_.value();
}

void SliderWidget::mouseMoveEvent(QMouseEvent* e) {
    if (!pressed_ || !(e->buttons() & Qt::LeftButton)) return;
    const double dx = e->position().x() - pressX_;
    // Within the slop the press still counts as a tap. Once passed, dragging_ stays set until
    // release, even if the pointer returns to where it began.
    if (!dragging_ && std::abs(dx) < kSwipeSlop) return;
    dragging_ = true;
    // A drag is no tap; with several cards the carousel follows the pointer (in right-to-left
    // text the next card lies to the left, so a drag to the right brings it in).
    if (cards_.size() < 2 || width() <= 0) return;
    // A drag across the full width moves one card: 100 pixels on a 400 pixel wide carousel add
    // 0.25 to the offset.
    offset_.jumpTo(pressOffset_ + dx / width());
}

void SliderWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (!pressed_) return;
    pressed_ = false;
    if (dragging_) {
        dragging_ = false;
        if (cards_.size() >= 2) settleSwipe();
        scheduleAdvance();
        return;
    }
    // A tap needs a release inside the carousel, not on the dots, and a carousel at rest, so that
    // page_ is not opened while another card is still sliding through.
    if (carouselRect().contains(e->position().toPoint()) && !offset_.isAnimating()) tapCard(page_);
    scheduleAdvance();
}

void SliderWidget::settleSwipe() {
    // Past a share of the card the swipe pages once; short of it the card springs back.
    const double moved = offset_.value() - pressOffset_;
    const double start = std::round(pressOffset_);
    // However far the drag went, the target is at most one card from the start. From offset 3 of
    // four cards, a sufficient drag to the right gives target 4 and page_ 0; from offset 0, one to
    // the left gives -1 and page_ 3.
    const double target = std::abs(moved) >= kSwipeShare ? start + (moved > 0 ? 1 : -1) : start;
    page_ = wrap(int(target), int(cards_.size()));
    if (controller_) controller_->currentIndex = page_;
    if (AppTheme::instance().reduceMotion.peek()) {
        offset_.jumpTo(target);
        dots_.jumpTo(page_);
        return;
    }
    dots_.tweenTo(page_, kDotMs, platform::Curves::easeInOut);
    offset_.tweenTo(target, kSnapMs, platform::Curves::easeOut);
}

void SliderWidget::resizeEvent(QResizeEvent*) { placeArrows(); }

void SliderWidget::placeArrows() {
    // Centred on the carousel alone, so the row of dots does not push the arrows down.
    // QRect::right() is the last pixel inside the rectangle, which the + 1 for the previous arrow
    // makes up for.
    const QRect c = carouselRect();
    const int y = c.center().y() - prev_->height() / 2;
    // Previous on the start side (the right), next on the end side.
    prev_->move(c.right() - kArrowEdge - prev_->width() + 1, y);
    next_->move(c.left() + kArrowEdge, y);
}

void SliderWidget::paintCard(QPainter& p, const SliderCard& card, const QRectF& slot) {
    const ThemeData& theme = AppTheme::of(this);
    const QRectF shape = slot.adjusted(kCardMargin, kCardMargin, -kCardMargin, -kCardMargin);
    // On a very small widget the margins use up the whole slot, and nothing is drawn.
    if (shape.width() <= 0 || shape.height() <= 0) return;
    const QColor shadowColor = theme.colorScheme.shadow.isValid() ? theme.colorScheme.shadow : QColor(Qt::black);
    QColor soft = shadowColor;
    soft.setAlphaF(0.18);
    // The blur reaches beyond the card, so the image gets a border of this many pixels and is
    // drawn that much further up and left.
    const int pad = int(std::ceil(kCardShadowBlur));
    const QImage shadow = platform::shadowImage(shape.size(), kCardRadius, soft, kCardShadowBlur / 2, pad);
    p.drawImage(shape.topLeft() - QPointF(pad, pad), shadow);
    QPainterPath path;
    path.addRoundedRect(shape, kCardRadius, kCardRadius);
    p.fillPath(path, theme.colorScheme.surface);
    p.save();
    p.setClipPath(path);
    // A card with an image shows no text: this branch returns before the title and description.
    // While the picture is loading only the surface colour is seen.
    if (card.hasImage()) {
        const std::optional<QImage> picture = NetworkImageCache::instance().image(*card.imageUrl);
        if (picture) {
            // Cover: fill the card, cropping what overflows.
            const QSizeF scaled = QSizeF(picture->size()).scaled(shape.size(), Qt::KeepAspectRatioByExpanding);
            // A 300 by 300 picture on a 400 by 200 shape scales to 400 by 400; centred, it loses
            // 100 at the top and 100 at the bottom to the clip.
            const QRectF target(shape.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
            p.drawImage(target, *picture);
        } else if (NetworkImageCache::instance().hasFailed(*card.imageUrl)) {
            p.fillPath(path, theme.colorScheme.outlineVariant);
            p.setPen(theme.colorScheme.onSurfaceVariant);
            drawPageText(p, shape, Qt::AlignCenter, QStringLiteral("✕"), layoutDirection());
        }
        // Balances the save() above before the early return, so the clip does not carry over to
        // the next card or the dots.
        p.restore();
        return;
    }
    const QRectF inner = shape.adjusted(kCardInset, kCardInset, -kCardInset, -kCardInset);
    const QFont titleFont = theme.textTheme.titleSmall.font();
    const bool hasTitle = card.text && !card.text->isEmpty();
    const bool hasDescription = card.description && !card.description->isEmpty();
    const double titleH = hasTitle ? QFontMetrics(titleFont).boundingRect(inner.toRect(), Qt::TextWordWrap, *card.text).height() : 0;
    QFont bodyFont = theme.textTheme.bodyMedium.font();
    double bodyH = 0;
    if (hasDescription) {
        // The title is measured first and the description gets what height remains. Only the size
        // of this rectangle matters, so its top is simply 0.
        const QRectF room(inner.left(), 0, inner.width(), inner.height() - titleH - (hasTitle ? kTitleGap : 0));
        bodyFont = fittingFont(bodyFont, *card.description, room, kDescriptionLines, kDescriptionMinPt);
        // Capped at the room, because the font may have reached its smallest size without fitting.
        bodyH = std::min<double>(room.height(), QFontMetrics(bodyFont).boundingRect(room.toRect(), Qt::TextWordWrap, *card.description).height());
    }
    // Title, gap and description are centred as one block, and the gap counts only when both are
    // there.
    double y = inner.top() + (inner.height() - titleH - bodyH - (hasTitle && hasDescription ? kTitleGap : 0)) / 2;
    if (hasTitle) {
        p.setFont(titleFont);
        p.setPen(theme.colorScheme.onSurface);
        drawPageText(p, QRectF(inner.left(), y, inner.width(), titleH), Qt::AlignHCenter | Qt::TextWordWrap, *card.text, layoutDirection());
        y += titleH + kTitleGap;
    }
    if (hasDescription) {
        p.setFont(bodyFont);
        p.setPen(theme.colorScheme.onSurfaceVariant);
        drawPageText(p, QRectF(inner.left(), y, inner.width(), bodyH), Qt::AlignHCenter | Qt::TextWordWrap, *card.description, layoutDirection());
    }
    p.restore();
}

void SliderWidget::paintEvent(QPaintEvent*) {
    if (cards_.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect c = carouselRect();
    p.save();
    p.setClipRect(c);
    const int n = int(cards_.size());
    const double offset = offset_.value();
    // Rounds down for negative offsets too: -0.25 gives -1, where a plain cast would give 0 and
    // miss the card coming in.
    const int first = int(std::floor(offset));
    // In right-to-left text the next card comes in from the left.
    for (int k = first; k <= first + 1; ++k) {
        // At offset 3.25 with four cards and a width of 400, k = 3 lies 100 to the right and k =
        // 4, wrapped to card 0, lies 300 to the left. At rest the second slot only touches the
        // edge and is skipped.
        const double dx = (k - offset) * c.width();
        const QRectF slot(c.left() - dx, c.top(), c.width(), c.height());
        if (!slot.intersects(c)) continue;
        paintCard(p, cards_[wrap(k, n)], slot);
    }
    p.restore();
    if (n < 2) return;
    // The dots, centred under the carousel.
    const double d = dots_.value();
    QList<double> widths;
    double total = 0;
    for (int i = 0; i < n; ++i) {
        // A dot widens by its nearness to d: at 1.25, dot 1 has 0.75 of the extra width and dot 2
        // has 0.25. The shares add up to 1 between the first and last dot, so the row keeps its
        // total width while it animates.
        const double near = std::max(0.0, 1 - std::abs(d - i));
        widths << kDotSize + (kActiveDotFactor - 1) * kDotSize * near;
        total += widths.last();
    }
    total += kDotGap * (n - 1);
    double x = width() / 2.0 + total / 2;  // from the start side (the right)
    const double y = c.bottom() + 1 + kDotsInset;
    p.setPen(Qt::NoPen);
    const ThemeData& theme = AppTheme::of(this);
    const QColor active = activeDot_ ? activeDot_(theme) : theme.colorScheme.primary;
    for (int i = 0; i < n; ++i) {
        const double w = widths[i];
        // The colour switches at once with page_, while the width glides along with dots_.
        p.setBrush(i == page_ ? active : QColor(Qt::gray));
        p.drawRoundedRect(QRectF(x - w, y, w, kDotSize), std::min(kDotRadius, kDotSize / 2.0), std::min(kDotRadius, kDotSize / 2.0));
        // Moves leftwards, so the first card's dot is the rightmost.
        x -= w + kDotGap;
    }
}

}  // namespace app
