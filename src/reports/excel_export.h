#pragma once

#include "reports/excel_workbook.h"
#include "rules/refusal.h"

#include <QString>

// Writing data into a spreadsheet, as the price list, the time sheet and the product
// report do. The "spreadsheet application" here is an in-memory workbook (see
// excel_workbook.h) that is saved as an .xlsx file in the export folder when it is
// made visible, and then opened with the desktop's spreadsheet application when the
// settings ask for it (export/open).
//
// A caller works in this order:
//
//     const Refusable<int> opened = ExcelOpen(QString(), QStringLiteral("Прайс-лист"));
//     if (opened.value != 1)
//         return msg::errors(opened.refusals);      // the window says why
//     ExcelSetVisible(false);                       // optional: stays unsaved while filled
//     ExcelWriteCell(1, 1, 1, QStringLiteral("Марка"));          // sheet, column, row
//     ExcelWriteCellFormatted(1, 2, 1, text, true, true, true);  // as text, auto-fit, bold
//     ExcelWriteCell(1, 3, 2, excel::numberText(4.8));           // numbers as their text
//     ExcelSetVisible(true);                        // saves (and shows) the workbook
//
// Sheets, columns and rows are 1-based. ExcelOpen gives 1 or -1 with the messages
// that say why it failed, for the window to show; every other operation returns 1
// on success and -1 on failure, having shown the failure's message; callers may ignore the result of a
// write. A cell's value is always given as text; without the "@" format a text that
// is a number in the user's locale is stored as that number, as a spreadsheet
// would read it when typed.
//
// The saved file is named after the title given to ExcelOpen and the moment it is
// saved ("Прайс-лист 2026-12-20 10-15-03.xlsx"). The export folder is the setting
// export/folder (created when missing), or the user's documents folder when it is
// not set.

// Starts the spreadsheet application (makes sure the export folder exists and takes
// files) and opens a workbook in it: a new one for an empty file name; for a name, a
// new workbook that will be saved under that name (a relative name is taken in the
// export folder). A workbook cannot be read back in, so a name of an existing file
// is refused rather than overwritten. Visibility is not touched.
// The value is 1, or -1 when no workbook is opened; its refusals, in this order:
// "Невозможно открыть Microsoft Excel." when the application cannot start, then
// "Ошибка открытия файла Microsoft Excel." when no workbook is opened. Nothing is
// shown here: the caller shows them (error boxes, "Ошибка").
Refusable<int> ExcelOpen(const QString& fileName, const QString& title = QString());

// Shows (true) or hides (false) the application. Showing saves the active workbook
// if it has changed since it was last saved, and opens it with the desktop's
// spreadsheet application when it is saved for the first time. Does nothing before
// the first ExcelOpen. Always 1; a save that fails throws excel::SaveError, which the
// program's error boundary shows; no partial file is left behind.
int ExcelSetVisible(bool visible);

// Sets the value of one cell. An empty text writes nothing. Messages: the text
// "Ошибка при записи: лист <s>, столбец <c>, строка <r>" with the caption
// "Ошибочный номер листа Microsoft Excel" when there is no such sheet (or no
// workbook), "Ошибка Microsoft Excel" when the cell or the value is refused.
int ExcelWriteCell(int sheet, int column, int row, const QString& text);

// The same, with the cell's look, in this order: the "@" (text) number format when
// `asText`, the value, the column's auto-fit when `autoFit` (it fits the texts the
// column holds at this moment), and the cell's bold font set to `bold` (always).
// A step that fails skips the rest.
int ExcelWriteCellFormatted(int sheet, int column, int row, const QString& text, bool asText, bool autoFit,
                            bool bold);

// A number written as a number: the same cell as ExcelWriteCell of its text,
// excel::numberText(value), and ExcelWriteCellFormatted of it without the "@" format
// (the same value in the file, the same width for auto-fit), without making that text
// for every cell and reading it back when the workbook is saved. The user's locale is
// taken as it was when the workbook was opened. Messages as there.
int ExcelWriteNumber(int sheet, int column, int row, double value);
int ExcelWriteNumberFormatted(int sheet, int column, int row, double value, bool autoFit, bool bold);

namespace excel {

// Titles the active workbook (its document properties), e.g. with a report's period;
// does nothing before the first ExcelOpen.
void setActiveTitle(const QString& title);

// The workbook the operations write into; nullptr before the first ExcelOpen or after
// one that failed.
const Workbook* activeWorkbook();
// Whether the application is shown.
bool isVisible();
// The file the active workbook was last saved as; empty while it has not been saved.
QString savedFile();
// Drops the application and its workbook, unsaved changes included.
void release();

// The folder the workbooks are saved in.
QString exportFolder();

}  // namespace excel
