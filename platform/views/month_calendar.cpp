/*
 * Lays out, paints and handles input for a calendar grid of whole weeks, shown as one month or one
 * week. The page is derived on demand from the focused day, the format and the starting weekday,
 * so painting, hit testing, size hints and accessibility work from the same list of days. Taps end
 * in pickDay and swipes in page; both move the focused day first and then start the slide from the
 * old one. Two tickers drive the format and page animations, and the size hint follows the format
 * one, so a change in the number of rows has to be followed by updateGeometry.
 */
#include "platform/views/month_calendar.h"

#include "platform/accessibility/semantics.h"
#include "platform/views/curves.h"

#include <QEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace platform {

namespace {

constexpr int kColumns = 7;
constexpr double kDragSlop = 8;

// Numbers months so that neighbours differ by one across a year's end: December 2023 gives 24288
// and January 2024 gives 24289.
int monthIndex(QDate d) {
    return d.year() * 12 + d.month();
}

}  // namespace

MonthCalendarView::MonthCalendarView(QWidget* parent) : QWidget(parent) {
    // The height is fixed to the size hint, which is why row changes call updateGeometry and not
    // just update.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    weekdayNames_ = {QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"), QStringLiteral("Thu"),
                     QStringLiteral("Fri"), QStringLiteral("Sat"), QStringLiteral("Sun")};
    // A table of the shown days, a week a row; a day is read by its date and picked as a tap does.
    Semantics semantics = Semantics::grid(
        [this] { return int(visibleDays().size()); }, [] { return 7; },
        [this](int i) {
            // An index past the page yields a null date, which gets an empty rectangle and counts
            // as disabled.
            const QDate day = visibleDays().value(i);
            Semantics::Part cell;
            cell.name = QLocale(QLocale::Arabic).toString(day, QStringLiteral("dddd d MMMM yyyy"));
            cell.selected = day == selected_;
            cell.rect = cellRect(day).toAlignedRect();
            cell.enabled = isEnabledDay(day);
            // The date is captured by value, so the press picks this day even if the page has
            // turned since.
            cell.press = [this, day] { pickDay(day); };
            return cell;
        },
        [this] { return accessibleName().isEmpty() ? QString::fromUtf8("التقويم") : accessibleName(); });
    // Its holder's keys walk the days (the arrows pick the next day); the keyboard is on the picked one.
    semantics.focusedPart = [this] { return int(visibleDays().indexOf(selected_)); };
    declareSemantics(this, std::move(semantics));
    current_ = QDate::currentDate();
    // Until setRange is called the range is the year up to today, so later days are disabled.
    first_ = current_.addYears(-1);
    last_ = current_;
    focused_ = current_;
    selected_ = current_;
    style_.weekdayFont = font();
    style_.disabledFont = font();
    connect(&formatTicker_, &Ticker::tick, this, [this](qint64 ms) {
        // A duration of zero counts as finished, which also avoids dividing by it.
        const double raw = style_.formatChangeMs > 0 ? std::min(1.0, double(ms) / style_.formatChangeMs) : 1.0;
        formatT_ = Curves::easeInOutCubic.transform(raw);
        // Stopped before updateGeometry, so that the last size hint is the resting height and not
        // an interpolated one.
        if (raw >= 1) formatTicker_.stop();
        updateGeometry();
        update();
    });
    connect(&pageTicker_, &Ticker::tick, this, [this](qint64 ms) {
        const double raw = style_.pageChangeMs > 0 ? std::min(1.0, double(ms) / style_.pageChangeMs) : 1.0;
        pageT_ = Curves::easeOut.transform(raw);
        if (raw >= 1) pageTicker_.stop();
        update();
    });
}

void MonthCalendarView::setStyle(const Style& style) {
    style_ = style;
    updateGeometry();
    update();
}

void MonthCalendarView::setWeekdayNames(const QStringList& mondayFirst) {
    // A list that doesn't hold seven names is ignored and the former names stay.
    if (mondayFirst.size() == kColumns) weekdayNames_ = mondayFirst;
    update();
}

void MonthCalendarView::setStartingDayOfWeek(Qt::DayOfWeek day) {
    // The starting weekday can change how many weeks a month touches, and with it the height.
    startDay_ = day;
    updateGeometry();
    update();
}

