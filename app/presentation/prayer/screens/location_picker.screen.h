#pragma once
// The map location picker: the map moves under a fixed centre pin (which lifts while the map
// moves), the place under it is resolved 550 ms after the map stops (only the latest centre's
// answer counts), the known cities can be searched, the GPS button jumps to the device, and
// "تأكيد الموقع" makes the centre the prayer place. Wide windows put the controls in a side panel.

#include "app/infrastructure/services/location.service.h"
#include "platform/map/tile_map.view.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace platform {
struct Page;
}

namespace app {

class PrayerController;
class ProgressRing;

class LocationPickerScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kResolveDelayMs = 550;
    static constexpr int kMaxResults = 30;
    static constexpr double kInitialZoom = 11;
    static constexpr double kCityZoom = 12;
    static constexpr double kDeviceZoom = 13;
    static constexpr int kPinAnimationMs = 180;

    // settings: the tile and geocoding hosts (this build's when none). location: the picker's own
    // service (over the registry's device source when null).
    explicit LocationPickerScreen(std::optional<BuildSettingsObject> settings = std::nullopt,
                                  std::shared_ptr<LocationService> location = nullptr, QWidget* parent = nullptr);
    // The tile layer of these settings: "<scheme>://<tile host>/{z}/{x}/{y}.png", 256-pixel tiles,
    // zoom 3 to 18 (native 19), the build's User-Agent, a disk cache.
    static platform::TileMapOptions tileOptions(const BuildSettingsObject& settings);
    ~LocationPickerScreen() override;

    static platform::Page page();
    // Compact and medium windows: none (one column); wider: min(400, width / 2 − 56).
    static std::optional<double> panelWidthFor(double width);

    platform::TileMapView* map() const { return map_; }
    platform::GeoPoint center() const { return center_; }
    const std::optional<PlaceName>& place() const { return place_; }
    bool resolving() const { return resolving_; }
    bool moving() const { return moving_; }
    bool locating() const { return locating_; }
    QString placeLabel() const;
    QLineEdit* search() const { return search_; }
    QWidget* results() const { return results_; }
    QWidget* panel() const { return panel_; }
    // The city rows shown for the query (at most 30).
    QList<int> matches() const;

    void _selectCity(int index);
    QCoro::Task<> _confirm();
    QCoro::Task<> _goToMyLocation();

protected:
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void _onPositionChanged(const platform::MapCamera& camera, bool byGesture);
    QCoro::Task<> _resolvePlace();
    void buildChrome();
    void fillResults();
    void syncCard();
    void place();

    PrayerController* controller_;
    std::shared_ptr<LocationService> location_;
    platform::TileMapView* map_ = nullptr;
    platform::GeoPoint center_;
    std::optional<PlaceName> place_;
    std::optional<platform::GeoPoint> placeFor_;  // the point place_ names
    bool resolving_ = false;
    bool moving_ = false;
    bool locating_ = false;
    bool confirming_ = false;  // a confirmation waits for its point's name
    QString query_;
    quint64 debounce_ = 0;
    quint64 resolveRequest_ = 0;
    bool firstResolveDone_ = false;

    QWidget* scrim_ = nullptr;
    QWidget* pin_ = nullptr;
    QWidget* panel_ = nullptr;
    QWidget* topBar_ = nullptr;
    QLineEdit* search_ = nullptr;
    QWidget* clear_ = nullptr;
    QWidget* results_ = nullptr;
    QVBoxLayout* resultList_ = nullptr;
    QWidget* card_ = nullptr;
    QLabel* placeText_ = nullptr;
    ProgressRing* placeSpinner_ = nullptr;
    QWidget* gps_ = nullptr;
    ProgressRing* gpsSpinner_ = nullptr;
    QWidget* attribution_ = nullptr;
    QWidget* confirm_ = nullptr;
};

}  // namespace app
