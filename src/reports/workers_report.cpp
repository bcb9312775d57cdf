/*
 * Holds the query and the page layout of the printed report by workers and joins them in one form
 * object. The query delivers rows already summed and sorted; the layout breaks them into worker
 * and product groups and adds the sums of each level. The two depend on each other: the sort order
 * must keep the rows of one group together.
 */
#include "reports/workers_report.h"

#include "core/data_module.h"
#include "reports/period_layout.h"
#include "windows/forms.h"

namespace reports {

// Defective pieces are taken off before both sums: 10 pieces with 2 defective at 1.5 give kolvo 8
// and summa 12. The sort goes by name for the reader, then by w_id, so that namesakes' rows do not
// mix.
const QString kWorkersReportQuery = QStringLiteral(
    "select smena.w_id, person.s_caption as fio, izdel.nom, oper.naimen, vid_oper.vid, smena.color,"
    " sum(smena.kol_vo - smena.brak)::numeric as kolvo,"
    " sum((smena.kol_vo - smena.brak) * smena.cena::numeric) as summa"
    " from accounts_dep.smena"
    " join accounts_dep.izdel on izdel.id = smena.i_id"
    " join accounts_dep.oper on oper.id = smena.o_id"
    " join accounts_dep.vid_oper on vid_oper.id = oper.vid"
    " join cmn_contractor.person on smena.w_id = person.s_code::integer"
    " where smena.data < :data2 and smena.data >= :data1"
    " group by smena.w_id, person.s_caption, izdel.nom, oper.naimen, vid_oper.vid, smena.color"
    " order by fio, smena.w_id, izdel.nom, oper.naimen, vid_oper.vid, smena.color");

report::Report workersReportLayout() {
    using namespace layout;
    // Each column is a left edge and a width. The detail columns adjoin: kind ends at 6 + 34 = 40,
    // where vid starts, and summa ends at 160 + 30 = 190, the full width.
    const Column fio{QStringLiteral("fio"), 0, 190};
    const Column nom{QStringLiteral("nom"), 4, 186};
    const Column kind{QStringLiteral("kind"), 6, 34};
    const Column vid{QStringLiteral("vid"), 40, 66};
    const Column colour{QStringLiteral("colour"), 106, 30};
    const Column kolvo{QStringLiteral("kolvo"), 136, 24};
    const Column summa{QStringLiteral("summa"), 160, 30};

    report::Report rep = frame({}, {});
    rep.name = QStringLiteral("QuickRep1");

    // Breaks on w_id while the header prints fio.
    report::Group byWorker{QStringLiteral("QRGroup2"), QStringLiteral("w_id"), {}, {}, {}};
    byWorker.header = {groupHeader(QStringLiteral("QRGroup2"), fio, true)};
    // One unit taller than a plain group band, leaving room for the rule drawn half a unit below
    // the sum.
    report::Band workerFooter(QStringLiteral("QRBand4"), kGroupHeight + 1);
    workerFooter.add(groupSum(summa, QStringLiteral("#0.00")));
    workerFooter.add(report::Item::lineItem({0, kGroupHeight + 0.5, 190, kGroupHeight + 0.5}));
    byWorker.footer = {workerFooter};

    report::Group byProduct{QStringLiteral("QRGroup3"), QStringLiteral("nom"), {}, {}, {}};
    byProduct.header = {groupHeader(QStringLiteral("QRGroup3"), nom, false)};
    byProduct.footer = {report::Band(QStringLiteral("QRBand3"), kGroupHeight)
                            .add(groupSum(kolvo))
                            .add(groupSum(summa, QStringLiteral("#0.000")))};
    // Outer group first, in the order the query sorts by.
    rep.groups = {byWorker, byProduct};

    rep.detail = {report::Band(QStringLiteral("QRBand5"), kDetailHeight)
                      .add(kindCell(kind))
                      .add(textCell(vid))
                      .add(colourTextCell(colour))
                      .add(numberCell(kolvo))
                      .add(numberCell(summa, QStringLiteral("#0.000")))};
    rep.footer = {totalBand({totalSum(summa, QStringLiteral("#0.00"))})};
    return rep;
}

}  // namespace reports

TForm16::TForm16(QWidget* parent)
    : Window(parent), t_Report(DataModule6->ADO_DB, QStringLiteral("t_Report")),
      QuickRep1(reports::workersReportLayout()) {
    setObjectName(QStringLiteral("Form16"));
    setWindowTitle(QStringLiteral("Отчет по рабочим"));
    t_Report.setSql(reports::kWorkersReportQuery);
    t_Report.setAction(QStringLiteral("Отчет по рабочим"));
}
