#include "core/data_module.h"
#include "reference/reference_datasets.h"

// Statements of the reference lists' datasets and the operation commands.

namespace {

// Workers, products and operation types: fixed statements of their list datasets.
// Each row carries `row_version`, the xmin of the row an editor writes: a change is
// refused when the row's version is no longer the one the list read.
void configureWorkerDatasets(TDataModule6& dm) {
    dm.Workers.setSql(QStringLiteral(
        "select person.*, base.xmin::text as row_version from accounts_dep.person"
        " join cmn_contractor.person base on base.id = person.id order by person.fio"));
    dm.Workers.setAction(QStringLiteral("Загрузка списка рабочих"));
}

void configureProductDatasets(TDataModule6& dm) {
    dm.Izdel.setSql(QStringLiteral(
        "select izdel.marka, izdel.id, izdel.nom, izdel.massa, goods.xmin::text as row_version"
        " from accounts_dep.IZDEL join cmn_gds_and_srv.gds_and_srv goods on goods.id = izdel.id"
        " order by izdel.marka"));
    dm.Izdel.setAction(QStringLiteral("Загрузка списка изделий"));
}

void configureOperationTypeDatasets(TDataModule6& dm) {
    dm.Vid_oper.setSql(QStringLiteral("select *, xmin::text as row_version from accounts_dep.VID_OPER order by vid"));
    dm.Vid_oper.setAction(QStringLiteral("Загрузка видов операций"));
}

// Operations: the list of priced operations (every operation with at least one norm,
// its number of norms and its lowest norm price) and the commands of the operation editor.
void configureOperationDatasets(TDataModule6& dm) {
    dm.Oper.setSql(QStringLiteral(
        "select izdel.MARKA, vid_oper.VID, oper.NAIMEN,"
        " case when oper.naimen = 0 then 'Готовая продукция' else 'Заготовки' end as nmn,"
        " count(o_id) as norma, min(price)::numeric as cena, oper.id, oper.i_id, oper.VID as oper_vid,"
        " oper.xmin::text as row_version"
        " from accounts_dep.norm, accounts_dep.oper, accounts_dep.izdel, accounts_dep.vid_oper"
        " where OPER.i_id=IZDEL.id and norm.o_id=oper.id and oper.vid=vid_oper.id"
        " group by izdel.MARKA, vid_oper.VID, oper.NAIMEN, oper.id, oper.i_id, oper.VID, oper.xmin::text"
        " order by izdel.marka, vid_oper.vid, oper.naimen"));
    dm.Oper.setAction(QStringLiteral("Загрузка списка операций"));
    dm.Oper_ins.setSql(QStringLiteral(
        "insert into accounts_dep.oper (vid, naimen, i_id, cena_new) values (:vid, :naimen, :i_id, 0)"));
    dm.Oper_ed.setSql(QStringLiteral(
        "update accounts_dep.oper set vid = :vid, naimen = :naimen, i_id = :i_id where id = :id"));
    dm.Oper_del.setSql(QStringLiteral("delete from accounts_dep.oper where id=:id"));
}

}  // namespace

void configureReferenceDatasets(TDataModule6& dm) {
    configureWorkerDatasets(dm);
    configureProductDatasets(dm);
    configureOperationTypeDatasets(dm);
    configureOperationDatasets(dm);
}
