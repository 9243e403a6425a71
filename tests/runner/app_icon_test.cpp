// The app's icon as the build draws it: one image per size for the window and the desktop
// entry, and the same images in the .ico of the Windows resource script.
#include "fake_environment.h"
#include "runner/app_icon.h"
#include "runner/engine_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include "test_dirs.h"

using namespace host;

namespace {

// This is the folder handed to LoadAppIcon; the .ico test also reads the PNG files in its app_icon
// subfolder.
QString builtAssets() { return testdirs::data() + QStringLiteral("/assets"); }

// Counts the pixels near a colour.
int pixelsNear(const QImage& image, QColor want) {
    // A pixel counts when it is almost opaque and each colour channel is at most 11 away from the
    // wanted one, so strongly blended edge pixels are left out.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 250 && std::abs(c.red() - want.red()) < 12 && std::abs(c.green() - want.green()) < 12 &&
                std::abs(c.blue() - want.blue()) < 12)
                ++n;
        }
    return n;
}

}  // namespace

TEST(AppIcon, IsTheMarkOnATileAtEverySize) {
    const QIcon icon = LoadAppIcon(builtAssets());
    QList<QSize> want;
    for (int size : kAppIconSizes) want << QSize(size, size);
    // The lists are compared in order, so the icon has to report its sizes in the order of
    // kAppIconSizes. An ASSERT is used because the checks below need the 256 pixel image.
    ASSERT_EQ(icon.availableSizes(), want);
    const QImage big = icon.pixmap(QSize(256, 256)).toImage();
    ASSERT_EQ(big.size(), QSize(256, 256));
    EXPECT_EQ(big.pixelColor(0, 0).alpha(), 0) << "the corners are round";
    // A quarter of the image is 16384 pixels, a loose lower bound that leaves room for the mark
    // and the transparent corners.
    EXPECT_GT(pixelsNear(big, Qt::white), 256 * 256 / 4) << "the tile";
    // The mark's three jewels and its ink.
    EXPECT_GT(pixelsNear(big, QColor(0x43, 0x63, 0xD8)), 50);
    EXPECT_GT(pixelsNear(big, QColor(0xF2, 0x5D, 0x5A)), 50);
    EXPECT_GT(pixelsNear(big, QColor(0x3C, 0xB4, 0x4B)), 20);
    EXPECT_GT(pixelsNear(big, QColor(0x1E, 0x1E, 0x1E)), 1000);
    // A folder without the images gives no icon rather than a broken one.
    QTemporaryDir empty;
    EXPECT_TRUE(LoadAppIcon(empty.path()).isNull());
}

TEST(AppIcon, TheWindowsIconHoldsTheSameImagesAt32Bits) {
    QFile file(testdirs::binary() + QStringLiteral("/generated/tavrel/tavrel.ico"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray ico = file.readAll();
    const auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(ico.constData() + at); };
    const auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(ico.constData() + at); };
    // The readers above do no bounds check, so the six header bytes must exist before the fields
    // are read.
    ASSERT_GE(ico.size(), 6);
    EXPECT_EQ(u16(0), 0);
    EXPECT_EQ(u16(2), 1) << "an icon, not a cursor";
    // The loop below walks one directory entry per size and would read the wrong bytes if the
    // counts differed.
    ASSERT_EQ(u16(4), kAppIconSizes.size());
    for (std::size_t i = 0; i < kAppIconSizes.size(); ++i) {
        // The directory follows the 6 byte header with 16 bytes per entry, so the third entry (i =
        // 2) starts at 6 + 32 = 38.
        const qsizetype entry = 6 + 16 * qsizetype(i);
        const int size = kAppIconSizes[i];
        // Width and height have one byte each. 256 does not fit and is stored as 0, while 128 is
        // stored as itself, which is why the byte is read unsigned.
        EXPECT_EQ(quint8(ico[entry]), size == 256 ? 0 : size);
        EXPECT_EQ(quint8(ico[entry + 1]), size == 256 ? 0 : size);
        EXPECT_EQ(u16(entry + 6), 32) << size;
        // The entry holds the image's length at +8 and its offset in the file at +12; mid() takes
        // the offset first.
        const QByteArray bytes = ico.mid(u32(entry + 12), u32(entry + 8));
        const QImage image = QImage::fromData(bytes, "PNG");
        EXPECT_EQ(image.size(), QSize(size, size));
        QFile png(builtAssets() + QStringLiteral("/app_icon/tavrel-%1.png").arg(size));
        ASSERT_TRUE(png.open(QIODevice::ReadOnly));
        EXPECT_EQ(png.readAll(), bytes) << "the window's image of " << size;
    }
}

TEST(AppIcon, TheMainWindowCarriesIt) {
    host::testing::FakeEnvironment env;
    env.withFrame = false;
    // The fake has to be in place before the window is built, and it is taken out again after the
    // inner scope has destroyed the window.
    setWindowServicesForTesting(&env);
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("data"));
    ASSERT_TRUE(QFile::copy(testdirs::binary() + QStringLiteral("/tests/host_fixture/fixture_app.so"), dir.filePath("data/app.so")));
    // The application icon is global to the test binary, so the old one is kept and put back for
    // the tests that follow.
    const QIcon before = QApplication::windowIcon();
    QApplication::setWindowIcon(LoadAppIcon(builtAssets()));
    {
        EngineWindow window(engine::EngineProject(dir.filePath("data")));
        ASSERT_TRUE(window.Create("Tavrel | Ostrel", {1280, 860}, {360, 600}));
        EXPECT_EQ(window.GetHandle()->windowIcon().availableSizes().size(), int(kAppIconSizes.size()));
        EXPECT_EQ(env.classIcons, 1);
    }
    QApplication::setWindowIcon(before);
    setWindowServicesForTesting(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
