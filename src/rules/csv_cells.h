#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Cells of the text files of values separated by ";" that the program writes, made
// safe for the spreadsheet that opens them: a cell that begins with "=", "+", "-",
// "@", a tab or a carriage return would be taken for a formula (a name "=1+2" shown
// as 3, "=HYPERLINK(…)" as a live link), so such a text gets a leading "'" and is
// shown as the text it is. A number in a number column is a value, not a formula:
// "-5" stays "-5" there.
namespace csv {

enum class Cell {
    Text,     // any words: neutralised as above
    Number,   // a plain number ("-5", "12,5"); anything else in it is treated as text
};

// One cell as it is written: neutralised, then quoted when it holds ";", a quote or
// a line break.
QString cell(const QString& value, Cell kind = Cell::Text);

// One line of cells joined by ";", each of the kind given for its column (text where
// `kinds` names none), ended by CR LF.
QString line(const QStringList& values, const QList<Cell>& kinds = {});

}  // namespace csv
