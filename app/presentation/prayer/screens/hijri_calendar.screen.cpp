/*
 * Shows one Hijri month as a grid of days with a navigator, a card for the selected day and the
 * month's occasions. The shown month and the selected day are separate state, so browsing months
 * leaves the selection alone. Changes of month, selection or size all end in rebuild, which makes
 * the whole body anew from that state, carries the keyboard focus over and, for a new month, fades
 * the grid in. Input comes from taps on the cells and buttons and from a filter on the application
 * that turns arrow keys and horizontal drags into month changes.
 */
#include "app/presentation/prayer/screens/hijri_calendar.screen.h"

#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/text/month_names.h"
#include "app/infrastructure/services/haptics.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/kit_button.widget.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/prayer/widgets/prayer_tool_parts.h"
#include "app/presentation/prayer/widgets/prayer_widgets.h"
#include "platform/time/clock.h"
#include "platform/views/svg_icon.h"
#include "platform/views/ticker.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

// The grid.
constexpr double kCellAspect = 0.78;  // width ÷ height
// Used between columns and between rows, and by WeekdayRow to place its names, so the names and
// the cells shift together when it changes.
constexpr int kCellGap = 4;
constexpr double kGridPadding = 24;
// Equal to the five gaps of 4 between six rows, the most a month can need.
constexpr double kGridRowBudgetPadding = 20;
// Lower and upper bound of the cell height in the side-by-side layout; the stacked layout sizes
// its cells by width and does not use them.
constexpr double kCellMin = 44;
constexpr double kCellMax = 100;
constexpr double kCellRadius = 12;
constexpr double kSelectedAlpha = 0.12;
constexpr double kSelectedBorder = 1.4;
constexpr double kFridayAlpha = 0.08;
constexpr double kHoverAlpha = 0.05;
constexpr double kFocusBorder = 2;
constexpr double kGregorianOnTodayAlpha = 0.75;
constexpr double kDotSize = 5;
constexpr int kWeekdayRowHeight = 28;
// The layouts.
constexpr double kSideBySideFrom = 720;
constexpr double kChromeHeight = 182;
// The width kept from the calendar: 340 for the details, the gap of 24 and two margins of 20.
constexpr double kDetailsReserve = 404;
constexpr double kCalendarMaxWidth = 560;
constexpr double kDetailsWidth = 340;
constexpr double kColumnsGap = 24;
constexpr double kMinMargin = 20;
constexpr double kCompactMargin = 20;
constexpr int kNavigatorMinHeight = 96;
// The change of month.
constexpr double kSlideFraction = 0.035;
constexpr double kDragSlop = 12;
// Texts.
constexpr double kMonthNameSize = 18;
constexpr double kRangeSize = 13;
constexpr double kDayNumberSize = 16;
constexpr double kGregorianDaySize = 10;

// Kind 0 takes the success colour, 1 the prayer accent, and any other value the primary colour.
// The dots in the grid, in the selected day's card and in the list of occasions all go through
// here, so one occasion has the same colour in each.
QColor kindColor(int kind, const QWidget* w) {
    const ThemeData& t = AppTheme::of(w);
    if (kind == 0) return t.appColors.success;
    if (kind == 1) return prayerAccent(w);
    return t.appColors.primary;
}

QScrollArea* hijriCalendarPlainScroll() {
    auto* area = plainScrollArea(nullptr, {.clearViewport = false});
    area->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    return area;
}

// Gives the screen a date inside the table whatever the device clock says, since the month lookups
// that follow depend on a valid year and month.
platform::HijriDate safeToday() {
    try {
        return platform::HijriCalendar::today();
    } catch (const platform::HijriRangeError&) {
        // A device date outside the table: the nearest end of the range.
        const QDate d = platform::Clock::current().now().toLocalTime().date();
        // A date before the table gives its first day; any other failure gives the last day of
        // 1500, whose day number is looked up because a Hijri month has 29 or 30 days.
        return d < platform::HijriCalendar::firstGregorianDay() ? platform::HijriDate{1356, 1, 1}
                                                                 : platform::HijriDate{1500, 12, platform::HijriCalendar::daysInMonth(1500, 12)};
    }
}

