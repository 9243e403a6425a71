/*
 * Draws a pannable, zoomable map from square image tiles and turns mouse, wheel, key and pinch
 * input into camera changes. Gestures, the fling ticker and the zoom ticker all end in setCamera,
 * the one place where the centre and zoom change after construction; it schedules a repaint and
 * then announces the change. Painting drives loading: paintEvent works out which tiles are
 * visible, draws those in memory and requests the rest, and a finished reply stores its tile and
 * triggers another paint. The mercator functions convert between degrees and world pixels, and
 * view positions are measured from the middle of the widget.
 */
#include "platform/map/tile_map.view.h"

#include "platform/time/clock.h"
#include "platform/views/curves.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

const QColor kLightBackground(0xE9, 0xEB, 0xEE);
const QColor kDarkBackground(0x2B, 0x2D, 0x31);
constexpr int kParentLevels = 4;  // how far up a missing tile borrows from
constexpr double kVelocitySmoothing = 0.35;

// The world's width doubles with each zoom level: with 256-pixel tiles it is 256 at zoom 0 and
// 1024 at zoom 2. Fractional zooms work too.
double worldSize(double zoom, int tileSize) { return tileSize * std::pow(2.0, zoom); }

}  // namespace

QPointF mercator::toWorld(const GeoPoint& p, double zoom, int tileSize) {
    const double size = worldSize(zoom, tileSize);
    // At the clamped latitude the logarithm below reaches pi, so y runs from 0 at the top edge to
    // `size` at the bottom. Without the clamp a pole would send y to infinity.
    const double lat = std::clamp(p.latitude, -kMaxLatitude, kMaxLatitude) * std::numbers::pi / 180.0;
    const double x = (p.longitude + 180.0) / 360.0 * size;
    const double y = (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / std::numbers::pi) / 2.0 * size;
    return {x, y};
}

GeoPoint mercator::fromWorld(const QPointF& world, double zoom, int tileSize) {
    const double size = worldSize(zoom, tileSize);
    double lon = world.x() / size * 360.0 - 180.0;
    // Keep the longitude in -180..180 however far the map was dragged sideways.
    lon = std::fmod(lon + 180.0, 360.0);
    // fmod keeps the sign of its argument, so western overshoot needs one more turn: -190 becomes
    // -10, then 350, and ends as 170.
    if (lon < 0) lon += 360.0;
    lon -= 180.0;
    const double n = std::numbers::pi - 2.0 * std::numbers::pi * world.y() / size;
    const double lat = 180.0 / std::numbers::pi * std::atan(0.5 * (std::exp(n) - std::exp(-n)));
    return {std::clamp(lat, -kMaxLatitude, kMaxLatitude), lon};
}

