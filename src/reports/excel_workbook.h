#pragma once

#include <QLocale>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

// An in-memory spreadsheet workbook as the exports fill it, written out as an .xlsx
// file. It holds what a spreadsheet application would hold after the same calls:
// sheets of cells addressed by row and column, both 1-based as in Excel, each cell
// with its value, its "@" (text) number format and its bold font, and column widths
// set by auto-fit.
namespace excel {

// The largest sheet a spreadsheet application accepts, and the longest cell text.
constexpr int maxRows = 1048576;
constexpr int maxColumns = 16384;
constexpr int maxCellText = 32767;

// A save that did not produce its file; the text says which file and why.
class SaveError : public std::runtime_error {
public:
    explicit SaveError(const QString& text) : std::runtime_error(text.toLocal8Bit().toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

// The user's locale as numberText writes numbers with it.
struct NumberFormat {
    QLocale locale;         // the user's, without group separators
    bool plain = false;     // ASCII digits, "-", a decimal point of one character
    char16_t point = u'.';  // that decimal point
};

// The user's locale as it is now, for writes that take it once.
NumberFormat currentNumberFormat();

struct Cell {
    QString text;             // as written; empty for a number set as one
    bool textFormat = false;  // number format "@": the value stays text even when it reads as a number
    bool bold = false;
    // A number set as a number (setNumber), not as its text: it is the cell that its
    // text, numberText(number), would make, without writing and reading that text.
    bool isNumber = false;
    std::uint8_t numberLength = 0;  // the characters of its text
    double number = 0;

    bool isEmpty() const { return !isNumber && text.isEmpty(); }
    // The cell's text as the user's locale shows it.
    QString shownText() const;
    // Sets the number as the cell's value where its text would read back as exactly
    // this number (at most 15 significant digits, the locale writing plain digits),
    // else its text, numberText(value, format), as a text written would be.
    void setNumber(double value, const NumberFormat& format);
    void setText(const QString& value) {
        text = value;
        isNumber = false;
    }
};

class Sheet {
public:
    explicit Sheet(QString name) : name_(std::move(name)) {}
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;

    const QString& name() const { return name_; }

    // Whether row and column lie within a sheet.
    static bool isCell(int row, int column) {
        return row >= 1 && row <= maxRows && column >= 1 && column <= maxColumns;
    }

    // The cell at row and column, made on first use. The address must be a cell.
    // What is set through the reference counts for the column's auto-fit.
    Cell& cell(int row, int column);
    // The cell if anything was ever set on it.
    const Cell* findCell(int row, int column) const;

    // Fits the column's width to the longest text it holds now, as a spreadsheet's
    // auto-fit does: later, longer texts do not widen it again by themselves.
    void autoFitColumn(int column);
    // Width in characters of the standard font; 0 = the sheet's default width.
    double columnWidth(int column) const;

    // Calls f(row, column, cell) for every cell ever set, row by row and, within a
    // row, column by column.
    template <typename F>
    void forEachCell(F&& f) const {
        for (const auto& [row, rowCells] : rows_)
            for (std::size_t c = 0; c < rowCells.size(); ++c)
                if (rowCells[c].used)
                    f(row, static_cast<int>(c) + 1, rowCells[c].cell);
    }
    const std::map<int, double>& columnWidths() const { return widths_; }

private:
    // A cell and what auto-fit last measured of it.
    struct Slot {
        Cell cell;
        double measured = 0;  // the width its text needed at the last fit that saw it; 0 = none
        bool used = false;
    };
    using Row = std::vector<Slot>;  // by column, from 1

    Row* findRow(int row);
    Slot* findSlot(int row, int column);

    // What auto-fit knows of a column: its widest measured text, and which cells to
    // measure at the next fit: those handed out by cell() since the last fit, and
    // again those handed out between the two fits before (a look set through the
    // reference after a fit, as the bold of a formatted write, counts at the next
    // fit). An export that fits its column after every cell thus stays linear in the
    // number of cells; only a fit that finds the widest text shortened looks at the
    // whole column again.
    struct ColumnFit {
        double widest = 0;
        double stored = 0;               // the width last set in widths_
        std::vector<int> written;        // rows handed out by cell() since the last fit
        std::vector<int> writtenBefore;  // those handed out between the two fits before
    };

    QString name_;
    // Rows by number; exports write row after row and fit a column over the row
    // before and this one, so the last two rows used are kept at hand.
    std::map<int, Row> rows_;
    std::map<int, Row>::iterator lastRow_ = rows_.end();
    std::map<int, Row>::iterator previousRow_ = rows_.end();
    std::map<int, double> widths_;
    std::vector<ColumnFit> fits_;  // by column, from 1
};

class Workbook {
public:
    // A new workbook has one sheet, "Лист1", as a new workbook of a spreadsheet application.
    Workbook();

    int sheetCount() const { return static_cast<int>(sheets_.size()); }
    // Sheet by its 1-based number; nullptr when there is no such sheet.
    Sheet* sheet(int number);
    const Sheet* sheet(int number) const;
    // Appends a sheet; an empty name gives "Лист<n>".
    Sheet& addSheet(const QString& name = QString());

    // The workbook's title among its document properties (what a spreadsheet
    // application shows as its title, and a file manager as its description).
    void setTitle(const QString& title) { title_ = title; }
    const QString& title() const { return title_; }

    // Writes the workbook as an .xlsx file at `path`, replacing a file of that name
    // only when the whole workbook has been written: it goes into a temporary file in
    // the same folder first, which is renamed at the end and removed on failure.
    // Throws SaveError.
    void save(const QString& path) const;

private:
    std::vector<std::unique_ptr<Sheet>> sheets_;
    QString title_;
};

// The display width, in characters of the standard font, that a text needs.
double textWidth(const QString& text, bool bold);
// The same for a cell's value, its text or its number as shown.
double cellWidth(const Cell& cell);

// The text a number is written as: the general format with up to 15 significant
// digits, the user's decimal separator and no group separators ("4,8", "0", "12,125").
QString numberText(double value);
// The same with the locale as `format` took it.
QString numberText(double value, const NumberFormat& format);

// A cell's text as it can be stored: a text longer than a cell holds (a name another
// tool stored) is cut with a note saying so, instead of costing the whole workbook.
QString cellText(const QString& text);

// Whether a spreadsheet would read this text, typed into a cell without the "@"
// format, as a number, and which. Only the text a number is written as in the
// user's locale counts (for example "4,8" in a Russian locale): "007", "1e5" or
// "1 000" stay text, so marks and codes keep their leading zeros.
bool readsAsNumber(const QString& text, double* value = nullptr);

// readsAsNumber with the user's locale taken once, for a writer that asks of every
// cell: the locale stays as it was when the reader was made.
class NumberReader {
public:
    NumberReader();
    bool read(const QString& text, double* value = nullptr) const;

private:
    NumberFormat format_;
};

}  // namespace excel
