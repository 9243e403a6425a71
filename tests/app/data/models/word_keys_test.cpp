#include "app/data/models/quran/quran_facts.h"
#include "app/data/models/quran/word_keys.h"
#include "platform/sql/sqlite.h"

#include "test_dirs.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace app;

// The one reader of verse keys takes a key only as verseKeyOf writes it, and only for a verse
// the mushaf has.
TEST(VerseKeyTest, ReadsOnlyTheKeysOfVersesThatExist) {
    const std::pair<const char*, VerseRef> cases[] = {
        {"2:255", {2, 255}}, {"1:1", {1, 1}},       {"1:7", {1, 7}},        {"2:286", {2, 286}},
        {"114:6", {114, 6}}, {"26:227", {26, 227}}, {"108:3", {108, 3}},
        // Outside the mushaf.
        {"0:1", {}}, {"1:0", {}}, {"115:1", {}}, {"2:287", {}}, {"1:8", {}}, {"114:7", {}},
        // Not as verseKeyOf writes it.
        {" 2:255", {}}, {"2:255 ", {}}, {"2: 255", {}}, {"2:", {}}, {":5", {}}, {":", {}}, {"", {}},
        {"2", {}}, {"02:255", {}}, {"2:0255", {}}, {"+2:255", {}}, {"-2:255", {}}, {"2:255:3", {}},
        {"2:25a", {}}, {"2.0:255", {}}, {"1000:1", {}},
        // Verse keys come from the data and from verseKeyOf, never from typing: Arabic-Indic
        // digits are not read.
        {"٢:٢٥٥", {}}, {"2:٢٥٥", {}},
    };
    for (const auto& [key, ref] : cases) {
        const VerseRef read = parseVerseKey(QString::fromUtf8(key));
        EXPECT_EQ(read, ref) << key;
        EXPECT_EQ(read.valid(), ref.surah > 0) << key;
        // What it reads is what the builder writes.
        if (read.valid()) {
            EXPECT_EQ(verseKeyOf(read), QString::fromUtf8(key)) << key;
        }
    }
    EXPECT_EQ(verseKeyOf(2, 255), QStringLiteral("2:255"));
    EXPECT_EQ(wordKeyOf(2, 255, 3), QStringLiteral("2:255:3"));
    // The parts as they stand, for a stored range the player clamps.
    const std::pair<const char*, VerseRef> parts[] = {{"2:999", {2, 999}}, {"200:1", {200, 1}}, {"2", {2, 0}},
                                                       {"x:y", {0, 0}},   {"02:5", {2, 5}},    {"2:٥", {2, 0}}};
    for (const auto& [key, ref] : parts) EXPECT_EQ(verseKeyParts(QString::fromUtf8(key)), ref) << key;
    const std::pair<const char*, const char*> words[] = {{"2:255:3", "2:255"}, {"2:255", "2:255"}, {"114:6:1", "114:6"}, {"", ""}};
    for (const auto& [word, verse] : words) EXPECT_EQ(verseOfWordKey(QString::fromUtf8(word)), QString::fromUtf8(verse)) << word;
}

// Every verse of the mushaf round-trips through the builder and the reader, and the first
// key past each surah's end is refused.
TEST(VerseKeyTest, EveryVerseRoundTripsAndTheNextOneIsRefused) {
    int verses = 0;
    for (int surah = 1; surah <= quran::kSurahCount; ++surah) {
        const int count = quran::verseCountOf(surah);
        for (int ayah = 1; ayah <= count; ++ayah, ++verses)
            ASSERT_EQ(parseVerseKey(verseKeyOf(surah, ayah)), (VerseRef{surah, ayah})) << surah << ":" << ayah;
        EXPECT_FALSE(parseVerseKey(verseKeyOf(surah, count + 1)).valid()) << surah;
    }
    EXPECT_EQ(verses, quran::kVerseCount);
}

// The verse counts agree with the chapters table the data tools build from.
TEST(VerseKeyTest, TheVerseCountsAreTheChapterTables) {
    auto db = platform::sql::Database::open(testdirs::source() + QStringLiteral("/tools/data/quran/quran-metadata-surah-name.sqlite"),
                                            platform::sql::Database::Mode::ReadOnly);
    ASSERT_TRUE(db);
    const auto rows = db->query(QStringLiteral("SELECT id, verses_count FROM chapters ORDER BY id"));
    ASSERT_EQ(rows.size(), quran::kSurahCount);
    for (const auto& row : rows)
        EXPECT_EQ(quran::verseCountOf(row.value("id").toInt()), row.value("verses_count").toInt()) << row.value("id").toInt();
    EXPECT_EQ(quran::verseCountOf(0), 0);
    EXPECT_EQ(quran::verseCountOf(115), 0);
}

// Verse keys are written by verseKeyOf and read by parseVerseKey only: a key formatted or split by
// hand elsewhere in the app would drift from them (a space, a leading zero, a verse that does not
// exist).
TEST(VerseKeyTest, NoVerseKeyIsBuiltOrReadByHandOutsideTheHelpers) {
    const QRegularExpression formatted(QStringLiteral(R"re(QStringLiteral\("%1:%2"\)\.arg\()re"));
    const QRegularExpression glued(QStringLiteral(
        R"re(QString::number\([^()]*(surah|ayah|verse|aya)\w*[^()]*\)\s*\+\s*(QLatin1Char\(':'\)|u':'|":")\s*\+\s*QString::number)re"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression parser(QStringLiteral(R"re(parseVerseKey\(const QString|verseKey\w*\.(split|section)\((u|QLatin1Char\()?':')re"));
    // The scan finds what it looks for.
    ASSERT_TRUE(formatted.match(QStringLiteral("QStringLiteral(\"%1:%2\").arg(s).arg(a)")).hasMatch());
    ASSERT_TRUE(glued.match(QStringLiteral("QString::number(w.surah) + QLatin1Char(':') + QString::number(w.ayah)")).hasMatch());
    ASSERT_TRUE(parser.match(QStringLiteral("verseKey.section(u':', 0, 0)")).hasMatch());
    QStringList found;
    QDirIterator it(testdirs::source() + QStringLiteral("/app"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QString name = QFileInfo(file.fileName()).fileName();
        if (name.startsWith(QStringLiteral("word_keys."))) continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpression* re : {&formatted, &glued, &parser})
            for (auto m = re->globalMatch(text); m.hasNext();) {
                const auto hit = m.next();
                found << QStringLiteral("%1:%2 %3").arg(name).arg(text.left(hit.capturedStart()).count(u'\n') + 1).arg(hit.captured(0));
            }
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}
