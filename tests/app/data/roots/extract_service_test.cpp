// The spreadsheet export, read back from the written file as a zip.
#include "app/data/services/extract.service.h"
#include "tests/app/data/roots/xlsx_reader.h"
#include "tests/support/async.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace app;
using testing_support::runTask;

namespace {

QuranAyah verse(int surah, int ayah, const QString& text) {
    QuranAyah a;
    a.surah = surah;
    a.ayah = ayah;
    a.verseKey = QString("%1:%2").arg(surah).arg(ayah);
    a.uthmani = text;
    return a;
}

// Verses alternate between the two groups: versesOf(8) puts ayahs 1, 3, 5 and 7 under surah 2 and
// 2, 4, 6 and 8 under surah 3. With a count of 1 the second group stays empty.
SurahAyahGroups versesOf(int count) {
    SurahAyahGroups groups{{"البقرة", {}}, {"آل عمران", {}}};
    for (int i = 0; i < count; ++i) groups[i % 2].second << verse(2 + i % 2, i + 1, QString("نص الآية %1").arg(i + 1));
    return groups;
}

// Only the noun lemma count is set; the verb count keeps its default, which the workbook test
// expects as 0 in D3 even when verb lemmas are passed.
RootSearchResult rootEntry() {
    RootSearchResult r;
    r.root = QStringLiteral("كتب");
    r.occurrencesCount = 319;
    r.uniqueAyahsCount = 250;
    r.uniqueFormsCount = 12;
    r.nounLemmasCount = 3;
    return r;
}

Lemmas lemmasOf(int nouns, int verbs) {
    Lemmas l;
    for (int i = 0; i < nouns; ++i) l.nounLemmas << QString("اسم%1").arg(i + 1);
    for (int i = 0; i < verbs; ++i) l.verbLemmas << QString("فعل%1").arg(i + 1);
    return l;
}

// The service gets two callbacks, one that receives each message with its duration and one that
// supplies the target folder. Both capture the fixture and read it when called, so a test can
// change hasFolder after the service has been built.
class ExtractServiceTest : public ::testing::Test {
protected:
    QString folder() const { return dir.filePath("Downloads"); }
    QTemporaryDir dir;
    QList<QPair<QString, qint64>> messages;
    bool hasFolder = true;
    ExtractService service{[this](const QString& m, qint64 ms) { messages.append({m, ms}); },
                           [this]() -> std::optional<QString> { return hasFolder ? std::optional(folder()) : std::nullopt; }};
};

TEST_F(ExtractServiceTest, RootWorkbookHoldsSummaryVersesAndLemmasRightToLeft) {
    const auto path = runTask(service.generateExcel(rootEntry(), versesOf(8), lemmasOf(3, 2)));
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, QDir(folder()).filePath(QStringLiteral("tavrel_كتب.xlsx")));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].first, QStringLiteral("تم حفظ الملف في: ") + *path);
    // A success message is given 5000, against the 2000 of the failures.
    EXPECT_EQ(messages[0].second, 5000);

    const auto sheet = xlsx_testing::readSheet(*path);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->rightToLeft);
    // The summary fills rows 1 to 3 and the headings row 6. From row 7 two independent lists run
    // side by side: lemmas in A and B, nouns before verbs, and verses in C and D. Three nouns and
    // two verbs end at row 11, while eight verses end at row 14.
    const QList<QPair<const char*, QString>> cells = {
        {"A1", "الجذر"}, {"B1", "كتب"}, {"C1", "التصريفات"}, {"D1", "12"},
        {"A2", "التكرار"}, {"B2", "319"}, {"C2", "اسم"}, {"D2", "3"},
        {"A3", "الآيات"}, {"B3", "250"}, {"C3", "فعل"}, {"D3", "0"},
        {"A6", "التصريف"}, {"B6", "النوع"}, {"C6", "السورة"}, {"D6", "الآية"},
        {"A7", "اسم1"}, {"B7", "اسم"}, {"C7", "البقرة (1)"}, {"D7", "نص الآية 1"},
        {"A9", "اسم3"}, {"B9", "اسم"}, {"A10", "فعل1"}, {"B10", "فعل"}, {"A11", "فعل2"}, {"B11", "فعل"},
        {"C14", "آل عمران (8)"}, {"D14", "نص الآية 8"},
    };
    for (const auto& [cell, text] : cells) EXPECT_EQ(sheet->text(cell), text) << cell;
    // These cells must be absent from the sheet, not merely empty. A12 lies just past the fifth
    // lemma, rows 4 and 5 separate the summary from the headings, and C15 lies past the last
    // verse.
    for (const char* empty : {"A12", "B12", "A14", "B14", "A4", "A5", "C15"}) EXPECT_FALSE(sheet->cells.contains(empty)) << empty;
    ASSERT_EQ(sheet->widths.size(), 4);
    // A written width may exceed the nominal one by less than 1, so column 1 passes from 10 up to
    // just under 11.
    for (auto [column, width] : {std::pair{1, 10.0}, {2, 10.0}, {3, 15.0}, {4, 80.0}}) {
        EXPECT_GE(sheet->widths.value(column), width);
        EXPECT_LT(sheet->widths.value(column), width + 1);
    }
    // Fonts, colours and wrapping are looked up in the raw style part of the zip, so this shows
    // that they are defined, not which cells use them.
    const QString styles = QString::fromUtf8(*xlsx_testing::ZipFile(*path).read("xl/styles.xml"));
    EXPECT_TRUE(styles.contains("Arial"));
    EXPECT_TRUE(styles.contains("FFEEEEEE"));
    EXPECT_TRUE(styles.contains("FF4363D8"));
    EXPECT_TRUE(styles.contains("wrapText=\"1\""));
    EXPECT_NE(sheet->styles.value("A1"), sheet->styles.value("B1"));  // label and value differ
    EXPECT_EQ(sheet->styles.value("A1"), sheet->styles.value("A6"));
}

