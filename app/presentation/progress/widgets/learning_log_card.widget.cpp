/*
 * Draws the learning log card and keeps its dates, layout and root list in step with the learning
 * history. History items go through learningLogIndex into rootsByDay_, which the cell painter, the
 * streak, the day title's count and the root list read through dayOf. User actions change only a
 * few fields (selected day, focused day, format, view, mode) and then call refresh, which pushes
 * the whole state back into the widgets. The focused day picks the period on show and the selected
 * day picks the roots, so paging moves one without the other. Fetches are coroutines that can
 * outlive the card, so they hold a QPointer and check it after each wait before touching members.
 */
#include "app/presentation/progress/widgets/learning_log_card.widget.h"

#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/data/services/learning.service.h"
#include "app/data/services/search.service.h"
#include "app/infrastructure/services/haptics.h"
#include "app/infrastructure/text/month_names.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/infrastructure/widgets/load_error_state.widget.h"
#include "app/presentation/progress/widgets/jewel.widget.h"
#include "app/presentation/progress/widgets/learning_log_parts.h"
#include "app/presentation/shared/roots/root_page_port.h"
#include "app/infrastructure/widgets/flow.layout.h"
#include "app/presentation/shared/root_flip_card.widget.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"
#include "platform/views/svg_icon.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStackedLayout>
#include <QToolButton>

#include <algorithm>

