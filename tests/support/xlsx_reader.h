#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

namespace testing {

// One cell of a saved workbook as a spreadsheet application would read it.
struct XlsxCell {
    QString text;             // a string's text, or a number as stored ("4.8")
    bool exists = false;      // the sheet holds the cell
    bool number = false;      // stored as a number
    bool bold = false;
    bool textFormat = false;  // number format "@"
};

// Reads an .xlsx file back (unpacked in this process, zip_entries.h): sheet names, cells with their values and looks, and column widths.
// Sheets, rows and columns are 1-based.
class XlsxBook {
public:
    // Reads the file; on failure `error()` says why and the book is empty.
    explicit XlsxBook(const QString& path);

    bool ok() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }

    const QStringList& sheetNames() const { return sheetNames_; }
    XlsxCell cell(int sheet, int row, int column) const;
    QString text(int sheet, int row, int column) const { return cell(sheet, row, column).text; }
    // The texts of one row from column 1 to `columns`.
    QStringList row(int sheet, int row, int columns) const;
    // The last row and column that hold a cell (0 for an empty sheet).
    int lastRow(int sheet) const;
    int lastColumn(int sheet) const;
    // The column's set width, 0 when it has the default width.
    double columnWidth(int sheet, int column) const;
    // The title among the document's properties (docProps/core.xml), empty without one.
    const QString& title() const { return title_; }

private:
    struct Sheet {
        QMap<QPair<int, int>, XlsxCell> cells;  // (row, column)
        QMap<int, double> widths;
    };
    QByteArray entry(const QString& name, bool required);
    void readSheet(const QByteArray& xml, const QStringList& strings, const QList<QPair<bool, bool>>& looks,
                   Sheet& sheet);

    QString path_;
    QString error_;
    QString title_;
    QStringList sheetNames_;
    QList<Sheet> sheets_;
};

}  // namespace testing
