#pragma once
// The writer behind XlsxWorkbook, made by the spreadsheet module (module/xlsx_module.cpp), which
// holds libxlsxwriter so that a start does not load it.

#include "platform/spreadsheet/xlsx_workbook.h"

namespace platform {

class XlsxWriter {
public:
    virtual ~XlsxWriter() = default;
    virtual bool isValid() const = 0;
    virtual void setRightToLeft() = 0;
    virtual void writeText(int row, int column, const QString& text, const XlsxCellStyle& style) = 0;
    virtual void setColumnWidth(int column, double width) = 0;
    virtual QByteArray encode() = 0;
    virtual QString errorText() const = 0;
};

}  // namespace platform