namespace app {

namespace {

// The card.
constexpr double kRadius = 20;
constexpr double kLightSurface = 0.94;
constexpr double kDarkSurface = 0.72;
constexpr double kLightBorder = 0.70;
constexpr double kDarkBorder = 0.07;
constexpr double kLightShadow = 0.07;
constexpr double kDarkShadow = 0.30;
constexpr double kShadowDy = 6;
constexpr double kShadowBlur = 20;
// Space around the panel for its shadow, deeper at the bottom because the shadow is shifted down
// by kShadowDy. The constructor adds it to the content margins and paintEvent takes it off the
// widget's rectangle, so the two must use the same value.
constexpr QMargins kLearningLogCardShadowRoom{3, 3, 3, 12};
constexpr QMargins kContent{14, 14, 14, 16};
// The columns.
constexpr int kSideColumn = 380;
constexpr int kSideGap = 24;
constexpr int kSideTop = 6;
constexpr int kCalendarGap = 4;
constexpr int kDividerGap = 12;
constexpr double kDividerOpacity = 0.06;
constexpr int kDayRootsGap = 10;
// The calendar.
constexpr int kWeekdayRow = 32;
constexpr int kDayRow = 48;
constexpr double kWeekdayOpacity = 0.60;
constexpr int kFormatMs = 350;
constexpr int kPageMs = 300;
constexpr double kCellMargin = 4;
constexpr double kTodayFill = 0.08;
constexpr double kTodayRing = 0.50;
constexpr double kTodayRingWidth = 1.5;
constexpr double kOutsideText = 0.30;
// The roots.
constexpr int kRowSpacing = 8;
constexpr int kChipSpacing = 8;
constexpr int kTileSpacing = 10;

// Monday first, to match QDate::dayOfWeek, which runs from 1 for Monday to 7 for Sunday. dayTitle
// indexes it with dayOfWeek() - 1, so the order must stay even though the calendar's weeks start
// on Saturday.
const QStringList kWeekdays = {QStringLiteral("الاثنين"), QStringLiteral("الثلاثاء"), QStringLiteral("الأربعاء"),
                               QStringLiteral("الخميس"),  QStringLiteral("الجمعة"),   QStringLiteral("السبت"),
                               QStringLiteral("الأحد")};

// The Saturday on or before d. Saturday is day 6, so it goes back 0 days; Sunday gives (7 - 6 + 7)
// % 7 = 1 and Friday (5 - 6 + 7) % 7 = 6. The + 7 keeps the remainder from going negative for
// Monday to Friday.
QDate weekStart(QDate d) { return d.addDays(-((d.dayOfWeek() - 6 + 7) % 7)); }

// A running month number, so months compare and follow on across years: December 2024 is 24300 and
// January 2025 is 24301.
int monthIndex(QDate d) { return d.year() * 12 + d.month(); }

// A free coroutine that takes its arguments by value, so they live in its own frame and not in the
// lambda that starts it. A card already destroyed gives an empty list, and the card is not touched
// again after the wait.
QCoro::Task<Result<QList<RootDefinitionModel>>> definitionsThrough(QPointer<LearningLogCard> card, QString root) {
    if (!card) co_return QList<RootDefinitionModel>();
    auto asking = card->definitionsFor(root);
    Result<QList<RootDefinitionModel>> list = co_await std::move(asking);
    co_return list;
}

}  // namespace

// Picks the colour by the effective ladder level: 3 and up, then 2 and up, then the rest, which
// includes level 0. Only the middle step differs between dark and light. The thresholds match
// those in masteryName, so change both together.
QColor masteryColor(LearningLevel level, bool dark) {
    const double l = effectiveLadderLevel(level);
    if (l >= 3) return QColor::fromRgba(0xFF3CB44B);
    if (l >= 2) return dark ? QColor::fromRgba(0xFF22AFFF) : QColor::fromRgba(0xFF4363D8);
    return QColor::fromRgba(0xFF00A8D8);
}

QString masteryName(LearningLevel level) {
    const double l = effectiveLadderLevel(level);
    if (l >= 3) return QStringLiteral("تمكّن");
    if (l >= 2) return QStringLiteral("فهم");
    return QStringLiteral("قراءة");
}

// Only the lightness is replaced; hue, saturation and alpha come from the given colour, so the ink
// stays recognisable as the same mastery step.
QColor masteryInk(QColor color, bool dark) {
    float h, s, l, a;
    color.getHslF(&h, &s, &l, &a);
    return QColor::fromHslF(h, s, dark ? 0.72f : 0.32f, a);
}

// Zero and negative counts get their own sentence, so arabicCount is only asked about 1 and up.
// The noun is the object of the verb, hence the accusative.
QString learningLogCountLabel(int n) {
    if (n <= 0) return QStringLiteral("لا توجد جذور متعلّمة");
    return QStringLiteral("تعلّمت ") + arabicCount(n, nouns::root(), ArabicCase::accusative);
}

// One root gives 1 / 8 × 0.26 + 0.12 = 0.1525 and four give 0.25. From eight roots on it stays at
// 0.38, so a busy day never turns as solid as the selected one.
double learningLogShade(int n) {
    if (n <= 0) return 0;
    return std::min(n, 8) / 8.0 * 0.26 + 0.12;
}

// Groups items by day and merges repeats of a root within a day. A root seen at levels 1, 3 and 2
// on one date appears once in order, with level 3. An item without a level counts as 0.
QHash<QDate, LearningLogDay> learningLogIndex(const QList<ProgressHistoryItem>& items) {
    QHash<QDate, LearningLogDay> days;
    for (const ProgressHistoryItem& item : items) {
        // Skipped before days[...] creates an entry, so a day that is in the index has at least
        // one root. firstDay and streak lean on that: a blank item cannot stretch the range or the
        // streak.
        if (!item.learnedAt || !item.root || item.root->isEmpty()) continue;
        LearningLogDay& day = days[item.learnedAt->date()];
        const double level = item.level.value_or(0);
        auto it = day.levels.find(*item.root);
        if (it == day.levels.end()) {
            day.order.append(*item.root);
            day.levels.insert(*item.root, level);
        } else {
            *it = std::max(*it, level);
        }
    }
    return days;
}

// Holds the child widgets whose types come from learning_log_parts.h, so the card's header need
// not know them. The widgets belong to their Qt parents; these are plain pointers.
class LearningLogCard::Parts {
public:
    LogStreakPill* streak = nullptr;
    LogFormatButton* format = nullptr;
    LogViewToggle* toggle = nullptr;
    LogSkeleton* skeleton = nullptr;
    QWidget* periodBar = nullptr;
    // Null unless the selected day has no roots; refreshDayRoots creates and drops it.
    QWidget* empty = nullptr;
    // The root widgets now on show, in display order, replaced as a whole by refreshDayRoots.
    QList<QWidget*> items;
};

// Builds the widgets once, then takes over any history already held, lays out and refreshes. The
// fetch starts last because loadData may call refresh at once, when there is no learning service,
// and refresh needs the widgets in place.
LearningLogCard::LearningLogCard(LearningLogMode mode, QWidget* parent)
    : QWidget(parent), mode_(mode), parts_(std::make_unique<Parts>()) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    focusedDay_ = selectedDay_ = today();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kContent + kLearningLogCardShadowRoom);
    auto* holder = new QWidget(this);
    outer->addWidget(holder);
    // Two pages are fixed, the skeleton and the content; showFailure adds an error page when a
    // fetch fails. refresh picks which one is current.
    stack_ = new QStackedLayout(holder);
    parts_->skeleton = new LogSkeleton(holder);
    stack_->addWidget(parts_->skeleton);
    content_ = new QWidget(holder);
    stack_->addWidget(content_);

    // The calendar column: header, period bar, calendar.
    calendarColumn_ = new QWidget(content_);
    auto* calendarBox = cardColumn(calendarColumn_, {0, 0, 0, 0}, 0);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* title = new QLabel(QStringLiteral("سجلّك"), calendarColumn_);
    title->setProperty("tone", "onSurface");
    QFont titleFont = title->font();
    titleFont.setPixelSize(17);
    titleFont.setWeight(QFont::ExtraBold);
    title->setFont(titleFont);
    header->addWidget(title);
    parts_->streak = new LogStreakPill(calendarColumn_);
    header->addWidget(parts_->streak);
    headerPeriod_ = new QLabel(calendarColumn_);
    headerPeriod_->setProperty("tone", "onSurfaceVariant");
    header->addWidget(headerPeriod_);
    header->addStretch(1);
    parts_->format = new LogFormatButton([this] { toggleFormat(); }, calendarColumn_);
    header->addWidget(parts_->format);
    calendarBox->addLayout(header);

    parts_->periodBar = new QWidget(calendarColumn_);
    auto* bar = cardRow(parts_->periodBar, {0, 6, 0, 0}, 4);
    previous_ = new QToolButton(parts_->periodBar);
    previous_->setProperty("variant", "icon");
    previous_->setToolTip(QStringLiteral("السابق"));
    connect(previous_, &QToolButton::clicked, this, [this] { page(-1); });
    periodLabel_ = new QLabel(parts_->periodBar);
    periodLabel_->setProperty("tone", "onSurface");
    QFont periodFont = periodLabel_->font();
    periodFont.setWeight(QFont::Bold);
    periodLabel_->setFont(periodFont);
    next_ = new QToolButton(parts_->periodBar);
    next_->setProperty("variant", "icon");
    next_->setToolTip(QStringLiteral("التالي"));
    connect(next_, &QToolButton::clicked, this, [this] { page(1); });
    today_ = new QPushButton(QStringLiteral("اليوم"), parts_->periodBar);
    today_->setProperty("variant", "text");
    today_->setCursor(Qt::PointingHandCursor);
    connect(today_, &QPushButton::clicked, this, [this] { goToToday(); });
    bar->addWidget(previous_);
    bar->addWidget(periodLabel_);
    bar->addWidget(next_);
    bar->addStretch(1);
    bar->addWidget(today_);
    calendarBox->addWidget(parts_->periodBar);
    calendarBox->addSpacing(kCalendarGap);

    calendar_ = new platform::MonthCalendarView(calendarColumn_);
    calendar_->setStartingDayOfWeek(Qt::Saturday);
    calendar_->setWeekdayNames(kWeekdays);
    // Paints one day. The fill goes by priority: selected, then shaded by root count, then the
    // faint fill for today. Days outside the shown month are not shaded, even when they have
    // roots. The lambda reads the index at paint time, so a new history needs only a repaint.
    calendar_->setCellPainter([this](QPainter& p, const QRectF& cell, QDate day, platform::MonthCalendarView::DayState s) {
        const ThemeData& theme = AppTheme::of(calendar_);
        const QColor primary = theme.colorScheme.primary;
        const LearningLogDay* roots = dayOf(day);
        const int n = roots ? roots->size() : 0;
        const double shade = learningLogShade(n);
        // The circle takes the shorter side less the margin at both ends: a cell 54 wide and 48
        // high gives 48 - 8 = 40.
        const double side = std::min(cell.width(), cell.height()) - 2 * kCellMargin;
        const QRectF circle(cell.center().x() - side / 2, cell.center().y() - side / 2, side, side);
        p.setPen(Qt::NoPen);
        if (s.selected) p.setBrush(primary);
        else if (shade > 0 && !s.outside) p.setBrush(withAlpha(primary, shade));
        else if (s.today) p.setBrush(withAlpha(primary, kTodayFill));
        else p.setBrush(Qt::NoBrush);
        p.drawEllipse(circle);
        if (s.today && !s.selected) {
            p.setPen(QPen(withAlpha(primary, kTodayRing), kTodayRingWidth));
            p.setBrush(Qt::NoBrush);
            // Pulled in by half the 1.5 pen width, so the ring's outer edge meets the circle's
            // edge instead of spilling past it.
            p.drawEllipse(circle.adjusted(0.75, 0.75, -0.75, -0.75));
        }
        QFont f = theme.textTheme.bodyMedium.font();
        f.setWeight(s.selected || s.today || n > 0 ? QFont::Bold : QFont::Normal);
        p.setFont(f);
        p.setPen(s.selected ? theme.colorScheme.onPrimary
                 : s.outside ? withAlpha(theme.appColors.textMuted, kOutsideText)
                             : theme.colorScheme.onSurface);
        drawCardText(p, cell, Qt::AlignCenter, QString::number(day.day()), layoutDirection());
    });
    connect(calendar_, &platform::MonthCalendarView::daySelected, this, [this](QDate selected, QDate focused) {
        selectedDay_ = selected;
        focusedDay_ = focused;
        refresh();
    });
    // Swiping or turning the page moves the focus only; the selected day and its roots stay.
    connect(calendar_, &platform::MonthCalendarView::pageChanged, this, [this](QDate focused) {
        focusedDay_ = focused;
        refresh();
    });
    calendarBox->addWidget(calendar_);

    divider_ = new QWidget(content_);
    // One pixel for the line and kDividerGap of space below it, 13 in all. The widget only holds
    // the place: paintEvent draws the line at its top.
    divider_->setFixedHeight(1 + kDividerGap);

    // The day column: the day header and its roots.
    dayColumn_ = new QWidget(content_);
    auto* dayBox = cardColumn(dayColumn_, {0, 0, 0, 0}, 0);
    auto* dayHeader = new QHBoxLayout;
    auto* dayTexts = new QVBoxLayout;
    dayTexts->setSpacing(2);
    dayTitle_ = new QLabel(dayColumn_);
    dayTitle_->setProperty("tone", "onSurface");
    QFont dayFont = dayTitle_->font();
    dayFont.setWeight(QFont::Bold);
    dayFont.setPixelSize(15);
    dayTitle_->setFont(dayFont);
    countLabel_ = new QLabel(dayColumn_);
    countLabel_->setProperty("tone", "onSurfaceVariant");
    dayTexts->addWidget(dayTitle_);
    dayTexts->addWidget(countLabel_);
    dayHeader->addLayout(dayTexts, 1);
    parts_->toggle = new LogViewToggle(
        [this](int i) {
            Haptics::selectionClick();
            // The toggle reports a button index that is cast straight to RootsView, and refresh
            // passes int(view_) back, so the enum's order must match the order of the toggle's
            // buttons.
            setView(RootsView(i));
        },
        dayColumn_);
    dayHeader->addWidget(parts_->toggle, 0, Qt::AlignVCenter);
    dayBox->addLayout(dayHeader);
    dayBox->addSpacing(kDayRootsGap);
    rootsHost_ = new QWidget(dayColumn_);
    dayBox->addWidget(rootsHost_);
    dayBox->addStretch(1);

    // Left and Right follow the reading direction: in a right-to-left layout Left moves a day
    // forward. The direction is read at each press, so a later change of layout is respected.
    const struct {
        QKeySequence key;
        std::function<void()> act;
    } bindings[] = {
        {QKeySequence(Qt::Key_Left), [this] { stepDay(layoutDirection() == Qt::RightToLeft ? 1 : -1); }},
        {QKeySequence(Qt::Key_Right), [this] { stepDay(layoutDirection() == Qt::RightToLeft ? -1 : 1); }},
        {QKeySequence(Qt::Key_PageUp), [this] { pagePeriod(-1); }},
        {QKeySequence(Qt::Key_PageDown), [this] { pagePeriod(1); }},
        {QKeySequence(Qt::Key_Home), [this] { goToToday(); }},
    };
    for (const auto& b : bindings) {
        auto* shortcut = new QShortcut(b.key, this);
        // The keys work only while the card or one of its children has the focus, so they do not
        // take arrows from the rest of the window.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, b.act);
    }

    // History already held is indexed before the first refresh, so the card opens on its content
    // without the skeleton. Later changes arrive through onHistory.
    if (LearningService* learning = platform::tryFind<LearningService>()) {
        if (learning->history.peek()) {
            index(*learning->history.peek());
            loading_ = false;
        }
        platform::ever(learning->history, this, [this] { onHistory(); });
    }
    relayout();
    refresh();
    onThemeChanged(this, [this] { refresh(); });
    loadData();
}

