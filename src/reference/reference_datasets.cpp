#include "app/data_module.h"

// Statements of the reference lists' datasets and the operation commands.
void configureReferenceDatasets(TDataModule6& dm) {
    (void)dm;
}
