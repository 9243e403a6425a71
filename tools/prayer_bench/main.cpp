// prayer_bench: two figures of the prayer tools, each against a plain Qt reference of the same run.
//  1. The map's frame while panning over cached tiles: one pan step of the tile map (a drag of a
//     few pixels) and its repaint, with every tile of the area already in memory (served once by
//     a local fake service on 127.0.0.1). Reference: a widget drawing the same number of 256-pixel
//     pixmaps at the same offsets.
//  2. The per-second countdown: one tick of the prayer controller and the day card's repaint of
//     its strip. Reference: a label's text set to the same countdown and repainted.
//   prayer_bench [--frames N] [--width W] [--height H]

#include "app/data/models/prayer_cities.model.h"
#include "app/data/repositories/prayer.repository.h"
#include "app/data/services/prayer.service.h"
#include "app/data/services/prayer_notification.service.h"
#include "app/infrastructure/helpers/build_settings_object.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/prayer/controllers/prayer.controller.h"
#include "app/presentation/prayer/widgets/prayer_day_card.h"
#include "app/presentation/prayer/widgets/prayer_widgets.h"
#include "platform/map/tile_map.view.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"
#include "tests/support/fake_service.h"
#include "tests/support/memory_storage.h"
#include "tools/bench/bench.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>

#include <cstdio>
#include <vector>

namespace {

using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;

// Makes a PNG whose colour depends on the seed: the hue is seed * 37 modulo 360, so seed 10 gives
// 370, which wraps to 10. The lines slope differently down the tile, for example the one starting
// at 48 ends at 336 - 256 = 80.
QByteArray pngTile(int seed) {
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((seed * 37) % 360, 40, 230));
    QPainter p(&image);
    p.setPen(Qt::gray);
    for (int i = 0; i < 256; i += 16) p.drawLine(0, i, 255, (i * 7) % 256);
    // Painting has to be finished before the image is encoded below.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The reference: the same pixmaps drawn at the same offsets, nothing else.
class PlainTiles : public QWidget {
public:
    // Decodes the tiles up front, so that a timed repaint pays for drawing them and not for
    // loading them.
    PlainTiles(int count, QSize size) {
        for (int i = 0; i < count; ++i) {
            QPixmap pm;
            pm.loadFromData(pngTile(i));
            tiles.push_back(pm);
        }
        resize(size);
    }
    // How far the grid has been moved, in pixels. Changing it paints nothing by itself; the caller
    // repaints afterwards.
    QPointF offset;

protected:
    // Draws a fixed grid shifted by the offset modulo one tile, so an offset of 300 moves it left
    // by 44. The spare columns and rows cover the edge this uncovers. The offset must not be
    // negative: fmod keeps the sign, and the grid would move right and leave a gap on the left.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xE9, 0xEB, 0xEE));
        const int cols = width() / 256 + 2;
        for (size_t i = 0; i < tiles.size(); ++i) {
            // At a width of 1280 there are 7 columns, so tile 9 lands in column 2 of row 1.
            const int c = int(i) % cols, r = int(i) / cols;
            p.drawPixmap(QPointF(c * 256 - std::fmod(offset.x(), 256.0), r * 256 - std::fmod(offset.y(), 256.0)), tiles[i]);
        }
    }

private:
    std::vector<QPixmap> tiles;
};