// `options_` is declared before `zoom_`, so the clamp reads the options already moved into the
// member. Keep that order in the class. A network manager passed in is not owned and has to
// outlive the view's requests.
TileMapView::TileMapView(TileMapOptions options, GeoPoint center, double zoom, QNetworkAccessManager* network, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), network_(network), center_(center),
      zoom_(std::clamp(zoom, options_.minZoom, options_.maxZoom)) {
    qRegisterMetaType<platform::MapCamera>();
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    // paintEvent fills the whole rectangle first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setCursor(Qt::OpenHandCursor);
    if (!network_) {
        ownedNetwork_ = std::make_unique<QNetworkAccessManager>();
        network_ = ownedNetwork_.get();
        // The disk cache is set up just for the view's own manager; with a caller's manager,
        // cacheDirectory and cacheBytes have no effect.
        if (!options_.cacheDirectory.isEmpty()) {
            auto* disk = new QNetworkDiskCache(ownedNetwork_.get());
            disk->setCacheDirectory(options_.cacheDirectory);
            disk->setMaximumCacheSize(options_.cacheBytes);
            ownedNetwork_->setCache(disk);
        }
    }
    connect(&fling_, &Ticker::tick, this, [this](qint64 elapsed) {
        // Ticks report the time since the ticker started, so the step is the difference from the
        // last one, at least 1 ms.
        const double dt = std::max<qint64>(1, elapsed - flingLastMs_) / 1000.0;
        flingLastMs_ = elapsed;
        panBy(velocity_ * dt, true);
        // Exponential decay gives the same speed after a given time whatever the tick spacing: 400
        // px/s falls to 40 in about 0.72 s.
        velocity_ *= std::exp(-kFlingFriction * dt);
        if (std::hypot(velocity_.x(), velocity_.y()) < kFlingMinSpeed) fling_.stop();
    });
    connect(&zoomTicker_, &Ticker::tick, this, [this](qint64 elapsed) {
        const double t = std::min(1.0, double(elapsed) / kZoomAnimationMs);
        const double eased = Curves::easeOutCubic.transform(t);
        const double z = zoomFrom_ + (zoomTo_ - zoomFrom_) * eased;
        // One ticker serves two animations: moveTo interpolates the centre as well, while
        // zoomAbout derives the centre from its anchor. The last step of a move uses the exact
        // target instead of an interpolated value.
        if (moving_) {
            const GeoPoint c = t >= 1.0 ? moveTo_
                                        : GeoPoint{moveFrom_.latitude + (moveTo_.latitude - moveFrom_.latitude) * eased,
                                                   moveFrom_.longitude + (moveTo_.longitude - moveFrom_.longitude) * eased};
            setCamera(c, t >= 1.0 ? zoomTo_ : z, false);
        } else {
            // The anchor stays under the same view point while the zoom changes.
            const QPointF anchorWorld = mercator::toWorld(zoomAnchor_, z, options_.tileSize);
            // An anchor 200 pixels right of the middle puts the centre 200 world pixels left of
            // the anchor, at whatever zoom this step has.
            const QPointF centreWorld = anchorWorld - (zoomAnchorView_ - QPointF(width() / 2.0, height() / 2.0));
            setCamera(mercator::fromWorld(centreWorld, z, options_.tileSize), z, zoomByGesture_);
        }
        if (t >= 1.0) {
            zoomTicker_.stop();
            moving_ = false;
        }
    });
}

TileMapView::~TileMapView() {
    for (auto& reply : pending_)
        if (reply) reply->abort();
}

// ---- camera -------------------------------------------------------------------------------------

void TileMapView::setCamera(GeoPoint center, double zoom, bool byGesture) {
    // Clamping comes before the comparison, so a request beyond a limit the camera already sits on
    // causes no repaint and no signal.
    zoom = std::clamp(zoom, options_.minZoom, options_.maxZoom);
    center.latitude = std::clamp(center.latitude, -mercator::kMaxLatitude, mercator::kMaxLatitude);
    if (center == center_ && zoom == zoom_) return;
    const int before = tileZoom();
    center_ = center;
    zoom_ = zoom;
    if (tileZoom() != before) {
        // Tiles of another level are not needed any more.
        for (auto it = pending_.begin(); it != pending_.end();) {
            if (it.key().z != tileZoom() && it.value()) {
                // The entry is erased before the abort because abort() can emit finished at once,
                // and that handler removes the key from `pending_` if it still finds its reply
                // there, which would upset this iteration.
                QPointer<QNetworkReply> r = it.value();
                it = pending_.erase(it);
                r->abort();
            } else {
                ++it;
            }
        }
    }
    // Lets tilesSettled fire once more for the new camera position.
    settled_ = false;
    update();
    emit cameraChanged(camera(), byGesture);
}

void TileMapView::stopMotion() {
    fling_.stop();
    zoomTicker_.stop();
    moving_ = false;
}

void TileMapView::moveTo(GeoPoint center, double zoom, bool animate) {
    stopMotion();
    // A hidden view jumps straight to the target, without running the ticker.
    if (!animate || !isVisible()) return setCamera(center, zoom, false);
    moveFrom_ = center_;
    moveTo_ = center;
    moving_ = true;
    zoomFrom_ = zoom_;
    // Clamped here so that the easing ends at a reachable zoom rather than hitting the limit
    // partway.
    zoomTo_ = std::clamp(zoom, options_.minZoom, options_.maxZoom);
    zoomTicker_.start();
}

