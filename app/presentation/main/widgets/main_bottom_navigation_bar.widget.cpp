/*
 * Draws the floating bar and handles its two jobs: moving a bubble between tabs and opening the
 * reader. Mouse events become dragStart, dragUpdate and dragEnd calls in pixels, while pos_ holds
 * the bubble's place in slots, 0 at the start side to 2. A chosen tab goes out through the
 * controller and its currentTab change comes back through retarget(), so a tab changed elsewhere
 * moves the bubble too. Slot 0 leads to openMushaf(), which contracts the pill, waits for the
 * reader to close and grows it back. The contraction runs on sequence_ and the hiding on slide_,
 * independently.
 */
#include "app/presentation/main/widgets/main_bottom_navigation_bar.widget.h"

#include "app/infrastructure/layout/shell_insets.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/glass.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/main/controllers/main.controller.h"
#include "app/presentation/main/shell.open.h"
#include "platform/navigation/nav.h"
#include "platform/time/clock.h"
#include "platform/views/svg_icon.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <QCoro/QCoroSignal>

#include <algorithm>
#include <cmath>

namespace app {

namespace {
// The items
constexpr int kSlots = 3;
constexpr int kIconSize = 24, kIconGap = 6, kItemVertical = 6;
// The bubble
constexpr double kBubbleInset = 4;
constexpr double kBubbleRadius = 100;
constexpr double kBubbleDark = 0.18, kBubbleLight = 0.12;
// Width grows by 3.5% for each slot per second of bubble speed, up to 30%, which is reached at
// about 8.6 slots per second. Height loses 0.4 of that share, so 12% at most.
constexpr double kSquashPerSpeed = 0.035, kSquashMax = 0.3, kSquashHeight = 0.4;
const platform::SpringDescription kBubbleSpring{1, 500, 35.77708763999664};
// Dragging
constexpr double kDragMin = -0.6, kDragMax = 2.6;
constexpr double kRubberReach = 0.22, kRubberSoftness = 0.6;
constexpr double kDeceleration = 0.998;
constexpr double kReaderBelow = 0.5;
// Pixels the pointer must travel sideways before a press becomes a drag; below that the release
// still counts as a tap.
constexpr double kDragSlop = 6;
// The press pulse
constexpr double kPressedScale = 0.9;
constexpr qint64 kPulseMs = 120;
// The contraction
constexpr double kItemsFadeUntil = 0.45;
// The mark starts to show at contraction 0.4 and is full at 0.8, so it overlaps briefly with the
// items, which are gone at 0.45.
constexpr double kMarkFrom = 0.4, kMarkOver = 0.4;
constexpr int kMarkSize = 24;
// Settling after the reader closes
constexpr qint64 kSettleLimitMs = 2000;
constexpr platform::CubicBezier kLinear{0.0, 0.0, 1.0, 1.0};

struct Item {
    const char* asset;
    const char* label;
};
// The index is the slot number. slotOf(), dragEnd() and mouseReleaseEvent() rely on this order: 0
// the reader, 1 roots, 2 tools.
constexpr Item kItems[kSlots] = {
    {"assets/icons/quran", "الـقُـرآن"},
    {"assets/icons/tavrel", "الجذور"},
    {"assets/icons/map", "الوسائل"},
};

// Never gives 0: the reader is not a tab, so the bubble only comes to rest on slot 1 or 2.
int slotOf(ShellTab tab) { return tab == ShellTab::tools ? 2 : 1; }

}  // namespace

BubbleDragLayer::BubbleDragLayer(MainController* controller, std::function<void()> openReader, QWidget* parent)
    : QWidget(parent), controller_(controller), openReader_(std::move(openReader)) {
    setObjectName(QStringLiteral("shell.navBar.bubble"));
    setFixedSize(int(MainBottomNavigationBar::kPillWidth), int(MainBottomNavigationBar::kPillHeight));
    // Without a controller the bubble rests on roots. The jump comes before the connections below,
    // so the first position is set without asking for a repaint.
    slot_ = controller_ ? slotOf(controller_->currentTab.peek()) : 1;
    pos_.jumpTo(slot_);
    connect(&pos_, &platform::SpringMotion::valueChanged, this, [this] { update(); });
    connect(&pulse_, &platform::SpringMotion::valueChanged, this, [this] { update(); });
    if (controller_) platform::ever(controller_->currentTab, this, [this] { retarget(); });
    onThemeChanged(this);
}

double BubbleDragLayer::slotWidth() const { return width() / double(kSlots); }

void BubbleDragLayer::setItemsOpacity(double o) {
    itemsOpacity_ = o;
    update();
}

double BubbleDragLayer::rubber(double v) {
    if (v < 0) {
        const double d = -v;
        return -(kRubberReach * d / (d + kRubberSoftness));
    }
    if (v > 2) {
        const double d = v - 2;
        return 2 + kRubberReach * d / (d + kRubberSoftness);
    }
    return v;
}

// Adds to the clamped position the distance a fling would still coast, speed in slots per
// millisecond times 0.998 / 0.002 = 499. With 100 px slots, a release at 1 with -200 px/s lands at
// 1 - 0.998 = 0.002, and with -100 px/s at 0.501.
double BubbleDragLayer::projection(double dragValue, double speedPx, double slotWidth) {
    return std::clamp(dragValue, 0.0, 2.0) + (speedPx / slotWidth / 1000) * kDeceleration / (1 - kDeceleration);
}

void BubbleDragLayer::springTo(double target, double speed) {
    if (AppTheme::instance().reduceMotion.peek()) pos_.jumpTo(target);
    else pos_.springTo(target, speed, kBubbleSpring);
}

void BubbleDragLayer::retarget() {
    // A drag owns the bubble, so tab changes do not pull it away from the pointer; dragEnd() picks
    // the slot afterwards.
    if (dragging_ || !controller_) return;
    const int target = slotOf(controller_->currentTab.peek());
    // When dragEnd() has already sent the bubble to this slot, its spring keeps running with the
    // release speed instead of being started again.
    if (target == slot_ && pos_.isAnimating()) return;
    slot_ = target;
    // Passing on the current velocity lets a bubble that is turned around in mid-flight change
    // direction without a jerk.
    springTo(target, pos_.velocity());
}

void BubbleDragLayer::dragStart() {
    dragging_ = true;
    // Stops a running spring so that the drag starts where the bubble is now. If it was caught
    // overshooting, say at 2.05, the raw value starts from 2.
    pos_.stop();
    dragValue_ = std::clamp(pos_.value(), 0.0, 2.0);
}

void BubbleDragLayer::dragUpdate(double deltaPx) {
    // Deltas add up on the raw value, and rubber() is applied only for showing. Feeding the shown
    // value back in would damp the overshoot again on every move.
    dragValue_ = std::clamp(dragValue_ + deltaPx / slotWidth(), kDragMin, kDragMax);
    pos_.jumpTo(rubber(dragValue_));
}

void BubbleDragLayer::dragEnd(double speedPx) {
    dragging_ = false;
    const double projected = projection(dragValue_, speedPx, slotWidth());
    const double speedSlots = speedPx / slotWidth();
    // Below 0.5 the release means the reader. slot_ stays as it was, so the bubble springs back to
    // the current tab while the reader opens.
    if (projected < kReaderBelow) {
        springTo(slot_, speedSlots);
        if (openReader_) openReader_();
        return;
    }
    // Rounding alone could give 3 or more after a fast fling, so the slot is held to 1..2. It is
    // set before changeTab() so that retarget() finds it already up to date.
    slot_ = int(std::clamp(std::round(projected), 1.0, 2.0));
    springTo(slot_, speedSlots);
    const ShellTab tab = slot_ == 2 ? ShellTab::tools : ShellTab::roots;
    if (controller_ && controller_->currentTab.peek() != tab) controller_->changeTab(tab, true);
}

void BubbleDragLayer::dragCancel() {
    dragging_ = false;
    springTo(slot_, 0);
}

int BubbleDragLayer::slotAt(double x) const {
    // Slot 0 is on the start side: the right in right-to-left text.
    int s = int(x / slotWidth());
    // A pointer released beyond either end counts as the outermost slot there. With 100 px slots,
    // x = 250 gives 2, which becomes slot 0 in right-to-left layout.
    s = std::clamp(s, 0, kSlots - 1);
    return layoutDirection() == Qt::RightToLeft ? kSlots - 1 - s : s;
}

void BubbleDragLayer::paintEvent(QPaintEvent*) {
    const ThemeData& theme = AppTheme::of(this);
    const ColorScheme& s = theme.colorScheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double sw = slotWidth();
    const double bw = sw - 2 * kBubbleInset, bh = height() - 2 * kBubbleInset;
    // Mirrors a distance from the start side into a left edge. In right-to-left layout a 300 px
    // box puts slot 0 at 300 - 0 - 100 = 200.
    const auto startX = [&](double start, double w) { return rtl ? width() - start - w : start; };

    // Set before the bubble is drawn, so the bubble fades together with the items.
    p.setOpacity(itemsOpacity_);
    // The bubble.
    const double v = pos_.value();
    // The colour follows the position: roots up to slot 1, an even mix at 1.5, tools from slot 2
    // on.
    QColor bubble = lerpColor(shellTabColor(theme, ShellTab::roots), shellTabColor(theme, ShellTab::tools),
                              std::clamp(v - 1, 0.0, 1.0));
    bubble.setAlphaF(theme.isDark() ? kBubbleDark : kBubbleLight);
    const double squash = std::clamp(std::abs(pos_.velocity()) * kSquashPerSpeed, 0.0, kSquashMax);
    const QRectF rest(startX(v * sw + kBubbleInset, bw), kBubbleInset, bw, bh);
    const QSizeF size(bw * (1 + squash), bh * (1 - kSquashHeight * squash));
    // The stretched shape is built around the resting centre, so speed widens the bubble on both
    // sides and does not shift it.
    const QRectF shape(rest.center() - QPointF(size.width() / 2, size.height() / 2), size);
    p.setPen(Qt::NoPen);
    p.setBrush(bubble);
    // Half the height is the limit, so the ends stay round while the height shrinks; at rest that
    // is 52 / 2 = 26.
    const double r = std::min(kBubbleRadius, shape.height() / 2);
    p.drawRoundedRect(shape, r, r);

    // The items.
    const QFont font = theme.textTheme.labelMedium.font();
    const QFontMetrics fm(font);
    p.setFont(font);
    p.setPen(s.onSurface);
    for (int i = 0; i < kSlots; ++i) {
        const QRectF cell(startX(i * sw, sw), 0, sw, height());
        p.save();
        if (i == 0 && pulse_.value() != 1) {
            // Moving the origin to the cell's centre and back makes the reader item shrink in
            // place instead of towards the widget's corner.
            p.translate(cell.center());
            p.scale(pulse_.value(), pulse_.value());
            p.translate(-cell.center());
        }
        const double block = kIconSize + kIconGap + fm.height();
        // Centres icon and label as one block but keeps at least 6 px above. A 16 px text line
        // gives 24 + 6 + 16 = 46 and a top of 7; a 20 px line would give 5 and is held at 6.
        const double top = std::max<double>(kItemVertical, (height() - block) / 2);
        const QRectF icon(cell.center().x() - kIconSize / 2.0, top, kIconSize, kIconSize);
        const QPixmap pix = platform::SvgIcon::pixmap(themedAsset(theme, QString::fromLatin1(kItems[i].asset)), QColor(),
                                                      QSize(kIconSize, kIconSize), devicePixelRatioF());
        p.drawPixmap(icon, pix, QRectF(pix.rect()));
        drawPageText(p, QRectF(cell.left(), top + kIconSize + kIconGap, cell.width(), fm.height()), Qt::AlignCenter,
                     QString::fromUtf8(kItems[i].label), layoutDirection());
        p.restore();
    }
}

void BubbleDragLayer::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    pressed_ = true;
    pressPos_ = lastPos_ = e->position();
    lastAt_ = platform::Clock::current().elapsedMs();
    speed_ = 0;
    pressedSlot_ = slotAt(e->position().x());
    if (pressedSlot_ == 0) {
        if (AppTheme::instance().reduceMotion.peek()) pulse_.jumpTo(kPressedScale);
        else pulse_.tweenTo(kPressedScale, kPulseMs, platform::Curves::easeOut);
    }
}