// One day of the grid.
class DayCell final : public PrayerTapTarget {
public:
    struct Look {
        int day = 0;
        int gregorianDay = 0;
        bool today = false, selected = false, friday = false;
        std::optional<int> occasionKind;
    };
    // The look is fixed for the cell's lifetime. A new selection or month does not update cells
    // but replaces them through rebuild.
    DayCell(Look look, std::function<void()> onTap)
        : PrayerTapTarget(Options{std::move(onTap), {}, true, false, look.selected}, {}), look_(look) {
        setAccessibleName(QString::number(look.day));
        onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        const QColor accent = prayerAccent(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        QColor fill = Qt::transparent, number = t.colorScheme.onSurface, gregorian = t.appColors.textMuted;
        QPen border(Qt::NoPen);
        // The order of these cases is the precedence: today wins over the selection, the selection
        // over Friday, and Friday over hover. A selected Friday therefore looks like any other
        // selected day, and today keeps its solid fill when selected.
        if (look_.today) {
            fill = accent;
            number = Qt::white;
            gregorian = withAlphaF(Qt::white, kGregorianOnTodayAlpha);
        } else if (look_.selected) {
            fill = withAlphaF(accent, kSelectedAlpha);
            number = accent;
            border = QPen(accent, kSelectedBorder);
        } else if (look_.friday) {
            fill = withAlphaF(t.appColors.primary, kFridayAlpha);
            number = t.appColors.primary;
        } else if (hovered()) {
            fill = withAlphaF(t.colorScheme.onSurface, kHoverAlpha);
        }
        // Focus replaces the selection border. Today's cell is filled with the accent itself, so
        // its ring takes the deeper shade to stay visible.
        if (focused()) border = QPen(look_.today ? prayerAccentDeep(this) : accent, kFocusBorder);
        p.setPen(border);
        p.setBrush(fill);
        p.drawRoundedRect(r, kCellRadius, kCellRadius);
        // Texts grow with the cell: 56 of inner height gives scale 1 and a day number of 16. The
        // limits keep that number between 12.8 and 24.
        const double scale = std::clamp(r.height() / 56.0, 0.8, 1.5);
        const QFont dayFont = toolFont(this, kDayNumberSize * scale, look_.today || look_.selected ? 700 : 500);
        const QFont gFont = toolFont(this, kGregorianDaySize * scale, 500);
        const double dh = QFontMetricsF(dayFont).height(), gh = QFontMetricsF(gFont).height();
        // Centres the two lines as one block and lifts it by 2, away from the occasion dot at the
        // bottom.
        const double top = r.center().y() - (dh + gh) / 2 - 2;
        p.setFont(dayFont);
        p.setPen(number);
        drawPageText(p, QRectF(r.left(), top, r.width(), dh), Qt::AlignCenter, QString::number(look_.day), layoutDirection());
        p.setFont(gFont);
        p.setPen(gregorian);
        drawPageText(p, QRectF(r.left(), top + dh, r.width(), gh), Qt::AlignCenter, QString::number(look_.gregorianDay), layoutDirection());
        if (look_.occasionKind) {
            p.setPen(Qt::NoPen);
            // White on today's cell, because kind 1 has the accent colour and would vanish on the
            // accent fill.
            p.setBrush(look_.today ? QColor(Qt::white) : kindColor(*look_.occasionKind, this));
            p.drawEllipse(QPointF(r.center().x(), r.bottom() - kDotSize - 1), kDotSize / 2, kDotSize / 2);
        }
    }

private:
    Look look_;
};

// The month's name, the year and range, and the way back to today.
class MonthTitle final : public PrayerTapTarget {
public:
    MonthTitle(QString name, QString line, bool showPill, bool reservePill, std::function<void()> onTap)
        : PrayerTapTarget(Options{std::move(onTap), {}, true, false, {}}, {}), name_(std::move(name)), line_(std::move(line)),
          pill_(showPill) {
        // With the pill reserved the title is 84 high whether or not the pill shows, so the grid
        // below does not jump when leaving or reaching the current month. Without the reservation,
        // a title without the pill needs only 56.
        setMinimumHeight(reservePill || showPill ? 84 : 56);
        setAccessibleName(name_ + QStringLiteral(" ") + line_);
        onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        const QColor accent = prayerAccent(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (hovered() || focused()) {
            p.setPen(focused() ? QPen(accent, 1.5) : QPen(Qt::NoPen));
            p.setBrush(withAlphaF(t.colorScheme.onSurface, 0.04));
            p.drawRoundedRect(r, 12, 12);
        }
        const QFont nameFont = toolFont(this, kMonthNameSize, 700);
        const QFont lineFont = toolFont(this, kRangeSize, 500);
        const double nh = QFontMetricsF(nameFont).height(), lh = QFontMetricsF(lineFont).height();
        const double pillH = 26;
        // The pill adds its height and the gap of 6 above it only when shown, so the two text
        // lines stay centred without it, also in a title that reserves the room.
        const double total = nh + lh + (pill_ ? pillH + 6 : 0);
        double y = r.center().y() - total / 2;
        p.setFont(nameFont);
        p.setPen(t.colorScheme.onSurface);
        drawPageText(p, QRectF(r.left(), y, r.width(), nh), Qt::AlignCenter, name_, layoutDirection());
        y += nh;
        p.setFont(lineFont);
        p.setPen(t.appColors.textMuted);
        drawPageText(p, QRectF(r.left(), y, r.width(), lh), Qt::AlignCenter,
                     readingOrder(this, QFontMetricsF(lineFont).elidedText(line_, Qt::ElideRight, r.width() - 8)), layoutDirection());
        y += lh + 6;
        if (pill_) {
            const QString text = QStringLiteral("العودة إلى اليوم");
            const QFont pillFont = toolFont(this, 12, 600);
            const double tw = QFontMetricsF(pillFont).horizontalAdvance(text);
            // The 38 added to the text is 8 of padding at each side, 14 for the icon, 4 between
            // icon and text, and 4 to spare. The text rectangles below thus come out at tw + 4 in
            // both directions.
            const double w = tw + 16 + 22;
            const QRectF pill(r.center().x() - w / 2, y, w, pillH);
            p.setPen(Qt::NoPen);
            p.setBrush(withAlphaF(accent, 0.12));
            p.drawRoundedRect(pill, pillH / 2, pillH / 2);
            const bool rtl = layoutDirection() == Qt::RightToLeft;
            // The icon stands at the start of the pill, which is its right end in right to left.
            // Painted parts are not mirrored by Qt, so the text rectangle below is chosen the same
            // way.
            const QRectF icon(rtl ? pill.right() - 8 - 14 : pill.left() + 8, pill.center().y() - 7, 14, 14);
            platform::SvgIcon::paint(p, appIconPath(QStringLiteral("calendar")), accent, icon);
            p.setFont(pillFont);
            p.setPen(accent);
            drawPageText(p, rtl ? QRectF(pill.left() + 8, pill.top(), icon.left() - 4 - pill.left() - 8, pillH)
                           : QRectF(icon.right() + 4, pill.top(), pill.right() - 8 - icon.right() - 4, pillH),
                         Qt::AlignCenter, text, layoutDirection());
        }
    }

private:
    QString name_, line_;
    bool pill_;
};

// A round chevron button of the navigator.
KitButton* chevronButton(QString icon, QString name, std::function<void()> onTap) {
    KitButton::Style style{.shape = KitButton::Shape::circle,
                           .inset = 1,
                           .look = [](const ThemeData& t, const KitButton::State& s) {
                               const QColor accent = prayerAccent(s.widget);
                               // At the ends of the calendar the button is disabled; its ink then
                               // turns to a faint text colour and hovering no longer strengthens
                               // the fill.
                               const QColor ink = s.enabled ? accent : withAlphaF(t.colorScheme.onSurface, 0.25);
                               KitButton::Look look{.fill = withAlphaF(ink, s.hovered && s.enabled ? 0.16 : 0.08), .ink = ink};
                               if (s.focused) look.border = accent, look.borderWidth = 2;
                               return look;
                           },
                           .iconSize = 20,
                           .hint = QSize(40, 40),
                           .fixedSize = QSize(40, 40),
                           .focus = Qt::StrongFocus};
    auto* button = new KitButton(std::move(style), {}, std::move(icon));
    // The button has an icon and no text, so the name reaches screen readers and the tooltip only
    // from here.
    button->setAccessibleName(name);
    button->setToolTip(name);
    return button->onTap(std::move(onTap));
}

// The weekday names over their columns.
class WeekdayRow final : public QWidget {
public:
    explicit WeekdayRow(double cellWidth) : cellWidth_(cellWidth) {
        setFixedHeight(kWeekdayRowHeight);
        onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(toolFont(this, 11, 600));
        p.setPen(AppTheme::of(this).appColors.textMuted);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        for (int c = 0; c < 7; ++c) {
            const double x = c * (cellWidth_ + kCellGap);
            // The names are painted, not laid out, so the columns are mirrored by hand: in right
            // to left, column 0, Sunday, stands at the right edge, as the first cell of each grid
            // row does.
            const QRectF cell(rtl ? width() - x - cellWidth_ : x, 0, cellWidth_, height());
            drawPageText(p, cell, Qt::AlignCenter, QString::fromUtf8(HijriCalendarScreen::kWeekdays[size_t(c)]), layoutDirection());
        }
    }

private:
    double cellWidth_;
};

// A square of 8 with a corner radius of 4 is a circle.
QWidget* dot(QColor color) {
    auto* w = new QWidget;
    w->setFixedSize(8, 8);
    w->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(color.name()));
    return w;
}

}  // namespace

