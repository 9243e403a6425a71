/*
 * Lets the user pick one goal from a fixed list in a bottom sheet and hands it to an awaiting
 * caller. showDailyGoalSheet() builds the content and suspends; a tap on an option or an arrow key
 * goes through select(), which changes the chosen goal, the options' look and the confirm label
 * together. Confirming runs a callback that stores the goal in a shared slot and closes the sheet,
 * and the coroutine then resumes and reads that slot. The header is painted by the content while
 * options and button are child widgets, so the painting and the layout must add up the same
 * heights.
 */
#include "app/presentation/shared/journey/daily_goal.sheet.h"

#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/layout/shell_insets.h"
#include "app/infrastructure/services/haptics.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/theme/revision_theme.h"
#include "app/infrastructure/widgets/page_text.h"
#include "platform/navigation/nav.h"
#include "platform/views/curves.h"
#include "platform/views/ticker.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>
#include <memory>

namespace app {

namespace {

// The sheet.
constexpr double kDailyGoalBarrierOpacity = 0.32;
constexpr int kDailyGoalTopRadius = 24;
constexpr int kDailyGoalPadSide = 20;
constexpr int kDailyGoalPadTop = 10;
constexpr int kDailyGoalPadBottom = 20;
constexpr int kGrabberGap = 14;
// The header.
constexpr int kDiamondSize = 15;
// A share of the diamond's side, not pixels: 15 / 1.414 gives a side of about 10.6, so the corners
// get a radius of about 1.9.
constexpr double kDiamondCornerFactor = 0.18;
constexpr int kDiamondGap = 10;
constexpr int kDailyGoalTitleSize = 18;
constexpr int kTitleHeight = 28;
constexpr int kLineGap = 6;
constexpr int kLineSize = 14;
constexpr int kLineHeight = 22;
constexpr int kOptionsTopGap = 18;
// The options.
constexpr int kOptionGap = 8;
constexpr int kOptionHeight = 62;
constexpr int kOptionRadius = 16;
constexpr int kOptionNumberSize = 22;
constexpr int kOptionUnitSize = 11;
constexpr int kOptionAnimMs = 180;
// The halo loop counts down from here in steps of 2, so 10 means five passes: 10, 8, 6, 4, 2.
constexpr int kOptionShadowBlur = 10;
constexpr double kOptionShadowAlpha = 0.28;
constexpr double kOptionOutlineAlpha = 0.5;
// The confirm button.
constexpr int kConfirmTopGap = 18;
constexpr int kConfirmHeight = 48;
constexpr int kConfirmRadius = 14;
constexpr int kConfirmTextSize = 15;

// Must be one of kDailyGoalOptions: it becomes selected_ unchecked, and the key handling looks
// selected_ up in that list.
constexpr int kFallbackGoal = 10;

// A missing navigator counts as permission to animate; reduced motion or a widget that isn't
// visible rules it out.
bool animationsOn(const QWidget* w) {
    const auto* nav = platform::Nav::tryInstance();
    return !AppTheme::instance().reduceMotion.peek() && w->isVisible() && (!nav || nav->animationsEnabled());
}

}  // namespace

// --- DailyGoalOption -------------------------------------------------------------------------

DailyGoalOption::DailyGoalOption(int value, bool selected, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), value_(value), selected_(selected), t_(selected ? 1.0 : 0.0), onTap_(std::move(onTap)),
      runner_(new platform::TweenRunner(this)) {
    setObjectName(QStringLiteral("dailyGoalOption_") + QString::number(value));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(kOptionHeight);
    setAccessibleName(arabicCount(value, nouns::root()));
    onThemeChanged(this);
}

// The flag flips at once and t_ follows, so isSelected() is right even while the look still fades.
// The early return matters because select() calls this on every option, changed or not.
void DailyGoalOption::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    const double target = selected ? 1.0 : 0.0;
    if (!animationsOn(this)) {
        // Stop first: a tween still under way would write its own value over t_ at its next step.
        runner_->stop();
        t_ = target;
        update();
        return;
    }
    // Starts from where t_ stands, not from 0 or 1, so a change of mind halfway doesn't jump:
    // deselecting at 0.4 fades from 0.4 to 0.
    runner_->run({t_, target, kOptionAnimMs, platform::Curves::easeOutQuart}, [this](double v) {
        t_ = v;
        update();
    });
}

// Acts on release, and just inside the option, so a press can be called off by dragging away.
void DailyGoalOption::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap_) onTap_();
}

// Space picks this option, and its repeats are swallowed. Other keys go to the base class, which
// ignores them, so arrows and Enter travel up to the sheet content.
void DailyGoalOption::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Space) {
        if (!e->isAutoRepeat() && onTap_) onTap_();
        return;
    }
    QWidget::keyPressEvent(e);
}

