// The raster tile map on fake tiles served from 127.0.0.1: the projection, tile requests with
// their User-Agent, the memory and disk caches, and the gestures (drag and fling, wheel and
// double-click zoom within 3..18, keys) with camera changes marked as gesture or not.
#include "platform/map/tile_map.view.h"
#include "platform/time/clock.h"
#include "tests/support/fake_service.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using platform::GeoPoint;
using platform::MapCamera;
using platform::TileMapOptions;
using platform::TileMapView;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;

namespace {

// One flat colour, so any pixel of a drawn map can be compared without knowing which tile it came
// from.
QByteArray pngTile(QColor color) {
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Answers every GET with the same tile, marked as fresh for a day so that a cached copy need not
// be asked for again.
struct TileServer {
    TileServer() {
        const QByteArray png = pngTile(QColor(0x9c, 0xc8, 0xe8));
        // The image is captured by value because the handler runs long after this constructor has
        // returned.
        service.on("GET", "/*", [png](const FakeRequest&) {
            return FakeResponse::text(png, 200, "image/png").withHeader("Cache-Control", "public, max-age=86400");
        });
    }
    TileMapOptions options(const QString& cache = {}) const {
        TileMapOptions o;
        o.urlTemplate = QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(service.port());
        o.userAgent = "com.tavrel.test";
        o.cacheDirectory = cache;
        return o;
    }
    FakeService service;
};

// Repaints on each poll until no tile is pending. The count of requests must also be above zero,
// since nothing is pending before the first request either. A view served wholly from disk never
// meets that condition, so the disk cache test has its own wait.
bool settleTiles(TileMapView& view) {
    return FakeService::waitUntil([&] {
        view.repaint();
        return view.pendingTiles() == 0 && view.requestsMade() > 0;
    });
}

}  // namespace

TEST(TileMapTest, MercatorRoundTrip) {
    // Both signs of latitude and longitude and the origin; the zooms below include a fractional
    // one, as the view can rest between levels.
    for (const GeoPoint p : {GeoPoint{33.5138, 36.2765}, GeoPoint{-33.8688, 151.2093}, GeoPoint{0, 0}, GeoPoint{51.5074, -0.1278}}) {
        for (double z : {3.0, 11.0, 17.5}) {
            const GeoPoint back = platform::mercator::fromWorld(platform::mercator::toWorld(p, z), z);
            EXPECT_NEAR(back.latitude, p.latitude, 1e-9);
            EXPECT_NEAR(back.longitude, p.longitude, 1e-9);
        }
    }
    // At zoom 0 the whole world is one tile of 256 pixels, so latitude 0, longitude 0 falls in its
    // middle, at 128.
    EXPECT_DOUBLE_EQ(platform::mercator::toWorld({0, 0}, 0).x(), 128);
    EXPECT_DOUBLE_EQ(platform::mercator::toWorld({0, 0}, 0).y(), 128);
}

TEST(TileMapTest, TilesComeWithTheUserAgentAndAreKeptInMemory) {
    TileServer tiles;
    TileMapView view(tiles.options(), {33.5138, 36.2765}, 11);
    view.resize(600, 400);
    view.show();
    ASSERT_TRUE(settleTiles(view));
    ASSERT_FALSE(tiles.service.requests().isEmpty());
    for (const FakeRequest& r : tiles.service.requests()) {
        EXPECT_EQ(r.header("User-Agent"), "com.tavrel.test");
        // The template puts the zoom first in the path, and the view stands at zoom 11.
        EXPECT_TRUE(r.rawPath.startsWith("/11/")) << r.rawPath.toStdString();
        EXPECT_FALSE(r.hasHeader("Authorization"));
    }
    // A further repaint of the same area must be served from memory, without raising this count.
    const int made = view.requestsMade();
    view.repaint();
    EXPECT_EQ(view.requestsMade(), made);
    // 600 pixels need at least three columns of 256 and 400 pixels at least two rows, so six tiles
    // is the least that covers the view.
    EXPECT_GE(view.cachedTiles(), 6);
    // The shown tile is drawn, not the background.
    const QImage shot = view.grab().toImage();
    EXPECT_EQ(shot.pixelColor(300, 200), QColor(0x9c, 0xc8, 0xe8));
}

TEST(TileMapTest, TheDiskCacheServesANewView) {
    TileServer tiles;
    // Declared outside the inner scope so that the directory outlives the first view and still
    // holds its tiles for the second.
    QTemporaryDir cache;
    {
        TileMapView first(tiles.options(cache.path()), {21.4225, 39.8262}, 12);
        first.resize(400, 300);
        first.show();
        ASSERT_TRUE(settleTiles(first));
    }
    // Forgets the first view's requests, so the check at the end speaks only of the second view.
    tiles.service.clearRequests();
    TileMapView second(tiles.options(cache.path()), {21.4225, 39.8262}, 12);
    second.resize(400, 300);
    second.show();
    // Waits for cached tiles instead of requests, because this view is expected to make none.
    ASSERT_TRUE(FakeService::waitUntil([&] {
        second.repaint();
        return second.pendingTiles() == 0 && second.cachedTiles() > 0;
    }));
    EXPECT_TRUE(tiles.service.requests().isEmpty());
}

TEST(TileMapTest, DragPansAsAGestureAndCodeMovesDoNot) {
    // The clock is replaced before the view exists, so flings and zoom animations move only when
    // the test advances it.
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    TileServer tiles;
    TileMapView view(tiles.options(), {30, 31}, 11);
    view.resize(600, 400);
    view.show();
    QSignalSpy changes(&view, &TileMapView::cameraChanged);
    QTest::mousePress(&view, Qt::LeftButton, {}, {300, 200});
    // Time has to pass between the moves for the drag to have a speed: 40 pixels in 16 ms is 2.5
    // pixels per ms when the button is let go.
    clock.advance(16);
    QTest::mouseMove(&view, {340, 200});
    clock.advance(16);
    QTest::mouseMove(&view, {380, 200});
    ASSERT_GE(changes.size(), 2);
    // The second argument of the signal tells whether a gesture caused the change.
    EXPECT_TRUE(changes.last().at(1).toBool());
    // Dragging right shows what lies west.
    EXPECT_LT(view.camera().center.longitude, 31);
    clock.advance(16);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, {380, 200});
    EXPECT_TRUE(view.isFlinging());
    const double afterRelease = view.camera().center.longitude;
    // The fling carries on west by itself after the release, then must have run out after five
    // more seconds. It has to be over before the spy is cleared, or its changes would be counted
    // with those of moveTo.
    clock.advance(500);
    EXPECT_LT(view.camera().center.longitude, afterRelease);
    clock.advance(5000);
    EXPECT_FALSE(view.isFlinging());
    changes.clear();
    view.moveTo({21.42, 39.82}, 13);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_FALSE(changes.first().at(1).toBool());
    EXPECT_EQ(view.camera().zoom, 13);
    // The animated form reaches its target only as time passes, so the clock goes 50 ms beyond the
    // animation's length before the centre is compared.
    view.moveTo({24.5, 39.5}, 12, true);
    clock.advance(TileMapView::kZoomAnimationMs + 50);
    EXPECT_DOUBLE_EQ(view.camera().center.latitude, 24.5);
    EXPECT_FALSE(changes.last().at(1).toBool());
}