void BubbleDragLayer::mouseMoveEvent(QMouseEvent* e) {
    if (!pressed_) return;
    const QPointF pos = e->position();
    // lastPos_ is left alone until the slop is passed, so the first drag step covers the whole way
    // since the press and the bubble does not lag behind the pointer.
    if (!dragging_ && std::abs(pos.x() - pressPos_.x()) < kDragSlop) return;
    if (!dragging_) {
        dragStart();
        if (pressedSlot_ == 0) pulse_.jumpTo(1);  // a drag cancels the press
        // With no pressed slot left, the rest of this gesture can no longer end as a tap.
        pressedSlot_ = -1;
    }
    // Flips the sign in right-to-left layout, because drags count as positive towards the end
    // side, which is then the left.
    const double dx = (pos.x() - lastPos_.x()) * (layoutDirection() == Qt::RightToLeft ? -1 : 1);
    const qint64 now = platform::Clock::current().elapsedMs();
    // Two events in the same millisecond keep the earlier speed, which avoids a division by zero.
    // A step of 8 px in 16 ms gives 500 px/s.
    if (now > lastAt_) speed_ = dx * 1000.0 / double(now - lastAt_);
    lastPos_ = pos;
    lastAt_ = now;
    dragUpdate(dx);
}

void BubbleDragLayer::mouseReleaseEvent(QMouseEvent* e) {
    if (!pressed_) return;
    pressed_ = false;
    if (dragging_) {
        dragEnd(speed_);
        return;
    }
    const int slot = pressedSlot_;
    pressedSlot_ = -1;
    if (slot == 0) {
        if (AppTheme::instance().reduceMotion.peek()) pulse_.jumpTo(1);
        else pulse_.tweenTo(1, kPulseMs, platform::Curves::easeOut);
    }
    // A tap counts only when it is released over the slot it was pressed on. The pulse has been
    // undone above, so leaving the slot does not keep the item small.
    if (slot != slotAt(e->position().x())) return;
    if (slot == 0) {
        if (openReader_) openReader_();
    } else if (controller_) {
        controller_->changeTab(slot == 2 ? ShellTab::tools : ShellTab::roots, true);
    }
}

