#pragma once
// The learning log: a calendar that shades each day by the roots learned on it, the streak in the
// header, and the selected day's roots in a list, a grid or detailed tiles, each coloured by how
// far it was mastered that day. A root opens the flip card with its meaning (fetched once per root
// for the card's life). Arrow keys step days as the layout reads, Page Up and Page Down turn
// periods, Home goes back to today. The card reads the learning history and never changes it; when
// it cannot be fetched the card shows the error state with a retry.

#include "app/data/models/learning_progress.model.h"
#include "app/data/models/offline/offline_records.model.h"
#include "app/infrastructure/errors/failures.h"
#include "platform/views/month_calendar.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QBoxLayout;
class QLabel;
class QStackedLayout;
class QToolButton;
class QPushButton;

namespace app {

enum class LearningLogMode { column, split, stacked };

// Mastery on a day, from the ladder level (the familiar 0.5 counts as 4).
QColor masteryColor(LearningLevel level, bool dark);
QString masteryName(LearningLevel level);
// The colour's hue and saturation at HSL lightness 0.72 (dark) or 0.32 (light).
QColor masteryInk(QColor color, bool dark);
// "لا توجد جذور متعلّمة", "تعلّمت جذرًا واحدًا", "تعلّمت جذرين", "تعلّمت 3 جذور", "تعلّمت 11 جذرًا".
QString learningLogCountLabel(int n);
// The primary colour's opacity of a day with n roots: 0, or min(n, 8) ÷ 8 × 0.26 + 0.12.
double learningLogShade(int n);

// The roots of one day: each once, at its highest level that day, in the order first seen.
struct LearningLogDay {
    QStringList order;
    QHash<QString, double> levels;
    int size() const { return int(order.size()); }
};
// The day index of a history: one pass, days at their local calendar date.
QHash<QDate, LearningLogDay> learningLogIndex(const QList<ProgressHistoryItem>& items);

class LearningLogCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSplitFrom = 720;
    static constexpr int kDaysWithoutHistory = 180;

    enum class RootsView { list, grid, details };
    using Format = platform::MonthCalendarView::Format;

    explicit LearningLogCard(LearningLogMode mode, QWidget* parent = nullptr);
    ~LearningLogCard() override;

    void setMode(LearningLogMode mode);
    LearningLogMode mode() const { return mode_; }
    bool isLoading() const { return loading_; }
    // The history could not be fetched and none is held: the card shows the error state.
    bool isFailed() const { return failure_.has_value(); }
    bool isSideBySide() const { return sideBySide_; }

    QDate today() const;
    QDate firstDay() const;
    QDate focusedDay() const { return focusedDay_; }
    QDate selectedDay() const { return selectedDay_; }
    Format format() const;
    RootsView view() const { return view_; }
    int streak() const;
    // The day's (root, level) pairs in the order the current view shows them.
    QList<std::pair<QString, double>> shownRoots() const;
    QString periodLabel() const;
    QString dayTitle() const;
    QString countLabel() const;
    bool canPage(int direction) const;

    void stepDay(int delta);
    void pagePeriod(int direction);
    void goToToday();
    void selectDay(QDate day);
    void toggleFormat();
    void setView(RootsView view);

    // Definitions of a root, asked of the search service once for the card's life (a failure
    // counts as none and is asked again next time).
    QCoro::Task<Result<QList<RootDefinitionModel>>> definitionsFor(QString root);
    int definitionLookups() const { return definitionLookups_; }
    // Opens the flip card for a root of the selected day, out of the view that shows it.
    void showRootCard(QWidget* source, const QString& root, double level);

    platform::MonthCalendarView* calendar() const { return calendar_; }
    QWidget* formatButton() const;
    QToolButton* previousButton() const { return previous_; }
    QToolButton* nextButton() const { return next_; }
    QPushButton* todayButton() const { return today_; }
    QWidget* viewToggle() const;
    QWidget* emptyDayPanel() const;
    QList<QWidget*> rootItems() const;
    QWidget* periodBar() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent*) override;

private:
    class Parts;
    QCoro::Task<> loadData();
    void onHistory();
    void showFailure();
    void index(const QList<ProgressHistoryItem>& items);
    void relayout();
    void refresh();
    void refreshDayRoots();
    void page(int direction);
    QDate clampDay(QDate d) const;
    const LearningLogDay* dayOf(QDate d) const;

    LearningLogMode mode_;
    bool loading_ = true;
    std::optional<Failure> failure_;
    QWidget* error_ = nullptr;
    QHash<QDate, LearningLogDay> rootsByDay_;
    std::optional<QDate> earliest_;
    QHash<QString, QList<RootDefinitionModel>> definitionCache_;
    int definitionLookups_ = 0;
    QDate focusedDay_;
    QDate selectedDay_;
    std::optional<Format> chosenFormat_;
    RootsView view_ = RootsView::grid;
    bool sideBySide_ = false;
    bool layoutBuilt_ = false;
    std::unique_ptr<Parts> parts_;

    QStackedLayout* stack_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* calendarColumn_ = nullptr;
    QWidget* dayColumn_ = nullptr;
    QWidget* divider_ = nullptr;
    platform::MonthCalendarView* calendar_ = nullptr;
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
    QPushButton* today_ = nullptr;
    QLabel* periodLabel_ = nullptr;
    QLabel* headerPeriod_ = nullptr;
    QLabel* dayTitle_ = nullptr;
    QLabel* countLabel_ = nullptr;
    QWidget* rootsHost_ = nullptr;
};

}  // namespace app
