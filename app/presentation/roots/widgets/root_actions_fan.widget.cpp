/*
 * Draws a round button that fans a set of actions out over the page as round stones, and runs the
 * one chosen. The button owns the state: a single value between 0 and 1 and a direction, from
 * which the place, size and opacity of each stone are computed. The overlay holds just the
 * keyboard position; it asks the button for geometry while painting and hit testing, and sends
 * choices back through runAction(). Opening creates the overlay, measures the page and starts the
 * ticker; when the closing run reaches 0, finishClose() removes the overlay again.
 */
#include "app/presentation/roots/widgets/root_actions_fan.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/page_text.h"
#include "platform/accessibility/semantics.h"
#include "platform/navigation/nav.h"
#include "platform/navigation/nav_root.h"
#include "platform/views/backdrop_group.h"
#include "platform/views/blur.h"
#include "platform/views/curves.h"
#include "platform/views/svg_icon.h"
#include "platform/views/ticker.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace app {

namespace {

constexpr double kStoneSize = 44;
constexpr double kPivotSize = 40;
constexpr double kRowDrop = 80;
constexpr double kRowStep = 86;
constexpr double kLabelGap = 3;
constexpr double kMinAnchorWidth = 80;

// Mixes a see-through colour onto a base and returns an opaque one: with alpha 0.10 the result is
// 10% top and 90% base. The discs use it so that the blurred page does not show through them. The
// base's own alpha is ignored.
QColor over(const QColor& top, const QColor& base) {
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + base.redF() * (1 - a)), float(top.greenF() * a + base.greenF() * (1 - a)),
                            float(top.blueF() * a + base.blueF() * (1 - a)), 1.0f);
}

// An interval of the animation: 0 before begin, 1 after end, the curve in between.
double interval(double v, double begin, double end, const platform::CubicBezier& curve) {
    // The two early returns also protect the division: if begin and end coincide, one of them
    // applies for any v.
    if (v <= begin) return 0;
    if (v >= end) return 1;
    return curve.transform((v - begin) / (end - begin));
}

QColor variantInk(const ThemeData& t) { return IconButton::variantInk(t); }

}  // namespace