// ---------------------------------------------------------------------------------------------

MainBottomNavigationBar::MainBottomNavigationBar(MainController* controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("shell.navBar"));
    setAttribute(Qt::WA_TranslucentBackground);
    layer_ = new BubbleDragLayer(controller, [this] { openMushaf(); });
    pill_ = new GlassSurface(layer_, kPillRadius, {}, std::nullopt, this);
    pill_->setObjectName(QStringLiteral("shell.navBar.pill"));
    const QMargins shadow = pill_->shadowMargins();
    // The bar is larger than the pill by the glass shadow on each side, so the shadow is not cut
    // off. place() and layoutPill() take the same margins into account.
    setFixedSize(int(kPillWidth) + shadow.left() + shadow.right(), int(kPillHeight) + shadow.top() + shadow.bottom());
    const auto retint = [this] {
        if (controller_) pill_->setTint(shellTabColor(AppTheme::of(this), controller_->currentTab.peek()));
    };
    retint();
    onThemeChanged(this, retint);
    if (controller_) {
        platform::ever(controller_->currentTab, this, retint);
        platform::ever(controller_->navBarVisible, this, [this] {
            // Only the target is set here; the steps of slide_ then call place(), which moves the
            // bar and hides it at the end.
            const double target = controller_->navBarVisible.peek() ? 0 : 1;
            if (AppTheme::instance().reduceMotion.peek()) slide_.jumpTo(target);
            else slide_.tweenTo(target, kSlideMs, platform::Curves::easeInOut);
        });
        // Starts in the right state without sliding. The connection to place() is made after this,
        // so the first placing comes from setDocked() or from a resize of the parent.
        slide_.jumpTo(controller_->navBarVisible.peek() ? 0 : 1);
    }
    connect(&slide_, &platform::SpringMotion::valueChanged, this, [this] { place(); });
    connect(&sequence_, &platform::SpringMotion::valueChanged, this, [this] { layoutPill(); });
    if (parent) parent->installEventFilter(this);
    layoutPill();
}

