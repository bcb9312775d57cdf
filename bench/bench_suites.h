#pragma once

// Each file of bench/ registers its benchmarks through one of these.
namespace bench {

void registerJournalBenchmarks();
void registerSaveBenchmarks();
void registerTimesheetBenchmarks();
void registerReportBenchmarks();
void registerExportBenchmarks();

inline void registerSuites() {
    registerJournalBenchmarks();
    registerSaveBenchmarks();
    registerTimesheetBenchmarks();
    registerReportBenchmarks();
    registerExportBenchmarks();
}

}  // namespace bench
