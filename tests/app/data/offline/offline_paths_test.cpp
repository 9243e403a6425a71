/*
 * Checks the path rules of the offline store: the relative forms, the accepted folder names and
 * surah numbers, which paths resolve, how request paths encode a value, and how deletion treats
 * links. Two tests build real folders and links below env.support, since a link can only be judged
 * on disk; the others compare plain values and touch no files.
 */
#include "app/data/models/offline/offline_asset_kind.h"
#include "app/data/offline/offline_paths.h"
#include "app/infrastructure/errors/exceptions.h"
#include "offline_test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace app;

TEST(OfflinePaths, RelativeForms) {
    EXPECT_EQ(OfflinePaths::relativeIncomingDir(), "offline/incoming");
    EXPECT_EQ(OfflinePaths::relativeAudioDir("qf_7", "2"), "offline/audio/qf_7/2");
    EXPECT_EQ(OfflinePaths::relativeAudioFile("qf_7", "2", "mp3"), "offline/audio/qf_7/2.mp3");
}

TEST(OfflinePaths, ReciterFoldersOfTheKnownFormOnly) {
    for (const char* ok : {"qf_7", "everyayah_Abdul_Basit_Murattal_64kbps", "mp3quran_123", "everyayah_a.b-c"})
        EXPECT_TRUE(OfflinePaths::isValidReciterDir(QString::fromLatin1(ok))) << ok;
    // The single dot in "everyayah_a.b-c" passes, while "qf_.." and names with a slash or
    // backslash do not. A prefix without an id ("qf_") and an unknown prefix ("zz_7") fail too.
    for (const char* bad : {"", "unknown", "../x", "qf_", "qf_7/..", "qf_../x", "zz_7", "qf_7/x", "/tmp", "qf_a\\b", "qf_.."})
        EXPECT_FALSE(OfflinePaths::isValidReciterDir(QString::fromLatin1(bad))) << bad;
    EXPECT_FALSE(OfflinePaths::isValidSurah(0));
    EXPECT_TRUE(OfflinePaths::isValidSurah(114));
    EXPECT_FALSE(OfflinePaths::isValidSurah(115));
}

TEST(OfflinePaths, ResolutionStaysInsideTheOfflineFolder) {
    offline_test::Env env(false);
    QDir().mkpath(env.support + "/offline/audio");
    QDir().mkpath(env.support + "/outside");
    // The path through qf_9 looks well formed, so only following the link on disk shows that it
    // ends in "outside".
    ASSERT_TRUE(QFile::link(env.support + "/outside", env.support + "/offline/audio/qf_9"));
    struct Case {
        QString path;
        bool allowAbsolute;
        bool inside;
    };
    // The folder itself does not count as inside, with or without its slash. One absolute path
    // appears twice, so the flag alone decides it. "/offlinex/a" shares the leading text of the
    // offline folder, which a comparison without the separator would accept.
    const Case cases[] = {
        {"offline/audio/qf_7/2.mp3", false, true},
        {"offline/incoming/incoming_1.bin", false, true},
        {"offline", false, false},
        {"offline/", false, false},
        {"offline/../offline.db", false, false},
        {"offline/audio/../../x", false, false},
        {"../offline/x", false, false},
        {"", false, false},
        {"offline/audio/qf_9/2.mp3", false, false},  // a link that leads outside
        {env.support + "/offline/audio/qf_7/2.mp3", false, false},
        {env.support + "/offline/audio/qf_7/2.mp3", true, true},
        {env.support + "/offlinex/a", true, false},
        {"/etc/passwd", true, false},
    };
    for (const auto& c : cases) {
        auto resolved = OfflinePaths::resolveInsideOffline(c.path, c.allowAbsolute);
        EXPECT_EQ(resolved.has_value(), c.inside) << c.path.toStdString();
    }
}

// Download paths of the packs: every outside value is one encoded segment.
TEST(OfflinePaths, DownloadPathsEncodeTheirValueAsOneSegment) {
    EXPECT_EQ(offlineTopicIndexDownloadPath("7"), "/v2/root-topics/by-index/7");
    EXPECT_EQ(offlineDefinitionSourceDownloadPath("12"), "/v3/source/books/download/12");
    EXPECT_EQ(offlineTafsirBookDownloadPath("a/b"), "/v3/tafsir/books/download/a%2Fb");
    EXPECT_EQ(offlineAsmaHorofByNamePath(QStringLiteral("إن")), "/v2/asma-horof/by-name/%D8%A5%D9%86");
    // Percent-encoding leaves dots as they are, so ".." would survive as a parent segment; it has
    // to throw instead. An empty value throws as well, rather than giving a path that stops at the
    // slash.
    EXPECT_THROW(offlineAsmaHorofByNamePath(".."), ParsingException);
    EXPECT_THROW(offlineTafsirBookDownloadPath(""), ParsingException);
}

TEST(OfflinePaths, RemovesFilesFoldersAndLinksQuietly) {
    offline_test::Env env(false);
    const QString base = env.support + "/offline/audio";
    ASSERT_TRUE(QDir().mkpath(base + "/qf_1/inner"));
    QFile file(base + "/qf_1/inner/1.mp3");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(QFile::link(base + "/nowhere", base + "/broken"));
    ASSERT_TRUE(QDir().mkpath(env.support + "/kept"));
    ASSERT_TRUE(QFile::link(env.support + "/kept", base + "/toKept"));

    OfflinePaths::removeQuietly(base + "/qf_1");
    OfflinePaths::removeQuietly(base + "/broken");
    OfflinePaths::removeQuietly(base + "/toKept");
    OfflinePaths::removeQuietly(base + "/missing");

    EXPECT_FALSE(QFileInfo::exists(base + "/qf_1"));
    // QFileInfo::exists follows a link and is false for a broken one even while it is still there,
    // so the link itself is asked for.
    EXPECT_FALSE(QFileInfo(base + "/broken").isSymLink());
    EXPECT_FALSE(QFileInfo(base + "/toKept").isSymLink());
    // A link goes, never what it points at.
    EXPECT_TRUE(QFileInfo(env.support + "/kept").isDir());
}
