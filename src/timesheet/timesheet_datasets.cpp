#include "app/data_module.h"

// Statements of the time sheet datasets.
void configureTimesheetDatasets(TDataModule6& dm) {
    (void)dm;
}
