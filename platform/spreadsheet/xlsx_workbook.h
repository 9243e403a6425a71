#pragma once
// A small .xlsx writer over libxlsxwriter: one workbook with its default sheet, text cells with
// a style, column widths, right-to-left sheets, and the encoded file as bytes. Cells are
// addressed by zero-based row and column.

#include <QByteArray>
#include <QColor>
#include <QString>

#include <memory>
#include <optional>

namespace platform {

struct XlsxCellStyle {
    enum class Align { none, left, centre, right };
    bool bold = false;
    Align horizontal = Align::none;
    Align vertical = Align::none;  // centre is the only vertical value used
    bool wrap = false;
    std::optional<QColor> background;
    std::optional<QColor> fontColor;
    QString fontName;  // empty: the writer's default
};

class XlsxWorkbook {
public:
    XlsxWorkbook();
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

    // False when the writer could not start (no temporary folder, out of memory).
    bool isValid() const;
    // The default sheet ("Sheet1").
    QString sheetName() const;
    void setRightToLeft();
    // A style is made once per distinct value and shared by the cells that use it.
    void writeText(int row, int column, const QString& text, const XlsxCellStyle& style = {});
    void setColumnWidth(int column, double width);
    // Finishes the workbook; empty when the writer failed. The workbook takes no more cells.
    QByteArray encode();
    // The writer's error text of the last failure, empty when none.
    QString errorText() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform
