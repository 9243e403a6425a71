/*
 * Paints the small widgets of a learning log with QPainter. Owners push state in through
 * constructors and setters, and taps go back out through std::function callbacks without the
 * widgets changing their own selection. Where a size hint measures text, it uses the font and
 * paddings of the matching paintEvent, so the two must change together or text is cut. The
 * animated setters store the final state first, then let a tween runner move one number that
 * paintEvent reads, or jump to its end under reduced motion. Left and right are swapped by hand
 * from the layout direction.
 */
#include "app/presentation/progress/widgets/learning_log_parts.h"

#include "app/infrastructure/theme/color_math.h"
#include "platform/accessibility/semantics.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/presentation/progress/widgets/jewel.widget.h"
#include "app/presentation/progress/widgets/learning_log_card.widget.h"
#include "platform/views/svg_icon.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>
#include <numbers>

namespace app {

namespace {

// The streak pill.
const QColor kOrange = QColor::fromRgba(0xFFE8721C);
constexpr double kPillTint = 0.12;
constexpr int kPillHeight = 26;
constexpr double kPillIcon = 14;
// The format button.
constexpr platform::CubicBezier kSwapCurve = platform::Curves::easeOutBack;
constexpr double kSwapTurnFrom = 0.6;
constexpr double kFormatIcon = 16;
// The view toggle.
constexpr int kSegment = 34;
// Three segments of 34 and two pads of 3 make 108, a width the header's sizeHint writes as plain
// numbers, so neither kSegment nor kTogglePad can change alone.
constexpr int kTogglePad = 3;
constexpr double kToggleIcon = 16;
// The roots.
constexpr double kCheckSize = 18;
constexpr double kDot = 5;
constexpr double kDotGap = 3;
constexpr double kDotDimmed = 0.22;
constexpr int kRowGap = 12;
constexpr int kRowHeight = 40;
constexpr double kLearningLogPartsRowSpacing = 1.1;
constexpr double kLearningLogPartsChipSpacing = 1.0;
constexpr double kChipTint = 0.09;
constexpr double kChipBorder = 0.28;
constexpr int kChipHeight = 36;
constexpr double kBadge = 54;
constexpr int kTileGap = 14;
constexpr int kTileBarsGap = 9;
constexpr double kTileBar = 6;
constexpr double kTileBarGap = 3;
constexpr double kTileBarIdle = 0.06;
// Leaves 8 above and 8 below the 54 badge, which paintEvent centres.
constexpr int kTileHeight = 70;
// The level chip.
constexpr double kLevelChipTint = 0.12;
constexpr double kLevelChipRadius = 6;
// The empty day and the placeholder.
constexpr double kEmptyTint = 0.03;
// Block heights from top to bottom; both the size hint and the painter walk this list, so a new
// entry needs no other change.
const int kSkeletonBlocks[] = {24, 96, 52};
constexpr int kSkeletonGap = 10;
constexpr double kSkeletonRadius = 14;
constexpr double kSkeletonTint = 0.05;

QString icon(const char* name) { return appIconPath(QString::fromLatin1(name)); }

bool rtlOf(const QWidget* w) { return w->layoutDirection() == Qt::RightToLeft; }

// Takes the font by value, so the theme's own font keeps its spacing. The extra pixels count in
// the text width, so a caller must measure and paint with the same spacing.
QFont spaced(QFont f, double spacing) {
    f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return f;
}

// Three step marks follow the raw level: step i is reached from level i.
bool stepReached(double level, int step) { return level >= step; }

}  // namespace

LogStreakPill::LogStreakPill(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// A count of zero or less hides the pill. The hint depends on the digits and the noun form, so the
// layout is told to ask for it again.
void LogStreakPill::setDays(int days) {
    days_ = days;
    setVisible(days > 0);
    updateGeometry();
    update();
}

// The 24 is the 9 before the icon, 4 between icon and text, 9 at the end and 2 spare for the text.
QSize LogStreakPill::sizeHint() const {
    QFontMetrics fm(AppTheme::of(this).textTheme.labelMedium.withWeight(800).font());
    return {fm.horizontalAdvance(arabicCount(days_, nouns::day())) + int(kPillIcon) + 24, kPillHeight};
}

void LogStreakPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(kOrange, kPillTint));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    const bool rtl = rtlOf(this);
    platform::SvgIcon::paint(p, icon("flame"), kOrange,
                             QRectF(rtl ? r.right() - 9 - kPillIcon : 9, (r.height() - kPillIcon) / 2, kPillIcon, kPillIcon));
    p.setPen(kOrange);
    p.setFont(AppTheme::of(this).textTheme.labelMedium.withWeight(800).font());
    // In left-to-right the text box runs from 27 (9 + 14 + 4) to 9 before the right edge;
    // right-to-left mirrors both insets.
    drawCardText(p, r.adjusted(rtl ? 9 : 13 + kPillIcon, 0, rtl ? -(13 + kPillIcon) : -9, 0), Qt::AlignVCenter | Qt::AlignHCenter,
               arabicCount(days_, nouns::day()), layoutDirection());
}

LogFormatButton::LogFormatButton(std::function<void()> onTap, QWidget* parent) : ActionTapWidget(std::move(onTap), parent) {
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Repeating the current format returns at once, so an owner may call this on each update without
// restarting the icon's turn. The text changes immediately; just the icon is animated.
void LogFormatButton::setShowsMonth(bool month) {
    if (month == month_) return;
    month_ = month;
    setAccessibleName(text());
    if (AppTheme::instance().reduceMotion.peek()) {
        swap_ = 1;
    } else {
        // The tween is linear because paintEvent applies kSwapCurve itself; a second curve here
        // would bend the motion twice.
        swap_ = 0;
        runner_.run(platform::Tween{0, 1, kSwapMs, platform::Curves::linear}, [this](double v) {
            swap_ = v;
            update();
        });
    }
    // The two words differ in width, and the size policy is fixed, so the button resizes only if
    // the layout is told.
    updateGeometry();
    update();
}

QString LogFormatButton::text() const { return month_ ? QStringLiteral("شهر") : QStringLiteral("أسبوع"); }

// The 22 is 8 before the icon, 6 between icon and text, 6 at the end and 2 spare.
QSize LogFormatButton::sizeHint() const {
    QFontMetrics fm(AppTheme::of(this).textTheme.labelLarge.withWeight(700).font());
    return {fm.horizontalAdvance(text()) + int(kFormatIcon) + 22, 32};
}

void LogFormatButton::paintEvent(QPaintEvent*) {
    const ThemeData& theme = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool rtl = rtlOf(this);
    const QColor primary = theme.colorScheme.primary;
    if (hasFocus()) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(primary, 0.10));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
    const QRectF iconBox(rtl ? width() - 8 - kFormatIcon : 8, (height() - kFormatIcon) / 2, kFormatIcon, kFormatIcon);
    // The new icon grows from nothing while turning from 0.6 to 1.0 of a turn.
    const double t = kSwapCurve.transform(swap_);
    // With t at 0 the icon stands at 0.6 * 360 = 216 degrees, and with t at 1 at 360, which is
    // upright. The easeOutBack curve passes 1 before it settles, so the icon briefly turns and
    // grows beyond its final state.
    const double turn = kSwapTurnFrom + (1.0 - kSwapTurnFrom) * t;
    p.save();
    p.translate(iconBox.center());
    p.rotate(turn * 360);
    // A negative scale would draw the icon mirrored, so t is held at zero or above.
    p.scale(std::max(0.0, t), std::max(0.0, t));
    // Drawn around the origin, since the painter has been moved to the icon's centre; otherwise
    // the turn and the scale would swing the icon out of its box.
    platform::SvgIcon::paint(p, icon(month_ ? "layout-grid" : "gallery-horizontal"), primary,
                             QRectF(-kFormatIcon / 2, -kFormatIcon / 2, kFormatIcon, kFormatIcon));
    p.restore();
    p.setPen(primary);
    p.setFont(theme.textTheme.labelLarge.withWeight(700).font());
    // The box is 36 narrower than the button. In right-to-left it starts at 6 and stops 30 before
    // the right edge, leaving room for the 8 pad, the icon and the 6 gap.
    drawCardText(p, QRectF(rtl ? 6 : 14 + kFormatIcon, 0, width() - 20 - kFormatIcon, height()),
               Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), text(), layoutDirection());
}

LogViewToggle::LogViewToggle(std::function<void(int)> onPick, QWidget* parent) : QWidget(parent), onPick_(std::move(onPick)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // Three icons: a screen reader hears what each view shows.
    platform::declareSemantics(this, platform::Semantics::segments(
                                         [] {
                                             return QStringList{QString::fromUtf8("قائمة"), QString::fromUtf8("شبكة"),
                                                                QString::fromUtf8("تفاصيل")};
                                         },
                                         [this] { return current_; }, [this](int i) { return segmentRect(i); },
                                         [this](int i) {
                                             // The pick goes to the owner as it does for a mouse
                                             // release, but here an already current segment is not
                                             // filtered out.
                                             if (onPick_) onPick_(i);
                                         }).walked());
}

// Moves the highlight and does not call onPick_, so an owner can call it from inside its pick
// handler without a loop.
void LogViewToggle::setCurrent(int index) {
    if (index == current_) return;
    current_ = index;
    if (AppTheme::instance().reduceMotion.peek()) {
        raisedAt_ = index;
        update();
        return;
    }
    // Starting from raisedAt_ and not from the old index lets a pick made during a slide continue
    // from where the segment stands.
    runner_.run(platform::Tween{raisedAt_, double(index), kRaiseMs, platform::Curves::easeOut}, [this](double v) {
        raisedAt_ = v;
        update();
    });
}

// Index 0 is at the start side. With a width of 108, index 0 begins at x = 3 in left-to-right and
// at 108 - 3 - 34 = 71 in right-to-left. Painting, tooltips, mouse picks and semantics share this
// one geometry.
QRect LogViewToggle::segmentRect(int index) const {
    const int x = rtlOf(this) ? width() - kTogglePad - (index + 1) * kSegment : kTogglePad + index * kSegment;
    return QRect(x, kTogglePad, kSegment, height() - 2 * kTogglePad);
}

void LogViewToggle::paintEvent(QPaintEvent*) {
    const ThemeData& theme = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(theme.colorScheme.onSurface, 0.05));
    p.drawRoundedRect(QRectF(rect()), 10, 10);
    // The raised segment slides between places.
    const QRectF a = segmentRect(int(std::floor(raisedAt_)));
    const QRectF b = segmentRect(int(std::ceil(raisedAt_)));
    const double f = raisedAt_ - std::floor(raisedAt_);
    // At raisedAt_ = 1.25 the raised box lies a quarter of the way from segment 1 to segment 2, so
    // x is 37 + 34 * 0.25 = 45.5 in left-to-right. On a whole number both neighbours are the same
    // rectangle and the fraction is 0.
    const QRectF raised(a.left() + (b.left() - a.left()) * f, a.top(), a.width(), a.height());
    paintSoftShadow(p, raised, 8, QColor(0, 0, 0, theme.isDark() ? 0x50 : 0x1A), 1, 4);
    p.setBrush(theme.colorScheme.surface);
    p.drawRoundedRect(raised, 8, 8);
    // The order must match the names given to the semantics and the tips in event(), because the
    // three lists are joined by index alone.
    const char* icons[] = {"a-large-small", "layout-grid", "clipboard-list"};
    for (int i = 0; i < 3; ++i) {
        const QRectF s = segmentRect(i);
        // The colour follows current_, so it switches at once while the raised box is still
        // sliding.
        const QColor c = i == current_ ? theme.colorScheme.primary : theme.appColors.textMuted;
        platform::SvgIcon::paint(p, icon(icons[i]), c,
                                 QRectF(s.center().x() - kToggleIcon / 2, s.center().y() - kToggleIcon / 2, kToggleIcon, kToggleIcon));
    }
}

// Reports the pick and leaves current_ alone; the highlight moves when the owner answers with
// setCurrent. A release on the current segment or in the padding does nothing.
void LogViewToggle::mouseReleaseEvent(QMouseEvent* e) {
    for (int i = 0; i < 3; ++i)
        if (segmentRect(i).contains(e->position().toPoint()) && i != current_ && onPick_) return onPick_(i);
}

