#include "core/data_module.h"
#include "journal/journal_datasets.h"

#include <QDate>

namespace {

// The records of one date and shift, with the worker's name, the product, the
// operation and the record's sum. A record names its worker by the person's id or by
// the person's number (s_code), so a record matching both rules for two persons is
// listed once per person. Records whose mark equals :ok are left out, and so are
// records without a mark (NULL never compares as different). `row_version` is the
// record's xmin: the record editor's change is refused once it is no longer the same.
const QString kShiftRecords = QStringLiteral(
    "select smena.id, smena.data, smena.smena, smena.i_id, smena.o_id, smena.w_id, smena.cena,"
    " person.s_caption as fio, izdel.marka, vid_oper.vid,"
    " (SELECT (CASE naimen WHEN 0 THEN 'Готовая продукция' ELSE 'Заготовки' END)) as nmn,"
    " oper.naimen, smena.brak, kol_vo::numeric as kol_vo,"
    " round((kol_vo-brak)*smena.cena::numeric, 2) as summa,"
    " smena.prize, color, time, smena.ok, vvod, smena.id_doc, smena.id_doc_item,"
    " smena.f_gds_qty_use, smena.id_gds_use, smena.id_cons_use,"
    " smena.xmin::text as row_version"
    " from cmn_contractor.person, accounts_dep.izdel, accounts_dep.oper, accounts_dep.smena,"
    " accounts_dep.vid_oper"
    " where smena.i_id = izdel.id and smena.o_id = oper.id and oper.vid = vid_oper.id"
    " and (w_id=person.id or s_code::t_id=w_id)"
    " and smena.smena = %1 and smena.data = :data and ok <> :ok"
    " order by %2");

const QString kFullOrder = QStringLiteral("fio, izdel.marka, vid_oper.vid, oper.naimen, color");
const QString kNameOrder = QStringLiteral("fio");

void configureShift(Dataset& dataset, int shift, const QString& order) {
    dataset.setSql(kShiftRecords.arg(shift).arg(order));
    dataset.setAction(QStringLiteral("Загрузка записей смены %1").arg(shift));
    // The warehouse's references of a record: no window shows or writes them from
    // here (a save sets them to 0 itself), so they are not read.
    dataset.setFieldsLeftOut({QStringLiteral("id_doc"), QStringLiteral("id_doc_item"),
                              QStringLiteral("f_gds_qty_use"), QStringLiteral("id_gds_use"),
                              QStringLiteral("id_cons_use")});
    // The login sets the mark to leave out again before the journal is shown.
    dataset.setParam(QStringLiteral("data"), QDate::currentDate());
    dataset.setParam(QStringLiteral("ok"), QStringLiteral("ta"));
}

}  // namespace

// Statements of the shift datasets.
void configureJournalDatasets(TDataModule6& dm) {
    configureShift(dm.Smena1, 1, kFullOrder);
    configureShift(dm.Smena2, 2, kNameOrder);
    configureShift(dm.Smena3, 3, kNameOrder);
    configureShift(dm.Smena4, 4, kNameOrder);
}
