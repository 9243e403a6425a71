/*
 * Checks the plain functions that turn download data into what a row shows: its status, its error
 * and size texts, Arabic counts, the tally of pending rows, and the kind and colours of an asset.
 * Each takes its input as arguments and returns a value, so the tests need no service, database or
 * event loop. Most of them are tables of inputs and results, in which the rows near a limit or
 * with missing data matter most.
 */
#include "app/presentation/download_manager/models/download_asset_keys.h"
#include "app/presentation/download_manager/models/download_list.model.h"

#include <gtest/gtest.h>

using namespace app;

namespace {

// Builds a task record as a map keyed by column name. An argument left out becomes an invalid
// QVariant, which stands for a column without a value.
QVariantMap row(const char* state, QVariant total = {}, QVariant received = {}, QVariant error = {}) {
    return {{"state", QString::fromLatin1(state)}, {"bytes_total", total}, {"bytes_received", received}, {"error_message", error}};
}

}  // namespace

TEST(DownloadRowStatus, FollowsTheTaskRow) {
    // The first three fields after the name are the input: the catalogue's size, whether the
    // package is installed, and the task, if there is one. The rest is the status expected from
    // them.
    struct Case {
        const char* name;
        std::optional<qint64> expected;
        bool installed;
        std::optional<QVariantMap> task;
        bool wantInstalled;
        // Empty when no fraction can be given. If the task's total is 0, the catalogue's size is
        // used, so 2500 of 5000 gives 0.5. Receiving 250 of 100 is capped at 1.0.
        std::optional<double> progress;
        bool indeterminate;
        // A failed task counts only if nothing is installed. When an update fails, the package
        // already on the device still works, so its row stays installed and shows no error.
        bool failed;
        bool queued;
    } cases[] = {
        {"no row", std::nullopt, true, std::nullopt, true, {}, false, false, false},
        {"running, size from the catalogue", 5000, false, row("running", 0, 2500), false, 0.5, false, false, false},
        {"running without received bytes", 5000, false, row("running", 0), false, {}, true, false, false},
        {"more than the total", std::nullopt, false, row("running", 100, 250), false, 1.0, false, false, false},
        {"queued", std::nullopt, false, row("queued"), false, {}, true, false, true},
        {"importing", std::nullopt, false, row("pendingIngest", 10, 10), false, {}, true, false, false},
        {"completed without an installed row", std::nullopt, false, row("completed"), true, {}, false, false, false},
        {"failed update of an installed package", std::nullopt, true, row("failed", {}, {}, "HTTP 500"), true, {}, false, false, false},
        {"failed", std::nullopt, false, row("failed", {}, {}, "HTTP 500"), false, {}, false, true, false},
        {"unknown state", std::nullopt, false, row("paused"), false, {}, false, false, false},
        {"empty state", std::nullopt, false, row(""), false, {}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto s = downloadRowStatusFrom(c.expected, c.installed, c.task);
        EXPECT_EQ(s.installed, c.wantInstalled);
        EXPECT_EQ(s.progress, c.progress);
        EXPECT_EQ(s.indeterminate, c.indeterminate);
        EXPECT_EQ(s.failed, c.failed);
        // An error text must be present exactly when the row has failed, so a row in any other
        // state never carries a leftover message.
        EXPECT_EQ(s.errorLabel.has_value(), c.failed);
        EXPECT_EQ(s.queued, c.queued);
    }
}

TEST(DownloadLabels, ErrorTextsSizesAndCounts) {
    using S = DownloadTaskState;
    // The cancelled state is looked at before the message, so a 404 on a cancelled task still
    // reads as cancelled. Several codes carry details after a colon and are recognised all the
    // same. A missing message gives the general text about the connection.
    const std::pair<std::pair<std::optional<QString>, std::optional<S>>, QString> errors[] = {
        {{"HTTP 404 x", S::cancelled}, "أُلغي التنزيل — اضغط لإعادة المحاولة"},
        {{"empty_payload", S::failed}, "تعذر تثبيت المحتوى (ملف فارغ) — اضغط لإعادة المحاولة"},
        {{"invalid_json: bad", S::failed}, "الملف الذي تم تنزيله تالف — اضغط لإعادة المحاولة"},
        {{"unreadable_download: x", S::failed}, "الملف الذي تم تنزيله تالف — اضغط لإعادة المحاولة"},
        {{"ingest_failed: x", S::failed}, "تعذر تثبيت المحتوى على الجهاز — اضغط لإعادة المحاولة"},
        {{"interrupted", S::failed}, "توقف التنزيل قبل اكتماله — اضغط لإعادة المحاولة"},
        {{"native_task_missing", S::failed}, "توقف التنزيل قبل اكتماله — اضغط لإعادة المحاولة"},
        {{"ayah_download_failed: HTTP 404 https://x", S::failed}, "المحتوى غير متاح على الخادم حالياً"},
        {{"notFound", S::failed}, "المحتوى غير متاح على الخادم حالياً"},
        {{std::nullopt, S::failed}, "تعذر التنزيل — تأكد من الاتصال ثم اضغط لإعادة المحاولة"},
    };
    for (const auto& [in, label] : errors) EXPECT_EQ(downloadErrorLabelAr(in.first, in.second), label) << in.first.value_or("-").toStdString();

    // An unknown size and 0 both give an empty text. The unit is chosen from the exact byte count
    // before rounding, so 1048575 shows as 1024.0 kilobytes and one byte more as 1.0 megabytes.
    // 1280 / 1024 = 1.25 is rounded to 1.3. Megabytes are the largest unit, so 5 gigabytes read
    // 5120.0.
    const std::pair<std::optional<qint64>, QString> sizes[] = {{std::nullopt, ""},
                                                               {0, ""},
                                                               {1023, "1023 بايت"},
                                                               {1024, "1.0 ك.ب"},
                                                               {1280, "1.3 ك.ب"},
                                                               {1048575, "1024.0 ك.ب"},
                                                               {1048576, "1.0 م.ب"},
                                                               {5ll << 30, "5120.0 م.ب"}};
    for (const auto& [bytes, text] : sizes) EXPECT_EQ(formatDownloadBytesAr(bytes), text);

    // The forms are passed as plural, counted singular, one and two. Larger numbers follow their
    // last two digits: 103 takes the plural like 3, while 100 has a form without the ending used
    // for 11.
    auto books = [](qint64 n) { return arabicCountLabelAr(n, "كتب", "كتاباً", "كتاب واحد", "كتابان"); };
    EXPECT_EQ(books(0), "0 كتاباً");
    EXPECT_EQ(books(1), "كتاب واحد");
    EXPECT_EQ(books(2), "كتابان");
    EXPECT_EQ(books(10), "10 كتب");
    EXPECT_EQ(books(11), "11 كتاباً");
    EXPECT_EQ(books(100), "100 كتاب");
    EXPECT_EQ(books(103), "103 كتب");
    EXPECT_EQ(surahCountLabelAr(114), "114 سورة");
}

TEST(DownloadLabels, PendingTallyAndAssetKinds) {
    EXPECT_EQ(pendingDownloadTallyOf({}), (DownloadTally{0, 0}));
    // The sizes are distinct powers of two, so the sum shows which rows were counted. Installed,
    // indeterminate and progressing rows are left out. The failed row adds 8 bytes, and the
    // untouched fifth row counts without a size, giving 8 bytes in 2 rows.
    QList<DownloadListItem> rows(5);
    rows[0].installed = true;
    rows[0].expectedBytes = 1;
    rows[1].indeterminate = true;
    rows[1].expectedBytes = 2;
    rows[2].progress = 0.2;
    rows[2].expectedBytes = 4;
    rows[3].failed = true;
    rows[3].expectedBytes = 8;
    EXPECT_EQ(pendingDownloadTallyOf(rows), (DownloadTally{8, 2}));

    // The kind follows from the start of the key, whatever id comes after it. A key with no known
    // beginning gives no kind, so callers have to handle an empty result.
    EXPECT_EQ(offlineAssetKindForAssetKey("tafsir_book_3"), OfflineAssetKind::books);
    EXPECT_EQ(offlineAssetKindForAssetKey("definition_source_3"), OfflineAssetKind::definitions);
    EXPECT_EQ(offlineAssetKindForAssetKey("topic_index_3"), OfflineAssetKind::indexes);
    EXPECT_EQ(offlineAssetKindForAssetKey("quran_audio:qf:7:2"), OfflineAssetKind::quranAudio);
    EXPECT_EQ(offlineAssetKindForAssetKey("bundled_roots"), std::nullopt);
    EXPECT_EQ(downloadSectionAccent(DownloadSection::definitions, false), QColor(0xFF4363D8));
    EXPECT_EQ(downloadSectionAccent(DownloadSection::quranAudio, true), QColor(0xFF22AFFF));
    EXPECT_EQ(downloadSectionTitleAr(DownloadSection::indexes), "الفهارس");
}