void TileMapView::panBy(QPointF delta, bool byGesture) {
    // The content follows the pointer, so the centre moves the other way: 80 pixels to the right
    // at zoom 3, where the world is 2048 wide, moves it about 14 degrees west.
    const QPointF world = mercator::toWorld(center_, zoom_, options_.tileSize) - delta;
    setCamera(mercator::fromWorld(world, zoom_, options_.tileSize), zoom_, byGesture);
}

void TileMapView::zoomAbout(double step, QPointF viewPoint, bool animate, bool byGesture) {
    // Steps add up during a running zoom: two half steps from 10 aim at 11, even if the first has
    // barely begun. During a moveTo the target belongs to the move, so the step counts from the
    // current zoom.
    const double target = std::clamp((zoomTicker_.isActive() && !moving_ ? zoomTo_ : zoom_) + step, options_.minZoom, options_.maxZoom);
    fling_.stop();
    // Taken from the camera as it is now, so it must come before any change to it.
    zoomAnchor_ = pointAt(viewPoint);
    zoomAnchorView_ = viewPoint;
    zoomByGesture_ = byGesture;
    moving_ = false;
    if (!animate) {
        // Both ends are set to the target so that a zoom ticker still running holds this zoom
        // instead of pulling back to its old one.
        zoomFrom_ = zoomTo_ = target;
        const QPointF anchorWorld = mercator::toWorld(zoomAnchor_, target, options_.tileSize);
        const QPointF centreWorld = anchorWorld - (viewPoint - QPointF(width() / 2.0, height() / 2.0));
        return setCamera(mercator::fromWorld(centreWorld, target, options_.tileSize), target, byGesture);
    }
    zoomFrom_ = zoom_;
    zoomTo_ = target;
    zoomTicker_.start();
}

GeoPoint TileMapView::pointAt(QPointF viewPoint) const {
    const QPointF world = mercator::toWorld(center_, zoom_, options_.tileSize) + (viewPoint - QPointF(width() / 2.0, height() / 2.0));
    return mercator::fromWorld(world, zoom_, options_.tileSize);
}

QPointF TileMapView::viewPointOf(GeoPoint point) const {
    return mercator::toWorld(point, zoom_, options_.tileSize) - mercator::toWorld(center_, zoom_, options_.tileSize) +
           QPointF(width() / 2.0, height() / 2.0);
}

// ---- tiles --------------------------------------------------------------------------------------

int TileMapView::tileZoom() const {
    // The small offset keeps a zoom such as 11.9999999, left by rounding, on level 12. Past
    // nativeMaxZoom the level stays put and painting enlarges its tiles.
    return std::clamp(int(std::floor(zoom_ + 1e-6)), 0, options_.nativeMaxZoom);
}

QUrl TileMapView::urlOf(const TileKey& k) const {
    QString url = options_.urlTemplate;
    url.replace(QLatin1String("{z}"), QString::number(k.z));
    url.replace(QLatin1String("{x}"), QString::number(k.x));
    url.replace(QLatin1String("{y}"), QString::number(k.y));
    return QUrl(url);
}

void TileMapView::touch(const TileKey& key) {
    auto it = memory_.find(key);
    if (it == memory_.end()) return;
    // Splicing relinks the node without copying the pixmap, and the iterators held in `memory_`
    // stay valid.
    lru_.splice(lru_.begin(), lru_, it.value());
}

// The pointer leads into the list node and lasts until that tile is evicted, so use it at once.
// The lookup also marks the tile as recently used.
const QPixmap* TileMapView::tile(const TileKey& key) {
    auto it = memory_.find(key);
    if (it == memory_.end()) return nullptr;
    touch(key);
    return &it.value()->second;
}

