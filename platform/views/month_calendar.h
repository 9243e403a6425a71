#pragma once
// A month calendar: a grid of days in a month or a one-week format, weeks starting on a chosen
// weekday, with a first and a last day outside which days are disabled and pages do not turn.
// The caller paints the day cells (it knows what a day means) and its own header; the view lays
// out the weekday row and the days, animates format and page changes on the frame clock, turns
// pages on horizontal swipes and reports selected days and turned pages.

#include "platform/views/ticker.h"

#include <QColor>
#include <QDate>
#include <QFont>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace platform {

class MonthCalendarView : public QWidget {
    Q_OBJECT
public:
    enum class Format { month, week };

    struct DayState {
        bool today = false;
        bool selected = false;
        bool outside = false;   // a day of a neighbouring month shown in the grid
        bool disabled = false;  // before the first or after the last day
    };
    // Paints one day in its cell; not called for disabled days, which the view paints itself.
    using CellPainter = std::function<void(QPainter&, const QRectF& cell, QDate day, DayState state)>;

    struct Style {
        int weekdayRowHeight = 32;
        int dayRowHeight = 48;
        QFont weekdayFont;
        QColor weekdayColor = QColor(0, 0, 0, 0x99);
        QFont disabledFont;
        QColor disabledColor = QColor(0, 0, 0, 0x42);
        int formatChangeMs = 350;
        int pageChangeMs = 300;
        int swipeThreshold = 48;  // logical pixels of horizontal drag that turn a page
    };

    explicit MonthCalendarView(QWidget* parent = nullptr);

    void setStyle(const Style& style);
    const Style& style() const { return style_; }
    // Monday first, as QDate numbers the days.
    void setWeekdayNames(const QStringList& mondayFirst);
    void setStartingDayOfWeek(Qt::DayOfWeek day);
    void setCellPainter(CellPainter painter);
    // Off: format and page changes show their end at once.
    void setAnimated(bool animated) { animated_ = animated; }

    void setRange(QDate first, QDate last);
    QDate firstDay() const { return first_; }
    QDate lastDay() const { return last_; }
    // Kept inside the range.
    void setFocusedDay(QDate day);
    QDate focusedDay() const { return focused_; }
    void setSelectedDay(QDate day);
    QDate selectedDay() const { return selected_; }
    void setCurrentDay(QDate day);
    QDate currentDay() const { return current_; }
    void setFormat(Format format);
    Format format() const { return format_; }

    // The first day of the week that holds the date.
    QDate weekStartOf(QDate day) const;
    // The days the current page shows, in rows of seven.
    QList<QDate> visibleDays() const;
    int rowCount() const;
    bool isEnabledDay(QDate day) const;
    // Whether a page can be turned backwards (-1) or forwards (+1) from the focused day.
    bool canPage(int direction) const;
    // Turns the page as a swipe does; false at either end of the range.
    bool page(int direction);
    // The cell of a visible day in the view's coordinates (the current page at rest).
    QRectF cellRect(QDate day) const;
    QDate dayAt(QPointF pos) const;
    // Selects and focuses an enabled day as a tap on it does, turning the page to its month.
    void pickDay(QDate day);
    bool isAnimating() const { return formatTicker_.isActive() || pageTicker_.isActive(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

signals:
    // A tap on an enabled day: the selected and the focused day.
    void daySelected(QDate selected, QDate focused);
    // A swipe turned the page: the new focused day.
    void pageChanged(QDate focused);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    QList<QDate> daysOf(QDate focused, Format format) const;
    int rowsOf(QDate focused, Format format) const;
    int heightFor(int rows) const;
    QRectF cellIn(int index, double top, double left) const;
    void paintPage(QPainter& p, QDate focused, Format format, double dx, double dy) const;
    void paintWeekdays(QPainter& p) const;
    void startFormatChange(Format from);
    void startPageChange(QDate from, int direction);
    QDate clamp(QDate day) const;

    Style style_;
    QStringList weekdayNames_;
    Qt::DayOfWeek startDay_ = Qt::Saturday;
    CellPainter cellPainter_;
    bool animated_ = true;
    QDate first_, last_, focused_, selected_, current_;
    Format format_ = Format::month;

    // Format change: the rows grow or shrink, the focused week slides to or from the top.
    Ticker formatTicker_{this};
    Format fromFormat_ = Format::month;
    double formatT_ = 1;
    // Page change: the old page slides out as the new one slides in.
    Ticker pageTicker_{this};
    QDate fromFocused_;
    int pageDirection_ = 0;
    double pageT_ = 1;

    QPointF pressPos_;
    bool pressed_ = false;
    bool dragging_ = false;
};

}  // namespace platform