// Each entry is month, day, title in UTF-8 and the kind read by kindColor. monthOccasions keeps
// the order of this table, so entries must stay sorted by day within a month. occasionOn returns
// the first match, so a second entry on the same day would appear in the list but not on the cell.
const std::array<HijriOccasion, 10> HijriCalendarScreen::kOccasions{{
    {1, 1, "رأس السنة الهجرية", 2},
    {1, 10, "يوم عاشوراء", 1},
    {3, 12, "المولد النبوي الشريف", 1},
    {7, 27, "الإسراء والمعراج", 1},
    {8, 15, "ليلة النصف من شعبان", 1},
    {9, 1, "غُرّة رمضان المبارك", 2},
    {9, 27, "ليلة القدر", 1},
    {10, 1, "عيد الفطر المبارك", 0},
    {12, 9, "يوم عرفة", 1},
    {12, 10, "عيد الأضحى المبارك", 0},
}};

// Indexed by month − 1, as months count from 1.
const std::array<const char*, 12> HijriCalendarScreen::kHijriMonths{
    "مُحَرَّم", "صَفَر", "رَبيع الأوّل", "رَبيع الآخِر", "جُمادى الأولى", "جُمادى الآخِرة", "رَجَب", "شَعبان", "رَمَضان", "شَوّال", "ذو القِعدة", "ذو الحِجَّة"};

