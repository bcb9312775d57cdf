/*
 * Defines the SQL and the band layout of the printed product report and joins them in one form.
 * The query sorts its rows by product first and the layout's single group breaks on that same nom
 * field, so a product's subtotal comes once, after its rows.
 */
#include "reports/products_report.h"

#include "core/data_module.h"
#include "reports/period_layout.h"
#include "windows/forms.h"

namespace reports {

const QString kProductsReportQuery = QStringLiteral(
    "select izdel.nom, oper.naimen, vid_oper.vid, smena.color,"
    " sum(smena.kol_vo - smena.brak)::numeric as kolvo,"
    " round(izdel.massa * sum(smena.kol_vo - smena.brak), 2) as mass"
    " from accounts_dep.smena"
    " join accounts_dep.izdel on izdel.id = smena.i_id"
    " join accounts_dep.oper on oper.id = smena.o_id"
    " join accounts_dep.vid_oper on vid_oper.id = oper.vid"
    " where smena.data < :data2 and smena.data >= :data1"
    " group by izdel.nom, smena.color, oper.naimen, vid_oper.vid, izdel.massa"
    " order by izdel.nom, oper.naimen, vid_oper.vid, smena.color, izdel.massa");

report::Report productsReportLayout() {
    using namespace layout;
    // The detail columns adjoin: 6 + 36 = 42, 42 + 72 = 114, and so on to 166 + 24 = 190, the
    // width of nom. Changing one width moves the starts after it.
    const Column nom{QStringLiteral("nom"), 0, 190};
    const Column kind{QStringLiteral("kind"), 6, 36};
    const Column vid{QStringLiteral("vid"), 42, 72};
    const Column colour{QStringLiteral("colour"), 114, 30};
    const Column mass{QStringLiteral("mass"), 144, 22};
    const Column kolvo{QStringLiteral("kolvo"), 166, 24};

    report::Report rep = frame({mass, kolvo}, {QStringLiteral("Коробки"), QStringLiteral("Количество")});
    rep.name = QStringLiteral("QuickRep1");

    report::Group byProduct{QStringLiteral("QRGroup3"), QStringLiteral("nom"), {}, {}, {}};
    byProduct.header = {groupHeader(QStringLiteral("QRGroup3"), nom, true)};
    byProduct.footer = {report::Band(QStringLiteral("QRBand3"), kGroupHeight).add(groupSum(mass)).add(groupSum(kolvo))};
    rep.groups = {byProduct};

    rep.detail = {report::Band(QStringLiteral("QRBand5"), kDetailHeight)
                      .add(kindCell(kind))
                      .add(textCell(vid))
                      .add(colourTextCell(colour))
                      .add(numberCell(mass))
                      .add(numberCell(kolvo))};
    rep.footer = {totalBand({totalSum(mass, QStringLiteral("#0")), totalSum(kolvo)})};
    return rep;
}

}  // namespace reports

// DataModule6 must exist before this form is made, since its ADO_DB is read here. The constructor
// leaves data1 and data2 unset.
TForm17::TForm17(QWidget* parent)
    : Window(parent), t_Report(DataModule6->ADO_DB, QStringLiteral("t_Report")),
      QuickRep1(reports::productsReportLayout()) {
    setObjectName(QStringLiteral("Form17"));
    setWindowTitle(QStringLiteral("Отчет по продукции"));
    t_Report.setSql(reports::kProductsReportQuery);
    t_Report.setAction(QStringLiteral("Отчет по продукции"));
}
