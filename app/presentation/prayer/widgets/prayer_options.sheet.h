#pragma once
// The prayer options sheet: four swipeable tabs (city, calculation method, Asr school and
// notifications). Every control writes through PrayerController; the sheet keeps only the city
// search text. Picking a city closes it; the map button closes it with kOpenLocationPicker so
// that the caller opens the picker.

#include "app/data/models/prayer.model.h"

#include <QColor>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace platform {
class PageView;
}

namespace app {

class PrayerController;
struct Adhan;

inline constexpr const char kOpenLocationPicker[] = "open-location-picker";

// The sheet's content for PrayerView::_showOptionsSheet.
QWidget* buildPrayerOptionsSheet(PrayerController* controller);
// Pushes the location picker page.
void openLocationPicker();

// The row builders of the sheet.
QWidget* selectRow(const QString& label, bool selected, std::function<void()> onTap, QWidget* parent = nullptr);
QWidget* sheetSection(const QString& title, QWidget* parent = nullptr);
QWidget* switchTile(QColor accent, const QString& label, std::function<void(bool)> onChanged, bool value,
                    const QString& icon = {}, QWidget* parent = nullptr);
QWidget* reciterRow(const Adhan& adhan, QColor accent, std::function<void()> onTap, bool previewing, bool selected,
                    double progress, QWidget* parent = nullptr);

// The cities shown for a search text (trimmed; plain substring of name or country), grouped by
// country in table order.
QList<std::pair<QString, QList<int>>> groupedCities(const QString& query);

class PrayerOptionsSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kTabTitles[] = {"المدينة", "الحساب", "المذهب", "التنبيهات"};

    explicit PrayerOptionsSheet(PrayerController* controller, QWidget* parent = nullptr);

    int currentTab() const;
    void setCurrentTab(int index);
    platform::PageView* pages() const { return pages_; }
    QLineEdit* citySearch() const { return search_; }
    // The sheet closes with this result (none: dismissed).
    void closeWith(const QVariant& result = {});

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildFrame();
    QWidget* buildTabBar();
    QWidget* buildCityTab();
    QWidget* buildOptionTab(bool methods);
    QWidget* buildNotificationsTab();
    void fillCities();
    void fillOptions(QVBoxLayout* list, bool methods);
    void fillNotifications();
    void syncTabBar();

    PrayerController* controller_;
    platform::PageView* pages_ = nullptr;
    QWidget* tabBar_ = nullptr;
    QList<QWidget*> tabButtons_;
    QLineEdit* search_ = nullptr;
    QWidget* clear_ = nullptr;
    QVBoxLayout* cityList_ = nullptr;
    QWidget* autoLocateEnd_ = nullptr;
    QVBoxLayout* methodList_ = nullptr;
    QVBoxLayout* schoolList_ = nullptr;
    QVBoxLayout* notificationList_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    std::function<void()> syncAutoLocate_;
    bool syncingSwitch_ = false;
    bool framed_ = false;
    bool bottom_ = true;
};

}  // namespace app