// Returns the number that follows the first occurrence of the name, or the fallback when the name
// is absent or is the last argument. A value that isn't a number becomes 0, not the fallback.
int argOf(const QStringList& args, const char* name, int fallback) {
    const int i = int(args.indexOf(QLatin1String(name)));
    return i >= 0 && i + 1 < args.size() ? args[i + 1].toInt() : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come before the application object, which picks its platform plugin when constructed.
    // A value set by the user is kept.
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ? qgetenv("QT_QPA_PLATFORM") : "offscreen");
    QApplication application(argc, argv);
    const QStringList args = application.arguments();
    const int frames = argOf(args, "--frames", 300);
    const QSize size(argOf(args, "--width", 1280), argOf(args, "--height", 820));
    app::AppTheme::loadFonts();
    app::AppTheme::instance().install();

    // 1. Panning over cached tiles.
    FakeService tiles;
    int served = 0;
    // The counter gives each answered request a new seed, so the tiles differ in content as real
    // ones would.
    tiles.on("GET", "/*", [&served](const FakeRequest&) { return FakeResponse::text(pngTile(served++), 200, "image/png"); });
    platform::TileMapOptions options;
    options.urlTemplate = QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(tiles.port());
    options.userAgent = "prayer_bench";
    options.memoryTiles = 1024;
    platform::TileMapView map(options, {21.4225, 39.8262}, 12);
    map.resize(size);
    map.show();
    QTest::qWaitForWindowExposed(&map);
    // Visit the whole path once so that every tile it shows is in memory.
    auto walk = [&](int n, bool back) {
        // With 300 steps the map moves 1800 pixels across and 600 down. Walking back takes the
        // same steps reversed, so the map ends where it began.
        for (int i = 0; i < n; ++i) {
            map.panBy(QPointF(back ? 6 : -6, back ? 2 : -2));
            map.repaint();  // asks for the tiles this step shows
            // Lets the outstanding requests finish every 20 steps, so they don't pile up behind
            // the pan.
            if (i % 20 == 0) FakeService::waitUntil([&] { return map.pendingTiles() == 0; }, 20000);
        }
    };
    for (int pass = 0; pass < 2; ++pass) {
        walk(frames, false);
        // The repaint inside the condition asks for the tiles at the current position first, so a
        // count of zero means that they have arrived and not that they were never requested.
        FakeService::waitUntil([&] { map.repaint(); return map.pendingTiles() == 0; }, 20000);
        walk(frames, true);
        FakeService::waitUntil([&] { map.repaint(); return map.pendingTiles() == 0; }, 20000);
    }
    // The difference from this count is printed with the results; zero there shows that the
    // measured pans were served from memory.
    const int requestsBefore = map.requestsMade();
    std::vector<double> panMs, plainMs;
    // Repeats the forward walk from the same starting point, now without waiting for tiles.
    // repaint() paints before it returns, so the painting falls inside the timed call.
    for (int i = 0; i < frames; ++i) {
        panMs.push_back(bench::msOf([&] {
            map.panBy(QPointF(-6, -2));
            map.repaint();
        }));
    }
    // Uses the same sums as PlainTiles::paintEvent: 1280x820 gives (5 + 2) * (3 + 2) = 35 tiles,
    // which fills its grid exactly.
    const int visibleTiles = (size.width() / 256 + 2) * (size.height() / 256 + 2);
    PlainTiles plain(visibleTiles, size);
    plain.show();
    QTest::qWaitForWindowExposed(&plain);
    for (int i = 0; i < frames; ++i) {
        plainMs.push_back(bench::msOf([&] {
            plain.offset += QPointF(6, 2);
            plain.repaint();
        }));
    }
    std::printf("map %dx%d, %d frames, %d tiles in memory, %d requests while measuring\n", size.width(), size.height(), frames,
                map.cachedTiles(), map.requestsMade() - requestsBefore);
    bench::reportRatio("map pan frame", panMs, "plain pixmaps", plainMs);

    // 2. The per-second countdown repaint.
    FakeService prayer;
    const QJsonObject day{{"Fajr", "05:12"}, {"Sunrise", "06:30"}, {"Dhuhr", "12:28"}, {"Asr", "15:48"}, {"Maghrib", "18:26"}, {"Isha", "19:56"}};
    const QJsonObject hijri{{"day", "16"}, {"month", QJsonObject{{"ar", "صفر"}}}, {"year", "1448"}};
    const QJsonObject gregorian{{"day", "07"}, {"month", QJsonObject{{"number", 3}}}, {"year", "2026"}};
    const QJsonObject answer{{"data", QJsonObject{{"timings", day}, {"date", QJsonObject{{"hijri", hijri}, {"gregorian", gregorian}}}}}};
    prayer.on("GET", "/v1/timings/*", [answer](const FakeRequest&) { return FakeResponse::json(answer); });
    prayer.on("GET", "/v1/qibla/*", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"data", QJsonObject{{"direction", 136.5}}}}); });
    // The clock is put in place before the controller is made, and the measured loop moves it by
    // hand, so no real seconds have to pass.
    platform::VirtualClock clock(QDateTime(QDate(2026, 3, 7), QTime(9, 0), Qt::UTC));
    platform::ScopedClock scoped(clock);
    auto storage = std::make_shared<testing_support::MemoryStorageProvider>();
    const app::BuildSettingsObject settings = app::BuildSettingsObject::local(prayer.port());
    app::HttpHelperImpl http(settings, storage.get());
    auto repository = std::make_shared<app::PrayerRepository>(&http, storage, settings.prayerHost);
    // Saved before the controller exists. Nothing below asks it to load a day; the wait relies on
    // it doing so by itself.
    repository->saveLocation(app::kPrayerCities[14]);
    auto& registry = platform::Registry::instance();
    auto* controller = registry.put(std::make_shared<app::PrayerController>(
        std::make_shared<app::PrayerService>(repository), std::make_shared<app::LocationService>(nullptr, settings),
        app::PrayerController::PlayerFactory{}, std::make_shared<app::PrayerNotificationService>(repository)));
    // Both parts are needed: not loading could also mean that no day has arrived, and the card is
    // to be measured with a day to show.
    FakeService::waitUntil([&] { return !controller->loading.peek() && controller->today.peek(); });
    QWidget host;
    host.setLayoutDirection(Qt::RightToLeft);
    host.resize(560, 360);
    auto* card = new app::PrayerDayCard(controller, false, &host);
    card->setGeometry(0, 0, 560, card->sizeHint().height());
    host.show();
    QTest::qWaitForWindowExposed(&host);
    std::vector<double> tickMs, labelMs;
    for (int i = 0; i < frames; ++i) {
        // The time covers whatever the controller does when the clock moves on by one tick, plus
        // the painting of the strip alone.
        tickMs.push_back(bench::msOf([&] {
            clock.advance(app::PrayerController::kTickMs);
            card->repaint(card->stripRect());
        }));
    }
    // Made after the ticks are measured, because it lies over the card's corner and could add to
    // its repaint. Being declared after the host, it is destroyed first and leaves the host's
    // children before the host deletes them.
    QLabel label(&host);
    label.setGeometry(0, 0, 200, 40);
    label.show();
    for (int i = 0; i < frames; ++i) {
        labelMs.push_back(bench::msOf([&] {
            // The seconds change on every step, so the label gets a new text each time, and the
            // formatting counts in the reference too.
            label.setText(app::formatCountdown(std::chrono::seconds(i)));
            label.repaint();
        }));
    }
    std::printf("countdown: %d ticks, the strip %dx%d of a %dx%d card\n", frames, card->stripRect().width(), card->stripRect().height(),
                card->width(), card->height());
    bench::reportRatio("countdown tick", tickMs, "label repaint", labelMs);
    // The registry is not a local of main, so it is emptied here, while the HTTP helper, the
    // storage and the clock behind the controller still exist.
    registry.reset();
    return 0;
}
