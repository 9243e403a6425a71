#include "platform/spreadsheet/xlsx_workbook.h"

#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <utility>

namespace platform {

namespace {

bool sameStyle(const XlsxCellStyle& a, const XlsxCellStyle& b) {
    return a.bold == b.bold && a.horizontal == b.horizontal && a.vertical == b.vertical && a.wrap == b.wrap &&
           a.background == b.background && a.fontColor == b.fontColor && a.fontName == b.fontName;
}

lxw_color_t rgb(const QColor& c) { return lxw_color_t((c.red() << 16) | (c.green() << 8) | c.blue()); }

}  // namespace

struct XlsxWorkbook::State {
    QTemporaryDir dir;
    QByteArray path;
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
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

XlsxWorkbook::XlsxWorkbook() : state_(std::make_unique<State>()) {
    if (!state_->dir.isValid()) {
        state_->error = QStringLiteral("no temporary folder");
        return;
    }
    state_->path = QFile::encodeName(state_->dir.filePath(QStringLiteral("book.xlsx")));
    state_->workbook = workbook_new(state_->path.constData());
    if (state_->workbook) state_->sheet = workbook_add_worksheet(state_->workbook, nullptr);
    if (!state_->sheet) state_->error = QStringLiteral("the workbook could not be created");
}

XlsxWorkbook::~XlsxWorkbook() {
    // An unfinished workbook is still closed to free it; its file goes with the folder.
    if (state_->workbook && !state_->closed) workbook_close(state_->workbook);
}

bool XlsxWorkbook::isValid() const { return state_->sheet != nullptr && !state_->closed; }

QString XlsxWorkbook::sheetName() const { return QStringLiteral("Sheet1"); }

void XlsxWorkbook::setRightToLeft() {
    if (isValid()) worksheet_right_to_left(state_->sheet);
}

void XlsxWorkbook::writeText(int row, int column, const QString& text, const XlsxCellStyle& style) {
    if (!isValid()) return;
    const QByteArray utf8 = text.toUtf8();
    const lxw_error e = worksheet_write_string(state_->sheet, lxw_row_t(row), lxw_col_t(column), utf8.constData(),
                                               state_->formatFor(style));
    if (e != LXW_NO_ERROR && state_->error.isEmpty()) state_->error = QString::fromUtf8(lxw_strerror(e));
}

void XlsxWorkbook::setColumnWidth(int column, double width) {
    if (isValid()) worksheet_set_column(state_->sheet, lxw_col_t(column), lxw_col_t(column), width, nullptr);
}

QByteArray XlsxWorkbook::encode() {
    if (!isValid()) return {};
    state_->closed = true;
    const lxw_error e = workbook_close(state_->workbook);
    state_->workbook = nullptr;
    if (e != LXW_NO_ERROR) {
        state_->error = QString::fromUtf8(lxw_strerror(e));
        return {};
    }
    QFile file(QFile::decodeName(state_->path));
    if (!file.open(QIODevice::ReadOnly)) {
        state_->error = file.errorString();
        return {};
    }
    return file.readAll();
}

QString XlsxWorkbook::errorText() const { return state_->error; }

}  // namespace platform