void MonthCalendarView::setCellPainter(CellPainter painter) {
    cellPainter_ = std::move(painter);
    update();
}

void MonthCalendarView::setRange(QDate first, QDate last) {
    if (!first.isValid() || !last.isValid()) return;
    // A reversed range is put in order, since clamp and isEnabledDay rely on first_ not being
    // after last_.
    if (last < first) std::swap(first, last);
    first_ = first;
    last_ = last;
    focused_ = clamp(focused_);
    updateGeometry();
    update();
}

void MonthCalendarView::setFocusedDay(QDate day) {
    if (!day.isValid()) return;
    const QDate next = clamp(day);
    if (next == focused_) return;
    // Taken before the focused day changes, so that the layout is disturbed only when the new page
    // has a different number of rows.
    const int oldRows = rowCount();
    focused_ = next;
    if (rowCount() != oldRows) updateGeometry();
    update();
}

void MonthCalendarView::setSelectedDay(QDate day) {
    if (selected_ == day) return;
    selected_ = day;
    update();
    announcePartFocus(this);
}

void MonthCalendarView::setCurrentDay(QDate day) {
    if (current_ == day) return;
    current_ = day;
    update();
}

void MonthCalendarView::setFormat(Format format) {
    if (format == format_) return;
    const Format from = format_;
    format_ = format;
    startFormatChange(from);
}

QDate MonthCalendarView::weekStartOf(QDate day) const {
    // Adding seven keeps the remainder from going negative. With weeks starting on Saturday (6), a
    // Wednesday (3) gives (3 - 6 + 7) % 7 = 4 days back.
    const int back = (day.dayOfWeek() - int(startDay_) + kColumns) % kColumns;
    return day.addDays(-back);
}

QDate MonthCalendarView::clamp(QDate day) const {
    if (day < first_) return first_;
    if (day > last_) return last_;
    return day;
}

QList<QDate> MonthCalendarView::daysOf(QDate focused, Format format) const {
    QDate from, to;
    if (format == Format::week) {
        from = weekStartOf(focused);
        to = from.addDays(kColumns - 1);
    } else {
        const QDate firstOfMonth(focused.year(), focused.month(), 1);
        from = weekStartOf(firstOfMonth);
        // Runs to the end of the week holding the month's last day, so the list is whole weeks and
        // rowsOf divides without remainder. With Saturday starts, February 2025 fills exactly 4
        // rows.
        to = weekStartOf(firstOfMonth.addMonths(1).addDays(-1)).addDays(kColumns - 1);
    }
    QList<QDate> days;
    days.reserve(int(from.daysTo(to)) + 1);
    for (QDate d = from; d <= to; d = d.addDays(1)) days.append(d);
    return days;
}

int MonthCalendarView::rowsOf(QDate focused, Format format) const {
    return int(daysOf(focused, format).size()) / kColumns;
}

QList<QDate> MonthCalendarView::visibleDays() const {
    return daysOf(focused_, format_);
}

int MonthCalendarView::rowCount() const {
    return rowsOf(focused_, format_);
}

bool MonthCalendarView::isEnabledDay(QDate day) const {
    return day >= first_ && day <= last_;
}

// A page can be turned to when at least one of its days is in range. Going back a week, its last
// day is the one before w, hence w > first_; going forward, the next week's first day must not
// pass last_.
bool MonthCalendarView::canPage(int direction) const {
    if (format_ == Format::month) {
        if (direction < 0) return monthIndex(first_) < monthIndex(focused_);
        return monthIndex(focused_) < monthIndex(last_);
    }
    const QDate w = weekStartOf(focused_);
    if (direction < 0) return w > first_;
    return w.addDays(kColumns) <= last_;
}

bool MonthCalendarView::page(int direction) {
    if (direction == 0 || !canPage(direction)) return false;
    const QDate from = focused_;
    // A month page focuses the 1st and a week page the same weekday. Clamping may move that day
    // but not off the target page, because canPage found a day in range there: paging back to
    // March with a range from 15 March focuses the 15th.
    const QDate target = format_ == Format::month ? QDate(focused_.year(), focused_.month(), 1).addMonths(direction)
                                                  : focused_.addDays(qint64(kColumns) * direction);
    focused_ = clamp(target);
    updateGeometry();
    startPageChange(from, direction);
    return true;
}