// Starts with Sunday to match dayOfWeek() % 7, used both for the blank cells and for the name of
// the selected day. A different first day would also need changes in leadingBlanks and in the
// Friday column of buildCalendar.
const std::array<const char*, 7> HijriCalendarScreen::kWeekdays{"الأحد", "الاثنين", "الثلاثاء", "الأربعاء", "الخميس", "الجمعة", "السبت"};

// Takes the largest cell height that fits both ways, for six rows in every month so that cells
// keep their size from month to month. For 620 by 560 the width allows (560 − 24) / 7 / 0.78 ≈
// 98.2 and the height (620 − 20) / 6 = 100, so the result is about 98.2. In a very small area the
// lower limit wins and the grid is larger than the space; it then scrolls.
HijriGridMetrics HijriGridMetrics::fit(double height, double width) {
    const double byWidth = (width - kGridPadding) / 7 / kCellAspect;
    const double byHeight = (height - kGridRowBudgetPadding) / 6;
    return {std::clamp(std::min(byWidth, byHeight), kCellMin, kCellMax)};
}

// The inverse of the width rule in fit: a cell height of about 98.2 gives 560 again. When the
// height was the limit, the result is narrower than the width offered.
double HijriGridMetrics::width() const { return cellHeight * kCellAspect * 7 + kGridPadding; }

HijriCalendarScreen::HijriCalendarScreen(QWidget* parent)
    : QWidget(parent), today_(safeToday()), page_(new PrayerToolPage(QStringLiteral("التقويم الهجري"), prayerAccent())) {
    setObjectName(QStringLiteral("hijriCalendar"));
    setLayoutDirection(Qt::RightToLeft);
    // The screen opens on the current month with today selected. No body is built here;
    // resizeEvent does that, as the cells need the real size.
    year_ = selYear_ = today_.year;
    month_ = selMonth_ = today_.month;
    selDay_ = today_.day;
    auto* l = cardColumn(this, {});
    l->addWidget(page_);
    setFocusPolicy(Qt::StrongFocus);
    change_ = new platform::TweenRunner(this);
    // The filter sits on the application because keys and mouse events go to the cells, buttons
    // and scroll areas inside the page, which rebuild keeps replacing. It sees the events of the
    // whole program, so eventFilter has to check where each one belongs.
    qApp->installEventFilter(this);
}

// The application outlives the screen, so the filter is taken off before the members it reads are
// destroyed.
HijriCalendarScreen::~HijriCalendarScreen() { qApp->removeEventFilter(this); }

void HijriCalendarScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The page takes the keyboard when it opens, also when it was built out of sight (a remembered
    // focus child is then not the keyboard's focus).
    QWidget* focus = QApplication::focusWidget();
    // Focus already on the page or inside it is left where it is.
    if (focus && (focus == this || isAncestorOf(focus))) return;
    (focusWidget() ? focusWidget() : this)->setFocus(Qt::OtherFocusReason);
}

std::optional<HijriOccasion> HijriCalendarScreen::occasionOn(int month, int day) {
    for (const HijriOccasion& o : kOccasions)
        if (o.month == month && o.day == day) return o;
    return std::nullopt;
}

// Follows the shown month, not the selected day, so the list changes while browsing and the
// selected day's card does not.
QList<HijriOccasion> HijriCalendarScreen::monthOccasions() const {
    QList<HijriOccasion> out;
    for (const HijriOccasion& o : kOccasions)
        if (o.month == month_) out << o;
    return out;
}

int HijriCalendarScreen::days() const { return platform::HijriCalendar::daysInMonth(year_, month_); }

int HijriCalendarScreen::leadingBlanks() const {
    // For a month that starts on a Wednesday this gives 3 empty cells, for Sunday 7 % 7 = 0.
    return platform::HijriCalendar::toGregorian(year_, month_, 1).dayOfWeek() % 7;  // Qt: Sunday is 7
}

QString HijriCalendarScreen::gregorianRange() const {
    const QDate a = platform::HijriCalendar::toGregorian(year_, month_, 1);
    const QDate b = platform::HijriCalendar::toGregorian(year_, month_, days());
    const auto name = [](const QDate& d) { return gregorianMonthName(d.month()); };
    // A month name and year are written once when both ends share them. Two months of one year
    // share the year at the end, and a range over New Year carries a year on each side.
    if (a.year() == b.year() && a.month() == b.month()) return name(a) + QStringLiteral(" ") + QString::number(a.year());
    if (a.year() == b.year()) return name(a) + QStringLiteral(" – ") + name(b) + QStringLiteral(" ") + QString::number(a.year());
    return name(a) + QStringLiteral(" ") + QString::number(a.year()) + QStringLiteral(" – ") + name(b) + QStringLiteral(" ") +
           QString::number(b.year());
}

bool HijriCalendarScreen::canChange(int delta) const {
    // Wraps once, which covers the steps of one month used here: month 12 plus 1 becomes month 1
    // of the next year, month 1 minus 1 becomes month 12 of the year before. The table decides
    // whether the result exists.
    int y = year_, m = month_ + delta;
    if (m < 1) m = 12, --y;
    if (m > 12) m = 1, ++y;
    return platform::HijriCalendar::hasMonth(y, m);
}

