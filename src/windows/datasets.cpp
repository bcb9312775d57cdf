/*
 * Sets up the data module's datasets, one subsystem after another.
 */
#include "windows/datasets.h"

void configureDatasets(TDataModule6& dm) {
    configureJournalDatasets(dm);
    configureReferenceDatasets(dm);
    configureTimesheetDatasets(dm);
}