// Defined here because unique_ptr needs the complete Parts type to delete it, and the header only
// declares it.
LearningLogCard::~LearningLogCard() = default;

// Asked of the clock on each call and not stored, so the range, the streak and the today mark move
// to a new date at the next refresh.
QDate LearningLogCard::today() const { return platform::Clock::current().now().toLocalTime().date(); }

// Starts the fetch and deals with its end and its failure. The fetched list is not indexed here:
// the card takes its days from the service's history through onHistory. Without a learning service
// the card shows an empty log, not an error.
QCoro::Task<> LearningLogCard::loadData() {
    LearningService* learning = platform::tryFind<LearningService>();
    if (!learning) {
        loading_ = false;
        refresh();
        co_return;
    }
    QPointer<LearningLogCard> self(this);
    auto& r = platform::Registry::instance();
    // The shared pointer keeps the service alive while the coroutine is suspended.
    std::shared_ptr<LearningService> keep = r.findShared<LearningService>();
    auto sweep = keep->fetchProgressHistory();
    const Result<QList<ProgressHistoryItem>> swept = co_await std::move(sweep);
    // The card may be gone by now. If loading_ is already false, history was held or has arrived
    // meanwhile, and a failed fetch must not cover it with the error page.
    if (!self || !loading_) co_return;
    loading_ = false;
    // Not fetched is not "no roots learned".
    if (!swept) failure_ = swept.error();
    refresh();
}

