/*
 * Defines the query and the printed layout of the workers report, and the form that holds both.
 * Rows arrive sorted by worker, the layout groups them by w_id and prints the name as the group's
 * heading, with sums below each worker and at the end. The period parameters have to be bound
 * before the dataset is opened, as the constructor sets only the query text.
 */
#include "reports/detailed_workers_report.h"

#include "core/data_module.h"
#include "reports/period_layout.h"
#include "windows/forms.h"

namespace reports {

// The join matches w_id with the person's s_code and not with an id, and the cast needs those
// codes to be whole numbers. The joins are inner, so work without a matching person, product or
// operation is left out. prize is a percentage of the pay: 96 good pieces at 2.50 give 240, and a
// prize of 10 adds 24 to s_prize.
const QString kDetailedWorkersReportQuery = QStringLiteral(
    "select smena.w_id, person.s_caption as fio, izdel.marka, vid_oper.vid, oper.naimen,"
    " sum(smena.kol_vo)::numeric as kolvo, sum(smena.brak) as brk,"
    " sum((smena.kol_vo - smena.brak) * smena.cena::numeric) as summa, smena.color,"
    " sum(smena.prize::numeric * (smena.kol_vo - smena.brak) * smena.cena::numeric / 100) as s_prize"
    " from accounts_dep.smena"
    " join accounts_dep.izdel on izdel.id = smena.i_id"
    " join accounts_dep.oper on oper.id = smena.o_id"
    " join accounts_dep.vid_oper on vid_oper.id = oper.vid"
    " join cmn_contractor.person on smena.w_id = person.s_code::integer"
    " where smena.data < :data2 and smena.data >= :data1"
    " group by smena.w_id, person.s_caption, izdel.marka, vid_oper.vid, oper.naimen, smena.color"
    " order by fio, smena.w_id, izdel.marka, vid_oper.vid, oper.naimen, smena.color");

report::Report detailedWorkersReportLayout() {
    using namespace layout;
    // fio fills the full width of 190 in the group's header. The detail columns divide the same
    // width again, from marka at 0 to summa, which ends at 167 + 23 = 190.
    const Column fio{QStringLiteral("fio"), 0, 190};
    const Column marka{QStringLiteral("marka"), 0, 38};
    const Column vid{QStringLiteral("vid"), 38, 46};
    const Column color{QStringLiteral("color"), 84, 12};
    const Column kind{QStringLiteral("kind"), 98, 33};
    const Column brk{QStringLiteral("brk"), 131, 14};
    const Column kolvo{QStringLiteral("kolvo"), 145, 22};
    const Column summa{QStringLiteral("summa"), 167, 23};

    // The three captions belong to the three columns in the same order; a column added to one list
    // needs its entry in the other.
    report::Report rep = frame({brk, kolvo, summa},
                               {QStringLiteral("Брак"), QStringLiteral("Количество"), QStringLiteral("Сумма")});
    rep.name = QStringLiteral("QuickRep1");

    // The group key is w_id while the heading shows fio, so two workers with the same name get
    // separate groups and sums. The query sorts by fio and then w_id, which keeps the rows of such
    // namesakes from mixing.
    report::Group byWorker{QStringLiteral("QRGroup3"), QStringLiteral("w_id"), {}, {}, {}};
    byWorker.header = {groupHeader(QStringLiteral("QRGroup3"), fio, true)};
    byWorker.footer = {report::Band(QStringLiteral("QRBand3"), kGroupHeight)
                           .add(groupSum(brk))
                           .add(groupSum(kolvo))
                           .add(groupSum(summa, QStringLiteral("#0.00")))};
    rep.groups = {byWorker};

    rep.detail = {report::Band(QStringLiteral("QRBand5"), kDetailHeight)
                      .add(textCell(marka))
                      .add(textCell(vid))
                      .add(numberCell(color))
                      .add(kindCell(kind))
                      .add(numberCell(brk))
                      .add(numberCell(kolvo))
                      .add(numberCell(summa, QStringLiteral("#0.00")))};
    // The totals cover the same columns as the worker's sums, with the pay again at two decimals.
    rep.footer = {totalBand({totalSum(brk), totalSum(kolvo), totalSum(summa, QStringLiteral("#0.00"))})};
    return rep;
}

}  // namespace reports

TForm20::TForm20(QWidget* parent)
    : Window(parent), w_Report(DataModule6->ADO_DB, QStringLiteral("w_Report")),
      QuickRep1(reports::detailedWorkersReportLayout()) {
    setObjectName(QStringLiteral("Form20"));
    setWindowTitle(QStringLiteral("Детальный отчет по рабочим"));
    // The text still holds the :data1 and :data2 placeholders, so one form can serve any period.
    w_Report.setSql(reports::kDetailedWorkersReportQuery);
    w_Report.setAction(QStringLiteral("Детальный отчет по рабочим"));
}
