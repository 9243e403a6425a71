/*
 * Forwards each workbook call to a writer obtained at run time from a separate module. The writer
 * is created with the workbook and may be null, so each forwarding method tests it first: without
 * one, edits do nothing and encode() returns no bytes. Callers learn of this through isValid() or
 * errorText().
 */
#include "platform/spreadsheet/xlsx_workbook.h"

#include "platform/modules/lazy_module.h"
#include "platform/spreadsheet/xlsx_writer.h"

#include <memory>

namespace platform {

namespace {

using NewWriterFn = XlsxWriter* (*)();

// libxlsxwriter lives in a module of its own (spreadsheet/module): only exports write workbooks.
std::unique_ptr<XlsxWriter> newWriter() {
    // Looked up once per process, on the first workbook; a null result is kept too, so later
    // workbooks don't search again.
    static const auto make =
        reinterpret_cast<NewWriterFn>(moduleFunction(QStringLiteral("tavrel_xlsx"), "tavrel_xlsx_new_writer"));
    return std::unique_ptr<XlsxWriter>(make ? make() : nullptr);
}

}  // namespace

struct XlsxWorkbook::State {
    std::unique_ptr<XlsxWriter> writer = newWriter();
};

XlsxWorkbook::XlsxWorkbook() : state_(std::make_unique<State>()) {}

// Defined here because unique_ptr needs the complete State to delete it.
XlsxWorkbook::~XlsxWorkbook() = default;

bool XlsxWorkbook::isValid() const { return state_->writer && state_->writer->isValid(); }

QString XlsxWorkbook::sheetName() const { return QStringLiteral("Sheet1"); }

void XlsxWorkbook::setRightToLeft() {
    if (state_->writer) state_->writer->setRightToLeft();
}

void XlsxWorkbook::writeText(int row, int column, const QString& text, const XlsxCellStyle& style) {
    if (state_->writer) state_->writer->writeText(row, column, text, style);
}

void XlsxWorkbook::setColumnWidth(int column, double width) {
    if (state_->writer) state_->writer->setColumnWidth(column, width);
}

QByteArray XlsxWorkbook::encode() { return state_->writer ? state_->writer->encode() : QByteArray(); }

QString XlsxWorkbook::errorText() const {
    return state_->writer ? state_->writer->errorText() : QStringLiteral("the spreadsheet writer is missing");
}

}  // namespace platform
