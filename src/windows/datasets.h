#pragma once

class TDataModule6;

// Each subsystem fills in the statements of its own datasets, next to the code that
// uses them.
void configureJournalDatasets(TDataModule6& dm);
void configureReferenceDatasets(TDataModule6& dm);
void configureTimesheetDatasets(TDataModule6& dm);

// All of the above, in this order: the data module's setup.
void configureDatasets(TDataModule6& dm);