// A null history empties the index but leaves loading_ and failure_ alone, since nothing has been
// learned about the fetch. A real list, even an empty one, ends both the loading and the error
// state.
void LearningLogCard::onHistory() {
    LearningService* learning = platform::tryFind<LearningService>();
    const auto& list = learning->history.peek();
    index(list ? *list : QList<ProgressHistoryItem>());
    if (list) {
        loading_ = false;
        failure_.reset();
    }
    refresh();
}

// Replaces the whole index, so pointers handed out earlier by dayOf are no longer valid. The hash
// has no date order, so the earliest day is found by a full scan.
void LearningLogCard::index(const QList<ProgressHistoryItem>& items) {
    rootsByDay_ = learningLogIndex(items);
    earliest_.reset();
    for (auto it = rootsByDay_.cbegin(); it != rootsByDay_.cend(); ++it)
        if (!earliest_ || it.key() < *earliest_) earliest_ = it.key();
}

// Null means no roots that day. The pointer leads into rootsByDay_ and must not be kept past the
// next index call.
const LearningLogDay* LearningLogCard::dayOf(QDate d) const {
    const auto it = rootsByDay_.constFind(d);
    return it == rootsByDay_.cend() ? nullptr : &*it;
}

// The lower end of the calendar's range. With no history it is 180 days back, so there is still
// something to page through. The min keeps it from passing today if an item carries a later date.
QDate LearningLogCard::firstDay() const {
    const QDate now = today();
    if (!earliest_) return now.addDays(-kDaysWithoutHistory);
    return std::min(*earliest_, now);
}

