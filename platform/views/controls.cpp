/*
 * Implements four painted or restyled controls: an animated switch, a combo box styled from a few
 * values, a label that shrinks its font to fit, and a scrolling wheel of items. The switch and the
 * wheel animate by letting a tween write a position that paintEvent() reads. The wheel keeps three
 * values apart: position_ is the fractional place on screen, target_ the item it is heading for,
 * and selected_ the item last committed. Wheel notches, keys, released drags and accessibility
 * actions all go through setSelectedIndex(), which clamps the index and commits it on arrival.
 */
#include "platform/views/controls.h"

#include "platform/accessibility/semantics.h"
#include "platform/views/css_color.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace platform {

// --- ToggleSwitch -----------------------------------------------------------------------------

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Named by its own name, else by the texts of the row it sits in (a switch stands by its label).
    declareSemantics(this, Semantics::toggle([this] { return isChecked(); }, [this] { click(); }, [this] {
        if (!accessibleName().isEmpty()) return accessibleName();
        if (!toolTip().isEmpty()) return toolTip();
        return parentWidget() ? innerTexts(parentWidget()) : QString();
    }));
    connect(this, &QAbstractButton::toggled, this, [this] { announceStateChange(this); });
    // Listening to toggled rather than to clicks means a setChecked() from code moves the thumb
    // too.
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        if (!isVisible()) {  // nothing to animate before it shows
            // A run left over from when the switch was visible would otherwise go on writing pos_.
            runner_.stop();
            pos_ = on ? 1.0 : 0.0;
            return;
        }
        // Starts from the current pos_, so a second flip during the animation turns back from
        // where the thumb is.
        runner_.run(Tween{pos_, on ? 1.0 : 0.0, animationMs_, Curves::easeInOut}, [this](double v) {
            pos_ = v;
            update();
        });
    });
}

void ToggleSwitch::setColors(Colors c) {
    colors_ = c;
    update();
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double h = r.height();
    auto mix = [](const QColor& a, const QColor& b, double t) {
        return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                                a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
    };
    QColor track = mix(colors_.inactiveTrack, colors_.activeTrack, pos_);
    // Only the track fades when disabled; the thumb keeps its full colour.
    if (!isEnabled()) track.setAlphaF(track.alphaF() * 0.5f);
    p.setPen(Qt::NoPen);
    p.setBrush(track);
    p.drawRoundedRect(r, h / 2, h / 2);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The thumb's path is the track's width less its height. A 52 by 32 switch has a 50 by 30
    // track, so travel is 20 and the 24-pixel thumb goes from x = 4 to x = 24, with 3 pixels clear
    // at either end.
    const double travel = r.width() - h;
    // Right to left, the "on" side is the left one.
    const double t = rtl ? 1 - pos_ : pos_;
    const QRectF thumb(r.left() + travel * t + 3, r.top() + 3, h - 6, h - 6);
    p.setBrush(QColor(0, 0, 0, 0x20));
    p.drawEllipse(thumb.translated(0, 1));
    p.setBrush(colors_.thumb);
    p.drawEllipse(thumb);
}

// --- StyledDropdown ---------------------------------------------------------------------------

StyledDropdown::StyledDropdown(QWidget* parent) : QComboBox(parent) { setDropdownStyle(style_); }

void StyledDropdown::setDropdownStyle(const Style& s) {
    style_ = s;
    // The order of the arg() calls matters: the first fills %1 to %3 together, and each later one
    // fills the lowest number still left, so radius, height and accent must stay in that sequence.
    // The height loses 2 because min-height leaves out the two 1-pixel borders: 44 is written as
    // 42.
    QString css = QStringLiteral(
                      "QComboBox{color:%1;background:%2;border:1px solid %3;border-radius:%4px;padding:0 12px;"
                      "min-height:%5px;}"
                      "QComboBox:focus,QComboBox:on{border-color:%6;}"
                      "QComboBox::drop-down{border:none;width:28px;subcontrol-position:center left;}"
                      "QComboBox QAbstractItemView{color:%1;background:%2;border:1px solid %3;"
                      "selection-background-color:%6;selection-color:white;outline:0;padding:4px;}")
                      .arg(cssColor(s.text), cssColor(s.background), cssColor(s.border))
                      .arg(s.radius)
                      .arg(s.height - 2)
                      .arg(cssColor(s.accent));
    if (!s.chevronPath.isEmpty())
        css += QStringLiteral("QComboBox::down-arrow{image:url(%1);width:16px;height:16px;}").arg(s.chevronPath);
    setStyleSheet(css);
}

// --- AutoSizeText -----------------------------------------------------------------------------

