#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

class Dataset;

// The product report written into a spreadsheet: a header row, then one row per
// product, colour, kind, operation type and product rate of the period.
namespace reports {

// XLS_Rep: per product, colour, kind, operation type and rate (massa), the good
// pieces (kolvo) and the boxes they make (mass, not rounded); parameters data1, data2.
extern const QString kProductSheetQuery;

// The workbook's title: the report and its period ("Отчет по продукции за период с
// 01.11.2026 по 01.12.2026").
QString productSheetTitle(const QDate& from, const QDate& to);

// Row 1: "Наименование", "Операция", "Вид продукции", "Коробки", "Кол-во".
QStringList productSheetHeader();

// The five cell texts of a visible row of the query: the product, the operation with
// its colour, the kind, the boxes as a number in the general format and the pieces
// as a whole number.
QStringList productSheetRow(const Dataset& query, int row);

// Writes the header and every visible row of the open query from row 2 on, through
// `write(column, row, text)`; after each row `rowWritten(written, total)`.
void fillProductSheet(const Dataset& query, const std::function<void(int, int, const QString&)>& write,
                      const std::function<void(int, int)>& rowWritten);

}  // namespace reports
