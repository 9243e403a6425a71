#pragma once
// A small raster tile map: Web Mercator tiles from a URL template ("{z}/{x}/{y}"), fetched
// through Qt Network with a disk cache and a User-Agent of the caller's choosing. Dragging pans
// (and flings on release), the wheel and a double click zoom about the pointer, the keyboard pans
// (arrows) and zooms (+ and -); there is no rotation. Every camera change is announced, marked
// as coming from a gesture or not. Animations run on the platform clock.

#include "platform/views/ticker.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <list>
#include <memory>
#include <optional>

class QNetworkDiskCache;
class QNetworkReply;

namespace platform {

struct GeoPoint {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const GeoPoint&) const = default;
};

// Web Mercator in world pixels at a zoom (a 256-pixel world at zoom 0).
namespace mercator {
inline constexpr double kMaxLatitude = 85.05112878;
QPointF toWorld(const GeoPoint& p, double zoom, int tileSize = 256);
GeoPoint fromWorld(const QPointF& world, double zoom, int tileSize = 256);
}  // namespace mercator

struct TileMapOptions {
    QString urlTemplate;       // "https://host/{z}/{x}/{y}.png"
    QByteArray userAgent;      // sent with every tile request
    int tileSize = 256;
    double minZoom = 3;
    double maxZoom = 18;
    int nativeMaxZoom = 19;    // deeper zooms scale these tiles
    QString cacheDirectory;    // the disk cache; none without it
    qint64 cacheBytes = 64ll << 20;
    int memoryTiles = 384;     // decoded tiles kept in memory
};

struct MapCamera {
    GeoPoint center;
    double zoom = 0;
};

class TileMapView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kWheelStep = 0.5;      // zoom per wheel notch
    static constexpr int kZoomAnimationMs = 250;
    static constexpr double kFlingFriction = 3.2;  // velocity decay per second (exponential)
    static constexpr double kFlingMinSpeed = 40;   // px/s below which a fling stops
    static constexpr int kKeyPanPx = 80;

    TileMapView(TileMapOptions options, GeoPoint center, double zoom, QNetworkAccessManager* network = nullptr,
                QWidget* parent = nullptr);
    ~TileMapView() override;

    MapCamera camera() const { return {center_, zoom_}; }
    // Moves the camera by code (not a gesture); animated when asked.
    void moveTo(GeoPoint center, double zoom, bool animate = false);
    // Scrolls by a pixel offset as a drag does (gesture).
    void panBy(QPointF deltaPx, bool byGesture = true);
    // Zooms by a step about a point of the view (gesture).
    void zoomAbout(double step, QPointF viewPoint, bool animate = true, bool byGesture = true);

    // The point shown at a view position, and the view position of a point.
    GeoPoint pointAt(QPointF viewPoint) const;
    QPointF viewPointOf(GeoPoint point) const;

    // Tiles: decoded in memory, requests in flight, requests made so far.
    int cachedTiles() const { return int(memory_.size()); }
    int pendingTiles() const { return int(pending_.size()); }
    int requestsMade() const { return requests_; }
    bool isFlinging() const { return fling_.isActive(); }
    int paints() const { return paints_; }

signals:
    void cameraChanged(platform::MapCamera camera, bool byGesture);
    // Every visible tile is drawn from its own image (no placeholders).
    void tilesSettled();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    bool event(QEvent*) override;

private:
    struct TileKey {
        int z, x, y;
        bool operator==(const TileKey&) const = default;
    };
    friend size_t qHash(const TileKey& k, size_t seed) noexcept { return qHashMulti(seed, k.z, k.x, k.y); }

    void setCamera(GeoPoint center, double zoom, bool byGesture);
    int tileZoom() const;
    const QPixmap* tile(const TileKey& key);
    void request(const TileKey& key);
    void touch(const TileKey& key);
    QUrl urlOf(const TileKey& key) const;
    void stopMotion();

    TileMapOptions options_;
    QNetworkAccessManager* network_;
    std::unique_ptr<QNetworkAccessManager> ownedNetwork_;
    GeoPoint center_;
    double zoom_;
    // Decoded tiles, most recently used first.
    std::list<std::pair<TileKey, QPixmap>> lru_;
    QHash<TileKey, std::list<std::pair<TileKey, QPixmap>>::iterator> memory_;
    QHash<TileKey, QPointer<QNetworkReply>> pending_;
    QSet<TileKey> failed_;
    int requests_ = 0;
    int paints_ = 0;
    bool settled_ = false;
    // Dragging and flinging.
    std::optional<QPointF> dragFrom_;
    bool dragged_ = false;
    QPointF velocity_;
    qint64 lastMoveMs_ = 0;
    Ticker fling_{this};
    qint64 flingLastMs_ = 0;
    // Animated zoom about a point.
    Ticker zoomTicker_{this};
    double zoomFrom_ = 0, zoomTo_ = 0;
    GeoPoint zoomAnchor_;
    QPointF zoomAnchorView_;
    bool zoomByGesture_ = false;
    GeoPoint moveFrom_, moveTo_;
    bool moving_ = false;
};

}  // namespace platform

Q_DECLARE_METATYPE(platform::MapCamera)
