#pragma once
// The home of the prayer tools, embedded in the tools tab's sections: the place pill that opens
// the options sheet, the day card (or its skeleton while the first times load, or the error with
// a retry), and the quick-actions region. It keeps no state of its own: everything is read from
// the registered PrayerController. Pull down (mouse or touch) or F5 reloads.

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class QGridLayout;

namespace app {

class PrayerController;
class PrayerDayCard;
class PrayerTapTarget;
class PullToRefresh;

class PrayerView : public QWidget {
    Q_OBJECT
public:
    // topInset: room to leave above the content (the section's app bar).
    explicit PrayerView(double topInset = 0, QWidget* parent = nullptr);
    ~PrayerView() override;

    // Two columns from 840, or from 720 when wider than high.
    static bool twoColumns(double width, double height);
    bool isTwoColumn() const { return twoColumn_; }

    // Which day region shows: "card", "skeleton" or "error".
    QString dayState() const;
    PrayerTapTarget* header() const { return header_; }
    PrayerDayCard* dayCard() const { return card_; }
    PullToRefresh* pullToRefresh() const { return pull_; }
    QScrollArea* scrollArea() const { return area_; }
    // The region the prayer quick actions fill.
    QWidget* quickActions() const { return quickActions_; }

    // Opens the options sheet; the adhan preview stops when it closes, however it closes.
    QCoro::Task<> _showOptionsSheet();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildError();
    // The tool cards in the quick-actions region.
    void _buildQuickActions();
    void syncDay();
    void relayout();

    PrayerController* controller_;
    double topInset_;
    QScrollArea* area_ = nullptr;
    QWidget* content_ = nullptr;
    QGridLayout* grid_ = nullptr;
    PrayerTapTarget* header_ = nullptr;
    QWidget* headerBox_ = nullptr;
    QStackedWidget* day_ = nullptr;
    QWidget* dayBox_ = nullptr;
    PrayerDayCard* card_ = nullptr;
    QWidget* skeleton_ = nullptr;
    QWidget* error_ = nullptr;
    QWidget* quickActions_ = nullptr;
    QWidget* quickBox_ = nullptr;
    PullToRefresh* pull_ = nullptr;
    bool twoColumn_ = false;
    bool laidOut_ = false;
    bool sheetOpen_ = false;
};

}  // namespace app
