#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QAbstractButton;

// The listed changes written out: into a spreadsheet workbook through the program's
// Excel layer (progress in the button's caption), or as a text file of values
// separated by ";" (UTF-8 with a byte order mark, so that a spreadsheet opened on a
// Russian desktop reads the Cyrillic and keeps decimal commas inside the values).
namespace history {

// Writes the column titles and the lines into a new workbook and shows it.
void exportToExcel(const QList<QStringList>& lines, QAbstractButton* button);

// The text of such a file: the titles, then one line per change.
QByteArray csvText(const QList<QStringList>& lines);

// Writes the file whole or not at all; an empty text, or why it was not written.
QString writeCsv(const QList<QStringList>& lines, const QString& path);

}  // namespace history