void DailyGoalOption::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    const QColor accent = t.colorScheme.primary;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // One pixel of inset leaves room for the outline, whose 1.2 px pen reaches 0.6 px past the
    // box.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(box, kOptionRadius, kOptionRadius);

    if (t_ > 0) {
        // A soft shadow of the accent under the selected option.
        for (int i = kOptionShadowBlur; i > 0; i -= 2) {
            // Passes overlap and grow stronger inwards. With t_ at 1, i = 10 gives alpha 0 and i =
            // 2 gives 0.28 * 0.8 / 3, about 0.075.
            QColor c = accent;
            c.setAlphaF(kOptionShadowAlpha * t_ * (1.0 - double(i) / kOptionShadowBlur) / 3.0);
            QPainterPath halo;
            halo.addRoundedRect(box.adjusted(-i / 2.0, -i / 4.0, i / 2.0, i / 1.5), kOptionRadius + i / 2.0,
                                kOptionRadius + i / 2.0);
            p.fillPath(halo, c);
        }
    }
    const QColor plainFill = t.colorScheme.surface;
    QColor plainEdge = t.colorScheme.outlineVariant;
    // Scales the alpha the theme colour already has instead of replacing it, so a translucent
    // outline stays in proportion.
    plainEdge.setAlphaF(plainEdge.alphaF() * kOptionOutlineAlpha);
    p.fillPath(shape, lerpColor(plainFill, accent, t_));
    p.setPen(QPen(lerpColor(plainEdge, accent, t_), 1.2));
    p.drawPath(shape);
    if (hasFocus()) {
        QColor ring = accent;
        ring.setAlphaF(0.6);
        p.setPen(QPen(ring, 2));
        p.drawRoundedRect(box.adjusted(2, 2, -2, -2), kOptionRadius - 2, kOptionRadius - 2);
    }

    const QColor ink = lerpColor(t.colorScheme.onSurface, Qt::white, t_);
    const QFont number = bodyFont(t, kOptionNumberSize, 800);
    const QFont unit = bodyFont(t, kOptionUnitSize, 500);
    const QFontMetricsF nm(number), um(unit);
    // The two text boxes overlap by 4 px, and the unit's rectangle below subtracts the same 4;
    // change both together. With heights 30 and 15 the block is 41, top is 10.5, and the unit
    // spans 36.5 to 51.5, leaving 10.5 below.
    const double blockH = nm.height() + um.height() - 4;
    const double top = (height() - blockH) / 2.0;
    p.setPen(ink);
    p.setFont(number);
    drawPageText(p, QRectF(0, top, width(), nm.height()), Qt::TextDontClip | Qt::AlignCenter, QString::number(value_), layoutDirection());
    QColor unitInk = ink;
    unitInk.setAlphaF(0.85);
    p.setPen(unitInk);
    p.setFont(unit);
    drawPageText(p, QRectF(0, top + nm.height() - 4, width(), um.height()), Qt::TextDontClip | Qt::AlignCenter, QStringLiteral("جذر"), layoutDirection());
}

// --- DailyGoalConfirmButton -------------------------------------------------------------------

DailyGoalConfirmButton::DailyGoalConfirmButton(std::function<void()> onTap, QWidget* parent)
    : ActionTapWidget(std::move(onTap), parent) {
    setObjectName(QStringLiteral("dailyGoalConfirm"));
    setFixedHeight(kConfirmHeight);
    onThemeChanged(this);
}

// The text is painted by hand, so the accessible name has to be renewed here for screen readers to
// follow the label.
void DailyGoalConfirmButton::setText(const QString& text) {
    text_ = text;
    setAccessibleName(text);
    update();
}

void DailyGoalConfirmButton::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kConfirmRadius, kConfirmRadius);
    p.fillPath(shape, underMouse() ? t.colorScheme.primary.darker(108) : t.colorScheme.primary);
    if (hasFocus()) {
        p.setPen(QPen(t.colorScheme.onPrimary, 2));
        // The radius shrinks by the same 3 px as the ring's inset (14 to 11), which keeps its
        // corners parallel to the button's.
        p.drawRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), kConfirmRadius - 3, kConfirmRadius - 3);
    }
    p.setPen(t.colorScheme.onPrimary);
    p.setFont(bodyFont(t, kConfirmTextSize, 700));
    drawPageText(p, rect(), Qt::TextDontClip | Qt::AlignCenter, text_, layoutDirection());
}

// --- DailyGoalSheetContent --------------------------------------------------------------------