QDate LearningLogCard::clampDay(QDate d) const {
    const QDate first = firstDay(), last = today();
    if (d < first) return first;
    if (d > last) return last;
    return d;
}

// A format the user chose wins over the mode's default and survives setMode; until then the
// default follows the mode.
LearningLogCard::Format LearningLogCard::format() const {
    if (chosenFormat_) return *chosenFormat_;
    return mode_ == LearningLogMode::stacked ? Format::week : Format::month;
}

// Tells whether a neighbouring period overlaps the range from firstDay to today. In week format, a
// week that starts after the first day has an earlier one in range, and the next is open only once
// its Saturday is no later than today.
bool LearningLogCard::canPage(int direction) const {
    const QDate first = firstDay(), now = today();
    const QDate focused = clampDay(focusedDay_);
    if (format() == Format::month) {
        if (direction < 0) return monthIndex(first) < monthIndex(focused);
        return monthIndex(focused) < monthIndex(now);
    }
    const QDate w = weekStart(focused);
    if (direction < 0) return w > first;
    return w.addDays(7) <= now;
}

// Makes no canPage check of its own; refresh disables the buttons and pagePeriod guards the keys.
// A month turn aims at the 1st and is then clamped: with a first day of 10 March, going back from
// 20 April aims at 1 March and lands on 10 March, which still shows March.
void LearningLogCard::page(int direction) {
    const QDate base = clampDay(focusedDay_);
    const QDate target = format() == Format::month ? QDate(base.year(), base.month(), 1).addMonths(direction)
                                                   : base.addDays(7 * direction);
    focusedDay_ = clampDay(target);
    refresh();
}

void LearningLogCard::pagePeriod(int direction) {
    if (canPage(direction)) page(direction);
}

// At either end of the range the clamp returns the same day and nothing happens. The focus moves
// with the selection, so the calendar turns to the period that holds the new day.
void LearningLogCard::stepDay(int delta) {
    const QDate target = clampDay(selectedDay_.addDays(delta));
    if (target == selectedDay_) return;
    selectedDay_ = focusedDay_ = target;
    refresh();
}

// Does nothing only when today is both selected and in view. After paging away with today still
// selected, it brings the period back.
void LearningLogCard::goToToday() {
    const QDate now = today();
    const bool contains = format() == Format::month ? monthIndex(focusedDay_) == monthIndex(now)
                                                    : weekStart(focusedDay_) == weekStart(now);
    if (selectedDay_ == now && contains) return;
    selectedDay_ = focusedDay_ = now;
    refresh();
}

// Unlike stepDay it refuses a day outside the range instead of clamping it, so a caller never ends
// up on a day it did not ask for.
void LearningLogCard::selectDay(QDate day) {
    if (!day.isValid() || day < firstDay() || day > today()) return;
    selectedDay_ = focusedDay_ = day;
    refresh();
}

// Flips the format now in force, default or chosen, and stores the result as the user's choice.
void LearningLogCard::toggleFormat() {
    chosenFormat_ = format() == Format::month ? Format::week : Format::month;
    refresh();
}

void LearningLogCard::setView(RootsView view) {
    if (view == view_) return;
    view_ = view;
    refresh();
}

