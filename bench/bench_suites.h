#pragma once

// Each file of bench/ registers its benchmarks through one of these.
namespace bench {

void registerJournalBenchmarks();
void registerSaveBenchmarks();
void registerTimesheetBenchmarks();
void registerReportBenchmarks();
void registerExportBenchmarks();
// Start-up and peak memory, measured in processes of their own at registration.
void registerProcessFigures();

inline void registerSuites() {
    registerJournalBenchmarks();
    registerSaveBenchmarks();
    registerTimesheetBenchmarks();
    registerReportBenchmarks();
    registerExportBenchmarks();
    registerProcessFigures();
}

}  // namespace bench