DailyGoalSheetContent::DailyGoalSheetContent(int initialGoal, std::function<void(int)> onConfirm, QWidget* parent)
    : QWidget(parent), selected_(kDailyGoalOptions.contains(initialGoal) ? initialGoal : kFallbackGoal),
      onConfirm_(std::move(onConfirm)) {
    setObjectName(QStringLiteral("dailyGoalSheet"));
    grabber_ = new SheetGrabber({}, this);
    for (int goal : kDailyGoalOptions) {
        // goal is captured by value, so each option keeps its own number. The haptic sits here and
        // in the key handler, not in select(), so a call to select() from code is silent.
        auto* option = new DailyGoalOption(goal, goal == selected_, [this, goal] {
            Haptics::selectionClick();
            select(goal);
        }, this);
        options_.append(option);
    }
    confirm_ = new DailyGoalConfirmButton([this] { confirm(); }, this);
    confirm_->setText(confirmLabel());
    setFocusPolicy(Qt::StrongFocus);
    // Focus given to the sheet lands on the selected option, so the arrow keys work without a
    // click first. Needs options_ filled, hence after the loop.
    setFocusProxy(option(selected_));
    onThemeChanged(this);
}

// Null when no option has this value.
DailyGoalOption* DailyGoalSheetContent::option(int goal) const {
    for (DailyGoalOption* o : options_)
        if (o->value() == goal) return o;
    return nullptr;
}

// A goal outside the list is ignored, which keeps selected_ a listed value at all times. Choosing
// the current goal again changes nothing visible.
void DailyGoalSheetContent::select(int goal) {
    if (!kDailyGoalOptions.contains(goal)) return;
    selected_ = goal;
    for (DailyGoalOption* o : options_) o->setSelected(o->value() == goal);
    confirm_->setText(confirmLabel());
}

// The count is asked for in the accusative because it is the object of the verb before it.
QString DailyGoalSheetContent::confirmLabel() const {
    return QStringLiteral("اعتمد ") + arabicCount(selected_, nouns::root(), ArabicCase::accusative) + QStringLiteral(" يومياً");
}

// Reports the choice but doesn't close anything; closing is up to the callback.
void DailyGoalSheetContent::confirm() {
    Haptics::mediumImpact();
    if (onConfirm_) onConfirm_(selected_);
}

