#pragma once

#include <QString>

#include <vector>

class QIODevice;

// The .xlsx file of a workbook (Office Open XML, SpreadsheetML): the sheets' cells
// with their values (a text that reads as a number, without the "@" format, as that
// number), the bold font and the "@" format as cell styles, the columns' widths, the
// title among the document's properties. Strings are shared, as a spreadsheet
// application stores them.
//
// Written by the program itself rather than through libxlsxwriter: a workbook of a
// month's time sheet costs the library about 15 ms (its parts go through temporary
// files, numbers through printf, every part deflated at level 6), several times the
// month's query; this writer streams the parts straight into one deflate at the
// fastest level, so a workbook costs little more than its cells.
namespace excel {

class Sheet;

// Writes the workbook into `out`, which must be open for writing. Returns why it
// could not be written (a sheet name a spreadsheet refuses, a write that failed), or
// an empty text.
QString writeXlsx(QIODevice& out, const std::vector<const Sheet*>& sheets, const QString& title);

// Why a spreadsheet application refuses the sheet name, or an empty text.
QString sheetNameRefusal(const QString& name);

}  // namespace excel