bool HijriCalendarScreen::changeMonth(int delta) {
    // The ends of the table: there is no month to show before Muharram 1356 or after Dhu al-Hijjah 1500.
    if (!canChange(delta)) return false;
    Haptics::selectionClick();
    // The same wrap as in canChange, now on the real state. The selection is not touched, so its
    // cell is marked again when the user comes back to that month.
    month_ += delta;
    if (month_ < 1) month_ = 12, --year_;
    if (month_ > 12) month_ = 1, ++year_;
    rebuild(true);
    return true;
}

void HijriCalendarScreen::selectDay(int day) {
    Haptics::selectionClick();
    // Cells exist only for the shown month, so the day is completed with the shown year and month.
    selYear_ = year_, selMonth_ = month_, selDay_ = day;
    rebuild(false);
}

void HijriCalendarScreen::goToToday() {
    // Worked out before the month is overwritten below: it decides whether the grid animates,
    // which it does only if the month really changes.
    const bool onToday = year_ == today_.year && month_ == today_.month;
    // With today both shown and selected there is nothing to do, so the tap gives no haptic and no
    // rebuild.
    if (onToday && selected() == today_) return;
    Haptics::selectionClick();
    year_ = selYear_ = today_.year;
    month_ = selMonth_ = today_.month;
    selDay_ = today_.day;
    rebuild(!onToday);
}

void HijriCalendarScreen::endSwipe(double velocityX) {
    // Speed is in pixels per second and positive to the right. A drag to the right shows the
    // previous month, one to the left the next; at or below the limit the month stays.
    if (velocityX > kSwipeVelocity) changeMonth(-1);
    else if (velocityX < -kSwipeVelocity) changeMonth(1);
}

bool HijriCalendarScreen::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    // Only events aimed at this page or its descendants count for the keys, so arrow keys in other
    // windows and pages keep their meaning.
    const bool inside = w && (w == this || isAncestorOf(w));
    if (inside && event->type() == QEvent::KeyPress && isVisible()) {
        auto* k = static_cast<QKeyEvent*>(event);
        // The keypad flag is left out of the mask, since some platforms set it for arrow keys.
        // Ctrl, Alt, Meta or Shift with an arrow passes through untouched.
        const Qt::KeyboardModifiers mods = k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier);
        if ((k->key() == Qt::Key_Left || k->key() == Qt::Key_Right) && mods == Qt::NoModifier) {
            const bool rtl = layoutDirection() == Qt::RightToLeft;
            // Forward is the direction of reading: the left arrow in right to left, the right
            // arrow otherwise.
            const bool forward = (k->key() == Qt::Key_Left) == rtl;
            changeMonth(forward ? 1 : -1);
            // The key is consumed even when the month could not change, so that at the ends of the
            // calendar it does not start to scroll or move the focus.
            return true;
        }
    }
    if (calendar_ && w && (w == calendar_ || calendar_->isAncestorOf(w))) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* m = static_cast<QMouseEvent*>(event);
            // Only a left press starts a drag; a press with another button ends tracking. The
            // press itself is passed on, so a day can still be tapped.
            dragging_ = m->button() == Qt::LeftButton;
            dragLast_ = dragStart_ = m->globalPosition();
            dragLastStamp_ = m->timestamp();
            dragLastMs_ = platform::Clock::current().elapsedMs();
            dragVelocity_ = 0;
        } else if (event->type() == QEvent::MouseMove && dragging_) {
            auto* m = static_cast<QMouseEvent*>(event);
            // A move a day left unused passes up to the calendar as the same event: measure it once.
            if (m->timestamp() == dragLastStamp_ && m->globalPosition() == dragLast_) return QWidget::eventFilter(watched, event);
            dragLastStamp_ = m->timestamp();
            const qint64 now = platform::Clock::current().elapsedMs();
            // Two moves within the same millisecond count as 1 ms apart, which avoids a division
            // by zero. A step of 10 pixels in 20 ms gives 500 pixels per second.
            const double dt = std::max<qint64>(1, now - dragLastMs_) / 1000.0;
            dragVelocity_ = (m->globalPosition().x() - dragLast_.x()) / dt;
            dragLast_ = m->globalPosition();
            dragLastMs_ = now;
        } else if (event->type() == QEvent::MouseButtonRelease && dragging_) {
            dragging_ = false;
            auto* m = static_cast<QMouseEvent*>(event);
            // A horizontal drag (not a tap) changes the month by its speed at the end.
            const QPointF moved = m->globalPosition() - dragStart_;
            // More than 12 pixels and more sideways than up or down: a shorter move stays a tap
            // and a steeper one is left to the scroll area.
            if (std::abs(moved.x()) > kDragSlop && std::abs(moved.x()) > std::abs(moved.y())) {
                const double v = dragVelocity_;
                // Queued, because changing the month rebuilds the body that contains the widget
                // now receiving this release.
                QMetaObject::invokeMethod(this, [this, v] { endSwipe(v); }, Qt::QueuedConnection);
                // The release is swallowed so that the day under the pointer does not take the end
                // of a drag as a tap.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void HijriCalendarScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Cells, columns and margins are fixed in pixels for one size, so a new size needs a new body.
    // The comparison skips resize events that bring no change.
    if (width() != builtWidth_ || height() != builtHeight_) rebuild(false);
}

QWidget* HijriCalendarScreen::buildNavigator(bool reserveTodayPill) {
    auto* row = new QWidget;
    auto* l = cardRow(row, {}, 8);
    // The left chevron for the previous month and the right one for the next, mirrored in right
    // to left so that each points outwards from its edge.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    auto* prev = chevronButton(rtl ? QStringLiteral("chevron-right") : QStringLiteral("chevron-left"), QStringLiteral("الشهر السابق"),
                                   [this] { changeMonth(-1); });
    auto* next = chevronButton(rtl ? QStringLiteral("chevron-left") : QStringLiteral("chevron-right"), QStringLiteral("الشهر التالي"),
                                   [this] { changeMonth(1); });
    // Set anew on each rebuild; at the first and last month of the table one of the buttons is
    // disabled.
    prev->setEnabled(canChange(-1));
    next->setEnabled(canChange(1));
    previous_ = prev;
    next_ = next;
    const bool onToday = year_ == today_.year && month_ == today_.month;
    // The way back to today is offered only while another month is shown. A tap on the title still
    // calls goToToday in the current month, where it can bring the selection back.
    title_ = new MonthTitle(QString::fromUtf8(kHijriMonths[size_t(month_ - 1)]),
                            QString::number(year_) + QStringLiteral(" هـ • ") + gregorianRange(), !onToday, reserveTodayPill,
                            [this] { goToToday(); });
    title_->setObjectName(QStringLiteral("hijriMonthTitle"));
    // In reading order: previous at the start edge, next at the end edge.
    l->addWidget(prev, 0, Qt::AlignVCenter);
    l->addWidget(title_, 1);
    l->addWidget(next, 0, Qt::AlignVCenter);
    auto* card = new PrayerCard(row, QMargins(10, 6, 10, 6));
    if (reserveTodayPill) card->setMinimumHeight(kNavigatorMinHeight);
    return card;
}

