/*
 * Passes one data module through three features' setup functions, one after another.
 */
#include "app/datasets.h"

#include "journal/journal_datasets.h"
#include "reference/reference_datasets.h"
#include "timesheet/timesheet_datasets.h"

void configureDatasets(TDataModule6& dm) {
    configureJournalDatasets(dm);
    configureReferenceDatasets(dm);
    configureTimesheetDatasets(dm);
}