// Here the lemmas are the longer list: two verses fill rows 7 and 8, while four nouns and two
// verbs fill rows 7 to 12. Writing lemmas only beside verses would lose the last four.
TEST_F(ExtractServiceTest, EveryLemmaIsWrittenPastTheLastVerse) {
    const auto path = runTask(service.generateExcel(rootEntry(), versesOf(2), lemmasOf(4, 2)));
    ASSERT_TRUE(path);
    const auto sheet = xlsx_testing::readSheet(*path);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->text("A10"), "اسم4");
    EXPECT_EQ(sheet->text("A12"), "فعل2");
    EXPECT_EQ(sheet->text("B12"), "فعل");
    EXPECT_FALSE(sheet->cells.contains("D9"));
    EXPECT_FALSE(sheet->cells.contains("A13"));
}

// The same root gives the same file name, so the second export meets the first one's file. D9 held
// a verse in the longer export, and its absence afterwards shows that no old rows survive.
TEST_F(ExtractServiceTest, ASecondExportReplacesTheFile) {
    const auto first = runTask(service.generateExcel(rootEntry(), versesOf(8), lemmasOf(1, 0)));
    const auto second = runTask(service.generateExcel(rootEntry(), versesOf(2), lemmasOf(1, 0)));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, *second);
    EXPECT_EQ(messages[0], messages[1]);
    EXPECT_FALSE(xlsx_testing::readSheet(*second)->cells.contains("D9"));
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{QStringLiteral("tavrel_كتب.xlsx")});
}

TEST_F(ExtractServiceTest, FailuresShowTheirTextAndWriteNothing) {
    struct Case {
        const char* name;
        std::function<std::optional<QString>()> run;
        QString message;
    };
    // A missing entry or missing verses give the first text, while missing lemmas or a missing
    // folder give the second. The trailing space in the second text is part of the message.
    const QString bad = QStringLiteral("حدثت مشكلة أثناء تهيئة البيانات");
    const QString rootFailed = QStringLiteral("حدث خطأ أثناء استخراج الملف ");
    const QString nameFailed = QStringLiteral("حدث خطأ أثناء استخراج ملف الملف");
    // The last case clears hasFolder and nothing sets it back, so it has to stay last or the cases
    // after it would fail for want of a folder.
    const QList<Case> cases = {
        {"no entry", [&] { return runTask(service.generateExcel(std::nullopt, versesOf(2), lemmasOf(1, 1))); }, bad},
        {"no verses", [&] { return runTask(service.generateExcel(rootEntry(), SurahAyahGroups{}, lemmasOf(1, 1))); }, bad},
        {"no lemmas", [&] { return runTask(service.generateExcel(rootEntry(), versesOf(2), std::nullopt)); }, rootFailed},
        {"name without entry", [&] { return runTask(service.generatNameHerfExcel(std::nullopt, SurahAyahGroups{})); }, nameFailed},
        {"no folder", [&] { hasFolder = false; return runTask(service.generateExcel(rootEntry(), versesOf(2), lemmasOf(1, 1))); }, rootFailed},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so the single message counted below belongs to this run.
        messages.clear();
        EXPECT_FALSE(c.run()) << c.name;
        ASSERT_EQ(messages.size(), 1) << c.name;
        EXPECT_EQ(messages[0].first, c.message) << c.name;
        EXPECT_EQ(messages[0].second, 2000) << c.name;
        EXPECT_TRUE(QDir(folder()).entryList(QDir::Files).isEmpty()) << c.name;
    }
}

