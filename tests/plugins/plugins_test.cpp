#include "plugin_harness.h"

#include "plugins/audio_libraries/audio_libraries_plugin.h"
#include "plugins/cloud/cloud_plugins.h"
#include "plugins/connectivity/connectivity_plugin.h"
#include "plugins/deep_links/deep_links_plugin.h"
#include "plugins/first_frame.h"
#include "plugins/gallery_saver/gallery_saver_plugin.h"
#include "plugins/geolocation/geolocation_plugin.h"
#include "plugins/native_plugins.h"
#include "plugins/share/share_plugin.h"
#include "plugins/url_launcher/url_launcher_plugin.h"
#include "platform/modules/lazy_module.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QNmeaPositionInfoSource>
#include <QTemporaryDir>
#include <QWidget>

using namespace plugins;
using plugins::testing::Harness;
using testing_support::spinUntil;

namespace {

// A monitor whose answer the test sets by hand. The changed signal carries no kinds, so a test
// sets the list first and emits afterwards; the listener then asks currentKinds for the new value.
class FakeMonitor : public ConnectivityMonitor {
public:
    QStringList kinds{"wifi"};
    QStringList currentKinds() const override { return kinds; }
};

// Encodes a small red square in memory, giving the gallery tests bytes that really decode as an
// image. The buffer writes into the array without owning it, so the array is declared first and
// outlives the buffer.
QByteArray pngBytes() {
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

// The table follows the order of nativePlugins(), because entries are compared by index. The
// saveImage row sends bytes that are no image and still expects success: that refusal is reported
// inside the answer map, not as a channel error.
TEST(NativePlugins, EachOfTheNineAnswersOnItsOwnChannel) {
    Harness h;
    for (const NativePlugin& p : nativePlugins()) p.registerWith(h.registrar(p.name));
    struct Case { const char* channel; const char* method; QVariant args; };
    const Case cases[] = {
        {kDeepLinksChannel, "getInitialLink", {}},
        {kConnectivityChannel, "check", {}},
        {kCloudAuthChannel, "initialize", QVariantMap{}},
        {kCloudCoreChannel, "initializeCore", {}},
        {kGallerySaverChannel, "saveImage", QVariantMap{{"bytes", QByteArray("no image")}}},
        {kGeolocationChannel, "checkPermission", {}},
        {kAudioLibrariesChannel, "libmpvPath", {}},
        {kShareChannel, "shareText", QVariantMap{{"text", "سلام"}}},
        {kUrlLauncherChannel, "canLaunch", QVariantMap{{"url", "https://example.org"}}},
    };
    // Asserted and not merely expected, since the loop below uses one index for both lists and a
    // shorter plugin list would be read past its end.
    ASSERT_EQ(std::size(cases), nativePlugins().size());
    QStringList channels;
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_STREQ(nativePlugins()[i].channel, cases[i].channel);
        channels << cases[i].channel;
        const auto r = h.call(cases[i].channel, cases[i].method, cases[i].args);
        EXPECT_TRUE(r.isSuccess()) << cases[i].channel << " " << r.errorInfo().code.toStdString();
    }
    // removeDuplicates returns how many entries it dropped, so 0 means that no two plugins share a
    // channel.
    EXPECT_EQ(channels.removeDuplicates(), 0);
    EXPECT_EQ(h.engine->pluginNames().size(), 9);
}

// Options such as --verbose are passed over and the first acceptable link wins, even when another
// follows it. A file URL, plain words and a web scheme without a host give nullopt, which is
// distinct from an empty string.
TEST(DeepLinks, LinkFromTheArguments) {
    struct Case { QStringList args; std::optional<QString> want; };
    const Case cases[] = {
        {{}, std::nullopt},
        {{"--verbose", "tavrel://roots/كتب"}, QStringLiteral("tavrel://roots/كتب")},
        {{"https://tavrel.example/roots/x", "tavrel://quran"}, QStringLiteral("https://tavrel.example/roots/x")},
        {{"file:///etc/passwd", "plain words"}, std::nullopt},
        {{"http:no-host"}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(linkFromArguments(c.args), c.want) << c.args.join(' ').toStdString();
}

// The start argument is returned by getInitialLink and is not repeated on the event stream, which
// carries the later links alone.
TEST(DeepLinks, InitialLinkAndLaterLinksInOrderEvenBeforeTheAppListens) {
    Harness h({"--x", "tavrel://roots/رحم"});
    RegisterDeepLinksPlugin(h.registrar(kDeepLinksPluginName));
    EXPECT_EQ(h.call(kDeepLinksChannel, "getInitialLink").value().toString(), "tavrel://roots/رحم");

    QWidget window;
    // The callback plays the transport between two instances: what the sending side packs as tag
    // and bytes goes straight into this engine as a window event. A result of true means that a
    // plugin consumed the event.
    HandOffToRunningInstance([&](quint32 tag, const QByteArray& data) {
        engine::CopyDataEvent event(tag, data);
        EXPECT_EQ(h.engine->handleTopLevelWindowEvent(&window, &event), std::optional<bool>(true));
        return true;
    }, {"tavrel://roots/first"});
    // Nobody is subscribed yet, so this link and the one before it have to be held back and then
    // delivered in order of arrival.
    EXPECT_TRUE(deliverIncomingLink("tavrel://roots/second"));

    engine::EventSubscription links(h.app(), kDeepLinksEventsChannel);
    QStringList seen;
    QObject::connect(&links, &engine::EventSubscription::event, [&](const QVariant& v) { seen << v.toString(); });
    ASSERT_TRUE(spinUntil([&] { return seen.size() == 2; }));
    // With the subscription already running, this covers direct delivery after the held links have
    // been flushed.
    deliverIncomingLink("tavrel://roots/third");
    ASSERT_TRUE(spinUntil([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen, (QStringList{"tavrel://roots/first", "tavrel://roots/second", "tavrel://roots/third"}));

    // A tag that no plugin recognises yields nullopt, not false, so the event stays unclaimed.
    engine::CopyDataEvent foreign(1, "x");
    EXPECT_EQ(h.engine->handleTopLevelWindowEvent(&window, &foreign), std::nullopt);
}

TEST(Connectivity, ReportsKindsAndTheirChanges) {
    Harness h;
    auto monitor = std::make_unique<FakeMonitor>();
    // The raw pointer is taken before ownership moves into the plugin, and is used only while the
    // Harness is still alive.
    FakeMonitor* fake = monitor.get();
    RegisterConnectivityPlugin(h.registrar(kConnectivityPluginName), std::move(monitor));
    EXPECT_EQ(h.call(kConnectivityChannel, "check").value().toStringList(), QStringList{"wifi"});

    engine::EventSubscription changes(h.app(), kConnectivityEventsChannel);
    QList<QStringList> seen;
    QObject::connect(&changes, &engine::EventSubscription::event, [&](const QVariant& v) { seen << v.toStringList(); });
    h.call(kConnectivityChannel, "check");  // calls arrive in order: the stream is listened to now
    // The kinds are replaced again right after the first signal, without a turn of the event loop.
    // Seeing "none" first therefore requires the list to be read while the signal is being
    // emitted; a delayed read would report the second list twice.
    fake->kinds = {"none"};
    emit fake->changed();
    fake->kinds = {"ethernet", "vpn"};
    emit fake->changed();
    ASSERT_TRUE(spinUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen[0], QStringList{"none"});
    EXPECT_EQ(seen[1], (QStringList{"ethernet", "vpn"}));
}

TEST(Connectivity, TheSystemMonitorCountsAsOnlineUntilTheFirstFrameThenAlwaysNamesAKind) {
    // The only test that shows the first frame: the deferral is once per process.
    auto monitor = makeSystemConnectivityMonitor();
    EXPECT_EQ(monitor->currentKinds(), QStringList{"other"});
    QStringList order;
    // Trace of the order: this callback is queued, "before" is added, firstFrameShown runs the
    // queue and adds "deferred", and the last callback runs at once because the frame has been
    // shown. No event loop turns in between, so all of it happens synchronously.
    deferUntilFirstFrame([&] { order << "deferred"; });
    order << "before";
    firstFrameShown();
    deferUntilFirstFrame([&] { order << "after"; });
    EXPECT_EQ(order, (QStringList{"before", "deferred", "after"}));

    const QStringList kinds = monitor->currentKinds();
    ASSERT_EQ(kinds.size(), 1);
    // The real answer depends on the machine running the test, so any name in this vocabulary will
    // do, but there must be exactly one.
    const QStringList known{"mobile", "wifi", "ethernet", "vpn", "bluetooth", "satellite", "other", "none"};
    EXPECT_TRUE(known.contains(kinds.first()));
}

TEST(Cloud, InitialisationIsAnsweredAndNothingElse) {
    Harness h;
    RegisterCloudAuthPlugin(h.registrar(kCloudAuthPluginName));
    RegisterCloudCorePlugin(h.registrar(kCloudCorePluginName));
    EXPECT_EQ(h.call(kCloudCoreChannel, "initializeCore").value().toList().size(), 0);
    // Of the four options two come back: the unknown key "evil" and the appId given as a number
    // are left out of the echoed map.
    const auto app = h.call(kCloudCoreChannel, "initializeApp",
                            QVariantMap{{"appName", "[DEFAULT]"},
                                        {"options", QVariantMap{{"apiKey", "k"}, {"projectId", "p"}, {"evil", "x"}, {"appId", 5}}}});
    ASSERT_TRUE(app.isSuccess());
    EXPECT_EQ(app.value().toMap().value("name").toString(), "[DEFAULT]");
    EXPECT_EQ(app.value().toMap().value("options").toMap(), (QVariantMap{{"apiKey", "k"}, {"projectId", "p"}}));
    // Two different refusals: sign-in gives an error with a code the app can handle, while
    // deleteApp is reported as a method that does not exist.
    EXPECT_EQ(h.call(kCloudAuthChannel, "signInWithEmailAndPassword").errorInfo().code, "unavailable");
    EXPECT_EQ(h.call(kCloudCoreChannel, "deleteApp").kind(), engine::MethodResult::Kind::NotImplemented);
}

TEST(GallerySaver, SavesImagesUnderSafeNames) {
    QTemporaryDir pictures;
    Harness h;
    RegisterGallerySaverPlugin(h.registrar(kGallerySaverPluginName), pictures.path());
    // The name tries to climb out of the folder. Only its last segment is kept and the extension
    // is added, so "../../etc/card" becomes card.png inside the pictures folder.
    const auto first = h.call(kGallerySaverChannel, "saveImage", QVariantMap{{"bytes", pngBytes()}, {"name", "../../etc/card"}});
    ASSERT_TRUE(first.value().toMap().value("isSuccess").toBool());
    EXPECT_EQ(first.value().toMap().value("filePath").toString(), pictures.filePath("card.png"));
    // The same resulting name again: the existing file is kept and the new one gets a counter,
    // "card (1).png".
    const auto second = h.call(kGallerySaverChannel, "saveImage", QVariantMap{{"bytes", pngBytes()}, {"name", "card"}});
    EXPECT_EQ(second.value().toMap().value("filePath").toString(), pictures.filePath("card (1).png"));
    // Decoding the file from disk shows that a complete image was written, not just that a path
    // was reported.
    EXPECT_FALSE(QImage(pictures.filePath("card (1).png")).isNull());
    const auto junk = h.call(kGallerySaverChannel, "saveImage", QVariantMap{{"bytes", QByteArray("not an image")}});
    EXPECT_FALSE(junk.value().toMap().value("isSuccess").toBool());
    EXPECT_FALSE(h.call(kGallerySaverChannel, "saveFile", QVariantMap{{"path", "relative.png"}}).value().toMap().value("isSuccess").toBool());

    struct Case { QString in; QString want; };
    // Both kinds of slash separate segments, leading dots go, letters beyond ASCII and spaces
    // stay, and ":" and "*" turn into underscores. An extension already there is replaced, so
    // photo.PNG becomes photo.png and not photo.PNG.png.
    for (const Case& c : {Case{"a/b\\c", "c.png"}, Case{"..hidden", "hidden.png"}, Case{"آية ١", "آية ١.png"},
                          Case{"x:y*z", "x_y_z.png"}, Case{"photo.PNG", "photo.png"}})
        EXPECT_EQ(safeImageFileName(c.in, "png"), c.want) << c.in.toStdString();
    // An empty name gets a generated one, of which just the prefix is checked.
    EXPECT_TRUE(safeImageFileName("", "png").startsWith("tavrel_"));
}

TEST(GallerySaver, AFolderThatCannotBeWrittenIsAnAccessRefusal) {
    QTemporaryDir parent;
    const QString locked = parent.filePath("locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    // Read and execute without write: the folder can be listed and entered, but no file can be
    // created in it.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // A privileged user such as root can write in spite of the permission bits, and then the
    // refusal under test could not occur.
    if (QFileInfo(locked).isWritable()) GTEST_SKIP() << "running with rights that ignore folder permissions";
    Harness h;
    RegisterGallerySaverPlugin(h.registrar(kGallerySaverPluginName), locked);
    const QVariantMap answer = h.call(kGallerySaverChannel, "saveImage", QVariantMap{{"bytes", pngBytes()}, {"name", "card"}}).value().toMap();
    EXPECT_FALSE(answer.value("isSuccess").toBool());
    EXPECT_EQ(answer.value("errorKind").toString(), "accessDenied");
    // Write access is restored so that the next failure comes from the bytes alone; it must be
    // classed as "other", not as a refusal by the folder.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QVariantMap junk = h.call(kGallerySaverChannel, "saveImage", QVariantMap{{"bytes", QByteArray("x")}}).value().toMap();
    EXPECT_EQ(junk.value("errorKind").toString(), "other");
}

TEST(Geolocation, PositionsAndPermissionStates) {
    QTemporaryDir dir;
    const QString log = dir.filePath("track.nmea");
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // NMEA writes degrees and minutes together: 2125.4000 N is 21 + 25.4/60 = 21.4233, and
    // 03949.6000 E is 39 + 49.6/60 = 39.8267, the values expected below.
    f.write("$GPRMC,120000.000,A,2125.4000,N,03949.6000,E,0.0,0.0,010126,,,A*68\r\n"
            "$GPGGA,120000.000,2125.4000,N,03949.6000,E,1,08,1.0,300.0,M,0.0,M,,*64\r\n"
            "$GPRMC,120001.000,A,2125.4000,N,03949.6000,E,0.0,0.0,010126,,,A*69\r\n");
    // Closing flushes the sentences to disk before the source opens the same path for reading.
    f.close();
    Harness h;
    // The path is captured by value, so the factory does not depend on when it is called. The
    // parent owns the source and the source owns the file, which keeps the device alive as long as
    // its reader.
    RegisterGeolocationPlugin(h.registrar(kGeolocationPluginName), [log](QObject* parent) -> QGeoPositionInfoSource* {
        auto* source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode, parent);
        auto* file = new QFile(log, source);
        file->open(QIODevice::ReadOnly);
        source->setDevice(file);
        return source;
    });
    EXPECT_EQ(h.call(kGeolocationChannel, "checkPermission").value().toString(), "whileInUse");
    EXPECT_TRUE(h.call(kGeolocationChannel, "isLocationServiceEnabled").value().toBool());
    // Simulation mode replays the log in real time, so the request gets a limit of two seconds
    // instead of an immediate answer.
    const auto pos = h.call(kGeolocationChannel, "getCurrentPosition", QVariantMap{{"timeLimitMs", 2000}});
    ASSERT_TRUE(pos.isSuccess()) << pos.errorInfo().code.toStdString();
    EXPECT_NEAR(pos.value().toMap().value("latitude").toDouble(), 21.4233, 1e-3);
    EXPECT_NEAR(pos.value().toMap().value("longitude").toDouble(), 39.8267, 1e-3);

    Harness none;
    // A factory that returns null stands for a system without a position source. The queries still
    // succeed with neutral values; asking for a position is what gives an error.
    RegisterGeolocationPlugin(none.registrar(kGeolocationPluginName), [](QObject*) { return nullptr; });
    EXPECT_EQ(none.call(kGeolocationChannel, "checkPermission").value().toString(), "unableToDetermine");
    EXPECT_FALSE(none.call(kGeolocationChannel, "isLocationServiceEnabled").value().toBool());
    EXPECT_EQ(none.call(kGeolocationChannel, "getCurrentPosition").errorInfo().code, "location_services_disabled");
}

TEST(Geolocation, WithoutItsModuleTheChannelAnswersAsASystemWithoutAPositionSource) {
    // The backend comes from a module loaded on the first call; a broken installation without
    // it still answers every method.
    Harness h;
    int made = 0;
    // Spelling out the function type selects registration with a backend factory, not the position
    // source factory used in the test above. It returns an empty pointer, as when the module
    // cannot be loaded, and counts how often it is asked.
    RegisterGeolocationPlugin(h.registrar(kGeolocationPluginName), std::function<std::unique_ptr<GeolocationBackend>()>([&] {
        ++made;
        return std::unique_ptr<GeolocationBackend>();
    }));
    EXPECT_EQ(made, 0);  // nothing is loaded before the first call
    EXPECT_EQ(h.call(kGeolocationChannel, "checkPermission").value().toString(), "unableToDetermine");
    EXPECT_EQ(h.call(kGeolocationChannel, "requestPermission").value().toString(), "unableToDetermine");
    EXPECT_FALSE(h.call(kGeolocationChannel, "isLocationServiceEnabled").value().toBool());
    const auto last = h.call(kGeolocationChannel, "getLastKnownPosition");
    EXPECT_TRUE(last.isSuccess());
    // No known position is a success with an invalid value, unlike getCurrentPosition below, which
    // fails with a code.
    EXPECT_FALSE(last.value().isValid());
    EXPECT_EQ(h.call(kGeolocationChannel, "getCurrentPosition").errorInfo().code, "location_services_disabled");
    EXPECT_EQ(h.call(kGeolocationChannel, "nothing").kind(), engine::MethodResult::Kind::NotImplemented);
    // Six calls have been made by now, so the empty result is remembered as well and loading is
    // not retried.
    EXPECT_EQ(made, 1);  // asked once

    // The installed module is there for the host's own registration.
    EXPECT_NE(platform::moduleFunction(QStringLiteral("tavrel_geolocation"), "tavrel_geolocation_backend"), nullptr);
}

TEST(Share, TextToTheClipboardAndFilesRevealed) {
    QTemporaryDir dir;
    const QString file = dir.filePath("card.png");
    // Opening for writing creates an empty file, and the temporary object closes it at the end of
    // the statement. Sharing needs the file to exist, not to have content.
    QFile(file).open(QIODevice::WriteOnly);
    Harness h;
    QList<QUrl> revealed;
    RegisterSharePlugin(h.registrar(kSharePluginName), [&](const QUrl& u) { revealed << u; return true; });
    ASSERT_TRUE(h.call(kShareChannel, "shareText", QVariantMap{{"text", "كتب"}, {"subject", "جذر"}}).isSuccess());
    // The subject comes first, on a line of its own, followed by the text.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "جذر\nكتب");
    const auto shared = h.call(kShareChannel, "shareFiles", QVariantMap{{"paths", QStringList{file}}});
    ASSERT_TRUE(shared.isSuccess());
    ASSERT_EQ(revealed.size(), 1);
    // The folder holding the file is what gets revealed, not the file itself.
    EXPECT_EQ(revealed.first(), QUrl::fromLocalFile(dir.path()));
    // A relative path and an absolute path to a missing file are refused with the same code, and
    // neither reaches the reveal callback, so the count stays at 1.
    EXPECT_EQ(h.call(kShareChannel, "shareFiles", QVariantMap{{"paths", QStringList{"card.png"}}}).errorInfo().code, "invalid_path");
    EXPECT_EQ(h.call(kShareChannel, "shareFiles", QVariantMap{{"paths", QStringList{dir.filePath("missing.png")}}}).errorInfo().code, "invalid_path");
    EXPECT_EQ(revealed.size(), 1);
}

TEST(UrlLauncher, OnlyWebAndMailGoOutAndOwnLinksGoToTheDeepLinks) {
    struct Case { const char* url; UrlRoute want; };
    // Schemes match regardless of case, as HTTP shows. Windows paths are listed in both slash
    // styles and with a drive letter, which a URL parser could take for a scheme. A permitted
    // scheme with nothing behind it, such as a bare "mailto:", is refused too.
    const Case cases[] = {
        {"https://tavrel.example/x", UrlRoute::System}, {"HTTP://example.org", UrlRoute::System},
        {"mailto:support@tavrel.example", UrlRoute::System}, {"tavrel://roots/x", UrlRoute::DeepLink},
        {"file:///etc/passwd", UrlRoute::Refused}, {"\\\\server\\share\\x.exe", UrlRoute::Refused},
        {"//server/share", UrlRoute::Refused}, {"C:\\Windows\\notepad.exe", UrlRoute::Refused},
        {"javascript:alert(1)", UrlRoute::Refused}, {"ms-settings:", UrlRoute::Refused}, {"https://", UrlRoute::Refused},
        {"mailto:", UrlRoute::Refused}, {"", UrlRoute::Refused}, {"smb://host/x", UrlRoute::Refused},
    };
    for (const Case& c : cases) EXPECT_EQ(routeForUrl(c.url), c.want) << c.url;

    Harness h;
    QList<QUrl> opened;
    // Both plugins are registered on the same engine, because a launched link of the app's own
    // scheme comes out on the deep link event stream.
    RegisterDeepLinksPlugin(h.registrar(kDeepLinksPluginName));
    RegisterUrlLauncherPlugin(h.registrar(kUrlLauncherPluginName), [&](const QUrl& u) { opened << u; return true; });
    EXPECT_TRUE(h.call(kUrlLauncherChannel, "launch", QVariantMap{{"url", "https://example.org/a"}}).value().toBool());
    EXPECT_FALSE(h.call(kUrlLauncherChannel, "launch", QVariantMap{{"url", "file:///etc/passwd"}}).value().toBool());
    EXPECT_FALSE(h.call(kUrlLauncherChannel, "canLaunch", QVariantMap{{"url", "\\\\srv\\x"}}).value().toBool());
    // Exactly one URL reached the opener: the refused launch did not, and canLaunch opens nothing.
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://example.org/a")});

    engine::EventSubscription links(h.app(), kDeepLinksEventsChannel);
    QStringList seen;
    QObject::connect(&links, &engine::EventSubscription::event, [&](const QVariant& v) { seen << v.toString(); });
    // The launch counts as successful although the system opener is not used; the link arrives as
    // an event, and the opened list still has one entry at the end.
    EXPECT_TRUE(h.call(kUrlLauncherChannel, "launch", QVariantMap{{"url", "tavrel://heatmap"}}).value().toBool());
    ASSERT_TRUE(spinUntil([&] { return seen.size() == 1; }));
    EXPECT_EQ(seen.first(), "tavrel://heatmap");
    EXPECT_EQ(opened.size(), 1);
}

namespace {
// On Linux this file lists what is mapped into the current process, so a loaded library shows up
// by its file name. If the file cannot be opened the answer is false.
bool libmpvMapped() {
    QFile maps("/proc/self/maps");
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libmpv");
}
}  // namespace

TEST(AudioLibraries, FindsLibmpvOnDiskWithoutLoadingIt) {
    // Checked first, because a library that is already mapped would make the check after the
    // search say nothing about the search itself.
    if (libmpvMapped()) GTEST_SKIP() << "libmpv is already loaded in this process";
    const QString path = findLibmpv();
    EXPECT_FALSE(libmpvMapped()) << "finding the library must not load it";
    // A machine without the library is a valid case: the search then returns an empty path and
    // there is nothing more to check.
    if (path.isEmpty()) return;
    EXPECT_TRUE(QFileInfo(path).isAbsolute()) << path.toStdString();
    EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
    // The trailing dot demands a versioned file name, so a plain libmpv.so does not pass.
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith("libmpv.so.")) << path.toStdString();
}

TEST(AudioLibraries, TellsWhereLibmpvIs) {
    Harness h;
    RegisterAudioLibrariesPlugin(h.registrar(kAudioLibrariesPluginName));
    const auto r = h.call(kAudioLibrariesChannel, "libmpvPath");
    ASSERT_TRUE(r.isSuccess());
    const QString path = r.value().toMap().value("path").toString();
    // The channel must agree with a direct search, including when both are empty because the
    // library is not installed.
    EXPECT_EQ(path, findLibmpv());
    if (!path.isEmpty()) {
        EXPECT_TRUE(path.contains("mpv"));
    }
}