TEST(TileMapTest, ZoomByWheelDoubleClickAndKeysStaysWithinBounds) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    TileServer tiles;
    TileMapView view(tiles.options(), {30, 31}, 11);
    view.resize(600, 400);
    view.show();
    QSignalSpy changes(&view, &TileMapView::cameraChanged);
    // A double click goes up one whole level, from 11 to 12, and counts as a gesture.
    QTest::mouseDClick(&view, Qt::LeftButton, {}, {300, 200});
    clock.advance(TileMapView::kZoomAnimationMs + 20);
    EXPECT_DOUBLE_EQ(view.camera().zoom, 12);
    EXPECT_TRUE(changes.last().at(1).toBool());
    // Wheel about a point keeps that point under the pointer.
    const GeoPoint under = view.pointAt({450, 120});
    // An angle of 120 is one notch of a wheel, worth half a level here: 12 becomes 12.5. The point
    // lies away from the middle (300, 200), so a zoom about the centre would fail the comparison
    // below.
    QWheelEvent wheel({450, 120}, view.mapToGlobal(QPoint(450, 120)), {}, {0, 120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &wheel);
    clock.advance(TileMapView::kZoomAnimationMs + 20);
    EXPECT_DOUBLE_EQ(view.camera().zoom, 12.5);
    const GeoPoint still = view.pointAt({450, 120});
    EXPECT_NEAR(still.latitude, under.latitude, 1e-6);
    EXPECT_NEAR(still.longitude, under.longitude, 1e-6);
    // The 5.5 levels from 12.5 to 18 take 11 presses even at half a level each; the presses left
    // over push against the upper bound. Each animation is run out before the next key.
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(&view, Qt::Key_Plus);
        clock.advance(TileMapView::kZoomAnimationMs + 20);
    }
    EXPECT_DOUBLE_EQ(view.camera().zoom, 18);
    // From 18 down to 3 is 15 levels, which 30 presses cover even at half a level each.
    for (int i = 0; i < 30; ++i) {
        QTest::keyClick(&view, Qt::Key_Minus);
        clock.advance(TileMapView::kZoomAnimationMs + 20);
    }
    EXPECT_DOUBLE_EQ(view.camera().zoom, 3);
    const double lon = view.camera().center.longitude;
    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_GT(view.camera().center.longitude, lon);
    EXPECT_TRUE(changes.last().at(1).toBool());
}