void LearningLogCard::setMode(LearningLogMode mode) {
    if (mode == mode_) return;
    mode_ = mode;
    relayout();
    refresh();
}

// Counts back over consecutive days with roots. A today without roots does not break the run, it
// just is not counted: roots yesterday and the day before give 2. With none today or yesterday the
// result is 0.
int LearningLogCard::streak() const {
    QDate day = today();
    if (!dayOf(day)) day = day.addDays(-1);
    int n = 0;
    while (const LearningLogDay* d = dayOf(day)) {
        if (d->size() == 0) break;
        ++n;
        day = day.addDays(-1);
    }
    return n;
}

// Names the month of the focused day in week format too, so a week that spans two months shows the
// one the focus is in.
QString LearningLogCard::periodLabel() const {
    const QDate d = clampDay(focusedDay_);
    return gregorianMonthName(d.month()) + QStringLiteral(" ") + QString::number(d.year());
}

QString LearningLogCard::dayTitle() const {
    return kWeekdays[selectedDay_.dayOfWeek() - 1] + QStringLiteral(" ") + QString::number(selectedDay_.day()) +
           QStringLiteral(" ") + gregorianMonthName(selectedDay_.month());
}

QString LearningLogCard::countLabel() const {
    const LearningLogDay* d = dayOf(selectedDay_);
    return learningLogCountLabel(d ? d->size() : 0);
}

// Details view puts the highest level first, and the stable sort leaves equal levels in the order
// first seen. List and grid share one order by text.
QList<std::pair<QString, double>> LearningLogCard::shownRoots() const {
    QList<std::pair<QString, double>> out;
    const LearningLogDay* d = dayOf(selectedDay_);
    if (!d) return out;
    for (const QString& root : d->order) out.append({root, d->levels.value(root)});
    if (view_ == RootsView::details) {
        std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    } else {
        // By code units, as the texts are stored.
        std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
            return QStringView(a.first).compare(QStringView(b.first), Qt::CaseSensitive) < 0;
        });
    }
    return out;
}

// Puts the same two columns side by side or one above the other. Called on mode changes and, in
// split mode, on each resize, so it rebuilds only when the arrangement really changes.
void LearningLogCard::relayout() {
    const bool side = mode_ == LearningLogMode::split && width() >= kSplitFrom;
    // Set before the early return, because going from column to stacked swaps the period bar for
    // the header label without changing the arrangement.
    parts_->periodBar->setVisible(mode_ != LearningLogMode::stacked);
    headerPeriod_->setVisible(mode_ == LearningLogMode::stacked);
    if (layoutBuilt_ && side == sideBySide_) return;
    layoutBuilt_ = true;
    sideBySide_ = side;
    // A widget can hold only one layout, so the old one goes first. Deleting a layout does not
    // delete its widgets: the columns and the divider stay children of content_ and are added to
    // the new one.
    delete content_->layout();
    if (side) {
        auto* row = cardRow(content_, {0, 0, 0, 0}, kSideGap);
        calendarColumn_->setFixedWidth(kSideColumn);
        row->addWidget(calendarColumn_, 0, Qt::AlignTop);
        auto* right = new QVBoxLayout;
        right->addSpacing(kSideTop);
        right->addWidget(dayColumn_, 1);
        row->addLayout(right, 1);
        divider_->hide();
    } else {
        auto* column = cardColumn(content_, {0, 0, 0, 0}, 0);
        // setFixedWidth set both the minimum and the maximum, so both are released here; otherwise
        // the column would stay 380 wide when stacked.
        calendarColumn_->setMinimumWidth(0);
        calendarColumn_->setMaximumWidth(QWIDGETSIZE_MAX);
        column->addWidget(calendarColumn_);
        column->addWidget(divider_);
        column->addWidget(dayColumn_, 1);
        divider_->show();
    }
    parts_->periodBar->setVisible(mode_ != LearningLogMode::stacked);
    headerPeriod_->setVisible(mode_ == LearningLogMode::stacked);
}

// Brings the error page in line with failure_: drops the old page and, if there is a failure,
// builds a new one. Retry clears the failure and sets loading_ before it fetches, so loadData will
// accept the new outcome, and the skeleton shows meanwhile.
void LearningLogCard::showFailure() {
    // Later: the retry that clears the failure is pressed inside the state.
    if (error_) error_->deleteLater();
    error_ = nullptr;
    if (!failure_) return;
    QPointer<LearningLogCard> self(this);
    LoadErrorState::Options o;
    o.retry = [self] {
        if (!self) return;
        self->failure_.reset();
        self->loading_ = true;
        self->refresh();
        self->loadData();
    };
    o.offline = LoadErrorState::deviceText();
    o.compact = true;
    error_ = new LoadErrorState(*failure_, std::move(o));
    // The page is created without a parent; adding it to the stack gives it one, and so an owner.
    stack_->addWidget(error_);
}

