/*
 * Exports search results as Excel files in the Downloads folder. Two coroutines, one for a root
 * and one for a name or particle, each lay out a right-to-left sheet, encode it and hand the bytes
 * to save. Steps that fail throw, and the coroutine that called them logs the detail and shows the
 * user a fixed message. The caller gets the file path or nothing, never an exception derived from
 * std::exception.
 */
#include "app/data/services/extract.service.h"

#include "app/infrastructure/errors/app_log.h"
#include "app/infrastructure/utils/snackbars.h"
#include "platform/spreadsheet/xlsx_workbook.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <stdexcept>

namespace app {

namespace {

const QString kBadInput = QStringLiteral("حدثت مشكلة أثناء تهيئة البيانات");
const QString kRootExportFailed = QStringLiteral("حدث خطأ أثناء استخراج الملف ");
const QString kNameExportFailed = QStringLiteral("حدث خطأ أثناء استخراج ملف الملف");
const QString kSavedTo = QStringLiteral("تم حفظ الملف في: ");
constexpr qint64 kShortMs = 2000;
constexpr qint64 kSavedMs = 5000;

// The root workbook's columns (A is the rightmost: the sheets run right to left).
constexpr double kRootWidths[] = {10, 10, 15, 80};
// The second workbook's columns: the surah label, then the wide verse text.
constexpr double kNameWidths[] = {20, 80};
const QString kFont = QStringLiteral("Arial");

using platform::XlsxCellStyle;

// The common base of the label and value styles, which add only a background or a font colour.
XlsxCellStyle centredBold(const QString& font) {
    XlsxCellStyle s;
    s.bold = true;
    s.horizontal = XlsxCellStyle::Align::centre;
    s.vertical = XlsxCellStyle::Align::centre;
    s.fontName = font;
    return s;
}

XlsxCellStyle labelStyle(const QString& font) {
    XlsxCellStyle s = centredBold(font);
    s.background = QColor(QStringLiteral("#EEEEEE"));
    return s;
}

XlsxCellStyle valueStyle(const QString& font) {
    XlsxCellStyle s = centredBold(font);
    s.fontColor = QColor(QStringLiteral("#4363D8"));
    return s;
}

// Wraps, because a verse can be longer than its column is wide; it is neither bold nor centred
// across, unlike the other cells.
XlsxCellStyle verseStyle(const QString& font) {
    XlsxCellStyle s;
    s.horizontal = XlsxCellStyle::Align::right;
    s.vertical = XlsxCellStyle::Align::centre;
    s.wrap = true;
    s.fontName = font;
    return s;
}

// A missing count is written as 0.
QString count(const std::optional<qint64>& v) { return QString::number(v.value_or(0)); }

// Ayah 5 gives the surah's name followed by (5).
QString verseLabel(const QString& surah, const QuranAyah& a) {
    return surah + QStringLiteral(" (") + QString::number(a.ayah) + QLatin1Char(')');
}

// Derives from std::runtime_error, so one handler takes these together with other standard
// exceptions. The text is for the log and not for the user.
class ExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace

ExtractService::ExtractService(Notify notify, FolderFn downloadsFolder)
    : notify_(std::move(notify)), downloadsFolder_(std::move(downloadsFolder)) {
    // Empty functions are replaced here, so the other methods can call both members without
    // testing them.
    if (!notify_) notify_ = [](const QString& message, qint64 ms) { GetSnackbars::shortSnackbar(message, ms); };
    if (!downloadsFolder_)
        downloadsFolder_ = []() -> std::optional<QString> {
            const QString dir = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
            // Qt returns an empty path when it cannot determine the location; as no value, it
            // makes save stop with an error.
            return dir.isEmpty() ? std::nullopt : std::optional<QString>(dir);
        };
}

// Turns the searched text into a file name. For ". a/b?" the slash and question mark go first,
// then the leading dot and space, which leaves tavrel_ab.xlsx. Text with nothing usable gives
// tavrel_.xlsx.
QString ExtractService::exportFileName(const QString& entryText) {
    QString text;
    for (const QChar c : entryText) {
        // Line breaks and invisible direction marks would otherwise end up in the name unseen.
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) continue;
        if (QStringLiteral("/\\<>:\"|?*").contains(c)) continue;
        text += c;
    }
    while (!text.isEmpty() && (text.front() == QLatin1Char('.') || text.front().isSpace())) text.remove(0, 1);
    // Only trailing space is left to remove here, since the loop above has cleared the front.
    text = text.trimmed();
    return QStringLiteral("tavrel_") + text + QStringLiteral(".xlsx");
}

// Returns the path or throws, and tells the user only after the file is committed, so a success
// message means the file is there.
std::optional<QString> ExtractService::save(const QByteArray& bytes, const QString& fileName) {
    if (bytes.isEmpty()) throw ExportError("the workbook writer gave no bytes");
    const auto folder = downloadsFolder_();
    if (!folder) throw ExportError("no Downloads folder");
    if (!QDir().mkpath(*folder)) throw ExportError("the Downloads folder cannot be made");
    const QString filePath = QDir(*folder).filePath(fileName);
    // The cleaned name has no separators; still, the file must land in the folder itself.
    if (QFileInfo(filePath).absolutePath() != QFileInfo(*folder).absoluteFilePath())
        throw ExportError("the file name leaves the Downloads folder");
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed export
    // leaves an earlier file of the same name untouched.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ExportError(file.errorString().toStdString());
    notify_(kSavedTo + filePath, kSavedMs);
    return filePath;
}

QCoro::Task<std::optional<QString>> ExtractService::generateExcel(std::optional<RootSearchResult> entry,
                                                                  std::optional<SurahAyahGroups> verses,
                                                                  std::optional<Lemmas> lemmas) {
    // Missing input gets its own message and no log line. Lemmas are not tested here; without them
    // the export fails further down with the general message.
    if (!entry || !verses || verses->empty()) {
        notify_(kBadInput, kShortMs);
        co_return std::nullopt;
    }
    try {
        platform::XlsxWorkbook book;
        if (!book.isValid()) throw ExportError(book.errorText().toStdString());
        book.setRightToLeft();
        const auto label = labelStyle(kFont), value = valueStyle(kFont), verse = verseStyle(kFont);
        const QString root = entry->root.value_or(QString());
        // Each row is label, value, label, value, which is why even columns take the label style
        // below.
        const QString summary[3][4] = {
            {QStringLiteral("الجذر"), root, QStringLiteral("التصريفات"), count(entry->uniqueFormsCount)},
            {QStringLiteral("التكرار"), count(entry->occurrencesCount), QStringLiteral("اسم"), count(entry->nounLemmasCount)},
            {QStringLiteral("الآيات"), count(entry->uniqueAyahsCount), QStringLiteral("فعل"), count(entry->verbLemmasCount)}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) book.writeText(r, c, summary[r][c], c % 2 == 0 ? label : value);
        const QString header[4] = {QStringLiteral("التصريف"), QStringLiteral("النوع"), QStringLiteral("السورة"),
                                   QStringLiteral("الآية")};
        // Rows count from 0: the summary fills 0 to 2, rows 3 and 4 stay blank and the headings
        // stand in row 5.
        for (int c = 0; c < 4; ++c) book.writeText(5, c, header[c], label);

        if (!lemmas) throw ExportError("the root's lemmas are missing");
        // Nouns come before verbs, each lemma paired with the word for its kind.
        QList<std::pair<QString, QString>> lemmaRows;
        for (const QString& l : lemmas->nounLemmas) lemmaRows.append({l, QStringLiteral("اسم")});
        for (const QString& l : lemmas->verbLemmas) lemmaRows.append({l, QStringLiteral("فعل")});
        // Verses and lemmas both start in row 6 but fill different columns independently. With two
        // verses and three lemmas the verses take rows 6 and 7 and the lemmas 6 to 8, so sharing a
        // row does not link a lemma to a verse.
        int row = 6;
        for (const auto& [surah, ayahs] : *verses)
            for (const QuranAyah& a : ayahs) {
                book.writeText(row, 3, a.uthmani, verse);
                book.writeText(row, 2, verseLabel(surah, a), value);
                ++row;
            }
        // Every lemma is written, also past the last verse row.
        for (int i = 0; i < lemmaRows.size(); ++i) {
            book.writeText(6 + i, 0, lemmaRows[i].first, value);
            book.writeText(6 + i, 1, lemmaRows[i].second, value);
        }
        for (int c = 0; c < 4; ++c) book.setColumnWidth(c, kRootWidths[c]);
        const QByteArray bytes = book.encode();
        // An exception from save lands in the handler below, which leads on to the failure
        // message.
        co_return save(bytes, exportFileName(root));
    } catch (const std::exception& e) {
        AppLog::debug(QStringLiteral("ExtractService.generateExcel"), QStringLiteral("export failed"), QString::fromUtf8(e.what()));
    }
    notify_(kRootExportFailed, kShortMs);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> ExtractService::generatNameHerfExcel(std::optional<RootSearchResult> entry,
                                                                         std::optional<SurahAyahGroups> verses) {
    try {
        // Missing input is thrown and so ends in the same message as other failures. An empty set
        // of verses is accepted here and gives a sheet with the summary and headings only.
        if (!entry || !verses) throw ExportError("no entry or no verses");
        platform::XlsxWorkbook book;
        if (!book.isValid()) throw ExportError(book.errorText().toStdString());
        book.setRightToLeft();
        const auto label = labelStyle({}), value = valueStyle({}), verse = verseStyle({});
        const QString text = entry->root.value_or(QString());
        // A category other than name gets the particle label.
        book.writeText(0, 0, entry->category == WordCategory::name ? QStringLiteral("الاسم") : QStringLiteral("الحرف"), label);
        book.writeText(0, 1, text, value);
        book.writeText(1, 0, QStringLiteral("التكرار"), label);
        book.writeText(1, 1, count(entry->occurrencesCount), value);
        book.writeText(2, 0, QStringLiteral("عدد الآيات"), label);
        book.writeText(2, 1, count(entry->uniqueAyahsCount), value);
        book.writeText(4, 0, QStringLiteral("السورة"), label);
        book.writeText(4, 1, QStringLiteral("الآية"), label);
        // The summary fills rows 0 to 2, row 3 stays blank and the headings stand in row 4, so the
        // verses begin in row 5.
        int row = 5;
        for (const auto& [surah, ayahs] : *verses)
            for (const QuranAyah& a : ayahs) {
                book.writeText(row, 0, verseLabel(surah, a), value);
                book.writeText(row, 1, a.uthmani, verse);
                ++row;
            }
        for (int c = 0; c < 2; ++c) book.setColumnWidth(c, kNameWidths[c]);
        const QByteArray bytes = book.encode();
        co_return save(bytes, exportFileName(text));
    } catch (const std::exception& e) {
        AppLog::debug(QStringLiteral("ExtractService.generatNameHerfExcel"), QStringLiteral("export failed"),
                      QString::fromUtf8(e.what()));
    }
    notify_(kNameExportFailed, kShortMs);
    co_return std::nullopt;
}

}  // namespace app