AutoSizeText::AutoSizeText(const QString& text, QWidget* parent) : QLabel(text, parent) {
    // With Ignored, a layout may make the label narrower than its text, and that is when fit() has
    // something to do.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void AutoSizeText::setSizeRange(double minSize, double maxSize) {
    min_ = minSize;
    max_ = maxSize;
    fit();
}

void AutoSizeText::setMaxLines(int lines) {
    lines_ = std::max(1, lines);
    // Wrapping has to match the way fit() measures: one line by its advance, several lines by
    // wrapped height.
    setWordWrap(lines_ > 1);
    fit();
}

// A zero minimum width keeps the text from holding the layout open.
QSize AutoSizeText::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void AutoSizeText::resizeEvent(QResizeEvent* e) {
    QLabel::resizeEvent(e);
    fit();
}

bool AutoSizeText::event(QEvent* e) {
    const bool r = QLabel::event(e);
    if (e->type() == QEvent::DynamicPropertyChange || e->type() == QEvent::FontChange) {
        // fit() calls setFont(), which sends a FontChange back here; the flag stops that from
        // starting another fit.
        if (!fitting_) fit();
    }
    return r;
}

void AutoSizeText::fit() {
    if (fitting_) return;
    fitting_ = true;
    // Family and weight come from the current font; only the pixel size is replaced.
    QFont f = font();
    const int w = std::max(1, contentsRect().width());
    double size = max_;
    // Tries sizes from the largest down and stops at the first that fits. The size is cut to whole
    // pixels, so 19.5 is measured as 19.
    for (; size > min_; size -= 0.5) {
        f.setPixelSize(int(size));
        const QFontMetricsF fm(f);
        if (lines_ == 1) {
            if (fm.horizontalAdvance(text()) <= w) break;
        } else {
            // The very tall box lets the text wrap freely, so the height shows how many lines it
            // needs. With a line spacing of 20 and two lines allowed the limit is 40.5; the half
            // pixel absorbs rounding.
            const QRectF br = fm.boundingRect(QRectF(0, 0, w, 1e6), Qt::TextWordWrap, text());
            if (br.height() <= fm.lineSpacing() * lines_ + 0.5) break;
        }
    }
    // If no size fitted, the minimum is used even though the text is still too large for it.
    fitted_ = std::max(size, min_);
    f.setPixelSize(int(fitted_));
    setFont(f);
    fitting_ = false;
}

// --- WheelPicker ------------------------------------------------------------------------------

WheelPicker::WheelPicker(QStringList items, QWidget* parent) : QWidget(parent), items_(std::move(items)) {
    setFocusPolicy(Qt::StrongFocus);
    // A spin box over its items: its value is the item in the middle, its steps those of the keys.
    Semantics s;
    s.role = QAccessible::SpinBox;
    // value() yields an empty string for an index out of range, so an empty wheel needs no special
    // case.
    s.value = [this] { return items_.value(target_); };
    s.range = Semantics::Range{0, 0, 1, [this] { return double(target_); }, [this] { return double(items_.size() - 1); }};
    // Each action offers the neighbouring item's text and is available only while there is such a
    // neighbour.
    s.actions = {
        {Semantics::Action::increase, [this] { setSelectedIndex(target_ + 1, true); }, [this] { return items_.value(target_ + 1); },
         [this] { return target_ + 1 < items_.size(); }},
        {Semantics::Action::decrease, [this] { setSelectedIndex(target_ - 1, true); }, [this] { return items_.value(target_ - 1); },
         [this] { return target_ > 0; }},
    };
    declareSemantics(this, std::move(s));
    // The signal comes from the commit, so an animated change is announced on arrival and not for
    // the items passed on the way.
    connect(this, &WheelPicker::selectedIndexChanged, this, [this] { announceValueChange(this); });
}

void WheelPicker::setItemHeight(int h) {
    // The lower limit also keeps the divisions by itemHeight_ away from zero.
    itemHeight_ = std::max(8, h);
    updateGeometry();
}
void WheelPicker::setVisibleCount(int n) {
    // Setting the lowest bit turns 4 into 5 and leaves 5 as it is.
    visible_ = std::max(1, n | 1);  // odd, so one item sits in the middle
    updateGeometry();
}
void WheelPicker::setColors(QColor text, QColor selectedText, QColor band) {
    text_ = text;
    selectedText_ = selectedText;
    band_ = band;
    update();
}

QSize WheelPicker::sizeHint() const { return {120, itemHeight_ * visible_}; }

void WheelPicker::setTextAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}
void WheelPicker::setShrinkToFit(int minPixelSize, int sideInset) {
    // Zero turns shrinking off; paintEvent() tests for it.
    shrinkMin_ = std::max(0, minPixelSize);
    sideInset_ = std::max(0, sideInset);
    update();
}