double MainBottomNavigationBar::contraction() const {
    // The first 0.375 of the sequence leaves the pill as it is: 150 of its 400 ms pass before the
    // contraction runs over the other 250. On the way back the pill is full again after 250 ms.
    const double t = std::clamp((sequence_.value() - kContractFrom) / (1 - kContractFrom), 0.0, 1.0);
    return platform::Curves::easeInOut.transform(t);
}

void MainBottomNavigationBar::layoutPill() {
    const double c = contraction();
    const QMargins shadow = pill_->shadowMargins();
    // Goes from 300 px to 60, as wide as it is high; a contraction of 0.5 gives 180.
    const double w = kPillWidth - (kPillWidth - kContractedWidth) * c;
    const int full = int(w) + shadow.left() + shadow.right();
    pill_->setFixedSize(full, height());
    pill_->move((width() - full) / 2, 0);
    // The items keep their full box, centred in the shrinking pill, and fade out.
    layer_->setFixedSize(int(kPillWidth), int(kPillHeight));
    layer_->setItemsOpacity(std::clamp(1 - c / kItemsFadeUntil, 0.0, 1.0));
    // The items take no mouse input from the first step of the sequence, even while the pill still
    // has its full width.
    layer_->setAttribute(Qt::WA_TransparentForMouseEvents, sequence_.value() > 0);
    update();
}

