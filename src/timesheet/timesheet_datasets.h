#pragma once

class TDataModule6;

// Fills in the statements of the hours time sheet's datasets in the data module: one
// month, one dataset per shift.
void configureTimesheetDatasets(TDataModule6& dm);