// One widget draws three segments, so a single widget tooltip could not tell them apart. A help
// request over the padding matches no segment and goes on to the base class.
bool LogViewToggle::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const QString tips[] = {QStringLiteral("أبجدي"), QStringLiteral("شبكة"), QStringLiteral("تفاصيل")};
        for (int i = 0; i < 3; ++i)
            if (segmentRect(i).contains(help->pos())) {
                QToolTip::showText(help->globalPos(), tips[i], this);
                return true;
            }
    }
    return QWidget::event(e);
}

LogRootItem::LogRootItem(Kind kind, QString root, double level, std::function<void(LogRootItem*)> onTap, QWidget* parent)
    : TapWidget(parent), kind_(kind), root_(std::move(root)), level_(level), onTap_(std::move(onTap)) {
    setFocusPolicy(Qt::TabFocus);
    // Reads root_ because the root parameter was moved from in the initialiser list and no longer
    // holds the text.
    setAccessibleName(root_ + QStringLiteral("، ") + masteryName(level_));
    // A chip keeps the width of its text, while rows and tiles may stretch to the width of the
    // list.
    setSizePolicy(kind == Kind::chip ? QSizePolicy::Fixed : QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize LogRootItem::sizeHint() const {
    const ThemeData& theme = AppTheme::of(this);
    if (kind_ == Kind::chip) {
        // Measured with the letter spacing that paintEvent uses; four letters at 1.0 add 4 pixels.
        // The 28 leaves 14 on each side.
        QFontMetrics fm(spaced(theme.textTheme.titleSmall.withWeight(800).font(), kLearningLogPartsChipSpacing));
        return {fm.horizontalAdvance(root_) + 28, kChipHeight};
    }
    return {300, kind_ == Kind::row ? kRowHeight : kTileHeight};
}

// Draws one of three layouts from the same root and level. Chip and row return early, and what
// follows them is the tile.
void LogRootItem::paintEvent(QPaintEvent*) {
    const ThemeData& theme = AppTheme::of(this);
    const bool dark = theme.isDark();
    const bool rtl = rtlOf(this);
    const QColor color = masteryColor(level_, dark);
    const QColor ink = masteryInk(color, dark);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const auto start = rtl ? Qt::AlignRight : Qt::AlignLeft;
    const auto chevronIcon = icon(rtl ? "chevron-left" : "chevron-right");
    if (hasFocus()) {
        p.setPen(QPen(withAlpha(theme.colorScheme.primary, 0.6), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 10, 10);
    }
    if (kind_ == Kind::chip) {
        p.setPen(QPen(withAlpha(color, kChipBorder), 1));
        p.setBrush(withAlpha(color, kChipTint));
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        p.setPen(ink);
        p.setFont(spaced(theme.textTheme.titleSmall.withWeight(800).font(), kLearningLogPartsChipSpacing));
        drawCardText(p, r, Qt::AlignCenter, root_, layoutDirection());
        return;
    }
    // Draws the level name in a chip whose start corner is topStart, which is the right corner in
    // right-to-left. It returns the chip's rectangle so the tile can hang its bars below, and it
    // changes the painter's font, pen and brush, so later drawing must set its own.
    const auto levelChipAt = [&](QPointF topStart) {
        p.setFont(theme.textTheme.labelSmall.withWeight(800).font());
        const QString name = masteryName(level_);
        const double w = QFontMetricsF(p.font()).horizontalAdvance(name) + 14;
        const QRectF chip(rtl ? topStart.x() - w : topStart.x(), topStart.y(), w, 20);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(color, kLevelChipTint));
        p.drawRoundedRect(chip, kLevelChipRadius, kLevelChipRadius);
        p.setPen(ink);
        drawCardText(p, chip, Qt::AlignCenter, name, layoutDirection());
        return chip;
    };
    if (kind_ == Kind::row) {
        // A cursor that moves from the start edge towards the end edge, so in right-to-left it
        // counts down and each box is placed to its left.
        double x = rtl ? r.right() - 4 : 4;
        const double cy = r.center().y();
        if (level_ >= 3) {
            platform::SvgIcon::paint(p, icon("circle-check"), color,
                                     QRectF(rtl ? x - kCheckSize : x, cy - kCheckSize / 2, kCheckSize, kCheckSize));
            x += rtl ? -kCheckSize : kCheckSize;
        } else {
            p.setPen(Qt::NoPen);
            for (int i = 1; i <= 3; ++i) {
                // At level 2.5 the first two dots are full and the third is dimmed. Three full
                // dots do not occur here, since level 3 and above takes the check mark instead.
                p.setBrush(stepReached(level_, i) ? color : withAlpha(color, kDotDimmed));
                const double left = rtl ? x - kDot : x;
                p.drawEllipse(QRectF(left, cy - kDot / 2, kDot, kDot));
                x += rtl ? -(kDot + kDotGap) : kDot + kDotGap;
            }
            // Takes back the gap added after the last dot, so the marks occupy 3 * 8 - 3 = 21
            // before the row gap.
            x += rtl ? kDotGap : -kDotGap;
        }
        x += rtl ? -kRowGap : kRowGap;
        p.setPen(theme.colorScheme.onSurface);
        p.setFont(spaced(theme.textTheme.titleSmall.withWeight(800).font(), kLearningLogPartsRowSpacing));
        const double textW = QFontMetricsF(p.font()).horizontalAdvance(root_) + 4;
        drawCardText(p, QRectF(rtl ? x - textW : x, 0, textW, r.height()), Qt::AlignVCenter | start, root_, layoutDirection());
        // The end side: the level chip, 8, a small chevron.
        const double chevron = 14;
        platform::SvgIcon::paint(p, chevronIcon, theme.appColors.textMuted,
                                 QRectF(rtl ? 4 : r.right() - 4 - chevron, cy - chevron / 2, chevron, chevron));
        p.setFont(theme.textTheme.labelSmall.withWeight(800).font());
        // Must use the font and the 14 of padding that levelChipAt uses, because the chip is
        // placed from its end side and its width has to be known first.
        const double chipW = QFontMetricsF(p.font()).horizontalAdvance(masteryName(level_)) + 14;
        // In right-to-left the start corner is the right one, so the chip's width is added: 4 + 14
        // + 8 + chipW puts the left edge at 26. Subtracting 10 centres the 20 high chip.
        levelChipAt(QPointF(rtl ? 4 + chevron + 8 + chipW : r.right() - 4 - chevron - 8 - chipW, cy - 10));
        return;
    }
    // The tile: a square badge with the root, the level chip over three bars, a chevron.
    const QRectF badge(rtl ? r.right() - kBadge : r.left(), (r.height() - kBadge) / 2, kBadge, kBadge);
    QLinearGradient g(badge.topLeft(), badge.bottomRight());
    g.setColorAt(0, withAlpha(color, dark ? 0.22 : 0.14));
    g.setColorAt(1, withAlpha(color, dark ? 0.10 : 0.05));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(badge, 14, 14);
    QFont f = spaced(theme.textTheme.titleMedium.withWeight(800).font(), kLearningLogPartsRowSpacing);
    // Scaled to fit the badge.
    const double natural = QFontMetricsF(f).horizontalAdvance(root_);
    // A root 60 wide in a 20 pixel font becomes 20 * 42 / 60 = 14 pixels, and 9 is the floor. The
    // theme font must be sized in pixels, as pixelSize() is -1 for a font sized in points. Letter
    // spacing does not shrink with the font, and part of the 12 spare pixels takes that up.
    if (natural > kBadge - 12) f.setPixelSize(std::max(9, int(f.pixelSize() * (kBadge - 12) / natural)));
    p.setFont(f);
    p.setPen(ink);
    drawCardText(p, badge, Qt::AlignCenter, root_, layoutDirection());
    const double colStart = rtl ? badge.left() - kTileGap : badge.right() + kTileGap;
    const QRectF chip = levelChipAt(QPointF(colStart, badge.top() + 8));
    const double barsW = 3 * 26 + 2 * kTileBarGap;
    for (int i = 1; i <= 3; ++i) {
        const double offset = (i - 1) * (26 + kTileBarGap);
        // The bars start at offsets 0, 29 and 58 from the column's start and run towards the end
        // side. The chip's bottom is at 36 in a 70 high tile, so they begin at 45.
        const QRectF bar(rtl ? colStart - offset - 26 : colStart + offset, chip.bottom() + kTileBarsGap, 26, kTileBar);
        p.setPen(Qt::NoPen);
        p.setBrush(stepReached(level_, i) ? color : withAlpha(theme.colorScheme.onSurface, kTileBarIdle));
        p.drawRoundedRect(bar, kTileBar / 2, kTileBar / 2);
    }
    Q_UNUSED(barsW);
    const double chevron = 14;
    platform::SvgIcon::paint(p, chevronIcon, theme.appColors.textMuted,
                             QRectF(rtl ? 4 : r.right() - 4 - chevron, r.center().y() - chevron / 2, chevron, chevron));
}

LogLevelChip::LogLevelChip(double level, QWidget* parent) : QWidget(parent), level_(level) {}
// Setting color_ does more than replace the mastery colour: paintEvent also reads its presence as
// the sign to use a light chip.
LogLevelChip::LogLevelChip(double level, QColor color, QWidget* parent) : QWidget(parent), level_(level), color_(color) {}

QSize LogLevelChip::sizeHint() const {
    QFontMetrics fm(AppTheme::of(this).textTheme.labelSmall.withWeight(800).font());
    return {fm.horizontalAdvance(masteryName(level_)) + 14, 20};
}

void LogLevelChip::paintEvent(QPaintEvent*) {
    const ThemeData& theme = AppTheme::of(this);
    const QColor color = color_.value_or(masteryColor(level_, theme.isDark()));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // On the flip card's dark gradient the chip is light.
    p.setBrush(color_ ? withAlpha(Qt::white, 0.85) : withAlpha(color, kLevelChipTint));
    p.drawRoundedRect(QRectF(rect()), kLevelChipRadius, kLevelChipRadius);
    // The ink has to suit the chip's own ground. A chip with a fixed colour is nearly white in
    // both themes, so it takes the ink for light surfaces even in dark mode.
    p.setPen(masteryInk(color, color_ ? false : theme.isDark()));
    p.setFont(theme.textTheme.labelSmall.withWeight(800).font());
    drawCardText(p, rect(), Qt::AlignCenter, masteryName(level_), layoutDirection());
}

LogEmptyDay::LogEmptyDay(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void LogEmptyDay::paintEvent(QPaintEvent*) {
    const ThemeData& theme = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(theme.colorScheme.onSurface, kEmptyTint));
    p.drawRoundedRect(QRectF(rect()), 16, 16);
    const double s = 28;
    platform::SvgIcon::paint(p, icon("leaf"), theme.appColors.textMuted, QRectF((width() - s) / 2, 24, s, s));
    p.setPen(theme.appColors.textMuted);
    p.setFont(theme.textTheme.bodyMedium.font());
    // The text begins at 24 + 28 + 10 = 62 and has 40 to wrap in, ending at 102 inside the hinted
    // height of 120.
    drawCardText(p, QRectF(12, 24 + s + 10, width() - 24, 40), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
               QStringLiteral("يوم هادئ — استمر لتملأ سجلك بالإنجازات"), layoutDirection());
}

LogSkeleton::LogSkeleton(QWidget* parent) : QWidget(parent) {}

// The loop adds a gap after the last block too, which the return takes off: 24 + 96 + 52 + 3 * 10
// - 10 = 192.
QSize LogSkeleton::sizeHint() const {
    int h = 0;
    for (int b : kSkeletonBlocks) h += b + kSkeletonGap;
    return {300, h - kSkeletonGap};
}

void LogSkeleton::paintEvent(QPaintEvent*) {
    const ThemeData& theme = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(theme.colorScheme.onSurface, kSkeletonTint));
    double y = 0;
    for (int b : kSkeletonBlocks) {
        // Qt limits a corner radius to half the side, so the 24 high block is rounded by 12 and
        // becomes a pill, while the taller ones keep 14.
        p.drawRoundedRect(QRectF(0, y, width(), b), kSkeletonRadius, kSkeletonRadius);
        y += b + kSkeletonGap;
    }
}

}  // namespace app