// The layer above the whole page: scrim, close pivot and stones, all painted here so that each
// stone can scale and fade on its own.
class RootFanOverlay : public QWidget {
public:
    explicit RootFanOverlay(RootActionsFan* fan) : fan_(fan) {
        setObjectName(QStringLiteral("rootActionsFanOverlay"));
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_TranslucentBackground);
        // A menu of the fanned stones, each pressed as its tap; the pivot and the scrim close it.
        platform::Semantics s;
        s.role = QAccessible::PopupMenu;
        s.merged = false;
        s.name = [] { return QStringLiteral("إجراءات الجذر"); };
        // Recomputed on request, so the rectangles follow the stones as they move. The press
        // handler captures the guarded fan pointer and not the overlay, and does nothing once the
        // fan is gone.
        s.parts = [this] {
            QList<platform::Semantics::Part> parts;
            if (!fan_) return parts;
            for (int i = 0; i < fan_->actions().size(); ++i)
                parts.append({QAccessible::MenuItem, fan_->actions()[i].label, false, stoneRect(i).toAlignedRect(),
                              [fan = fan_, i] {
                                  if (fan) fan->runAction(i);
                              }});
            return parts;
        };
        s.focusedPart = [this] { return keyIndex_; };
        platform::declareSemantics(this, std::move(s));
    }
    // The stone the keyboard is on (-1: none yet); opened from the keyboard, the fan starts on
    // the first.
    int keyIndex() const { return keyIndex_; }
    // Stores the index without checking it; keyPressEvent() compares it with the number of actions
    // before it runs anything.
    void setKeyIndex(int i) {
        keyIndex_ = i;
        update();
        platform::announcePartFocus(this);
    }
    // Uses the stone's current, animated centre but its full size, so the area that takes clicks
    // is 44 wide even while the stone is still drawn smaller.
    QRectF stoneRect(int i) const {
        const QPointF c = fan_->stoneCenter(i);
        return {c.x() - kStoneSize / 2, c.y() - kStoneSize / 2, kStoneSize, kStoneSize};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // Stays blank while the backdrop is being captured; otherwise the overlay would end up in
        // the very picture it blurs.
        if (platform::BackdropGroup::capturing() || !fan_) return;
        const ThemeData& t = AppTheme::of(this);
        const ColorScheme& cs = t.colorScheme;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const double v = fan_->value();
        const double e = platform::Curves::easeOut.transform(std::clamp(v, 0.0, 1.0));
        // With transparency turned off there is no blur, and a much denser tint (0.65 against
        // 0.14) separates the stones from the page instead.
        if (AppTheme::instance().removeTransparency.peek()) {
            p.fillRect(rect(), withAlpha(cs.surface, 0.65 * e));
        } else {
            const double sigma = 3.5 * e;
            // Skips the blur while it would be invisible: sigma passes 0.05 once the eased value
            // is above about 0.014.
            if (sigma > 0.05) {
                if (auto* group = platform::BackdropGroup::of(this)) {
                    const QImage back = group->backdropFor(this, sigma);
                    if (!back.isNull()) p.drawImage(QRectF(rect()), back);
                }
            }
            p.fillRect(rect(), withAlpha(cs.surface, 0.14 * e));
        }
        // The pivot goes first because the stones start out on top of it. Among the stones, a
        // later one covers an earlier one, and the hit test in mouseReleaseEvent() relies on this
        // order.
        paintPivot(p, t, v);
        for (int i = 0; i < fan_->actions().size(); ++i) paintStone(p, t, i);
    }
    void paintPivot(QPainter& p, const ThemeData& t, double v) {
        const QPointF c = fan_->anchorPoint();
        p.save();
        p.setOpacity(std::clamp(v, 0.0, 1.0));
        p.setPen(QPen(t.colorScheme.outline, 0.5));
        p.setBrush(over(withAlpha(t.colorScheme.primary, 0.10), t.colorScheme.surface));
        p.drawEllipse(c, kPivotSize / 2, kPivotSize / 2);
        p.translate(c);
        // Turned by 45 degrees, the plus icon reads as a closing cross.
        p.rotate(45);
        platform::SvgIcon::paint(p, appIconPath(QStringLiteral("plus")), variantInk(t), QRectF(-11, -11, 22, 22));
        p.restore();
    }
    void paintStone(QPainter& p, const ThemeData& t, int i) {
        const double progress = fan_->stoneProgress(i);
        if (progress <= 0) return;
        const RootFanAction& a = fan_->actions()[i];
        const bool dark = t.isDark();
        const QPointF c = fan_->stoneCenter(i);
        p.save();
        // The opening curve overshoots, so progress can pass 1 for a moment. Opacity is clamped,
        // but the scale is left free to give a small bounce: progress 0 gives 0.4, 1 gives 1.0 and
        // 1.1 gives 1.06.
        p.setOpacity(std::clamp(progress, 0.0, 1.0));
        p.translate(c);
        const double s = 0.4 + 0.6 * progress;
        p.scale(s, s);
        const QRectF circle(-kStoneSize / 2, -kStoneSize / 2, kStoneSize, kStoneSize);
        const QImage shadow = platform::shadowImage(circle.size(), kStoneSize / 2, QColor(0, 0, 0, 89), 4, 10);
        // Shifted out by the same 10 that is passed to shadowImage(), then 3 down so the shadow
        // falls below the stone.
        p.drawImage(circle.topLeft() + QPointF(-10, -10 + 3), shadow);
        p.setPen(QPen(withAlpha(a.color, dark ? 0.5 : 0.35), 0.7));
        p.setBrush(over(withAlpha(a.color, dark ? 0.20 : 0.13), t.colorScheme.surface));
        p.drawEllipse(circle);
        if (i == keyIndex_) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(t.colorScheme.primary, 2));
            p.drawEllipse(circle.adjusted(-3, -3, 3, 3));
        }
        const QPixmap& icon = fan_->iconOf(i);
        if (!icon.isNull()) {
            // The target is measured in logical units and the source in the pixmap's own pixels,
            // so an icon grabbed on a high-density screen keeps its intended size.
            const QSizeF is = icon.deviceIndependentSize();
            p.drawPixmap(QRectF(-is.width() / 2, -is.height() / 2, is.width(), is.height()), icon, QRectF(icon.rect()));
        }
        QFont label = t.textTheme.labelSmall.withSize(9.5).withWeight(700).font();
        p.setFont(label);
        const QFontMetricsF fm(label);
        const double lw = fm.horizontalAdvance(a.label) + 12;
        const double lh = 9.5 * 1.3 + 4;
        // Starts 25 below the centre (half of 44, plus the gap of 3). Being drawn inside the
        // scaled painter, the label grows together with its stone.
        const QRectF chip(-lw / 2, kStoneSize / 2 + kLabelGap, lw, lh);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(t.colorScheme.surface, 0.88));
        p.drawRoundedRect(chip, 6, 6);
        p.setPen(variantInk(t));
        drawPageText(p, chip, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, a.label, layoutDirection());
        p.restore();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (!fan_ || e->button() != Qt::LeftButton) return;
        const QPointF at = e->position();
        // Goes from last to first so that, where stones overlap, the one painted on top wins.
        for (int i = int(fan_->actions().size()) - 1; i >= 0; --i) {
            QPainterPath circle;
            circle.addEllipse(stoneRect(i));
            // The progress test matters early in the animation: a stone that has not started still
            // sits on the pivot, and without the test a click there would run it instead of
            // closing the fan.
            if (fan_->stoneProgress(i) > 0 && circle.contains(at)) {
                fan_->runAction(i);
                return;
            }
        }
        fan_->close();  // the pivot and the scrim both close
    }
    // Accepted so that the press does not travel on to the parent widget, as QWidget would let it.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    // The arrows walk the stones as they stand, rows of three from the start edge; Enter or
    // Space runs the one reached.
    void keyPressEvent(QKeyEvent* e) override {
        if (!fan_) return QWidget::keyPressEvent(e);
        const int n = int(fan_->actions().size());
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Stones are numbered along the reading direction, so in a right-to-left layout Left moves
        // forward. With five stones, Down from index 1 reaches 4, while Down from 2 would give 5
        // and is ignored. Sideways steps run on into the next row, from 2 to 3.
        int step = 0;
        switch (e->key()) {
        case Qt::Key_Left: step = rtl ? 1 : -1; break;
        case Qt::Key_Right: step = rtl ? -1 : 1; break;
        case Qt::Key_Down: step = 3; break;
        case Qt::Key_Up: step = -3; break;
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Repeats are ignored so that holding down the key that opened the fan does not also
            // run its first stone.
            if (keyIndex_ >= 0 && keyIndex_ < n && !e->isAutoRepeat()) fan_->runAction(keyIndex_);
            return;
        default: return QWidget::keyPressEvent(e);
        }
        if (n == 0) return;
        // The first arrow key lands on stone 0, whichever arrow it is, because there is no
        // position yet to step from.
        const int to = keyIndex_ < 0 ? 0 : keyIndex_ + step;
        if (to >= 0 && to < n) setKeyIndex(to);
    }
    // Escape belongs to the fan while it holds the focus, before any shortcut of the page.
    bool event(QEvent* e) override {
        // Accepting the ShortcutOverride tells Qt to deliver Escape here as a key press instead of
        // triggering a matching shortcut. While the fan is already closing, a further override
        // does not start the closing again.
        if ((e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) &&
            static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape && fan_) {
            e->accept();
            if (e->type() == QEvent::KeyPress || !fan_->isClosing()) fan_->close();
            return true;
        }
        return QWidget::event(e);
    }