// Receives the keys the focused option passes up. Repeats are dropped, so a held arrow moves one
// step and a held Enter confirms once.
void DailyGoalSheetContent::keyPressEvent(QKeyEvent* e) {
    if (e->isAutoRepeat()) {
        e->accept();
        return;
    }
    const int index = int(kDailyGoalOptions.indexOf(selected_));
    // Arrows follow the reading direction: the start side holds the smallest goal.
    const bool rtl = isRightToLeft();
    int step = 0;
    if (e->key() == Qt::Key_Left) step = rtl ? 1 : -1;
    else if (e->key() == Qt::Key_Right) step = rtl ? -1 : 1;
    if (step != 0) {
        // Stops at the ends instead of wrapping: at 30 (index 4) a further step clamps back to 4
        // and nothing changes. In right-to-left, Left from 10 (index 1) goes to index 2, which is
        // 15.
        const int next = std::clamp(index + step, 0, int(kDailyGoalOptions.size()) - 1);
        if (next != index) {
            Haptics::selectionClick();
            select(kDailyGoalOptions[next]);
            // Focus moves with the choice; left behind, Space would pick the old option again.
            if (DailyGoalOption* o = option(selected_)) o->setFocus(Qt::TabFocusReason);
        }
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        confirm();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

int DailyGoalSheetContent::headerTop() const { return kDailyGoalPadTop + grabber_->sizeHint().height() + kGrabberGap; }

// The width plays no part because every row has a fixed height. The sum must match the rows of
// place() and paintEvent(): 222 px below headerTop(), plus the bottom inset.
int DailyGoalSheetContent::heightForWidth(int) const {
    return headerTop() + kTitleHeight + kLineGap + kLineHeight + kOptionsTopGap + kOptionHeight + kConfirmTopGap +
           kConfirmHeight + kDailyGoalPadBottom + int(GetSizes::bottomPadding());
}

QSize DailyGoalSheetContent::sizeHint() const {
    const int w = std::max(360, width());
    return {w, heightForWidth(w)};
}

void DailyGoalSheetContent::place() {
    const QSize g = grabber_->sizeHint();
    grabber_->setGeometry((width() - g.width()) / 2, kDailyGoalPadTop, g.width(), g.height());
    // At a width of 360, inner is 320 and five options with four gaps of 8 get 57.6 each. The
    // floor of 1 covers a sheet too narrow for its padding.
    const int inner = std::max(1, width() - 2 * kDailyGoalPadSide);
    const int n = int(options_.size());
    const double optionW = (inner - kOptionGap * (n - 1)) / double(n);
    const int optionsTop = headerTop() + kTitleHeight + kLineGap + kLineHeight + kOptionsTopGap;
    for (int i = 0; i < n; ++i) {
        const double start = i * (optionW + kOptionGap);
        // setGeometry() doesn't mirror, so right-to-left is worked out here: at width 360 the
        // first option starts at 282.4, not 20. Rounding each start by itself keeps errors from
        // adding up.
        const double x = isRightToLeft() ? width() - kDailyGoalPadSide - start - optionW : kDailyGoalPadSide + start;
        options_[i]->setGeometry(int(std::lround(x)), optionsTop, int(std::lround(optionW)), kOptionHeight);
    }
    confirm_->setGeometry(kDailyGoalPadSide, optionsTop + kOptionHeight + kConfirmTopGap, inner, kConfirmHeight);
}

void DailyGoalSheetContent::resizeEvent(QResizeEvent*) { place(); }

void DailyGoalSheetContent::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    // The shape runs 24 px past the bottom edge, so its lower rounded corners are cut off and just
    // the top looks rounded.
    body.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, kDailyGoalTopRadius), kDailyGoalTopRadius, kDailyGoalTopRadius);
    p.fillPath(body, t.colorScheme.surface);

    const bool rtl = isRightToLeft();
    const int top = headerTop();
    // The header: a small diamond in the primary colour, then the title.
    const double dx = rtl ? width() - kDailyGoalPadSide - kDiamondSize / 2.0 - 2 : kDailyGoalPadSide + kDiamondSize / 2.0 + 2;
    const QPointF centre(dx, top + kTitleHeight / 2.0);
    // Without the restore below, the title and the line under it would be drawn shifted and
    // tilted.
    p.save();
    p.translate(centre);
    p.rotate(45);
    // Side of a square whose diagonal is kDiamondSize, since turned by 45 degrees the diagonal
    // becomes the width.
    const double side = kDiamondSize / 1.41421356;
    p.setPen(Qt::NoPen);
    p.setBrush(t.colorScheme.primary);
    p.drawRoundedRect(QRectF(-side / 2, -side / 2, side, side), side * kDiamondCornerFactor, side * kDiamondCornerFactor);
    p.restore();

    // At width 360 the title gets 295 px either way: from 45 to 340 in left-to-right, from 20 to
    // 315 in right-to-left.
    const int textStart = kDailyGoalPadSide + kDiamondSize + kDiamondGap;
    const QRectF titleRect = rtl ? QRectF(kDailyGoalPadSide, top, width() - textStart - kDailyGoalPadSide, kTitleHeight)
                                 : QRectF(textStart, top, width() - textStart - kDailyGoalPadSide, kTitleHeight);
    const Qt::Alignment startAlign = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    p.setPen(t.colorScheme.onSurface);
    p.setFont(bodyFont(t, kDailyGoalTitleSize, 800));
    drawPageText(p, titleRect, Qt::TextDontClip | startAlign, QStringLiteral("هدفك اليومي"), layoutDirection());

    p.setPen(t.appColors.textMuted.isValid() ? t.appColors.textMuted : t.colorScheme.onSurfaceVariant);
    p.setFont(bodyFont(t, kLineSize, 400));
    drawPageText(p, QRectF(kDailyGoalPadSide, top + kTitleHeight + kLineGap, width() - 2 * kDailyGoalPadSide, kLineHeight), Qt::TextDontClip | startAlign,
                 QStringLiteral("كم جذراً في كل جلسة تعلّم أو مراجعة؟ يمكنك تغييره لاحقاً"), layoutDirection());
}

// --- showDailyGoalSheet -----------------------------------------------------------------------

QCoro::Task<std::optional<int>> showDailyGoalSheet(std::optional<int> current, bool review) {
    // Shared between the confirm callback and this coroutine, so the goal can still be read once
    // the content is gone.
    auto answer = std::make_shared<std::optional<int>>();
    const int initial = current.value_or(kFallbackGoal);
    auto builder = [answer, initial, review]() -> QWidget* {
        // The callback needs the content's pointer before the constructor has returned it, so it
        // holds a box that is filled right after. The QPointer turns null if the widget is
        // destroyed, and closing is then skipped.
        auto self = std::make_shared<QPointer<QWidget>>();
        auto* content = new DailyGoalSheetContent(initial, [self, answer](int goal) {
            *answer = goal;
            if (*self) closeAppSheet(*self, goal);
        });
        *self = content;
        RevisionTheme::apply(content, review);
        return content;
    };
    AppSheetOptions options = AppSheetOptions::selfDrawn(AppSheetPresentation::bottom, kDailyGoalBarrierOpacity);
    QCoro::Task<QVariant> shown = showAppSheet(builder, options);
    const QVariant result = co_await std::move(shown);
    // A goal counts when the sheet closed with a value and the callback stored one; any other
    // ending gives none.
    if (!result.isValid() || !*answer) co_return std::nullopt;
    std::optional<int> out = *answer;
    co_return out;
}

}  // namespace app