QWidget* HijriCalendarScreen::buildCalendar(double cellWidth) {
    // Holds only real days, not blanks, so cells_[0] is day 1. rebuild relies on this to find the
    // same day number again.
    cells_.clear();
    const double cellHeight = cellWidth / kCellAspect;
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("hijriGrid"));
    auto* column = cardColumn(box, {}, kCellGap);
    column->addWidget(new WeekdayRow(cellWidth));
    const int blanks = leadingBlanks();
    const int n = days();
    const int total = blanks + n;
    QHBoxLayout* row = nullptr;
    // Rounds up to whole weeks: 3 blanks and 30 days make 33, hence 35 cells in 5 rows; 6 blanks
    // and 30 days need 42 cells in 6 rows.
    for (int i = 0; i < ((total + 6) / 7) * 7; ++i) {
        if (i % 7 == 0) {
            row = new QHBoxLayout;
            row->setSpacing(kCellGap);
            column->addLayout(row);
        }
        const int day = i - blanks + 1;
        // Blanks before the first day and after the last one are empty widgets of the same size,
        // so that the columns of a partly filled week stay aligned.
        if (day < 1 || day > n) {
            auto* empty = new QWidget;
            empty->setFixedSize(int(cellWidth), int(cellHeight));
            row->addWidget(empty);
            continue;
        }
        DayCell::Look look;
        look.day = day;
        look.gregorianDay = platform::HijriCalendar::toGregorian(year_, month_, day).day();
        look.today = year_ == today_.year && month_ == today_.month && day == today_.day;
        look.selected = year_ == selYear_ && month_ == selMonth_ && day == selDay_;
        // Column 5 counted from Sunday. The index includes the blanks, so it is the column and not
        // the day that decides.
        look.friday = i % 7 == 5;
        if (auto o = occasionOn(month_, day)) look.occasionKind = o->kind;
        auto* cell = new DayCell(look, [this, day] { selectDay(day); });
        cell->setFixedSize(int(cellWidth), int(cellHeight));
        row->addWidget(cell);
        cells_ << cell;
    }
    return box;
}