void TileMapView::request(const TileKey& key) {
    // Each paint asks again for what it lacks; these checks keep a tile in flight from being
    // fetched twice and a failed one from being retried on every repaint.
    if (pending_.contains(key) || failed_.contains(key) || options_.urlTemplate.isEmpty()) return;
    QNetworkRequest req(urlOf(key));
    req.setRawHeader("User-Agent", options_.userAgent);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = network_->get(req);
    ++requests_;
    pending_.insert(key, reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply, key] {
        reply->deleteLater();
        // The entry may be gone already or belong to a newer request for the same tile, so a reply
        // removes just its own.
        const bool current = pending_.value(key) == reply;
        if (current) pending_.remove(key);
        // A cancelled request is no failure: the tile stays out of `failed_` and can be requested
        // again when its level returns.
        if (reply->error() == QNetworkReply::OperationCanceledError) return;
        QPixmap image;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A reply without an HTTP status reads as 0 and counts as failed, as does data that does
        // not decode.
        if (reply->error() != QNetworkReply::NoError || status != 200 || !image.loadFromData(reply->readAll())) {
            failed_.insert(key);
            return;
        }
        lru_.emplace_front(key, std::move(image));
        memory_.insert(key, lru_.begin());
        while (int(lru_.size()) > options_.memoryTiles) {
            // The index entry goes first, since its key is read from the node about to be dropped.
            memory_.remove(lru_.back().first);
            lru_.pop_back();
        }
        update();
    });
}

void TileMapView::paintEvent(QPaintEvent*) {
    ++paints_;
    QPainter p(this);
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    p.fillRect(rect(), dark ? kDarkBackground : kLightBackground);
    // At a whole zoom up to nativeMaxZoom tiles are drawn at scale 1 and need no smoothing.
    p.setRenderHint(QPainter::SmoothPixmapTransform, std::abs(zoom_ - std::round(zoom_)) > 1e-6 || zoom_ > options_.nativeMaxZoom);
    const int z = tileZoom();
    const int ts = options_.tileSize;
    const double scale = std::pow(2.0, zoom_ - z);
    // At zoom 14.5 level 14 is drawn at scale 1.41, so a 256-pixel tile covers about 362 pixels.
    const double shown = ts * scale;
    const QPointF centre = mercator::toWorld(center_, z, ts) * scale;  // world pixels at zoom_
    const QPointF origin = centre - QPointF(width() / 2.0, height() / 2.0);
    const int n = 1 << z;
    // Columns may run below 0 or past n - 1 because the world repeats sideways; rows are cut off
    // at the top and bottom.
    const int x0 = int(std::floor(origin.x() / shown)), x1 = int(std::floor((origin.x() + width()) / shown));
    const int y0 = std::max(0, int(std::floor(origin.y() / shown))), y1 = std::min(n - 1, int(std::floor((origin.y() + height()) / shown)));
    bool complete = true;
    for (int ty = y0; ty <= y1; ++ty) {
        for (int tx = x0; tx <= x1; ++tx) {
            // Wraps the column for the lookup: with n = 8, column -1 becomes 7 and 8 becomes 0.
            // The target rectangle keeps the unwrapped `tx`, which places the repeated worlds side
            // by side.
            const int wx = ((tx % n) + n) % n;
            const QRectF target(tx * shown - origin.x(), ty * shown - origin.y(), shown, shown);
            const TileKey key{z, wx, ty};
            if (const QPixmap* pm = tile(key)) {
                p.drawPixmap(target, *pm, QRectF(pm->rect()));
                continue;
            }
            complete = false;
            request(key);
            // A coarser tile stands in until this one arrives.
            for (int up = 1; up <= kParentLevels && z - up >= 0; ++up) {
                const int f = 1 << up;
                // Two levels up, f is 4: tile (13, 6) lies in parent (3, 1), and with a 256-pixel
                // image its part is the 64-pixel square at (64, 128).
                const TileKey parentKey{z - up, wx / f, ty / f};
                if (const QPixmap* pm = tile(parentKey)) {
                    const double part = double(pm->width()) / f;
                    const QRectF source((wx % f) * part, (ty % f) * part, part, part);
                    p.drawPixmap(target, *pm, source);
                    break;
                }
            }
        }
    }
    // A visible tile that failed keeps `complete` false, so the signal does not fire while it is
    // in view.
    if (complete && !settled_) {
        settled_ = true;
        emit tilesSettled();
    }
}