private:
    QPointer<RootActionsFan> fan_;
    int keyIndex_ = -1;
};

RootActionsFan::RootActionsFan(QList<RootFanAction> actions, QWidget* anchor, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), anchorWidget_(anchor), ticker_(new platform::Ticker(this)) {
    setObjectName(QStringLiteral("rootActionsFan"));
    setToolTip(QStringLiteral("إجراءات الجذر"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // A button that opens the stones: expanded while they are out.
    platform::Semantics s = platform::Semantics::button([this] { toggle(); }, [] { return QStringLiteral("إجراءات الجذر"); });
    s.role = QAccessible::ButtonMenu;
    s.expanded = [this] { return isOpen() && !isClosing(); };
    platform::declareSemantics(this, std::move(s));
    platform::routeKeyPresses(this);
    setFixedSize(40, 40);
    connect(ticker_, &platform::Ticker::tick, this, [this](qint64 ms) { onTick(ms); });
    onThemeChanged(this);
}

// The overlay is parented to the navigator's layer or the window, not to this button, so it would
// outlive the button if it were not deleted here.
RootActionsFan::~RootActionsFan() {
    if (overlay_) delete overlay_.data();
}

QWidget* RootActionsFan::overlay() const { return overlay_.data(); }

// Turns the icon widgets into pixmaps on first use, all in one pass, and reuses them as long as
// the number of actions matches. An action without an icon gets a null pixmap, which keeps the
// indexes of both lists aligned. The index itself is not checked.
const QPixmap& RootActionsFan::iconOf(int i) {
    if (icons_.size() != actions_.size()) {
        icons_.clear();
        for (const RootFanAction& a : actions_) {
            QPixmap pm;
            if (a.icon) {
                QWidget* w = a.icon(a.color);
                if (w) {
                    w->setAttribute(Qt::WA_TranslucentBackground);
                    // The widget was never laid out by a parent, so it needs a size before it can
                    // be grabbed. It serves for this one picture and is deleted right after.
                    w->resize(w->sizeHint());
                    pm = w->grab();
                    delete w;
                }
            }
            icons_.append(pm);
        }
    }
    return icons_[i];
}

// Fills in the positions the layout is based on, in the coordinates of the overlay's parent. The
// overlay must already have that parent; without one, or while the button is hidden, the earlier
// values stay.
void RootActionsFan::measure() {
    QWidget* layer = overlay_ ? overlay_->parentWidget() : nullptr;
    if (!layer || width() <= 0 || !isVisible()) return;
    anchor_ = layer->mapFromGlobal(mapToGlobal(QPointF(width() / 2.0, height() / 2.0)));
    // The anchor widget counts when it is visible and at least 80 wide; otherwise the row is
    // centred on the whole layer.
    QWidget* box = anchorWidget_ && anchorWidget_->isVisible() && anchorWidget_->width() >= kMinAnchorWidth
                       ? anchorWidget_.data() : nullptr;
    if (box) {
        centerX_ = layer->mapFromGlobal(box->mapToGlobal(QPointF(box->width() / 2.0, 0))).x();
        // The outer stones of a full row stand one spacing away from the centre. A box 300 wide
        // allows 110, which leaves 40 on either side for half a stone and its label, and
        // kMaxSpacing caps the value on wider boxes.
        spacing_ = std::min((box->width() - kMinAnchorWidth) / 2.0, kMaxSpacing);
    } else {
        const double w = layer->width();
        centerX_ = w / 2.0;
        spacing_ = std::min((w - kMinAnchorWidth) / 2.0, kMaxSpacing);
    }
}

// Returns the offset from the pivot to the stone's resting place, not a position. Rows hold three,
// and a shorter last row is centred by its own count m. With five actions, index 4 has r = 1, c =
// 1 and m = 2, so it lies half a spacing past the centre and 80 + 86 = 166 down. Right-to-left
// layouts mirror the columns.
QPointF RootActionsFan::stoneTarget(int i) const {
    const int n = int(actions_.size());
    const int r = i / 3, c = i % 3;
    const int m = std::min(3, n - 3 * r);
    const double s = layoutDirection() == Qt::RightToLeft ? -1 : 1;
    const double dx = (centerX_ - anchor_.x()) + (c - (m - 1) / 2.0) * spacing_ * s;
    const double dy = kRowDrop + kRowStep * r;
    return {dx, dy};
}

double RootActionsFan::stoneProgress(int i) const {
    // While closing, value_ falls from 1, so a stone starts to leave when it drops below the upper
    // end: stone 2 at 0.8, stone 0 at 0.7. The later stones go first.
    if (direction_ < 0)
        return interval(value_, 0.05 * i, std::min(0.05 * i + 0.7, 1.0), platform::Curves::easeIn);
    // While opening, the stones start one after another: stone 0 runs from 0 to 0.62, stone 2 from
    // 0.2 to 0.82. The upper end is capped at 1 so that a late stone still arrives by the end of
    // the run.
    return interval(value_, 0.1 * i, std::min(0.62 + 0.1 * i, 1.0), platform::Curves::easeOutBack);
}

// Moves in a straight line from the pivot to the target. The progress is not clamped, so a stone
// swings slightly past its place while opening and then settles.
QPointF RootActionsFan::stoneCenter(int i) const {
    const QPointF d = stoneTarget(i);
    const double t = stoneProgress(i);
    return {anchor_.x() + d.x() * t, anchor_.y() + d.y() * t};
}

// A fan that is on its way out counts as closed, so a tap during the closing turns it around.
void RootActionsFan::toggle() {
    if (!isOpen() || isClosing()) open();
    else close();
}

void RootActionsFan::open() {
    if (!overlay_) {
        overlay_ = new RootFanOverlay(this);
        // The navigator hosts the overlay if its root is in this button's window. In any other
        // window the overlay becomes a plain child that covers it.
        if (auto* nav = platform::Nav::tryInstance(); nav && nav->root() && nav->root()->window() == window()) {
            nav->insertOverlay(overlay_, true);
        } else {
            overlay_->setParent(window());
            overlay_->setGeometry(window()->rect());
            overlay_->show();
            overlay_->raise();
        }
    }
    // Comes after the overlay has been inserted, because measure() works in the coordinates of the
    // overlay's parent.
    measure();
    QWidget* focus = QApplication::focusWidget();
    // Remembered before the overlay takes the focus. When a closing fan is reopened, the overlay
    // may hold the focus itself and must not be recorded, since close() would then return the
    // focus to a widget about to vanish.
    if (focus && focus != overlay_) previousFocus_ = focus;
    window_ = window();
    // Installing the same filter again on a reopened fan does not double it; Qt keeps one entry
    // per filter object.
    if (window_) window_->installEventFilter(this);
    overlay_->setFocus(Qt::OtherFocusReason);
    animateTo(1);
    platform::announceStateChange(this);
}

void RootActionsFan::close() {
    if (!overlay_) return;
    // With reduced motion this call finishes the closing at once and clears overlay_, so nothing
    // after it may use the overlay.
    animateTo(-1);
    platform::announceStateChange(this);
    // Focus goes back as the closing starts, not when it ends, so the next key press already
    // reaches the page.
    if (previousFocus_ && previousFocus_->isVisible()) previousFocus_->setFocus(Qt::OtherFocusReason);
    previousFocus_.clear();
}

void RootActionsFan::runAction(int i) {
    if (i < 0 || i >= actions_.size()) return;
    // Copied first and called last: the action may open another page or remove this button, and
    // nothing of the fan is touched after it.
    const std::function<void()> action = actions_[i].onTap;
    close();
    if (action) action();
}

void RootActionsFan::animateTo(int direction) {
    direction_ = direction;
    // Starts from the current value, so reversing halfway does not jump. Closing from 0.4 takes
    // 0.4 of kCloseMs.
    startValue_ = value_;
    ticker_->stop();
    // With reduced motion the value goes straight to its end state and the ticker stays stopped.
    if (AppTheme::instance().reduceMotion.peek()) {
        value_ = direction > 0 ? 1 : 0;
        if (direction < 0) finishClose();
        else direction_ = 1;
        update();
        if (overlay_) overlay_->update();
        return;
    }
    ticker_->start();
}

// The value is derived from the start value and the elapsed time, not added up tick by tick, so
// late or missed ticks do not slow the animation down.
void RootActionsFan::onTick(qint64 elapsed) {
    if (direction_ > 0) {
        value_ = std::min(1.0, startValue_ + double(elapsed) / kOpenMs);
        if (value_ >= 1) ticker_->stop();
    } else if (direction_ < 0) {
        value_ = std::max(0.0, startValue_ - double(elapsed) / kCloseMs);
        if (value_ <= 0) {
            ticker_->stop();
            finishClose();
        }
    }
    update();
    if (overlay_) overlay_->update();
}

void RootActionsFan::finishClose() {
    if (window_) window_->removeEventFilter(this);
    if (overlay_) {
        if (auto* nav = platform::Nav::tryInstance()) nav->removeOverlay(overlay_);
        overlay_->hide();
        // Deleted later because this can run inside one of the overlay's own event handlers, for
        // example Escape with reduced motion. Clearing the pointer right away makes the next
        // open() build a new overlay.
        overlay_->deleteLater();
        overlay_.clear();
    }
    value_ = 0;
    direction_ = 0;
    update();
}

bool RootActionsFan::eventFilter(QObject* watched, QEvent* event) {
    // The positions were measured when the fan opened and no longer fit after a resize, so the fan
    // closes instead of moving its stones. The event is passed on, and the window still handles
    // it.
    if (watched == window_ && event->type() == QEvent::Resize && isOpen() && !isClosing()) close();
    return QWidget::eventFilter(watched, event);
}

void RootActionsFan::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) toggle();
}

void RootActionsFan::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) {
        platform::runKeyPress(this, [this] {
            toggle();
            // Opened by key, the fan starts with its first stone marked; opened by mouse, none is
            // marked until an arrow is pressed. The cast holds because open() is the one place
            // that fills overlay_, and it stores a RootFanOverlay.
            if (isOpen() && !isClosing()) static_cast<RootFanOverlay*>(overlay_.data())->setKeyIndex(0);
        });
        return;
    }
    QWidget::keyPressEvent(e);
}

void RootActionsFan::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(t.colorScheme.primary, 0.08));
    p.drawEllipse(QRectF(rect()));
    // Follows the same value as the stones: at 0 the icon is a plus, at 1 it has turned 45 degrees
    // into a cross, going slightly beyond that on the way.
    const double turn = platform::Curves::easeOutBack.transform(std::clamp(value_, 0.0, 1.0)) * 45.0;
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(turn);
    platform::SvgIcon::paint(p, appIconPath(QStringLiteral("plus")), variantInk(t), QRectF(-12, -12, 24, 24));
}

}  // namespace app