// The single place where state reaches the widgets. It is safe to repeat, since it derives
// everything from the fields and the clock, and changes to those fields must be followed by it to
// show.
void LearningLogCard::refresh() {
    // Compares only presence: a page is needed when there is a failure and none when there is not.
    // A second failure comes after a retry, which has already removed the first page.
    if (bool(failure_) != bool(error_)) showFailure();
    stack_->setCurrentWidget(loading_ ? static_cast<QWidget*>(parts_->skeleton) : error_ ? error_ : content_);
    const ThemeData& theme = AppTheme::of(this);
    const QDate now = today(), first = firstDay();
    const bool rtl = layoutDirection() == Qt::RightToLeft;

    parts_->streak->setDays(streak());
    parts_->format->setShowsMonth(format() == Format::week);
    headerPeriod_->setText(periodLabel());
    periodLabel_->setText(periodLabel());
    const QColor icon = theme.colorScheme.onSurface;
    // Previous points towards where reading starts, so the two chevrons trade places in a
    // right-to-left layout.
    previous_->setIcon(platform::SvgIcon::icon(appIconPath(rtl ? QStringLiteral("chevron-right") : QStringLiteral("chevron-left")), icon, {20, 20}));
    next_->setIcon(platform::SvgIcon::icon(appIconPath(rtl ? QStringLiteral("chevron-left") : QStringLiteral("chevron-right")), icon, {20, 20}));
    today_->setIcon(platform::SvgIcon::icon(appIconPath(QStringLiteral("focus")), theme.colorScheme.primary, {16, 16}));
    previous_->setEnabled(canPage(-1));
    next_->setEnabled(canPage(1));
    const bool todayShown = format() == Format::month ? monthIndex(clampDay(focusedDay_)) == monthIndex(now)
                                                      : weekStart(clampDay(focusedDay_)) == weekStart(now);
    today_->setEnabled(!(selectedDay_ == now && todayShown));

    // Starts from the calendar's current style, so the fields not set here keep their values.
    platform::MonthCalendarView::Style style = calendar_->style();
    style.weekdayRowHeight = kWeekdayRow;
    style.dayRowHeight = kDayRow;
    style.formatChangeMs = kFormatMs;
    style.pageChangeMs = kPageMs;
    style.weekdayFont = theme.textTheme.labelSmall.withWeight(700).font();
    style.weekdayColor = withAlpha(theme.appColors.textMuted, theme.appColors.textMuted.alphaF() * kWeekdayOpacity);
    style.disabledFont = theme.textTheme.bodyMedium.font();
    style.disabledColor = withAlpha(theme.colorScheme.onSurface, 0.18);
    calendar_->setStyle(style);
    calendar_->setAnimated(!AppTheme::instance().reduceMotion.peek());
    calendar_->setRange(first, now);
    calendar_->setCurrentDay(now);
    calendar_->setFormat(format());
    calendar_->setFocusedDay(clampDay(focusedDay_));
    calendar_->setSelectedDay(selectedDay_);
    calendar_->update();

    dayTitle_->setText(dayTitle());
    countLabel_->setText(countLabel());
    const LearningLogDay* d = dayOf(selectedDay_);
    parts_->toggle->setVisible(d && d->size() > 0);
    parts_->toggle->setCurrent(int(view_));
    refreshDayRoots();
    update();
}

// Rebuilds the selected day's list from scratch. Old items go by deleteLater, so one that is still
// handling an event is not destroyed under it; they leave the lists at once, so rootItems never
// returns them.
void LearningLogCard::refreshDayRoots() {
    for (QWidget* w : parts_->items) w->deleteLater();
    parts_->items.clear();
    if (parts_->empty) {
        parts_->empty->deleteLater();
        parts_->empty = nullptr;
    }
    // Must go before the new layout is set on rootsHost_, which can have only one.
    delete rootsHost_->layout();
    const QList<std::pair<QString, double>> roots = shownRoots();
    if (roots.isEmpty()) {
        auto* box = new QVBoxLayout(rootsHost_);
        box->setContentsMargins(0, 0, 0, 0);
        parts_->empty = new LogEmptyDay(rootsHost_);
        box->addWidget(parts_->empty);
        parts_->empty->show();
        return;
    }
    QLayout* layout = nullptr;
    LogRootItem::Kind kind = LogRootItem::Kind::chip;
    if (view_ == RootsView::grid) {
        layout = new FlowLayout(rootsHost_, kChipSpacing, kChipSpacing);
    } else {
        auto* box = new QVBoxLayout(rootsHost_);
        box->setSpacing(view_ == RootsView::list ? kRowSpacing : kTileSpacing);
        layout = box;
        kind = view_ == RootsView::list ? LogRootItem::Kind::row : LogRootItem::Kind::tile;
    }
    layout->setContentsMargins(0, 0, 0, 0);
    for (const auto& [root, level] : roots) {
        auto* item = new LogRootItem(
            kind, root, level, [this](LogRootItem* source) { showRootCard(source, source->root(), source->level()); }, rootsHost_);
        layout->addWidget(item);
        // A child added to a parent that is already visible stays hidden until it is shown.
        item->show();
        parts_->items.append(item);
    }
}