int MonthCalendarView::heightFor(int rows) const {
    return style_.weekdayRowHeight + rows * style_.dayRowHeight;
}

QSize MonthCalendarView::sizeHint() const {
    const int to = heightFor(rowCount());
    if (!formatTicker_.isActive()) return {kColumns * 44, to};
    const int from = heightFor(rowsOf(focused_, fromFormat_));
    // The height follows the animation between the two formats: from 5 rows (272 with the default
    // style) to 1 row (80), the halfway value is 176.
    return {kColumns * 44, int(std::lround(from + (to - from) * formatT_))};
}

QSize MonthCalendarView::minimumSizeHint() const {
    return {kColumns * 32, sizeHint().height()};
}

QRectF MonthCalendarView::cellIn(int index, double top, double left) const {
    const double w = double(width()) / kColumns;
    const int row = index / kColumns;
    const int col = index % kColumns;
    // Right to left, column 0 is the rightmost: in a width of 700 it starts at 600. The left
    // offset is added after mirroring, so callers give it in plain screen direction.
    const double x = layoutDirection() == Qt::RightToLeft ? width() - (col + 1) * w : col * w;
    return QRectF(left + x, top + row * style_.dayRowHeight, w, style_.dayRowHeight);
}

QRectF MonthCalendarView::cellRect(QDate day) const {
    const QList<QDate> days = visibleDays();
    const int index = int(days.indexOf(day));
    if (index < 0) return {};
    return cellIn(index, style_.weekdayRowHeight, 0);
}

QDate MonthCalendarView::dayAt(QPointF pos) const {
    if (pos.y() < style_.weekdayRowHeight) return {};
    const QList<QDate> days = visibleDays();
    // Cells share their edges and the rectangle test includes them, so a point on an edge goes to
    // the earlier day.
    for (int i = 0; i < days.size(); ++i)
        if (cellIn(i, style_.weekdayRowHeight, 0).contains(pos)) return days[i];
    return {};
}

void MonthCalendarView::paintWeekdays(QPainter& p) const {
    p.setFont(style_.weekdayFont);
    p.setPen(style_.weekdayColor);
    const double w = double(width()) / kColumns;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int col = 0; col < kColumns; ++col) {
        // Turns a column into a weekday from 1 to 7. Starting on Saturday, column 0 gives 6 and
        // column 2 gives (5 + 2) % 7 + 1 = 1, Monday.
        const int dow = (int(startDay_) - 1 + col) % kColumns + 1;
        const double x = rtl ? width() - (col + 1) * w : col * w;
        p.drawText(QRectF(x, 0, w, style_.weekdayRowHeight), Qt::AlignCenter, weekdayNames_.value(dow - 1));
    }
}

void MonthCalendarView::paintPage(QPainter& p, QDate focused, Format format, double dx, double dy) const {
    const QList<QDate> days = daysOf(focused, format);
    for (int i = 0; i < days.size(); ++i) {
        const QDate day = days[i];
        const QRectF cell = cellIn(i, style_.weekdayRowHeight + dy, dx);
        // Rows and pages slid above the weekday row or below the widget are skipped.
        if (cell.bottom() < style_.weekdayRowHeight || cell.top() > height()) continue;
        if (!isEnabledDay(day)) {
            p.setFont(style_.disabledFont);
            p.setPen(style_.disabledColor);
            p.drawText(cell, Qt::AlignCenter, QString::number(day.day()));
            continue;
        }
        DayState state;
        state.today = day == current_;
        state.selected = day == selected_;
        state.outside = format == Format::month && day.month() != focused.month();
        if (cellPainter_) {
            // Saved around each call so that a pen, font or clip set by the caller's painter
            // doesn't carry over to the next cell.
            p.save();
            cellPainter_(p, cell, day, state);
            p.restore();
        } else {
            p.setPen(palette().color(state.outside ? QPalette::PlaceholderText : QPalette::WindowText));
            p.drawText(cell, Qt::AlignCenter, QString::number(day.day()));
        }
    }
}

