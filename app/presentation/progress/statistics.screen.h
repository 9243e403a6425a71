#pragma once
// "إحصائياتي": the level donut and the numbers card alone, side by side from a width of 900,
// stacked below it. Opened by the hero card in the narrow dashboard and by the "statistics" link.

#include "app/presentation/progress/progress.open.h"
#include "platform/navigation/nav.h"

#include <QWidget>

class QScrollArea;
class QBoxLayout;

namespace app {

class LevelDonutCard;
class NumbersCard;
class SimpleAppBar;

class StatisticsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSideBySideFrom = 900;

    explicit StatisticsScreen(QWidget* parent = nullptr);
    LevelDonutCard* donut() const { return donut_; }
    NumbersCard* numbers() const { return numbers_; }
    bool isSideBySide() const { return sideBySide_; }
    QScrollArea* scrollArea() const { return scroll_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void arrange();

    SimpleAppBar* bar_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* block_ = nullptr;
    LevelDonutCard* donut_ = nullptr;
    NumbersCard* numbers_ = nullptr;
    bool sideBySide_ = false;
    bool arranged_ = false;
};

inline constexpr const char kStatisticsRoute[] = "/statistics";
// The route "/statistics".
platform::Page statisticsPage();

}  // namespace app
