/*
 * Writes one table of changes in two ways: cell by cell into Excel, or as CSV bytes built whole in
 * memory by csvText and put on disk by writeCsv. Titles and cell kinds both come from
 * lineColumns(), so the cells of a line have to follow that order.
 */
#include "history/change_export.h"

#include "core/message_box.h"
#include "core/file_in_place.h"
#include "history/change_lines.h"
#include "reports/excel_export.h"
#include "reports/export_progress.h"
#include "rules/csv_cells.h"

#include <QFile>

namespace history {

namespace {

const QString kTitle = QStringLiteral("История изменений");

QStringList titles() {
    QStringList list;
    for (const LineColumn& column : lineColumns())
        list.append(column.title);
    return list;
}

// The row number is the one number column; every other cell is text.
QList<csv::Cell> cellKinds() {
    QList<csv::Cell> kinds;
    for (const LineColumn& column : lineColumns())
        kinds.append(column.number ? csv::Cell::Number : csv::Cell::Text);
    return kinds;
}

}  // namespace

void exportToExcel(const QList<QStringList>& lines, QAbstractButton* button) {
    ExportProgress progress(button);
    // When no workbook opens, the refusals are shown and nothing is written.
    if (const Refusable<int> opened = ExcelOpen(QString(), kTitle); opened.value == -1)
        return msg::errors(opened.refusals);
    progress.start(static_cast<int>(lines.size()));
    ExcelSetVisible(false);
    const QStringList header = titles();
    // Titles take row 1, so line r goes to row r + 2. With no lines the titles are the last row,
    // and the columns are fitted here.
    for (int c = 0; c < header.size(); ++c)
        ExcelWriteCellFormatted(1, c + 1, 1, header[c], true, lines.isEmpty(), true);
    for (int r = 0; r < lines.size(); ++r) {
        // Every value is text: a row number or a time stays as shown. The columns are
        // fitted once, with the last line.
        const bool last = r == lines.size() - 1;
        for (int c = 0; c < lines[r].size(); ++c)
            ExcelWriteCellFormatted(1, c + 1, r + 2, lines[r][c], true, last, false);
        progress.rowWritten();
    }
    ExcelSetVisible(true);
}

QByteArray csvText(const QList<QStringList>& lines) {
    QByteArray text("\xEF\xBB\xBF");
    text += csv::line(titles()).toUtf8();
    // Kinds are matched to cells by position, and one list serves all the lines.
    const QList<csv::Cell> kinds = cellKinds();
    for (const QStringList& line : lines)
        text += csv::line(line, kinds).toUtf8();
    return text;
}

QString writeCsv(const QList<QStringList>& lines, const QString& path) {
    const QByteArray text = csvText(lines);
    return app::writeFileInPlace(path, [&text](QFile& file) {
        // A short write counts as a failure too; an empty string reports success.
        return file.write(text) == text.size() ? QString() : file.errorString();
    });
}

}  // namespace history