void MonthCalendarView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintWeekdays(p);
    // Set after the weekday names are drawn, so that rows sliding up disappear beneath them.
    p.setClipRect(QRectF(0, style_.weekdayRowHeight, width(), height() - style_.weekdayRowHeight));

    if (formatTicker_.isActive()) {
        // The month grid with the focused week sliding to (or from) the top row.
        const QList<QDate> month = daysOf(focused_, Format::month);
        // The grid starts on a week start, so the focused week's first day is in it. For row 2 at
        // 48 pixels a row, the grid is shifted from 0 to -96 on the way to the week format, and
        // back on the way to the month.
        const int row = int(month.indexOf(weekStartOf(focused_))) / kColumns;
        const double towardWeek = format_ == Format::week ? formatT_ : 1 - formatT_;
        paintPage(p, focused_, Format::month, 0, -row * style_.dayRowHeight * towardWeek);
        return;
    }
    if (pageTicker_.isActive()) {
        // The sign mirrors the slide. Turning forward left to right, the old page goes from 0 to
        // -width while the new one comes from width to 0.
        const double s = pageDirection_ * (layoutDirection() == Qt::RightToLeft ? -1.0 : 1.0);
        paintPage(p, fromFocused_, format_, -s * width() * pageT_, 0);
        paintPage(p, focused_, format_, s * width() * (1 - pageT_), 0);
        return;
    }
    paintPage(p, focused_, format_, 0, 0);
}

void MonthCalendarView::startFormatChange(Format from) {
    fromFormat_ = from;
    // A page slide under way is dropped, since its old page would be drawn in the new format.
    pageTicker_.stop();
    if (!animated_ || style_.formatChangeMs <= 0) {
        formatTicker_.stop();
        formatT_ = 1;
    } else {
        formatT_ = 0;
        formatTicker_.start();
    }
    updateGeometry();
    update();
}

void MonthCalendarView::startPageChange(QDate from, int direction) {
    fromFocused_ = from;
    pageDirection_ = direction;
    // A hidden view goes straight to the new page, so no slide is left to play when it is shown.
    if (!animated_ || style_.pageChangeMs <= 0 || !isVisible()) {
        pageTicker_.stop();
        pageT_ = 1;
    } else {
        pageT_ = 0;
        pageTicker_.start();
    }
    update();
}

void MonthCalendarView::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    pressed_ = true;
    dragging_ = false;
    pressPos_ = e->position();
}

void MonthCalendarView::mouseMoveEvent(QMouseEvent* e) {
    if (!pressed_) return;
    const QPointF d = e->position() - pressPos_;
    // Only horizontal drags turn pages.
    if (!dragging_ && std::abs(d.x()) > kDragSlop && std::abs(d.x()) > std::abs(d.y())) dragging_ = true;
}

void MonthCalendarView::mouseReleaseEvent(QMouseEvent* e) {
    if (!pressed_ || e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
    pressed_ = false;
    const double dx = e->position().x() - pressPos_.x();
    if (dragging_) {
        dragging_ = false;
        // A drag that falls short neither turns the page nor picks the day under it.
        if (std::abs(dx) < style_.swipeThreshold) return;
        // Dragging the page against the reading direction brings the next one.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Left to right, a drag of -60 gives 1, the next page; right to left, a drag of 60 does.
        const int direction = (dx < 0) != rtl ? 1 : -1;
        if (page(direction)) emit pageChanged(focused_);
        return;
    }
    // A release over the weekday row gives a null date, which pickDay ignores.
    pickDay(dayAt(e->position()));
}

void MonthCalendarView::pickDay(QDate day) {
    if (!day.isValid() || !isEnabledDay(day)) return;
    const QDate from = focused_;
    selected_ = day;
    focused_ = day;
    // Tapping a neighbouring month's day slides to that month. In the week format the focus moves
    // without a slide.
    if (format_ == Format::month && monthIndex(from) != monthIndex(day)) {
        updateGeometry();
        startPageChange(from, monthIndex(day) > monthIndex(from) ? 1 : -1);
    }
    update();
    // Emitted last, when the selected and focused days are already set, and also when the same day
    // is picked again.
    emit daySelected(selected_, focused_);
}

void MonthCalendarView::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LayoutDirectionChange || e->type() == QEvent::FontChange) update();
    QWidget::changeEvent(e);
}

}  // namespace platform
