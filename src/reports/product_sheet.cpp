/*
 * Turns the records of the product query into text cells and hands them one by one to a callback,
 * with columns and rows counted from 1. `fillProductSheet` writes the header and then each record
 * through `productSheetRow`; it does not run the query, so the records have to be read beforehand.
 */
#include "reports/product_sheet.h"

#include "core/dataset.h"
#include "rules/number_value.h"
#include "reports/excel_workbook.h"
#include "rules/decimal.h"
#include "reports/report_texts.h"

namespace reports {

// The period includes data1 and excludes data2, so all of March is 1 March to 1 April. Rejects are
// taken off before summing: 100 made with 4 rejected count as 96. A product gets a separate row
// for each operation, kind and colour.
const QString kProductSheetQuery = QStringLiteral(
    "select izdel.nom, vid_oper.vid, oper.naimen, smena.color,"
    " sum(smena.kol_vo - smena.brak)::numeric as kolvo,"
    " izdel.massa * sum(smena.kol_vo - smena.brak) as mass"
    " from accounts_dep.smena"
    " join accounts_dep.izdel on izdel.id = smena.i_id"
    " join accounts_dep.oper on oper.id = smena.o_id"
    " join accounts_dep.vid_oper on vid_oper.id = oper.vid"
    " where smena.data >= :data1 and smena.data < :data2"
    " group by izdel.nom, smena.color, oper.naimen, vid_oper.vid, izdel.massa"
    " order by izdel.nom, vid_oper.vid, oper.naimen, smena.color, izdel.massa");

QString productSheetTitle(const QDate& from, const QDate& to) {
    return reportTitle(QStringLiteral("Отчет по продукции за период с "), from, to).trimmed();
}

QStringList productSheetHeader() {
    return {QStringLiteral("Наименование"), QStringLiteral("Операция"), QStringLiteral("Вид продукции"),
            QStringLiteral("Коробки"), QStringLiteral("Кол-во")};
}

// The cells have to keep the order of `productSheetHeader`, since both are placed by index alone.
QStringList productSheetRow(const Dataset& query, int row) {
    const auto value = [&](const char* field) { return query.valueAt(row, QString::fromLatin1(field)); };
    const long long color = value("color").toLongLong();
    const double mass = numbers::requireDouble(value("mass"), QStringLiteral("Коробки"));
    const report::Decimal kolvo = report::Decimal::fromVariant(value("kolvo"), QStringLiteral("Кол-во"));
    // The count is written without decimals, 96.00 as 96.
    return {value("nom").toString(), sheetOperationText(value("vid").toString(), color),
            productKindText(value("naimen").toLongLong()), excel::numberText(mass),
            kolvo.rounded(0).toPlainString()};
}

void fillProductSheet(const Dataset& query, const std::function<void(int, int, const QString&)>& write,
                      const std::function<void(int, int)>& rowWritten) {
    const QStringList header = productSheetHeader();
    for (int column = 0; column < header.size(); ++column)
        write(column + 1, 1, header[column]);
    const int total = query.recordCount();
    for (int row = 0; row < total; ++row) {
        // The whole record is converted before its first cell is written, so a conversion that
        // throws leaves no half-written row.
        const QStringList cells = productSheetRow(query, row);
        for (int column = 0; column < cells.size(); ++column)
            write(column + 1, row + 2, cells[column]);
        // Called after a record's last cell, counting from 1 up to `total`; with no records it is
        // not called.
        rowWritten(row + 1, total);
    }
}

}  // namespace reports