QWidget* HijriCalendarScreen::buildSelectedCard() {
    const QColor accent = prayerAccent(this);
    auto* inner = new QWidget;
    auto* row = cardRow(inner, {}, 14);
    auto* square = new ToolText(QString::number(selDay_), 30, 900, [](const ThemeData&) { return prayerAccent(); });
    square->setAlignment(Qt::AlignCenter);
    square->setFixedSize(72, 72);
    // Appended to the sheet the label already has, because setting a new one alone would drop the
    // text's own style.
    square->setStyleSheet(square->styleSheet() + QStringLiteral("background: %1; border-radius: 16px;")
                                                     .arg(QStringLiteral("rgba(%1,%2,%3,0.12)").arg(accent.red()).arg(accent.green()).arg(accent.blue())));
    row->addWidget(square, 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(3);
    // Built from the selected date, which may lie in a month other than the one shown.
    const QDate g = platform::HijriCalendar::toGregorian(selYear_, selMonth_, selDay_);
    lines->addWidget(new ToolText(QString::fromUtf8(kWeekdays[size_t(g.dayOfWeek() % 7)]), 15, 700,
                                  [](const ThemeData&) { return prayerAccent(); }));
    lines->addWidget(new ToolText(QString::number(selDay_) + QStringLiteral(" ") + QString::fromUtf8(kHijriMonths[size_t(selMonth_ - 1)]) +
                                      QStringLiteral(" ") + QString::number(selYear_) + QStringLiteral(" هـ"),
                                  16, 700));
    lines->addWidget(new ToolText(QString::number(g.day()) + QStringLiteral(" ") + gregorianMonthName(g.month()) +
                                      QStringLiteral(" ") + QString::number(g.year()) + QStringLiteral(" م"),
                                  13, 500, &ToolText::muted));
    if (auto o = occasionOn(selMonth_, selDay_)) {
        auto* occ = new QHBoxLayout;
        occ->setSpacing(6);
        occ->addWidget(dot(kindColor(o->kind, this)), 0, Qt::AlignVCenter);
        const int kind = o->kind;
        // The colour callback belongs to the label and may be called at another time, so it
        // reaches the screen through a guarded pointer and falls back to gray when the screen is
        // gone.
        QPointer<HijriCalendarScreen> self(this);
        occ->addWidget(new ToolText(QString::fromUtf8(o->title), 13, 700, [kind, self](const ThemeData&) {
            return self ? kindColor(kind, self) : QColor(Qt::gray);
        }));
        occ->addStretch(1);
        lines->addLayout(occ);
    }
    row->addLayout(lines, 1);
    auto* card = new PrayerCard(inner);
    card->setObjectName(QStringLiteral("hijriSelectedCard"));
    return card;
}

QWidget* HijriCalendarScreen::buildOccasions(bool withEmptyText) {
    const QList<HijriOccasion> list = monthOccasions();
    // The stacked layout leaves the section out when the month has no occasion, so the result can
    // be null and the caller has to check. The side-by-side layout asks for the text instead, to
    // keep its column from losing the section.
    if (list.isEmpty() && !withEmptyText) return nullptr;
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("hijriOccasions"));
    auto* column = cardColumn(box, {}, 8);
    column->addWidget(new ToolText(QStringLiteral("مناسبات الشهر"), 15, 700));
    if (list.isEmpty()) column->addWidget(new ToolText(QStringLiteral("لا مناسبات في هذا الشهر"), 13, 500, &ToolText::muted));
    for (const HijriOccasion& o : list) {
        auto* inner = new QWidget;
        auto* row = cardRow(inner, {}, 8);
        row->addWidget(dot(kindColor(o.kind, this)), 0, Qt::AlignVCenter);
        row->addWidget(new ToolText(QString::fromUtf8(o.title), 14, 600), 1);
        row->addWidget(new ToolText(QString::number(o.day) + QStringLiteral(" ") + QString::fromUtf8(kHijriMonths[size_t(o.month - 1)]), 12, 500,
                                    &ToolText::muted));
        column->addWidget(new PrayerCard(inner, QMargins(14, 10, 14, 10)));
    }
    return box;
}

