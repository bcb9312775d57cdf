#include "app/data_module.h"

// Statements of the shift datasets.
void configureJournalDatasets(TDataModule6& dm) {
    (void)dm;
}
