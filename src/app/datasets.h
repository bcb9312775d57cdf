#pragma once

class TDataModule6;

// The data module's setup: each feature fills in the statements of its own datasets,
// next to the code that uses them (the journal's, the reference lists', the time
// sheet's, in this order).
void configureDatasets(TDataModule6& dm);