TEST_F(ExtractServiceTest, NamesAndLettersWorkbook) {
    RootSearchResult letter;
    letter.root = QStringLiteral("ن");
    letter.category = WordCategory::harf;
    letter.occurrencesCount = 2;
    // One verse is passed, yet B3 is expected to be 0 and A6 to end in (1): the summary figure is
    // not counted from the groups, but the surah label is.
    const auto path = runTask(service.generatNameHerfExcel(letter, SurahAyahGroups{{"القلم", {verse(68, 1, "نٓ ۚ وَٱلْقَلَمِ")}}}));
    ASSERT_TRUE(path);
    auto sheet = xlsx_testing::readSheet(*path);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->rightToLeft);
    // This layout has no lemma columns, so the headings stand in row 5 and the verses start in row
    // 6, in columns A and B.
    const QList<QPair<const char*, QString>> cells = {{"A1", "الحرف"}, {"B1", "ن"},     {"A2", "التكرار"},
                                                      {"B2", "2"},     {"A3", "عدد الآيات"}, {"B3", "0"},
                                                      {"A5", "السورة"}, {"B5", "الآية"}, {"A6", "القلم (1)"},
                                                      {"B6", "نٓ ۚ وَٱلْقَلَمِ"}};
    for (const auto& [cell, text] : cells) EXPECT_EQ(sheet->text(cell), text) << cell;
    EXPECT_GE(sheet->widths.value(1), 20.0);
    EXPECT_GE(sheet->widths.value(2), 80.0);
    EXPECT_FALSE(QString::fromUtf8(*xlsx_testing::ZipFile(*path).read("xl/styles.xml")).contains("Arial"));

    RootSearchResult name;
    name.root = QStringLiteral("الله");
    // The category selects the label in A1, one word for a letter and another for a name.
    name.category = WordCategory::name;
    // Empty verse groups are accepted here and still give a sheet with headings, whereas
    // generateExcel refuses them.
    const auto empty = runTask(service.generatNameHerfExcel(name, SurahAyahGroups{}));
    ASSERT_TRUE(empty);
    sheet = xlsx_testing::readSheet(*empty);
    EXPECT_EQ(sheet->text("A1"), "الاسم");
    EXPECT_EQ(sheet->text("B5"), "الآية");
    EXPECT_FALSE(sheet->cells.contains("A6"));
}

TEST_F(ExtractServiceTest, FileNamesAreCleanedAndStayInTheFolder) {
    // Separators, reserved characters, control characters, outer spaces and leading dots are
    // dropped, not replaced: "a/b\\c" becomes "abc" and "../كتب" becomes "كتب".
    const QList<QPair<QString, QString>> names = {
        {"كتب", "tavrel_كتب.xlsx"},     {"../كتب", "tavrel_كتب.xlsx"},   {"a/b\\c", "tavrel_abc.xlsx"},
        {"..hidden", "tavrel_hidden.xlsx"}, {" ك:ت*?<>| ", "tavrel_كت.xlsx"}, {"x\ny\t", "tavrel_xy.xlsx"},
    };
    for (const auto& [text, file] : names) EXPECT_EQ(ExtractService::exportFileName(text), file) << text.toStdString();
    RootSearchResult r = rootEntry();
    r.root = QStringLiteral("../../كتب");
    // An empty set of lemmas is valid, unlike a missing one, which fails.
    const auto path = runTask(service.generateExcel(r, versesOf(1), lemmasOf(0, 0)));
    ASSERT_TRUE(path);
    EXPECT_EQ(QFileInfo(*path).absolutePath(), QFileInfo(folder()).absoluteFilePath());
    // Only the file name is cleaned; the sheet shows the root exactly as it was given.
    EXPECT_EQ(xlsx_testing::readSheet(*path)->text("B1"), "../../كتب");
}

}  // namespace