void MainBottomNavigationBar::place() {
    QWidget* host = parentWidget();
    if (!host) return;
    const QMargins shadow = pill_->shadowMargins();
    const double margin = ShellInsets::phoneNavBarBottomMargin(this);
    // The way out is one and a half times pill plus margin. With a margin of 20 that is 120 px,
    // which takes the pill's top from 80 above the parent's bottom edge to 40 below it.
    const double slide = slide_.value() * kSlideFactor * (kPillHeight + margin);
    const int y = int(host->height() - margin - kPillHeight - shadow.top() + slide);
    move((host->width() - width()) / 2, y);
    // While sliding out the bar stays visible until slide_ reaches 1. When it is called back it
    // shows from the first step, as navBarVisible is already true.
    setVisible(docked_ && (slide_.value() < 1 || !controller_ || controller_->navBarVisible.peek()));
}

void MainBottomNavigationBar::setDocked(bool docked) {
    docked_ = docked;
    place();
}

bool MainBottomNavigationBar::eventFilter(QObject* watched, QEvent* event) {
    // Only watches the parent's size; the event itself goes on to the parent as usual.
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}

void MainBottomNavigationBar::paintEvent(QPaintEvent*) {
    // The app's mark over the contracted pill.
    const double c = contraction();
    const double o = std::clamp((c - kMarkFrom) / kMarkOver, 0.0, 1.0);
    if (o <= 0) return;
    QPainter p(this);
    p.setOpacity(o);
    const QRectF mark(width() / 2.0 - kMarkSize / 2.0, pill_->shadowMargins().top() + kPillHeight / 2 - kMarkSize / 2.0,
                      kMarkSize, kMarkSize);
    const QPixmap pix = platform::SvgIcon::pixmap(tavrelMarkAsset(AppTheme::of(this)), QColor(), QSize(kMarkSize, kMarkSize),
                                                  devicePixelRatioF());
    p.drawPixmap(mark, pix, QRectF(pix.rect()));
}

void MainBottomNavigationBar::openMushaf() {
    // busy_ holds from the tap until the pill has grown back, so a second tap or drag cannot open
    // the reader twice.
    if (busy_ || !controller_) return;
    if (AppTheme::instance().reduceMotion.peek()) {
        controller_->pushMushaf(QStringLiteral("nav_bar"), MushafLaunch{.keepsPlace = true});
        return;
    }
    busy_ = true;
    // The returned task is dropped; the coroutine carries on by itself and clears busy_ at its
    // end.
    runOpenSequence();
}

QCoro::Task<> MainBottomNavigationBar::runOpenSequence() {
    // The bar can be deleted during each wait below, so self is checked after it before a member
    // is touched.
    QPointer<MainBottomNavigationBar> self(this);
    sequence_.tweenTo(1, kSequenceMs, kLinear);
    auto contracted = qCoro(&sequence_, &platform::SpringMotion::settled);
    co_await std::move(contracted);
    if (!self) co_return;
    QPointer<MainController> controller = controller_;
    if (controller) {
        auto reading = controller->pushMushafAndAwaitClose(true, QStringLiteral("nav_bar"));
        try {
            // A reader that fails to open or close ends up here too. Swallowing the exception lets
            // the pill grow back and busy_ be cleared.
            co_await std::move(reading);
        } catch (const std::exception&) {
        }
    }
    if (!self) co_return;
    // The route above the shell may still be leaving; the pill waits for it, but not for ever.
    if (auto* nav = platform::Nav::tryInstance(); nav && nav->isTransitioning()) {
        auto settled = qCoro(nav, &platform::Nav::transitionsSettled, std::chrono::milliseconds(kSettleLimitMs));
        co_await std::move(settled);
    }
    if (!self) co_return;
    self->sequence_.tweenTo(0, kSequenceMs, kLinear);
    auto restored = qCoro(&self->sequence_, &platform::SpringMotion::settled);
    co_await std::move(restored);
    if (self) self->busy_ = false;
}

}  // namespace app
