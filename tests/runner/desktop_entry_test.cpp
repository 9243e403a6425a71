/*
 * Runs the install script under bash in a throwaway home folder and then reads back what it wrote:
 * the desktop entry, the themed icons and the default handler for the link scheme. The environment
 * is built from nothing, so the script sees the temporary folders and not those of the user
 * running the tests.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include "test_dirs.h"

namespace {

QString readAll(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as empty, so a missing one fails the contains() checks.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

TEST(DesktopEntry, RegistersTheLinkSchemeForTheCurrentUser) {
    QTemporaryDir home;
    QDir().mkpath(home.filePath("config"));
    QFile list(home.filePath("config/mimeapps.list"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("[Default Applications]\nx-scheme-handler/tavrel=old.desktop\ntext/html=web.desktop\n");
    // Closing flushes the old handler to disk before the script looks at the file.
    list.close();

    QProcess p;
    QProcessEnvironment env;
    env.insert("PATH", "/usr/bin:/bin");  // xdg-mime may or may not be there; both roads end the same
    env.insert("HOME", home.path());
    env.insert("XDG_DATA_HOME", home.filePath("share"));
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    p.setProcessEnvironment(env);
    p.start("bash", {(testdirs::source() + QStringLiteral("/scripts/install-desktop-entry.sh")), (testdirs::binary() + QStringLiteral("/tavrel"))});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();

    const QString entry = readAll(home.filePath("share/applications/tavrel.desktop"));
    EXPECT_TRUE(entry.contains("MimeType=x-scheme-handler/tavrel;"));
    // arg() fills %1 and leaves %u alone, since that is no numbered marker; it must reach the
    // entry literally.
    EXPECT_TRUE(entry.contains(QStringLiteral("Exec=\"%1\" %u").arg(QDir::cleanPath((testdirs::binary() + QStringLiteral("/tavrel"))))));
    EXPECT_TRUE(entry.contains("Name=Tavrel | Ostrel"));
    // The app's icon, at every size the build drew, in the user's icon theme.
    EXPECT_TRUE(entry.contains("\nIcon=tavrel\n")) << entry.toStdString();
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        // Both markers take the same number, as in 16x16. An unreadable image has an empty size
        // and fails the check.
        const QImage icon(home.filePath(QStringLiteral("share/icons/hicolor/%1x%1/apps/tavrel.png").arg(size)));
        EXPECT_EQ(icon.size(), QSize(size, size)) << size;
    }
    const QString mime = readAll(home.filePath("config/mimeapps.list"));
    EXPECT_TRUE(mime.contains("x-scheme-handler/tavrel=tavrel.desktop")) << mime.toStdString();
    EXPECT_FALSE(mime.contains("old.desktop"));
}
