#pragma once

class TDataModule6;

// Fills in the statements of the shift journal's datasets in the data module: the
// records of one date, one dataset per shift.
void configureJournalDatasets(TDataModule6& dm);
