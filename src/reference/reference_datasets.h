#pragma once

class TDataModule6;

// Fills in the statements of the reference lists' datasets and the operation commands in the data module.
void configureReferenceDatasets(TDataModule6& dm);
