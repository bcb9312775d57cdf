/*
 * Defines the query and the printed layout of the products report, and the form that holds both.
 * The two are tied by column names: a layout column finds its value under the alias the query
 * gives it, so an alias has to be renamed in both. The form sets the query text but neither binds
 * the period nor opens the dataset.
 */
#include "reports/detailed_products_report.h"

#include "core/data_module.h"
#include "reports/period_layout.h"
#include "windows/forms.h"

namespace reports {

// The period includes data1 and excludes data2, so a whole March runs from 1 March to 1 April. Pay
// is worked out row by row inside the sum, so rows with different prices can share a line: 100
// pieces with 4 defective at 2.50 add 96 * 2.50 = 240. massa is used outside the sums and so must
// be grouped by; two rates of one product and mark give two lines.
const QString kDetailedProductsReportQuery = QStringLiteral(
    "select izdel.nom::varchar(512) as nom, izdel.marka::varchar(512) as marka, vid_oper.vid, oper.naimen,"
    " smena.color, sum(smena.kol_vo)::numeric as kolvo, sum(smena.brak) as brk,"
    " sum((smena.kol_vo - smena.brak) * smena.cena::numeric) as summa,"
    " round(izdel.massa * sum(smena.kol_vo), 2) as mass"
    " from accounts_dep.smena"
    " join accounts_dep.izdel on izdel.id = smena.i_id"
    " join accounts_dep.oper on oper.id = smena.o_id"
    " join accounts_dep.vid_oper on vid_oper.id = oper.vid"
    " where smena.data < :data2 and smena.data >= :data1"
    " group by izdel.nom, izdel.marka, vid_oper.vid, oper.naimen, smena.color, izdel.massa"
    " order by izdel.nom, izdel.marka, vid_oper.vid, oper.naimen, smena.color, izdel.massa");

report::Report detailedProductsReportLayout() {
    using namespace layout;
    // The product name has the full width of 190 because it stands alone in the group's header.
    // The detail columns share that width from marka on, each starting where the one before ends,
    // except for a gap of 2 between color (to 88) and kind (from 90).
    const Column nom{QStringLiteral("nom"), 0, 190};
    const Column marka{QStringLiteral("marka"), 0, 34};
    const Column vid{QStringLiteral("vid"), 34, 42};
    const Column color{QStringLiteral("color"), 76, 12};
    const Column kind{QStringLiteral("kind"), 90, 33};
    const Column brk{QStringLiteral("brk"), 123, 12};
    const Column mass{QStringLiteral("mass"), 135, 18};
    const Column kolvo{QStringLiteral("kolvo"), 153, 17};
    const Column summa{QStringLiteral("summa"), 170, 20};

    // Columns and captions are paired by position, so both lists must keep the same order and
    // length.
    report::Report rep = frame({brk, mass, kolvo, summa}, {QStringLiteral("Брак"), QStringLiteral("Коробки"),
                                                          QStringLiteral("Кол-во"), QStringLiteral("Сумма")});
    rep.name = QStringLiteral("QuickRep1");

    // The group goes by nom, which is also the query's first sort key; that keeps the rows of one
    // product together.
    report::Group byProduct{QStringLiteral("QRGroup3"), QStringLiteral("nom"), {}, {}, {}};
    byProduct.header = {groupHeader(QStringLiteral("QRGroup3"), nom, true)};
    byProduct.footer = {report::Band(QStringLiteral("QRBand3"), kGroupHeight)
                            .add(groupSum(brk))
                            .add(groupSum(mass, QStringLiteral("#0.00")))
                            .add(groupSum(kolvo))
                            .add(groupSum(summa, QStringLiteral("#0.00")))};
    rep.groups = {byProduct};

    // A detail line shows the pay with three decimals, while the product's sum and the grand total
    // show two.
    rep.detail = {report::Band(QStringLiteral("QRBand5"), kDetailHeight)
                      .add(textCell(marka))
                      .add(textCell(vid))
                      .add(numberCell(color))
                      .add(kindCell(kind))
                      .add(numberCell(brk))
                      .add(numberCell(mass))
                      .add(numberCell(kolvo))
                      .add(numberCell(summa, QStringLiteral("#0.000")))};
    rep.footer = {totalBand(
        {totalSum(brk), totalSum(mass), totalSum(kolvo), totalSum(summa, QStringLiteral("#0.00"))})};
    return rep;
}

}  // namespace reports

TForm21::TForm21(QWidget* parent)
    : Window(parent), i_Report(DataModule6->ADO_DB, QStringLiteral("i_Report")),
      QuickRep1(reports::detailedProductsReportLayout()) {
    setObjectName(QStringLiteral("Form21"));
    setWindowTitle(QStringLiteral("Детальный отчет по продукции"));
    i_Report.setSql(reports::kDetailedProductsReportQuery);
    i_Report.setAction(QStringLiteral("Детальный отчет по продукции"));
}
