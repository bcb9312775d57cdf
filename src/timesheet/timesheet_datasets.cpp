#include "core/data_module.h"
#include "timesheet/timesheet_datasets.h"

namespace {

// d1 + d2 + … + d31 as one expression, added as integers.
QString dayTotal() {
    QStringList days;
    for (int day = 1; day <= 31; ++day)
        days.append(QStringLiteral("h_tabel.d%1").arg(day) + (day == 1 ? QStringLiteral("::integer") : QString()));
    return days.join(QStringLiteral(" + "));
}

// One shift's time sheet rows of a month, with the worker's name.
QString shiftMonth(int shift) {
    return QStringLiteral(
               "select person.s_caption as fio, h_tabel.*, %1 as summ"
               " from accounts_dep.h_tabel"
               " join cmn_contractor.person person on h_tabel.w_id = person.s_code::integer"
               " where h_tabel.smena = %2 and h_tabel.month = :mnth and h_tabel.year = :yea"
               " order by fio, h_tabel.id")
        .arg(dayTotal())
        .arg(shift);
}

}  // namespace

// Statements of the time sheet datasets.
void configureTimesheetDatasets(TDataModule6& dm) {
    Dataset* shifts[] = {&dm.H_Tabel_1, &dm.H_Tabel_2, &dm.H_Tabel_3};
    for (int shift = 1; shift <= 3; ++shift) {
        Dataset& ds = *shifts[shift - 1];
        ds.setSql(shiftMonth(shift));
        ds.setAction(QStringLiteral("Загрузка табеля смены %1").arg(shift));
    }
    // H_Tabel_ins carries the rebuild's writes; the time sheet window sets its text
    // for each day.
}