void WheelPicker::setScrolling(bool scrolling) {
    // Signals go out only on a real change, so repeated calls do not produce a second start or
    // end.
    if (scrolling_ == scrolling) return;
    scrolling_ = scrolling;
    if (scrolling) emit scrollStarted();
    else emit scrollEnded();
}

void WheelPicker::setItems(QStringList items) {
    items_ = std::move(items);
    const int last = std::max(0, int(items_.size()) - 1);
    // A run towards an item that still exists may carry on; one heading past the new end is
    // stopped.
    if (runner_.isRunning() && target_ > last) runner_.stop();
    // Clamped without a signal: going from ten items to four turns selection 7 into 3, and
    // selectedIndexChanged is not emitted.
    selected_ = std::clamp(selected_, 0, last);
    target_ = std::clamp(target_, 0, last);
    setPosition(runner_.isRunning() ? position_ : selected_);
}

void WheelPicker::setDiameterRatio(double ratio, double perspective) {
    diameterRatio_ = std::max(0.0, ratio);
    perspective_ = std::max(0.0, perspective);
    update();
}

void WheelPicker::setOffCenterOpacity(std::optional<double> opacity) {
    offCenterOpacity_ = opacity;
    update();
}

void WheelPicker::setItemPainter(ItemPainter painter) {
    itemPainter_ = std::move(painter);
    update();
}

std::optional<double> WheelPicker::itemCenterY(int i) const {
    const double mid = height() / 2.0;
    const double d = i - position_;
    if (diameterRatio_ <= 0) return mid + d * itemHeight_;
    const double radius = height() * diameterRatio_ / 2;
    // The item's distance along the drum's surface, divided by the radius, is its angle. With
    // height 200, ratio 1 and 40-pixel items the radius is 100: the next item turns 0.4 rad and
    // lies 38.9 pixels from the middle, the second 71.7. The fourth, at 1.6 rad, is past the
    // quarter turn, so it has no position.
    const double angle = d * itemHeight_ / radius;
    if (std::abs(angle) >= M_PI / 2) return std::nullopt;
    return mid + radius * std::sin(angle);
}

void WheelPicker::setPosition(double p) {
    // Stops a drag at the first and last item, and gives 0 for an empty list.
    position_ = std::clamp(p, 0.0, double(std::max(0, int(items_.size()) - 1)));
    update();
}

void WheelPicker::setSelectedIndex(int i, bool animate) {
    if (items_.isEmpty()) return;
    i = std::clamp(i, 0, int(items_.size()) - 1);
    // Set before the animation starts, so a further key or notch counts from the new goal.
    target_ = i;
    // Takes i by value, so what gets committed is the index this call asked for, and the signal is
    // emitted only when the selection differs.
    auto commit = [this, i] {
        if (selected_ != i) {
            selected_ = i;
            emit selectedIndexChanged(i);
        }
    };
    if (!animate) {
        runner_.stop();
        setPosition(i);
        commit();
        // While a finger or button still holds the wheel, the release ends the scroll instead.
        if (!dragging_) setScrolling(false);
        return;
    }
    setScrolling(true);
    runner_.run(Tween{position_, double(i), 200, Curves::easeOutCubic}, [this](double v) { setPosition(v); },
                [this, commit] {
                    commit();
                    // A commit may rebuild or move the wheel; it still ends its scroll.
                    if (!dragging_) setScrolling(false);
                });
}

void WheelPicker::snap() { setSelectedIndex(int(std::lround(position_)), true); }

void WheelPicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double mid = height() / 2.0;
    p.fillRect(QRectF(0, mid - itemHeight_ / 2.0, width(), itemHeight_), band_);
    // Half the visible count or half the real height in items, whichever is more, so a wheel
    // taller than its hint is still filled. The extra item at each end covers partly visible ones.
    const double reach = std::max(visible_ / 2.0, height() / 2.0 / itemHeight_);
    const int first = std::max(0, int(std::floor(position_ - reach)) - 1);
    const int last = std::min(int(items_.size()) - 1, int(std::ceil(position_ + reach)) + 1);
    const double radius = height() * diameterRatio_ / 2;
    for (int i = first; i <= last; ++i) {
        const double d = i - position_;
        const std::optional<double> y = itemCenterY(i);
        if (!y) continue;
        // On the drum an item is squeezed by the cosine of its turn and shrinks with its depth.
        double squeeze = 1, depth = 1;
        if (diameterRatio_ > 0) {
            const double angle = d * itemHeight_ / radius;
            squeeze = std::cos(angle);
            // With radius 100, perspective 0.003 and a turn of 0.8 rad, the cosine is 0.697 and
            // depth is 1 / 1.091, about 0.917.
            depth = 1 / (1 + perspective_ * radius * (1 - squeeze));
        }
        const bool middle = std::abs(d) < 0.5;
        // Falls evenly with distance. For five visible items the divisor is 3, so a neighbour has
        // 0.67 and its text alpha is 0.35 + 0.65 × 0.67 = 0.78 of the colour's own.
        const double fade = std::max(0.0, 1.0 - std::abs(d) / (visible_ / 2.0 + 0.5));
        p.save();
        // The origin moves to the item's centre, so that scaling shrinks it in place.
        p.translate(width() / 2.0, *y);
        p.scale(depth, squeeze * depth);
        const QRectF box(-width() / 2.0, -itemHeight_ / 2.0, width(), itemHeight_);
        // Set on the painter, so it applies to a custom item painter as well. When it is given, it
        // replaces the distance fade below.
        if (!middle) p.setOpacity(offCenterOpacity_ ? *offCenterOpacity_ : 1.0);
        if (itemPainter_) {
            itemPainter_(p, box, i, middle);
        } else {
            QColor c = middle ? selectedText_ : text_;
            if (!offCenterOpacity_) c.setAlphaF(float(c.alphaF() * (0.35 + 0.65 * fade)));
            p.setPen(c);
            const QRectF line = box.adjusted(sideInset_, 0, -sideInset_, 0);
            if (shrinkMin_ > 0) {
                QFont f = font();
                // pixelSize() is -1 for a font set in points; QFontInfo then supplies the resolved
                // size.
                const double base = f.pixelSize() > 0 ? f.pixelSize() : QFontInfo(f).pixelSize();
                double size = base;
                // Each item shrinks by itself, a pixel at a time, so a long text does not make its
                // neighbours smaller. At the minimum the loop ends even if the text is still too
                // wide.
                while (size > shrinkMin_ && QFontMetricsF(f).horizontalAdvance(items_[i]) > line.width()) {
                    size = std::max<double>(shrinkMin_, size - 1);
                    f.setPixelSize(int(size));
                }
                p.setFont(f);
            }
            p.drawText(line, alignment_ | Qt::AlignVCenter, items_[i]);
        }
        p.restore();
    }
}

void WheelPicker::wheelEvent(QWheelEvent* e) {
    // One notch of a common mouse wheel is 120. Turning it away from the user is positive and
    // leads to lower indexes.
    const int steps = e->angleDelta().y() / 120;
    // From where the wheel is heading, so that quick notches add up.
    if (steps) setSelectedIndex(target_ - steps, true);
    e->accept();
}

void WheelPicker::mousePressEvent(QMouseEvent* e) {
    // The wheel is caught where it stands, and the drag goes on from that fractional position.
    runner_.stop();
    dragging_ = true;
    setScrolling(true);
    dragStartY_ = e->position().y();
    dragStartPos_ = position_;
}

void WheelPicker::mouseMoveEvent(QMouseEvent* e) {
    if (!dragging_) return;
    // Worked out from the press point and not from the previous move. With 40-pixel items,
    // dragging down 60 pixels lowers the position by 1.5.
    setPosition(dragStartPos_ - (e->position().y() - dragStartY_) / itemHeight_);
}

void WheelPicker::mouseReleaseEvent(QMouseEvent* e) {
    if (!dragging_) return;
    // Cleared before setSelectedIndex(), which ends the scroll only when no drag is on.
    dragging_ = false;
    // A tap on an item picks it (read off the drum when the items lie on one).
    double d = (e->position().y() - height() / 2.0) / itemHeight_;
    if (diameterRatio_ > 0) {
        const double radius = height() * diameterRatio_ / 2;
        // The reverse of itemCenterY(): with radius 100 and 40-pixel items, a tap 71.7 pixels
        // below the middle gives 0.8 rad and so d = 2. The clamp keeps asin() within its domain
        // for points beyond the drum.
        const double sine = std::clamp((e->position().y() - height() / 2.0) / radius, -1.0, 1.0);
        d = std::asin(sine) * radius / itemHeight_;
    }
    // Less than 3 pixels between press and release counts as a tap; anything more settles on the
    // item nearest the middle.
    const int target = std::abs(e->position().y() - dragStartY_) < 3 ? int(std::lround(position_ + d))
                                                                     : int(std::lround(position_));
    // setSelectedIndex() returns at once on an empty list, so the scroll begun by the press has to
    // be ended here.
    if (items_.isEmpty()) return setScrolling(false);
    setSelectedIndex(target, true);
}

void WheelPicker::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    // Steps from target_, so presses during an animation add up; going past either end is clamped.
    case Qt::Key_Up: setSelectedIndex(target_ - 1, true); break;
    case Qt::Key_Down: setSelectedIndex(target_ + 1, true); break;
    case Qt::Key_Home: setSelectedIndex(0, true); break;
    case Qt::Key_End: setSelectedIndex(int(items_.size()) - 1, true); break;
    default: QWidget::keyPressEvent(e); return;
    }
    e->accept();
}

}  // namespace platform