// ---- gestures -----------------------------------------------------------------------------------

void TileMapView::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    // Pressing catches a map that is still flinging or zooming.
    stopMotion();
    setFocus(Qt::MouseFocusReason);
    dragFrom_ = e->position();
    dragged_ = false;
    velocity_ = {};
    lastMoveMs_ = Clock::current().elapsedMs();
    setCursor(Qt::ClosedHandCursor);
    e->accept();
}

void TileMapView::mouseMoveEvent(QMouseEvent* e) {
    if (!dragFrom_) return QWidget::mouseMoveEvent(e);
    const QPointF delta = e->position() - *dragFrom_;
    dragFrom_ = e->position();
    const qint64 now = Clock::current().elapsedMs();
    const double dt = std::max<qint64>(1, now - lastMoveMs_) / 1000.0;
    lastMoveMs_ = now;
    // A running average evens out jittery events: from rest, 8 pixels in 16 ms (500 px/s) gives
    // 175 px/s, and the same move again about 289.
    velocity_ = velocity_ * (1 - kVelocitySmoothing) + (delta / dt) * kVelocitySmoothing;
    dragged_ = true;
    panBy(delta, true);
    e->accept();
}

void TileMapView::mouseReleaseEvent(QMouseEvent* e) {
    if (!dragFrom_ || e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
    dragFrom_.reset();
    setCursor(Qt::OpenHandCursor);
    // A pause before release means no fling.
    const bool fresh = Clock::current().elapsedMs() - lastMoveMs_ < 80;
    // Starting takes twice the stopping speed, 80 against 40 px/s, so a fling does not end as soon
    // as it begins.
    if (dragged_ && fresh && std::hypot(velocity_.x(), velocity_.y()) >= kFlingMinSpeed * 2) {
        flingLastMs_ = 0;
        fling_.start();
    }
    e->accept();
}

void TileMapView::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(e);
    // QWidget's handler would treat this as a press; skipping it means the second click starts no
    // drag.
    zoomAbout(e->modifiers() & Qt::ShiftModifier ? -1 : 1, e->position());
    e->accept();
}

void TileMapView::wheelEvent(QWheelEvent* e) {
    // Qt reports 120 per notch of an ordinary wheel; finer devices send fractions, so 60 zooms by
    // a quarter level.
    const double notches = e->angleDelta().y() / 120.0;
    if (notches == 0) return QWidget::wheelEvent(e);
    zoomAbout(notches * kWheelStep, e->position());
    e->accept();
}

void TileMapView::keyPressEvent(QKeyEvent* e) {
    const QPointF middle(width() / 2.0, height() / 2.0);
    switch (e->key()) {
    // The left arrow shifts the content right, which moves the view west. Key pans count as
    // gestures through panBy's default argument.
    case Qt::Key_Left: panBy({double(kKeyPanPx), 0}); break;
    case Qt::Key_Right: panBy({-double(kKeyPanPx), 0}); break;
    case Qt::Key_Up: panBy({0, double(kKeyPanPx)}); break;
    case Qt::Key_Down: panBy({0, -double(kKeyPanPx)}); break;
    case Qt::Key_Plus:
    case Qt::Key_Equal: zoomAbout(1, middle); break;
    case Qt::Key_Minus: zoomAbout(-1, middle); break;
    default: return QWidget::keyPressEvent(e);
    }
    e->accept();
}

bool TileMapView::event(QEvent* e) {
    if (e->type() == QEvent::NativeGesture) {
        auto* g = static_cast<QNativeGestureEvent*>(e);
        if (g->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture value is a relative change in scale, and the logarithm turns it into
            // levels: 0.25 gives about 0.32. It is applied without animation, since a pinch
            // already arrives as a stream of small steps.
            zoomAbout(std::log2(1.0 + g->value()), g->position(), false);
            return true;
        }
    }
    return QWidget::event(e);
}

}  // namespace platform
