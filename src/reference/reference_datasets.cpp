#include "app/data_module.h"

// Statements of the reference lists' datasets and the operation commands.

namespace {

// Workers, products and operation types: fixed statements of their list datasets.
void configureWorkerDatasets(TDataModule6& dm) {
    dm.Workers.setSql(QStringLiteral("select * from accounts_dep.person order by fio"));
    dm.Workers.setAction(QStringLiteral("Загрузка списка рабочих"));
}

void configureProductDatasets(TDataModule6& dm) {
    dm.Izdel.setSql(QStringLiteral("select marka, id, nom, massa  from accounts_dep.IZDEL order by marka"));
    dm.Izdel.setAction(QStringLiteral("Загрузка списка изделий"));
}

void configureOperationTypeDatasets(TDataModule6& dm) {
    dm.Vid_oper.setSql(QStringLiteral("select * from accounts_dep.VID_OPER order by vid"));
    dm.Vid_oper.setAction(QStringLiteral("Загрузка видов операций"));
}

}  // namespace

void configureReferenceDatasets(TDataModule6& dm) {
    configureWorkerDatasets(dm);
    configureProductDatasets(dm);
    configureOperationTypeDatasets(dm);
}