void HijriCalendarScreen::rebuild(bool animate) {
    ++rebuilds_;
    // Recorded first, so that resizeEvent can tell whether the body still fits the page.
    builtWidth_ = width();
    builtHeight_ = height();
    const double available = width();
    // The height left under the page's header, not below 0. The local name hides the method, hence
    // the explicit this.
    const double height = std::max(0, this->height() - page_->header()->sizeHint().height());
    // Needs 720 of width and an area wider than high: 720 by 602 is side by side, 720 by 900 is
    // stacked.
    sideBySide_ = available >= kSideBySideFrom && available > height;
    // Focus that sat on a day or a navigator control comes back to its new counterpart.
    QWidget* had = focusWidget() && isAncestorOf(focusWidget()) ? focusWidget() : nullptr;
    // The focus is noted as an index before the builders run, because they clear cells_ and
    // overwrite previous_, next_ and title_, after which the old widgets could no longer be
    // recognised.
    const int focusedCell = had ? int(cells_.indexOf(dynamic_cast<PrayerTapTarget*>(had))) : -1;
    const int focusedControl = had == nullptr ? -1 : had == previous_ ? 0 : had == next_ ? 1 : had == title_ ? 2 : -1;
    const bool hadFocus = had != nullptr;
    auto* body = new QWidget;
    if (sideBySide_) {
        // At 720 by 602 the calendar may use min(720 − 404, 560) = 316 in width and 602 − 182 =
        // 420 in height. The width decides, with a cell height of about 53.5.
        const HijriGridMetrics metrics = HijriGridMetrics::fit(height - kChromeHeight, std::min(available - kDetailsReserve, kCalendarMaxWidth));
        const double w = metrics.width();
        // Centres the two columns but keeps at least 20 at the sides. At 720 the calendar's 316
        // leaves exactly (720 − 316 − 24 − 340) / 2 = 20, at 1024 one of 560 leaves 50.
        const double margin = std::max(kMinMargin, (available - w - kColumnsGap - kDetailsWidth) / 2);
        auto* row = cardRow(body, QMargins(int(margin), 12, int(margin), 0), int(kColumnsGap));
        auto* calendarColumn = new QWidget;
        auto* cc = cardColumn(calendarColumn, QMargins(0, 0, 0, 16), 12);
        cc->addWidget(buildNavigator(true));
        // The six gaps are taken out of the seven columns, so the cells come out a little narrower
        // than fit assumed. A calendar of 560 gives (536 − 24) / 7 ≈ 73.1, and cells and gaps
        // together fill 536 of it.
        calendar_ = buildCalendar((metrics.cellHeight * kCellAspect * 7 - 6 * kCellGap) / 7);
        cc->addWidget(calendar_, 0, Qt::AlignHCenter);
        cc->addStretch(1);
        auto* leftScroll = hijriCalendarPlainScroll();
        leftScroll->setWidget(calendarColumn);
        leftScroll->setFixedWidth(int(w));
        auto* details = new QWidget;
        auto* dc = cardColumn(details, QMargins(0, 0, 0, 16), 14);
        dc->addWidget(buildSelectedCard());
        dc->addWidget(buildOccasions(true));
        dc->addStretch(1);
        auto* rightScroll = hijriCalendarPlainScroll();
        rightScroll->setWidget(details);
        row->addWidget(leftScroll);
        row->addWidget(rightScroll, 1);
    } else {
        const bool compact = WindowClasses::fromConstraints(available) == WindowClass::compact;
        const double content = compact ? available - 2 * kCompactMargin : std::min(kCalendarMaxWidth, available - 2 * kCompactMargin);
        // Here only the width counts and the page scrolls: 400 in the compact class leaves 360 of
        // content and cells of (360 − 24) / 7 = 48. The floor of 20 keeps the size positive on a
        // very narrow page.
        const double cellWidth = std::max(20.0, (content - 6 * kCellGap) / 7);
        auto* column = new QWidget;
        auto* c = cardColumn(column, QMargins(0, 12, 0, 24), 14);
        c->addWidget(buildNavigator(false));
        calendar_ = buildCalendar(cellWidth);
        c->addWidget(calendar_, 0, Qt::AlignHCenter);
        c->addWidget(buildSelectedCard());
        if (QWidget* occasions = buildOccasions(false)) c->addWidget(occasions);
        c->addStretch(1);
        column->setFixedWidth(int(content));
        auto* holder = new QWidget;
        auto* h = cardRow(holder, {});
        h->addStretch(1);
        h->addWidget(column);
        h->addStretch(1);
        auto* scroll = hijriCalendarPlainScroll();
        scroll->setWidget(holder);
        auto* l = cardColumn(body, {});
        l->addWidget(scroll);
    }
    page_->setBody(body);
    QWidget* refocus = this;
    // The index stands for a day number, so after a change of month the focus lands on the same
    // day. Day 30 in a month of 29 has no counterpart, and a chevron that has just been disabled
    // cannot take focus; the page itself takes it then, so the arrow keys go on working.
    if (focusedCell >= 0 && focusedCell < cells_.size()) refocus = cells_[focusedCell];
    else if (focusedControl == 0 && previous_->isEnabled()) refocus = previous_;
    else if (focusedControl == 1 && next_->isEnabled()) refocus = next_;
    else if (focusedControl == 2) refocus = title_;
    // Focus is set only if it was on a child of this page before or if the page remembers no focus
    // child.
    if (hadFocus || !focusWidget()) refocus->setFocus(Qt::OtherFocusReason);
    // With reduced motion the new grid simply appears. A new selection or size does not animate at
    // all.
    if (animate && !AppTheme::instance().reduceMotion.peek() && calendar_) {
        // The calendar fades in and rises from 3.5 % of its height.
        fade_ = new QGraphicsOpacityEffect(calendar_);
        fade_->setOpacity(0);
        calendar_->setGraphicsEffect(fade_);
        // A further rebuild can replace the calendar while the animation runs, so both callbacks
        // hold guarded pointers and do nothing once their target is gone.
        QPointer<QWidget> target = calendar_;
        QPointer<QGraphicsOpacityEffect> effect = fade_;
        change_->run(platform::Tween{0, 1, kChangeMs, platform::Curves::easeOutCubic}, [target, effect](double t) {
            if (!target || !effect) return;
            effect->setOpacity(t);
            const int shift = int(std::lround((1 - t) * kSlideFraction * target->height()));
            // The top margin pushes the content down and the negative bottom margin gives the same
            // amount back, so the inner height stays constant. A calendar 400 high starts 14
            // lower, is 7 lower at t = 0.5 and ends in place.
            target->setContentsMargins(0, shift, 0, -shift);
        }, [target] {
            if (!target) return;
            // Removing the effect also deletes it, and the grid is painted directly again instead
            // of through an offscreen image.
            target->setGraphicsEffect(nullptr);
            target->setContentsMargins(0, 0, 0, 0);
        });
    }
}

}  // namespace app
