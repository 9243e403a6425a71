// The spreadsheet module: XlsxWriter over libxlsxwriter (see platform/spreadsheet/xlsx_writer.h).
#include "platform/spreadsheet/xlsx_writer.h"

#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <utility>

namespace {

using platform::XlsxCellStyle;

// Must compare every field that formatFor() applies: with one left out, cells that differ only in
// that field would share the first one's format.
bool sameStyle(const XlsxCellStyle& a, const XlsxCellStyle& b) {
    return a.bold == b.bold && a.horizontal == b.horizontal && a.vertical == b.vertical && a.wrap == b.wrap &&
           a.background == b.background && a.fontColor == b.fontColor && a.fontName == b.fontName;
}

// Packs the colour as 0xRRGGBB: red 255, green 128, blue 0 gives 0xFF8000. Alpha is dropped.
lxw_color_t rgb(const QColor& c) { return lxw_color_t((c.red() << 16) | (c.green() << 8) | c.blue()); }

// Builds a one-sheet workbook in a temporary folder, because the library writes to a file, and
// encode() reads that file back as bytes. Cells and widths must be set before encode(), which ends
// the writer: after it isValid() is false and the setters do nothing.
class LxwWriter final : public platform::XlsxWriter {
public:
    LxwWriter();
    ~LxwWriter() override;
    bool isValid() const override { return sheet != nullptr && !closed; }
    void setRightToLeft() override;
    void writeText(int row, int column, const QString& text, const XlsxCellStyle& style) override;
    void setColumnWidth(int column, double width) override;
    QByteArray encode() override;
    QString errorText() const override { return error; }

private:
    QTemporaryDir dir;
    QByteArray path;
    // Held until workbook_close(), which also frees the sheet and the formats, so those pointers
    // are not to be used after it.
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    // One format per distinct style, searched in order, so that cells styled alike share it
    // instead of adding a new one each.
    QList<std::pair<XlsxCellStyle, lxw_format*>> formats;
    QString error;
    bool closed = false;

    lxw_format* formatFor(const XlsxCellStyle& style) {
        for (const auto& f : formats)
            if (sameStyle(f.first, style)) return f.second;
        lxw_format* format = workbook_add_format(workbook);
        if (style.bold) format_set_bold(format);
        switch (style.horizontal) {
        case XlsxCellStyle::Align::left: format_set_align(format, LXW_ALIGN_LEFT); break;
        case XlsxCellStyle::Align::centre: format_set_align(format, LXW_ALIGN_CENTER); break;
        case XlsxCellStyle::Align::right: format_set_align(format, LXW_ALIGN_RIGHT); break;
        case XlsxCellStyle::Align::none: break;
        }
        if (style.vertical != XlsxCellStyle::Align::none) format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
        if (style.wrap) format_set_text_wrap(format);
        if (style.background) {
            format_set_pattern(format, LXW_PATTERN_SOLID);
            format_set_bg_color(format, rgb(*style.background));
        }
        if (style.fontColor) format_set_font_color(format, rgb(*style.fontColor));
        if (!style.fontName.isEmpty()) {
            const QByteArray name = style.fontName.toUtf8();
            format_set_font_name(format, name.constData());
        }
        formats.append({style, format});
        return format;
    }
};

LxwWriter::LxwWriter() {
    if (!dir.isValid()) {
        error = QStringLiteral("no temporary folder");
        return;
    }
    path = QFile::encodeName(dir.filePath(QStringLiteral("book.xlsx")));
    workbook = workbook_new(path.constData());
    if (workbook) sheet = workbook_add_worksheet(workbook, nullptr);
    // Covers both failures, since sheet stays null when the workbook itself could not be made.
    if (!sheet) error = QStringLiteral("the workbook could not be created");
}

LxwWriter::~LxwWriter() {
    // An unfinished workbook is still closed to free it; its file goes with the folder.
    if (workbook && !closed) workbook_close(workbook);
}

void LxwWriter::setRightToLeft() {
    if (isValid()) worksheet_right_to_left(sheet);
}

void LxwWriter::writeText(int row, int column, const QString& text, const XlsxCellStyle& style) {
    if (!isValid()) return;
    const QByteArray utf8 = text.toUtf8();
    const lxw_error e = worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column), utf8.constData(),
                                               formatFor(style));
    // Keeps the first failure and lets later cells go on, so errorText() may be set even though
    // encode() returns data.
    if (e != LXW_NO_ERROR && error.isEmpty()) error = QString::fromUtf8(lxw_strerror(e));
}

void LxwWriter::setColumnWidth(int column, double width) {
    if (isValid()) worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column), width, nullptr);
}

QByteArray LxwWriter::encode() {
    if (!isValid()) return {};
    // Set before closing and kept on failure too, so neither a second encode() nor the destructor
    // closes the workbook again.
    closed = true;
    const lxw_error e = workbook_close(workbook);
    workbook = nullptr;
    if (e != LXW_NO_ERROR) {
        error = QString::fromUtf8(lxw_strerror(e));
        return {};
    }
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return {};
    }
    return file.readAll();
}

}  // namespace

// C linkage keeps the exported name unmangled, so it can be resolved by that name. The caller owns
// the writer; a failed setup shows in isValid() and errorText(), not as a null result.
extern "C" Q_DECL_EXPORT platform::XlsxWriter* tavrel_xlsx_new_writer() { return new LxwWriter; }
