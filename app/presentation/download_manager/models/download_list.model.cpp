/*
 * Turns download task rows into what a list shows. downloadRowStatusFrom combines the installed
 * flag, the expected size and the task row into one status, and takes its failure text from
 * downloadErrorLabelAr. The other functions format sizes and counts or add up what is still to be
 * fetched. Apart from the accent overload that reads the current theme, results depend only on the
 * arguments.
 */
#include "app/presentation/download_manager/models/download_list.model.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/counted_phrases.h"

#include <cmath>

namespace app {

namespace {

// A missing column, a null and a value that is not a number all give nullopt, which keeps them
// apart from a real 0. The caller needs that: 0 bytes received is progress 0.0, while an unknown
// count is indeterminate.
std::optional<qint64> intValue(const QVariantMap& row, const char* column) {
    const QVariant v = row.value(QLatin1String(column));
    if (!v.isValid() || v.isNull()) return std::nullopt;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return n;
}

}  // namespace

QString downloadSectionTitleAr(DownloadSection section) {
    switch (section) {
    case DownloadSection::definitions: return QStringLiteral("المعاجم");
    case DownloadSection::books: return QStringLiteral("الكتب والتفاسير");
    case DownloadSection::indexes: return QStringLiteral("الفهارس");
    case DownloadSection::quranAudio: return QStringLiteral("تلاوات القرآن");
    }
    return {};
}

QColor downloadSectionAccent(DownloadSection section, bool dark) {
    switch (section) {
    case DownloadSection::books: return QColor(0xFF3CB44B);
    case DownloadSection::indexes: return QColor(0xFFF25D5A);
    // These two leave the switch to share the blue below, the only accent that differs between
    // light and dark.
    case DownloadSection::definitions:
    case DownloadSection::quranAudio: break;
    }
    return dark ? QColor(0xFF22AFFF) : QColor(0xFF4363D8);
}

QColor downloadSectionAccent(DownloadSection section) {
    return downloadSectionAccent(section, AppTheme::instance().current().isDark());
}

// A task under way is reported even when the item is installed, but a failed or cancelled one only
// when it is not, so a failed repeat download does not hide a usable copy. Without a task row, the
// installed flag is all there is.
DownloadRowStatus downloadRowStatusFrom(std::optional<qint64> expectedBytes, bool installed,
                                        const std::optional<QVariantMap>& taskRow) {
    DownloadRowStatus status;
    status.installed = installed;
    if (!taskRow) return status;
    const auto state = downloadTaskStateFromWire(taskRow->value(QStringLiteral("state")).toString());
    const auto bytesTotal = intValue(*taskRow, "bytes_total");
    const auto bytesReceived = intValue(*taskRow, "bytes_received");
    std::optional<qint64> total;
    // A recorded total below 1 counts as unknown and the expected size stands in, which also keeps
    // zero out of the division below. With bytes_total 0, 2048 expected and 512 received, progress
    // is 0.25.
    if (bytesTotal && *bytesTotal >= 1) total = bytesTotal;
    else if (expectedBytes && *expectedBytes > 0) total = expectedBytes;
    if (state == DownloadTaskState::queued || state == DownloadTaskState::running || state == DownloadTaskState::pendingIngest) {
        status.queued = state == DownloadTaskState::queued;
        // A task waiting for ingest is indeterminate even when its byte counts are known, as they
        // say nothing about how far the ingest has come.
        if (state == DownloadTaskState::pendingIngest || !total || !bytesReceived) {
            status.indeterminate = true;
        } else {
            // Clamped because the received count can exceed the total, above all when the total is
            // only the expected size.
            status.progress = std::clamp(double(*bytesReceived) / double(*total), 0.0, 1.0);
        }
        return status;
    }
    if (state == DownloadTaskState::completed) {
        // A completed task counts as installed even if the caller's flag still says otherwise.
        status.installed = true;
        return status;
    }
    if (installed || (state != DownloadTaskState::failed && state != DownloadTaskState::cancelled)) return status;
    status.failed = true;
    // A null message is passed on as nullopt and not as text, and ends in the general failure
    // label unless the task was cancelled.
    status.errorLabel = downloadErrorLabelAr(taskRow->value(QStringLiteral("error_message")).isNull()
                                                 ? std::nullopt
                                                 : std::optional<QString>(taskRow->value(QStringLiteral("error_message")).toString()),
                                             state);
    return status;
}

// The first match wins, so the order matters. Cancellation comes before any code, and the prefixes
// come before the loose search for 404: "ingest_failed: 404" is reported as an install failure,
// not as missing content.
QString downloadErrorLabelAr(const std::optional<QString>& code, std::optional<DownloadTaskState> state) {
    const QString c = code.value_or(QString());
    if (state == DownloadTaskState::cancelled) return QStringLiteral("أُلغي التنزيل — اضغط لإعادة المحاولة");
    if (c.startsWith(QLatin1String("empty_payload"))) return QStringLiteral("تعذر تثبيت المحتوى (ملف فارغ) — اضغط لإعادة المحاولة");
    if (c.startsWith(QLatin1String("invalid_json")) || c.startsWith(QLatin1String("unreadable_download")))
        return QStringLiteral("الملف الذي تم تنزيله تالف — اضغط لإعادة المحاولة");
    if (c.startsWith(QLatin1String("ingest_failed"))) return QStringLiteral("تعذر تثبيت المحتوى على الجهاز — اضغط لإعادة المحاولة");
    if (c == QLatin1String("interrupted") || c == QLatin1String("native_task_missing"))
        return QStringLiteral("توقف التنزيل قبل اكتماله — اضغط لإعادة المحاولة");
    if (c.contains(QLatin1String("404")) || c == QLatin1String("notFound")) return QStringLiteral("المحتوى غير متاح على الخادم حالياً");
    return QStringLiteral("تعذر التنزيل — تأكد من الاتصال ثم اضغط لإعادة المحاولة");
}

// Unknown, zero and negative sizes give an empty string. The unit is chosen from the exact count
// before rounding to one decimal, halves going up: 1536 bytes become 1.5 in the 1024-byte unit.
QString formatDownloadBytesAr(std::optional<qint64> bytes) {
    if (!bytes || *bytes <= 0) return {};
    auto oneDecimal = [](double v) { return QString::number(std::floor(v * 10.0 + 0.5) / 10.0, 'f', 1); };
    if (*bytes < 1024) return QString::number(*bytes) + QStringLiteral(" بايت");
    if (*bytes < 1048576) return oneDecimal(double(*bytes) / 1024.0) + QStringLiteral(" ك.ب");
    return oneDecimal(double(*bytes) / 1048576.0) + QStringLiteral(" م.ب");
}

QString arabicCountLabelAr(qint64 n, const QString& plural, const QString& accusativeSingular, const QString& one,
                           const QString& two) {
    // fromForms takes the forms in another order than this function does. All four are strings, so
    // a mix-up would still compile.
    return arabicCount(n, ArabicNoun::fromForms(one, two, plural, accusativeSingular));
}

QString surahCountLabelAr(qint64 n) {
    return arabicCount(n, nouns::surah());
}

// Failed rows are counted, since they still have to be downloaded. A row of unknown size adds to
// the count but not to the bytes: a failed row of 200 bytes and an idle one of unknown size give
// count 2 and bytes 200.
DownloadTally pendingDownloadTallyOf(const QList<DownloadListItem>& rows) {
    DownloadTally tally;
    for (const DownloadListItem& row : rows) {
        if (row.installed || row.isBusy()) continue;
        ++tally.count;
        tally.bytes += row.expectedBytes.value_or(0);
    }
    return tally;
}

}  // namespace app