// Answers from the cache when it can. An empty answer is cached too, as is the empty list given
// when no search service is registered. Two calls for one root before the first answer arrives
// both ask the service. The root is taken by value, because the coroutine outlives the call.
QCoro::Task<Result<QList<RootDefinitionModel>>> LearningLogCard::definitionsFor(QString root) {
    if (const auto it = definitionCache_.constFind(root); it != definitionCache_.cend()) co_return *it;
    ++definitionLookups_;
    auto& r = platform::Registry::instance();
    QList<RootDefinitionModel> list;
    if (r.isRegistered<SearchService>()) {
        std::shared_ptr<SearchService> search = r.findShared<SearchService>();
        QPointer<LearningLogCard> self(this);
        auto asking = search->getRootDefinitions(root);
        Result<QList<RootDefinitionModel>> result = co_await std::move(asking);
        // The cache below belongs to the card, so a card destroyed during the wait ends it here.
        if (!self) co_return QList<RootDefinitionModel>();
        if (!result) co_return result;  // a failure is not "no definitions": asked again next time
        list = *result;
    }
    definitionCache_.insert(root, list);
    co_return list;
}

// The lambdas copy the root and hold the card weakly, because the flip card may use them after the
// item or the card has gone. One colour serves both the flip card and its level chip.
void LearningLogCard::showRootCard(QWidget* source, const QString& root, double level) {
    const QColor color = masteryColor(level, AppTheme::of(this).isDark());
    QPointer<LearningLogCard> self(this);
    RootFlipActionsBuilder actions = [root](std::function<void()> close) {
        RootFlipCardAction open;
        open.icon = QStringLiteral("book-open");
        open.label = QStringLiteral("صفحة الجذر");
        open.onTap = [root, close] {
            // Closes the flip card first, so the root page does not open beneath it.
            close();
            openRootPage(root, WordCategory::root);
        };
        return QList<RootFlipCardAction>{open};
    };
    RootDefinitionsLoader loader = [self](QString r) { return definitionsThrough(self, std::move(r)); };
    openRootFlipCard(color, std::move(actions), std::move(loader), source, root, std::nullopt, new LogLevelChip(level, color));
}

QWidget* LearningLogCard::formatButton() const { return parts_->format; }
QWidget* LearningLogCard::viewToggle() const { return parts_->toggle; }
QWidget* LearningLogCard::emptyDayPanel() const { return parts_->empty; }
QList<QWidget*> LearningLogCard::rootItems() const { return parts_->items; }
QWidget* LearningLogCard::periodBar() const { return parts_->periodBar; }

// Only split mode depends on the width, so the other modes skip the check.
void LearningLogCard::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (mode_ == LearningLogMode::split) relayout();
}

// Refresh swaps the chevrons for the new direction.
void LearningLogCard::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LayoutDirectionChange) refresh();
    QWidget::changeEvent(e);
}

// Paints the panel under the child widgets: shadow first, then the translucent surface with its
// border, then the divider line.
void LearningLogCard::paintEvent(QPaintEvent*) {
    const ThemeData& theme = AppTheme::of(this);
    const bool dark = theme.isDark();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = QRectF(rect()).marginsRemoved(QMarginsF(kLearningLogCardShadowRoom));
    paintSoftShadow(p, panel, kRadius, withAlpha(Qt::black, dark ? kDarkShadow : kLightShadow), kShadowDy, kShadowBlur);
    p.setPen(QPen(withAlpha(Qt::white, dark ? kDarkBorder : kLightBorder), 1));
    p.setBrush(withAlpha(theme.colorScheme.surface, dark ? kDarkSurface : kLightSurface));
    // The half-pixel inset puts the 1-pixel border on whole pixels, which keeps its straight edges
    // sharp.
    p.drawRoundedRect(panel.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    if (divider_->isVisible() && !loading_) {
        // The divider's geometry is relative to content_, so it is mapped to the card's
        // coordinates before painting. It is not visible side by side or behind the error page,
        // and then no line is drawn.
        const QRect d = divider_->geometry().translated(divider_->parentWidget()->mapTo(this, QPoint(0, 0)));
        p.fillRect(QRectF(d.left(), d.top(), d.width(), 1), withAlpha(theme.colorScheme.onSurface, kDividerOpacity));
    }
}

}  // namespace app
